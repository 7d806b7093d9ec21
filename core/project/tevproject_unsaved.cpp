// Rows written ahead of the file: the journal of the projects whose rows a run wrote before their
// file, and what the next open or start makes of a project that a run left so.

#include "core/lib/fieldroutines.h"
#include "core/lib/paths.h"
#include "core/project/dependencyfiles.h"
#include "core/project/projectdatasets.h"
#include "core/project/projectscopes.h"
#include "core/sequence/routinetable.h"
#include "core/sequence/sequencefile.h"
#include "platform/error.h"
#include "platform/file/regularfile.h"
#include "platform/text/formatsettings.h"

#include <QFileInfo>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <algorithm>
#include <unordered_set>

namespace tev {

namespace {

// What only the rows know of a characteristic: the file gives every other field.
const char *const kStoredOnlyFields[] = {"PROJECTNAME", "REF_FILENAME", "REF_GROUPNAME", "SEQNAME"};

} // namespace

void TTevProject::SetUnsavedJournal(std::unique_ptr<UnsavedJournal> Journal)
{
    FUnsaved = std::move(Journal);
}

void TTevProject::NoteRowsAhead(const QString &Relative)
{
    if (!FUnsaved || FRowsAsFile || Relative.isEmpty())
        return;
    try {
        FUnsaved->Enter(Relative);
    } catch (const Error &e) {
        // The edit is not kept from the database for it: the journal only serves a later run.
        qCWarning(lcProject) << "The journal of unsaved projects cannot be written:" << e.message();
    }
}

void TTevProject::NoteRowsInStep(const QString &Relative)
{
    if (FUnsaved)
        FUnsaved->Clear(Relative);
}

void TTevProject::SettleUnsaved(const QString &AFileName)
{
    const QString relative = MakeRelativeFileName(AFileName);
    if (!FUnsaved || !FData || !FUnsaved->Holds(relative))
        return;
    const bool earlierRun = FUnsaved->FromEarlierRun(relative);
    UpdateScope scope(*this);
    const DatasetsQuiet quiet(*this);
    const QScopedValueRollback asFile(FRowsAsFile, true);
    // Read as the open reads it, so that the rows are written in the file's encoding.
    Close();
    ReadSequenceFile(AFileName);
    const bool workFile = FLoadError.isEmpty() && IsWorkSequence();
    Close();
    // A file that cannot be read fails its open; one that is no work sequence now is never
    // merged with rows.
    if (!workFile)
        return;
    const QByteArray onDisk = ReadRegularFile(AFileName);
    if (!LoadFromDB(AFileName)) {
        NoteRowsInStep(relative); // nothing stored to differ from the file
        Close();
        return;
    }
    const SequenceFileContent fromRows = MakeFileContent();
    if (fromRows.bytes == onDisk) {
        NoteRowsInStep(relative);
        Close();
        return;
    }
    TUnsavedAnswer answer = TUnsavedAnswer::NotAsked;
    if (isSignalConnected(QMetaMethod::fromSignal(&TTevProject::OnUnsavedChanges)))
        Q_EMIT OnUnsavedChanges(relative, earlierRun, &answer);
    if (answer == TUnsavedAnswer::TakeFile) {
        Close();
        WriteRowsFromFile(AFileName);
    } else {
        ConfirmUnencodable(fromRows);
        PutFile(FileName(), fromRows);
    }
    NoteRowsInStep(relative);
    Close();
}

void TTevProject::WriteRowsFromFile(const QString &AFileName)
{
    ReadSequenceFile(AFileName);
    MemDataSet storedHeader;
    MemDataSet storedChars;
    CreateProjectDataSet(storedHeader);
    CreateCharDataSet(storedChars);
    TStoredStamp stamp;
    if (!FData->ReadProject(FRelativeFileName, storedHeader, storedChars, &stamp))
        return;
    const int projectId = storedHeader.fieldByName(QStringLiteral("PROJECTID")).asInteger();
    MemDataSet &chars = *FCDSChars;
    std::unordered_set<MemDataSet::Bookmark> stored;
    Field &label = storedChars.fieldByName(QStringLiteral("LABEL"));
    for (storedChars.first(); !storedChars.eof(); storedChars.next()) {
        // Matched by label, as an open matches the rows with the file.
        if (chars.locate(QStringLiteral("LABEL"), {label.asString()})) {
            chars.edit();
            for (const char *name : kStoredOnlyFields)
                chars.fieldByName(QLatin1String(name))
                    .setValue(storedChars.fieldByName(QLatin1String(name)).value());
        } else {
            // Not in the routine the file holds (inactive, or added since): kept out of it.
            chars.append();
            CopyFieldValues(storedChars, chars);
            chars.fieldByName(QStringLiteral("ACTIVE")).setAsInteger(0);
        }
        chars.post();
        stored.insert(chars.bookmark());
    }
    std::vector<MemDataSet::Bookmark> deleted;
    for (chars.first(); !chars.eof(); chars.next())
        if (!stored.contains(chars.bookmark()))
            deleted.push_back(chars.bookmark());
    TakeSourcesFromMasters(projectId, deleted);
    EnsureEditState(*FCDSProject);
    ProjectField("PROJECTID").setAsInteger(projectId);
    FCDSProject->post();
    FStoredStamp = stamp;
    WriteStored(WriteKind::Explicit, WrittenPart::Everything, [this](TStoredStamp *Stamp) {
        FData->WriteProject(FRelativeFileName, *FCDSProject, *FCDSChars,
                            TTevDBUpdateMode::dbumSaveAll, Stamp);
    });
}

void TTevProject::TakeSourcesFromMasters(int ProjectId,
                                         const std::vector<MemDataSet::Bookmark> &Records)
{
    if (Records.empty())
        return;
    std::vector<TStoredReference> masters;
    FData->GetReferences(ProjectId, masters);
    // Each master's routine as a work sequence takes it, side by side.
    MemDataSet routines;
    CreateCharDataSet(routines);
    TStringList groups;
    RoutineTarget target{routines, groups, 0, QString(), 0};
    const DecimalSeparatorGuard separator(QLatin1Char('.'));
    for (const TStoredReference &master : masters) {
        const QString full = AddBackSlash(FRootDir) + master.RefFileName;
        if (!IsNameBelowRoot(master.RefFileName) || !QFileInfo(full).isFile())
            continue;
        try {
            ReadRoutineRows(master.RefFileName, master.RefProjectName,
                            std::make_shared<const CompactLines>(
                                CompactLines::fromLines(LoadSequenceLinesByPreamble(full))),
                            target);
        } catch (const Error &e) {
            qCWarning(lcProject) << "The master" << master.RefFileName
                                 << "cannot be read:" << e.message();
        }
    }
    MemDataSet &chars = *FCDSChars;
    for (const MemDataSet::Bookmark record : Records) {
        chars.gotoBookmark(record);
        const QString label = chars.fieldByName(QStringLiteral("LABEL")).asString();
        // The first master, in the order they were added, whose routine lists the label.
        const auto source =
            std::find_if(masters.begin(), masters.end(), [&](const TStoredReference &master) {
                return routines.locate(QStringLiteral("REF_FILENAME;LABEL"),
                                       {master.RefFileName, label});
            });
        if (source == masters.end())
            continue;
        chars.edit();
        for (const char *name : kStoredOnlyFields) {
            if (qstrcmp(name, "PROJECTNAME") != 0)
                chars.fieldByName(QLatin1String(name))
                    .setValue(routines.fieldByName(QLatin1String(name)).value());
        }
        chars.post();
    }
}

TFileReport TTevProject::WriteUnsavedNewFiles()
{
    TFileReport report;
    if (!FUnsaved || !FData || FRootDir.isEmpty())
        return report;
    for (const QString &relative : FUnsaved->Entries()) {
        const QFileInfo file(AddBackSlash(FRootDir) + relative);
        // A file that exists is settled when it is opened.
        if (!IsNameBelowRoot(relative) || file.exists() || file.isSymLink())
            continue;
        try {
            const QScopedValueRollback asFile(FRowsAsFile, true);
            Close();
            if (LoadFromDB(file.filePath())) {
                // A new file, in the encoding of the settings; refused rather than "?" written.
                WriteStoredFile(FileName());
                report.Copied << relative;
            }
            NoteRowsInStep(relative);
            Close();
        } catch (const std::exception &e) {
            qCWarning(lcProject) << "Cannot write" << relative << "from the database:" << e.what();
            report.Failed << relative + QStringLiteral(": ") + QString::fromUtf8(e.what());
            CloseAfterFailedOpen();
        }
    }
    return report;
}

} // namespace tev
