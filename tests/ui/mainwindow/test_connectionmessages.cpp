// What the window says about the shared database is what happened: a save after another user
// deleted the project asks whether to store it again, and a connection lost while a project is
// read says that nothing was written, and a save cut off in its commit says that whether it is
// stored is not known (a server that does not answer at start: see test_databasestatus.cpp).

#include "mainwindowfixture.h"

#include "core/db/connectionfile.h"
#include "core/db/connectionstate.h"
#include "core/db/statementwatch.h"
#include "platform/crash/exceptionhandlers.h"
#include "platform/ini/tinifile.h"
#include "support/app/firebirdserver.h"

#include <QDir>
#include <QThread>
#include <thread>

namespace tev::test {
namespace {

const QString Work = QStringLiteral("Work/W1.seq");
const QString DeletedQuestion = QStringLiteral("Another user deleted this project after you "
                                               "opened it. Store it again?");

class ConnectionMessages : public SequenceWindowTest
{
protected:
    ~ConnectionMessages() override { clearExceptionHandlers(); }

    // Collects the errors that reach the program's error handling.
    void catchErrors()
    {
        RegisterExceptionHandler([this](CrashException &e, bool &handled) {
            m_errors << e.ExceptMessage();
            handled = true;
        });
    }

    QStringList m_errors;
};

TEST_F(ConnectionMessages, ASaveAfterAnotherUserDeletedTheProjectAsksToStoreItAgain)
{
    start();
    form().show();
    const QByteArray file = openSavedWork(Work, QStringLiteral("W1"));
    QSqlQuery theirs(db());
    ASSERT_TRUE(theirs.exec("delete from PROJECTS where FILENAME = '" + Work + "'"));

    // No stores nothing and writes no file.
    {
        DialogAnswers answers({mrNo});
        form().FileSave1Execute();
        EXPECT_EQ(answers.texts(), QStringList{DeletedQuestion});
    }
    EXPECT_EQ(column("select count(*) from PROJECTS"), QStringList{"0"});
    EXPECT_EQ(fileBytes(Work), file);

    // Yes stores the project again, whole.
    const int rows = project().DataSetChars().recordCount();
    {
        DialogAnswers answers({mrYes});
        form().FileSave1Execute();
        EXPECT_EQ(answers.texts(), QStringList{DeletedQuestion});
    }
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS where FILENAME = '" + Work + "'"),
              QStringList{"W1"});
    EXPECT_EQ(column("select count(*) from CHARACTERISTICS"), QStringList{QString::number(rows)});
    EXPECT_EQ(project().ChangeState(), 0u);
}

// The window on a database of a server of the test's own, which the test stops.
class ServerConnectionMessages : public ConnectionMessages
{
protected:
    ServerConnectionMessages()
    {
        m_server.start();
        QDir().mkpath(m_env.file("DB"));
        TIniFile ini(ConnectionFileName(m_env.rootDir()));
        WriteDefaultConnectionSection(ini, m_env.rootDir());
        WriteConnectionSection(
            ini, TStringList(QStringList{"DriverId=FB", "Server=" + m_server.host(),
                                         "Database=" + m_env.file("DB/Shared.fdb"),
                                         "User_Name=SYSDBA", "Password=" + m_server.password()}));
        // The sequence folder is a setting of the database.
        setSequenceFolder(m_seq.root());
    }
    // The window writes its settings to the database as it closes, while the server runs.
    ~ServerConnectionMessages() override { stop(); }

