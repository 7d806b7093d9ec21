#include "core/db/storedcharsmerge.h"

#include "core/db/tevrowset.h"

namespace tev {

namespace {

// Change bit of a characteristic that the file did not have.
constexpr int NewCharacteristicBit = 4;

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

bool StoredCharsMerge::MergeInto(bool byFileName)
{
    QVariantList key{FLabel.convert(FRowLabel->value())};
    if (FRefField)
        key << FRefField->convert(byFileName || !FRowRef ? QVariant(FFileName) : FRowRef->value());
    if (!FChars.locate(FKeyFields, key) || FMatched.contains(FChars.bookmark()))
        return false;
    FMerge->MergeRecord(0, FBits, 4); // the record's state becomes 0
    FMatched.insert(FChars.bookmark());
    return true;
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
