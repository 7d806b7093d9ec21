/*
 * Holds an in-memory table. Records are owned by id in m_records and kept in m_order, a sorted
 * container whose comparator reads the active index fields, with m_cursor as the current position.
 * Edits and inserts fill a per-field buffer with changed flags and reach a record only on post,
 * which validates the values and re-sorts the record when a key or the filter may be affected. A
 * filter limits which records navigation, counts and lookups see. With change logging on, records
 * keep their values from before the first edit and deleted ones are parked, so cancelUpdates can
 * restore them.
 */
#include "platform/dataset/memdataset.h"

#include "platform/dataset/deferredtext.h"
#include "platform/dataset/filterexpression.h"
#include "platform/dataset/memdatasetrecord.h"
#include "platform/dataset/recordvalues.h"
#include "platform/error.h"

#include <algorithm>
#include <cmath>

namespace tev {

namespace {

// Equality for hash-index lookups: two nulls match, a null never matches a value, and values of
// different variant types never match, so an Int 1 differs from a Double 1.0. Any two NaNs are
// equal, 0.0 and -0.0 differ, and any other type is compared as text.
bool sameKeyValue(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid();
    const bool bn = !b.isValid();
    if (an || bn)
        return an == bn;
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Int)
        return a.toInt() == b.toInt();
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    return a.toString() == b.toString();
}

} // namespace

// The values of a field list hashed as one key, for locates that no index fits. Only the hash is
// kept per record; a lookup compares the values of the records under it.
struct MemDataSet::HashIndex
{
    // Field indexes of the key, in the order the probe values are given.
    std::vector<int> fields;
    // Several records can share one hash, either because their keys are equal or because their
    // hashes collide.
    std::unordered_multimap<size_t, Record *> map;

    // Must give the same number as hashOfRecord for equal values, or a locate looks under the
    // wrong hash and misses the record.
    size_t hashOf(const std::vector<QVariant> &probe) const
    {
        size_t h = 0;
        for (const QVariant &v : probe)
            h = KeyHash(v, h);
        return h;
    }
    size_t hashOfRecord(const Record *r) const
    {
        size_t h = 0;
        for (int f : fields)
            h = r->values.keyHash(f, h);
        return h;
    }
    void insert(Record *r) { map.emplace(hashOfRecord(r), r); }
    // The hash is recomputed from the record's current values, so a record must be removed before
    // those values change. post and cancelUpdates do this.
    void remove(Record *r)
    {
        auto [first, last] = map.equal_range(hashOfRecord(r));
        for (auto it = first; it != last; ++it) {
            if (it->second == r) {
                // Only this record's entry is erased; other records under the same hash stay.
                map.erase(it);
                return;
            }
        }
    }
};

// A field bound to one column index. Every value access goes to the dataset, which chooses between
// the edit buffer, the record being read and the current record.
class MemDataSet::MemField : public Field
{
public:
    MemField(MemDataSet &owner, int index, const QString &name, FieldType type, int size,
             bool required)
        : Field(name, type, size, required)
        , m_owner(owner)
        , m_index(index)
    {}
    DataSet &dataSet() const override { return m_owner; }
    QVariant value() const override { return m_owner.currentValue(m_index); }
    void setValue(const QVariant &value) override { m_owner.setCurrentValue(m_index, value); }
    bool valueEquals(const QVariant &v) const override
    {
        return m_owner.currentValueEquals(m_index, v);
    }

private:
    MemDataSet &m_owner;
    int m_index;
};

namespace {

// Only the first probe.size() fields count, so a one-value probe matches every record with the
// same first key field. fields must have at least as many entries as the probe.
int comparePrefix(const std::vector<int> &fields, const RecordValues &values,
                  const std::vector<QVariant> &probe)
{
    for (size_t i = 0; i < probe.size(); ++i) {
        const int c = CompareValues(values.get(fields[i]), probe[i]);
        if (c != 0)
            return c;
    }
    return 0;
}

Error notEditing()
{
    return Error(QStringLiteral("Dataset not in edit or insert mode"));
}

} // namespace

// After the active fields, ties are broken by id, so no two records ever compare equal and records
// with equal keys keep the order of their ids. With no active fields, the order is by id alone.
bool MemDataSet::Less::operator()(const Record *a, const Record *b) const
{
    for (int f : *fields) {
        const int c = a->values.compare(f, b->values);
        if (c != 0)
            return c < 0;
    }
    return a->id < b->id;
}

// The probe comparisons have no id tiebreak, so every record that matches the probe's prefix is
// equivalent to it, and lower_bound finds the first of them.
bool MemDataSet::Less::operator()(const Record *a, const KeyProbe &b) const
{
    return comparePrefix(*fields, a->values, *b.values) < 0;
}

