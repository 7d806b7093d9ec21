/*
 * Builds the main window around a TTevApp that FormCreate creates and FormDestroy releases, and
 * keeps the tree, status line, pages and preview dialog in step with the open project. FormCreate
 * connects the data module's and the project's signals, binds the data sources and loads the
 * layout. It then hands the app and data sources to the pages and the preview dialog, and calls
 * the script's FormCreate last. Most handlers go through Project(), which dereferences FApp, so
 * they work only between FormCreate and FormDestroy. closeEvent asks ResolveChanges first, and
 * FormDestroy undoes the setup and reports each failing step without stopping.
 */
#include "ui/mainwindow/tevmainform.h"

#include "core/app/tevapp.h"
#include "core/db/tevconnection.h"
#include "core/db/tevdatamodule.h"
#include "core/db/tevrowset.h"
#include "core/lib/colours.h"
#include "core/project/changestate.h"
#include "core/project/tevproject.h"
#include "platform/crash/exceptionhandlers.h"
#include "scripting/host/tvyxscripter.h"
#include "ui/controls/dbgrid/vyxdbgrid.h"
#include "ui/controls/vyxdirectorytreeview.h"
#include "ui/controls/vyxpanel.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/images/keldmimages.h"
#include "ui/kit/colors.h"
#include "ui/kit/keypreview.h"
#include "ui/mainwindow/dbtext.h"
#include "ui/mainwindow/ledshape.h"
#include "ui/mainwindow/tevtreedelegate.h"
#include "ui/models/datasetmodel.h"
#include "ui/pages/tevcharspage.h"
#include "ui/pages/tevprojectpage.h"
#include "ui/previewdlg/tevpreviewdlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace tev {

namespace {

// Generator value of projects the program made itself; the delete actions are enabled only for
// these.
constexpr char kGeneratorTevora[] = "Tevora";

// A sequence file of more lines than this reaches the File page when the page is shown: the memo
// lays out every line it takes, which for 100,000 lines costs more than opening the file and
// holds twice the file's size; opening such a file from the tree must not wait for it.
constexpr qsizetype kFileLinesShownAtOnce = 5000;

} // namespace

TTevMainForm::TTevMainForm(const QString &ExeName, QWidget *parent)
    : QMainWindow(parent)
    , FExeName(ExeName)
{
    // The widgets must exist before FormCreate, which reads them. The key filter sends the
    // window's key presses to FormKeyDown.
    CreateComponents();
    new KeyPreviewFilter(this, [this](QKeyEvent &event) { FormKeyDown(event); });
    FormCreate();
}

TTevMainForm::~TTevMainForm()
{
    // FormDestroy returns at once when it has already run or there is no app, so a second call
    // does nothing.
    FormDestroy();
}

TTevProject &TTevMainForm::Project() const
{
    // Dereferences FApp, so this is valid only while the app exists.
    return FApp->Project();
}

