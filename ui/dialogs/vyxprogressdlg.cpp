/*
 * Keeps one global, non-modal progress window that holds a stack of label-and-bar pairs, which a
 * long operation on the main thread updates step by step. The bars and labels are direct children
 * named by index, "ProgressBar<n>" and "Label<n>", and are found again by those names, while
 * m_bars keeps the bars in order. UpdateLayout re-stacks the pairs and sizes the window. It shows
 * the Cancel panel only when the last live bar is a normal one, and it runs the marquee timer only
 * when that bar is a marquee. Every step goes through stepBar, which repaints and processes
 * pending events so that Cancel clicks and keys arrive between steps. ShowProgress, StepProgress
 * and HideProgress work through a QPointer held in a function-local static.
 */
#include "ui/dialogs/vyxprogressdlg.h"

#include "ui/kit/buttonpanel.h"
#include "ui/kit/colors.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kelform.h"
#include "ui/kit/keypreview.h"
#include "ui/kit/mainform.h"
#include "ui/kit/progressbar.h"
#include "ui/kit/speedbutton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <memory>

namespace tev {

namespace {

// Each pair takes 15 pixels above its label, the label's font height, 10 pixels above its bar, and
// the 25-pixel bar.
constexpr int kTopPadding = 5;
constexpr int kLabelTopMargin = 15;
constexpr int kBarTopMargin = 10;
constexpr int kBarHeight = 25;
constexpr int kSideMargin = 10;

QPointer<TVYXProgressDlg> &globalDialog()
{
    // A QPointer becomes null when the window is deleted elsewhere, for example together with its
    // owner, so every caller tests it before use.
    static QPointer<TVYXProgressDlg> dialog;
    return dialog;
}

// Frees a widget at once, so that a search by its name no longer finds it.
void freeNow(QObject *object)
{
    // The unique_ptr deletes the object when it leaves scope, and a null pointer deletes nothing.
    // Unlike deleteLater, this removes the child before the next findChild runs.
    std::unique_ptr<QObject> doomed(object);
}

} // namespace

TVYXProgressDlg::TVYXProgressDlg(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_pnlBottom(new ButtonPanel(this))
    , m_marqueeTimer(new QTimer(this))
{
    // The window manager's lists and the task bar name the window as they name the program's other
    // windows.
    setWindowTitle(applicationTitle());
    const QFont font = dialogFont(FontFace::Tahoma, 13);
    setFont(font);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_pnlBottom->setObjectName(QStringLiteral("PnlBottom"));
    m_pnlBottom->setColor(colorFromValue(kColorButtonPanel));
    // Stays hidden until UpdateLayout finds a normal bar in a cancelable window.
    m_pnlBottom->hide();
    m_cancelBtn =
        makePanelButton(QStringLiteral("CancelBtn"), QStringLiteral("Cancel"), font, m_pnlBottom);
    // Width 80 and height 35, with 5 pixels above and below and 10 on the right; 35 + 5 + 5 equals
    // kPanelHeight, 45.
    m_pnlBottom->addRightAligned(m_cancelBtn, 80, QMargins(0, 5, 10, 5), 35);
    connect(m_cancelBtn, &SpeedButton::clicked, this, &TVYXProgressDlg::CancelBtnClick);
    m_marqueeTimer->setObjectName(QStringLiteral("MarqueeTimer"));
    m_marqueeTimer->setInterval(kMarqueeIntervalMs);
    connect(m_marqueeTimer, &QTimer::timeout, this, &TVYXProgressDlg::MarqueeTimerTimer);
    new KeyPreviewFilter(this, [this](QKeyEvent &e) { FormKeyDown(e); });
    // Sizes the empty window: with no bars, the client height is 0 + 5.
    UpdateLayout();
}

ProgressBar *TVYXProgressDlg::GetBar(int index) const
{
    // The lookup goes by name rather than through m_bars, so it returns null for an index whose
    // bar was freed or never created.
    return findChild<ProgressBar *>(QStringLiteral("ProgressBar%1").arg(index),
                                    Qt::FindDirectChildrenOnly);
}

QLabel *TVYXProgressDlg::GetLabel(int index) const
{
    return findChild<QLabel *>(QStringLiteral("Label%1").arg(index), Qt::FindDirectChildrenOnly);
}

int TVYXProgressDlg::AddBar(int style)
{
    // The new pair's index is the count before appending, so indexes run 0, 1, 2 in the order the
    // pairs were created.
    const int n = BarCount();
    auto *bar = new ProgressBar(this);
    m_bars.append(bar);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label%1").arg(n));
    label->setTextFormat(Qt::PlainText);
    bar->setObjectName(QStringLiteral("ProgressBar%1").arg(n));
    // Any style other than Marquee becomes Normal.
    bar->setBarStyle(style == ProgressBar::Marquee ? ProgressBar::Marquee : ProgressBar::Normal);
    label->show();
    bar->show();
    UpdateLayout();
    return n;
}

void TVYXProgressDlg::UpdateLayout()
{
    // Label and bar pairs stack from the top; each label's height follows its font.
    int bottom = kTopPadding;
    int largestBottom = 0;
    // Only the last live bar visited sets these flags, so the Cancel panel and the timer follow
    // that bar.
    bool recentNormal = false;
    bool recentMarquee = false;
    const int width = kClientWidth - 2 * kSideMargin;
    for (int i = 0; i < BarCount(); ++i) {
        ProgressBar *bar = m_bars[i];
        // A bar deleted elsewhere leaves a null QPointer. It is skipped and takes no room.
        if (!bar)
            continue;
        int top = bottom + kLabelTopMargin;
        if (QLabel *label = GetLabel(i)) {
            const int h = label->fontMetrics().height();
            label->setGeometry(kSideMargin, top, width, h);
            top += h;
        }
        top += kBarTopMargin;
        bar->setGeometry(kSideMargin, top, width, kBarHeight);
        bottom = top + kBarHeight;
        // Worked example: one bar with a 16-pixel label puts the label at 5 + 15 = 20 and the bar
        // at 20 + 16 + 10 = 46, with its bottom at 71. The client height is then 76, or 121 with
        // Cancel.
        largestBottom = std::max(largestBottom, bottom);
        recentNormal = bar->barStyle() == ProgressBar::Normal;
        recentMarquee = bar->barStyle() == ProgressBar::Marquee;
    }
    const bool offerCancel = recentNormal && m_cancelable;
    m_pnlBottom->setVisible(offerCancel);
    int clientHeight = largestBottom + 5;
    if (offerCancel)
        clientHeight += kPanelHeight;
    setFixedSize(kClientWidth, clientHeight);
    // The panel is placed at the bottom of the client area even when it is hidden.
    m_pnlBottom->setGeometry(0, clientHeight - kPanelHeight, kClientWidth, kPanelHeight);
    m_pnlBottom->relayout();
    if (recentMarquee)
        m_marqueeTimer->start();
    else
        m_marqueeTimer->stop();
}

void TVYXProgressDlg::showAndProcess()
{
    if (isHidden()) {
        centerOn(*this, parentWidget()); // at its height of now
        show();
    }
    raise();
    repaint();
    // Processing events lets the window paint, and lets a Cancel be handled before the operation
    // continues.
    QCoreApplication::processEvents();
}

int TVYXProgressDlg::Init(int min, int max, int step, const QString &caption)
{
    const int n = AddBar(ProgressBar::Normal);
    // AddBar has just created label n, so the lookup finds a label here.
    GetLabel(n)->setText(caption);
    ProgressBar *bar = GetBar(n);
    bar->setMin(min);
    bar->setMax(max);
    bar->setStep(step);
    showAndProcess();
    return n;
}

int TVYXProgressDlg::InitMarquee(const QString &caption)
{
    const int n = AddBar(ProgressBar::Marquee);
    GetLabel(n)->setText(caption);
    showAndProcess();
    return n;
}

int TVYXProgressDlg::resolveIndex(int barIndex) const
{
    // -1 maps to the newest bar. With no bars it stays -1, which stepBar rejects.
    return barIndex == -1 ? BarCount() - 1 : barIndex;
}

template <typename Change> bool TVYXProgressDlg::stepBar(int barIndex, Change &&change)
{
    const int index = resolveIndex(barIndex);
    // Indexes below -1, and -1 without a bar, never touch a bar.
    const bool valid = index >= 0 && index < BarCount() && !m_cancelled && m_bars[index];
    if (valid) {
        change(*m_bars[index], GetLabel(index));
        // Each valid step raises the window again, keeping it above the program's other windows.
        raise();
    }
    repaint();
    QCoreApplication::processEvents();
    return valid;
}

bool TVYXProgressDlg::StepIt()
{
    return stepBar(-1, [](ProgressBar &bar, QLabel *) { bar.stepIt(); });
}

bool TVYXProgressDlg::StepIt(int barIndex)
{
    return stepBar(barIndex, [](ProgressBar &bar, QLabel *) { bar.stepIt(); });
}

bool TVYXProgressDlg::StepIt(const QString &caption)
{
    return StepIt(caption, -1);
}

bool TVYXProgressDlg::StepIt(const QString &caption, int barIndex)
{
    return stepBar(barIndex, [&caption](ProgressBar &bar, QLabel *label) {
        if (label)
            label->setText(caption);
        bar.stepIt();
    });
}

bool TVYXProgressDlg::SetPosition(int pos, const QString &caption, int barIndex)
{
    return stepBar(barIndex, [&](ProgressBar &bar, QLabel *label) {
        if (label)
            label->setText(caption);
        bar.setPosition(pos);
    });
}

void TVYXProgressDlg::FinishProgress(int barIndex)
{
    // Only an index equal to the newest bar's finishes anything; any other index is ignored.
    if (BarCount() > 0 && barIndex == BarCount() - 1)
        FinishRecentProgress();
}

void TVYXProgressDlg::FinishRecentProgress()
{
    if (BarCount() == 0)
        return;
    const int n = BarCount() - 1;
    // The bar is removed from m_bars first, then the label and bar are deleted at once, so that
    // the next AddBar can reuse their names with index n.
    m_bars.removeLast();
    freeNow(GetLabel(n));
    freeNow(GetBar(n));
    UpdateLayout();
}

void TVYXProgressDlg::CancelProgress()
{
    // Nothing in this class clears the flag, so the window stays cancelled until it is freed.
    m_cancelled = true;
    hide();
}

void TVYXProgressDlg::SetCancelable(bool on)
{
    m_cancelable = on;
    UpdateLayout();
}

void TVYXProgressDlg::CancelBtnClick()
{
    CancelProgress();
}

void TVYXProgressDlg::FormKeyDown(QKeyEvent &event)
{
    // The Cancel key works whenever the window is cancelable, even while the panel is hidden under
    // a marquee bar.
    if (m_cancelable && classifyKey(event) == DialogKey::Cancel)
        CancelProgress();
}

void TVYXProgressDlg::MarqueeTimerTimer()
{
    // Every marquee bar advances on each tick, not only the newest one. The timer itself runs only
    // while the last live bar is a marquee.
    for (const QPointer<ProgressBar> &bar : std::as_const(m_bars))
        if (bar && bar->barStyle() == ProgressBar::Marquee)
            bar->stepIt();
}

int ShowProgress(int min, int max, int step, const QString &caption, bool cancelable)
{
    QPointer<TVYXProgressDlg> &dialog = globalDialog();
    std::unique_ptr<TVYXProgressDlg> created;
    // SetCancelable runs only when the window is created, so the cancelable argument of later
    // calls has no effect.
    if (!dialog) {
        created.reset(new TVYXProgressDlg(mainForm()));
        created->SetCancelable(cancelable);
        dialog = created.get();
    }
    const int index = dialog->Init(min, max, step, caption);
    // The unique_ptr deletes a newly created window if Init throws; once Init returns, it lets go
    // of the window.
    created.release(); // kept: owned by the main form and by the global reference
    return index;
}

bool StepProgress(const QString &caption, int barIndex)
{
    TVYXProgressDlg *dialog = globalDialog();
    return dialog && dialog->StepIt(caption, barIndex);
}

void HideProgress()
{
    // The window is deleted now rather than later, and then the reference is cleared. With no
    // window, neither step does anything.
    freeNow(globalDialog().data());
    globalDialog() = nullptr;
}

TVYXProgressDlg *progressDialog()
{
    return globalDialog();
}

} // namespace tev