bool MemDataSet::Less::operator()(const KeyProbe &a, const Record *b) const
{
    return comparePrefix(*fields, b->values, *a.values) > 0;
}

// The comparator holds a pointer to m_activeFields, so changing that vector changes what the
// tree's order means. setIndexName checks or rebuilds the tree after each change.
MemDataSet::MemDataSet()
    : m_order(std::make_unique<Order>(Less{&m_activeFields}))
{
    // A cursor at end means there is no current record.
    m_cursor = m_order->end();
}

MemDataSet::~MemDataSet() = default;

// Names are matched through their upper-case form. Fields are refused while the dataset is open
// because open builds the record layout from the field list.
Field &MemDataSet::addField(const QString &name, FieldType type, int size, bool required)
{
    if (m_active)
        throw Error(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    if (m_fieldIndex.contains(name.toUpper()))
        throw Error(QStringLiteral("Duplicate field name '%1'").arg(name));
    const int index = int(m_fields.size());
    m_fields.push_back(std::make_unique<MemField>(*this, index, name, type, size, required));
    m_fieldIndex.insert(name.toUpper(), index);
    // Makes the next locate parse its field list again, even if the text is unchanged.
    m_locateFieldsText.clear();
    return *m_fields.back();
}

// Field names are resolved here, so the fields must already exist. A name already defined, in any
// case, is replaced in place and keeps its position in indexNames. If that index is active, the
// records are not re-sorted until setIndexName runs again.
void MemDataSet::addIndex(const QString &name, const QString &fields)
{
    IndexDef def{name, parseFieldList(fields)};
    for (IndexDef &existing : m_indexes) {
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0) {
            existing = std::move(def);
            return;
        }
    }
    m_indexes.push_back(std::move(def));
}

void MemDataSet::createDataSet()
{
    open();
}

// Opening builds the layout from the field types and starts with no records, at both BOF and EOF.
// afterOpen runs before DataChanged is sent.
void MemDataSet::open()
{
    if (m_active)
        return;
    std::vector<FieldType> types;
    for (const auto &f : m_fields)
        types.push_back(f->dataType());
    m_layout = std::make_unique<RecordLayout>(types);
    m_active = true;
    m_state = DataSetState::Browse;
    m_bof = m_eof = true;
    if (m_afterOpen)
        m_afterOpen(*this);
    notify(Notification::DataChanged);
}

// Drops every record, hash index and logged deletion. Fields, index definitions, the filter and
// the active index remain, so opening again gives an empty dataset of the same shape.
void MemDataSet::close()
{
    if (!m_active)
        return;
    m_order->clear();
    m_cursor = m_order->end();
    m_records.clear();
    m_hashIndexes.clear();
    m_deletedLog.clear();
    trackAll();
    m_layout->texts().clear();
    m_visibleCount = 0;
    m_buffer.clear();
    m_editRecord = nullptr;
    m_active = false;
    m_state = DataSetState::Inactive;
    notify(Notification::DataChanged);
}

Field &MemDataSet::field(int index) const
{
    return *m_fields.at(size_t(index));
}

Field *MemDataSet::findField(const QString &name) const
{
    const auto it = m_fieldIndex.constFind(name.toUpper());
    // Returns nullptr for an unknown name, whereas fieldIndex throws.
    return it == m_fieldIndex.cend() ? nullptr : m_fields[size_t(*it)].get();
}

int MemDataSet::fieldIndex(const QString &name) const
{
    const auto it = m_fieldIndex.constFind(name.toUpper());
    if (it == m_fieldIndex.cend())
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return *it;
}