void TTevMainForm::FormCreate()
{
    // Runs once; any later call returns here.
    if (FCreated)
        return;
    FCreated = true;
    FPageCtrl->setCurrentIndex(0);
    // The app is created before any Project() call below, because Project() goes through it.
    FApp = std::make_unique<TTevApp>(nullptr, FExeName);
    connect(&FApp->Data(), &TTevDataModule::AfterConnect, this,
            &TTevMainForm::UpdateDatabaseStatus);
    connect(&FApp->Data(), &TTevDataModule::AfterDisconnect, this,
            &TTevMainForm::UpdateDatabaseStatus);
    connect(&Project(), &TTevProject::OnChange, this, &TTevMainForm::UpdateView);
    connect(&Project(), &TTevProject::OnStateChanged, this, &TTevMainForm::UpdateProjectState);
    connect(&Project(), &TTevProject::OnUnknownFile, this, &TTevMainForm::ProjectUnknownFile);
    connect(&Project(), &TTevProject::OnStaleWrite, this, &TTevMainForm::ProjectStaleWrite);
    connect(&Project(), &TTevProject::OnUnencodableText, this,
            &TTevMainForm::ProjectUnencodableText);
    connect(&Project(), &TTevProject::OnUnsavedChanges, this, &TTevMainForm::ProjectUnsavedChanges);
    BindDataSources();
    LoadLayout();
    UpdateTreeRoot();
    // A zero-delay timer defers the message until the event loop runs after construction. The
    // lambda checks FApp in case the app has been released by then.
    if (!FApp->FinishedAtStart().Ok())
        QTimer::singleShot(0, this, [this] {
            if (FApp)
                ShowFileProblems(QStringLiteral("These work sequences are older than their rows in "
                                                "the database: an Update Reference could not "
                                                "write them, and they cannot be written now "
                                                "either. Each is written when it is next opened, "
                                                "and is not opened until then."),
                                 {}, FApp->FinishedAtStart().Failed);
        });
    if (!FApp->UnsavedAtStart().Copied.isEmpty() || !FApp->UnsavedAtStart().Ok())
        QTimer::singleShot(0, this, [this] { ShowUnsavedAtStart(); });
    FCharsPage->ClearRecentCharImage();
    // The image point editor stays above the window and goes with it.
    FPreviewDlg = new TTevPreviewDlg(this);
    FPreviewDlg->SetApp(FApp.get());
    FPreviewDlg->SetDataSource(FDatSrcChars);
    FProjectPage->SetApp(FApp.get());
    FProjectPage->SetDataSources(FDatSrcProject, FDatSrcChars);
    FProjectPage->SetPreviewDlg(FPreviewDlg);
    FCharsPage->SetApp(FApp.get());
    FCharsPage->SetDataSources(FDatSrcProject, FDatSrcChars);
    FCharsPage->SetPreviewDlg(FPreviewDlg);
    FGridSQL->horizontalHeader()->setDefaultSectionSize(100);
    InitScripter();
    UpdateServiceTabs();
    UpdateView();
    TranslateForm();
    ShowDatabaseRepair();
    // Cleared only once the setup above is done; FormDestroy sets it again before its teardown.
    FUpdatingTree = false;
    // An error of the script's "FormCreate" is reported; the window goes on.
    try {
        CallScriptRoutine(QStringLiteral("FormCreate"), {ObjectToVariant(this)});
    } catch (...) {
        HandleCurrentException();
    }
}

void TTevMainForm::FormDestroy()
{
    if (FDestroyed || !FApp)
        return;
    FDestroyed = true;
    FUpdatingTree = true;
    // A failing script routine or layout store is reported; neither keeps the settings and the
    // connection file from being written.
    try {
        CallScriptRoutine(QStringLiteral("FormDestroy"), {ObjectToVariant(this)});
    } catch (...) {
        HandleCurrentException();
    }
    try {
        SaveLayout();
    } catch (...) {
        HandleCurrentException();
    }
    // The SQL result and the references query go first. Then the data sources are unbound and the
    // project's signals cut, all before FApp.reset frees the project they point into.
    CloseSQLResult();
    FQuReferences.reset();
    FDatSrcReferences->setDataSet(nullptr);
    UnbindDataSources();
    disconnect(&Project(), nullptr, this, nullptr);
    try {
        FApp->WriteSettings();
    } catch (...) {
        HandleCurrentException();
    }
    FApp.reset();
}

