// After a process of ours ended with the embedded database open, the next open validates and
// mends the file before it is used; after a clean end it is opened as it is.

#include "core/db/embeddedusemarker.h"
#include "core/db/firebirdembedded.h"
#include "core/db/tevconnection.h"
#include "dbprogram.h"
#include "support/app/databasedamage.h"
#include "support/app/firebirdtestenv.h"
#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

TStringList FirebirdParams(const QString &file)
{
    return TStringList(QStringList{"DriverId=FB", "Server=", "Database=" + file, "User_Name=SYSDBA",
                                   "Password=plumtrees", "OpenMode=OpenOrCreate",
                                   "CharacterSet=UTF8"});
}

using test::ReadBytes;

// Opens the file, and closes it again when the connection goes.
void OpenAndClose(const QString &file)
{
    TTevConnection connection(QStringLiteral("EmbeddedUse"));
    connection.setParams(FirebirdParams(file));
    connection.open();
    ASSERT_TRUE(connection.connected());
}

// A table with an index of many pages on one level, each page pointing to its neighbours.
void AddAnIndexOfManyPages(const QString &file)
{
    TTevConnection connection(QStringLiteral("EmbeddedUse"));
    connection.setParams(FirebirdParams(file));
    connection.open();
    QSqlQuery query(connection.database());
    for (const char *statement :
         {"create table KEYS (K varchar(150) not null primary key)",
          "execute block as declare i integer = 0; begin while (i < 3000) do begin "
          "insert into KEYS values (rpad(:i, 150, 'k')); i = i + 1; end end"})
        ASSERT_TRUE(query.exec(QString::fromLatin1(statement)))
            << query.lastError().text().toStdString();
}

// Ends a program of ours that has the file open the way a crash or kill -9 does.
void KillAProgramThatHasItOpen(const TempAppRoot &root)
{
    DbProgram(root).kill();
}

// A table of numbered rows; returns its relation id.
int AddATableOfRows(const QString &file, int rows)
{
    TTevConnection connection(QStringLiteral("EmbeddedUse"));
    connection.setParams(FirebirdParams(file));
    connection.open();
    QSqlQuery query(connection.database());
    for (const QString &statement :
         {QStringLiteral("create table NUMBERS (N integer, T varchar(40))"),
          QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                         "insert into NUMBERS values (:i, 'row ' || :i); i = i + 1; end end")
              .arg(rows)})
        EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    EXPECT_TRUE(query.exec("select rdb$relation_id from rdb$relations "
                           "where rdb$relation_name = 'NUMBERS'") &&
                query.next());
    return query.value(0).toInt();
}

// The rows of the table that match the condition.
int CountRows(const QSqlDatabase &db, const QString &condition = QStringLiteral("1 = 1"))
{
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec("select count(*) from NUMBERS where " + condition) && query.next())
        << query.lastError().text().toStdString();
    return query.value(0).toInt();
}

// Changes some rows: each keeps its former version as a back version until garbage collection
// removes it, which nothing here runs.
void ChangeRows(const QString &file)
{
    TTevConnection connection(QStringLiteral("EmbeddedUse"));
    connection.setParams(FirebirdParams(file));
    connection.open();
    QSqlQuery query(connection.database());
    EXPECT_TRUE(query.exec("update NUMBERS set T = 'changed' where N < 10"))
        << query.lastError().text().toStdString();
}

// The copies made beside the database file.
QStringList Copies(const QString &file)
{
    const QFileInfo info(file);
    return info.dir().entryList({info.completeBaseName() + "-before-repair-*"}, QDir::Files);
}

