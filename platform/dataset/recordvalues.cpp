/*
 * Stores one record's field values in a single raw byte block whose layout RecordLayout works out
 * once per field list: null bits for Integer and Double fields first, then eight-byte slots for
 * doubles, text places and Memo variants, then four-byte integers. String values are not kept as
 * QStrings but as places (offset and length) into a TextStore of UTF-16 characters reached through
 * the layout, which can hand back an earlier place when a field stores a text it has just seen.
 * RecordValues owns the block, constructs and destroys only the QVariant slots, and reads, writes,
 * compares and hashes values where they lie. CompareValues and KeyHash do the same for loose
 * QVariants, with nulls first and the same null hash as the in-place versions.
 */
#include "platform/dataset/recordvalues.h"

#include "platform/dataset/deferredtext.h"
#include "platform/error.h"

#include <algorithm>
#include <new>

namespace tev {

namespace {

// Rounds up to a multiple of eight: 13 gives 16, and 16 stays 16.
constexpr size_t align8(size_t n)
{
    return (n + 7) & ~size_t(7);
}

// Views the bytes at that offset as a T; std::launder lets the pointer reach the object that
// placement new or an earlier write put there.
template <typename T> T *at(std::byte *data, quint32 offset)
{
    return std::launder(reinterpret_cast<T *>(data + offset));
}

template <typename T> const T *at(const std::byte *data, quint32 offset)
{
    return std::launder(reinterpret_cast<const T *>(data + offset));
}

// Null bits are packed 32 to a quint32 word from the block's start: bit 37 is bit 5 of the word at
// byte 4. A set bit means null.
bool isNull(const std::byte *data, quint32 bit)
{
    return (at<quint32>(data, (bit / 32) * 4)[0] >> (bit % 32)) & 1u;
}

// Sets or clears one bit and leaves the word's other 31 bits as they were.
void setNull(std::byte *data, quint32 bit, bool null)
{
    quint32 &word = *at<quint32>(data, (bit / 32) * 4);
    const quint32 mask = 1u << (bit % 32);
    word = null ? (word | mask) : (word & ~mask);
}

int sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// Orders two loose values: an invalid one (null) comes before any other, and two nulls are equal.
// Int with Double compares as doubles (2 against 2.5 gives -1). Any other mix compares the string
// forms, so Int 10 against the text "9" gives -1, because "10" < "9".
int CompareValues(const QVariant &a, const QVariant &b)
{
    // Deferred text is compared by its PlainValue on either side.
    if (IsDeferredText(a) || IsDeferredText(b))
        return CompareValues(PlainValue(a), PlainValue(b));
    const bool an = !a.isValid();
    const bool bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Values of one stored type compare in place, without a converted copy.
    const int at = a.typeId();
    // Two Ints or two QStrings are read in place, with no converted copy.
    if (at == b.typeId()) {
        if (at == QMetaType::Int) {
            const int x = *static_cast<const int *>(a.constData());
            const int y = *static_cast<const int *>(b.constData());
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (at == QMetaType::QString)
            return sign(
                static_cast<const QString *>(a.constData())
                    ->compare(*static_cast<const QString *>(b.constData()), Qt::CaseSensitive));
    }
    // A mix of Int and Double gets here, since two values of the same type returned above.
    const bool anum = a.typeId() == QMetaType::Int || a.typeId() == QMetaType::Double;
    const bool bnum = b.typeId() == QMetaType::Int || b.typeId() == QMetaType::Double;
    if (anum && bnum) {
        if (a.typeId() == QMetaType::Int && b.typeId() == QMetaType::Int) {
            const int x = a.toInt();
            const int y = b.toInt();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Anything else is compared by its string form, case-sensitively, and the result is cut to -1,
    // 0 or 1.
    return sign(a.toString().compare(b.toString(), Qt::CaseSensitive));
}

// Returns the place of the text in the character array. A field's table of recently stored texts
// returns the earlier place when it matches with the same length, so values that rows repeat share
// their characters.
TextStore::Place TextStore::store(int field, const QString &text)
{
    // The table grows to reach this field's index the first time the field stores a text.
    if (size_t(field) >= m_recent.size())
        m_recent.resize(size_t(field) + 1);
    auto &recent = m_recent[size_t(field)];
    const auto it = recent.constFind(text.constData());
    if (it != recent.cend() && it->text.size() == text.size())
        return it->place;
    // kNull is the length that marks a null place. Keeping the total below it means offsets and
    // lengths fit in quint32 and no real length ever equals it. An overflow throws instead of
    // wrapping.
    if (m_chars.size() + size_t(text.size()) >= kNull)
        throw Error(QStringLiteral("The dataset holds more text than it can place"));
    // The new text starts at the current end of the array. The array only grows, so places handed
    // out before keep pointing at their characters until clear.
    Place place{quint32(m_chars.size()), quint32(text.size())};
    m_chars.insert(m_chars.end(), reinterpret_cast<const char16_t *>(text.constData()),
                   reinterpret_cast<const char16_t *>(text.constData()) + text.size());
    // A few hundred strings per field: values that rows repeat come back among them.
    if (recent.size() >= 256)
        recent.clear();
    // The entry keeps its own copy of the QString, so the characters that its key's address points
    // at stay alive as long as the entry does.
    recent.insert(text.constData(), Recent{text, place});
    return place;
}

// After this no place handed out before refers to stored characters.
void TextStore::clear()
{
    m_chars = {};
    m_recent.clear();
}

// Hashes a loose value as RecordValues::keyHash hashes a stored value of the same type. Null mixes
// the seed as seed * 31 + 1, Int and Double hash their numbers, and anything else hashes its
// string form.
size_t KeyHash(const QVariant &v, size_t seed)
{
    if (IsDeferredText(v))
        return KeyHash(PlainValue(v), seed);
    if (!v.isValid())
        return seed * 31 + 1;
    if (v.typeId() == QMetaType::Int)
        return qHash(v.toInt(), seed);
    if (v.typeId() == QMetaType::Double)
        return qHash(v.toDouble(), seed);
    return qHash(QStringView(v.toString()), seed);
}

// Worked example for Integer, Double, Integer: 2 null bits take one word (4 bytes), aligned to 8.
// The Double goes at 8, the integers at 16 and 20, and bytes() is 24.
RecordLayout::RecordLayout(const std::vector<FieldType> &types)
{
    quint32 nullBits = 0;
    for (FieldType t : types)
        nullBits += (t == FieldType::Integer || t == FieldType::Double) ? 1 : 0;
    // The null bits first, then the eight-byte slots, then the four-byte ones.
    size_t offset = align8(((nullBits + 31) / 32) * 4);
    m_slots.resize(types.size());
    quint32 bit = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        Slot &s = m_slots[i];
        switch (types[i]) {
        case FieldType::Integer:
            s.kind = Kind::Integer;
            s.nullBit = bit++;
            // Integers take only a null bit here. Their offsets come in the second pass, once all
            // the eight-byte slots are placed.
            continue;
        case FieldType::Double:
            s.kind = Kind::Double;
            s.nullBit = bit++;
            s.offset = quint32(offset);
            offset += sizeof(double);
            continue;
        case FieldType::String:
            s.kind = Kind::Text;
            s.offset = quint32(offset);
            offset += sizeof(TextStore::Place);
            continue;
        case FieldType::Memo:
            s.kind = Kind::Variant;
            s.offset = quint32(offset);
            offset += sizeof(QVariant);
            continue;
        }
    }
    // Four-byte integers go last so that they never push an eight-byte slot off its alignment.
    for (Slot &s : m_slots) {
        if (s.kind == Kind::Integer) {
            s.offset = quint32(offset);
            offset += sizeof(qint32);
        }
    }
    // The total is rounded to eight.
    m_bytes = align8(offset);
}

// Every field starts null: number bits are set, each text slot holds a default Place (the null
// place, as set() uses it), and each Memo slot holds an invalid QVariant.
RecordValues::RecordValues(const RecordLayout &layout)
    : m_layout(&layout)
    , m_data(static_cast<std::byte *>(::operator new(layout.bytes())))
{
    // Zeroing first also clears the padding and the unused bits of the null words.
    std::fill(m_data, m_data + layout.bytes(), std::byte(0));
    for (int i = 0; i < layout.count(); ++i) {
        const RecordLayout::Slot &s = layout.slot(i);
        switch (s.kind) {
        case RecordLayout::Kind::Integer:
        case RecordLayout::Kind::Double:
            setNull(m_data, s.nullBit, true);
            break;
        case RecordLayout::Kind::Text:
            new (m_data + s.offset) TextStore::Place();
            break;
        case RecordLayout::Kind::Variant:
            new (m_data + s.offset) QVariant();
            break;
        }
    }
}

// values needs an entry for every field of the layout, since assign reads values[i] for each one.
RecordValues::RecordValues(const RecordLayout &layout, const std::vector<QVariant> &values)
    : RecordValues(layout)
{
    assign(values);
}

RecordValues::RecordValues(const RecordValues &other)
{
    copyFrom(other);
}

// The old block is freed before the copy, because copyFrom allocates a new one.
RecordValues &RecordValues::operator=(const RecordValues &other)
{
    if (this != &other) {
        destroy();
        copyFrom(other);
    }
    return *this;
}

// The source is left with no data and no layout. Its destroy then does nothing.
RecordValues::RecordValues(RecordValues &&other) noexcept
    : m_layout(std::exchange(other.m_layout, nullptr))
    , m_data(std::exchange(other.m_data, nullptr))
{}

RecordValues &RecordValues::operator=(RecordValues &&other) noexcept
{
    if (this != &other) {
        destroy();
        m_layout = std::exchange(other.m_layout, nullptr);
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

RecordValues::~RecordValues()
{
    destroy();
}

// Only Memo slots hold objects with destructors. Numbers, null bits and text places are plain
// bytes.
void RecordValues::destroy()
{
    if (!m_data)
        return;
    for (int i = 0; i < m_layout->count(); ++i) {
        const RecordLayout::Slot &s = m_layout->slot(i);
        if (s.kind == RecordLayout::Kind::Variant)
            at<QVariant>(m_data, s.offset)->~QVariant();
    }
    ::operator delete(m_data);
    m_data = nullptr;
}

// The copy shares the layout, and so its text store. Copied text places point at the same
// characters, not at copies.
void RecordValues::copyFrom(const RecordValues &other)
{
    m_layout = other.m_layout;
    if (!other.m_data) {
        m_data = nullptr;
        return;
    }
    m_data = static_cast<std::byte *>(::operator new(m_layout->bytes()));
    // Numbers, null bits and text places are plain bytes; variants are copied as themselves.
    std::copy(other.m_data, other.m_data + m_layout->bytes(), m_data);
    for (int i = 0; i < m_layout->count(); ++i) {
        const RecordLayout::Slot &s = m_layout->slot(i);
        if (s.kind == RecordLayout::Kind::Variant)
            new (m_data + s.offset) QVariant(*at<QVariant>(other.m_data, s.offset));
    }
}

// A text is copied out into a new QString. A Memo slot is returned as held, deferred text
// included.
QVariant RecordValues::get(int index) const
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    switch (s.kind) {
    case RecordLayout::Kind::Integer:
        return isNull(m_data, s.nullBit) ? QVariant() : QVariant(*at<qint32>(m_data, s.offset));
    case RecordLayout::Kind::Double:
        return isNull(m_data, s.nullBit) ? QVariant() : QVariant(*at<double>(m_data, s.offset));
    case RecordLayout::Kind::Text: {
        const TextStore::Place place = *at<TextStore::Place>(m_data, s.offset);
        if (place.length == TextStore::kNull)
            return {};
        return QVariant(m_layout->texts().view(place).toString());
    }
    case RecordLayout::Kind::Variant:
        return *at<QVariant>(m_data, s.offset);
    }
    return {};
}

bool RecordValues::isNullAt(int index) const
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    switch (s.kind) {
    case RecordLayout::Kind::Integer:
    case RecordLayout::Kind::Double:
        return isNull(m_data, s.nullBit);
    case RecordLayout::Kind::Text:
        return at<TextStore::Place>(m_data, s.offset)->length == TextStore::kNull;
    case RecordLayout::Kind::Variant:
        return !at<QVariant>(m_data, s.offset)->isValid();
    }
    return true;
}

std::optional<QStringView> RecordValues::textView(int index) const
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    if (s.kind != RecordLayout::Kind::Text)
        return std::nullopt;
    const TextStore::Place place = *at<TextStore::Place>(m_data, s.offset);
    if (place.length == TextStore::kNull)
        return std::nullopt;
    return m_layout->texts().view(place);
}

// Answers only where it can tell without building a variant. nullopt means the caller must compare
// another way. A null slot equals only an invalid v, and a Double slot is never answered here.
std::optional<bool> RecordValues::equals(int index, const QVariant &v) const
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    switch (s.kind) {
    case RecordLayout::Kind::Integer:
        if (isNull(m_data, s.nullBit))
            return v.isValid() ? std::nullopt : std::optional<bool>(true);
        if (v.typeId() != QMetaType::Int)
            return std::nullopt;
        // v is an Int here, so its data is read as an int directly.
        return *at<qint32>(m_data, s.offset) == *static_cast<const int *>(v.constData());
    case RecordLayout::Kind::Text: {
        const TextStore::Place place = *at<TextStore::Place>(m_data, s.offset);
        if (place.length == TextStore::kNull)
            return v.isValid() ? std::nullopt : std::optional<bool>(true);
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return m_layout->texts().view(place) == *static_cast<const QString *>(v.constData());
    }
    case RecordLayout::Kind::Variant: {
        // Deferred text reads as null when it is empty: only a text that is not is compared
        // without building it.
        const QVariant &held = *at<QVariant>(m_data, s.offset);
        if (!IsDeferredText(held) || v.typeId() != QMetaType::QString)
            return std::nullopt;
        const QString &text = *static_cast<const QString *>(v.constData());
        if (text.isEmpty())
            return std::nullopt;
        return static_cast<const DeferredText *>(held.constData())->textEquals(text);
    }
    case RecordLayout::Kind::Double:
        break;
    }
    return std::nullopt;
}

// An invalid value makes the field null. A number slot is also zeroed, so equal records have equal
// bytes.
void RecordValues::set(int index, const QVariant &value)
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    switch (s.kind) {
    case RecordLayout::Kind::Integer:
        setNull(m_data, s.nullBit, !value.isValid());
        *at<qint32>(m_data, s.offset) = value.isValid() ? value.toInt() : 0;
        break;
    case RecordLayout::Kind::Double:
        setNull(m_data, s.nullBit, !value.isValid());
        *at<double>(m_data, s.offset) = value.isValid() ? value.toDouble() : 0.0;
        break;
    case RecordLayout::Kind::Text: {
        TextStore::Place &place = *at<TextStore::Place>(m_data, s.offset);
        if (!value.isValid()) {
            place = TextStore::Place();
            break;
        }
        // If the text equals the one already placed, the slot is left alone. Posting an unchanged
        // text then adds nothing to the store.
        const QString text = value.toString();
        TextStore &texts = m_layout->texts();
        if (place.length != TextStore::kNull && texts.view(place) == text)
            break;
        // store may hand back an earlier place of the same text for this field.
        place = texts.store(index, text);
        break;
    }
    case RecordLayout::Kind::Variant:
        *at<QVariant>(m_data, s.offset) = value;
        break;
    }
}

// Sets every field in order from values, which must hold one entry per field.
void RecordValues::assign(const std::vector<QVariant> &values)
{
    for (int i = 0; i < m_layout->count(); ++i)
        set(i, values[size_t(i)]);
}

std::vector<QVariant> RecordValues::toVector() const
{
    std::vector<QVariant> values;
    values.reserve(size_t(m_layout->count()));
    for (int i = 0; i < m_layout->count(); ++i)
        values.push_back(get(i));
    return values;
}

// Shows a slot without copying it. A text is a view into the store and a Memo is a pointer to the
// held variant. The kind stays at its default for a null. The result stays valid only while the
// record and the store do.
StoredValue RecordValues::storedAt(int index) const
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    StoredValue value;
    switch (s.kind) {
    case RecordLayout::Kind::Integer:
        if (!isNull(m_data, s.nullBit)) {
            value.kind = StoredValue::Kind::Integer;
            value.integer = *at<qint32>(m_data, s.offset);
        }
        break;
    case RecordLayout::Kind::Double:
        if (!isNull(m_data, s.nullBit)) {
            value.kind = StoredValue::Kind::Double;
            value.number = *at<double>(m_data, s.offset);
        }
        break;
    case RecordLayout::Kind::Text: {
        const TextStore::Place place = *at<TextStore::Place>(m_data, s.offset);
        if (place.length != TextStore::kNull) {
            value.kind = StoredValue::Kind::Text;
            value.text = m_layout->texts().view(place);
        }
        break;
    }
    case RecordLayout::Kind::Variant:
        value.variant = at<QVariant>(m_data, s.offset);
        if (value.variant->isValid())
            value.kind = StoredValue::Kind::Variant;
        break;
    }
    return value;
}

