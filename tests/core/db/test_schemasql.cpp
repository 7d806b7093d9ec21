/*
 * Checks the SQL text TTevSchemaSql builds for a driver name, without running it. The texts cover
 * column type names, create table and trigger statements, catalogue queries with their parameter
 * names, add-column lines, and write stamp and next id selects. "FB" yields the Firebird forms and
 * "MSSQL" the SQL Server forms. Another name gets the nvarchar type texts but has no catalogue
 * queries and throws Error for them.
 */
#include "core/db/tevschemasql.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace tev;

// No SQL Server runs here: the SQL Server forms are checked as text.

TEST(SchemaSql, TypeTextsPerDriver)
{
    // "ODBC" stands for any other driver name: it gets the nvarchar type texts shared with SQL
    // Server.
    const TTevSchemaSql fb("FB"), ms("MSSQL"), other("ODBC");
    // Firebird names the character set on each column; memo text is a blob of sub_type 1, a text
    // blob.
    EXPECT_EQ(fb.VarcharTypeName(250), "varchar(250) character set UTF8");
    EXPECT_EQ(fb.MemoTypeName(), "blob sub_type 1 character set UTF8");
    EXPECT_EQ(ms.VarcharTypeName(100), "nvarchar(100)");
    EXPECT_EQ(ms.MemoTypeName(), "ntext");
    EXPECT_EQ(other.VarcharTypeName(10), "nvarchar(10)");
    // SQL Server's float without a precision is already eight bytes, so both forms store doubles.
    EXPECT_EQ(fb.FloatTypeName(), "double precision");
    EXPECT_EQ(ms.FloatTypeName(), "float");
}

TEST(SchemaSql, SqlServerTablesUseNvarcharNtextAndFloat)
{
    const TTevSchemaSql ms("MSSQL");
    // Compared in full: each column is on its own line indented by two spaces, and the constraint
    // comes last without a trailing comma.
    EXPECT_EQ(ms.CreateTableProjects(), "create table PROJECTS (\n"
                                        "  PROJECTID integer not null,\n"
                                        "  PROJECTNAME nvarchar(100),\n"
                                        "  FILENAME nvarchar(250),\n"
                                        "  FILETYPE integer default 0,\n"
                                        "  PARAMS ntext,\n"
                                        "  constraint PK_PROJECTS primary key (PROJECTID)\n"
                                        ")");
    // Only fragments are checked, so columns can be added between them without rewriting this
    // test.
    const QString chars = ms.CreateTableCharacteristics();
    EXPECT_TRUE(chars.contains("\n  NOMINAL float,\n  LSL float,\n  USL float,\n  LREAS float,\n"
                               "  UREAS float,\n"));
    EXPECT_TRUE(chars.contains("\n  PARAMS ntext,\n  SEQNAME nvarchar(100),\n"));
    EXPECT_TRUE(chars.endsWith(
        "  constraint PK_CHARACTERISTICS primary key (PROJECTID, CHARID, LABEL)\n)"));
    EXPECT_EQ(ms.CreateTableConfiguration(),
              "create table CONFIGURATION (\n"
              "  SECTION nvarchar(100) not null,\n"
              "  NAME nvarchar(100) not null,\n"
              "  STRVALUE nvarchar(100),\n"
              "  constraint PK_CONFIGURATION primary key (SECTION, NAME)\n"
              ")");
}

TEST(SchemaSql, FirebirdFloatColumnsAreDoublePrecision)
{
    const QString chars = TTevSchemaSql("FB").CreateTableCharacteristics();
    EXPECT_TRUE(chars.contains("\n  NOMINAL double precision,\n  LSL double precision,\n"));
    // No column of the Firebird form falls back to float.
    EXPECT_FALSE(chars.contains(" float"));
}

