/*
 * This is the settings dialog. ShowSettings fills its controls from the app's settings and the
 * live database connection, and the button handlers pick folders and files. OKBtnClick closes the
 * dialog only after the encoding check and the root folder check both pass. ExecuteSettingsDlg
 * runs the dialog modally and, on OK, writes the values back in order: an optional caller check
 * before a database or SEQ folder change, then the connection, reconnect and upgrade, the SEQ
 * folder, the remaining settings and finally ApplySettings. A language choice takes effect while
 * the dialog is still open, so SetApp records the language at open and RestoreLanguage restores it
 * whenever the dialog ends without applying.
 */
#include "ui/appdialogs/tevsettingsdlg.h"

#include "core/app/tevsettings.h"
#include "core/constants/tevconst.h"
#include "core/db/tevconnection.h"
#include "core/db/tevdatamodule.h"
#include "core/lang/languages.h"
#include "core/lib/colours.h"
#include "core/lib/numbers.h"
#include "core/lib/paths.h"
#include "core/lib/versions.h"
#include "platform/error.h"
#include "platform/text/tencoding.h"
#include "ui/appdialogs/folderpaths.h"
#include "ui/controls/buttongroup/vyxbuttongroup.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/kit/colors.h"
#include "ui/kit/mainform.h"
#include "ui/kit/modalrunner.h"
#include "ui/pickers/pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