// Appends integers and texts without a variant and returns true, appending nothing for a null. It
// returns false for Double and Memo fields, which the caller must format itself.
bool RecordValues::appendText(int index, QString &out) const
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    if (s.kind == RecordLayout::Kind::Integer) {
        if (!isNull(m_data, s.nullBit))
            out += QString::number(*at<qint32>(m_data, s.offset));
        return true;
    }
    if (s.kind == RecordLayout::Kind::Text) {
        const TextStore::Place place = *at<TextStore::Place>(m_data, s.offset);
        if (place.length != TextStore::kNull)
            out += m_layout->texts().view(place);
        return true;
    }
    return false;
}

// Gives the same hash as KeyHash on the value of the same type, so a record and a probe of its
// values land in the same bucket.
size_t RecordValues::keyHash(int index, size_t seed) const
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    switch (s.kind) {
    case RecordLayout::Kind::Integer:
        return isNull(m_data, s.nullBit) ? seed * 31 + 1
                                         : qHash(*at<qint32>(m_data, s.offset), seed);
    case RecordLayout::Kind::Double:
        return isNull(m_data, s.nullBit) ? seed * 31 + 1
                                         : qHash(*at<double>(m_data, s.offset), seed);
    case RecordLayout::Kind::Text: {
        const TextStore::Place place = *at<TextStore::Place>(m_data, s.offset);
        return place.length == TextStore::kNull ? seed * 31 + 1
                                                : qHash(m_layout->texts().view(place), seed);
    }
    case RecordLayout::Kind::Variant:
        return KeyHash(get(index), seed);
    }
    return seed;
}

