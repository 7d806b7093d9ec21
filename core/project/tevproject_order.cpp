// The order and groups of the open sequence's characteristics: moves, group renames and
// pictures, the active flag, the renumbering that keeps the numbers dense, the filter and the
// distinct values of the filter lists.
//
// Routine order is GROUPID, then CHARID. The walks below collect bookmarks first and then edit
// the records, so that a record whose GROUPID or CHARID changes cannot be met twice or missed.

#include "core/lib/fieldroutines.h"
#include "core/lib/paths.h"
#include "core/project/changestate.h"
#include "core/project/dependencyfiles.h"
#include "core/project/projectscopes.h"
#include "platform/error.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace tev {

namespace {

// The routine-order index; Restore always leaves the characteristics on it, whatever index was in
// use before.
const QString kIdxGroupIdCharId = QStringLiteral("IDX_GROUPID_CHARID");
// The index set while MoveGroup and RenameGroup rewrite GROUPID; those walks still go by bookmarks
// collected beforehand.
const QString kIdxLabel = QStringLiteral("IDX_LABEL");

// A text constant of a filter expression.
QString QuotedStr(const QString &Text)
{
    // Each single quote is doubled and the whole is wrapped in quotes, e.g. O'Neil becomes
    // 'O''Neil'; the copy keeps the caller's string unchanged.
    return QLatin1Char('\'') + QString(Text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The records of the current view in the current order.
std::vector<MemDataSet::Bookmark> Bookmarks(MemDataSet &Chars)
{
    // Only records that pass the current filter are collected. The walk leaves the cursor past the
    // last record, so callers go to a bookmark before editing.
    std::vector<MemDataSet::Bookmark> result;
    result.reserve(size_t(Chars.recordCount()));
    for (Chars.first(); !Chars.eof(); Chars.next())
        result.push_back(Chars.bookmark());
    return result;
}

// The text after the last '/', or the whole name when there is none (lastIndexOf gives -1, so mid
// starts at 0): "a/b/c.seq" gives "c.seq".
QString NamePart(const QString &FileName)
{
    return FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
}

// Brings back the index, the filter switch and the current record of a dataset when the scope
// ends, also by an exception: a caller (a script too) keeps the view it had.
class ViewKeeper
{
public:
    // Only the filter switch is kept, not the filter text, so a scope that changes the text and
    // leaves the switch on keeps the new text.
    explicit ViewKeeper(MemDataSet &DataSet)
        : m_dataSet(DataSet)
        , m_index(DataSet.indexName())
        , m_filtered(DataSet.filtered())
        , m_current(DataSet.bookmark())
    {}
    // The index is set first, then the switch only if it differs, then the record only if its
    // bookmark still names one. Throwing from a destructor during unwinding would end the program,
    // so errors are only logged.
    ~ViewKeeper()
    {
        try {
            m_dataSet.setIndexName(m_index);
            if (m_dataSet.filtered() != m_filtered)
                m_dataSet.setFiltered(m_filtered);
            if (m_dataSet.bookmarkValid(m_current))
                m_dataSet.gotoBookmark(m_current);
        } catch (const std::exception &e) {
            // The error that ended the scope, if any, wins.
            qCWarning(lcProject) << "Cannot restore the characteristics' view:" << e.what();
        }
    }
    // It holds a reference and restores in its destructor; a copy would restore the view twice.
    ViewKeeper(const ViewKeeper &) = delete;
    ViewKeeper &operator=(const ViewKeeper &) = delete;

private:
    MemDataSet &m_dataSet;
    QString m_index;
    bool m_filtered;
    MemDataSet::Bookmark m_current;
};

} // namespace

// The filter text, the switch and the current record are taken before any change. FUpdating stays
// true until Restore runs, from the caller or from the destructor.
TTevProject::OrderFrame::OrderFrame(TTevProject &Project)
    : m_project(Project)
    , m_chars(*Project.FCDSChars)
    , m_controls(m_chars)
    , m_filter(m_chars.filter())
    , m_filtered(m_chars.filtered())
    , m_current(m_chars.bookmark())
{
    m_project.FUpdating = true;
}

// When the caller already ran Restore this does nothing. If restoring fails, FUpdating is still
// cleared, so the project is not left updating.
TTevProject::OrderFrame::~OrderFrame()
{
    try {
        Restore();
    } catch (const std::exception &e) {
        qCWarning(lcProject) << "Cannot restore the characteristics' view:" << e.what();
        m_project.FUpdating = false;
    }
}

// m_restored is set before any step, so a Restore that throws part-way is not run again by the
// destructor.
void TTevProject::OrderFrame::Restore()
{
    if (m_restored)
        return;
    m_restored = true;
    // A record left in edit, e.g. by an exception between edit and post, is dropped rather than
    // posted.
    if (m_chars.editing())
        m_chars.cancel();
    // Only frames that called usesTempIds clear TEMPID, and they clear it on every record, so no
    // staged number outlives the frame.
    if (m_tempIds) {
        // TEMPID is cleared on all records, not only on those the caller's filter shows.
        m_chars.setFiltered(false);
        Field &tempId = m_chars.fieldByName(QStringLiteral("TEMPID"));
        for (const MemDataSet::Bookmark b : Bookmarks(m_chars)) {
            m_chars.gotoBookmark(b);
            if (tempId.isNull())
                continue;
            m_chars.edit();
            tempId.clear();
            m_chars.post();
        }
    }
    // The filter text is set while filtering is off, so no mix of the old switch and the new text
    // is ever applied.
    m_chars.setFiltered(false);
    m_chars.setFilter(m_filter);
    m_chars.setFiltered(m_filtered);
    // Always routine order, not the index the caller had.
    m_chars.setIndexName(kIdxGroupIdCharId);
    if (m_chars.bookmarkValid(m_current))
        m_chars.gotoBookmark(m_current);
    else
        m_chars.first();
    m_project.FUpdating = false;
}

void TTevProject::RenumberChars()
{
    // Writes the characteristics even when no number changes, as long as the project is stored.
    RenumberCharsImpl(true);
}

// AlwaysWrite false is the load path: the rows are written only when the database lacks something
// the records hold.
void TTevProject::RenumberCharsImpl(bool AlwaysWrite)
{
    OrderFrame frame(*this);
    MemDataSet &ds = frame.chars();
    // The whole set in routine order: the numbers must cover every record, not just the filtered
    // ones.
    ds.setFiltered(false);
    ds.setFilter(QString());
    ds.setIndexName(kIdxGroupIdCharId);
    const std::vector<MemDataSet::Bookmark> order = Bookmarks(ds);
    Field &groupId = ds.fieldByName(QStringLiteral("GROUPID"));
    Field &groupName = ds.fieldByName(QStringLiteral("GROUPNAME"));
    Field &charId = ds.fieldByName(QStringLiteral("CHARID"));
    Field &tempId = ds.fieldByName(QStringLiteral("TEMPID"));
    Field &state = ds.fieldByName(QStringLiteral("STATE"));

    // Whether the database lacks something the records hold: a new number, or a record read
    // from the file that the database has no row for. The numbers are found first and only the
    // records whose numbers change are edited: a project loaded from the database mostly has
    // them already.
    bool changed = false;
    std::vector<int> groups(order.size());
    int g = 0;
    QString previous;
    // The records are read in place; the cursor only goes to those that are edited.
    for (size_t i = 0; i < order.size(); ++i) {
        const ReadRecordScope read(ds, order[i]);
        const QString name = groupName.asString();
        // The first group keeps its own GROUPID as the base and each change of GROUPNAME adds one.
        // Example: names A, A, B with GROUPIDs 3, 3, 7 become 3, 3, 4.
        if (i == 0)
            g = groupId.asInteger();
        else if (name != previous)
            ++g;
        previous = name;
        groups[i] = g;
        // A record marked as unknown to the database forces a write even when its numbers stay.
        if (quint32(state.asInteger()) & ChangeStateBits::UnknownCharacteristics)
            changed = true;
    }
    // CHARID runs from 1 over all records across groups: three records get 1, 2, 3.
    for (size_t i = 0; i < order.size(); ++i) {
        const int id = int(i) + 1;
        bool newGroup = false;
        bool newNumber = false;
        {
            const ReadRecordScope read(ds, order[i]);
            newGroup = groupId.isNull() || groupId.asInteger() != groups[i];
            newNumber = charId.isNull() || charId.asInteger() != id;
            // A record is edited only if its group or number changes or it still holds a TEMPID.
            if (!newGroup && !newNumber && tempId.isNull())
                continue;
        }
        changed = changed || newGroup || newNumber;
        // The cursor goes to the record only now; the reads above did not move it.
        ds.gotoBookmark(order[i]);
        ds.edit();
        if (newGroup)
            groupId.setAsInteger(groups[i]);
        if (newNumber)
            charId.setAsInteger(id);
        tempId.clear();
        ds.post();
    }
    // A write needs a stored project with an id; otherwise only memory changes.
    if ((AlwaysWrite || changed) && FExistsInDatabase && FData && ProjectId() > 0)
        WriteStored(WriteKind::Automatic, WrittenPart::Chars,
                    [&](TStoredStamp *Stamp) { FData->WriteProjectChars(ProjectId(), ds, Stamp); });
    frame.Restore();
}

void TTevProject::MoveCharacteristic(bool Up)
{
    // Swaps CHARID with the neighbour in routine order, or, at a group's edge, moves the
    // characteristic into the neighbour's group.
    MemDataSet &ds = *FCDSChars;
    if (ds.isEmpty())
        return;
    OrderFrame frame(*this);
    ds.setIndexName(kIdxGroupIdCharId);
    // A pending edit is posted first, so the values read below are the current ones.
    PostIfEditing(ds);
    Field &groupId = ds.fieldByName(QStringLiteral("GROUPID"));
    Field &groupName = ds.fieldByName(QStringLiteral("GROUPNAME"));
    Field &charId = ds.fieldByName(QStringLiteral("CHARID"));
    const MemDataSet::Bookmark self = ds.bookmark();
    const QString group = groupName.asString();
    const QVariant ownCharId = charId.value();
    // With no neighbour in that direction the cursor stays on the record, the bookmark equals self
    // and nothing changes.
    if (Up)
        ds.prior();
    else
        ds.next();
    if (ds.bookmark() != self) {
        const QString otherGroup = groupName.asString();
        if (otherGroup != group) {
            // It leaves its group for the neighbour's, where its CHARID places it.
            const QVariant otherGroupId = groupId.value();
            ds.gotoBookmark(self);
            ds.edit();
            groupId.setValue(otherGroupId);
            groupName.setAsString(otherGroup);
            ds.post();
        } else {
            // The cursor is on the neighbour here: it takes this record's CHARID first, then this
            // record takes the neighbour's. The bookmarks stay valid though the index reorders the
            // two.
            const QVariant otherCharId = charId.value();
            ds.edit();
            charId.setValue(ownCharId);
            ds.post();
            ds.gotoBookmark(self);
            ds.edit();
            charId.setValue(otherCharId);
            ds.post();
        }
        // The whole project is written, header included, not only the characteristics.
        if (FExistsInDatabase && FData && ProjectId() > 0)
            WriteStored(WriteKind::Automatic, WrittenPart::Everything, [&](TStoredStamp *Stamp) {
                FData->WriteProject(FRelativeFileName, *FCDSProject, ds,
                                    TTevDBUpdateMode::dbumSaveAll, Stamp);
            });
        MarkDatabaseOnlyChange();
    }
    frame.Restore();
}

void TTevProject::MoveGroup(bool Up)
{
    MemDataSet &ds = *FCDSChars;
    if (ds.isEmpty())
        return;
    PostIfEditing(ds);
    Field &groupId = ds.fieldByName(QStringLiteral("GROUPID"));
    Field &groupName = ds.fieldByName(QStringLiteral("GROUPNAME"));
    // The current record's group, read before the frame so that it is the caller's.
    const int a = groupId.asInteger();
    const QString n = groupName.asString();
    {
        OrderFrame frame(*this);
        // The neighbour is the next GROUPID in routine order, not A plus or minus 1: a
        // characteristic moved into another group can leave a gap in the numbers.
        ds.setFiltered(false);
        bool found = false;
        int b = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            const int id = groupId.asInteger();
            // The nearest GROUPID below (Up) or above (down) is kept. Example: GROUPIDs 1, 2, 5,
            // current 5, Up gives b = 2.
            if ((Up && id < a && (!found || id > b)) || (!Up && id > a && (!found || id < b))) {
                b = id;
                found = true;
            }
        }
        // No neighbouring group: the frame's destructor restores the view.
        if (!found)
            return;
        ds.setFilter(QStringLiteral("(GROUPID = %1 ) or (GROUPID = %2)").arg(a).arg(b));
        ds.setFiltered(true);
        ds.setIndexName(kIdxLabel);
        // Records named like the moved group take b, the other group's records take a; each
        // bookmark is met once, so a record given b is not turned back.
        for (const MemDataSet::Bookmark bm : Bookmarks(ds)) {
            ds.gotoBookmark(bm);
            ds.edit();
            if (groupName.asString() == n)
                groupId.setAsInteger(b);
            else if (groupId.asInteger() == b)
                groupId.setAsInteger(a);
            ds.post();
        }
        MarkDatabaseOnlyChange();
        frame.Restore();
    }
    // Runs after the frame has closed, so the numbers are made dense again and written.
    RenumberChars();
}

void TTevProject::MoveFeatureToGroup(const QString &AGroup, const QString &AFeature,
                                     const QString &ANewGroup, int ANewGroupId)
{
    // Into its own group it would find the same characteristics for ever.
    if (AGroup == ANewGroup)
        return;
    MemDataSet &ds = *FCDSChars;
    PostIfEditing(ds);
    Field &groupId = ds.fieldByName(QStringLiteral("GROUPID"));
    Field &groupName = ds.fieldByName(QStringLiteral("GROUPNAME"));
    // -1 means the number of an existing record of ANewGroup; when that group has no record
    // nothing moves.
    if (ANewGroupId == -1) {
        if (!ds.locate(QStringLiteral("GROUPNAME"), {ANewGroup}))
            return;
        ANewGroupId = groupId.asInteger();
    }
    DisableControlsGuard controls(ds);
    {
        OrderFrame frame(*this);
        bool moved = false;
        // Each moved record stops matching AGroup, so the loop ends when none is left.
        while (ds.locate(QStringLiteral("GROUPNAME;FEATURE"), {AGroup, AFeature})) {
            ds.edit();
            groupId.setAsInteger(ANewGroupId);
            groupName.setAsString(ANewGroup);
            ds.post();
            moved = true;
        }
        if (moved)
            MarkDatabaseOnlyChange();
        frame.Restore();
    }
    RenumberChars();
    // Leaves the cursor on the moved feature in its new group.
    ds.locate(QStringLiteral("GROUPNAME;FEATURE"), {ANewGroup, AFeature});
}

void TTevProject::ExchangeFeatures(const QString &AGroupName, const QString &AFeature1,
                                   const QString &AFeature2)
{
    MemDataSet &ds = *FCDSChars;
    PostIfEditing(ds);
    DisableControlsGuard controls(ds);
    {
        OrderFrame frame(*this);
        // TEMPID stages the new numbers, so Restore must clear them.
        frame.usesTempIds();
        Field &groupId = ds.fieldByName(QStringLiteral("GROUPID"));
        Field &charId = ds.fieldByName(QStringLiteral("CHARID"));
        Field &tempId = ds.fieldByName(QStringLiteral("TEMPID"));
        ds.setIndexName(kIdxGroupIdCharId);
        // One feature's records within the group, in routine order.
        auto run = [&](const QString &feature) {
            ds.setFilter(QStringLiteral("(GROUPNAME = %1) and (FEATURE = %2)")
                             .arg(QuotedStr(AGroupName), QuotedStr(feature)));
            ds.setFiltered(true);
            return Bookmarks(ds);
        };
        const std::vector<MemDataSet::Bookmark> run1 = run(AFeature1);
        const std::vector<MemDataSet::Bookmark> run2 = run(AFeature2);

        // The group's characteristics in routine order; the two runs must be two neighbouring
        // blocks of one group, or the new numbers would collide.
        ds.setFilter(QStringLiteral("GROUPNAME = %1").arg(QuotedStr(AGroupName)));
        const std::vector<MemDataSet::Bookmark> group = Bookmarks(ds);
        // For each record: its position in the group's order. gid is shared by both runs: INT_MIN
        // while unset, INT_MAX once two GROUPIDs differ.
        auto positions = [&](const std::vector<MemDataSet::Bookmark> &r, int &gid) {
            std::vector<size_t> result;
            for (const MemDataSet::Bookmark b : r) {
                result.push_back(size_t(std::find(group.begin(), group.end(), b) - group.begin()));
                ds.gotoBookmark(b);
                if (result.size() == 1 && gid == INT_MIN)
                    gid = groupId.asInteger();
                else if (groupId.asInteger() != gid)
                    gid = INT_MAX;
            }
            return result;
        };
        int gid = INT_MIN;
        const std::vector<size_t> p1 = positions(run1, gid);
        const std::vector<size_t> p2 = positions(run2, gid);
        // True when the positions follow one another without gaps; one or no position counts as
        // contiguous.
        auto contiguous = [](const std::vector<size_t> &p) {
            for (size_t i = 1; i < p.size(); ++i)
                if (p[i] != p[i - 1] + 1)
                    return false;
            return true;
        };
        // Example: feature X at positions 2 and 3 and feature Y at 4 pass; X at 2 and Y at 5 do
        // not.
        const bool valid = AFeature1 != AFeature2 && !p1.empty() && !p2.empty() && gid != INT_MAX &&
                           contiguous(p1) && contiguous(p2) &&
                           (p1.back() + 1 == p2.front() || p2.back() + 1 == p1.front());
        if (!valid)
            throw Error(QStringLiteral("The points \"%1\" and \"%2\" of the group \"%3\" are not "
                                       "two neighbouring runs of characteristics; they are not "
                                       "exchanged.")
                            .arg(AFeature1, AFeature2, AGroupName));

        // The later run takes the first numbers of both, the earlier one the rest.
        std::vector<int> numbers;
        // Both runs' CHARIDs, sorted, are the numbers to hand out again.
        for (const auto *r : {&run1, &run2})
            for (const MemDataSet::Bookmark b : *r) {
                ds.gotoBookmark(b);
                numbers.push_back(charId.asInteger());
            }
        std::sort(numbers.begin(), numbers.end());
        // Example: run1 holds CHARIDs 4, 5 and run2 holds 6; run2 is later, so it takes 4 and run1
        // takes 5 and 6.
        std::vector<MemDataSet::Bookmark> newOrder = p1.front() < p2.front() ? run2 : run1;
        const auto &second = p1.front() < p2.front() ? run1 : run2;
        newOrder.insert(newOrder.end(), second.begin(), second.end());
        for (size_t i = 0; i < newOrder.size(); ++i) {
            ds.gotoBookmark(newOrder[i]);
            ds.edit();
            // The numbers go to TEMPID first, so no two records share a CHARID part-way.
            tempId.setAsInteger(numbers[i]);
            ds.post();
        }
        // This filter replaces the group's; each record leaves it once its TEMPID is cleared, so
        // first() always finds the next one.
        ds.setFilter(QStringLiteral("TEMPID > 0"));
        while (ds.recordCount() > 0) {
            ds.first();
            ds.edit();
            charId.setAsInteger(tempId.asInteger());
            tempId.clear();
            ds.post();
        }
        if (FExistsInDatabase && FData && ProjectId() > 0)
            WriteStored(WriteKind::Automatic, WrittenPart::Chars, [&](TStoredStamp *Stamp) {
                FData->WriteProjectChars(ProjectId(), ds, Stamp);
            });
        MarkDatabaseOnlyChange();
        frame.Restore();
    }
    // Leaves the cursor on the first feature's record at its new place.
    ds.locate(QStringLiteral("GROUPNAME;FEATURE"), {AGroupName, AFeature1});
}

void TTevProject::RenameGroup(const QString &OldGroup, const QString &NewGroup)
{
    MemDataSet &ds = *FCDSChars;
    if (ds.isEmpty())
        return;
    // The declared size of the field bounds the new name.
    const int size = ds.fieldByName(QStringLiteral("GROUPNAME")).size();
    // The error shows at most 20 characters past that size. The check runs before the equality
    // test, so an invalid name throws even when it equals the old one.
    if (NewGroup.trimmed().isEmpty() || NewGroup.contains(QLatin1Char('\t')) ||
        NewGroup.contains(QLatin1Char('\r')) || NewGroup.contains(QLatin1Char('\n')) ||
        NewGroup.size() > size)
        throw Error(QStringLiteral("\"%1\" cannot name a group: a group name is not empty, holds "
                                   "no tab or line break and at most %2 characters.")
                        .arg(NewGroup.left(size + 20))
                        .arg(size));
    if (OldGroup == NewGroup)
        return;
    PostIfEditing(ds);
    {
        OrderFrame frame(*this);
        Field &groupId = ds.fieldByName(QStringLiteral("GROUPID"));
        Field &groupName = ds.fieldByName(QStringLiteral("GROUPNAME"));
        ds.setFiltered(false);
        ds.setIndexName(kIdxGroupIdCharId);
        // The old group's number is its first characteristic's, whatever record is current.
        if (!ds.locate(QStringLiteral("GROUPNAME"), {OldGroup}))
            return;
        int g = groupId.asInteger();
        // Renaming into an existing group joins it.
        if (ds.locate(QStringLiteral("GROUPNAME"), {NewGroup}))
            g = groupId.asInteger();
        ds.setIndexName(kIdxLabel);
        // Every record of the whole set is walked; only those named OldGroup are rewritten.
        for (const MemDataSet::Bookmark b : Bookmarks(ds)) {
            ds.gotoBookmark(b);
            if (groupName.asString() != OldGroup)
                continue;
            ds.edit();
            groupName.setAsString(NewGroup);
            groupId.setAsInteger(g);
            ds.post();
        }
        MarkDatabaseOnlyChange();
        frame.Restore();
    }
    RenumberChars();
}

// Returns 1 when there are no characteristics, 2 when the file is not accepted, 0 once each record
// of the group holds the image.
quint32 TTevProject::ChangeGroupImage(const QString &AGroupName, const QString &AFileName)
{
    Q_UNUSED(AGroupName); // the group is the current characteristic's, as the callers pass it
    MemDataSet &ds = *FCDSChars;
    if (ds.isEmpty())
        return 1;
    if (!ValidDependsFileName(AFileName))
        return 2;
    PostIfEditing(ds);
    // Only the name part is stored; the file is found beside the project.
    const QString image = NamePart(AFileName);
    OrderFrame frame(*this);
    Field &imageField = ds.fieldByName(QStringLiteral("IMAGE"));
    // The group is the current record's, read before filtering.
    const QString group = ds.fieldByName(QStringLiteral("GROUPNAME")).asString();
    ds.setFilter(QStringLiteral("GROUPNAME = ") + QuotedStr(group));
    ds.setFiltered(true);
    for (const MemDataSet::Bookmark b : Bookmarks(ds)) {
        ds.gotoBookmark(b);
        ds.edit();
        imageField.setAsString(image);
        // BMP_IMAGE is set within the same edit as IMAGE.
        SetCharParam(QStringLiteral("BMP_IMAGE"), image);
        ds.post();
    }
    if (FExistsInDatabase && FData && ProjectId() > 0)
        WriteStored(WriteKind::Automatic, WrittenPart::Chars,
                    [&](TStoredStamp *Stamp) { FData->WriteProjectChars(ProjectId(), ds, Stamp); });
    MarkDatabaseOnlyChange();
    frame.Restore();
    return 0;
}

void TTevProject::ToggleSelectedChar()
{
    MemDataSet &ds = *FCDSChars;
    if (ds.isEmpty())
        return;
    try {
        EnsureEditState(ds);
        Field &active = ds.fieldByName(QStringLiteral("ACTIVE"));
        // 0 becomes 1 and 1 becomes 0; any other value becomes its distance from 1, e.g. 3 becomes
        // 2.
        active.setAsInteger(std::abs(active.asInteger() - 1));
        // The current record is written while still in edit, before the post below; no stored
        // project is required here, only an id.
        if (FData && ProjectId() > 0)
            WriteStored(WriteKind::Automatic, WrittenPart::CurrentChar,
                        [&](TStoredStamp *Stamp) { FData->UpdateChar(ProjectId(), ds, Stamp); });
        PostIfEditing(ds);
    } catch (...) {
        if (ds.editing())
            ds.cancel();
        throw;
    }
    MarkDatabaseOnlyChange();
}

void TTevProject::SetCharFilter(const QString &AFilter)
{
    MemDataSet &ds = *FCDSChars;
    // Switching off before clearing the text, and setting the text before switching on, never
    // applies a half-set filter.
    if (AFilter.isEmpty()) {
        ds.setFiltered(false);
        ds.setFilter(QString());
    } else {
        ds.setFilter(AFilter);
        ds.setFiltered(true);
    }
}

// The index IDX_FILTER_<field> puts equal values next to each other, so each one is added once
// with CR LF after it: B, A, B yield "A\r\nB\r\n"; an empty set yields an empty string.
QString TTevProject::GetDistinctCharFieldValues(const QString &AFieldName)
{
    MemDataSet &ds = *FCDSChars;
    DisableControlsGuard controls(ds);
    ViewKeeper view(ds);
    Field &field = ds.fieldByName(AFieldName);
    ds.setIndexName(QStringLiteral("IDX_FILTER_") + AFieldName);
    // All records count, whatever filter the view has; ViewKeeper brings the switch, index and
    // record back.
    ds.setFiltered(false);
    QString result;
    QString previous;
    bool first = true;
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString value = field.asString();
        if (first || value != previous)
            result += value + QStringLiteral("\r\n");
        previous = value;
        first = false;
    }
    return result;
}

bool TTevProject::ValidDependsFileName(const QString &AFileName) const
{
    // A relative name is taken from the sequence folder; the file must exist as a regular file and
    // its name part must pass IsShortFileName.
    const QString full = PathIsRelative(AFileName) ? AddBackSlash(FRootDir) + AFileName : AFileName;
    return QFileInfo(full).isFile() && IsShortFileName(NamePart(AFileName));
}

} // namespace tev
