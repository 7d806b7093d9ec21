/*
 * Builds and runs the error dialog for a crash exception: a plain-text message in a scroll area
 * above a panel holding OK, Send Report and Details... buttons. ShowExceptionDialog builds the
 * dialog on the main form and sets the message before it attaches the exception, so the box is
 * sized before it is centred and run modally. The two report buttons act on the attached
 * CrashException, which the dialog does not own, and they do nothing while none is attached.
 * OKBtnClick is the only code here that sets mrOk, so only the OK button makes ShowExceptionDialog
 * return true.
 */
#include "ui/dialogs/vyxexceptiondlg.h"

#include "platform/crash/crashexception.h"
#include "ui/dialogs/crashreportwindow.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/kit/buttonpanel.h"
#include "ui/kit/colors.h"
#include "ui/kit/fonts.h"
#include "ui/kit/mainform.h"
#include "ui/kit/modalrunner.h"
#include "ui/kit/speedbutton.h"
#include "ui/kit/wraplabel.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tev {

namespace {
// Client width in pixels. setMessage measures the label at this width less both text margins: 418
// - 2 * 10 = 398.
constexpr int kClientWidth = 418;
// Floor for the client height, so that a one-line message still leaves room above the button
// panel.
constexpr int kMinClientHeight = 120;
// Height of the button panel. The constructor fixes it, and setMessage adds it back when it sums
// the client height.
constexpr int kPanelHeight = 40;
constexpr int kTextMargin = 10;
} // namespace

