#include "core/db/storedcharsmerge.h"

#include "core/db/tevrowset.h"

#include <algorithm>

namespace tev {

namespace {

// Change bit of a characteristic that the file did not have.
constexpr int NewCharacteristicBit = 4;

// Marks of a record.
constexpr char Matched = 1;
constexpr char Repeated = 2; // an earlier record may have the same key

} // namespace

StoredCharsMerge::StoredCharsMerge(QString FileName, MemDataSet &CDSChars)
    : FFileName(std::move(FileName))
    , FChars(CDSChars)
    , FFromFile(!CDSChars.isEmpty())
    , FRefField(CDSChars.findField(QStringLiteral("REF_FILENAME")))
    , FKeyFields(FRefField ? QStringLiteral("LABEL;REF_FILENAME") : QStringLiteral("LABEL"))
    , FLabel(CDSChars.fieldByName(QStringLiteral("LABEL")))
{}

void StoredCharsMerge::Prepare(const TTevRowSet &rows)
{
    if (FMerge)
        return;
    FRowLabel = &rows.fieldByName(QStringLiteral("LABEL"));
    FRowRef = rows.findField(QStringLiteral("REF_FILENAME"));
    FRowActive = rows.findField(QStringLiteral("ACTIVE"));
    FMerge.emplace(rows, FChars, QString());
    FCopy.emplace(rows, FChars);
    if (FFromFile)
        MarkRepeatedKeys();
}

void StoredCharsMerge::MarkRepeatedKeys()
{
    FChars.last();
    const MemDataSet::Bookmark lastRecord = FChars.bookmark();
    FChars.first();
    FFirstRecord = FChars.bookmark();
    FMarks.assign(size_t(lastRecord - FFirstRecord + 1), 0);
    FTextKey = FLabel.dataType() == FieldType::String &&
               (!FRefField || FRefField->dataType() == FieldType::String);
    if (!FTextKey)
        return;
    FLabelIndex = FChars.fieldIndex(QStringLiteral("LABEL"));
    FRefIndex = FRefField ? FChars.fieldIndex(QStringLiteral("REF_FILENAME")) : -1;
    // The hashes of the keys sorted, each with its record: a record after another of its hash
    // may repeat that record's key (two keys may share a hash: marked, the row is looked up).
    std::vector<std::pair<size_t, MemDataSet::Bookmark>> hashes;
    hashes.reserve(size_t(FChars.recordCount()));
    for (; !FChars.eof(); FChars.next()) {
        const std::optional<QStringView> label = FChars.storedTextView(FLabelIndex);
        size_t hash = label ? qHash(*label) : 1;
        if (FRefIndex >= 0) {
            const std::optional<QStringView> ref = FChars.storedTextView(FRefIndex);
            hash = ref ? qHashMulti(hash, *ref) : qHashMulti(hash, 1);
        }
        hashes.emplace_back(hash, FChars.bookmark());
    }
    std::sort(hashes.begin(), hashes.end());
    for (size_t i = 1; i < hashes.size(); ++i)
        if (hashes[i].first == hashes[i - 1].first)
            Mark(hashes[i].second) |= Repeated;
    FChars.first();
}

bool StoredCharsMerge::First(const TTevRowSet &rows)
{
    Prepare(rows);
    // Loaded into emptied datasets, every row is appended.
    if (!FFromFile) {
        Append(rows);
        return true;
    }
    return MergeInto(false);
}

void StoredCharsMerge::Rest(TTevRowSet &rows, const std::vector<int> &left, MemDataSet &CDSHeader)
{
    Prepare(rows);
    std::vector<bool> done(left.size(), false);
    if (FFromFile && FRefField && FRowRef) {
        for (size_t i = 0; i < left.size(); ++i) {
            rows.setRecNo(left[i]);
            done[i] = MergeInto(true);
        }
    }
    for (size_t i = 0; i < left.size(); ++i) {
        if (done[i])
            continue;
        rows.setRecNo(left[i]);
        Append(rows);
    }
    if (FBits != 0) {
        CDSHeader.edit();
        Field &state = CDSHeader.fieldByName(QStringLiteral("STATE"));
        state.setAsInteger(state.asInteger() | FBits);
        CDSHeader.post();
    }
}

bool StoredCharsMerge::HasKey(const QVariant &label, const QVariant &ref) const
{
    // Converted, a text is a non-empty QString or null, as the record holds it.
    auto same = [](const std::optional<QStringView> &held, const QVariant &value) {
        if (!value.isValid())
            return !held;
        return held && value.typeId() == QMetaType::QString &&
               *held == *static_cast<const QString *>(value.constData());
    };
    return same(FChars.storedTextView(FLabelIndex), label) &&
           (FRefIndex < 0 || same(FChars.storedTextView(FRefIndex), ref));
}

bool StoredCharsMerge::MergeInto(bool byFileName)
{
    const QVariant label = FLabel.convert(FRowLabel->value());
    const QVariant ref = FRefField ? FRefField->convert(byFileName || !FRowRef ? QVariant(FFileName)
                                                                               : FRowRef->value())
                                   : QVariant();
    // The record after the last one merged: the one a locate finds, when it has the key, no
    // earlier record has it and no row took it yet. The second pass takes rows out of order.
    if (!byFileName && FTextKey && !FChars.eof() && Mark(FChars.bookmark()) == 0 &&
        HasKey(label, ref)) {
        MergeCurrent();
        return true;
    }
    QVariantList key{label};
    if (FRefField)
        key << ref;
    if (!FChars.locate(FKeyFields, key) || (Mark(FChars.bookmark()) & Matched) != 0)
        return false;
    MergeCurrent();
    return true;
}

void StoredCharsMerge::MergeCurrent()
{
    Mark(FChars.bookmark()) |= Matched;
    FMerge->MergeRecord(0, FBits, 4); // the record's state becomes 0
    FChars.next();
}

char &StoredCharsMerge::Mark(MemDataSet::Bookmark record)
{
    const size_t at = size_t(record - FFirstRecord);
    if (at >= FMarks.size())
        FMarks.resize(at + 1, 0);
    return FMarks[at];
}

void StoredCharsMerge::Append(const TTevRowSet &rows)
{
    FChars.append();
    FCopy->Copy();
    const Field &active = FRowActive ? *FRowActive : rows.fieldByName(QStringLiteral("ACTIVE"));
    if (active.asInteger() == 1) {
        FChars.fieldByName(QStringLiteral("STATE")).setAsInteger(NewCharacteristicBit);
        FBits |= NewCharacteristicBit;
    }
    FChars.post();
}

} // namespace tev
