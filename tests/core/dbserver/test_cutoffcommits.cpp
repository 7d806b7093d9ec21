// The server stops answering (its process stopped by a signal) at several moments of a save of a
// large project: while its rows are written, just before and during its commit, and after it.
// Each save ends within the frozen-server limit and says only what is true of what the database
// holds: stored (the file is written), nothing stored, or, for a commit the server received but
// never answered, that it is not known. Once the server answers again, the next save stores the
// records whole and writes the file without asking about this client's own save: the stamp the
// client holds follows what the database holds.

#include "core/db/databaseerror.h"
#include "core/db/statementwatch.h"
#include "core/db/tevconnection.h"
#include "core/db/tevdatamodule.h"
#include "core/project/tevproject.h"
#include "support/app/databasebackend.h"
#include "support/app/firebirdserver.h"
#include "support/app/firebirdtestenv.h"
#include "support/app/sequencetree.h"
#include "support/tempfolder.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <thread>

using namespace tev;
using namespace tev::test;

namespace {

constexpr int Rows = 3000;
constexpr int LockWait = 2;
constexpr int FirstNominal = 100;
const QString Work = QStringLiteral("work/w.seq");

// Where in a save the server stops: at the trace of the statement that the pattern matches (the
// count-th of them), before it runs, or that many milliseconds later.
struct Moment
{
    const char *name;
    QString statement;
    int count;
    int delayMs;
};

class CutOffCommits : public ::testing::Test
{
protected:
    CutOffCommits()
    {
        m_server.start();
        WriteServerConnectionFile(m_root, m_server, m_dir.file("DB/CutOff.fdb"));
        m_data = std::make_unique<TTevDataModule>(m_root.path());
        EXPECT_TRUE(m_data->Connected());
        m_data->UpgradeDatabase(TProductVersion{1, 0, 0, 0});
        EXPECT_TRUE(QDir().mkpath(m_seq.file(QStringLiteral("work"))));
        writeWorkFile();
        m_project = std::make_unique<TTevProject>(nullptr, m_data.get());
        m_project->SetRootDir(m_seq.path());
        // Saved once, and opened as a stored project.
        m_project->OpenFile(m_seq.file(Work));
        m_project->Save();
        m_project->OpenFile(m_seq.file(Work));
        EXPECT_TRUE(m_project->ExistsInDatabase());
        EXPECT_EQ(m_project->DataSetChars().recordCount(), Rows);
        QObject::connect(m_project.get(), &TTevProject::OnStaleWrite, [this] { ++m_asked; });
        m_data->Database()->setLockWaitSeconds(LockWait);
        m_data->SetSqlTrace([this](const QString &sql) { traced(sql); });
    }
    ~CutOffCommits() override
    {
        if (m_freezer.joinable())
            m_freezer.join();
        m_server.resume();
    }

    // The work project's file: Rows characteristics of NOMINAL FirstNominal in one group, with
    // the columns of the program's own files (the header line of the shared sequence tree's).
    void writeWorkFile()
    {
        QFile tree(SequenceTree::sourceFolder() + "/Work/Line1.seq");
        ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
        const QList<QByteArray> treeLines = tree.readAll().split('\n');
        const auto header =
            std::find_if(treeLines.begin(), treeLines.end(),
                         [](const QByteArray &line) { return line.startsWith("LABEL\t"); });
        ASSERT_NE(header, treeLines.end());
        const QList<QByteArray> columns = header->trimmed().split('\t');
        QByteArrayList lines{"$GENERATOR Tevora", "$PROJECTNAME W", "$ROUTINE", header->trimmed()};
        for (int i = 1; i <= Rows; ++i) {
            QByteArrayList values(columns.size());
            auto set = [&](const char *column, const QByteArray &value) {
                values[columns.indexOf(column)] = value;
            };
            set("LABEL", "L" + QByteArray::number(i).rightJustified(5, '0'));
            set("FEATURE", "DIA");
            set("POINTNAME", "P" + QByteArray::number(i));
            set("NOM_VALUE", QByteArray::number(FirstNominal));
            set("NDECIMALS", "0");
            set("GROUPNAME", "G");
            lines << values.join('\t');
        }
        QFile file(m_seq.file(Work));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join("\r\n") + "\r\n");
    }

    void setNominals(int value)
    {
        MemDataSet &chars = m_project->DataSetChars();
        for (chars.first(); !chars.eof(); chars.next()) {
            chars.edit();
            chars.fieldByName("NOMINAL").setAsFloat(value);
            chars.post();
        }
    }

    void arm(const Moment &moment)
    {
        m_moment = moment;
        m_seen = 0;
    }
    void traced(const QString &sql)
    {
        if (!m_moment || !sql.contains(m_moment->statement) || ++m_seen < m_moment->count)
            return;
        const int delayMs = m_moment->delayMs;
        m_moment.reset();
        if (delayMs == 0) {
            m_server.freeze();
            return;
        }
        m_freezer = std::thread([this, delayMs] {
            QThread::msleep(delayMs);
            m_server.freeze();
        });
    }

