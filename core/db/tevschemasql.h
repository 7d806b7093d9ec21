#pragma once

#include <QString>
#include <QStringList>

namespace tev {

// The statement texts of the schema, per database driver. "FB" is Firebird; every other driver
// name gets the SQL Server forms of the types and the trigger. Only "FB" and "MSSQL" have
// catalogue statements: asking for them with another driver throws tev::Error.
//
// The floating-point columns are "double precision" on Firebird, whose "float" has 32 bits and
// would round the stored limits; SQL Server's "float" has 64 bits.
//
// PROJECTS.WRITESTAMP changes with every insert and update of a row, by whatever client: on
// Firebird a trigger takes the next value of a sequence, on SQL Server it is a rowversion. Read
// through WriteStampValue it is an integer.
class TTevSchemaSql
{
public:
    // WriteStamp: integer on Firebird, rowversion on SQL Server.
    enum class ColumnKind { Integer, Float, Date, String, WriteStamp };

    // A catalogue check: its text and the names of its text parameters, in order.
    struct CatalogueQuery
    {
        QString sql;
        QStringList params;
    };

    explicit TTevSchemaSql(const QString &driverId);

    bool isFirebird() const { return m_firebird; }

    QString VarcharTypeName(int size) const;
    QString MemoTypeName() const;
    QString FloatTypeName() const;

    QString CreateTableDB() const;
    QString CreateTableProjects() const;
    QString CreateTableRefProjects() const;
    QString CreateTableCharacteristics() const;
    QString CreateTableConfiguration() const;
    QString CreateTriggerDelProjects() const;
    // Firebird only: the sequence and the trigger that stamp every write of a PROJECTS row.
    QString CreateWriteStampSequence() const;
    QString CreateTriggerStampProjects() const;
    // Firebird only: the sequence that new PROJECTIDs come from, and the right of every user of
    // the database to take values from it (a sequence is its creator's alone otherwise).
    QString CreateProjectIdSequence() const;
    QString GrantProjectIdSequence() const;
    // The next PROJECTID, named NEXT_PROJECTID, taken in one step so that two clients creating
    // projects at once never take the same one. On Firebird it comes from the sequence (unless
    // the database lacks it: the largest plus 1), moved past the largest id first where a program
    // that takes the largest plus 1 stored a larger one. On SQL Server it is the largest plus 1
    // read under a lock on the end of the key range, which another client's read waits for until
    // this transaction ends: the statement belongs in the transaction that inserts the row.
    QString NextProjectId(bool fromSequence) const;
    // A project is known by its FILENAME: with new ids apart, this index keeps two clients that
    // create the same project at once from storing it twice (the later insert fails as a
    // duplicate, and its save starts again).
    QString CreateFileNameIndex() const;
    // The stamp of a PROJECTS row as an integer expression, named WRITESTAMP.
    QString WriteStampValue() const;
    // The stamp of the PROJECTS row whose key column (FILENAME or PROJECTID) is the parameter of
    // that name.
    QString SelectWriteStamp(const QString &keyColumn) const;
    // The same for a write that compares it with the stamp it expects: until the write's
    // transaction ends, no other client writes the row, or creates it where none is expected,
    // between the comparison and the write. On Firebird the transaction's snapshot does that: a
    // write committed after it began fails this one as a conflict. SQL Server reads the latest
    // committed row, so there the select keeps an update lock on the row, or on the range where
    // none is expected, to the end of the transaction.
    QString SelectWriteStampForWrite(const QString &keyColumn, bool rowExpected) const;

    CatalogueQuery TableExists() const;
    CatalogueQuery TriggerExists() const;
    CatalogueQuery ColumnExists() const;
    CatalogueQuery IndexExists() const;
    // Firebird only: whether a sequence (generator) exists.
    CatalogueQuery SequenceExists() const;
    // Firebird only: whether a column has the 32-bit float type, which the upgrade widens.
    CatalogueQuery ColumnIsSingleFloat() const;
    // Firebird only: whether another column stands after this one, and the number of columns.
    CatalogueQuery ColumnIsNotLast() const;
    CatalogueQuery ColumnCount() const;

    QString AddColumn(const QString &table, const QString &column, ColumnKind kind, int size,
                      bool notNull, const QString &defaultText) const;
    QString WidenFloatColumn(const QString &table, const QString &column) const;
    // Firebird only: moves a column to a position, counted from 1.
    QString MoveColumn(const QString &table, const QString &column, int position) const;

    static QString WriteDBVersion();

private:
    void RequireCatalogue() const;

    QString m_driverId;
    bool m_firebird;
    bool m_sqlServer;
};

} // namespace tev
