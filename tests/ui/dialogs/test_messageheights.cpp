// Long messages in the message box and the error dialog: every line lies inside the box, above
// its buttons, in a box that fits a laptop's screen (1366 x 768) and a small one (1024 x 600).

#include "drive.h"
#include "platform/crash/crashexception.h"
#include "platform/error.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/dialogs/vyxexceptiondlg.h"
#include "ui/kit/buttonpanel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace tev {
namespace {

// The smallest screen the program is made for, less a title bar.
constexpr int kSmallScreenHeight = 600;
constexpr int kTitleBarHeight = 40;

struct LongMessage
{
    const char *name;
    QString text;
};

std::vector<LongMessage> longMessages()
{
    QStringList files;
    for (int i = 1; i <= 60; ++i)
        files << QStringLiteral("Work/Cell %1/Line.seq: not found").arg(i);
    return {
        {"connection lost",
         QStringLiteral("The connection to the database was lost: the server did not answer "
                        "within 35 seconds. What was being saved may not have been stored; "
                        "nothing in memory is lost, and the next database operation connects "
                        "again.\nUnable to complete network request to host \"db-host\". Error "
                        "reading data from the connection.\n(select * from PROJECTS where "
                        "FILENAME = :FILENAME)")},
        {"lock wait given up",
         QStringLiteral("The database waited more than 30 seconds for data that another user's "
                        "change holds, and gave up. Nothing of this write was stored; try "
                        "again.\nlock time-out on wait transaction deadlock update conflicts with "
                        "concurrent update concurrent transaction number is 1234\n(update "
                        "PROJECTS set PROJECTNAME = :PROJECTNAME where PROJECTID = :PROJECTID)")},
        {"a path wider than the box",
         QStringLiteral("I/O error during \"open\" operation for file \"/home/user/Documents/"
                        "Kelmetra/SEQ/Production/Line-3/Station-12/HousingFinalInspection/"
                        "VeryLongFolderNameVeryLongFolderName/Tevora.fdb\"\nError while trying "
                        "to open file")},
        {"sixty files", files.join(QLatin1Char('\n'))},
    };
}

// Whether a band of the picture holds anything but its top-left pixel's colour.
bool hasInk(const QImage &picture, const QRect &band)
{
    const QRgb background = picture.pixel(band.topLeft());
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (picture.pixel(x, y) != background)
                return true;
    return false;
}

// The label shows its whole text: as tall as the text, and either inside the box above the
// buttons (its last line drawn there) or in a scroll area that reaches its end.
void expectWholeText(QWidget &box, QLabel &label, QWidget &panel)
{
    box.show();
    QApplication::processEvents();
    EXPECT_LE(box.height() + kTitleBarHeight, kSmallScreenHeight);
    EXPECT_GE(label.height(), label.heightForWidth(label.width()));
    const QRect inBox(label.mapTo(&box, QPoint(0, 0)), label.size());
    for (QWidget *w = label.parentWidget(); w && w != &box; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            if (scroll->verticalScrollBar()->maximum() > 0) {
                EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
                EXPECT_EQ(scroll->verticalScrollBar()->maximum(),
                          label.height() - scroll->viewport()->height());
                return;
            }
        }
    }
    EXPECT_TRUE(box.rect().contains(inBox));
    EXPECT_LE(inBox.bottom(), panel.geometry().top());
    const int line = label.fontMetrics().height();
    const QImage shown = box.grab().toImage();
    EXPECT_TRUE(hasInk(shown, QRect(inBox.left(), inBox.bottom() - line + 1, inBox.width(), line)))
        << "the last line is drawn";
}

TEST(LongMessages, EveryLineShowsInTheMessageBox)
{
    for (const LongMessage &message : longMessages()) {
        SCOPED_TRACE(message.name);
        test::DriveDialogs drive([](QDialog &dialog) {
            auto &box = static_cast<TKelMsgDlg &>(dialog);
            expectWholeText(box, *box.msgLabel(), *box.panel());
        });
        KelShowMessage(message.text);
        EXPECT_EQ(drive.runs(), 1);
    }
}

TEST(LongMessages, EveryLineShowsInTheErrorDialog)
{
    for (const LongMessage &message : longMessages()) {
        SCOPED_TRACE(message.name);
        test::DriveDialogs drive([](QDialog &dialog) {
            auto &box = static_cast<TVYXExceptionDlg &>(dialog);
            EXPECT_EQ(box.width(), 418);
            expectWholeText(box, *box.msgLabel(), *box.panel());
        });
        try {
            throw Error(message.text);
        } catch (const Error &) {
            CrashException exception(CrashReport::fromCurrentException());
            ShowExceptionDialog(exception);
        }
        EXPECT_EQ(drive.runs(), 1);
    }
}

} // namespace
} // namespace tev