// Collects what the program logs in one category while it lives.
class LogCollector
{
public:
    explicit LogCollector(const char *category)
        : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCollector::handle);
    }
    ~LogCollector()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCollector(const LogCollector &) = delete;
    LogCollector &operator=(const LogCollector &) = delete;

    QString text() const { return m_lines.join('\n'); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!s_current)
            return;
        if (context.category && s_current->m_category == context.category)
            s_current->m_lines << message;
        if (s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    static inline LogCollector *s_current = nullptr;
    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace

TEST(EmbeddedUse, AFileLeftOpenByAKilledProgramIsValidatedAndMendedBeforeTheNextOpen)
{
    enum End { Killed, KilledWhileAnotherHasItOpen, Closed };
    struct Case
    {
        const char *end;
        End how;
    };
    for (const Case c :
         {Case{"killed", Killed},
          Case{"killed while another program has it open", KilledWhileAnotherHasItOpen},
          Case{"closed", Closed}}) {
        SCOPED_TRACE(c.end);
        const bool unclean = c.how != Closed;
        TempAppRoot root;
        const QString file = root.file(QStringLiteral("DB/Tevora.fdb"));
        OpenAndClose(file);
        const QString marker = EmbeddedUseMarker::markerFile(file);
        EXPECT_EQ(ReadBytes(marker), "") << "a clean close leaves the marker empty";
        if (c.how == Killed) {
            KillAProgramThatHasItOpen(root);
        } else if (c.how == KilledWhileAnotherHasItOpen) {
            // The other one ends cleanly after the kill: it takes only its own mark away.
            DbProgram other(root);
            KillAProgramThatHasItOpen(root);
            other.quit();
        }
        EXPECT_EQ(ReadBytes(marker).contains("open"), unclean) << ReadBytes(marker).constData();
        MarkAUsedPageFree(file);
        ASSERT_EQ(ValidateFirebirdDatabase(file, "SYSDBA").errors, 1);

        OpenAndClose(file);
        const FirebirdValidation after = ValidateFirebirdDatabase(file, "SYSDBA");
        EXPECT_EQ(after.errors, unclean ? 0 : 1) << after.summary.join(' ').toStdString();
        EXPECT_EQ(ReadBytes(marker), "");
        EXPECT_EQ(Copies(file).size(), unclean ? 1 : 0);
    }
}

// A record that only the engine's mend makes readable again is dropped by it: the file as it was
// found is copied first, and the report for the user tells what was found, the rows of each
// table before and after, and where the copy lies.
TEST(EmbeddedUse, ARepairThatDropsARecordKeepsACopyOfTheFileAndTellsWhatChanged)
{
    TempAppRoot root;
    const QString file = root.file(QStringLiteral("DB/Tevora.fdb"));
    OpenAndClose(file);
    const int relation = AddATableOfRows(file, 200);
    KillAProgramThatHasItOpen(root);
    CutARecordShort(file, relation);
    const FirebirdValidation found = ValidateFirebirdDatabase(file, "SYSDBA");
    ASSERT_GT(found.errors, 0);

    TTevConnection connection(QStringLiteral("EmbeddedUse"));
    connection.setParams(FirebirdParams(file));
    connection.open();
    EXPECT_EQ(CountRows(connection.database()), 199);
    const QStringList copies = Copies(file);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = QFileInfo(file).dir().filePath(copies.first());
    const QString report = connection.takeRepairReport();
    for (const QString &told :
         {QString("Tevora did not close the database \"%1\"").arg(file),
          QString("Found: %1 error").arg(found.errors), found.summary.first(),
          QString("the engine's mend"), QString("NUMBERS: 200 before, 199 after"),
          QString("A copy of the database as it was found is kept in \"%1\".").arg(copy)})
        EXPECT_TRUE(report.contains(told)) << told.toStdString() << "\n" << report.toStdString();
    EXPECT_EQ(connection.takeRepairReport(), "") << "the report is given once";
    connection.close();

    // The copy is the file as it was found, the record still in it. The mended file kept the
    // record marked as damaged, which validation counts; written anew, the file is whole.
    EXPECT_EQ(ValidateFirebirdDatabase(copy, "SYSDBA").summary, found.summary);
    EXPECT_TRUE(report.contains("a backup and restore that wrote the file anew: the database is "
                                "now valid."))
        << report.toStdString();
    EXPECT_TRUE(ValidateFirebirdDatabase(file, "SYSDBA").clean());
}

TEST(EmbeddedUse, RepairReportsWhatItFoundAndLeavesAValidFile)
{
    struct Case
    {
        const char *flaw;
        void (*make)(const QString &);
        const char *reported;
        int errors;
        bool indexesRebuilt;
    };
    for (const Case c : {Case{"a used page marked free", MarkAUsedPageFree, "page", 1, false},
                         Case{"an index page with a wrong neighbour", BreakALeftSiblingPointer,
                              "index page", 0, true}}) {
        SCOPED_TRACE(c.flaw);
        TempAppRoot root;
        const QString file = root.file(QStringLiteral("DB/Tevora.fdb"));
        OpenAndClose(file);
        AddAnIndexOfManyPages(file);
        c.make(file);
        const FirebirdRepair repair = RepairFirebirdDatabase(file, "SYSDBA");
        const QString found = repair.found.summary.join(' ');
        EXPECT_EQ(repair.found.errors, c.errors) << found.toStdString();
        EXPECT_FALSE(repair.found.clean());
        EXPECT_TRUE(found.contains(QLatin1String(c.reported))) << found.toStdString();
        EXPECT_TRUE(repair.left.clean()) << repair.left.summary.join(' ').toStdString();
        EXPECT_GE(repair.passes, 2);
        EXPECT_EQ(repair.indexesRebuilt, c.indexesRebuilt);
        EXPECT_FALSE(repair.mended);
        const FirebirdValidation after = ValidateFirebirdDatabase(file, "SYSDBA");
        EXPECT_TRUE(after.clean()) << after.summary.join(' ').toStdString();
    }
}

// A kill between the write of an update's back versions and the write of their records leaves
// back versions that no record leads to: no validation, sweep or mend removes them, and while
// validation finds them, it frees no orphan page either. The file is written anew, with every
// row.
TEST(EmbeddedUse, BackVersionsThatNoRecordLeadsToGoWithTheFileWrittenAnew)
{
    // A file written anew that cannot be made (its place is taken) leaves the file as the steps
    // before left it, and says why.
    for (const bool placeTaken : {false, true}) {
        SCOPED_TRACE(placeTaken ? "the place of the new file taken" : "written anew");
        TempAppRoot root;
        const QString file = root.file(QStringLiteral("DB/Tevora.fdb"));
        OpenAndClose(file);
        const int relation = AddATableOfRows(file, 200);
        ChangeRows(file);
        OrphanBackVersions(file, relation);
        const FirebirdValidation found = ValidateFirebirdDatabase(file, "SYSDBA");
        ASSERT_EQ(found.summary, QStringList{"Number of record level warnings : 1"});
        if (placeTaken) {
            ASSERT_TRUE(QDir().mkpath(file + ".rebuild"));
        }

        const FirebirdRepair repair = RepairFirebirdDatabase(file, "SYSDBA");
        EXPECT_EQ(repair.found.summary, found.summary);
        EXPECT_EQ(repair.rewritten, !placeTaken) << repair.rewriteFailure.toStdString();
        EXPECT_EQ(repair.rewriteFailure.isEmpty(), !placeTaken);
        EXPECT_EQ(repair.left.clean(), !placeTaken) << repair.left.summary.join(' ').toStdString();
        EXPECT_EQ(ValidateFirebirdDatabase(file, "SYSDBA").summary, repair.left.summary);
        TTevConnection connection(QStringLiteral("EmbeddedUse"));
        connection.setParams(FirebirdParams(file));
        connection.open();
        EXPECT_EQ(CountRows(connection.database()), 200);
        EXPECT_EQ(CountRows(connection.database(), "T = 'changed'"), 10);
    }
}

// Only the first of several users of the file learns of an unclean end; each one's clean end
// takes away its own mark, and the last one empties the marker when no unclean end is left in
// it. An unclean end not settled (its file not validated) stays for the next one.
TEST(EmbeddedUse, TheMarkerKeepsEachUsersMarkUntilItsOwnCleanEnd)
{
    for (const bool settled : {true, false}) {
        SCOPED_TRACE(settled ? "settled" : "not settled");
        TempFolder dir;
        const QString file = dir.file(QStringLiteral("Tevora.fdb"));
        const QString marker = EmbeddedUseMarker::markerFile(file);
        {
            QFile left(marker);
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
            left.write("open\n");
        }
        auto first = std::make_unique<EmbeddedUseMarker>(file);
        EXPECT_TRUE(first->uncleanEnd());
        if (settled)
            first->settle();
        first->markOpen();
        EXPECT_FALSE(first->uncleanEnd());
        auto second = std::make_unique<EmbeddedUseMarker>(file);
        EXPECT_FALSE(second->uncleanEnd());
        second->markOpen();
        first.reset();
        EXPECT_TRUE(ReadBytes(marker).contains("open"));
        second.reset();
        EXPECT_EQ(ReadBytes(marker).isEmpty(), settled);
        EXPECT_EQ(EmbeddedUseMarker(file).uncleanEnd(), !settled);
    }
}

// A marker that cannot be made is logged, and the file is opened without it.
TEST(EmbeddedUse, AMarkerThatCannotBeMadeIsLogged)
{
    TempFolder dir;
    const QString file = dir.file(QStringLiteral("Tevora.fdb"));
    ASSERT_TRUE(QDir().mkpath(EmbeddedUseMarker::markerFile(file)));
    LogCollector log("tevora.data.embedded");
    OpenAndClose(file);
    EXPECT_TRUE(log.text().contains(QString("The use marker \"%1\" could not be opened (Is a "
                                            "directory)")
                                        .arg(EmbeddedUseMarker::markerFile(file))))
        << log.text().toStdString();
}
