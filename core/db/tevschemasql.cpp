/*
 * Builds the SQL text for the project schema, its upgrades and its catalogue checks, without
 * running any of it. The constructor sets two flags from the driver id once, and every method then
 * chooses between a Firebird form and a SQL Server form from those flags. The type-name helpers
 * feed the table definitions and AddColumn, so a column type differs by driver in only one place.
 * Catalogue checks return their text together with their parameter names in order; they throw an
 * Error for drivers they do not handle, through RequireCatalogue or their own Firebird-only test.
 */
#include "core/db/tevschemasql.h"

#include "platform/error.h"

#include <QStringList>

namespace tev {

namespace {

// Joins the lines with newlines and adds no trailing newline.
QString Lines(std::initializer_list<QString> lines)
{
    return QStringList(lines).join(QLatin1Char('\n'));
}

} // namespace

// The comparisons are exact, so "fb" sets neither flag. It then gets the SQL Server type forms,
// and its catalogue checks throw.
TTevSchemaSql::TTevSchemaSql(const QString &driverId)
    : m_driverId(driverId)
    , m_firebird(driverId == QLatin1String("FB"))
    , m_sqlServer(driverId == QLatin1String("MSSQL"))
{}

QString TTevSchemaSql::VarcharTypeName(int size) const
{
    // Example: a size of 100 gives "varchar(100) character set UTF8" on Firebird and
    // "nvarchar(100)" otherwise.
    return m_firebird ? QStringLiteral("varchar(%1) character set UTF8").arg(size)
                      : QStringLiteral("nvarchar(%1)").arg(size);
}

QString TTevSchemaSql::MemoTypeName() const
{
    return m_firebird ? QStringLiteral("blob sub_type 1 character set UTF8")
                      : QStringLiteral("ntext");
}

QString TTevSchemaSql::FloatTypeName() const
{
    return m_firebird ? QStringLiteral("double precision") : QStringLiteral("float");
}

QString TTevSchemaSql::CreateTableDB() const
{
    return Lines({"create table DB (", "  VER_MAJOR smallint default 0,",
                  "  VER_MINOR smallint default 0,", "  VER_RELEASE smallint default 0,",
                  "  VER_BUILD smallint default 0", ")"});
}

QString TTevSchemaSql::CreateTableProjects() const
{
    // PROJECTID is not null and has no default, so every insert must supply it.
    return Lines({"create table PROJECTS (", "  PROJECTID integer not null,",
                  "  PROJECTNAME " + VarcharTypeName(100) + ",",
                  "  FILENAME " + VarcharTypeName(250) + ",", "  FILETYPE integer default 0,",
                  "  PARAMS " + MemoTypeName() + ",",
                  "  constraint PK_PROJECTS primary key (PROJECTID)", ")"});
}

QString TTevSchemaSql::CreateTableRefProjects() const
{
    return Lines({"create table REFPROJECTS (", "  PROJECTID integer not null,",
                  "  SUBID integer not null,", "  REF_PROJECTNAME " + VarcharTypeName(100) + ",",
                  "  REF_FILENAME " + VarcharTypeName(250) + ",",
                  "  constraint PK_REFPROJECTS primary key (PROJECTID, SUBID)", ")"});
}

QString TTevSchemaSql::CreateTableCharacteristics() const
{
    // The float type name is fetched once and reused for each of the five limit columns.
    const QString f = FloatTypeName();
    return Lines({"create table CHARACTERISTICS (",
                  "  PROJECTID integer not null,",
                  "  CHARID integer not null,",
                  "  REF_FILENAME " + VarcharTypeName(250) + ",",
                  "  PROJECTNAME " + VarcharTypeName(100) + ",",
                  "  GROUPID integer,",
                  "  GROUPNAME " + VarcharTypeName(100) + ",",
                  "  FEATURE " + VarcharTypeName(100) + ",",
                  "  LABEL " + VarcharTypeName(100) + ",",
                  "  CHARTYPE " + VarcharTypeName(10) + ",",
                  "  DECIMALS integer,",
                  "  NOMINAL " + f + ",",
                  "  LSL " + f + ",",
                  "  USL " + f + ",",
                  "  LREAS " + f + ",",
                  "  UREAS " + f + ",",
                  "  IMAGE " + VarcharTypeName(500) + ",",
                  "  IMAGEX integer,",
                  "  IMAGEY integer,",
                  "  REF_GROUPNAME " + VarcharTypeName(100) + ",",
                  "  ACTIVE integer,",
                  "  PARAMS " + MemoTypeName() + ",",
                  "  SEQNAME " + VarcharTypeName(100) + ",",
                  "  constraint PK_CHARACTERISTICS primary key (PROJECTID, CHARID, LABEL)",
                  ")"});
}

QString TTevSchemaSql::CreateTableConfiguration() const
{
    return Lines({"create table CONFIGURATION (",
                  "  SECTION " + VarcharTypeName(100) + " not null,",
                  "  NAME " + VarcharTypeName(100) + " not null,",
                  "  STRVALUE " + VarcharTypeName(100) + ",",
                  "  constraint PK_CONFIGURATION primary key (SECTION, NAME)", ")"});
}

QString TTevSchemaSql::CreateTriggerDelProjects() const
{
    // A Firebird trigger runs once per deleted row and reads that row through OLD.
    if (m_firebird)
        return Lines({"create trigger DEL_PROJECTS", "for PROJECTS", "after delete", "as", "begin",
                      "  delete from CHARACTERISTICS where PROJECTID = OLD.PROJECTID;",
                      "  delete from REFPROJECTS where PROJECTID = OLD.PROJECTID;", "end"});
    // A SQL Server trigger runs once per statement, so it reads every deleted row through the
    // Deleted table and covers a multi-row delete in one run.
    return Lines(
        {"create trigger DEL_PROJECTS", "on PROJECTS", "after delete", "as", "begin",
         "  delete from CHARACTERISTICS where PROJECTID in (select PROJECTID from Deleted)",
         "  delete from REFPROJECTS where PROJECTID in (select PROJECTID from Deleted)", "end"});
}

QString TTevSchemaSql::CreateWriteStampSequence() const
{
    return QStringLiteral("create sequence GEN_WRITESTAMP");
}

// gen_id returns the incremented value, and the mod keeps the result within a signed 32-bit
// integer, from 0 to 2147483646. Example: a sequence value of 2147483647 stores 0.
QString TTevSchemaSql::CreateTriggerStampProjects() const
{
    // The column is an integer, as the program reads integers; the sequence goes on beyond it.
    return Lines({"create trigger STAMP_PROJECTS", "for PROJECTS", "before insert or update", "as",
                  "begin", "  new.WRITESTAMP = mod(gen_id(GEN_WRITESTAMP, 1), 2147483647);",
                  "end"});
}

QString TTevSchemaSql::CreateProjectIdSequence() const
{
    return QStringLiteral("create sequence GEN_PROJECTID");
}

QString TTevSchemaSql::GrantProjectIdSequence() const
{
    return QStringLiteral("grant usage on sequence GEN_PROJECTID to public");
}

QString TTevSchemaSql::NextProjectId(bool fromSequence) const
{
    // updlock with holdlock keeps the range read until the transaction ends, so a second caller's
    // identical select waits instead of reading the same maximum.
    if (!m_firebird)
        return Lines({"select coalesce(max(PROJECTID), 0) + 1 as NEXT_PROJECTID",
                      "from PROJECTS with (updlock, holdlock)"});
    if (!fromSequence)
        return Lines({"select coalesce(max(PROJECTID), 0) + 1 as NEXT_PROJECTID", "from PROJECTS"});
    // gen_id adds at least 1 at once for every caller, so no two callers get the same value.
    return Lines({"select gen_id(GEN_PROJECTID, maxvalue(1,",
                  "  (select coalesce(max(PROJECTID), 0) from PROJECTS) + 1",
                  "  - gen_id(GEN_PROJECTID, 0))) as NEXT_PROJECTID", "from RDB$DATABASE"});
}

QString TTevSchemaSql::CreateFileNameIndex() const
{
    // SQL Server's unique index would hold one NULL only; Firebird's holds any number.
    if (m_firebird)
        return QStringLiteral("create unique index UNQ_PROJECTS_FILENAME on PROJECTS (FILENAME)");
    // The filter leaves null FILENAMEs out of the index, so any number of projects without a file
    // name can be stored.
    return Lines({"create unique index UNQ_PROJECTS_FILENAME on PROJECTS (FILENAME)",
                  "where FILENAME is not null"});
}

QString TTevSchemaSql::WriteStampValue() const
{
    if (m_firebird)
        return QStringLiteral("WRITESTAMP");
    // The 8-byte rowversion is cast to bigint and reduced by the same modulus as the Firebird
    // trigger, so it fits an integer. Example: 2147483650 gives 3.
    return QStringLiteral("cast(cast(WRITESTAMP as bigint) % 2147483647 as integer) as WRITESTAMP");
}

QString TTevSchemaSql::SelectWriteStamp(const QString &keyColumn) const
{
    // The parameter takes the column's name: "FILENAME" gives "where FILENAME = :FILENAME".
    return Lines({"select " + WriteStampValue(), "from PROJECTS",
                  QStringLiteral("where %1 = :%1").arg(keyColumn)});
}

QString TTevSchemaSql::SelectWriteStampForWrite(const QString &keyColumn, bool rowExpected) const
{
    // Firebird needs no lock hint here, because its snapshot conflict stands in for the lock.
    if (m_firebird)
        return SelectWriteStamp(keyColumn);
    // Holding the range also where a row exists would hold every row that the search reads.
    return Lines({"select " + WriteStampValue(),
                  rowExpected ? QStringLiteral("from PROJECTS with (updlock, rowlock)")
                              : QStringLiteral("from PROJECTS with (updlock, holdlock)"),
                  QStringLiteral("where %1 = :%1").arg(keyColumn)});
}

void TTevSchemaSql::RequireCatalogue() const
{
    // Drivers other than "FB" and "MSSQL" are refused here, although the DDL methods still serve
    // them the SQL Server forms.
    if (!m_firebird && !m_sqlServer)
        throw Error(QStringLiteral("The database driver \"%1\" is not supported.").arg(m_driverId));
}

TTevSchemaSql::CatalogueQuery TTevSchemaSql::TableExists() const
{
    RequireCatalogue();
    if (m_firebird)
        return {Lines({"select 1 from RDB$RELATIONS", "where RDB$RELATION_NAME = :RELATION_NAME"}),
                {"RELATION_NAME"}};
    return {Lines({"select 1 from sys.tables", "where name = :NAME"}), {"NAME"}};
}

TTevSchemaSql::CatalogueQuery TTevSchemaSql::TriggerExists() const
{
    RequireCatalogue();
    if (m_firebird)
        return {Lines({"select 1 from RDB$TRIGGERS", "where RDB$TRIGGER_NAME = :TRIGGERNAME"}),
                {"TRIGGERNAME"}};
    return {Lines({"select 1 from sys.triggers", "where Name = :TRIGGERNAME"}), {"TRIGGERNAME"}};
}

TTevSchemaSql::CatalogueQuery TTevSchemaSql::ColumnExists() const
{
    RequireCatalogue();
    if (m_firebird)
        return {
            Lines({"select 1 from RDB$RELATION_FIELDS", "where RDB$RELATION_NAME = :RELATION_NAME",
                   " and RDB$FIELD_NAME = :FIELD_NAME"}),
            {"RELATION_NAME", "FIELD_NAME"}};
    // Only the table and column names are matched, with no schema filter, so a same-named table in
    // any schema also counts.
    return {Lines({"select 1 from INFORMATION_SCHEMA.COLUMNS", "where table_name = :TABLENAME",
                   " and column_name = :COLUMNNAME"}),
            {"TABLENAME", "COLUMNNAME"}};
}

TTevSchemaSql::CatalogueQuery TTevSchemaSql::IndexExists() const
{
    RequireCatalogue();
    if (m_firebird)
        return {Lines({"select 1 from RDB$INDICES", "where RDB$INDEX_NAME = :INDEXNAME"}),
                {"INDEXNAME"}};
    return {Lines({"select 1 from sys.indexes", "where name = :INDEXNAME"}), {"INDEXNAME"}};
}

TTevSchemaSql::CatalogueQuery TTevSchemaSql::SequenceExists() const
{
    // Throws for SQL Server too, since only Firebird stamps writes through a sequence.
    if (!m_firebird)
        throw Error(QStringLiteral("Only Firebird keeps write stamps in a sequence."));
    return {Lines({"select 1 from RDB$GENERATORS", "where RDB$GENERATOR_NAME = :GENERATORNAME"}),
            {"GENERATORNAME"}};
}

TTevSchemaSql::CatalogueQuery TTevSchemaSql::ColumnIsSingleFloat() const
{
    if (!m_firebird)
        throw Error(QStringLiteral("Only Firebird columns are widened."));
    // Field type 10 is FLOAT in Firebird's catalogue; 27 is DOUBLE PRECISION.
    return {Lines({"select 1 from RDB$RELATION_FIELDS RF",
                   "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE",
                   "where RF.RDB$RELATION_NAME = :RELATION_NAME",
                   " and RF.RDB$FIELD_NAME = :FIELD_NAME", " and F.RDB$FIELD_TYPE = 10"}),
            {"RELATION_NAME", "FIELD_NAME"}};
}

TTevSchemaSql::CatalogueQuery TTevSchemaSql::ColumnIsNotLast() const
{
    if (!m_firebird)
        throw Error(QStringLiteral("Only Firebird columns are moved."));
    // Yields a row for each later column of the same table, so any row means the column is not
    // last.
    return {
        Lines({"select 1 from RDB$RELATION_FIELDS RF",
               "join RDB$RELATION_FIELDS LATER on LATER.RDB$RELATION_NAME = RF.RDB$RELATION_NAME",
               " and LATER.RDB$FIELD_POSITION > RF.RDB$FIELD_POSITION",
               "where RF.RDB$RELATION_NAME = :RELATION_NAME",
               " and RF.RDB$FIELD_NAME = :FIELD_NAME"}),
        {"RELATION_NAME", "FIELD_NAME"}};
}

TTevSchemaSql::CatalogueQuery TTevSchemaSql::ColumnCount() const
{
    if (!m_firebird)
        throw Error(QStringLiteral("Only Firebird columns are moved."));
    return {Lines({"select count(*) from RDB$RELATION_FIELDS",
                   "where RDB$RELATION_NAME = :RELATION_NAME"}),
            {"RELATION_NAME"}};
}

QString TTevSchemaSql::AddColumn(const QString &table, const QString &column, ColumnKind kind,
                                 int size, bool notNull, const QString &defaultText) const
{
    // Each part goes on its own line. The size is used only for String columns, and the default
    // comes before "not null".
    QStringList lines{"alter table " + table, "add " + column};
    switch (kind) {
    case ColumnKind::Integer:
        lines << QStringLiteral(" integer");
        break;
    case ColumnKind::Float:
        lines << " " + FloatTypeName();
        break;
    case ColumnKind::Date:
        lines << QStringLiteral(" date");
        break;
    case ColumnKind::String:
        lines << " " + VarcharTypeName(size);
        break;
    case ColumnKind::WriteStamp:
        lines << (m_firebird ? QStringLiteral(" integer") : QStringLiteral(" rowversion"));
        break;
    }
    // defaultText goes into the statement as it stands, so it must already be valid SQL, such as 0
    // or a quoted literal.
    if (!defaultText.isEmpty())
        lines << " default " + defaultText;
    if (notNull)
        lines << QStringLiteral(" not null");
    return lines.join(QLatin1Char('\n'));
}

QString TTevSchemaSql::WidenFloatColumn(const QString &table, const QString &column) const
{
    // The text is the same for every driver.
    return Lines({"alter table " + table, "alter column " + column + " type double precision"});
}

QString TTevSchemaSql::MoveColumn(const QString &table, const QString &column, int position) const
{
    // The position is counted from 1, matching the numbering MoveColumn's callers use.
    return Lines({"alter table " + table,
                  QStringLiteral("alter column %1 position %2").arg(column).arg(position)});
}

QString TTevSchemaSql::WriteDBVersion()
{
    // There is no WHERE clause, so every row of DB takes the version. The four named parameters
    // are bound by the caller.
    return Lines({"update DB set VER_MAJOR = :VER_MAJOR,", "  VER_MINOR = :VER_MINOR,",
                  "  VER_RELEASE = :VER_RELEASE,", "  VER_BUILD = :VER_BUILD"});
}

} // namespace tev
