/*
 * Tests the one global progress window that ShowProgress opens and HideProgress frees, together
 * with the stepping and finishing calls of TVYXProgressDlg. Each ShowProgress adds a bar with its
 * caption and returns the bar's index. -1 addresses the newest bar. The tests cover a cancel that
 * stops all later steps until the window is freed, the Cancel panel and the window's height,
 * marquee bars stepped by a timer, and bar indexes that are freed and used again. Since the window
 * is global, each fixture hides it before and after a test.
 */
#include "ui/dialogs/vyxprogressdlg.h"
#include "ui/keys.h"
#include "ui/kit/buttonpanel.h"
#include "ui/kit/mainform.h"
#include "ui/kit/progressbar.h"
#include "ui/kit/speedbutton.h"
#include "ui/printers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tev {
namespace {

// Every test starts and ends without a global progress window.
class Progress : public ::testing::Test
{
protected:
    void SetUp() override { HideProgress(); }
    // A window left over by one test would otherwise change bar indexes and cancel state in the
    // next.
    void TearDown() override { HideProgress(); }
};

TEST_F(Progress, FiveStepsThroughOneBar)
{
    EXPECT_EQ(ShowProgress(1, 5, 1, QStringLiteral("Preparing...")), 0);
    TVYXProgressDlg *dialog = progressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->GetLabel(0)->text(), QStringLiteral("Preparing..."));
    for (int i = 1; i <= 5; ++i) {
        const QString file = QStringLiteral("/seq/work%1.seq").arg(i);
        EXPECT_TRUE(StepProgress(file, -1)) << i;
        EXPECT_EQ(dialog->GetLabel(0)->text(), file);
        // Each step moves the newest bar by 1 and shows the file as its caption, so after step i
        // the position is i.
        EXPECT_EQ(dialog->GetBar(0)->position(), i);
    }
    EXPECT_EQ(dialog->BarCount(), 1);
    EXPECT_EQ(dialog->GetBar(0)->value(), 5); // a full bar after the last step
    EXPECT_TRUE(dialog->pnlBottom()->isVisible());
    // 316 + 80 = 396, which leaves 10 pixels to the right edge of the 406-pixel-wide window.
    EXPECT_EQ(dialog->cancelBtn()->geometry(), QRect(316, 5, 80, 35));
}

// The three ways of cancelling, each tried by the test below.
enum class CancelBy { Button, CancelKey, CtrlBreak };

class ProgressCancel : public ::testing::TestWithParam<CancelBy>
{
protected:
    void SetUp() override { HideProgress(); }
    void TearDown() override { HideProgress(); }
};

TEST_P(ProgressCancel, LatchesUntilTheWindowIsFreed)
{
    ShowProgress(1, 5, 1, QStringLiteral("Preparing..."));
    TVYXProgressDlg *dialog = progressDialog();
    EXPECT_TRUE(StepProgress(QStringLiteral("a.seq"), -1));
    EXPECT_TRUE(StepProgress(QStringLiteral("b.seq"), -1));
    switch (GetParam()) {
    case CancelBy::Button:
        QTest::mouseClick(dialog->cancelBtn(), Qt::LeftButton);
        break;
    case CancelBy::CancelKey:
        // Sent to a bar, not to the dialog, so the key is checked as arriving at a child widget.
        test::pressKey(dialog->GetBar(0), Qt::Key_Cancel);
        break;
    case CancelBy::CtrlBreak:
        test::pressKey(dialog, Qt::Key_Pause, Qt::ControlModifier);
        break;
    }
    EXPECT_TRUE(dialog->isHidden());
    // Once cancelled, steps give false and change nothing: the caption stays "b.seq" and the
    // position stays 2.
    EXPECT_FALSE(StepProgress(QStringLiteral("c.seq"), -1));
    EXPECT_EQ(dialog->GetLabel(0)->text(), QStringLiteral("b.seq"));
    EXPECT_EQ(dialog->GetBar(0)->position(), 2);
    EXPECT_FALSE(dialog->SetPosition(4, QStringLiteral("d"), 0));
    EXPECT_EQ(dialog->BarCount(), 1); // the bars stay until the window goes

    HideProgress();
    EXPECT_EQ(progressDialog(), nullptr);
    // The cancel belonged to the freed window, so a new one starts out uncancelled and steps
    // again.
    ShowProgress(1, 3, 1, QStringLiteral("Again"));
    EXPECT_FALSE(progressDialog()->cancelled());
    EXPECT_TRUE(StepProgress(QStringLiteral("e.seq"), -1));
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressCancel,
                         ::testing::Values(CancelBy::Button, CancelBy::CancelKey,
                                           CancelBy::CtrlBreak));