// CustomizeWindowHint, combined with only the title, system menu and close hints, gives a title
// bar with a close button and no minimize or maximize buttons.
TVYXExceptionDlg::TVYXExceptionDlg(QWidget *owner)
    : KelForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_msgScroll(new QScrollArea(this))
    , m_msgLabel(new WrapLabel(QStringLiteral("Error:"), this))
    , m_panel(new ButtonPanel(this))
{
    const QFont font = dialogFont(FontFace::Tahoma, 13);
    setFont(font);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_msgLabel->setObjectName(QStringLiteral("MsgLabel"));
    // Plain text, so a message that contains markup characters shows exactly as written.
    m_msgLabel->setTextFormat(Qt::PlainText);
    m_msgLabel->setWordWrap(true);
    m_msgLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message scrolls only when it is taller than the box may grow.
    m_msgScroll->setObjectName(QStringLiteral("MsgScroll"));
    m_msgScroll->setFrameShape(QFrame::NoFrame);
    m_msgScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_msgScroll->setWidgetResizable(true);
    // The box's size decides the area's, not the scroll bars' minimum.
    m_msgScroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_msgScroll->setBackgroundRole(QPalette::Base);
    m_msgScroll->viewport()->setBackgroundRole(QPalette::Base);
    m_msgScroll->setWidget(m_msgLabel);
    m_panel->setObjectName(QStringLiteral("Panel"));
    m_panel->setFixedHeight(kPanelHeight);
    m_panel->setColor(colorFromValue(kColorButtonPanel));
    m_okBtn = makePanelButton(QStringLiteral("OKBtn"), QStringLiteral("OK"), font, m_panel);
    m_sendBtn =
        makePanelButton(QStringLiteral("SendBtn"), QStringLiteral("Send Report"), font, m_panel);
    m_detailsBtn =
        makePanelButton(QStringLiteral("DetailsBtn"), QStringLiteral("Details..."), font, m_panel);
    const QMargins margins(5, 5, 5, 5);
    // Widths 75, 100 and 75 at height 30 inside 5-pixel margins; 30 + 5 + 5 fills the panel's
    // fixed 40 pixels.
    m_panel->addRightAligned(m_okBtn, 75, margins, 30);
    m_panel->addRightAligned(m_sendBtn, 100, margins, 30);
    m_panel->addRightAligned(m_detailsBtn, 75, margins, 30);
    connect(m_okBtn, &SpeedButton::clicked, this, &TVYXExceptionDlg::OKBtnClick);
    connect(m_detailsBtn, &SpeedButton::clicked, this, &TVYXExceptionDlg::DetailsBtnClick);
    connect(m_sendBtn, &SpeedButton::clicked, this, &TVYXExceptionDlg::SendBtnClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *labelArea = new QVBoxLayout;
    labelArea->setContentsMargins(kTextMargin, kTextMargin, kTextMargin, kTextMargin);
    labelArea->addWidget(m_msgScroll);
    // Stretch 1 gives all spare height to the message area, while the panel keeps its fixed
    // height.
    layout->addLayout(labelArea, 1);
    layout->addWidget(m_panel);
    // Starting size before any message is set; setMessage resizes the dialog again.
    resize(kClientWidth, kMinClientHeight);
}

void TVYXExceptionDlg::setMessage(const QString &text)
{
    m_msgLabel->setText(text);
    // The box grows with its message, so that every line shows, up to the height that keeps it
    // on a laptop's screen.
    const int textHeight = m_msgLabel->heightForWidth(kClientWidth - 2 * kTextMargin);
    const int clientHeight =
        std::min(textHeight, int(TKelMsgDlg::kMaxTextHeight)) + 2 * kTextMargin + kPanelHeight;
    resize(kClientWidth, std::max(clientHeight, kMinClientHeight));
}

void TVYXExceptionDlg::setException(CrashException *exception)
{
    // The pointer is only stored here and is read when a button is clicked, so the exception must
    // still exist at that time.
    m_exceptIntf = exception;
}

void TVYXExceptionDlg::OKBtnClick()
{
    // Ends the modal run with mrOk, which ShowExceptionDialog turns into true.
    setModalResult(mrOk);
}

void TVYXExceptionDlg::DetailsBtnClick()
{
    if (!m_exceptIntf)
        return;
    // The flag is set before Show is called, so Show already sees it.
    m_exceptIntf->AutoShowBugReport = true;
    m_exceptIntf->Show();
}

void TVYXExceptionDlg::SendBtnClick()
{
    if (!m_exceptIntf)
        return;
    // All mail fields are filled in before SendBugReport, which reads them. The address comes from
    // kSupportMailAddress, and the subject and body come from the helpers below.
    m_exceptIntf->MailViaMapi = true;
    m_exceptIntf->MailAddr = QString::fromLatin1(kSupportMailAddress);
    m_exceptIntf->MailSubject = bugReportSubject();
    m_exceptIntf->MailBody = bugReportBody();
    // A click that hands nothing off must not look like one that did.
    if (!m_exceptIntf->SendBugReport())
        KelShowMessage(QStringLiteral("The error report could not be sent.\n") +
                       m_exceptIntf->MailError);
}

QString bugReportSubject()
{
    // The subject is the application title followed by a fixed suffix.
    return applicationTitle() + QStringLiteral(": bug report");
}

QString bugReportBody()
{
    // Lines end in CRLF, and the body ends with a blank line.
    return QStringLiteral("Dear Vyx support team,\r\n\r\nAn error occurred in ") +
           applicationTitle() + QStringLiteral(".\r\n") +
           QStringLiteral("Please find bug report attached.\r\n\r\n");
}

bool ShowExceptionDialog(CrashException &exception)
{
    // The crash report front end is installed on every call, before the dialog is built.
    installCrashReportFrontEnd();
    TVYXExceptionDlg dialog(mainForm());
    // The message is set before the exception and before centring, so centerOn places the box at
    // its final height, already sized to the message.
    dialog.setMessage(exception.ExceptMessage());
    dialog.setException(&exception);
    dialog.setWindowTitle(QStringLiteral("Error"));
    dialog.okBtn()->setText(QStringLiteral("OK"));
    centerOn(dialog, mainForm());
    // Returns true only when the modal result equals mrOk.
    return runModal(dialog) == mrOk;
}

} // namespace tev
