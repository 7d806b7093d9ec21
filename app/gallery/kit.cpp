// Scenes of the UI kit: message and input boxes, the base dialog, progress, the error dialog,
// the directory tree and the icon sheet.

#include "gallery.h"

#include "platform/crash/crashexception.h"
#include "platform/crash/exceptionhandlers.h"
#include "platform/error.h"
#include "ui/controls/vyxdirectorytreeview.h"
#include "ui/dialogs/crashreportwindow.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/dialogs/vyxcustomdlg.h"
#include "ui/dialogs/vyxexceptiondlg.h"
#include "ui/dialogs/vyxinputdlg.h"
#include "ui/dialogs/vyxprogressdlg.h"
#include "ui/images/keldmimages.h"
#include "ui/kit/colors.h"
#include "ui/kit/speedbutton.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace tev;
using tev::gallery::Gallery;

// An object whose event handler fails, as a handler of the program would: the exception leaves
// the handler and reaches the application's guard.
class FailingReader : public QObject
{
public:
    // Kept out of line so that a frame of its own, with its name, is on the stack when it throws;
    // errorDialog checks the report for that name.
    [[gnu::noinline]] static void readRoutineTable()
    {
        throw Error(QStringLiteral("Cannot read line 12 of \"shaft 1.seq\".\n"
                                   "The line has 3 fields instead of 9; the file was left "
                                   "unchanged."));
    }

protected:
    // Only QEvent::User throws, before the base call is reached; every other event goes to
    // QObject::event.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            readRoutineTable();
        return QObject::event(event);
    }
};

// A database's lost connection as the program words it: several wrapped lines and the
// engine's own below.
QString connectionLostText()
{
    // Shared by the message box scene and the long error dialog scene.
    return QStringLiteral("The connection to the database was lost: the server did not answer "
                          "within 35 seconds. What was being saved may not have been stored; "
                          "nothing in memory is lost, and the next database operation connects "
                          "again.\nUnable to complete network request to host \"db-host\". "
                          "Error reading data from the connection.\n(select * from PROJECTS "
                          "where FILENAME = :FILENAME)");
}

void messageBoxes(Gallery &g)
{
    g.modal(QStringLiteral("message-connection-lost"), mrOk,
            [] { KelShowMessage(connectionLostText()); });
    // Each modal scene is passed the result its dialog is to end with.
    g.modal(QStringLiteral("message-one-line"), mrYes, [] {
        KelMessageDlg(QStringLiteral("Save the changes to \"shaft 1.seq\"?"),
                      buttonSet({mbYes, mbNo}), QString());
    });
    g.modal(QStringLiteral("message-multi-line"), mrOk, [] {
        KelMessageDlg(QStringLiteral("The master sequence \"base.seq\" has changed since the work "
                                     "sequences were made from it. Every work sequence that "
                                     "depends on it will be updated and written again.\n\n"
                                     "Go on?"),
                      buttonSet({mbOK, mbCancel}), QStringLiteral("Warning"));
    });
    g.modal(QStringLiteral("message-long-path"), mrOk, [] {
        KelShowMessage(QStringLiteral("The project could not be saved.\n\nI/O error during "
                                      "\"open\" operation for file \"/home/user/Documents/"
                                      "Kelmetra/SEQ/Production/Line-3/Station-12/"
                                      "HousingFinalInspection/Tevora.fdb\""));
    });
    g.modal(QStringLiteral("message-very-long"), mrOk, [] {
        QStringList lines{QStringLiteral("Some files of the new project could not be copied."),
                          QString(), QStringLiteral("Failed:")};
        // Sixty failure lines, numbered 1 to 60, make this message far taller than the others.
        for (int i = 1; i <= 60; ++i)
            lines << QStringLiteral("PART%1.TEM: not found in \"Masters\"").arg(i);
        KelShowMessage(lines.join(QLatin1Char('\n')));
    });
}

void inputBoxes(Gallery &g)
{
    g.modal(QStringLiteral("input-edit"), mrOk, [] {
        QString value = QStringLiteral("Line 4 gauge");
        // The two queries differ in their last argument and in the value, whose second one has a
        // line break; their scenes are named edit and memo.
        VyxInputQuery(QString(), QStringLiteral("Project name"), value, 25);
    });
    g.modal(QStringLiteral("input-memo"), mrOk, [] {
        QString value = QStringLiteral("Measured on the second shift.\nProbe changed at 14:20.");
        VyxInputQuery(QString(), QStringLiteral("Remarks"), value, 400);
    });
}

void baseDialog(Gallery &g)
{
    // The dialog is saved without being run modally; its own controls go into body(), on which the
    // layout is built.
    TvyxCustomDlg dialog;
    auto *layout = new QVBoxLayout(dialog.body());
    layout->addWidget(new QLabel(QStringLiteral("A dialog derived from the base dialog puts its "
                                                "own controls here."),
                                 dialog.body()));
    layout->addStretch();
    dialog.resize(400, 200);
    g.save(dialog, QStringLiteral("base-dialog"));
}