// An operation that cannot stop half-way: no Cancel from the first moment, a window without the
// button panel, and the Cancel key stops nothing.
TEST_F(Progress, AWindowWithoutCancelOffersNone)
{
    bool panelAtFirstShow = true;
    // This runs only when ShowProgress processes events while it shows the window, so it sees the
    // panel before anything later can change it. If it never ran, the flag would stay true and the
    // check below would fail.
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        if (TVYXProgressDlg *dialog = progressDialog())
            panelAtFirstShow = dialog->pnlBottom()->isVisible();
    });
    ShowProgress(1, 3, 1, QStringLiteral("Preparing..."), false);
    TVYXProgressDlg *dialog = progressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(panelAtFirstShow);
    EXPECT_FALSE(dialog->Cancelable());
    EXPECT_FALSE(dialog->pnlBottom()->isVisible());
    // The bottom of the last bar plus 5 pixels and no panel. The window with a panel below is 45
    // pixels taller.
    EXPECT_EQ(dialog->height(), dialog->GetBar(0)->geometry().bottom() + 1 + 5);
    test::pressKey(dialog, Qt::Key_Cancel);
    test::pressKey(dialog, Qt::Key_Pause, Qt::ControlModifier);
    EXPECT_FALSE(dialog->cancelled());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(StepProgress(QStringLiteral("a.seq"), -1));
    // A second operation inside it keeps the window as it is.
    ShowProgress(0, 2, 1, QStringLiteral("Inner"));
    EXPECT_FALSE(dialog->pnlBottom()->isVisible());
}

TEST_F(Progress, EscapeDoesNotCancel)
{
    ShowProgress(0, 10, 1, QStringLiteral("Working"));
    // Only the Cancel button, the Cancel key and Ctrl+Break cancel, as the test above shows.
    test::pressKey(progressDialog(), Qt::Key_Escape);
    EXPECT_FALSE(progressDialog()->cancelled());
    EXPECT_TRUE(StepProgress(QStringLiteral("x"), -1));
}

TEST_F(Progress, TwoShowsStackTwoBarsAndMinusOneIsTheNewest)
{
    EXPECT_EQ(ShowProgress(0, 10, 1, QStringLiteral("Outer")), 0);
    EXPECT_EQ(ShowProgress(0, 4, 2, QStringLiteral("Inner")), 1);
    TVYXProgressDlg *dialog = progressDialog();
    ASSERT_EQ(dialog->BarCount(), 2);
    QLabel *l0 = dialog->GetLabel(0);
    QLabel *l1 = dialog->GetLabel(1);
    ProgressBar *b0 = dialog->GetBar(0);
    ProgressBar *b1 = dialog->GetBar(1);
    ASSERT_TRUE(l0 && l1 && b0 && b1);
    EXPECT_EQ(dialog->findChild<ProgressBar *>(QStringLiteral("ProgressBar1")), b1);
    EXPECT_LT(l0->y(), b0->y());
    EXPECT_LT(b0->y(), l1->y());
    EXPECT_LT(l1->y(), b1->y());
    // The bar starts 11 pixels below its label and is 406 - 20 = 386 wide.
    EXPECT_EQ(b0->geometry(), QRect(10, l0->geometry().bottom() + 11, 386, 25));
    EXPECT_EQ(dialog->height(), b1->geometry().bottom() + 1 + 5 + 45);

    EXPECT_TRUE(StepProgress(QStringLiteral("inner step"), -1));
    // -1 addresses the newest bar, and its step of 2 moves it from 0 to 2. The outer bar and
    // caption stay as they were.
    EXPECT_EQ(b1->position(), 2);
    EXPECT_EQ(l1->text(), QStringLiteral("inner step"));
    EXPECT_EQ(b0->position(), 0);
    EXPECT_EQ(l0->text(), QStringLiteral("Outer"));
}

// The step family on two bars: bar 0 steps by 2 up to 10, bar 1 by 10 up to 100.
struct StepCase
{
    const char *name;
    std::function<bool(TVYXProgressDlg &)> op;
    bool expected;
    // Positions and captions of bars 0 and 1 after op has run.
    int position0, position1;
    const char *caption0, *caption1;
};

