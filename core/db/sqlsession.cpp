/*
 * Runs SQL through Qt's QSqlQuery for a QtSqlSession. selectEach reads the record's fields into
 * columns typed as FieldType and hands them to the caller once. It then fetches rows one by one
 * and converts each value by its column's type. SqlSession::select builds on selectEach and keeps
 * the whole result in memory. prepared keeps one prepared Statement per SQL text for the session's
 * lifetime, and failures in preparing or fetching throw StatementError with the watch of that
 * call.
 */
#include "core/db/sqlsession.h"

#include "core/db/databaseerror.h"
#include "core/db/statementwatch.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace tev {

namespace {

// Any type not listed here, such as a date or time, is treated as String and read as its text.
FieldType FieldTypeOf(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::QByteArray: // Firebird's text BLOB
        return FieldType::Memo;
    default:
        return FieldType::String;
    }
}

QVariant ReadValue(const QVariant &value, FieldType type)
{
    // A null stays an untyped null whatever the column's type; otherwise integers are narrowed
    // with toInt, and a Memo given as bytes is decoded as UTF-8.
    if (value.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
        return value.toInt();
    case FieldType::Double:
        return value.toDouble();
    case FieldType::Memo:
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    case FieldType::String:
        return value.toString();
    }
    return value;
}

// A value bound to a statement: null keeps a type, which ODBC needs.
QVariant BindValue(const QVariant &value, FieldType type)
{
    // A typed null is valid and is bound as it is; only an invalid QVariant takes its type from
    // the column, so a missing Integer becomes a null int.
    if (value.isValid())
        return value;
    switch (type) {
    case FieldType::Integer:
        return QVariant(QMetaType::fromType<int>());
    case FieldType::Double:
        return QVariant(QMetaType::fromType<double>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

} // namespace

class QtSqlSession::Statement : public PreparedSql
{
public:
    Statement(const QSqlDatabase &db, const QString &sql)
        : m_db(db)
        , m_sql(sql)
        , m_query(db)
    {
        // The prepare runs under the watch, so a failed prepare throws with that watch's details.
        StatementWatch watch(db, StatementWatch::preparing(sql));
        if (!m_query.prepare(sql))
            throw StatementError(db, m_query.lastError(), sql, watch);
    }
    void bind(int position, const QVariant &value, FieldType type) override
    {
        m_query.bindValue(position, BindValue(value, type));
    }
    void execute() override { ExecPrepared(m_db, m_query, m_sql); }
    void finish() override
    {
        StatementWatch watch(m_db, StatementWatch::Call::Other);
        m_query.finish();
    }

private:
    QSqlDatabase m_db;
    QString m_sql;
    QSqlQuery m_query;
};

QtSqlSession::QtSqlSession(QSqlDatabase db, SqlTrace trace)
    : m_db(std::move(db))
    , m_trace(std::move(trace))
{}

QtSqlSession::~QtSqlSession() = default;

SqlRows SqlSession::select(const QString &sql, const SqlBindings &bindings)
{
    SqlRows result;
    selectEach(
        sql, bindings, [&](const std::vector<SqlColumn> &columns) { result.columns = columns; },
        [&](std::vector<QVariant> &&row) { result.rows.push_back(std::move(row)); });
    return result;
}

void QtSqlSession::selectEach(const QString &sql, const SqlBindings &bindings,
                              const SqlColumnsReader &onColumns, const SqlRowReader &onRow)
{
    QSqlQuery query = RunSql(m_db, sql, bindings, m_trace);
    std::vector<SqlColumn> columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const FieldType type = FieldTypeOf(f);
        // Only String columns carry a length; every other type reports 0.
        columns.push_back({f.name(), type, type == FieldType::String ? int(f.length()) : 0});
    }
    onColumns(columns);
    const size_t count = columns.size();
    for (;;) {
        std::vector<QVariant> row(count);
        {
            // Each fetch watched on its own: the reader's work between fetches is not the
            // database's, and a large result read row by row takes longer than any one call.
            StatementWatch watch(m_db, StatementWatch::Call::Read);
            if (!query.next()) {
                // next() returns false both at the end of the rows and on a failure, so lastError
                // tells the two apart.
                if (query.lastError().isValid())
                    throw StatementError(m_db, query.lastError(), sql, watch);
                break;
            }
            for (size_t i = 0; i < count; ++i)
                row[i] = ReadValue(query.value(int(i)), columns[i].type);
        }
        onRow(std::move(row));
    }
    // This releases the finished result set once the last row has been read.
    query.finish();
}

void QtSqlSession::run(const QString &sql, const SqlBindings &bindings)
{
    RunSql(m_db, sql, bindings, m_trace);
}

PreparedSql &QtSqlSession::prepared(const QString &sql)
{
    // operator[] inserts an empty slot first; if the prepare throws, the slot is removed, so a
    // later call prepares again instead of returning a null statement.
    auto &slot = m_statements[sql];
    if (!slot) {
        try {
            slot = std::make_shared<Statement>(m_db, sql);
        } catch (...) {
            m_statements.remove(sql);
            throw;
        }
    }
    return *slot;
}

} // namespace tev