    // Lets the server go on and waits until it has ended what the given-up attachment left, so
    // that what it holds no longer changes.
    void resumeAndSettle()
    {
        if (m_freezer.joinable())
            m_freezer.join();
        m_server.resume();
        TTevConnection look("Look");
        look.setParams(m_data->Database()->params());
        look.open();
        QDeadlineTimer deadline(30000);
        for (;;) {
            QSqlQuery q(look.database());
            ASSERT_TRUE(q.exec("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                               "and MON$ATTACHMENT_ID <> current_connection") &&
                        q.next());
            if (q.value(0).toInt() <= (m_data->Connected() ? 1 : 0) || deadline.hasExpired())
                break;
            QThread::msleep(50);
        }
    }

    // The NOMINALs the database holds of the project, one per save that stored rows.
    QStringList stored()
    {
        TTevConnection look("Look");
        look.setParams(m_data->Database()->params());
        look.open();
        QSqlQuery q(look.database());
        EXPECT_TRUE(q.exec("select distinct cast(c.NOMINAL as integer) from CHARACTERISTICS c "
                           "join PROJECTS p on p.PROJECTID = c.PROJECTID "
                           "where p.FILENAME = '" +
                           Work + "'"));
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }
    int storedRows()
    {
        TTevConnection look("Look");
        look.setParams(m_data->Database()->params());
        look.open();
        QSqlQuery q(look.database());
        EXPECT_TRUE(q.exec("select count(*) from CHARACTERISTICS") && q.next());
        return q.value(0).toInt();
    }
    QString fileText() const
    {
        QFile file(m_seq.file(Work));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    bool fileHolds(int value) const { return fileText().contains(QString::number(value)); }

    FirebirdServer m_server;
    TempFolder m_dir;
    TempFolder m_seq;
    TempAppRoot m_root;
    std::unique_ptr<TTevDataModule> m_data;
    std::unique_ptr<TTevProject> m_project;
    int m_asked = 0;
    std::optional<Moment> m_moment;
    int m_seen = 0;
    std::thread m_freezer;
};

} // namespace

TEST_F(CutOffCommits, ASaveCutOffAtAnyMomentSaysWhatTheDatabaseHoldsAndTheNextSaveStoresIt)
{
    const QString rows = QStringLiteral("insert into CHARACTERISTICS");
    // The stamp the save's rows gave the project, read last before the commit.
    const QString lastRead = QStringLiteral("select WRITESTAMP\nfrom PROJECTS\nwhere PROJECTID");
    const std::vector<Moment> moments{
        {"during the rows", rows, Rows / 2, 0}, {"before the commit", lastRead, 1, 0},
        {"at the commit", lastRead, 1, 2},      {"at the commit", lastRead, 1, 10},
        {"at the commit", lastRead, 1, 40},     {"after the save", lastRead, 1, 3000},
    };
    const int limitMs = StatementWatch::frozenServerSeconds(LockWait) * 1000;
    int value = FirstNominal;
    QStringList outcomes;
    for (const Moment &moment : moments) {
        SCOPED_TRACE(std::string(moment.name) + " +" + std::to_string(moment.delayMs) + " ms");
        const int before = value;
        setNominals(++value);
        const TStoredStamp held = m_project->StoredStamp();
        arm(moment);
        QElapsedTimer timer;
        timer.start();
        std::optional<DatabaseError> failure;
        try {
            m_project->Save();
        } catch (const DatabaseError &e) {
            failure = e;
        }
        const qint64 elapsed = timer.elapsed();
        ASSERT_FALSE(m_moment) << "the moment never came";
        resumeAndSettle();
        // Ended while the server did not answer, not long after the limit.
        EXPECT_LT(elapsed, limitMs + 10000);

        const QStringList now = stored();
        QString outcome;
        if (!failure) {
            outcome = "saved";
            EXPECT_EQ(now, QStringList{QString::number(value)});
            EXPECT_TRUE(fileHolds(value));
        } else if (failure->storedUnknown()) {
            outcome = now == QStringList{QString::number(value)} ? "unknown (it was stored)"
                                                                 : "unknown (it was not stored)";
            EXPECT_TRUE(failure->message().contains("Whether this write was stored is not known"))
                << failure->message().toStdString();
            EXPECT_TRUE(now == QStringList{QString::number(before)} ||
                        now == QStringList{QString::number(value)})
                << now.join(',').toStdString();
            EXPECT_TRUE(fileHolds(before));
        } else if (!(m_project->StoredStamp() == held)) {
            // The save's own write went through; a later step of the save failed.
            outcome = "stored, file behind";
            EXPECT_EQ(now, QStringList{QString::number(value)});
            EXPECT_TRUE(fileHolds(before));
        } else {
            outcome = "not stored";
            EXPECT_EQ(now, QStringList{QString::number(before)})
                << failure->message().toStdString();
            EXPECT_FALSE(failure->message().contains("not known"))
                << failure->message().toStdString();
            EXPECT_TRUE(fileHolds(before));
        }
        outcomes << QString("%1 +%2 ms: %3 after %4 ms")
                        .arg(moment.name)
                        .arg(moment.delayMs)
                        .arg(outcome)
                        .arg(elapsed);

        // The records are still in memory: the next save stores them whole and writes the file,
        // and takes whatever this client's cut-off save left for its own.
        m_asked = 0;
        m_project->Save();
        EXPECT_EQ(m_asked, 0);
        EXPECT_EQ(stored(), QStringList{QString::number(value)});
        EXPECT_EQ(storedRows(), Rows);
        EXPECT_TRUE(fileHolds(value)) << fileText().left(2000).toStdString();
    }
    std::cout << "[ figures  ] server stopped during saves of " << Rows << " rows (lock wait "
              << LockWait << " s): " << outcomes.join("; ").toStdString() << std::endl;
}
