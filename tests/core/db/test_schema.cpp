/*
 * Checks, once per database backend, that UpgradeDatabase builds the whole Firebird schema on an
 * empty database and brings an older hand-made schema forward while keeping its rows and values.
 * It also checks that a second run sends no create, alter, drop, delete or insert statements. Each
 * test gets a fresh app root, a connection file for the backend and a data module opened on it.
 * The tests then inspect the result through catalogue helpers and plain SQL on the module's own
 * connection. Further tests cover the id privilege, the unique file name index, the delete trigger
 * and a disconnected module, which sends no SQL at all.
 */
#include "catalogue.h"
#include "core/db/tevdatamodule.h"
#include "support/app/databasebackend.h"
#include "support/app/firebirdtestenv.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

const TProductVersion AnyVersion{3, 2, 1, 0};

// Members are built in declaration order: the root first, then the connection file written into
// it, then the module that opens it. Reordering them would open the module before its connection
// file exists.
class SchemaTest : public ::testing::TestWithParam<DatabaseBackend>
{
protected:
    // The module's own connection, so test SQL sees exactly what the upgrade left, within the same
    // attachment.
    QSqlDatabase db() const { return m_data.Database()->database(); }
    void exec(const QString &sql)
    {
        QSqlQuery q(db());
        // A failed ASSERT in a void helper leaves only this helper, not the test; the failing
        // statement is printed with it.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QStringList dbRows() const
    {
        return Column(db(), "select ID || ':' || VER_MAJOR || '.' || VER_MINOR || '.' || "
                            "VER_RELEASE || '.' || VER_BUILD from DB");
    }

    TempAppRoot m_root;
    BackendConnectionFile m_backend{m_root};
    TTevDataModule m_data{m_root.path()};
};

// The stamp comes last: a "select *" or a script reading by position sees the other columns
// where they always were.
const QStringList ProjectsColumns{
    "PROJECTID integer not null",  "PROJECTNAME varchar(100) UTF8", "FILENAME varchar(250) UTF8",
    "FILETYPE integer default 0",  "PARAMS blob text UTF8",         "STATE integer default 0",
    "REF_STATE integer default 0", "IMAGE varchar(500) UTF8",       "WRITESTAMP integer",
};

// Expected in table order as FirebirdColumns renders it. PROJECTID, CHARID and LABEL form the
// primary key checked below.
const QStringList CharacteristicsColumns{
    "PROJECTID integer not null",
    "CHARID integer not null",
    "REF_FILENAME varchar(250) UTF8",
    "PROJECTNAME varchar(100) UTF8",
    "GROUPID integer",
    "GROUPNAME varchar(100) UTF8",
    "FEATURE varchar(100) UTF8",
    "LABEL varchar(100) UTF8 not null", // a key column
    "CHARTYPE varchar(10) UTF8",
    "DECIMALS integer",
    "NOMINAL double precision",
    "LSL double precision",
    "USL double precision",
    "LREAS double precision",
    "UREAS double precision",
    "IMAGE varchar(500) UTF8",
    "IMAGEX integer",
    "IMAGEY integer",
    "REF_GROUPNAME varchar(100) UTF8",
    "ACTIVE integer",
    "PARAMS blob text UTF8",
    "SEQNAME varchar(100) UTF8",
    "TEMPSTATE integer",
};

} // namespace

// Runs every TEST_P of the fixture once per backend the macro supplies.
TEVORA_INSTANTIATE_BACKENDS(SchemaTest);