TEST(SchemaSql, TriggerInBothForms)
{
    // SQL Server's trigger runs once per statement and reads the deleted rows from Deleted with
    // IN. Firebird's runs once per row, uses OLD and ends each statement with a semicolon.
    EXPECT_EQ(TTevSchemaSql("MSSQL").CreateTriggerDelProjects(),
              "create trigger DEL_PROJECTS\n"
              "on PROJECTS\n"
              "after delete\n"
              "as\n"
              "begin\n"
              "  delete from CHARACTERISTICS where PROJECTID in (select PROJECTID from Deleted)\n"
              "  delete from REFPROJECTS where PROJECTID in (select PROJECTID from Deleted)\n"
              "end");
    EXPECT_EQ(TTevSchemaSql("FB").CreateTriggerDelProjects(),
              "create trigger DEL_PROJECTS\n"
              "for PROJECTS\n"
              "after delete\n"
              "as\n"
              "begin\n"
              "  delete from CHARACTERISTICS where PROJECTID = OLD.PROJECTID;\n"
              "  delete from REFPROJECTS where PROJECTID = OLD.PROJECTID;\n"
              "end");
}

TEST(SchemaSql, CatalogueChecksPerDriver)
{
    struct Case
    {
        const char *driver;
        // A pointer to a const member, called on a temporary below through .*; the result carries
        // sql and params.
        TTevSchemaSql::CatalogueQuery (TTevSchemaSql::*check)() const;
        const char *sql;
        QStringList params;
    };
    // Parameter names differ by driver: Firebird uses RELATION_NAME and FIELD_NAME, SQL Server
    // uses NAME, TABLENAME and COLUMNNAME. Only TRIGGERNAME is shared.
    const Case cases[] = {
        {"MSSQL",
         &TTevSchemaSql::TableExists,
         "select 1 from sys.tables\nwhere name = :NAME",
         {"NAME"}},
        {"MSSQL",
         &TTevSchemaSql::TriggerExists,
         "select 1 from sys.triggers\nwhere Name = :TRIGGERNAME",
         {"TRIGGERNAME"}},
        {"MSSQL",
         &TTevSchemaSql::ColumnExists,
         "select 1 from INFORMATION_SCHEMA.COLUMNS\nwhere table_name = :TABLENAME\n"
         " and column_name = :COLUMNNAME",
         {"TABLENAME", "COLUMNNAME"}},
        {"FB",
         &TTevSchemaSql::TableExists,
         "select 1 from RDB$RELATIONS\nwhere RDB$RELATION_NAME = :RELATION_NAME",
         {"RELATION_NAME"}},
        {"FB",
         &TTevSchemaSql::TriggerExists,
         "select 1 from RDB$TRIGGERS\nwhere RDB$TRIGGER_NAME = :TRIGGERNAME",
         {"TRIGGERNAME"}},
        {"FB",
         &TTevSchemaSql::ColumnExists,
         "select 1 from RDB$RELATION_FIELDS\nwhere RDB$RELATION_NAME = :RELATION_NAME\n"
         " and RDB$FIELD_NAME = :FIELD_NAME",
         {"RELATION_NAME", "FIELD_NAME"}},
    };
    for (const Case &c : cases) {
        // Names the failing case by its expected SQL, since the loop has no other label.
        SCOPED_TRACE(c.sql);
        const auto query = (TTevSchemaSql(c.driver).*c.check)();
        EXPECT_EQ(query.sql, c.sql);
        EXPECT_EQ(query.params, c.params);
    }
}

TEST(SchemaSql, AnotherDriverHasNoCatalogue)
{
    // Each catalogue query fails for a driver without a catalogue, including an empty driver name.
    EXPECT_THROW(TTevSchemaSql("ODBC").TableExists(), Error);
    EXPECT_THROW(TTevSchemaSql("").ColumnExists(), Error);
}

