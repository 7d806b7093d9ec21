/*
 * A read-write dataset for the grid tests that keeps its rows in memory, with a cursor, an edit
 * buffer that holds one row's pending values, and a state. edit() and append() fill the buffer,
 * its fields write into it, and post() copies it back into its row or appends it as a new last
 * row. Field values come from the cursor row, or from the buffer while editing that row or
 * inserting. Between beginRead() and endRead() they come from the row being read instead. Every
 * cursor move, including first(), last() and gotoKey(), adds one to the move count.
 */
#pragma once

#include "platform/dataset/dataset.h"
#include "platform/error.h"

#include <memory>
#include <vector>

namespace tev::test {

// A plain dataset over a vector of rows, standing for a dataset other than MemDataSet (such as a
// database row set): a cursor, an edit buffer, rows appended at the end, and no notifications.
// It counts cursor moves, so a test can see that a view left the cursor where it was.
class VectorDataSet : public DataSet
{
public:
    // Each field gets its place in names as the column it reads from every row and from the edit
    // buffer.
    explicit VectorDataSet(const QStringList &names, std::vector<std::vector<QVariant>> rows)
        : m_rows(std::move(rows))
    {
        for (const QString &name : names)
            m_fields.push_back(std::make_unique<VectorField>(*this, name, int(m_fields.size())));
    }

    bool active() const override { return true; }
    DataSetState state() const override { return m_state; }
    int fieldCount() const override { return int(m_fields.size()); }
    Field &field(int index) const override { return *m_fields[size_t(index)]; }
    // Goes through Move, so it counts as one move and sets bof and eof only when there are no
    // rows.
    void first() override { Move(0); }
    void next() override
    {
        ++m_moves;
        // At the last row the cursor stays where it is and only eof is set: with 3 rows and the
        // cursor at 2, next() leaves it at 2 with eof true.
        m_bof = false;
        if (m_cursor + 1 < int(m_rows.size()))
            ++m_cursor;
        else
            m_eof = true;
    }
    void prior() override
    {
        ++m_moves;
        m_eof = false;
        if (m_cursor > 0)
            --m_cursor;
        else
            m_bof = true;
    }
    void last() override { Move(int(m_rows.size()) - 1); }
    bool bof() const override { return m_bof; }
    bool eof() const override { return m_eof; }
    int recordCount() const override { return int(m_rows.size()); }
    void edit() override
    {
        // A second edit() while editing keeps the pending values instead of copying the row over
        // them again.
        if (m_state == DataSetState::Browse) {
            m_buffer = m_rows[size_t(m_cursor)];
            m_state = DataSetState::Edit;
        }
    }
    void append() override
    {
        // A pending edit or insert is stored first, so it isn't lost when the buffer is refilled
        // with one empty value per field.
        post();
        m_buffer.assign(m_fields.size(), QVariant());
        m_state = DataSetState::Insert;
    }
    void post() override
    {
        // Insert appends the buffer and puts the cursor on the new last row, and this doesn't
        // count as a move. In Browse state nothing is written.
        if (m_state == DataSetState::Edit)
            m_rows[size_t(m_cursor)] = m_buffer;
        if (m_state == DataSetState::Insert) {
            m_rows.push_back(m_buffer);
            m_cursor = int(m_rows.size()) - 1;
        }
        m_state = DataSetState::Browse;
    }
    // Leaving the state is enough: value() stops reading the buffer, and the next edit() or
    // append() overwrites it.
    void cancel() override { m_state = DataSetState::Browse; }
    void deleteRecord() override { throw Error("delete is not supported"); }
    // A counter, so nested disable and enable pairs keep controls disabled until the outermost
    // enable.
    void disableControls() override { ++m_disabled; }
    void enableControls() override { --m_disabled; }
    bool controlsDisabled() const override { return m_disabled > 0; }
    // A key is a row index, so with 3 rows the keys are 0, 1 and 2, and gotoKey(key) moves the
    // cursor to that row.
    std::vector<RecordKey> recordKeys() const override
    {
        std::vector<RecordKey> keys;
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys.push_back(RecordKey(i));
        return keys;
    }
    std::optional<RecordKey> currentKey() const override
    {
        return m_rows.empty() ? std::nullopt : std::optional<RecordKey>(RecordKey(m_cursor));
    }
    void gotoKey(RecordKey key) override
    {
        // Stores a pending edit or insert before the cursor leaves its row.
        post();
        Move(int(key));
    }

    int cursor() const { return m_cursor; }
    // Cursor moves since the start, so that a test sees that a view leaves the cursor alone.
    int moves() const { return m_moves; }
    // A writable reference, so a test can change the rows directly, without any notification.
    std::vector<std::vector<QVariant>> &rows() { return m_rows; }

private:
    class VectorField : public Field
    {
    public:
        VectorField(VectorDataSet &owner, const QString &name, int index)
            : Field(name, FieldType::String, 40, false)
            , m_owner(owner)
            , m_index(size_t(index))
        {}
        DataSet &dataSet() const override { return m_owner; }
        QVariant value() const override
        {
            const bool reading = m_owner.m_readRow >= 0;
            const int row = reading ? m_owner.m_readRow : m_owner.m_cursor;
            const DataSetState state = m_owner.m_state;
            // The buffer counts for a read of the row being edited and, while inserting, for the
            // cursor's own reads. A read of any stored row during an insert shows that row.
            if ((state == DataSetState::Edit && row == m_owner.m_cursor) ||
                (state == DataSetState::Insert && !reading))
                return m_owner.m_buffer[m_index];
            return size_t(row) < m_owner.m_rows.size() ? m_owner.m_rows[size_t(row)][m_index]
                                                       : QVariant();
        }
        void setValue(const QVariant &value) override
        {
            // Writes go only to the buffer, and a row changes only on post().
            m_owner.m_buffer[m_index] = convert(value);
        }

    private:
        VectorDataSet &m_owner;
        size_t m_index;
    };

    // Until endRead(), value() reads row key instead of the cursor row. -1 means that no read is
    // going on.
    void beginRead(RecordKey key) override { m_readRow = int(key); }
    void endRead() override { m_readRow = -1; }

    void Move(int row)
    {
        ++m_moves;
        // Clamped at 0, so last() on an empty dataset leaves the cursor at 0, with bof and eof
        // both true.
        m_cursor = std::max(0, row);
        m_bof = m_eof = m_rows.empty();
    }

    std::vector<std::unique_ptr<VectorField>> m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<QVariant> m_buffer;
    DataSetState m_state = DataSetState::Browse;
    int m_cursor = 0;
    bool m_bof = false;
    bool m_eof = false;
    int m_disabled = 0;
    int m_readRow = -1;
    int m_moves = 0;
};

} // namespace tev::test