void MemDataSet::checkActive() const
{
    if (!m_active)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Before a move, any edit is ended: a modified buffer is posted, and a failed validation throws
// and aborts the move; an unmodified buffer is cancelled.
void MemDataSet::checkBrowseMode()
{
    checkActive();
    if (!editing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

// A record is visible when filtering is off, when no expression is set, or when the expression
// matches the record's stored values.
bool MemDataSet::visible(const Record *record) const
{
    return !m_filtered || !m_filterExpr ||
           m_filterExpr->matches([record](int f) { return record->values.get(f); });
}

// Returns end when no visible record follows.
MemDataSet::Order::iterator MemDataSet::firstVisibleFrom(Order::iterator it)
{
    while (it != m_order->end() && !visible(*it))
        ++it;
    return it;
}

// Returns end, never begin, when no visible record lies before it.
MemDataSet::Order::iterator MemDataSet::lastVisibleBefore(Order::iterator it)
{
    while (it != m_order->begin()) {
        --it;
        if (visible(*it))
            return it;
    }
    return m_order->end();
}

MemDataSet::Record *MemDataSet::current() const
{
    return m_cursor == m_order->end() ? nullptr : *m_cursor;
}

void MemDataSet::first()
{
    // BOF is set even when a record is found, so a prior() right after first() reports BOF without
    // moving.
    checkBrowseMode();
    m_cursor = firstVisibleFrom(m_order->begin());
    m_bof = true;
    m_eof = m_cursor == m_order->end();
    notify(Notification::Scrolled);
}

void MemDataSet::last()
{
    checkBrowseMode();
    m_cursor = lastVisibleBefore(m_order->end());
    // EOF is set even when a record is found, which mirrors first().
    m_eof = true;
    m_bof = m_cursor == m_order->end();
    notify(Notification::Scrolled);
}

// At the last visible record the cursor stays put, BOF is cleared and EOF is set. For one visible
// record after first(), BOF is true and EOF false; next() then gives BOF false and EOF true, and
// sends no notification.
void MemDataSet::next()
{
    checkBrowseMode();
    if (m_eof || m_cursor == m_order->end()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    const auto n = firstVisibleFrom(std::next(m_cursor));
    if (n == m_order->end()) {
        m_eof = true;
        return;
    }
    m_cursor = n;
    notify(Notification::Scrolled);
}

void MemDataSet::prior()
{
    checkBrowseMode();
    if (m_bof || m_cursor == m_order->end()) {
        m_bof = true;
        return;
    }
    m_eof = false;
    const auto p = lastVisibleBefore(m_cursor);
    if (p == m_order->end()) {
        m_bof = true;
        return;
    }
    m_cursor = p;
    notify(Notification::Scrolled);
}

int MemDataSet::recordCount() const
{
    // Counts visible records only, as kept up to date by insertRecord, removeRecord and
    // recountVisible.
    return m_active ? m_visibleCount : 0;
}

void MemDataSet::edit()
{
    checkActive();
    if (editing())
        return;
    Record *r = current();
    // With no current record, edit starts an insert instead.
    if (!r) {
        append();
        return;
    }
    // The buffer holds only the values given while editing; the others are read from the record.
    m_buffer.assign(m_fields.size(), QVariant());
    // The flags tell a null the caller gave apart from an untouched slot, since both hold an
    // invalid QVariant.
    m_changed.assign(m_fields.size(), false);
    m_editRecord = r;
    m_modified = false;
    m_state = DataSetState::Edit;
    notify(Notification::StateChanged);
}

void MemDataSet::append()
{
    // A pending edit is posted or cancelled first. The new record exists only in the buffer until
    // post.
    checkBrowseMode();
    m_buffer.assign(m_fields.size(), QVariant());
    m_changed.assign(m_fields.size(), false);
    m_editRecord = nullptr;
    m_modified = false;
    m_state = DataSetState::Insert;
    notify(Notification::StateChanged);
}

// In Insert mode every field is checked against the buffer, so an untouched required field fails.
// In Edit mode, only the fields given get the length and handler checks.
void MemDataSet::validate() const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field &f = *m_fields[i];
        if (m_state == DataSetState::Edit && !m_changed[i]) {
            // The record's own value passed when it was posted; only a field made required
            // since can refuse it.
            if (f.required() && m_editRecord->values.isNullAt(int(i)))
                throw Error(QStringLiteral("Field '%1' must have a value").arg(f.fieldName()));
            continue;
        }
        const QVariant &v = m_buffer[i];
        if (f.required() && !v.isValid())
            throw Error(QStringLiteral("Field '%1' must have a value").arg(f.fieldName()));
        // Length is counted in QString UTF-16 units. For a field of size 4, the value "ABCDE" has
        // length 5 and is refused.
        if (f.dataType() == FieldType::String && f.size() > 0 && v.isValid()) {
            const qsizetype length = v.toString().size();
            if (length > f.size())
                throw Error(QStringLiteral("Value of field '%1' is %2 characters long; the "
                                           "field holds at most %3: \"%4\"")
                                .arg(f.fieldName())
                                .arg(length)
                                .arg(f.size())
                                .arg(v.toString()));
        }
        f.validate(v);
    }
}

MemDataSet::Order::iterator MemDataSet::insertRecord(Record *record)
{
    // Records appended in index order (a file read in routine order) go to the end at once.
    const auto it = m_order->insert(m_order->end(), record);
    // Every hash index and the visible count are updated together with the order. The record must
    // not already be in the order.
    for (auto &[fields, index] : m_hashIndexes)
        index->insert(record);
    if (visible(record))
        ++m_visibleCount;
    return it;
}

// The record must still hold the values it was inserted with, because both the order lookup and
// the hash removal find it by those values.
void MemDataSet::removeRecord(Record *record)
{
    const auto it = m_order->find(record);
    // Removing the current record leaves the cursor at end, and the caller places it again.
    if (it == m_cursor)
        m_cursor = m_order->end();
    if (it != m_order->end())
        m_order->erase(it);
    for (auto &[fields, index] : m_hashIndexes)
        index->remove(record);
    if (visible(record))
        --m_visibleCount;
}

void MemDataSet::post()
{
    checkActive();
    if (!editing())
        return;
    validate();
    Record *r = m_editRecord;
    Order::iterator placed;
    // An insert turns the buffer into a new record with the next id, which also makes it the last
    // among records with equal keys.
    if (m_state == DataSetState::Insert) {
        auto owned = std::make_unique<Record>();
        owned->id = m_nextId++;
        owned->values = RecordValues(*m_layout, m_buffer);
        owned->loggedInsert = m_logChanges;
        r = owned.get();
        m_records.emplace(r->id, std::move(owned));
        placed = insertRecord(r);
        trackInsert(r->id);
    } else {
        // Only the first logged edit of a record not inserted under logging stores a copy of its
        // values; later edits keep that copy, so cancelUpdates returns to the values from before
        // logging began.
        if (m_logChanges && !r->original && !r->loggedInsert)
            r->original = r->values;
        trackEdit(*r);
        // The record is taken out under its old values and put back under its new ones. This keeps
        // the sort position, the hash entries and the visible count right.
        if (changesKeys()) {
            removeRecord(r);
            writeBuffer(*r);
            placed = insertRecord(r);
        } else {
            // Neither its place in the order nor a locate's hash nor the filter sees the change:
            // the record is written where it stands.
            writeBuffer(*r);
            // Reuses the cursor when it already points at the record, which saves a search of the
            // tree.
            placed = m_cursor != m_order->end() && *m_cursor == r ? m_cursor : m_order->find(r);
        }
    }
    m_buffer.clear();
    m_editRecord = nullptr;
    m_modified = false;
    m_state = DataSetState::Browse;
    // If the filter now hides the record, the cursor moves off it.
    placeCursorAfterChange(placed);
    notify(Notification::DataChanged);
    if (m_afterPost)
        m_afterPost(*this);
}

void MemDataSet::writeBuffer(Record &record) const
{
    for (size_t i = 0; i < m_changed.size(); ++i)
        if (m_changed[i])
            record.values.set(int(i), m_buffer[i]);
}

bool MemDataSet::changesKeys() const
{
    // Any active filter counts as a key change whatever field changed, because visibility and the
    // visible count must be rechecked through removeRecord and insertRecord.
    if (m_filtered && m_filterExpr)
        return true;
    for (size_t i = 0; i < m_changed.size(); ++i) {
        if (!m_changed[i])
            continue;
        const int field = int(i);
        if (std::find(m_activeFields.begin(), m_activeFields.end(), field) != m_activeFields.end())
            return true;
        for (const auto &[fields, index] : m_hashIndexes)
            if (std::find(fields.begin(), fields.end(), field) != fields.end())
                return true;
    }
    return false;
}

// The changed record stays current when the filter lets it through; otherwise the cursor moves
// on to the next visible record, or back to the one before when it was the last.
void MemDataSet::placeCursorAfterChange(Order::iterator it)
{
    // Suppose the order is A B C and B is hidden after the change. The cursor goes to C if C is
    // visible, otherwise back to A. If nothing is visible it ends at end, with BOF and EOF both
    // set.
    if (it != m_order->end() && !visible(*it)) {
        auto n = firstVisibleFrom(std::next(it));
        it = n != m_order->end() ? n : lastVisibleBefore(it);
    }
    m_cursor = it;
    m_bof = m_eof = m_cursor == m_order->end();
}

// Nothing was written to a record while editing, so dropping the buffer undoes the edit. m_changed
// is reassigned by the next edit or append.
void MemDataSet::cancel()
{
    if (!editing())
        return;
    m_buffer.clear();
    m_editRecord = nullptr;
    m_modified = false;
    m_state = DataSetState::Browse;
    notify(Notification::StateChanged);
}

void MemDataSet::deleteRecord()
{
    checkActive();
    // Deleting during an insert only discards the record that was never posted.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    // An edit in progress is cancelled, not posted, before the delete.
    cancel();
    Record *r = current();
    if (!r)
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // The neighbour is chosen before removal because the cursor iterator becomes invalid once the
    // record leaves the order. The next visible record is preferred over the previous one.
    Record *neighbour = nullptr;
    if (auto n = firstVisibleFrom(std::next(m_cursor)); n != m_order->end())
        neighbour = *n;
    else if (auto p = lastVisibleBefore(m_cursor); p != m_order->end())
        neighbour = *p;
    removeRecord(r);
    trackDelete(*r);
    // extract takes ownership out of m_records. Unless the record is parked below, the node handle
    // destroys it when the function returns.
    auto node = m_records.extract(r->id);
    if (m_logChanges && !r->loggedInsert) {
        if (r->original) {
            // A parked deletion keeps the record's values from before its first logged edit, so
            // cancelUpdates brings it back as it stood then.
            r->values = std::move(*r->original);
            r->original.reset();
        }
        m_deletedLog.push_back(std::move(node.mapped()));
    }
    m_cursor = neighbour ? m_order->find(neighbour) : m_order->end();
    m_bof = m_eof = m_cursor == m_order->end();
    notify(Notification::DataChanged);
}

// Unlike close, the hash indexes keep their field lists and only lose their entries, so locates
// after new posts still use them.
void MemDataSet::emptyDataSet()
{
    checkBrowseMode();
    m_order->clear();
    m_cursor = m_order->end();
    m_records.clear();
    for (auto &[fields, index] : m_hashIndexes)
        index->map.clear();
    m_deletedLog.clear();
    trackAll();
    m_layout->texts().clear();
    m_visibleCount = 0;
    m_bof = m_eof = true;
    notify(Notification::DataChanged);
}

void MemDataSet::rebuildOrder()
{
    // Sorted first, so that each record goes to the end of the tree at once: an index switch of a
    // large routine then compares in a contiguous array instead of walking the tree per record.
    std::vector<Record *> sorted;
    sorted.reserve(m_records.size());
    for (auto &[id, record] : m_records)
        sorted.push_back(record.get());
    const Less less{&m_activeFields};
    std::sort(sorted.begin(), sorted.end(), less);
    auto order = std::make_unique<Order>(less);
    for (Record *record : sorted)
        order->insert(order->end(), record);
    m_order = std::move(order);
    // The old cursor pointed into the replaced tree, so it is reset, and the caller places it
    // again.
    m_cursor = m_order->end();
}

// Each neighbouring pair is checked under the current comparator. Since Less never ties, a
// sequence that rises pair by pair is the order the tree needs. This takes one pass instead of a
// sort.
bool MemDataSet::standsInOrder() const
{
    const Less less{&m_activeFields};
    const Record *previous = nullptr;
    for (const Record *r : *m_order) {
        if (previous && !less(previous, r))
            return false;
        previous = r;
    }
    return true;
}

void MemDataSet::recountVisible()
{
    if (!m_filtered || !m_filterExpr) {
        m_visibleCount = int(m_order->size());
        return;
    }
    int count = 0;
    for (const Record *r : *m_order)
        count += m_filterExpr->matches([r](int f) { return r->values.get(f); }) ? 1 : 0;
    m_visibleCount = count;
}

// An empty name returns to the order of ids. An unknown name throws before any pending edit is
// posted.
void MemDataSet::setIndexName(const QString &name)
{
    std::vector<int> fields;
    QString found;
    if (!name.isEmpty()) {
        auto it = std::find_if(m_indexes.begin(), m_indexes.end(), [&](const IndexDef &d) {
            return d.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == m_indexes.end())
            throw Error(QStringLiteral("Index '%1' not found").arg(name));
        fields = it->fields;
        found = it->name;
    }
    if (m_active)
        checkBrowseMode();
    // The current record is taken before the order changes and found again afterwards, so the
    // cursor stays on it. Without one, the cursor goes to the first visible record.
    Record *cur = m_active ? current() : nullptr;
    // Stores the spelling of the name as it was defined, not as it was asked for.
    m_indexName = found;
    // An index on the fields of the active one orders the records as it does.
    if (fields != m_activeFields) {
        m_activeFields = std::move(fields);
        // The tree orders by m_activeFields itself: records that already stand in the new order
        // (a routine read in its order, switched to the order of insertion and back) keep it.
        if (!standsInOrder())
            rebuildOrder();
    }
    if (cur)
        m_cursor = m_order->find(cur);
    else
        m_cursor = firstVisibleFrom(m_order->begin());
    m_bof = m_eof = m_cursor == m_order->end();
    notify(Notification::DataChanged);
}

QStringList MemDataSet::indexNames() const
{
    QStringList names;
    for (const IndexDef &d : m_indexes)
        names << d.name;
    return names;
}

QStringList MemDataSet::indexFields(const QString &name) const
{
    for (const IndexDef &d : m_indexes) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            QStringList names;
            for (int f : d.fields)
                names << m_fields[size_t(f)]->fieldName();
            return names;
        }
    }
    throw Error(QStringLiteral("Index '%1' not found").arg(name));
}

// Takes one value for each of the leading index fields. With no active index, every call throws.
// Values are converted to the field types so they compare as stored values do. With an index on
// Name;Num, findKey({"B"}) lands on the visible record with Name B and the lowest Num, then the
// lowest id. On a miss, the cursor and flags stay as they were.
bool MemDataSet::findKey(const QVariantList &values)
{
    checkBrowseMode();
    if (values.size() > qsizetype(m_activeFields.size()) || values.isEmpty())
        throw Error(QStringLiteral("Key lookup needs one to %1 values for index '%2'")
                        .arg(m_activeFields.size())
                        .arg(m_indexName));
    std::vector<QVariant> probe;
    for (qsizetype i = 0; i < values.size(); ++i)
        probe.push_back(m_fields[size_t(m_activeFields[size_t(i)])]->convert(values[i]));
    for (auto it = m_order->lower_bound(KeyProbe{&probe}); it != m_order->end(); ++it) {
        if (comparePrefix(m_activeFields, (*it)->values, probe) != 0)
            break;
        if (visible(*it)) {
            m_cursor = it;
            m_bof = m_eof = false;
            notify(Notification::Scrolled);
            return true;
        }
    }
    return false;
}

void MemDataSet::setFilter(const QString &text)
{
    std::unique_ptr<FilterExpression> expr;
    if (!text.trimmed().isEmpty()) {
        // The resolver gives each named field its index and type. An unknown name gets a default
        // FieldInfo.
        expr = std::make_unique<FilterExpression>(text, [this](const QString &name) {
            FilterExpression::FieldInfo info;
            if (const Field *f = findField(name)) {
                info.index = int(m_fieldIndex.value(name.toUpper()));
                info.type = f->dataType();
            }
            return info;
        });
    }
    if (m_active)
        checkBrowseMode();
    m_filterText = text;
    m_filterExpr = std::move(expr);
    // A new text changes what is visible only while filtering is on. Otherwise it is kept until
    // setFiltered turns filtering on.
    if (m_filtered && m_active) {
        recountVisible();
        first();
        notify(Notification::DataChanged);
    }
}

// Switching filtering either way recounts the visible records and moves to the first visible one,
// dropping the previous position.
void MemDataSet::setFiltered(bool on)
{
    if (m_active)
        checkBrowseMode();
    m_filtered = on;
    if (!m_active)
        return;
    recountVisible();
    m_cursor = firstVisibleFrom(m_order->begin());
    m_bof = true;
    m_eof = m_cursor == m_order->end();
    notify(Notification::DataChanged);
}

// Names are separated by semicolons and blank parts are skipped, so "Name; ;Num" gives two fields
// and an empty text gives an empty list. An unknown name throws.
std::vector<int> MemDataSet::parseFieldList(const QString &fields) const
{
    std::vector<int> result;
    for (const QString &part : fields.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const auto it = m_fieldIndex.constFind(name.toUpper());
        if (it == m_fieldIndex.cend())
            throw Error(QStringLiteral("Field '%1' not found").arg(name));
        result.push_back(*it);
    }
    return result;
}

// Built on first use for a field list by hashing every record once. After that, insertRecord and
// removeRecord keep it current until close.
MemDataSet::HashIndex &MemDataSet::hashIndex(const std::vector<int> &fields)
{
    auto &slot = m_hashIndexes[fields];
    if (!slot) {
        slot = std::make_unique<HashIndex>();
        slot->fields = fields;
        slot->map.reserve(m_records.size());
        for (auto &[id, record] : m_records)
            slot->insert(record.get());
    }
    return *slot;
}

bool MemDataSet::locate(const QString &fields, const QVariantList &values)
{
    checkBrowseMode();
    // A reader locates with one field list for every row: it is parsed once.
    if (m_locateFieldsText.isEmpty() || fields != m_locateFieldsText) {
        m_locateFields = parseFieldList(fields);
        m_locateFieldsText = fields;
    }
    const std::vector<int> &keyFields = m_locateFields;
    // The same limit of three fields applies whether the index or a hash index serves the lookup.
    if (keyFields.empty() || keyFields.size() > 3 || qsizetype(keyFields.size()) != values.size())
        throw Error(QStringLiteral("Locate on \"%1\" needs one to three fields and one value "
                                   "for each")
                        .arg(fields));
    std::vector<QVariant> probe;
    for (size_t i = 0; i < keyFields.size(); ++i)
        probe.push_back(m_fields[size_t(keyFields[i])]->convert(values[qsizetype(i)]));

    Order::iterator found = m_order->end();
    // The active index serves only when the fields are its leading fields in the same order. An
    // index on Name;Num serves Name or Name;Num, but Num or Num;Name go through a hash index.
    const bool indexFits = keyFields.size() <= m_activeFields.size() &&
                           std::equal(keyFields.begin(), keyFields.end(), m_activeFields.begin());
    if (indexFits) {
        for (auto it = m_order->lower_bound(KeyProbe{&probe}); it != m_order->end(); ++it) {
            if (comparePrefix(m_activeFields, (*it)->values, probe) != 0)
                break;
            if (visible(*it)) {
                found = it;
                break;
            }
        }
    } else {
        HashIndex &index = hashIndex(keyFields);
        // Among the records under the hash, those with equal values are candidates. The visible
        // one that comes first in the active order wins, which is the record a forward scan would
        // reach first.
        Record *best = nullptr;
        const Less less{&m_activeFields};
        const size_t hash = index.hashOf(probe);
        auto [first, last] = index.map.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            Record *r = it->second;
            bool same = true;
            for (size_t i = 0; i < keyFields.size() && same; ++i)
                same = sameKeyValue(PlainValue(r->values.get(keyFields[i])), probe[i]);
            if (same && visible(r) && (!best || less(r, best)))
                best = r;
        }
        if (best)
            found = m_order->find(best);
    }
    if (found == m_order->end())
        return false;
    m_cursor = found;
    m_bof = m_eof = false;
    notify(Notification::Scrolled);
    return true;
}