namespace tev {

namespace {

// Keys of the name=value entries in a connection parameter list.
const QString kDriverID = QStringLiteral("DriverID");
const QString kServer = QStringLiteral("Server");
const QString kDatabase = QStringLiteral("Database");
const QString kUserName = QStringLiteral("User_Name");
const QString kPassword = QStringLiteral("Password");

const QString kRootWarning =
    QStringLiteral("This change in the root directory would lead to existing projects becoming "
                   "unusable due to invalid SEQ file links.\r\nContinue anyway?");

// A failed connect with the engine's reason below, when it gave one.
QString ConnectFailureText(const QString &reason)
{
    const QString failure = QStringLiteral("Unable to connect to database.");
    // An empty reason gives the first sentence alone; a reason such as "timeout" is placed on a
    // second line below it.
    return reason.isEmpty() ? failure : failure + QLatin1Char('\n') + reason;
}

} // namespace

// The name is taken as a code page when it parses as a non-negative integer ("1252" or "65001");
// otherwise, including negative numbers, it is looked up by name. GetEncoding failing with Error
// means unknown, and an empty or all-blank name is unknown without any lookup.
bool IsKnownEncoding(const QString &Name)
{
    const QString name = Name.trimmed();
    if (name.isEmpty())
        return false;
    try {
        const qint32 codePage = StrToIntDef(name, -1);
        if (codePage >= 0)
            TEncoding::GetEncoding(codePage);
        else
            TEncoding::GetEncoding(name);
        return true;
    } catch (const Error &) {
        return false;
    }
}

// Must run before ShowSettings, which reads FSettings. A null App leaves both pointers null, and
// the system-language flag recorded at open then defaults to true.
void TTevSettingsDlg::SetApp(TTevApp *App)
{
    FApp = App;
    FSettings = App ? &App->Settings() : nullptr;
    FLanguageAtOpen = CurrentLanguage();
    FUseSysLanguageAtOpen = FSettings ? FSettings->UseSysLanguage() : true;
}

// The height becomes 90% of the owner's, with the width kept: an owner 800 pixels high gives 720.
void TTevSettingsDlg::FormCreate()
{
    if (QWidget *owner = parentWidget())
        resize(width(), int(owner->height() * 0.9));
}

// The dialog is centred only on its first show, so showing it again keeps wherever it was moved.
void TTevSettingsDlg::showEvent(QShowEvent *event)
{
    if (!FCentred) {
        centerOn(*this, parentWidget());
        FCentred = true;
    }
    KelForm::showEvent(event);
}

// Without settings, the controls keep their designer values.
void TTevSettingsDlg::ShowSettings()
{
    if (!FSettings)
        return;
    EditSEQDir->setText(FSettings->SEQDir());
    EditMasterRootDir->setText(FSettings->DefaultMasterDir());
    EditWorkRootDir->setText(FSettings->DefaultWorkDir());
    // Clearing the selection first makes the combo show exactly the stored encoding text, even
    // when that text is not one of the list entries.
    ComboSEQEncoding->setCurrentIndex(-1);
    ComboSEQEncoding->setEditText(FSettings->FileEncoding());
    ComboDBType->setCurrentIndex(int(FSettings->DBType()));
    // ShowConnectionParams runs after the type was set from the settings and overwrites it from
    // the live connection.
    if (FApp && FApp->Data().Database())
        ShowConnectionParams(FApp->Data().Database()->params());
    EditFormatFile->setText(FSettings->FormatFile());
    ChkFormatFilePerProject->setChecked(FSettings->FormatPerProject());
    EditPrjPickList->setText(FSettings->PickListFile());
    ChkPicklistPerProject->setChecked(FSettings->PickListPerProject());
    ComboPRJUnits->setCurrentIndex(FSettings->Units());
    FillLanguageList();
}

void TTevSettingsDlg::ShowConnectionParams(const TStringList &Params)
{
    const QString driver = Params.Values(kDriverID);
    // MatchFixedString compares case-insensitively, so "fb" finds an "FB" entry. An empty driver
    // leaves no item selected.
    int index = ComboDBDriver->findText(driver, Qt::MatchFixedString);
    if (index < 0 && !driver.isEmpty()) {
        // A driver the list does not offer is shown as it is.
        ComboDBDriver->addItem(driver);
        index = ComboDBDriver->count() - 1;
    }
    ComboDBDriver->setCurrentIndex(driver.isEmpty() ? -1 : index);
    // The type is the connection's own, whatever the settings last recorded: only a Firebird
    // file without a server is opened by the program's embedded engine.
    const bool embedded =
        (driver.isEmpty() || driver.compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0) &&
        Params.Values(kServer).isEmpty();
    ComboDBType->setCurrentIndex(
        int(embedded ? TTevDBType::dbtEmbedded : TTevDBType::dbtClientServer));
    EditDBServer->setText(Params.Values(kServer));
    EditDBDatabase->setText(Params.Values(kDatabase));
    // The tooltip shows the full database path, which may be wider than the field.
    EditDBDatabase->setToolTip(EditDBDatabase->text());
    EditDBUserName->setText(Params.Values(kUserName));
    EditDBPassword->setText(Params.Values(kPassword));
}

// Only entries whose value differs are written, and the return tells whether any was. With
// EditableOnly set, only Database is compared: the other fields are ignored even if edited. No
// selected driver is stored as an empty DriverID.
bool TTevSettingsDlg::StoreConnectionParams(TStringList &Params, bool EditableOnly) const
{
    const QList<std::pair<QString, QString>> fields = {
        {kDriverID, ComboDBDriver->currentIndex() < 0 ? QString() : ComboDBDriver->currentText()},
        {kServer, EditDBServer->text()},
        {kDatabase, EditDBDatabase->text()},
        {kUserName, EditDBUserName->text()},
        {kPassword, EditDBPassword->text()}};
    bool changed = false;
    for (const auto &[name, text] : fields) {
        if (EditableOnly && name != kDatabase)
            continue;
        if (Params.Values(name) != text) {
            Params.SetValues(name, text);
            changed = true;
        }
    }
    return changed;
}

void TTevSettingsDlg::FillLanguageList()
{
    // Index 0 is always the system-language entry, followed by one entry per supported language.
    // If the current language's name is not listed, findText gives -1 and nothing is selected.
    ComboLanguage->clear();
    ComboLanguage->addItem(LangStr(kTextSystemLanguage));
    for (const quint8 id : SupportedLanguages())
        ComboLanguage->addItem(LanguageName(id));
    if (FSettings && FSettings->UseSysLanguage())
        ComboLanguage->setCurrentIndex(0);
    else
        ComboLanguage->setCurrentIndex(
            ComboLanguage->findText(LanguageName(CurrentLanguage()), Qt::MatchExactly));
}

void TTevSettingsDlg::RestoreLanguage()
{
    SetCurrentLanguage(FLanguageAtOpen);
    if (FSettings)
        FSettings->SetUseSysLanguage(FUseSysLanguageAtOpen);
}

// Only an unrelated new root (dcmOther) triggers the warning; other change modes are accepted
// without asking. A confirmed root is remembered so CheckTypedRoot does not ask about it again.
bool TTevSettingsDlg::ConfirmUnrelatedRoot(const QString &oldRoot, const QString &newRoot)
{
    QString subDir;
    if (GetDirectoryChangeMode(oldRoot, newRoot, subDir) != TDirectoryChangeMode::dcmOther)
        return true;
    if (KelMessageDlg(kRootWarning, buttonSet({mbOK, mbCancel}), QStringLiteral("Warning")) != mrOk)
        return false;
    FConfirmedRoot = newRoot;
    return true;
}

// A root typed by hand is checked against the app's current SEQ folder, which is empty when there
// is no app. If the warning is refused, the field is reset to the current root.
bool TTevSettingsDlg::CheckTypedRoot()
{
    const QString root = EditSEQDir->text();
    const QString current = FApp ? FApp->SEQDir() : QString();
    if (root == current || root == FConfirmedRoot)
        return true;
    if (ConfirmUnrelatedRoot(current, root))
        return true;
    EditSEQDir->setText(current);
    return false;
}

// On an unknown encoding, the first item of the button group is selected before the combo takes
// focus.
bool TTevSettingsDlg::CheckEncoding()
{
    if (IsKnownEncoding(ComboSEQEncoding->currentText()))
        return true;
    KelShowMessage(QStringLiteral("The file encoding \"%1\" is not known. Enter a code page "
                                  "number such as 1252 or 65001.")
                       .arg(ComboSEQEncoding->currentText()));
    BtnGroup->setItemIndex(0);
    ComboSEQEncoding->setFocus();
    return false;
}

void TTevSettingsDlg::OKBtnClick()
{
    // The encoding is checked first, so the root warning is not shown while the encoding is still
    // unknown.
    if (!CheckEncoding() || !CheckTypedRoot())
        return;
    setModalResult(mrOk);
}

void TTevSettingsDlg::CancelBtnClick()
{
    setModalResult(mrCancel);
}

void TTevSettingsDlg::BtnGroupGeneralClick()
{
    PageCtrl->setCurrentWidget(TabGeneral);
}

void TTevSettingsDlg::BtnGroupItemsUserClick()
{
    PageCtrl->setCurrentWidget(TabPreferences);
}

void TTevSettingsDlg::BtnSEQDirClick()
{
    // An empty result means the pick was cancelled. The warning compares with the field's text, so
    // a later pick is judged against what was picked before and not against the app's root.
    const QString chosen = PickFolder(this, QStringLiteral("SEQ"), EditSEQDir->text());
    if (chosen.isEmpty())
        return;
    if (ConfirmUnrelatedRoot(EditSEQDir->text(), chosen))
        EditSEQDir->setText(chosen);
}

void TTevSettingsDlg::PickDefaultDir(QLineEdit *field, const QString &caption)
{
    // The picker starts at the field's folder only when that folder lies inside the SEQ root;
    // otherwise it starts at the root, which is passed to PickFolder as well.
    const QString root = EditSEQDir->text();
    const QString start = LiesInFolder(field->text(), root) ? field->text() : root;
    const QString chosen = PickFolder(this, caption, start, root);
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void TTevSettingsDlg::BtnMasterRootDirClick()
{
    PickDefaultDir(EditMasterRootDir, QStringLiteral("Default Directory for Master Routines"));
}

void TTevSettingsDlg::BtnWorkRootDirClick()
{
    PickDefaultDir(EditWorkRootDir, QStringLiteral("Default Directory for Work Routines"));
}

void TTevSettingsDlg::PickFile(QLineEdit *field, const QString &filter)
{
    // The filter holds description|pattern pairs separated by '|'. An empty pick leaves the field
    // unchanged.
    const QString picked =
        PickOpenFile(this, QStringLiteral("Select format definition file"), field->text(), filter);
    if (!picked.isEmpty())
        field->setText(picked);
}

void TTevSettingsDlg::BtnDBDatabaseClick()
{
    PickFile(EditDBDatabase, QStringLiteral("Firebird Database (*.fdb)|*.fdb|All files|*.*"));
    EditDBDatabase->setToolTip(EditDBDatabase->text());
}

void TTevSettingsDlg::BtnFormatFileClick()
{
    PickFile(EditFormatFile, QStringLiteral("Format definition (*.fmt)|*.fmt|All files|*.*"));
}

void TTevSettingsDlg::BtnPrjPickListClick()
{
    PickFile(EditPrjPickList, QStringLiteral("User definition (*.uif)|*.uif|All files|*.*"));
}

void TTevSettingsDlg::ComboSEQEncodingSelect()
{
    // Only the text before the first space is kept: an entry such as "65001 (UTF-8)" leaves
    // "65001", which IsKnownEncoding then reads as a code page.
    const QString text = ComboSEQEncoding->currentText();
    const int space = text.indexOf(QLatin1Char(' '));
    if (space >= 0)
        ComboSEQEncoding->setEditText(text.left(space));
}

void TTevSettingsDlg::ComboLanguageSelect()
{
    // The choice applies at once. Index 0 follows the system's language, and SetUseSysLanguage
    // records which kind was chosen. The list is then refilled and its selection taken again from
    // the new state.
    const int index = ComboLanguage->currentIndex();
    if (index < 0)
        return;
    SetCurrentLanguage(index == 0 ? GetSystemLanguage()
                                  : LanguageByName(ComboLanguage->currentText()));
    if (FSettings)
        FSettings->SetUseSysLanguage(index == 0);
    FillLanguageList();
}

void TTevSettingsDlg::ColourDirField(QLineEdit *field)
{
    QPalette p = field->palette();
    // A path that does not exist is shown in red text; an existing one uses the dialog's normal
    // text colour.
    p.setColor(QPalette::Text, PathExists(field->text()) ? palette().color(QPalette::Text)
                                                         : colorFromValue(clVYXCorpRed));
    field->setPalette(p);
}

void TTevSettingsDlg::EditDirChange()
{
    // Several directory edits share this slot, so the edit is taken from sender(); a sender that
    // is not a QLineEdit is ignored.
    if (auto *field = qobject_cast<QLineEdit *>(sender()))
        ColourDirField(field);
}

void TTevSettingsDlg::LTestConnectionClick()
{
    if (!FApp)
        return;
    // Every field in the controls is tested, written into a fresh list, so the live connection's
    // parameters stay as they were.
    TStringList params;
    StoreConnectionParams(params, false);
    QString reason;
    KelConfirm(FApp->Data().TestDBConnection(params, &reason)
                   ? QStringLiteral("Database connection successfully tested.")
                   : ConnectFailureText(reason));
}

// Returns false for a null app, a cancelled dialog, or a refusal by BeforeSourceChange; in each
// case after a run, the language seen at open is restored.
bool ExecuteSettingsDlg(TTevApp *App, const std::function<bool()> &BeforeSourceChange)
{
    if (!App)
        return false;
    TTevSettingsDlg dialog(mainForm());
    dialog.SetApp(App);
    dialog.PageCtrl->setCurrentIndex(0);
    dialog.ShowSettings();
    if (runModal(dialog) != mrOk) {
        dialog.RestoreLanguage();
        return false;
    }

    TTevSettings &settings = App->Settings();
    TTevDataModule &data = App->Data();
    // The caller is consulted only when the database file or the SEQ folder would change. That
    // check works on a copy of the parameters, so a refusal leaves the live connection untouched.
    if (BeforeSourceChange) {
        TStringList params;
        if (data.Database())
            params.Assign(data.Database()->params());
        const bool databaseChanges = data.Database() && dialog.StoreConnectionParams(params, true);
        if ((databaseChanges || dialog.EditSEQDir->text() != App->SEQDir()) &&
            !BeforeSourceChange()) {
            dialog.RestoreLanguage();
            return false;
        }
    }
    // Only a changed database file leads to the reconnect and the upgrade; a failed reconnect
    // shows the engine's reason.
    if (data.Database() && dialog.StoreConnectionParams(data.Database()->params(), true)) {
        if (!data.Reconnect())
            KelShowMessage(ConnectFailureText(data.Database()->openFailure()));
        data.UpgradeDatabase(GetAppVersion(QCoreApplication::applicationFilePath()));
    }
    if (dialog.EditSEQDir->text() != App->SEQDir())
        App->ChangeSEQDirectory(dialog.EditSEQDir->text());
    settings.SetDefaultMasterDir(dialog.EditMasterRootDir->text());
    settings.SetDefaultWorkDir(dialog.EditWorkRootDir->text());
    settings.SetFileEncoding(dialog.ComboSEQEncoding->currentText());

    // The final list selection is applied again here; with no selection, the language stays as it
    // is.
    const int language = dialog.ComboLanguage->currentIndex();
    if (language >= 0) {
        settings.SetUseSysLanguage(language == 0);
        SetCurrentLanguage(language == 0 ? GetSystemLanguage()
                                         : LanguageByName(dialog.ComboLanguage->currentText()));
    }

    settings.SetFormatFile(dialog.EditFormatFile->text());
    settings.SetFormatPerProject(dialog.ChkFormatFilePerProject->isChecked());
    settings.SetPickListFile(dialog.EditPrjPickList->text());
    settings.SetPickListPerProject(dialog.ChkPicklistPerProject->isChecked());
    // No selection in the units combo leaves the stored units as they were.
    if (dialog.ComboPRJUnits->currentIndex() >= 0)
        settings.SetUnits(dialog.ComboPRJUnits->currentIndex());
    // Runs last, once every value above has been stored.
    App->ApplySettings();
    return true;
}

} // namespace tev