void TTevMainForm::closeEvent(QCloseEvent *event)
{
    // A declined or failed save question ignores the close. With no app, or after FormDestroy has
    // run, the window closes without asking.
    if (FApp && !FDestroyed && !ResolveChanges()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TTevMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The tree width is applied once, on the first show.
    if (!FShown) {
        FShown = true;
        ApplyTreeWidth();
    }
}

bool TTevMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // TreeEvent returning true consumes an event of the tree or its viewport; every other event
    // goes on to QMainWindow.
    if (watched == FPnlTree && event->type() == QEvent::Resize)
        PnlTreeResize();
    if (FTree && (watched == FTree || watched == FTree->viewport()) && TreeEvent(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TTevMainForm::FormKeyDown(QKeyEvent &Event)
{
    const Qt::KeyboardModifiers mods = Event.modifiers();
    // Ctrl+Shift+F12 toggles service mode. Only these two modifiers are tested, so other modifiers
    // may also be held.
    if (Event.key() == Qt::Key_F12 && mods.testFlag(Qt::ControlModifier) &&
        mods.testFlag(Qt::ShiftModifier))
        ToggleServiceMode();
}

void TTevMainForm::BindDataSources()
{
    FDatSrcProject->setDataSet(&Project().DataSetProject());
    FDatSrcChars->setDataSet(&Project().DataSetChars());
}

void TTevMainForm::UnbindDataSources()
{
    FDatSrcProject->setDataSet(nullptr);
    FDatSrcChars->setDataSet(nullptr);
}

void TTevMainForm::UpdateTreeRoot()
{
    // Without a database connection, the tree gets an empty root.
    const QString root = FApp->Data().Connected() ? FApp->Settings().SEQDir() : QString();
    // A folder that cannot become the current folder is reported; the tree stays empty.
    try {
        FTree->setRoot(root);
    } catch (...) {
        HandleCurrentException();
        // After a failed setRoot, the root is set to empty so that the tree shows nothing.
        FTree->setRoot(QString());
    }
    FTree->viewport()->update();
}

void TTevMainForm::TranslateForm()
{
    setWindowTitle(QStringLiteral("  Tevora"));
    UpdateDatabaseStatus();
}

void TTevMainForm::UpdateDatabaseStatus()
{
    TTevConnection *connection = FApp->Data().Database();
    const QString database = connection ? connection->param(QStringLiteral("Database")) : QString();
    const bool connected = FApp->Data().Connected();
    QString state = QStringLiteral("connected");
    // A lost connection shows as "connection lost". Any other disconnected state adds the open
    // failure, folded onto one line by simplified(); for example, a reason of "timeout\n" gives
    // "not connected: timeout".
    if (!connected && connection && connection->lost()) {
        state = QStringLiteral("connection lost");
    } else if (!connected) {
        state = QStringLiteral("not connected");
        const QString reason = connection ? connection->openFailure().simplified() : QString();
        if (!reason.isEmpty())
            state += QStringLiteral(": ") + reason;
    }
    FLDatabaseStatus->setText(QStringLiteral("Database: %1 (%2)").arg(database, state));
    // The tooltip repeats the full text, for when the label is too narrow to show all of it.
    FLDatabaseStatus->setToolTip(FLDatabaseStatus->text());
    // The LED is green while connected and red otherwise.
    FLEDDatabase->setBrushColor(colorFromValue(connected ? kColorSuccessGreen : clVYXCorpRed));
}

void TTevMainForm::ShowUnsavedAtStart()
{
    if (!FApp)
        return;
    const TFileReport &report = FApp->UnsavedAtStart();
    QStringList lines;
    if (!report.Copied.isEmpty())
        lines << QStringLiteral("Tevora ended before these new projects were saved. Their files "
                                "were written from the database:")
              << report.Copied;
    if (!report.Ok()) {
        // A blank line separates the two lists when both are shown.
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("Tevora ended before these new projects were saved, and their "
                                "files cannot be written from the database. It is tried again at "
                                "the next start:")
              << report.Failed;
    }
    KelShowMessage(lines.join(QLatin1Char('\n')));
}

void TTevMainForm::ShowDatabaseRepair()
{
    TTevConnection *connection = FApp->Data().Database();
    const QString report = connection ? connection->takeRepairReport() : QString();
    if (!report.isEmpty())
        KelShowMessage(report);
}

void TTevMainForm::UpdateView()
{
    TTevProject &project = Project();
    FLProjectName->setText(project.ProjectName());
    // The state text is cleared only for an empty project; otherwise UpdateProjectState sets it.
    if (project.Empty())
        FProjectPage->SetProjectState(QString(), palette().color(QPalette::WindowText));
    UpdateFileSymbol();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
    // Both generator labels get the disabled text colour on every update.
    for (QLabel *label : {FLGeneratedBy, static_cast<QLabel *>(FDBTextGenerator)}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, grey);
        label->setPalette(p);
    }
    FLGeneratedBy->setVisible(!project.Empty());
    UpdateEnabledStates();
    FProjectPage->UpdateProjectPage();
    FProjectPage->UpdateCoverImage();
    FCharsPage->UpdateCharImage();
    UpdateReferencesQuery();
    FCharsPage->FillFilterLists();
    UpdateFileText();
}

void TTevMainForm::UpdateFileSymbol()
{
    TTevProject &project = Project();
    QPixmap symbol(FFileSymbol->size());
    symbol.fill(Qt::transparent);
    if (!project.Empty()) {
        // The tree's pictures: the master symbol for ".seq", the gauge symbol for ".mseq".
        const char *name = "Tree Icons\\Tree Line negative";
        if (project.FileType() == TTevFileType::pftSEQ)
            name = "Tree Icons\\Ombrix";
        else if (project.FileType() == TTevFileType::pftMSEQ)
            name = "Tree Icons\\Kel dark_red";
        QPainter painter(&symbol);
        // Painted 24x24 at a 1-pixel inset. An empty project leaves the pixmap transparent.
        ImageCollection::icon(QString::fromLatin1(name)).paint(&painter, QRect(1, 1, 24, 24));
    }
    FFileSymbol->setPixmap(symbol);
    FFileSymbol->setToolTip(project.FileContextName());
}

void TTevMainForm::UpdateProjectState()
{
    const quint32 state = Project().ChangeState();
    // Green only when the state is 0; any other state shows its summary in orange.
    FProjectPage->SetProjectState(ChangeStateSummary(state),
                                  colorFromValue(state == 0 ? kColorSuccessGreen : clVYXOrange));
}

void TTevMainForm::ProjectUnknownFile(const QString &, const QString &, TTevFileType, bool *)
{
    // A work sequence without database row is shown, never imported.
}

void TTevMainForm::UpdateEnabledStates()
{
    TTevProject &project = Project();
    const bool inDB = project.ExistsInDatabase();
    FToolBtnNew->setEnabled(true);
    // Saving and characteristic editing need a database row, while export needs only a loaded
    // project.
    FFileSave1->setEnabled(inDB);
    const bool work = project.Generator() == QLatin1String(kGeneratorTevora);
    FToolBtnDelete->setEnabled(work);
    FFileDelete1->setEnabled(work);
    FToolBntExport->setEnabled(!project.Empty());
    FToolbarMasterFiles->setEnabled(true);
    FCharsPage->SetEditingEnabled(inDB);
    if (FPreviewDlg)
        FPreviewDlg->PnlTools()->setEnabled(inDB);
    UpdateReferencesButtons();
}

void TTevMainForm::ToggleServiceMode()
{
    FApp->SetServiceMode(!FApp->ServiceMode());
    UpdateServiceTabs();
}

void TTevMainForm::UpdateServiceTabs()
{
    const int sql = FPageCtrl->indexOf(FTabSQL);
    const bool visible = FApp->ServiceMode();
    FPageCtrl->setTabVisible(sql, visible);
    // When the SQL tab is hidden while it is current, the nearest visible tab to its left becomes
    // current. If there is none, the index stays.
    if (!visible && FPageCtrl->currentIndex() == sql) {
        for (int i = sql - 1; i >= 0; --i)
            if (FPageCtrl->isTabVisible(i)) {
                FPageCtrl->setCurrentIndex(i);
                break;
            }
    }
}

void TTevMainForm::LEDDatabaseMouseUp()
{
    TTevConnection *connection = FApp->Data().Database();
    if (!connection)
        return;
    // Only the value of the password line is masked: the same text elsewhere (a user name
    // equal to the password) stays readable.
    QStringList lines;
    const TStringList &params = connection->params();
    // Each line shows name=value, and a line without a name is shown as stored. A non-empty
    // Password value becomes five bullets, while an empty one stays empty.
    for (int i = 0; i < params.Count(); ++i) {
        const QString name = params.Names(i);
        QString value = params.ValueFromIndex(i);
        if (name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
            value = QString(5, QChar(0x2022));
        lines << (name.isEmpty() ? params.Strings(i) : name + QLatin1Char('=') + value);
    }
    KelShowMessage(lines.join(QLatin1Char('\n')));
}

void TTevMainForm::PageCtrlChange()
{
    // A deferred file text is filled in once its tab becomes current.
    if (FFileTextPending && FPageCtrl->currentWidget() == FTabSheet1)
        UpdateFileText();
    // On the first page, any widget of this window that has focus loses it.
    if (FPageCtrl->currentIndex() == 0 && QApplication::focusWidget() &&
        isAncestorOf(QApplication::focusWidget()))
        QApplication::focusWidget()->clearFocus();
}

void TTevMainForm::FileExit1Execute()
{
    close();
}

void TTevMainForm::MIFileExitClick()
{
    close();
}

void TTevMainForm::UpdateFileText()
{
    // Deferred only when the File tab is not current and the file has more than 5000 lines. For
    // example, a 6000-line file opened while another tab is current clears the memo and sets the
    // flag that PageCtrlChange reads.
    FFileTextPending = FPageCtrl->currentWidget() != FTabSheet1 &&
                       Project().FileLineCount() > kFileLinesShownAtOnce;
    if (FFileTextPending) {
        FMemoFile->clear();
        return;
    }
    QString text = Project().FileText();
    // CRLF line ends are turned into LF before the text goes into the memo.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    FMemoFile->setPlainText(text);
}

void TTevMainForm::RemoveClientBtnClick()
{
    KelConfirm(QStringLiteral("Remove entry?"));
}

void TTevMainForm::DBTextModCharCountClick()
{
    FPageCtrl->setCurrentWidget(FCharsPage);
}

void TTevMainForm::DeleteClientBtnClick()
{}

void TTevMainForm::DBTextStateClick()
{}

void TTevMainForm::ComboFileContextChange()
{}

} // namespace tev