MemDataSet::Bookmark MemDataSet::bookmark() const
{
    const Record *r = current();
    // Returns 0 when there is no current record.
    return r ? r->id : 0;
}

// A bookmark is invalid for a deleted record or for one the filter hides.
bool MemDataSet::bookmarkValid(Bookmark bookmark) const
{
    const auto it = m_records.find(bookmark);
    return it != m_records.end() && visible(it->second.get());
}

void MemDataSet::gotoBookmark(Bookmark bookmark)
{
    checkBrowseMode();
    if (!bookmarkValid(bookmark))
        throw Error(QStringLiteral("Record not found"));
    m_cursor = m_order->find(m_records.at(bookmark).get());
    m_bof = m_eof = false;
    notify(Notification::Scrolled);
}

// Returns the ids of the visible records, in the active order.
std::vector<DataSet::RecordKey> MemDataSet::recordKeys() const
{
    std::vector<RecordKey> keys;
    if (!m_active)
        return keys;
    keys.reserve(size_t(m_visibleCount));
    for (const Record *r : *m_order)
        if (visible(r))
            keys.push_back(r->id);
    return keys;
}

std::optional<DataSet::RecordKey> MemDataSet::currentKey() const
{
    const Record *r = m_active ? current() : nullptr;
    return r ? std::optional<RecordKey>(r->id) : std::nullopt;
}