TEST(SchemaSql, AddColumnLines)
{
    const TTevSchemaSql ms("MSSQL"), fb("FB");
    using K = TTevSchemaSql::ColumnKind;
    // Arguments are table, column, kind, length, not null and default text. Each clause goes on
    // its own line with one leading space, an empty default leaves out the default clause, and not
    // null follows default.
    EXPECT_EQ(ms.AddColumn("PROJECTS", "STATE", K::Integer, 0, false, "0"),
              "alter table PROJECTS\nadd STATE\n integer\n default 0");
    EXPECT_EQ(ms.AddColumn("DB", "ID", K::Integer, 0, true, "0"),
              "alter table DB\nadd ID\n integer\n default 0\n not null");
    EXPECT_EQ(ms.AddColumn("PROJECTS", "IMAGE", K::String, 500, false, ""),
              "alter table PROJECTS\nadd IMAGE\n nvarchar(500)");
    EXPECT_EQ(fb.AddColumn("PROJECTS", "IMAGE", K::String, 500, false, ""),
              "alter table PROJECTS\nadd IMAGE\n varchar(500) character set UTF8");
    // The same Firebird string column gets its character set, and an integer ignores the length of
    // 0.
    EXPECT_EQ(fb.AddColumn("CHARACTERISTICS", "TEMPSTATE", K::Integer, 0, false, ""),
              "alter table CHARACTERISTICS\nadd TEMPSTATE\n integer");
}

TEST(SchemaSql, AWriteReadsTheStampItComparesUnderALockOnSqlServer)
{
    // SQL Server reads the latest committed row: without the lock, another client's save could
    // commit between the comparison and the write, which would then overwrite it. Firebird's
    // snapshot fails such a write as a conflict, so its text needs no lock.
    const QString msStamp = "select cast(cast(WRITESTAMP as bigint) % 2147483647 as integer) as "
                            "WRITESTAMP\n";
    struct Case
    {
        const char *driver;
        const char *key;
        bool rowExpected;
        QString sql;
    };
    // With rowExpected set, SQL Server locks just that row; without it, holdlock keeps the key
    // range locked, so another client inserting that key waits. Firebird's text does not change
    // with the flag. The stamp is cast to bigint, then taken modulo 2147483647 so the result fits
    // an integer.
    const Case cases[] = {
        {"MSSQL", "FILENAME", true,
         msStamp + "from PROJECTS with (updlock, rowlock)\nwhere FILENAME = :FILENAME"},
        {"MSSQL", "PROJECTID", true,
         msStamp + "from PROJECTS with (updlock, rowlock)\nwhere PROJECTID = :PROJECTID"},
        {"MSSQL", "FILENAME", false,
         msStamp + "from PROJECTS with (updlock, holdlock)\nwhere FILENAME = :FILENAME"},
        {"FB", "FILENAME", true, "select WRITESTAMP\nfrom PROJECTS\nwhere FILENAME = :FILENAME"},
        {"FB", "PROJECTID", false,
         "select WRITESTAMP\nfrom PROJECTS\nwhere PROJECTID = :PROJECTID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // Each text is built by a fresh instance for the case's driver, key column and flag.
        EXPECT_EQ(TTevSchemaSql(c.driver).SelectWriteStampForWrite(c.key, c.rowExpected), c.sql);
    }
    // Reading the stamp after a write, or with the project, locks nothing.
    EXPECT_EQ(TTevSchemaSql("MSSQL").SelectWriteStamp("PROJECTID"),
              msStamp + "from PROJECTS\nwhere PROJECTID = :PROJECTID");
}

TEST(SchemaSql, NewProjectIdsAreTakenInOneStep)
{
    // SQL Server: the largest plus 1 under a lock on the end of the key range, which another
    // client's read of it waits for until the inserting transaction ends.
    EXPECT_EQ(TTevSchemaSql("MSSQL").NextProjectId(false),
              "select coalesce(max(PROJECTID), 0) + 1 as NEXT_PROJECTID\n"
              "from PROJECTS with (updlock, holdlock)");
    // A unique index of SQL Server holds one NULL only.
    EXPECT_EQ(TTevSchemaSql("MSSQL").CreateFileNameIndex(),
              "create unique index UNQ_PROJECTS_FILENAME on PROJECTS (FILENAME)\n"
              "where FILENAME is not null");
}
