#pragma once

#include "core/db/fieldmerge.h"
#include "platform/dataset/memdataset.h"

#include <optional>
#include <vector>

namespace tev {

class TTevRowSet;

// Merges a stored project's characteristic rows into the records read from its file, or appends
// them all to emptied datasets.
//
// A stored row matches the record of its LABEL from the same source (REF_FILENAME): two masters
// may share a label. Rows read from the project's own file carry the file's own name, while
// stored rows that came from a master carry the master's; so a stored row that finds no record
// of its source then matches an unmatched record of its LABEL read from the file, and the stored
// source wins. A record matches one row at most, so no stored row is lost; the rows that match
// nothing are appended.
//
// The first pass takes the rows one at a time in their order, so that they can be merged as they
// are read and only the ones it leaves need be held; the second pass and the appends then take
// those, in the same order. The characteristics dataset stands in the order its records were
// added throughout: a locate finds the first match there as on the LABEL index, and neither an
// edit nor an append moves a record in that order.
//
// Stored rows mostly come in the order of the records (both follow the routine): the first pass
// first tries the record after the one it merged last, which is the one a locate would find when
// it has the row's key, no earlier record has that key and no row took it yet.
class StoredCharsMerge
{
public:
    StoredCharsMerge(QString FileName, MemDataSet &CDSChars);
    StoredCharsMerge(const StoredCharsMerge &) = delete;
    StoredCharsMerge &operator=(const StoredCharsMerge &) = delete;

    // The first pass for the current row of rows: true when the row is done, merged into the
    // record of its LABEL and source (or, into emptied datasets, appended).
    bool First(const TTevRowSet &rows);
    // The rest for the rows at the positions left by the first pass, in their order; then the
    // header's STATE receives the bits of what was new.
    void Rest(TTevRowSet &rows, const std::vector<int> &left, MemDataSet &CDSHeader);

private:
    void Prepare(const TTevRowSet &rows);
    // Marks the records whose key an earlier record may have already.
    void MarkRepeatedKeys();
    // Whether the current record has the key (converted values, REF_FILENAME's only with
    // FRefField).
    bool HasKey(const QVariant &label, const QVariant &ref) const;
    // The current row of the rows prepared; byFileName: match a record read from the project's own
    // file instead of the row's source.
    bool MergeInto(bool byFileName);
    // Merges the current row into the current record, which it matched; the next record becomes
    // current.
    void MergeCurrent();
    char &Mark(MemDataSet::Bookmark record);
    void Append(const TTevRowSet &rows);

    QString FFileName;
    MemDataSet &FChars;
    const bool FFromFile;
    Field *FRefField;
    QString FKeyFields;
    Field &FLabel;
    const Field *FRowLabel = nullptr;
    const Field *FRowRef = nullptr;
    const Field *FRowActive = nullptr;
    std::optional<FieldMerge> FMerge;
    std::optional<FieldCopy> FCopy;
    // Per record from the first one's bookmark on (the order of insertion is the bookmarks'):
    // Matched, Repeated.
    MemDataSet::Bookmark FFirstRecord = 0;
    std::vector<char> FMarks;
    // The key's fields hold plain text, which the current record gives in place.
    bool FTextKey = false;
    int FLabelIndex = -1;
    int FRefIndex = -1;
    int FBits = 0;
};

} // namespace tev