// Until endRead, value reads come from the keyed record and the cursor does not move. An unknown
// key reads as all nulls.
void MemDataSet::beginRead(RecordKey key)
{
    const auto it = m_records.find(key);
    m_readRecord = it == m_records.end() ? nullptr : it->second.get();
    m_reading = true;
}

void MemDataSet::endRead()
{
    m_reading = false;
    m_readRecord = nullptr;
}

// Counts each parked deletion, and each live record that keeps an original or was logged as
// inserted. A record inserted under logging and then edited counts once, since it keeps no
// original.
int MemDataSet::changeCount() const
{
    int count = int(m_deletedLog.size());
    for (const auto &[id, record] : m_records)
        count += (record->original || record->loggedInsert) ? 1 : 0;
    return count;
}

// Accepts all logged changes. Parked deletions are destroyed and records lose their originals.
void MemDataSet::mergeChangeLog()
{
    checkBrowseMode();
    for (auto &[id, record] : m_records) {
        record->original.reset();
        record->loggedInsert = false;
    }
    m_deletedLog.clear();
}

// Works in three passes. Edited records are restored, then records logged as inserted are dropped,
// then parked deletions come back. Inserted ids are collected first, because erasing from
// m_records inside the first loop would break its iteration.
void MemDataSet::cancelUpdates()
{
    checkActive();
    cancel();
    Record *cur = current();
    std::vector<Bookmark> inserted;
    for (auto &[id, record] : m_records) {
        if (record->loggedInsert) {
            inserted.push_back(id);
        } else if (record->original) {
            // The record is removed under its current values before they are replaced, as
            // removeRecord requires.
            removeRecord(record.get());
            trackEdit(*record);
            record->values = std::move(*record->original);
            record->original.reset();
            insertRecord(record.get());
        }
    }
    for (Bookmark id : inserted) {
        Record *r = m_records.at(id).get();
        // If the current record is dropped, the cursor falls back to the first visible record.
        if (r == cur)
            cur = nullptr;
        removeRecord(r);
        trackDelete(*r);
        m_records.erase(id);
    }
    for (auto &record : m_deletedLog) {
        Record *r = record.get();
        // Restored records keep their old ids, so bookmarks taken before the deletion are valid
        // again.
        m_records.emplace(r->id, std::move(record));
        insertRecord(r);
        trackUndelete(r->id);
    }
    m_deletedLog.clear();
    auto it = cur ? m_order->find(cur) : m_order->end();
    if (it == m_order->end() || !visible(*it))
        it = firstVisibleFrom(m_order->begin());
    m_cursor = it;
    m_bof = m_eof = m_cursor == m_order->end();
    notify(Notification::DataChanged);
}

