// Unsaved changes of the open project, resolved before anything closes or replaces it, and the
// questions of a write that finds the project saved by another user, of a save whose file cannot
// hold some of its characters, and of an open that finds the rows newer than the file.

#include "ui/mainwindow/tevmainform.h"

#include "core/app/tevapp.h"
#include "core/db/databaseerror.h"
#include "core/project/tevproject.h"
#include "platform/error.h"
#include "scripting/host/tvyxscripter.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/mainwindow/userinputblocker.h"
#include "ui/previewdlg/tevpreviewdlg.h"

namespace tev {

namespace {

// What a save that failed stored: WroteNow when its own database write went through (only the
// file is behind), Unknown when the connection was lost during its commit, WroteBefore when edits
// had been written at once since the last open or save.
QString SaveFailureText(bool WroteNow, bool Unknown, bool WroteBefore, const QString &Reason)
{
    QString text = QStringLiteral("The project could not be saved.");
    if (Unknown) {
        text += QStringLiteral(" Whether the database holds this save is not known, and its file "
                               "was not written. Save again once the database answers: that "
                               "stores it and writes the file, without asking about this save.");
    } else if (WroteNow) {
        text += QStringLiteral(" The database holds this save, but its file was not written.");
    } else {
        text += QStringLiteral(" Nothing of this save was stored, and its file was not written.");
        if (WroteBefore)
            text += QStringLiteral(" Changes that were written to the database at once since the "
                                   "project was opened or last saved (such as header edits) stay "
                                   "stored there.");
    }
    return text + QStringLiteral("\n\n") + Reason;
}

} // namespace

bool TTevMainForm::SettleEditor()
{
    return !FPreviewDlg || FPreviewDlg->ResolveChangeLog();
}

bool TTevMainForm::SaveProject()
{
    return SettleEditor() && SaveProjectReported();
}

namespace {

// Only work sequences are ever saved; a master's or monitor file's state has nothing to keep.
bool IsWorkSequence(TTevProject &Project)
{
    return !Project.Empty() && Project.Generator() == QLatin1String("Tevora");
}

} // namespace

void TTevMainForm::TakeBaseline()
{
    // Only a stored work sequence is ever held against its baseline, and a large project's
    // digest costs a good part of its open. Any other project that has become a stored work
    // sequence by the time the question comes has changed since, as no baseline says.
    if (IsWorkSequence(Project()) && Project().ExistsInDatabase())
        FBaseline.Take(Project());
    else
        FBaseline.Clear();
}

bool TTevMainForm::ResolveChanges()
{
    if (!SettleEditor())
        return false;
    TTevProject &project = Project();
    if (!IsWorkSequence(project) || project.ChangeState() == 0)
        return true;
    // A work sequence without database row is saved without a question, as it always was.
    if (!project.ExistsInDatabase())
        return SaveProjectReported();
    if (!FBaseline.ChangedSince(project))
        return true;
    switch (KelMessageDlg(QStringLiteral("Save changes?"), buttonSet({mbYes, mbNo, mbCancel}),
                          QString())) {
    case mrYes:
        return SaveProjectReported();
    case mrNo:
        RevertStoredReported();
        return true;
    default:
        return false;
    }
}

void TTevMainForm::RevertStoredReported()
{
    try {
        Project().RevertStored();
    } catch (const Error &error) {
        // The road goes on: a lost server must not keep the user from closing.
        KelShowMessage(QStringLiteral("The changes that were written to the database at once since "
                                      "the project was opened or last saved could not be taken "
                                      "back; the database keeps them. The file was not written."
                                      "\n\n%1")
                           .arg(error.message()));
    }
}

bool TTevMainForm::SaveProjectReported()
{
    TTevProject &project = Project();
    const TStoredStamp before = project.StoredStamp();
    const bool wroteBefore = project.WrittenSinceSaved();
    QString reason;
    bool unknown = false;
    try {
        project.Save();
        if (FPreviewDlg)
            FPreviewDlg->CommitChangeLog();
        TakeBaseline();
        return true;
    } catch (const StaleWriteError &error) {
        // The user chose to keep the other user's save: the changes stay on screen.
        if (error.declined())
            return false;
        reason = error.message();
    } catch (const UnencodableTextError &error) {
        // The user chose not to write what the file cannot hold: nothing was written.
        if (error.declined())
            return false;
        reason = error.message();
    } catch (const DatabaseError &error) {
        unknown = error.storedUnknown();
        reason = error.message();
    } catch (const Error &error) {
        reason = error.message();
    } catch (const std::exception &error) {
        reason = QString::fromLocal8Bit(error.what());
    }
    KelShowMessage(
        SaveFailureText(!(project.StoredStamp() == before), unknown, wroteBefore, reason));
    return false;
}

void TTevMainForm::ProjectStaleWrite(TStaleAnswer *Answer, TStaleWrite What, bool Deleted)
{
    // A script's write fails with its error: a question the script did not ask must not decide.
    // So does a write while the user's input is blocked, which could not be answered.
    if ((FScripter && FScripter->Running()) || UserInputBlocker::Active())
        return;
    const QString question =
        Deleted ? QStringLiteral("Another user deleted this project after you opened it. Store it "
                                 "again?")
        : What == TStaleWrite::Delete
            ? QStringLiteral("Another user saved this project after you opened it. Delete it with "
                             "their changes?")
            : QStringLiteral("Another user saved this project after you opened it. Overwrite "
                             "their changes?");
    *Answer = KelMessageDlg(question, buttonSet({mbYes, mbNo}), QString()) == mrYes
                  ? TStaleAnswer::Overwrite
                  : TStaleAnswer::Keep;
}

void TTevMainForm::ProjectUnencodableText(const QString &Characters, const QString &EncodingName,
                                          TUnencodableAnswer *Answer)
{
    // As for a stale write: a script's save fails with its error.
    if ((FScripter && FScripter->Running()) || UserInputBlocker::Active())
        return;
    *Answer = KelMessageDlg(QStringLiteral("The file encoding %1 cannot hold these characters of "
                                           "the project: %2.\n\nThe file gets \"?\" in their "
                                           "place, the database keeps them. Save anyway?")
                                .arg(EncodingName, UnencodableCharacterList(Characters)),
                            buttonSet({mbYes, mbNo}), QString()) == mrYes
                  ? TUnencodableAnswer::Write
                  : TUnencodableAnswer::Cancel;
}

void TTevMainForm::ProjectUnsavedChanges(const QString &FileName, bool EarlierRun,
                                         TUnsavedAnswer *Answer)
{
    // As for a stale write: a script's open keeps the stored changes, as documented. Only an
    // explicit No takes them back; Enter or a closed box keeps them.
    if ((FScripter && FScripter->Running()) || UserInputBlocker::Active())
        return;
    const QString why = EarlierRun
                            ? QStringLiteral("Tevora ended before the project \"%1\" was saved.")
                            : QStringLiteral("The project \"%1\" was closed without being saved.");
    *Answer = KelMessageDlg(why.arg(FileName) +
                                QStringLiteral(" The database holds changes that its file lacks."
                                               "\n\nKeep these changes? Yes writes them to the "
                                               "file. No takes the database back to the file."),
                            buttonSet({mbYes, mbNo}), QString()) == mrNo
                  ? TUnsavedAnswer::TakeFile
                  : TUnsavedAnswer::KeepStored;
}

} // namespace tev
