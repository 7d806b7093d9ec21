// The master references of the open sequence: adding and removing a master, recording the
// masters its characteristics come from, and carrying a changed master into its work sequences.

#include "core/lib/numbers.h"
#include "core/lib/paths.h"
#include "core/project/dependencyfiles.h"
#include "core/project/projectscopes.h"
#include "core/sequence/sequencefile.h"
#include "platform/error.h"
#include "platform/file/stagedfiles.h"
#include "platform/file/stagingjournal.h"
#include "platform/text/tstringlist.h"

#include <QFileInfo>

namespace tev {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

void TTevProject::AddMasterProject(const QString &AMasterFileName)
{
    const QString relative = MakeRelativeFileName(AMasterFileName);
    if (MergeMasterProject(relative))
        FLastFileReport =
            CopyDependencyFiles(GetDependsList().split(kCrLf), FolderOf(relative), Directory());
}

bool TTevProject::MergeMasterProject(const QString &Relative)
{
    CheckInsideRoot(Relative, "master sequence");
    const QString full = AddBackSlash(FRootDir) + Relative;
    if (!QFileInfo(full).isFile())
        return false;
    const QStringList lines = LoadSequenceLinesByPreamble(full);
    const QString masterHeader = ParseHeader(lines);
    MergeHeader(masterHeader);
    TStringList parsed;
    parsed.SetText(masterHeader);
    const QString refProjectName = parsed.Values(QStringLiteral("$PROJECTNAME"));
    ReadRoutine(Relative, refProjectName, lines, false);
    if (FData && ProjectId() > 0) {
        KeepStoredReferences(Relative);
        FData->AddRefProject(ProjectId(), Relative, refProjectName);
    }
    MarkDatabaseOnlyChange();
    DoChange();
    UpdateDepends();
    return true;
}

void TTevProject::RemoveMasterProject(const QString &AMasterFileName)
{
    if (FData && ProjectId() > 0) {
        // The master's rows go now, its characteristics leave the file at the Save below.
        NoteRowsAhead(FRelativeFileName);
        FData->RemoveRefProject(ProjectId(), MakeRelativeFileName(AMasterFileName));
    }
    const QString name = FileName();
    Close();
    if (LoadFromDB(name)) {
        UpdateDepends();
        Save();
    }
    OpenFile(name);
    DoChange();
}

void TTevProject::UpdateRefProjects()
{
    if (!FData || ProjectId() <= 0)
        return;
    MemDataSet &ds = *FCDSChars;
    TStringList names;
    names.SetSorted(true);
    names.SetDuplicates(TStringList::TDuplicates::dupIgnore);
    const MemDataSet::Bookmark mark = ds.bookmark();
    {
        DisableControlsGuard controls(ds);
        FilterOffGuard filterOff(ds);
        Field &ref = ds.fieldByName(QStringLiteral("REF_FILENAME"));
        for (ds.first(); !ds.eof(); ds.next()) {
            const QString name = ref.asString();
            if (!name.isEmpty())
                names.Add(name);
        }
    }
    if (ds.bookmarkValid(mark))
        ds.gotoBookmark(mark);
    else
        ds.first();
    for (const QString &name : names.ToStringList()) {
        if (!IsNameBelowRoot(name)) {
            qCWarning(lcProject) << "A characteristic names the source" << name
                                 << "outside the sequence folder; it is not recorded.";
            continue;
        }
        if (!FData->ExistsReference(ProjectId(), name))
            FData->AddRefProject(ProjectId(), name, ReadRefProjectName(name));
    }
}

void TTevProject::UpdateReferences(const TProgressStepItFunc &ProgressFunction)
{
    if (Empty())
        return;
    if (IsWorkSequence()) {
        Save();
        if (!FData || ProjectId() <= 0)
            return;
        QStringList masters;
        FData->GetRefProjects(ProjectId(), masters);
        for (const QString &master : masters)
            AddMasterProject(master);
        return;
    }
    // A master read only in part would delete its missing characteristics from every project.
    if (!FReadComplete)
        throw Error(QStringLiteral("The master sequence \"%1\" was not read completely (it could "
                                   "not be loaded, it has no routine table with a column line, or "
                                   "reading it failed). It is not carried into its work "
                                   "sequences; none was changed.")
                        .arg(FRelativeFileName));
    if (!FData)
        return;
    const QString masterFile = FileName();
    const QString master = FRelativeFileName;
    // Each depending project is loaded from the rows the propagation wrote, without reading them
    // again, and its file written under a temporary name, inside the propagation's transaction.
    // The files replace the old ones once it committed: a failure before leaves the rows and the
    // files as they were. The journal lets a later run finish what a kill or a failed put leaves
    // undone after the commit, so that no file stays older than its rows.
    std::vector<std::pair<QString, bool>> projects;  // full file name, whether written
    std::vector<std::pair<QString, QString>> notPut; // full and relative file name
    try {
        const std::unique_ptr<StagingJournal> journal =
            FRootDir.isEmpty() ? nullptr : StagingJournal::Begin(FRootDir);
        StagedFiles staged(journal.get());
        FData->UpdateDependingProjects(
            master, *FCDSChars, false,
            [&](const QString &stored, const TStoredProjectReader &read) {
                Close();
                const QString name = AddBackSlash(FRootDir) + stored;
                bool written = false;
                if (stored.isEmpty() || !IsNameBelowRoot(stored)) {
                    if (!stored.isEmpty())
                        qCWarning(lcProject) << "The project" << stored
                                             << "does not lie below the sequence folder; its "
                                                "file is not written.";
                } else if (LoadStoredProject(name, read)) {
                    try {
                        WriteStoredFile(staged.Stage(FileName()));
                    } catch (const UnencodableTextError &e) {
                        throw UnencodableTextError(
                            e.message() + QStringLiteral(" The master sequence \"%1\" is not "
                                                         "carried into its work sequences; none "
                                                         "was changed.")
                                              .arg(master));
                    }
                    SetChangeStateQuietly(0);
                    written = true;
                }
                projects.emplace_back(name, written);
            },
            [&] {
                if (journal)
                    journal->Committing();
            });
        Close();
        for (const auto &[name, written] : projects) {
            if (written) {
                try {
                    staged.PutInPlace(name);
                } catch (const Error &e) {
                    // Written from the database below.
                    qCWarning(lcProject) << e.message();
                    notPut.emplace_back(name, MakeRelativeFileName(name));
                    continue;
                }
            }
            if (ProgressFunction)
                ProgressFunction(name, -1);
        }
    } catch (...) {
        // The master is open again whatever happened to a work sequence.
        try {
            OpenCheckedFile(masterFile);
        } catch (const std::exception &e) {
            qCWarning(lcProject) << "Cannot open the master again:" << e.what();
        }
        throw;
    }
    // The files not put, and those that earlier updates left older than their rows.
    const TFileReport finished = FinishReferenceUpdates();
    for (const auto &[name, relative] : notPut)
        if (finished.Copied.contains(relative) && ProgressFunction)
            ProgressFunction(name, -1);
    OpenCheckedFile(masterFile);
    if (!finished.Ok())
        throw Error(QStringLiteral("The rows of the work sequences were updated, but these files "
                                   "could not be written:\n%1\nEach is written from the database "
                                   "when it is next opened, at the next Update Reference or at "
                                   "the next start; until then it is not opened.")
                        .arg(finished.Failed.join(QLatin1Char('\n'))));
}

TFileReport TTevProject::FinishReferenceUpdates()
{
    TFileReport report;
    if (FRootDir.isEmpty() || !QFileInfo(FRootDir).isDir())
        return report;
    // A journal that never came to its commit is gone with its staged files.
    for (const std::unique_ptr<StagingJournal> &journal : StagingJournal::Unfinished(FRootDir)) {
        if (!journal->IsCommitting())
            continue;
        for (const QString &relative : journal->Pending()) {
            const QString file = AddBackSlash(FRootDir) + relative;
            try {
                if (WriteFromDatabase(file))
                    report.Copied << relative;
                journal->Put(file);
            } catch (const std::exception &e) {
                qCWarning(lcProject) << "Cannot write" << file << "from the database:" << e.what();
                report.Failed << relative + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
    }
    return report;
}

void TTevProject::RefuseUnwrittenFile(const QString &AFileName)
{
    const TFileReport finished = FinishReferenceUpdates();
    const QString prefix = MakeRelativeFileName(AFileName) + QStringLiteral(": ");
    for (const QString &failure : finished.Failed)
        if (failure.startsWith(prefix))
            throw Error(QStringLiteral("The work sequence \"%1\" is older than its rows in the "
                                       "database: an Update Reference could not write it, and it "
                                       "cannot be written now (%2). It is not opened, so that "
                                       "nothing the update removed comes back.")
                            .arg(failure.left(prefix.size() - 2), failure.mid(prefix.size())));
}

bool TTevProject::WriteFromDatabase(const QString &AFileName)
{
    // A missing file holds nothing old; a name outside the root is not ours to write.
    const QString relative = MakeRelativeFileName(AFileName);
    if (!QFileInfo::exists(AFileName) || !IsNameBelowRoot(relative))
        return false;
    if (!FData)
        throw Error(QStringLiteral("There is no database to read the project from."));
    Close();
    bool stored = false;
    try {
        stored = LoadFromDB(AFileName);
        if (stored)
            WriteStoredFile(FileName());
    } catch (...) {
        // Not left open: the caller goes on with the next file, or opens another.
        Close();
        throw;
    }
    Close();
    return stored;
}

} // namespace tev