int MemDataSet::addObserver(Observer observer)
{
    const int id = m_nextObserver++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void MemDataSet::removeObserver(int id)
{
    m_observers.erase(id);
}

// A call at a count of zero does nothing. The call that brings the count to zero sends at most one
// pending notice: DataChanged, which also covers a pending scroll, or else Scrolled.
void MemDataSet::enableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    const bool data = m_dataPending;
    const bool scroll = m_scrollPending;
    m_dataPending = m_scrollPending = false;
    if (data)
        notify(Notification::DataChanged);
    else if (scroll)
        notify(Notification::Scrolled);
}

void MemDataSet::notify(Notification notification)
{
    // While controls are disabled, every notice other than Scrolled is folded into one pending
    // data change.
    if (m_disableCount > 0) {
        if (notification == Notification::Scrolled)
            m_scrollPending = true;
        else
            m_dataPending = true;
        return;
    }
    if (m_observers.empty())
        return;
    // The observers are copied first, so an observer may add or remove observers while it is being
    // called.
    const auto observers = m_observers;
    for (const auto &[id, observer] : observers)
        observer(notification);
}

QVariant MemDataSet::currentValue(int index) const
{
    // Deferred text is built here, so fields always read plain values.
    return PlainValue(storedValue(index));
}

std::optional<QStringView> MemDataSet::storedTextView(int index) const
{
    // No view is given while the buffer is read. Otherwise the view points into the stored values
    // of the record being read, when those values hold text.
    if (readsBuffer())
        return std::nullopt;
    const Record *r = readRecord();
    return r ? r->values.textView(index) : std::nullopt;
}

