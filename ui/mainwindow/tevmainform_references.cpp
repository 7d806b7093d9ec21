// The references page: the masters a work sequence is built on, or the work sequences built on
// a master, and the commands that add, remove and update references.

#include "ui/mainwindow/tevmainform.h"

#include "core/app/tevapp.h"
#include "core/db/tevconnection.h"
#include "core/db/tevdatamodule.h"
#include "core/db/tevrowset.h"
#include "core/project/filereport.h"
#include "core/project/tevproject.h"
#include "platform/crash/exceptionhandlers.h"
#include "platform/error.h"
#include "ui/controls/dbgrid/vyxdbgrid.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/dialogs/vyxprogressdlg.h"
#include "ui/mainwindow/userinputblocker.h"
#include "ui/models/datasetmodel.h"
#include "ui/pickers/pickers.h"

#include <QDir>
#include <QToolButton>
#include <optional>

namespace tev {

namespace {

// Display widths of the references' columns, in characters.
constexpr int kIntegerWidth = 5;
constexpr int kTextWidth = 50;
// FILETYPE is shown as text through FileTypeGetText, so it gets its own width in place of the
// integer width given to it first.
constexpr int kFileTypeWidth = 30;

// For a work sequence: its masters, read from REFPROJECTS by PROJECTID. FILETYPE is fixed at 0,
// which FileTypeGetText shows as a master. The parts are joined with newlines before the query is
// opened.
const QStringList kWorkReferences = {
    QStringLiteral("select SUBID as ID, 0 as FILETYPE, REF_FILENAME as FILENAME, "
                   "REF_PROJECTNAME as PROJECTNAME"),
    QStringLiteral("from REFPROJECTS"), QStringLiteral("where PROJECTID = :PROJECTID")};

// For a master: the projects whose REFPROJECTS rows name this master's relative file, joined to
// PROJECTS for their type, file and name. Both queries give the same columns, ID, FILETYPE,
// FILENAME and PROJECTNAME, so the grid and the FILENAME reads in this file fit either one.
const QStringList kMasterReferences = {
    QStringLiteral("select Ref.PROJECTID as ID, P.FILETYPE, P.FILENAME, P.PROJECTNAME"),
    QStringLiteral("from REFPROJECTS Ref, PROJECTS P"),
    QStringLiteral("where Ref.PROJECTID = P.PROJECTID"),
    QStringLiteral(" and REF_FILENAME = :REF_FILENAME")};

// Holds the project's update flag for one scope, also when the scope ends by an error.
class ProjectUpdate
{
public:
    explicit ProjectUpdate(TTevProject &project)
        : m_project(project)
    {
        m_project.BeginUpdate();
    }
    // EndUpdate runs when the scope closes. Callers close the block before SaveProject or
    // TakeBaseline, so those run after the update has ended.
    ~ProjectUpdate() { m_project.EndUpdate(); }
    ProjectUpdate(const ProjectUpdate &) = delete;
    ProjectUpdate &operator=(const ProjectUpdate &) = delete;

private:
    TTevProject &m_project;
};

// The progress window of one operation, without Cancel; freed in every case.
class ProgressWindow
{
public:
    explicit ProgressWindow(int count)
    {
        ShowProgress(1, count, 1, QStringLiteral("Preparing..."), false);
    }
    ~ProgressWindow() { HideProgress(); }
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;
};

// The name of a file below a folder relative to it; empty for a file outside.
QString InsideFolder(const QString &folder, const QString &file)
{
    const QString root = QDir::cleanPath(folder);
    // A relative file is resolved against the root, and both paths are normalised.
    const QString path = QDir::cleanPath(QDir(root).absoluteFilePath(file));
    // For example, folder "/seq/" and file "m/../a.seq" give "a.seq"; "/tmp/a.seq", the folder
    // itself, or an empty folder give an empty string.
    if (root.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return {};
    return path.mid(root.size() + 1);
}

} // namespace

void TTevMainForm::UpdateReferencesQuery()
{
    // The grid drops its data set before the old row set is freed, so the model never points at a
    // freed set.
    FDatSrcReferences->setDataSet(nullptr);
    FQuReferences.reset();
    TTevProject &project = Project();
    const QString generator = project.Generator();
    // Generator "Tevora" marks a work sequence and "Ombrix" a master. Any other generator is
    // neither, and the grid stays empty.
    const bool work = generator == QLatin1String("Tevora");
    const bool master = generator == QLatin1String("Ombrix");
    // The side bar shows for a non-empty master, and for any other non-empty project only once it
    // exists in the database.
    FToolbarMasterFiles->setVisible(!project.Empty() && (master || project.ExistsInDatabase()));
    if (master)
        FUpdateReferencesBtn->setEnabled(true);
    if (!project.Empty() && (work || master) && FApp->Data().Connected()) {
        // A query that fails is reported; the grid stays empty and the window goes on.
        try {
            auto references = std::make_unique<TTevRowSet>(FApp->Data().Database()->database());
            if (work)
                references->open(kWorkReferences.join(QLatin1Char('\n')),
                                 {{QStringLiteral("PROJECTID"), project.ProjectId()}});
            else
                references->open(kMasterReferences.join(QLatin1Char('\n')),
                                 {{QStringLiteral("REF_FILENAME"), project.RelativeFileName()}});
            for (int i = 0; i < references->fieldCount(); ++i) {
                Field &field = references->field(i);
                field.setDisplayWidth(field.dataType() == FieldType::Integer ? kIntegerWidth
                                                                             : kTextWidth);
            }
            if (Field *fileType = references->findField(QStringLiteral("FILETYPE"))) {
                fileType->setOnGetText(
                    [this](const Field &f) { return FileTypeGetText(f.value()); });
                fileType->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                fileType->setDisplayWidth(kFileTypeWidth);
            }
            // The row set is stored and bound only once it is fully set up. A query that throws
            // leaves both the row set and the grid empty, as they were reset above.
            FQuReferences = std::move(references);
            FDatSrcReferences->setDataSet(FQuReferences.get());
        } catch (...) {
            HandleCurrentException();
        }
    }
    // Runs in every case, also when no query was opened or the query failed, so the buttons match
    // the current state.
    UpdateReferencesButtons();
}

void TTevMainForm::UpdateReferencesButtons()
{
    // Does nothing until FApp is set.
    if (!FApp)
        return;
    TTevProject &project = Project();
    const bool workInDB =
        project.ExistsInDatabase() && project.Generator() == QLatin1String("Tevora");
    FAddReferenceBtn->setEnabled(!project.Empty());
    // Remove needs a work sequence that exists in the database, a loaded query and a current row;
    // Add and Update need only a non-empty project.
    FRemoveMasterBtn->setEnabled(workInDB && FQuReferences && FDatSrcReferences->currentRow() >= 0);
    FUpdateReferencesBtn->setEnabled(!project.Empty());
}

QString TTevMainForm::FileTypeGetText(const QVariant &Value) const
{
    // Null and invalid values, and any number other than 0, 1 or 2, show as empty; for example, 1
    // gives "Work Sequence (*.seq)".
    if (!Value.isValid() || Value.isNull())
        return {};
    switch (Value.toInt()) {
    case 0:
        return QStringLiteral("Master Sequence (*.seq)");
    case 1:
        return QStringLiteral("Work Sequence (*.seq)");
    case 2:
        return QStringLiteral("Sentavo Sequence (*.mseq)");
    default:
        return {};
    }
}

void TTevMainForm::AddReferenceBtnClick()
{
    TTevProject &project = Project();
    if (project.Empty())
        return;
    // A project whose generator is not "Tevora" starts a new project instead of picking files.
    if (project.Generator() != QLatin1String("Tevora")) {
        NewProject(TTevFileType::pftSEQ); // the open file is proposed as the master
        return;
    }
    const QStringList files =
        PickOpenFiles(this, QString(), FApp->Settings().DefaultMasterDir(),
                      QStringLiteral("Sequence editor file (*.seq)|*.seq"), true);
    QStringList masters, refused;
    for (const QString &file : files) {
        // For example, with root "/seq", "/seq/m/a.seq" is kept as "m/a.seq", while "/tmp/a.seq"
        // and the project's own file are refused.
        const QString relative = InsideFolder(project.RootDir(), file);
        if (relative.isEmpty())
            refused << QStringLiteral("\"%1\" is not in the sequence folder.").arg(file);
        else if (relative == project.RelativeFileName())
            refused << QStringLiteral("\"%1\" is the project itself.").arg(relative);
        else
            masters << relative;
    }
    if (!refused.isEmpty())
        KelShowMessage(QStringLiteral("Only other sequences in the sequence folder \"%1\" can be "
                                      "masters.\n\n%2")
                           .arg(project.RootDir(), refused.join(QLatin1Char('\n'))));
    // Refused files are reported even when none are left to add. Nothing changes unless
    // SettleEditor succeeds.
    if (masters.isEmpty() || !SettleEditor())
        return;
    TFileReport copies;
    {
        const ProjectUpdate update(project);
        for (const QString &master : masters) {
            project.AddMasterProject(master);
            // Each master's file report is collected; only the failed copies are shown after
            // saving.
            copies.Add(project.LastFileReport());
        }
    }
    // The save runs after the update scope has closed. The grid is then reloaded before DoChange.
    SaveProject();
    ShowFileProblems(QStringLiteral("Some files of the masters could not be copied."), {},
                     copies.Failed);
    UpdateReferencesQuery();
    project.DoChange();
}

void TTevMainForm::RemoveMasterBtnClick()
{
    TTevProject &project = Project();
    if (!FRemoveMasterBtn->isEnabled() || !FQuReferences || FQuReferences->isEmpty())
        return;
    // The FILENAME of the current row is read before the confirmation dialog.
    const QString master = FQuReferences->fieldByName(QStringLiteral("FILENAME")).asString();
    if (KelConfirm(QStringLiteral("Remove entry?")) != mrOk || !SettleEditor())
        return;
    {
        const ProjectUpdate update(project);
        project.RemoveMasterProject(master);
    }
    // TakeBaseline runs after the update scope ends, and the grid is then rebuilt without the
    // removed reference.
    TakeBaseline();
    UpdateReferencesQuery();
}

void TTevMainForm::UpdateReferencesBtnClick()
{
    TTevProject &project = Project();
    if (project.Empty() || !SettleEditor())
        return;
    // Any generator other than "Tevora" is treated as a master here.
    const bool master = project.Generator() != QLatin1String("Tevora");
    const QString masterFile = project.FileName();
    QStringList expected;
    // For a master, the FILENAME of every dependent is collected before the update, so that a
    // failure can list those not written again.
    if (master && FQuReferences) {
        const DisableControlsGuard quiet(*FQuReferences);
        for (FQuReferences->first(); !FQuReferences->eof(); FQuReferences->next())
            expected << FQuReferences->fieldByName(QStringLiteral("FILENAME")).asString();
    }
    QStringList rewritten;
    try {
        // A master's database changes cannot be undone half-way: no Cancel, and no other
        // command while the files are written. A work sequence is saved, which may ask whether
        // to overwrite another user's save.
        std::optional<UserInputBlocker> blocker;
        if (master)
            blocker.emplace();
        // The count is the number of loaded references, or 0 when none are loaded.
        const ProgressWindow progress(FQuReferences ? FQuReferences->recordCount() : 0);
        // Each caption passed to the progress callback is recorded before the step.
        // ReportUpdateFailure compares these captions with the expected file names.
        project.UpdateReferences([&rewritten](const QString &ACaption, int BarIndex) {
            rewritten << ACaption;
            return StepProgress(ACaption, BarIndex);
        });
        // A work sequence holds its masters' characteristics unsaved: they stay changes.
        if (master)
            TakeBaseline();
    } catch (const Error &error) {
        // A work sequence whose save the user declined keeps its changes on screen, unsaved.
        const auto *stale = dynamic_cast<const StaleWriteError *>(&error);
        if (stale && stale->declined())
            return;
        // If the update left another file open, the master's own file is reopened. A failure there
        // is reported on its own and does not stop the report below.
        if (master && project.FileName() != masterFile) {
            try {
                project.OpenFile(masterFile);
            } catch (...) {
                HandleCurrentException();
            }
        }
        // A work sequence that was not saved keeps counting as changed.
        if (master)
            TakeBaseline();
        ReportUpdateFailure(error.message(), project.RootDir(), expected, rewritten);
    }
}

// Reports which expected files were written again and which were not. For example, with Root
// "/seq", Expected {"w1.seq","w2.seq"} and Rewritten {"/seq/w1.seq"}, the lists are "w1.seq" and
// "w2.seq". With both lists empty, only the first two lines are shown.
void TTevMainForm::ReportUpdateFailure(const QString &Message, const QString &Root,
                                       const QStringList &Expected, const QStringList &Rewritten)
{
    QStringList done;
    for (const QString &file : Rewritten) {
        const QString relative = InsideFolder(Root, file);
        // A file outside Root keeps its full name, so it never matches a relative expected name.
        done << (relative.isEmpty() ? file : relative);
    }
    QStringList lines{QStringLiteral("Update Reference stopped:"), Message};
    if (!Expected.isEmpty() || !done.isEmpty()) {
        QStringList missing;
        for (const QString &file : Expected)
            if (!done.contains(file))
                missing << file;
        lines << QString() << QStringLiteral("Written again:")
              << (done.isEmpty() ? QStringList{QStringLiteral("(none)")} : done);
        lines << QString() << QStringLiteral("Not written again:")
              << (missing.isEmpty() ? QStringList{QStringLiteral("(none)")} : missing);
    }
    KelShowMessage(lines.join(QLatin1Char('\n')));
}

} // namespace tev
