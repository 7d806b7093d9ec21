/*
 * Exercises TTevDataModule's construction on a temporary application root and how it connects. A
 * first start writes Config/Config.ini and creates the embedded database. A missing Config folder
 * or an unreadable connection file throws Error. The key values and the password read from the
 * file are written back when the module is destroyed. Reconnects and test connections fire the
 * module's signals, or leave its connection untouched. ClosedPort points the MSSQL cases at a port
 * where nothing listens, so a connection fails at once and the timing checks hold.
 */
#include "core/db/tevdatamodule.h"
#include "platform/error.h"
#include "support/app/firebirdtestenv.h"
#include "support/nonregularfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace tev;
using tev::test::TempAppRoot;

namespace {

// Splits on '\n' and skips empty parts, so a trailing newline or blank line adds no entry; the
// line-count checks below depend on this.
QStringList FileLines(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The QFile closes when it goes out of scope, so the text is on disk before a module reads it.
void WriteFile(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Listening on port 0 lets the system pick a free port. The server is destroyed on return, so
// nothing listens there afterwards and a connect is refused rather than left waiting.
quint16 ClosedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    return server.serverPort();
}

} // namespace

TEST(DataModule, FirstStartWritesTheConnectionFileAndCreatesTheDatabase)
{
    TempAppRoot root;
    const QString database = root.file("DB/Tevora.fdb");
    {
        TTevDataModule data(root.path());
        // The password in the file differs from the one in the module's params at 488, so the
        // module converts it between the stored and the used form.
        EXPECT_EQ(FileLines(root.file("Config/Config.ini")),
                  QStringList({"[Database]", "DriverId=FB", "Server=", "Database=" + database,
                               "User_Name=SYSDBA", "Password=BqSJx/blikOh", "OpenMode=OpenOrCreate",
                               "CharacterSet=UTF8"}));
        EXPECT_EQ(
            data.Database()->params().ToStringList(),
            QStringList({"DriverId=FB", "Server=", "Database=" + database, "User_Name=SYSDBA",
                         "Password=plumtrees", "OpenMode=OpenOrCreate", "CharacterSet=UTF8"}));
        ASSERT_TRUE(data.Connected());
        EXPECT_TRUE(QFileInfo::exists(database));
        QSqlQuery q(data.Database()->database());
        ASSERT_TRUE(q.exec("select CURRENT_USER from RDB$DATABASE"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString().trimmed(), "SYSDBA");
    }
    // The write-back at destruction leaves a file that reads the same.
    EXPECT_EQ(FileLines(root.file("Config/Config.ini")).size(), 8);
    EXPECT_TRUE(FileLines(root.file("Config/Config.ini")).contains("Password=BqSJx/blikOh"));
}

TEST(DataModule, MissingConfigFolderEndsConstruction)
{
    TempAppRoot root;
    ASSERT_TRUE(QDir(root.file("Config")).removeRecursively());
    EXPECT_THROW(TTevDataModule data(root.path()), Error);
}

// A connection file that is no file to read ends the construction with the reason, where it
// said only that it could not be read.
TEST(DataModule, AConnectionFileThatIsNoRegularFileEndsConstructionWithTheReason)
{
    // Each kind gets a fresh root, so what one kind leaves behind cannot affect the next.
    for (const test::NonRegularKind &kind : test::kNonRegularKinds) {
        SCOPED_TRACE(kind.name);
        TempAppRoot root;
        const QString config = root.file("Config/Config.ini");
        const test::NonRegularFile file(config, kind);
        ASSERT_TRUE(file.made());
        try {
            TTevDataModule data(root.path());
            ADD_FAILURE() << "constructed";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QString("Cannot read file \"%1\": %2; it is left unchanged.")
                                       .arg(config, QLatin1String(kind.reason)))
                << e.message().toStdString();
        }
        // After the failure the module writes no file over the path; what was there stays.
        EXPECT_FALSE(QFileInfo(config).isFile()) << "it stays";
    }
}

TEST(DataModule, SectionWithoutPasswordGivesAnEmptyOne)
{
    TempAppRoot root;
    // The file has neither Password nor User_Name. User_Name comes back as SYSDBA, and the
    // write-back adds no Password key.
    WriteFile(root.file("Config/Config.ini"),
              "[Database]\nDriverId=FB\nDatabase=" + root.file("x.fdb") + "\n");
    TTevDataModule data(root.path());
    EXPECT_EQ(data.Database()->param("Password"), "");
    EXPECT_EQ(data.Database()->param("User_Name"), "SYSDBA");
    EXPECT_FALSE(FileLines(root.file("Config/Config.ini")).join('\n').contains("Password"));
    EXPECT_TRUE(data.Connected());
}

TEST(DataModule, HandEditedKeysSurviveAndTheOthersAreRewritten)
{
    TempAppRoot root;
    WriteFile(root.file("Config/Config.ini"),
              "; connection\n[Database]\nDriverId=FB\nServer=\nDatabase=" + root.file("a.fdb") +
                  "\nUser_Name=SYSDBA\nPassword=QC\nOpenMode=Open\nCharacterSet=WIN1252\n");
    {
        TTevDataModule data(root.path());
        // The params set below are written back when the module is destroyed. Keys not set keep
        // their hand-edited values, and the comment line before the section stays first.
        EXPECT_FALSE(data.Connected()); // "Open" does not create the missing file
        EXPECT_EQ(data.Database()->param("Password"), "a");
        data.Database()->setParam("Database", root.file("b.fdb"));
        data.Database()->setParam("Password", QString::fromUtf8("ab\u00e4"));
    }
    const QStringList lines = FileLines(root.file("Config/Config.ini"));
    EXPECT_EQ(lines.first(), "; connection");
    EXPECT_TRUE(lines.contains("Database=" + root.file("b.fdb")));
    EXPECT_TRUE(lines.contains("OpenMode=Open"));
    EXPECT_TRUE(lines.contains("CharacterSet=WIN1252"));
    // A password with a character inside the code page survives the write and the next read.
    TTevDataModule again(root.path());
    EXPECT_EQ(again.Database()->param("Password"), QString::fromUtf8("ab\u00e4"));
}

TEST(DataModule, PasswordOutsideTheAnsiCodePageDoesNotComeBack)
{
    TempAppRoot root;
    {
        TTevDataModule data(root.path());
        data.Database()->setParam("Password", QString::fromUtf8("\u043f\u0430\u0440"));
    }
    TTevDataModule again(root.path());
    EXPECT_NE(again.Database()->param("Password"), QString::fromUtf8("\u043f\u0430\u0440"));
    // Each of the three characters outside the code page comes back as "?".
    EXPECT_EQ(again.Database()->param("Password"), "???");
}

TEST(DataModule, ReconnectFiresTheModulesEvents)
{
    TempAppRoot root;
    TTevDataModule data(root.path());
    ASSERT_TRUE(data.Connected());
    QSignalSpy connected(&data, &TTevDataModule::AfterConnect);
    QSignalSpy disconnected(&data, &TTevDataModule::AfterDisconnect);
    // A reconnect disconnects and then connects, firing one signal each, and each signal carries
    // the module itself.
    EXPECT_TRUE(data.Reconnect());
    ASSERT_EQ(disconnected.count(), 1);
    ASSERT_EQ(connected.count(), 1);
    EXPECT_EQ(connected.first().first().value<TTevDataModule *>(), &data);
    EXPECT_EQ(disconnected.first().first().value<TTevDataModule *>(), &data);

    // With the server on a closed port, AfterDisconnect still fires, the connect fails, and
    // AfterConnect does not fire again.
    data.Database()->setParam("DriverId", "MSSQL");
    data.Database()->setParam("Server", QString("127.0.0.1,%1").arg(ClosedPort()));
    EXPECT_FALSE(data.Reconnect());
    EXPECT_FALSE(data.Connected());
    EXPECT_EQ(disconnected.count(), 2);
    EXPECT_EQ(connected.count(), 1);
}

TEST(DataModule, TestDBConnectionLeavesTheModulesConnectionAlone)
{
    TempAppRoot root;
    TTevDataModule data(root.path());
    ASSERT_TRUE(data.Connected());
    QSignalSpy disconnected(&data, &TTevDataModule::AfterDisconnect);

    TStringList server(QStringList{"DriverID=MSSQL",
                                   QString("Server=127.0.0.1,%1").arg(ClosedPort()),
                                   "Database=Tevora", "User_Name=sa", "Password=secret"});
    QElapsedTimer timer;
    timer.start();
    // The refused port makes the failure quick. The module's own connection stays up and fires no
    // AfterDisconnect.
    EXPECT_FALSE(data.TestDBConnection(server));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(data.Connected());
    EXPECT_EQ(disconnected.count(), 0);

    TStringList other(QStringList{"DriverID=FB", "Server=", "Database=" + root.file("other.fdb"),
                                  "User_Name=SYSDBA", "Password=", "OpenMode=OpenOrCreate"});
    // A test against another Firebird file succeeds, yet the module's Database param still names
    // its own file.
    EXPECT_TRUE(data.TestDBConnection(other));
    EXPECT_TRUE(data.Connected());
    EXPECT_EQ(data.Database()->param("Database"), root.file("DB/Tevora.fdb"));
}

TEST(DataModule, UnreachableServerAtStartIsSwallowedAndAnotherOdbcDriverCanBeNamed)
{
    TempAppRoot root;
    WriteFile(root.file("Config/Config.ini"),
              QString("[Database]\nDriverId=MSSQL\nServer=127.0.0.1,%1\nDatabase=Tevora\n"
                      "User_Name=sa\nPassword=QC\nODBCDriver=FreeTDS\n")
                  .arg(ClosedPort()));
    QElapsedTimer timer;
    timer.start();
    // An unreachable server does not throw; the module is constructed unconnected within the time
    // limit.
    TTevDataModule data(root.path());
    EXPECT_FALSE(data.Connected());
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(data.Database()->param("ODBCDriver"), "FreeTDS");
    // Eight params: the file's six keys plus two that the module adds.
    EXPECT_EQ(data.Database()->params().Count(), 8);
    QStringList statements;
    data.SetSqlTrace([&](const QString &sql) { statements << sql; });
    // Without a connection the upgrade sends no statement, so the trace stays empty.
    data.UpgradeDatabase(TProductVersion{1, 0, 0, 0});
    EXPECT_TRUE(statements.isEmpty());
}