bool MemDataSet::currentValueEquals(int index, const QVariant &v) const
{
    // The stored values may answer without a QVariant being built; when they cannot, the full
    // value is compared.
    if (!readsBuffer()) {
        if (const Record *r = readRecord())
            if (const std::optional<bool> same = r->values.equals(index, v))
                return *same;
    }
    return currentValue(index) == v;
}

// While editing, ordinary reads see the buffer. A beginRead sees the buffer only for the record
// being edited, so other records read during an edit show their stored values.
bool MemDataSet::readsBuffer() const
{
    if (!editing())
        return false;
    if (!m_reading)
        return true;
    return m_state == DataSetState::Edit && m_readRecord == m_editRecord;
}

const MemDataSet::Record *MemDataSet::readRecord() const
{
    return m_reading ? m_readRecord : current();
}

QVariant MemDataSet::storedValue(int index) const
{
    if (readsBuffer()) {
        // During an edit, untouched fields are read from the record itself, so the buffer never
        // has to be filled with copies.
        if (m_state == DataSetState::Edit && !m_changed[size_t(index)])
            return m_editRecord->values.get(index);
        return m_buffer[size_t(index)];
    }
    const Record *r = readRecord();
    return r ? r->values.get(index) : QVariant();
}

const RecordValues *MemDataSet::valuesInPlace() const
{
    // Returns null while the buffer is read, so callers fall back to the field values.
    const Record *r = readsBuffer() ? nullptr : readRecord();
    return r ? &r->values : nullptr;
}

