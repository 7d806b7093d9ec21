#include "drive.h"
#include "platform/crash/crashexception.h"
#include "platform/crash/throwtrace.h"
#include "platform/error.h"
#include "support/tempfolder.h"
#include "ui/dialogs/crashreportwindow.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/dialogs/vyxexceptiondlg.h"
#include "ui/kit/buttonpanel.h"
#include "ui/kit/speedbutton.h"
#include "ui/printers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tev {
namespace {

// Kept out of line so that it stays a stack frame of its own, whose name the report tests look
// for.
[[gnu::noinline]] void failWhileUpdatingReferences()
{
    throw Error(QStringLiteral("The master \"base.seq\" cannot be read.\n"
                               "Line 14 has 3 fields instead of 9.\n"
                               "The work sequence was left unchanged."));
}

CrashException thrownException()
{
    // Tracing is on only around this throw and is switched off again inside the catch. The report
    // is built there, while the exception is still the current one. The return after the try gives
    // an empty report and is reached only if nothing is thrown.
    setThrowTracing(true);
    try {
        failWhileUpdatingReferences();
    } catch (...) {
        CrashException exception(CrashReport::fromCurrentException());
        setThrowTracing(false);
        return exception;
    }
    return CrashException(CrashReport{});
}

// Puts a stand-in for xdg-email first on PATH; it records its arguments, NUL-separated.
class StandInMailClient
{
public:
    // Makes bin/xdg-email in the temporary folder and puts that folder before the old PATH, so
    // this script runs instead of an installed one. It also points report files at the same
    // folder. The destructor puts both back.
    StandInMailClient()
        : m_oldPath(qgetenv("PATH"))
    {
        QDir(m_folder.path()).mkdir(QStringLiteral("bin"));
        const QString script = m_folder.file(QStringLiteral("bin/xdg-email"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Each argument ends in a NUL byte, so that arguments holding spaces or the body's CR LF
        // line ends come back whole.
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" +
                   QFile::encodeName(argsFile()) + "\"\n");
        file.close();
        // The shell runs the script only if the owner may execute it.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_folder.file(QStringLiteral("bin"))) + ':' + m_oldPath);
        UiCrashReportFrontEnd::setReportFolder(m_folder.path());
    }
    ~StandInMailClient()
    {
        qputenv("PATH", m_oldPath);
        UiCrashReportFrontEnd::setReportFolder(QString());
    }
    QString argsFile() const { return m_folder.file(QStringLiteral("args")); }
    QStringList arguments() const
    {
        QFile file(argsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The NUL after the last argument leaves an empty last piece, which is removed: "a\0b\0"
        // gives "a", "b" and "" and then just "a" and "b". A missing file gives an empty list.
        QStringList args = QString::fromUtf8(file.readAll()).split(QLatin1Char('\0'));
        args.removeLast();
        return args;
    }

private:
    test::TempFolder m_folder;
    QByteArray m_oldPath;
};

TEST(ExceptionDialog, OkReturnsTrue)
{
    CrashException exception = thrownException();
    test::DriveDialogs drive([](QDialog &dialog) {
        auto &dlg = static_cast<TVYXExceptionDlg &>(dialog);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Error"));
        // Only OK gives true, while the close cases below all give false.
        QTest::mouseClick(dlg.okBtn(), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowExceptionDialog(exception));
}

struct CloseCase
{
    const char *name;
    std::function<void(TVYXExceptionDlg &)> act;
    // What drive.stillVisible() must report once act has run: Escape and Return leave the dialog
    // open, and only the close box shuts it.
    bool staysOpen;
};

class ExceptionDialogClosing : public ::testing::TestWithParam<CloseCase>
{
};

TEST_P(ExceptionDialogClosing, AnyWayButOkReturnsFalse)
{
    CrashException exception = thrownException();
    test::DriveDialogs drive(
        [](QDialog &dialog) { GetParam().act(static_cast<TVYXExceptionDlg &>(dialog)); });
    EXPECT_FALSE(ShowExceptionDialog(exception));
    EXPECT_EQ(drive.stillVisible(), GetParam().staysOpen);
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, ExceptionDialogClosing,
    ::testing::Values(CloseCase{"CloseBox", [](TVYXExceptionDlg &d) { d.close(); }, false},
                      CloseCase{"EscapeHasNoMeaning",
                                [](TVYXExceptionDlg &d) { QTest::keyClick(&d, Qt::Key_Escape); },
                                true},
                      CloseCase{"EnterHasNoMeaning",
                                [](TVYXExceptionDlg &d) { QTest::keyClick(&d, Qt::Key_Return); },
                                true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExceptionDialog, LayoutWrapsASeveralLineMessage)
{
    CrashException exception = thrownException();
    test::DriveDialogs drive([&](QDialog &dialog) {
        auto &dlg = static_cast<TVYXExceptionDlg &>(dialog);
        QLabel *label = dlg.msgLabel();
        EXPECT_EQ(label->text(), exception.ExceptMessage());
        EXPECT_TRUE(label->wordWrap());
        // The box keeps its width and grows from its 120 pixels to the message's height.
        const int text = label->heightForWidth(398);
        // The three-line message must need about three font lines, one pixel less at most.
        EXPECT_GE(text, 3 * label->fontMetrics().height() - 1);
        // The height is 10 pixels of margin above and below the text plus 40 for the button panel,
        // and never less than 120. A 51-pixel text gives max(120, 111) = 120, so the scroll area
        // is 60 high.
        const int height = std::max(120, text + 20 + 40);
        EXPECT_EQ(dlg.size(), QSize(418, height));
        EXPECT_EQ(dlg.msgScroll()->geometry(), QRect(10, 10, 398, height - 60));
        EXPECT_EQ(label->geometry(), QRect(0, 0, 398, height - 60));
        EXPECT_EQ(dlg.panel()->geometry(), QRect(0, height - 40, 418, 40));
        // Buttons line up from the right with gaps of 10: OK ends at 338 + 75 = 413, Send Report
        // at 228 + 100 = 328, and Details at 143 + 75 = 218.
        EXPECT_EQ(dlg.okBtn()->geometry(), QRect(338, 5, 75, 30));
        EXPECT_EQ(dlg.sendBtn()->geometry(), QRect(228, 5, 100, 30));
        EXPECT_EQ(dlg.detailsBtn()->geometry(), QRect(143, 5, 75, 30));
        EXPECT_EQ(dlg.sendBtn()->text(), QStringLiteral("Send Report"));
        EXPECT_EQ(dlg.detailsBtn()->text(), QStringLiteral("Details..."));
        dlg.close();
    });
    ShowExceptionDialog(exception);
}

TEST(ExceptionDialog, DetailsShowsTheFullReportAboveTheStillOpenDialog)
{
    CrashException exception = thrownException();
    QString shownReport;
    bool errorDialogOpenBeneath = false;
    TVYXExceptionDlg *errorDialog = nullptr;
    test::DriveDialogs drive([&](QDialog &dialog) {
        // The report window is shown while the Details click is handled, so this branch runs
        // inside the outer call and can see whether the error dialog is still shown beneath it.
        if (auto *report = qobject_cast<CrashReportWindow *>(&dialog)) {
            shownReport = report->reportMemo()->toPlainText();
            errorDialogOpenBeneath = errorDialog && errorDialog->isVisible();
            QTest::mouseClick(report->closeBtn(), Qt::LeftButton);
            return;
        }
        // The first call is for the error dialog. It is kept so that the nested call for the
        // report window can check it.
        errorDialog = static_cast<TVYXExceptionDlg *>(&dialog);
        QTest::mouseClick(errorDialog->detailsBtn(), Qt::LeftButton);
        EXPECT_TRUE(errorDialog->isVisible());
        QTest::mouseClick(errorDialog->okBtn(), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowExceptionDialog(exception));
    // One call for the error dialog and one for the report window.
    EXPECT_EQ(drive.runs(), 2);
    EXPECT_TRUE(errorDialogOpenBeneath);
    EXPECT_TRUE(exception.AutoShowBugReport);
    EXPECT_TRUE(shownReport.contains(QLatin1String("failWhileUpdatingReferences")))
        << shownReport.toStdString();
    EXPECT_TRUE(shownReport.contains(QLatin1String("Line 14 has 3 fields instead of 9.")));
    EXPECT_TRUE(shownReport.contains(QLatin1String("tev::Error")));
}

TEST(ExceptionDialog, SendReportHandsTheReportToTheMailClient)
{
    StandInMailClient mailClient;
    CrashException exception = thrownException();
    bool openAfterSend = false;
    test::DriveDialogs drive([&](QDialog &dialog) {
        auto &dlg = static_cast<TVYXExceptionDlg &>(dialog);
        QTest::mouseClick(dlg.sendBtn(), Qt::LeftButton);
        openAfterSend = dlg.isVisible();
        QTest::mouseClick(dlg.okBtn(), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowExceptionDialog(exception));
    EXPECT_TRUE(openAfterSend);

    const QStringList args = mailClient.arguments();
    // Nine arguments are expected: --utf8, --subject and its text, --body and its text, --attach
    // and a path, and --to and the address. So index 6 is the attachment.
    ASSERT_EQ(args.size(), 9) << args.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(args.mid(0, 3), (QStringList{"--utf8", "--subject", "Tevora: bug report"}));
    EXPECT_EQ(args[3], QStringLiteral("--body"));
    EXPECT_EQ(args[4], QStringLiteral("Dear Vyx support team,\r\n\r\nAn error occurred in Tevora."
                                      "\r\nPlease find bug report attached.\r\n\r\n"));
    EXPECT_EQ(args[5], QStringLiteral("--attach"));
    EXPECT_EQ(args.mid(7), (QStringList{"--to", QString::fromLatin1(kSupportMailAddress)}));

    QFile attachment(args[6]);
    ASSERT_TRUE(attachment.open(QIODevice::ReadOnly)) << args[6].toStdString();
    const QString report = QString::fromUtf8(attachment.readAll());
    // The attached file must hold the report text exactly, not just the function name.
    EXPECT_EQ(report, exception.BugReport());
    EXPECT_TRUE(report.contains(QLatin1String("failWhileUpdatingReferences")));
    EXPECT_EQ(exception.MailSubject, QStringLiteral("Tevora: bug report"));
    EXPECT_TRUE(exception.MailViaMapi);
}

// A report that cannot be handed to a mail client is no silent click: the user is told why, and
// the error dialog stays open.
TEST(ExceptionDialog, AFailedSendReportTellsTheUserWhy)
{
    struct Case
    {
        const char *name;
        std::function<void(StandInMailClient &)> breakIt;
        // A piece of text the failure message must contain, naming the cause.
        QString reason;
    };
    const QString missingFolder = QDir::temp().filePath(QStringLiteral("tevora-no-such-folder/x"));
    const Case cases[] = {
        {"no mail client", [](StandInMailClient &) { qputenv("PATH", "/nonexistent"); },
         QStringLiteral("mail client")},
        {"the report file cannot be written",
         [&](StandInMailClient &) { UiCrashReportFrontEnd::setReportFolder(missingFolder); },
         missingFolder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandInMailClient mailClient;
        QFile::remove(mailClient.argsFile());
        const QByteArray path = qgetenv("PATH");
        c.breakIt(mailClient);
        CrashException exception = thrownException();
        QStringList messages;
        bool openBeneath = false;
        TVYXExceptionDlg *errorDialog = nullptr;
        test::DriveDialogs drive([&](QDialog &dialog) {
            // The failure message opens while Send Report is being handled, so the error dialog
            // should still be visible beneath it. Return closes the message so that the outer
            // handler can go on.
            if (auto *box = qobject_cast<TKelMsgDlg *>(&dialog)) {
                messages << box->msgLabel()->text();
                openBeneath = errorDialog && errorDialog->isVisible();
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            errorDialog = static_cast<TVYXExceptionDlg *>(&dialog);
            QTest::mouseClick(errorDialog->sendBtn(), Qt::LeftButton);
            EXPECT_TRUE(errorDialog->isVisible());
            QTest::mouseClick(errorDialog->okBtn(), Qt::LeftButton);
        });
        EXPECT_TRUE(ShowExceptionDialog(exception));
        qputenv("PATH", path);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QLatin1String("could not be sent")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.reason)) << messages[0].toStdString();
        EXPECT_TRUE(openBeneath);
        EXPECT_FALSE(QFile::exists(mailClient.argsFile())) << "nothing was handed off";
        EXPECT_FALSE(exception.MailError.isEmpty());
    }
}

TEST(ExceptionDialog, SendBugReportWithoutAFrontEndSaysSo)
{
    CrashReportFrontEnd *installed = crashReportFrontEnd();
    // With no front end installed, sending must fail and say why. The installed front end is put
    // back afterwards, since later tests use it.
    setCrashReportFrontEnd(nullptr);
    CrashException exception = thrownException();
    EXPECT_FALSE(exception.SendBugReport());
    EXPECT_FALSE(exception.MailError.isEmpty());
    setCrashReportFrontEnd(installed);
}

} // namespace
} // namespace tev