TEST_P(SchemaTest, EmptyDatabaseGetsTheWholeSchema)
{
    ASSERT_TRUE(m_data.Connected());
    // The connected database is still empty here, so every table, key, trigger and the version row
    // must come from this one call.
    m_data.UpgradeDatabase(AnyVersion);
    EXPECT_EQ(FirebirdTables(db()),
              QStringList({"CHARACTERISTICS", "CONFIGURATION", "DB", "PROJECTS", "REFPROJECTS"}));
    EXPECT_EQ(FirebirdColumns(db(), "DB"),
              QStringList({"VER_MAJOR smallint default 0", "VER_MINOR smallint default 0",
                           "VER_RELEASE smallint default 0", "VER_BUILD smallint default 0",
                           "ID integer not null default 0"}));
    EXPECT_EQ(FirebirdColumns(db(), "PROJECTS"), ProjectsColumns);
    EXPECT_EQ(FirebirdColumns(db(), "REFPROJECTS"),
              QStringList({"PROJECTID integer not null", "SUBID integer not null",
                           "REF_PROJECTNAME varchar(100) UTF8", "REF_FILENAME varchar(250) UTF8"}));
    EXPECT_EQ(FirebirdColumns(db(), "CHARACTERISTICS"), CharacteristicsColumns);
    EXPECT_EQ(FirebirdColumns(db(), "CONFIGURATION"),
              QStringList({"SECTION varchar(100) UTF8 not null", "NAME varchar(100) UTF8 not null",
                           "STRVALUE varchar(100) UTF8"}));
    EXPECT_EQ(FirebirdPrimaryKey(db(), "DB"), "PK_DB(ID)");
    EXPECT_EQ(FirebirdPrimaryKey(db(), "PROJECTS"), "PK_PROJECTS(PROJECTID)");
    EXPECT_EQ(FirebirdPrimaryKey(db(), "REFPROJECTS"), "PK_REFPROJECTS(PROJECTID, SUBID)");
    EXPECT_EQ(FirebirdPrimaryKey(db(), "CHARACTERISTICS"),
              "PK_CHARACTERISTICS(PROJECTID, CHARID, LABEL)");
    EXPECT_EQ(FirebirdPrimaryKey(db(), "CONFIGURATION"), "PK_CONFIGURATION(SECTION, NAME)");
    // Only the delete cascade and the write stamp trigger; no other trigger is expected.
    EXPECT_EQ(FirebirdTriggers(db()),
              QStringList({"DEL_PROJECTS on PROJECTS", "STAMP_PROJECTS on PROJECTS"}));
    // Exactly one version row, with ID 0.
    EXPECT_EQ(dbRows(), QStringList({"0:1.0.0.0"}));
}

TEST_P(SchemaTest, SecondRunRunsNoDdl)
{
    m_data.UpgradeDatabase(AnyVersion);
    QStringList statements;
    // Installed after the first run, so only the statements of the second run are collected.
    m_data.SetSqlTrace([&](const QString &sql) { statements << sql; });
    m_data.UpgradeDatabase(AnyVersion);
    // Without this check, a trace that never fires would let the loop below pass with nothing to
    // test.
    ASSERT_FALSE(statements.isEmpty());
    // The pattern is anchored at the start and ignores case; update is not in it, because the
    // version row is still written on every run.
    const QRegularExpression ddl("^(create|alter|drop|delete|insert)",
                                 QRegularExpression::CaseInsensitiveOption);
    for (const QString &sql : statements)
        EXPECT_FALSE(ddl.match(sql).hasMatch()) << sql.toStdString();
    // The second run writes the DB row in three statements that start with "update DB", and in no
    // others.
    EXPECT_EQ(statements.filter(QRegularExpression("^update DB")).size(), 3);
    EXPECT_EQ(dbRows(), QStringList({"0:1.0.0.0"}));
}