void MemDataSet::appendAsString(int index, QString &out) const
{
    const Record *r = readsBuffer() ? nullptr : readRecord();
    // The stored values append the text directly when they can; otherwise the text comes from the
    // field's asString.
    if (r && r->values.appendText(index, out))
        return;
    out += m_fields[size_t(index)]->asString();
}

// Skips convert, so the deferred value is stored as it is. Only Memo fields may hold it, which
// also keeps it out of the String length check.
void MemDataSet::setCurrentDeferred(int index, DeferredText text)
{
    if (!editing())
        throw notEditing();
    if (m_fields[size_t(index)]->dataType() != FieldType::Memo)
        throw Error(QStringLiteral("Field '%1' holds no deferred text")
                        .arg(m_fields[size_t(index)]->fieldName()));
    m_buffer[size_t(index)] = QVariant::fromValue(std::move(text));
    m_changed[size_t(index)] = true;
    m_modified = true;
    notify(Notification::RecordChanged);
}

void MemDataSet::setCurrentValue(int index, const QVariant &value)
{
    if (!editing())
        throw notEditing();
    // The value is converted before it is stored, so a failed conversion throws and leaves the
    // buffer and flags unchanged. Storing a value equal to the old one still marks the record
    // modified.
    m_buffer[size_t(index)] = m_fields[size_t(index)]->convert(value);
    m_changed[size_t(index)] = true;
    m_modified = true;
    notify(Notification::RecordChanged);
}

} // namespace tev