void progress(Gallery &g)
{
    // Three ShowProgress calls without HideProgress between them give the three-bar picture: the
    // first bar, from 1 to 12, is stepped seven times; the second, 0 to 4, once; the third, 0 to
    // 100 in steps of 25, is set to 75.
    ShowProgress(1, 12, 1, QStringLiteral("Preparing..."));
    for (int i = 0; i < 7; ++i)
        StepProgress(QStringLiteral("/data/Sequences/Line 1/shaft %1.seq").arg(i + 1), -1);
    ShowProgress(0, 4, 1, QStringLiteral("Copying dependency files"));
    StepProgress(QStringLiteral("fixture.kelb"), -1);
    ShowProgress(0, 100, 25, QStringLiteral("Writing the work sequence"));
    progressDialog()->SetPosition(75, QStringLiteral("Writing the work sequence"), -1);
    g.save(*progressDialog(), QStringLiteral("progress-three-bars"));
    // The marquee picture reuses the same progress dialog; HideProgress then ends this run before
    // the next starts.
    progressDialog()->InitMarquee(QStringLiteral("Waiting for the database"));
    g.save(*progressDialog(), QStringLiteral("progress-marquee"));
    HideProgress();
    // An operation that cannot stop half-way offers no Cancel.
    ShowProgress(1, 3, 1, QStringLiteral("Preparing..."), false);
    StepProgress(QStringLiteral("/data/Sequences/Work/Line 3.seq"), -1);
    g.save(*progressDialog(), QStringLiteral("progress-without-cancel"));
    HideProgress();
}

void errorDialog(Gallery &g)
{
    bool reached = false;
    // The handler saves the bug report to the gallery folder, then runs the exception dialog with
    // a runner, and marks the exception handled.
    RegisterExceptionHandler([&](CrashException &exception, bool &handled) {
        reached = true;
        if (!exception.BugReport().contains(QLatin1String("readRoutineTable")))
            g.fail("the report does not name the throwing function");
        QFile report(QDir(g.folder()).filePath(QStringLiteral("error-report.txt")));
        if (report.open(QIODevice::WriteOnly))
            report.write(exception.BugReport().toUtf8());
        ModalRunnerGuard guard([&](QDialog &dialog) {
            // One runner sees both dialogs: the exception dialog comes first and its Details
            // button opens the crash report window, which the cast picks out and closes with
            // mrClose.
            if (auto *window = qobject_cast<CrashReportWindow *>(&dialog)) {
                g.save(*window, QStringLiteral("error-details"));
                return int(mrClose);
            }
            g.save(dialog, QStringLiteral("error-dialog"));
            static_cast<TVYXExceptionDlg &>(dialog).DetailsBtnClick();
            return int(mrOk);
        });
        ShowExceptionDialog(exception);
        handled = true;
    });
    FailingReader reader;
    QEvent event(QEvent::User);
    // The event throws from readRoutineTable; reached records that the registered handler ran.
    QApplication::sendEvent(&reader, &event);
    // Cleared straight away because the handler captures this function's locals by reference and
    // must not run after they are gone.
    clearExceptionHandlers();
    if (!reached)
        g.fail("the exception did not reach the handler");
}

// The error dialog grows with a message of several lines.
void errorDialogLongMessage(Gallery &g)
{
    try {
        throw Error(connectionLostText());
    } catch (const Error &) {
        // Built inside the catch block, while the Error is still the exception being handled.
        CrashException exception(CrashReport::fromCurrentException());
        g.modal(QStringLiteral("error-connection-lost"), mrOk,
                [&exception] { ShowExceptionDialog(exception); });
    }
}

void directoryTree(Gallery &g)
{
    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tree = new TvyxDirectoryTreeView(&frame);
    layout->addWidget(tree);
    // The wildcard keeps files whose names end in "seq".
    tree->setFileMask(QStringLiteral("*seq"));
    tree->setShowFiles(true);
    // Three state images, the first an empty icon.
    tree->setStateImages({QIcon(),
                          ImageCollection::icon(QStringLiteral("Tree Icons\\Kel dark_red")),
                          ImageCollection::icon(QStringLiteral("Tree Icons\\Ombrix"))});
    // setRoot may change the current directory; the previous one is restored so later scenes
    // resolve relative paths as before.
    const QString current = QDir::currentPath();
    tree->setRoot(QDir(g.treeFolder()).absolutePath());
    QDir::setCurrent(current);
    // FindNode is called for each path for its effect on the tree.
    for (const char *path : {"A", "A/B/C", "Lines/Line 1"})
        tree->FindNode(QString::fromLatin1(path));
    frame.resize(340, 380);
    g.save(frame, QStringLiteral("directory-tree"));
}

void icons(Gallery &g)
{
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette p = sheet.palette();
    // The sheet fills its background with the button panel colour, so the glyphs are seen on it.
    p.setColor(QPalette::Window, colorFromValue(kColorButtonPanel));
    sheet.setPalette(p);
    auto *grid = new QGridLayout(&sheet);
    for (int i = 0; i < ImageCollection::count(); ++i) {
        auto *button = new SpeedButton(&sheet);
        button->setFixedSize(40, 40);
        button->setGlyph(ImageCollection::pixmap(ImageCollection::name(i), 32));
        button->setToolTip(ImageCollection::name(i));
        // Five buttons a row: image 12 goes to row 12 / 5 = 2, column 12 % 5 = 2.
        grid->addWidget(button, i / 5, i % 5);
    }
    g.save(sheet, QStringLiteral("icons"));
}

} // namespace

TEVORA_GALLERY_SCENE("10-kit-message-boxes", messageBoxes);
TEVORA_GALLERY_SCENE("11-kit-input-boxes", inputBoxes);
TEVORA_GALLERY_SCENE("12-kit-base-dialog", baseDialog);
TEVORA_GALLERY_SCENE("13-kit-progress", progress);
TEVORA_GALLERY_SCENE("14-kit-error-dialog", errorDialog);
TEVORA_GALLERY_SCENE("14a-kit-error-long-message", errorDialogLongMessage);
TEVORA_GALLERY_SCENE("15-kit-directory-tree", directoryTree);
TEVORA_GALLERY_SCENE("16-kit-icons", icons);