TEST_P(SchemaTest, OlderSchemaIsBroughtForwardWithNothingLost)
{
    exec("create table DB (VER_MAJOR smallint default 0, VER_MINOR smallint default 0, "
         "VER_RELEASE smallint default 0, VER_BUILD smallint default 0)");
    exec("insert into DB values (0, 0, 9, 0)");
    exec("insert into DB values (0, 0, 9, 1)");
    exec("create table PROJECTS (PROJECTID integer not null, PROJECTNAME varchar(100) "
         "character set UTF8, FILENAME varchar(250) character set UTF8, FILETYPE integer "
         "default 0, PARAMS blob sub_type 1 character set UTF8, constraint PK_PROJECTS primary "
         "key (PROJECTID))");
    exec("insert into PROJECTS (PROJECTID, PROJECTNAME, FILENAME, PARAMS) values "
         "(1, 'Old', 'old.seq', 'A=1')");
    // FLOAT here is single precision, so these columns must be widened to double by the upgrade.
    QString chars = "create table CHARACTERISTICS (PROJECTID integer not null, CHARID integer not "
                    "null, LABEL varchar(100) character set UTF8 not null, NOMINAL float, LSL "
                    "float, USL float, LREAS float, UREAS float, constraint PK_CHARACTERISTICS "
                    "primary key (PROJECTID, CHARID, LABEL))";
    exec(chars);
    exec("insert into CHARACTERISTICS (PROJECTID, CHARID, LABEL, NOMINAL, USL) values "
         "(1, 1, 'L1', 1234.5, 0.25)");

    m_data.UpgradeDatabase(AnyVersion);

    // The two old version rows end up as the single row with ID 0.
    EXPECT_EQ(dbRows(), QStringList({"0:1.0.0.0"}));
    // The added columns follow the old ones in the order of the steps, the stamp last.
    const QStringList projects = FirebirdColumns(db(), "PROJECTS");
    EXPECT_EQ(projects, ProjectsColumns);
    EXPECT_EQ(Column(db(), "select PROJECTNAME || ':' || FILENAME || ':' || PARAMS from PROJECTS"),
              QStringList({"Old:old.seq:A=1"}));
    const QStringList columns = FirebirdColumns(db(), "CHARACTERISTICS");
    for (const char *c : {"NOMINAL", "LSL", "USL", "LREAS", "UREAS"})
        EXPECT_TRUE(columns.contains(QString(c) + " double precision")) << c;
    EXPECT_TRUE(columns.contains("TEMPSTATE integer"));
    // 1234.5 and 0.25 are exact in single precision, so the widening keeps them digit for digit;
    // the text shows Firebird's double formatting.
    EXPECT_EQ(Column(db(), "select NOMINAL || ':' || USL from CHARACTERISTICS"),
              QStringList({"1234.500000000000:0.2500000000000000"}));
    // Stored values keep full precision from now on.
    exec("update CHARACTERISTICS set NOMINAL = 1234.5678");
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("select NOMINAL from CHARACTERISTICS"));
    ASSERT_TRUE(q.next());
    // 1234.5678 has no exact single-precision form, so this equality holds only if NOMINAL is now
    // double precision.
    EXPECT_EQ(q.value(0).toDouble(), 1234.5678);
    EXPECT_TRUE(FirebirdTables(db()).contains("CONFIGURATION"));
    EXPECT_EQ(FirebirdTriggers(db()),
              QStringList({"DEL_PROJECTS on PROJECTS", "STAMP_PROJECTS on PROJECTS"}));
    // A row stored before has no write stamp until it is next written, by whatever program.
    EXPECT_EQ(Column(db(), "select coalesce(WRITESTAMP, -1) from PROJECTS"), QStringList({"-1"}));
    // A plain SQL update that does not go through the module, yet the stamp gets set;
    // STAMP_PROJECTS does this for any writer.
    exec("update PROJECTS set PROJECTNAME = 'Older program'");
    EXPECT_NE(Column(db(), "select coalesce(WRITESTAMP, -1) from PROJECTS"), QStringList({"-1"}));
}

TEST_P(SchemaTest, AStampStandingBeforeImageIsMovedLast)
{
    // A database made when the stamp came with the first step: IMAGE stands after it.
    m_data.UpgradeDatabase(AnyVersion);
    // Firebird positions count from 1: position 8 puts WRITESTAMP before IMAGE, and index 7 in the
    // zero-based list checks it.
    exec("alter table PROJECTS alter column WRITESTAMP position 8");
    ASSERT_EQ(FirebirdColumns(db(), "PROJECTS").value(7), "WRITESTAMP integer");
    exec("insert into PROJECTS (PROJECTID, PROJECTNAME, FILENAME, IMAGE) "
         "values (1, 'P', 'p.seq', 'cover.bmp')");
    // The stamp the trigger gave the inserted row, kept to prove that moving the column keeps the
    // value.
    const QStringList before = Column(db(), "select WRITESTAMP from PROJECTS");

    m_data.UpgradeDatabase(AnyVersion);

    EXPECT_EQ(FirebirdColumns(db(), "PROJECTS"), ProjectsColumns);
    EXPECT_EQ(Column(db(), "select PROJECTNAME || ':' || FILENAME || ':' || IMAGE from PROJECTS"),
              QStringList({"P:p.seq:cover.bmp"}));
    // Same value after the move, so the reordering keeps each row's stamp as it was.
    EXPECT_EQ(Column(db(), "select WRITESTAMP from PROJECTS"), before);
    EXPECT_EQ(dbRows(), QStringList({"0:1.0.0.0"}));
}

