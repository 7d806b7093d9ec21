/*
 * Holds a whole query result in memory as a vector of rows and serves it through the DataSet
 * interface. open and openEach first call close, then build one RowField per result column and
 * resolve the key columns. Each RowField reads and writes through the owner's value and setValue,
 * so every field access goes through the cursor, the edit buffer or a read scope set by beginRead.
 * edit and append fill m_buffer and m_assigned, and post sends an UPDATE or INSERT through the
 * session before copying the buffer into m_rows. Every move first posts a pending edit through
 * checkBrowse.
 */
#include "core/db/tevrowset.h"

#include "core/db/databaseerror.h"
#include "platform/error.h"

namespace tev {

// Holds no value of its own: the value read is the owner's current value for m_column, and an
// assignment goes to the owner's edit buffer.
class TTevRowSet::RowField : public Field
{
public:
    RowField(TTevRowSet &owner, int column, const QString &name, FieldType type, int size)
        : Field(name, type, size, false)
        , m_owner(owner)
        , m_column(column)
    {}
    DataSet &dataSet() const override { return m_owner; }
    QVariant value() const override { return m_owner.value(m_column); }
    // The value is passed through Field::convert before it is stored, and the owner throws unless
    // it is editing.
    void setValue(const QVariant &value) override { m_owner.setValue(m_column, convert(value)); }

private:
    TTevRowSet &m_owner;
    int m_column;
};

// m_session can take m_ownSession.get() because m_ownSession is declared first, so it is built
// first. The session gets a copy of trace before m_trace, initialized later, moves it.
TTevRowSet::TTevRowSet(QSqlDatabase db, QString table, QStringList keyFields, SqlTrace trace)
    : m_ownSession(std::make_unique<QtSqlSession>(std::move(db), trace))
    , m_session(m_ownSession.get())
    , m_table(std::move(table))
    , m_keyFields(std::move(keyFields))
    , m_trace(std::move(trace))
{}

// m_ownSession stays empty, so the caller's session must outlive this row set.
TTevRowSet::TTevRowSet(SqlSession &session, QString table, QStringList keyFields, SqlTrace trace)
    : m_session(&session)
    , m_table(std::move(table))
    , m_keyFields(std::move(keyFields))
    , m_trace(std::move(trace))
{}

TTevRowSet::~TTevRowSet() = default;

void TTevRowSet::open(const QString &sql, const SqlBindings &bindings)
{
    // close is needed first because setColumns and setKeys append to m_fields and m_keyColumns, so
    // a second open would otherwise add to the old columns.
    close();
    SqlRows result = m_session->select(sql, bindings);
    setColumns(result.columns);
    m_rows = std::move(result.rows);
    // setKeys looks key names up through findField, so it must follow setColumns.
    setKeys();
    m_active = true;
    m_state = DataSetState::Browse;
    // first goes through checkBrowse, which throws unless m_active is set, so it comes last.
    first();
}

void TTevRowSet::openEach(const QString &sql, const SqlBindings &bindings,
                          const std::function<bool()> &keep)
{
    close();
    try {
        m_session->selectEach(
            sql, bindings,
            [this](const std::vector<SqlColumn> &columns) {
                setColumns(columns);
                m_active = true;
                m_state = DataSetState::Browse;
            },
            [&](std::vector<QVariant> &&row) {
                m_rows.push_back(std::move(row));
                m_cursor = int(m_rows.size()) - 1;
                m_bof = m_eof = false;
                if (!keep())
                    m_rows.pop_back();
            });
        setKeys();
    } catch (...) {
        close();
        throw;
    }
    first();
}

void TTevRowSet::setColumns(const std::vector<SqlColumn> &columns)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        const SqlColumn &c = columns[i];
        // Names are stored upper-case, to match the index's keys. A size is kept only for String
        // columns; every other type gets 0.
        m_fields.push_back(std::make_unique<RowField>(*this, int(i), c.name.toUpper(), c.type,
                                                      c.type == FieldType::String ? c.size : 0));
        // The first of two columns of one name is the one found, as by a search.
        if (!m_fieldIndex.contains(m_fields.back()->fieldName()))
            m_fieldIndex.insert(m_fields.back()->fieldName(), int(i));
    }
}