// other must share this layout, since its slot is read at the same offset and bit. Nulls come
// first, as in CompareValues.
int RecordValues::compare(int index, const RecordValues &other) const
{
    const RecordLayout::Slot &s = m_layout->slot(index);
    switch (s.kind) {
    case RecordLayout::Kind::Integer:
    case RecordLayout::Kind::Double: {
        const bool an = isNull(m_data, s.nullBit);
        const bool bn = isNull(other.m_data, s.nullBit);
        if (an || bn)
            return an == bn ? 0 : (an ? -1 : 1);
        if (s.kind == RecordLayout::Kind::Integer) {
            const qint32 x = *at<qint32>(m_data, s.offset);
            const qint32 y = *at<qint32>(other.m_data, s.offset);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = *at<double>(m_data, s.offset);
        const double y = *at<double>(other.m_data, s.offset);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case RecordLayout::Kind::Text: {
        const TextStore::Place a = *at<TextStore::Place>(m_data, s.offset);
        const TextStore::Place b = *at<TextStore::Place>(other.m_data, s.offset);
        const bool an = a.length == TextStore::kNull;
        const bool bn = b.length == TextStore::kNull;
        if (an || bn)
            return an == bn ? 0 : (an ? -1 : 1);
        const TextStore &texts = m_layout->texts();
        return sign(texts.view(a).compare(texts.view(b), Qt::CaseSensitive));
    }
    case RecordLayout::Kind::Variant:
        // Memo values, deferred text included, are compared through CompareValues.
        return CompareValues(get(index), other.get(index));
    }
    return 0;
}

} // namespace tev