class ProgressSteps : public ::testing::TestWithParam<StepCase>
{
protected:
    void TearDown() override { HideProgress(); }
};

TEST_P(ProgressSteps, ChangeTheAddressedBarOnly)
{
    const StepCase &c = GetParam();
    HideProgress();
    ShowProgress(0, 10, 2, QStringLiteral("zero"));
    ShowProgress(0, 100, 10, QStringLiteral("one"));
    TVYXProgressDlg &dialog = *progressDialog();
    bool delivered = false;
    // Fires only if the step call processes pending events, so each case also checks that.
    QTimer::singleShot(0, &dialog, [&delivered] { delivered = true; });
    EXPECT_EQ(c.op(dialog), c.expected);
    EXPECT_TRUE(delivered) << "pending events are processed at every step";
    EXPECT_EQ(dialog.GetBar(0)->position(), c.position0);
    EXPECT_EQ(dialog.GetBar(1)->position(), c.position1);
    EXPECT_EQ(dialog.GetLabel(0)->text(), QString::fromUtf8(c.caption0));
    EXPECT_EQ(dialog.GetLabel(1)->text(), QString::fromUtf8(c.caption1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressSteps,
    ::testing::Values(
        StepCase{"StepItNewest", [](auto &d) { return d.StepIt(); }, true, 0, 10, "zero", "one"},
        StepCase{"StepItIndex0", [](auto &d) { return d.StepIt(0); }, true, 2, 0, "zero", "one"},
        StepCase{"StepItMinusOne", [](auto &d) { return d.StepIt(-1); }, true, 0, 10, "zero",
                 "one"},
        StepCase{"StepItCaption", [](auto &d) { return d.StepIt(QStringLiteral("c")); }, true, 0,
                 10, "zero", "c"},
        StepCase{"StepItCaptionIndex0", [](auto &d) { return d.StepIt(QStringLiteral("c"), 0); },
                 true, 2, 0, "c", "one"},
        StepCase{"SetPosition", [](auto &d) { return d.SetPosition(7, QStringLiteral("p"), 0); },
                 true, 7, 0, "p", "one"},
        StepCase{"SetPositionClampsToMax",
                 [](auto &d) { return d.SetPosition(500, QStringLiteral("p"), -1); }, true, 0, 100,
                 "zero", "p"},
        StepCase{"StepItIndexEqualToCount", [](auto &d) { return d.StepIt(2); }, false, 0, 0,
                 "zero", "one"},
        StepCase{"StepItIndex5", [](auto &d) { return d.StepIt(5); }, false, 0, 0, "zero", "one"},
        StepCase{"StepItIndexBelowMinusOne", [](auto &d) { return d.StepIt(-2); }, false, 0, 0,
                 "zero", "one"},
        StepCase{"SetPositionBadIndex",
                 [](auto &d) { return d.SetPosition(3, QStringLiteral("p"), 9); }, false, 0, 0,
                 "zero", "one"},
        StepCase{"StepPastTheEndStartsOver",
                 [](auto &d) {
                     // Five steps of 2 reach the end at 10, the sixth goes past it and starts
                     // over, and the seventh leaves the bar at 4.
                     for (int i = 0; i < 6; ++i)
                         d.StepIt(0);
                     return d.StepIt(0);
                 },
                 true, 4, 0, "zero", "one"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Progress, MarqueeOnTopHidesCancelAndRunsTheTimer)
{
    ShowProgress(0, 10, 1, QStringLiteral("Files"));
    TVYXProgressDlg *dialog = progressDialog();
    EXPECT_TRUE(dialog->pnlBottom()->isVisible());
    EXPECT_FALSE(dialog->marqueeTimer()->isActive());

    // The clock starts before the timer does: a loaded machine may delay the check after the
    // start, but no timer fires early, so two steps always take most of two intervals.
    QElapsedTimer clock;
    clock.start();
    // The marquee is a new bar with index 1. It hides the Cancel panel and starts a 200 ms timer
    // that steps it.
    EXPECT_EQ(dialog->InitMarquee(QStringLiteral("Waiting for the database")), 1);
    EXPECT_FALSE(dialog->pnlBottom()->isVisible());
    EXPECT_TRUE(dialog->marqueeTimer()->isActive());
    EXPECT_EQ(dialog->marqueeTimer()->interval(), 200);
    EXPECT_EQ(dialog->height(), dialog->GetBar(1)->geometry().bottom() + 1 + 5);

    // Waits at most 5 seconds, so a timer that never steps fails the test instead of hanging it.
    while (dialog->GetBar(1)->position() < 20 && clock.elapsed() < 5000)
        QTest::qWait(50);
    // Position 20 means two timer steps of 10 each.
    EXPECT_GE(dialog->GetBar(1)->position(), 20) << "two timer steps";
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_EQ(dialog->GetBar(0)->position(), 0) << "normal bars are not stepped by the timer";

    // Removing the marquee bar stops the timer and shows the Cancel panel again.
    dialog->FinishRecentProgress();
    EXPECT_EQ(dialog->BarCount(), 1);
    EXPECT_TRUE(dialog->pnlBottom()->isVisible());
    EXPECT_FALSE(dialog->marqueeTimer()->isActive());
}

TEST_F(Progress, FinishOnlyTheNewestBarAndReuseItsIndex)
{
    ShowProgress(0, 10, 1, QStringLiteral("a"));
    ShowProgress(0, 10, 1, QStringLiteral("b"));
    TVYXProgressDlg *dialog = progressDialog();
    dialog->FinishProgress(0);
    // Neither removes a bar: 0 isn't the newest, and -1 isn't taken as the newest here.
    dialog->FinishProgress(-1);
    EXPECT_EQ(dialog->BarCount(), 2);
    dialog->FinishProgress(1);
    EXPECT_EQ(dialog->BarCount(), 1);
    EXPECT_EQ(dialog->GetLabel(1), nullptr);
    EXPECT_EQ(dialog->GetBar(1), nullptr);
    // The freed index 1 is given to the next bar.
    EXPECT_EQ(ShowProgress(0, 3, 1, QStringLiteral("c")), 1);
    EXPECT_EQ(dialog->GetLabel(1)->text(), QStringLiteral("c"));
}

TEST_F(Progress, WithoutBarsNothingIsTouched)
{
    ShowProgress(0, 10, 1, QStringLiteral("only"));
    TVYXProgressDlg *dialog = progressDialog();
    dialog->FinishRecentProgress();
    dialog->FinishRecentProgress(); // no bar: nothing
    dialog->FinishAll();
    EXPECT_EQ(dialog->BarCount(), 0);
    // With no bars only the 5-pixel bottom margin is left, and with nothing to cancel the panel is
    // hidden.
    EXPECT_EQ(dialog->height(), 5);
    EXPECT_FALSE(dialog->pnlBottom()->isVisible());
    EXPECT_FALSE(StepProgress(QStringLiteral("x"), -1));
    EXPECT_FALSE(dialog->StepIt());
}

TEST_F(Progress, StepWithoutAWindowYieldsFalse)
{
    // False both before any window exists and after it has been freed.
    EXPECT_FALSE(StepProgress(QStringLiteral("before"), -1));
    ShowProgress(0, 1, 1, QStringLiteral("x"));
    HideProgress();
    EXPECT_FALSE(StepProgress(QStringLiteral("after"), -1));
    HideProgress(); // twice is harmless
}

TEST_F(Progress, WindowIsBorderlessOnTopAndNotModal)
{
    ShowProgress(0, 1, 1, QStringLiteral("x"));
    TVYXProgressDlg *dialog = progressDialog();
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(dialog->isModal());
    // The width that the bar and button geometry above are based on.
    EXPECT_EQ(dialog->width(), 406);
}

// The window lists of the desktop name the progress window as they name the program.
TEST_F(Progress, WindowCarriesTheProgramsCaption)
{
    ShowProgress(0, 1, 1, QStringLiteral("x"));
    EXPECT_EQ(progressDialog()->windowTitle(), QStringLiteral("Tevora"));
    HideProgress();

    // The window takes the application title that is in force when it is shown, and the title is
    // set back before the check.
    setApplicationTitle(QStringLiteral("Tevora Test"));
    ShowProgress(0, 1, 1, QStringLiteral("x"));
    const QString caption = progressDialog()->windowTitle();
    setApplicationTitle(QStringLiteral("Tevora"));
    EXPECT_EQ(caption, QStringLiteral("Tevora Test"));
}

} // namespace
} // namespace tev