TEST_P(SchemaTest, NewProjectsGetIdsAndFileNamesOfTheirOwn)
{
    m_data.UpgradeDatabase(AnyVersion);
    // Every user of the database may take ids ("G": usage of a sequence).
    EXPECT_EQ(Column(db(),
                     "select trim(RDB$USER) || ':' || trim(RDB$PRIVILEGE) from RDB$USER_PRIVILEGES "
                     "where RDB$RELATION_NAME = 'GEN_PROJECTID' and RDB$USER = 'PUBLIC'"),
              QStringList({"PUBLIC:G"}));
    // The PROJECTID values are given explicitly, so the generator is not drawn from; these inserts
    // test the file name index only.
    exec("insert into PROJECTS (PROJECTID, FILENAME) values (1, 'a.seq')");
    QSqlQuery twice(db());
    // A second row with the same FILENAME is refused by the unique index.
    EXPECT_FALSE(twice.exec("insert into PROJECTS (PROJECTID, FILENAME) values (2, 'a.seq')"));
    // Rows without a FILENAME are all accepted: a Firebird unique index allows any number of
    // NULLs.
    exec("insert into PROJECTS (PROJECTID) values (3)");
    exec("insert into PROJECTS (PROJECTID) values (4)");
}

TEST_P(SchemaTest, AnOlderDatabaseThatStoredAFileNameTwiceKeepsBothRows)
{
    m_data.UpgradeDatabase(AnyVersion);
    // Dropping the index lets a duplicate in, as a database from before the index could hold one.
    exec("drop index UNQ_PROJECTS_FILENAME");
    exec("insert into PROJECTS (PROJECTID, FILENAME) values (1, 'a.seq')");
    exec("insert into PROJECTS (PROJECTID, FILENAME) values (2, 'a.seq')");
    // The upgrade must succeed on this data, keep both rows and still set the version row.
    m_data.UpgradeDatabase(AnyVersion);
    EXPECT_EQ(Column(db(), "select PROJECTID || ':' || FILENAME from PROJECTS order by 1"),
              QStringList({"1:a.seq", "2:a.seq"}));
    EXPECT_EQ(dbRows(), QStringList({"0:1.0.0.0"}));
}

TEST_P(SchemaTest, TriggerRemovesTheProjectsRowsOnly)
{
    m_data.UpgradeDatabase(AnyVersion);
    exec("insert into PROJECTS (PROJECTID, FILENAME) values (1, 'a.seq')");
    exec("insert into PROJECTS (PROJECTID, FILENAME) values (2, 'b.seq')");
    for (int p : {1, 2}) {
        exec(QString("insert into CHARACTERISTICS (PROJECTID, CHARID, LABEL) values (%1, 1, 'L')")
                 .arg(p));
        exec(QString(
                 "insert into REFPROJECTS (PROJECTID, SUBID, REF_FILENAME) values (%1, 1, 'a.seq')")
                 .arg(p));
    }
    // The trigger deletes by PROJECTID, so only rows of project 1 go from CHARACTERISTICS and
    // REFPROJECTS.
    exec("delete from PROJECTS where PROJECTID = 1");
    EXPECT_EQ(Column(db(), "select PROJECTID from CHARACTERISTICS"), QStringList({"2"}));
    // A reference of another project naming the deleted file stays.
    EXPECT_EQ(Column(db(), "select PROJECTID || ':' || REF_FILENAME from REFPROJECTS"),
              QStringList({"2:a.seq"}));
}

// Not parameterized: the module is made by hand so that its connection can be closed before the
// upgrade.
TEST(Schema, NothingHappensWhileDisconnected)
{
    TempAppRoot root;
    TTevDataModule data(root.path());
    data.Database()->close();
    QStringList statements;
    data.SetSqlTrace([&](const QString &sql) { statements << sql; });
    data.UpgradeDatabase(AnyVersion);
    // With the connection closed, the upgrade passes no statement to the trace.
    EXPECT_TRUE(statements.isEmpty());
}