void TTevRowSet::setKeys()
{
    // Throws an Error naming the key and the table when a key name is not among the result's
    // columns.
    for (const QString &key : m_keyFields) {
        const Field *f = findField(key);
        if (!f)
            throw Error(
                QStringLiteral("The key field %1 is not in the result of %2.").arg(key, m_table));
        // The column is found by comparing pointers. Where two columns share a name, findField
        // returns the first, so only that column becomes a key.
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].get() == f)
                m_keyColumns.push_back(int(i));
    }
}

void TTevRowSet::close()
{
    // The session, table, key names, trace, disable count and m_readRow are left as they are.
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_keyColumns.clear();
    m_buffer.clear();
    m_assigned.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_active = false;
    m_state = DataSetState::Inactive;
}

void TTevRowSet::checkActive() const
{
    if (!m_active)
        throw Error(QStringLiteral("The result set is not open."));
}

void TTevRowSet::checkUpdatable() const
{
    checkActive();
    if (m_table.isEmpty() || m_keyColumns.empty())
        throw Error(QStringLiteral("The result set cannot be changed."));
}

// Every move posts a pending edit first. A failing post throws out of the move, and the cursor
// stays where it was.
void TTevRowSet::checkBrowse()
{
    checkActive();
    if (editing())
        post();
}

Field &TTevRowSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(index));
    return *m_fields[size_t(index)];
}

Field *TTevRowSet::findField(const QString &name) const
{
    // Tries the exact name first, then the upper-case form, so "ProjectId" finds the index key
    // "PROJECTID" on the second lookup.
    auto it = m_fieldIndex.constFind(name);
    if (it == m_fieldIndex.cend())
        it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.cend() ? nullptr : m_fields[size_t(*it)].get();
}

const TTevRowSet::Row *TTevRowSet::currentRow() const
{
    if (m_cursor < 0 || m_cursor >= int(m_rows.size()))
        return nullptr;
    return &m_rows[size_t(m_cursor)];
}

QVariant TTevRowSet::value(int column) const
{
    // A negative m_readRow means no read scope: the value comes from the edit buffer while
    // editing, otherwise from the cursor's row, or is null when there is no current row.
    if (m_readRow < 0) {
        if (editing())
            return m_buffer[size_t(column)];
        const Row *row = currentRow();
        return row ? (*row)[size_t(column)] : QVariant();
    }
    // Inside a read scope, the buffer is used only in Edit mode on the cursor's row. A row being
    // inserted has no position yet, so it is never returned here.
    if (m_state == DataSetState::Edit && m_readRow == m_cursor)
        return m_buffer[size_t(column)];
    // beginRead clamps a gone key to the row count, so such a read yields a null value instead of
    // indexing past the end.
    return m_readRow < qint64(m_rows.size()) ? m_rows[size_t(m_readRow)][size_t(column)]
                                             : QVariant();
}