    FirebirdServer m_server;
};

TEST_F(ServerConnectionMessages, AConnectionLostWhileAProjectIsReadSaysThatNothingWasWritten)
{
    constexpr int LockWait = 1;
    start();
    form().show();
    ASSERT_TRUE(form().App()->Data().Connected());
    createWork(Work, QStringLiteral("W1"));
    TTevDataModule &data = form().App()->Data();
    data.Database()->setLockWaitSeconds(LockWait);
    // The server stops as the project's rows are about to be read.
    data.SetSqlTrace([this](const QString &sql) {
        if (sql.contains(QStringLiteral("from CHARACTERISTICS")) && !m_server.frozen())
            m_server.freeze();
    });
    catchErrors();
    click(Work);
    data.SetSqlTrace({});
    ASSERT_TRUE(m_server.frozen());
    m_server.resume();

    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].startsWith(
        QStringLiteral("The connection to the database was lost: the server did not answer for "
                       "%1 seconds. It was lost while reading: nothing was written; nothing in "
                       "memory is lost")
            .arg(StatementWatch::frozenServerSeconds(LockWait))))
        << m_errors[0].toStdString();
    EXPECT_FALSE(m_errors[0].contains(QStringLiteral("stored"))) << m_errors[0].toStdString();
    EXPECT_TRUE(project().Empty());

    // The next click reads it.
    click(SequenceTree::Housing);
    click(Work);
    EXPECT_TRUE(project().ExistsInDatabase());
    EXPECT_EQ(m_errors.size(), 1);
}

TEST_F(ServerConnectionMessages, ASaveCutOffInItsCommitSaysThatItIsNotKnownAndTheNextSaveStoresIt)
{
    constexpr int LockWait = 1;
    constexpr int Added = 3000;
    start();
    form().show();
    ASSERT_TRUE(form().App()->Data().Connected());
    openSavedWork(Work, QStringLiteral("W1"));
    // Enough rows that the commit lasts a while: copies of the first one under labels of their own.
    MemDataSet &chars = project().DataSetChars();
    chars.first();
    QVariantList first;
    for (int i = 0; i < chars.fieldCount(); ++i)
        first << chars.field(i).value();
    for (int n = 1; n <= Added; ++n) {
        chars.append();
        for (int i = 0; i < chars.fieldCount(); ++i)
            chars.field(i).setValue(first[i]);
        chars.fieldByName(QStringLiteral("LABEL")).setAsString(QStringLiteral("CUT%1").arg(n));
        chars.post();
    }
    const int rows = chars.recordCount();
    TTevDataModule &data = form().App()->Data();
    data.Database()->setLockWaitSeconds(LockWait);

    // The server stops a moment after the save's last read, as its commit goes out; a moment
    // that misses the commit is tried later.
    QString message;
    QByteArray file;
    for (const int delayMs : {10, 40, 100}) {
        file = fileBytes(Work);
        std::thread freezer;
        data.SetSqlTrace([&](const QString &sql) {
            if (sql.contains(QStringLiteral("select WRITESTAMP\nfrom PROJECTS\nwhere PROJECTID")) &&
                !freezer.joinable())
                freezer = std::thread([&] {
                    QThread::msleep(delayMs);
                    m_server.freeze();
                });
        });
        DialogAnswers answers({mrOk});
        form().FileSave1Execute();
        data.SetSqlTrace({});
        if (freezer.joinable())
            freezer.join();
        m_server.resume();
        message = answers.texts().value(0);
        if (message.contains(QStringLiteral("not known")))
            break;
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral(
        "The project could not be saved. Whether the database holds this save is not known, and "
        "its file was not written.")))
        << message.toStdString();
    EXPECT_EQ(fileBytes(Work), file);

    // Saved again, the project is stored whole and its file written, without a question about
    // this client's own save. The server ends the given-up attachment's transaction within the
    // usual lock wait.
    data.Database()->setLockWaitSeconds(ConnectionState::DefaultLockWaitSeconds);
    {
        DialogAnswers answers({mrCancel});
        form().FileSave1Execute();
        EXPECT_EQ(answers.texts(), QStringList{});
    }
    EXPECT_EQ(column("select count(*) from CHARACTERISTICS"), QStringList{QString::number(rows)});
    EXPECT_TRUE(fileBytes(Work).contains("CUT" + QByteArray::number(Added)));
    EXPECT_EQ(project().ChangeState(), 0u);
}

} // namespace
} // namespace tev::test
