// The open project against what the database stores: the stale check of every write, the
// question it asks, the writes of only what changed, and the copy of what was stored at the last
// open or save that the user's "No" to saving writes back.

#include "core/lib/fieldroutines.h"
#include "core/project/projectdatasets.h"
#include "core/project/projectscopes.h"
#include "platform/dataset/deferredtext.h"

#include <QMetaMethod>
#include <algorithm>

namespace tev {

namespace {

// A record appended to Target with the values a tracked record had (same fields, same order).
void AppendValues(MemDataSet &Target, const std::vector<QVariant> &Values)
{
    // The appended record is posted at the end, so Target holds it even when Values has fewer
    // entries than Target has fields.
    Target.append();
    // Copies only as many values as both Values and Target have fields, and deferred text is
    // handed on as deferred text rather than as a plain value.
    for (int i = 0; i < int(Values.size()) && i < Target.fieldCount(); ++i) {
        if (IsDeferredText(Values[size_t(i)]))
            Target.setCurrentDeferred(i, Values[size_t(i)].value<DeferredText>());
        else
            Target.setCurrentValue(i, Values[size_t(i)]);
    }
    Target.post();
}

// The key that names a characteristic row, CHARID and LABEL, taken from a value vector by the
// field positions of Chars, as returned by valuesBeforeChange.
TCharRowKey KeyOfValues(const MemDataSet &Chars, const std::vector<QVariant> &Values)
{
    return {Values[size_t(Chars.fieldIndex(QStringLiteral("CHARID")))].toInt(),
            Values[size_t(Chars.fieldIndex(QStringLiteral("LABEL")))].toString()};
}

// The same key as KeyOfValues, but read from the values the record Record holds now, through a
// ReadRecordScope on it.
TCharRowKey KeyOfRecord(MemDataSet &Chars, MemDataSet::Bookmark Record)
{
    const ReadRecordScope read(Chars, Record);
    return {Chars.fieldByName(QStringLiteral("CHARID")).asInteger(),
            Chars.fieldByName(QStringLiteral("LABEL")).asString()};
}

} // namespace

// Header and Chars get the layouts of the project and characteristic data sets, so AppendValues
// can copy tracked values field by field in order.
TTevProject::StoredCopy::StoredCopy()
{
    CreateProjectDataSet(Header);
    CreateCharDataSet(Chars);
}

// True only when a save or open stamp exists and either a later write moved the stored stamp past
// it or a master reference was added since; RevertStored does nothing otherwise.
bool TTevProject::WrittenSinceSaved() const
{
    return FSavedStamp &&
           (!(FStoredStamp == *FSavedStamp) || (FSavedCopy && FSavedCopy->ReferencesChanged));
}

TStaleAnswer TTevProject::AskStale(TStaleWrite What, bool Deleted)
{
    // Stays NotAsked when no handler is connected, and WriteStored then rethrows the stale error
    // unchanged.
    TStaleAnswer answer = TStaleAnswer::NotAsked;
    if (isSignalConnected(QMetaMethod::fromSignal(&TTevProject::OnStaleWrite)))
        Q_EMIT OnStaleWrite(&answer, What, Deleted);
    return answer;
}

// Runs Write against FStoredStamp. On a StaleWriteError it asks, then writes everything again,
// keeps what the other user stored, or rethrows; it returns false only for automatic writes that
// were not done.
bool TTevProject::WriteStored(WriteKind Kind, WrittenPart What,
                              const std::function<void(TStoredStamp *)> &Write, TStaleWrite Stale)
{
    // The user kept another user's save: writing would only be refused again.
    if (Kind == WriteKind::Automatic && FStaleKept)
        return false;
    // Noted before Write runs, so the note stands even when the write throws.
    if (What != WrittenPart::None)
        NoteRowsAhead(FRelativeFileName);
    try {
        Write(&FStoredStamp);
        FStaleKept = false;
        NoteWritten(What);
        return true;
    } catch (const StaleWriteError &stale) {
        // Overwrite leaves the switch and goes on to the whole write below; Keep sets FStaleKept,
        // so later automatic writes return false at once.
        switch (AskStale(Stale, stale.deleted())) {
        case TStaleAnswer::Overwrite:
            break;
        case TStaleAnswer::Keep:
            FStaleKept = true;
            if (Kind == WriteKind::Automatic) {
                qCInfo(lcProject) << "A change of" << FRelativeFileName
                                  << "stays in memory: another user saved or deleted the project.";
                return false;
            }
            // The new error carries true and the deleted flag; its message is chosen first by
            // deletion, then by whether a delete was refused.
            throw StaleWriteError(
                stale.deleted()
                    ? QStringLiteral("Another user deleted this project after you opened it, and "
                                     "it was not stored again: nothing of this save was stored, "
                                     "and the changes stay on screen.")
                : Stale == TStaleWrite::Delete
                    ? QStringLiteral("Another user saved this project after you opened it, and "
                                     "it was not deleted.")
                    : QStringLiteral("Another user saved this project after you opened it, and "
                                     "it was not overwritten: nothing of this save was stored, "
                                     "and the changes stay on screen."),
                true, stale.deleted());
        case TStaleAnswer::NotAsked:
            throw;
        }
    }
    // The user chose to overwrite what the other user stored: all of it.
    if (Kind == WriteKind::Automatic)
        KeepOverwrittenProject();
    // A fresh stamp with FWriteWhole makes WriteChanges take the dbumSaveAll path, so every row is
    // written and not only the tracked changes.
    FStoredStamp = TStoredStamp();
    FWriteWhole = true;
    Write(&FStoredStamp);
    FStaleKept = false;
    NoteWritten(What);
    return true;
}

// Writes the whole project or only the tracked row changes, and Stamp is updated by the database
// call either way.
void TTevProject::WriteChanges(TStoredStamp *Stamp)
{
    MemDataSet &chars = *FCDSChars;
    // A pending edit is posted first, so it is among the tracked changes and the rows written.
    PostIfEditing(chars);
    // After a write whose commit was cut off, what is stored is not known: only the whole is sure.
    if (FWriteWhole || !chars.changesKnown() || Stamp->cutOff())
        FData->WriteProject(FRelativeFileName, *FCDSProject, chars, TTevDBUpdateMode::dbumSaveAll,
                            Stamp);
    else
        FData->WriteProjectChanges(FRelativeFileName, *FCDSProject, chars, TrackedRowChanges(),
                                   Stamp);
}

// Each tracked change gives the key it had before, unless it was inserted, and its record id,
// unless it was deleted. Example: CHARID 5, LABEL "A" edited to "B" gives Removed {5, "A"} and
// Stored its id, so the row under the old key goes.
TCharRowChanges TTevProject::TrackedRowChanges() const
{
    const MemDataSet &chars = *FCDSChars;
    TCharRowChanges changes;
    for (const MemDataSet::TrackedChange &change : chars.trackedChanges()) {
        if (!change.inserted)
            changes.Removed.push_back(KeyOfValues(chars, chars.valuesBeforeChange(change.id)));
        if (!change.deleted)
            changes.Stored.push_back(change.id);
    }
    return changes;
}

// Clears the tracked changes of what was written; while a save stamp exists and the saved copy is
// not whole, it first keeps the stored values the written rows replaced, for RevertStored.
void TTevProject::NoteWritten(WrittenPart What)
{
    if (What == WrittenPart::None)
        return;
    MemDataSet &chars = *FCDSChars;
    MemDataSet &header = *FCDSProject;
    // Everything counts as both header and chars; CurrentChar counts as a char write of one record
    // only.
    const bool headerWritten = What == WrittenPart::Header || What == WrittenPart::Everything;
    const bool charsWritten = What == WrittenPart::Chars || What == WrittenPart::Everything;
    const bool anyCharWritten = charsWritten || What == WrittenPart::CurrentChar;
    std::vector<MemDataSet::TrackedChange> written;
    if (charsWritten) {
        written = chars.trackedChanges();
        // After a full chars write, the next write can go by tracked changes again.
        FWriteWhole = false;
    } else if (What == WrittenPart::CurrentChar) {
        // Written through its own row (UpdateChar, found by CHARID): unless its key changed
        // since the last write, the row now holds the record.
        const std::optional<DataSet::RecordKey> current = chars.currentKey();
        for (const MemDataSet::TrackedChange &change : chars.trackedChanges())
            if (current && change.id == *current && !change.inserted &&
                KeyOfValues(chars, chars.valuesBeforeChange(change.id)) ==
                    KeyOfRecord(chars, change.id))
                written.push_back(change);
    }
    // A whole copy from KeepOverwrittenProject already holds everything stored, so it takes
    // nothing more.
    if (FSavedStamp && !(FSavedCopy && FSavedCopy->Whole)) {
        StoredCopy &copy = SavedCopy();
        // Only the first header write is kept: a later one would hold this client's own earlier
        // write, not the state at the last open or save.
        if (headerWritten && copy.Header.isEmpty()) {
            for (const MemDataSet::TrackedChange &change : header.trackedChanges())
                if (!change.inserted)
                    AppendValues(copy.Header, header.valuesBeforeChange(change.id));
        }
        if ((anyCharWritten && !chars.changesKnown()) ||
            (headerWritten && !header.changesKnown())) {
            qCWarning(lcProject) << "The stored state of" << FRelativeFileName
                                 << "before this write is not known; it cannot be written back.";
            // An incomplete copy makes RevertStored return false without writing.
            copy.Complete = false;
        }
        for (const MemDataSet::TrackedChange &change : written) {
            // New records had no row; a record taken before keeps its older stored state.
            if (!change.inserted && copy.Taken.insert(change.id).second)
                AppendValues(copy.Chars, chars.valuesBeforeChange(change.id));
            // The key each written record has now goes to Written, whose rows RevertStored
            // removes.
            if (!change.deleted)
                copy.Written.insert(KeyOfRecord(chars, change.id));
        }
    }
    if (headerWritten)
        header.clearTrackedChanges();
    if (charsWritten)
        chars.clearTrackedChanges();
    // For a CurrentChar write only the records found above are forgotten; the others stay tracked
    // for the next write.
    for (const MemDataSet::TrackedChange &change : written)
        chars.forgetTrackedChange(change.id);
}

// Created on first need; MarkSaved and ForgetStored drop it.
TTevProject::StoredCopy &TTevProject::SavedCopy()
{
    if (!FSavedCopy)
        FSavedCopy = std::make_unique<StoredCopy>();
    return *FSavedCopy;
}

// Reads the other user's stored project and references into a whole copy that replaces the saved
// copy, so a later RevertStored can restore it; if the read fails, the saved copy stays as it was.
void TTevProject::KeepOverwrittenProject()
{
    if (!FData || !FSavedStamp)
        return;
    auto copy = std::make_unique<StoredCopy>();
    TStoredStamp read;
    if (!FData->ReadProject(FRelativeFileName, copy->Header, copy->Chars, &read))
        return;
    std::vector<TStoredReference> references;
    FData->GetReferences(ProjectId(), references);
    copy->References = std::move(references);
    copy->Whole = true;
    FSavedCopy = std::move(copy);
}

// Takes the stored references once, before the first master is added, and flags a change only when
// Added is not among them, so adding a stored master again changes nothing.
void TTevProject::KeepStoredReferences(const QString &Added)
{
    if (!FData || !FSavedStamp)
        return;
    StoredCopy &copy = SavedCopy();
    if (!copy.References) {
        std::vector<TStoredReference> references;
        FData->GetReferences(ProjectId(), references);
        copy.References = std::move(references);
    }
    const auto stored =
        std::find_if(copy.References->begin(), copy.References->end(),
                     [&Added](const TStoredReference &ref) { return ref.RefFileName == Added; });
    if (stored == copy.References->end())
        copy.ReferencesChanged = true;
}

// For when the file and the rows agree: tracked changes are dropped and the next write goes by
// changes again.
void TTevProject::MarkInSync()
{
    FCDSProject->clearTrackedChanges();
    FCDSChars->clearTrackedChanges();
    FWriteWhole = false;
}

// The stored stamp becomes the save point, and the copy of what was stored before it is no longer
// needed.
void TTevProject::MarkSaved()
{
    FSavedStamp = FStoredStamp;
    FSavedCopy.reset();
    FStaleKept = false;
}

void TTevProject::ForgetStored()
{
    FStoredStamp = TStoredStamp();
    FSavedStamp.reset();
    FSavedCopy.reset();
    FStaleKept = false;
    FWriteWhole = false;
}

// Writes back the state stored at the last open or save. Returns false without writing when
// nothing was written since, no copy or only an incomplete one was kept, or another user saved
// since.
bool TTevProject::RevertStored()
{
    if (!FData || !WrittenSinceSaved() || !FSavedCopy)
        return false;
    StoredCopy &copy = *FSavedCopy;
    if (!copy.Complete)
        return false;
    TStoredRestore restore;
    if (!copy.Header.isEmpty())
        restore.Header = &copy.Header;
    // The rows written since go, and so do any at the places of the rows that come back.
    std::set<TCharRowKey> removed = copy.Written;
    // Example: a kept record CHARID 3, LABEL "X" adds {3, "X"}, so any row at that key goes before
    // the kept one returns; a whole copy instead sets AllRows.
    if (!copy.Whole)
        for (const DataSet::RecordKey record : copy.Chars.recordKeys())
            removed.insert(KeyOfRecord(copy.Chars, record));
    restore.Removed.assign(removed.begin(), removed.end());
    restore.AllRows = copy.Whole;
    restore.Chars = &copy.Chars;
    if (copy.References)
        restore.References = &*copy.References;
    try {
        FData->RestoreProject(FRelativeFileName, restore, &FStoredStamp);
    } catch (const StaleWriteError &) {
        // Another user saved after this client's last write: their save stays as it is.
        qCInfo(lcProject) << "Not written back:" << FRelativeFileName
                          << "was saved by another user since.";
        return false;
    }
    // The restored state becomes the save point again, so WrittenSinceSaved is false until the
    // next write.
    FSavedStamp = FStoredStamp;
    NoteRowsInStep(FRelativeFileName);
    copy.ReferencesChanged = false;
    // The rows hold the last open or save again, not this client's last write.
    FWriteWhole = true;
    return true;
}

} // namespace tev