std::vector<DataSet::RecordKey> TTevRowSet::recordKeys() const
{
    // Keys are positions 0 to n-1. A delete shifts every later row down by one, so keys taken
    // before a delete can name different rows afterward.
    std::vector<RecordKey> keys(m_rows.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = RecordKey(i);
    return keys;
}

std::optional<DataSet::RecordKey> TTevRowSet::currentKey() const
{
    return currentRow() ? std::optional<RecordKey>(RecordKey(m_cursor)) : std::nullopt;
}

void TTevRowSet::beginRead(RecordKey key)
{
    // Example: with 3 rows, key 7 sets m_readRow to 3, and every value read in that scope is null.
    m_readRow = key < m_rows.size() ? qint64(key) : qint64(m_rows.size());
}

void TTevRowSet::setValue(int column, const QVariant &value)
{
    if (!editing())
        throw Error(QStringLiteral("The result set is not in edit or insert mode."));
    // Marking the column assigned is what makes runUpdate and runInsert include it, even when the
    // value stays null.
    m_buffer[size_t(column)] = value;
    m_assigned[size_t(column)] = true;
}

void TTevRowSet::first()
{
    checkBrowse();
    // On an empty set the cursor is -1 and both bof and eof are true.
    m_cursor = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
}

void TTevRowSet::last()
{
    checkBrowse();
    m_cursor = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
}

void TTevRowSet::next()
{
    checkBrowse();
    // Example: with 2 rows and the cursor at 1, 2 < 2 is false, so the cursor stays at 1 and only
    // eof is set.
    if (m_cursor + 1 < int(m_rows.size())) {
        ++m_cursor;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void TTevRowSet::prior()
{
    checkBrowse();
    // At row 0, or at -1 when the set is empty, the cursor stays and bof is set.
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void TTevRowSet::setRecNo(int position)
{
    checkBrowse();
    // On an empty set every position throws.
    if (position < 0 || position >= int(m_rows.size()))
        throw Error(QStringLiteral("Row %1 out of range").arg(position));
    m_cursor = position;
    m_bof = m_eof = false;
}

bool TTevRowSet::locate(const QString &fieldName, const QVariant &value)
{
    checkBrowse();
    Field &f = fieldByName(fieldName);
    // Converting the value through the field gives it the field's type, so the == below compares
    // like with like.
    const QVariant wanted = f.convert(value);
    const int saved = m_cursor;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        // Field::value reads the cursor's row, so the cursor itself is walked across the rows. It
        // is restored when nothing matches, but bof and eof are left as they were.
        m_cursor = i;
        if (f.value() == wanted) {
            m_bof = m_eof = false;
            return true;
        }
    }
    m_cursor = saved;
    return false;
}

void TTevRowSet::edit()
{
    checkUpdatable();
    if (editing())
        return;
    // An empty set has no row to copy, so editing it starts an insert instead.
    if (m_rows.empty()) {
        append();
        return;
    }
    m_buffer = *currentRow();
    // Nothing starts out assigned, so only the fields set afterward can reach the UPDATE.
    m_assigned.assign(m_fields.size(), false);
    m_state = DataSetState::Edit;
}

void TTevRowSet::append()
{
    checkUpdatable();
    // A pending edit or insert is posted before the new row begins, so at most one buffered row
    // exists at a time.
    if (editing())
        post();
    m_buffer.assign(m_fields.size(), QVariant());
    m_assigned.assign(m_fields.size(), false);
    m_state = DataSetState::Insert;
}

void TTevRowSet::post()
{
    checkActive();
    // The statement runs before memory changes. If runUpdate or runInsert throws, m_rows is
    // untouched and the state and buffer stay as they were, ready for another post.
    if (m_state == DataSetState::Edit) {
        runUpdate();
        m_rows[size_t(m_cursor)] = m_buffer;
    } else if (m_state == DataSetState::Insert) {
        runInsert();
        // The new row goes last in memory, whatever order the database would return it in.
        m_rows.push_back(m_buffer);
        m_cursor = int(m_rows.size()) - 1;
        m_bof = m_eof = false;
    } else {
        // Browse mode has nothing to post, and checkActive above has already thrown if the set is
        // inactive.
        return;
    }
    m_state = DataSetState::Browse;
}

void TTevRowSet::cancel()
{
    // The buffer is left as it is; the next edit or append overwrites it.
    if (editing())
        m_state = DataSetState::Browse;
}

PreparedSql &TTevRowSet::statement(const QString &sql)
{
    return m_session->prepared(sql);
}

void TTevRowSet::runUpdate()
{
    const Row &original = *currentRow();
    QStringList sets;
    std::vector<int> changed;
    // Only assigned columns whose value differs from the original are written. When none do, no
    // statement is sent, yet post still returns to Browse.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_assigned[i] && m_buffer[i] != original[i]) {
            sets << m_fields[i]->fieldName() + QStringLiteral(" = ?");
            changed.push_back(int(i));
        }
    }
    if (changed.empty())
        return;
    QStringList where;
    // The WHERE clause binds the original key values, so a row whose key column was changed is
    // still found. Example: key PROJECTID with FILENAME changed gives "update PROJECTS set
    // FILENAME = ? where PROJECTID = ?".
    for (int k : m_keyColumns)
        where << m_fields[size_t(k)]->fieldName() + QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("update %1\nset %2\nwhere %3")
            .arg(m_table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and ")));
    if (m_trace)
        m_trace(sql);
    PreparedSql &query = statement(sql);
    // Positions follow the placeholders: first the changed values, then the original key values.
    int position = 0;
    for (int i : changed)
        query.bind(position++, m_buffer[size_t(i)], m_fields[size_t(i)]->dataType());
    for (int k : m_keyColumns)
        query.bind(position++, original[size_t(k)], m_fields[size_t(k)]->dataType());
    query.execute();
    query.finish();
}

void TTevRowSet::runInsert()
{
    QStringList columns;
    std::vector<int> given;
    // Every assigned column is written, including one set to null. Unassigned columns are left
    // out, so the database fills them.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_assigned[i]) {
            columns << m_fields[i]->fieldName();
            given.push_back(int(i));
        }
    }
    QString sql;
    // When no column was assigned, the "default values" form is used, since an empty column list
    // is not valid SQL.
    if (given.empty()) {
        sql = QStringLiteral("insert into %1 default values").arg(m_table);
    } else {
        QStringList marks;
        // Example: with PROJECTID and PROJECTNAME assigned, the text is "insert into PROJECTS
        // (PROJECTID, PROJECTNAME) values (?, ?)", bound in that same column order.
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql =
            QStringLiteral("insert into %1\n  (%2)\nvalues\n  (%3)")
                .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    if (m_trace)
        m_trace(sql);
    PreparedSql &query = statement(sql);
    int position = 0;
    for (int i : given)
        query.bind(position++, m_buffer[size_t(i)], m_fields[size_t(i)]->dataType());
    query.execute();
    // Columns left to their defaults stay null in memory until the result is read again.
}

void TTevRowSet::deleteRecord()
{
    checkUpdatable();
    // A pending edit is dropped, not posted, before the delete.
    if (editing())
        cancel();
    const Row *row = currentRow();
    if (!row)
        throw Error(QStringLiteral("The result set is empty."));
    QStringList where;
    // The row is found by the current row's key values, one "= ?" joined by "and" per key column.
    for (int k : m_keyColumns)
        where << m_fields[size_t(k)]->fieldName() + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("delete from %1\nwhere %2")
                            .arg(m_table, where.join(QStringLiteral(" and ")));
    if (m_trace)
        m_trace(sql);
    PreparedSql &query = statement(sql);
    int position = 0;
    for (int k : m_keyColumns)
        query.bind(position++, (*row)[size_t(k)], m_fields[size_t(k)]->dataType());
    query.execute();
    // The cursor keeps its position, which now holds the next row, or steps back when the last row
    // was deleted. Example: with 3 rows and the cursor at 2, the count becomes 2 and the cursor 1;
    // once the set is empty, the cursor is -1.
    m_rows.erase(m_rows.begin() + m_cursor);
    if (m_cursor >= int(m_rows.size()))
        m_cursor = int(m_rows.size()) - 1;
    m_bof = m_cursor <= 0;
    m_eof = m_rows.empty();
}

} // namespace tev
