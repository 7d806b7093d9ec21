/*
 * Builds and runs the project page, where the project's header values are shown and edited: name,
 * version, descriptions, unit, decimals, limits, user-field and format files, cover image and
 * flags. The constructor lays the controls out in a grid of label, value and button inside a
 * scroll area, and keeps them disabled until UpdateProjectPage finds the project in the database.
 * Each button or user choice asks for a value and hands the change to ChangeHeader, which lets the
 * preview dialog resolve its change log first and commits it afterwards. The project name follows
 * the project record through the DataSetModel's signals, and the cover picture is loaded from the
 * project folder and cached by name.
 */
#include "ui/pages/tevprojectpage.h"

#include "core/app/tevapp.h"
#include "core/lib/paths.h"
#include "core/picture/graphictobitmap.h"
#include "core/picture/kelpicture.h"
#include "core/project/tevproject.h"
#include "platform/error.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/dialogs/vyxinputdlg.h"
#include "ui/kit/colors.h"
#include "ui/kit/speedbutton.h"
#include "ui/models/datasetmodel.h"
#include "ui/pages/captionpanel.h"
#include "ui/pages/dependfiles.h"
#include "ui/pages/ownerdrawdelegate.h"
#include "ui/pages/picturebox.h"
#include "ui/pages/radiogroup.h"
#include "ui/previewdlg/tevpreviewdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace tev {

namespace {

constexpr TColor kImagePanelColor = 0x625A4B;
// The cover panel's size; its width is also the long description's width and the value column's
// minimum width.
constexpr int kPrjImageWidth = 600;
constexpr int kPrjImageHeight = 179;
constexpr int kPrjImageMaxWidth = 627;
constexpr int kLongDescMaxChars = 406;

QString ToMemoText(QString Text)
{
    // The memo works with "\n" line ends, so each stored "\r\n" pair becomes one break.
    return Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The input box gives line breaks as "\n"; the header keeps "\r\n" (stored escaped).
QString FromMemoText(QString Text)
{
    // Breaks are first made single "\n" so that an existing "\r\n" does not turn into "\r\r\n":
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return Text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

SpeedButton *MakeEllipsisButton(const QString &Name, QWidget *parent)
{
    // The small fixed-size button at the end of a grid row; the constructor connects each one to
    // the handler that asks for that row's value.
    auto *button = new SpeedButton(QStringLiteral("..."), parent);
    button->setObjectName(Name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFixedSize(25, 23);
    button->setAutoRaise(false);
    return button;
}

QLineEdit *MakeDisplay(const QString &Name, bool ReadOnly, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(Name);
    edit->setReadOnly(ReadOnly);
    return edit;
}

} // namespace

// Walks the direct children and recurses into each, so every descendant widget gets the state
// while the container itself is not changed.
void EnableControlTree(QWidget *Container, bool Enabled)
{
    if (!Container)
        return;
    for (QWidget *child : Container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(Enabled);
        EnableControlTree(child, Enabled);
    }
}

TTevProjectPage::TTevProjectPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabProjectKelmetra"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    int row = 0;
    // Each row puts a top-left label in column 0, the value control in column 1 and an optional
    // button in column 2, then moves to the next row.
    auto addRow = [&](const QString &Caption, QWidget *Display, QWidget *Button) {
        auto *label = new QLabel(Caption, this);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(Display, row, 1);
        if (Button)
            grid->addWidget(Button, row, 2, Qt::AlignLeft | Qt::AlignTop);
        ++row;
    };

    EditProjectName = MakeDisplay(QStringLiteral("EditProjectName"), true, this);
    BtnPRJProjectName = MakeEllipsisButton(QStringLiteral("BtnPRJProjectName"), this);
    addRow(QStringLiteral("Project Name"), EditProjectName, BtnPRJProjectName);

    EditPRJVersion = MakeDisplay(QStringLiteral("EditPRJVersion"), true, this);
    BtnPRJVersion = MakeEllipsisButton(QStringLiteral("BtnPRJVersion"), this);
    addRow(QStringLiteral("Version"), EditPRJVersion, BtnPRJVersion);

    EditPRJShortDesc = MakeDisplay(QStringLiteral("EditPRJShortDesc"), true, this);
    BtnPRJShortDesc = MakeEllipsisButton(QStringLiteral("BtnPRJShortDesc"), this);
    addRow(QStringLiteral("Short Description"), EditPRJShortDesc, BtnPRJShortDesc);

    MemoPRJLongDesc = new QPlainTextEdit(this);
    MemoPRJLongDesc->setObjectName(QStringLiteral("MemoPRJLongDesc"));
    MemoPRJLongDesc->setReadOnly(true);
    MemoPRJLongDesc->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The memo has the cover's width and does not wrap, so long lines show as they are stored.
    MemoPRJLongDesc->setFixedSize(kPrjImageWidth, 80);
    BtnPRJLongDesc = MakeEllipsisButton(QStringLiteral("BtnPRJLongDesc"), this);
    addRow(QStringLiteral("Long Description"), MemoPRJLongDesc, BtnPRJLongDesc);

    // Both combo boxes draw their items through ComboDrawItem with the item's display text.
    const auto comboDelegate = [this](QPainter &Canvas, const QStyleOptionViewItem &Option,
                                      const QModelIndex &Index) {
        ComboDrawItem(Canvas, Option, Index.data().toString());
    };
    ComboPRJUnit = new QComboBox(this);
    ComboPRJUnit->setObjectName(QStringLiteral("ComboPRJUnit"));
    ComboPRJUnit->addItems({QStringLiteral("Inch"), QStringLiteral("mm")});
    ComboPRJUnit->setItemDelegate(new TOwnerDrawDelegate(comboDelegate, 0, ComboPRJUnit));
    ComboPRJUnit->setFixedWidth(120);

    auto *decimalsBox = new QGroupBox(QStringLiteral("Decimal Places"), this);
    ComboPRJDecimals = new QComboBox(decimalsBox);
    ComboPRJDecimals->setObjectName(QStringLiteral("ComboPRJDecimals"));
    ComboPRJDecimals->addItems({QStringLiteral("Default"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral("4")});
    ComboPRJDecimals->setItemDelegate(new TOwnerDrawDelegate(comboDelegate, 0, ComboPRJDecimals));
    ComboPRJDecimals->setFixedWidth(120);
    auto *decimalsLayout = new QVBoxLayout(decimalsBox);
    decimalsLayout->setContentsMargins(8, 4, 8, 4);
    decimalsLayout->addWidget(ComboPRJDecimals);
    RadioPRJLimits = new TRadioGroup(
        QStringLiteral("Limits"), {QStringLiteral("Absolute"), QStringLiteral("Relative")}, this);
    RadioPRJLimits->setObjectName(QStringLiteral("RadioPRJLimits"));
    RadioPRJLimits->layout()->setContentsMargins(8, 4, 8, 4);
    RadioPRJLimits->layout()->setSpacing(2);
    // The unit, the decimals and the limits share one row, so that the page fits a laptop's
    // screen with its cover picture.
    auto *unitRow = new QHBoxLayout;
    unitRow->setContentsMargins(0, 0, 0, 0);
    unitRow->setSpacing(12);
    unitRow->addWidget(ComboPRJUnit, 0, Qt::AlignTop);
    unitRow->addWidget(decimalsBox);
    unitRow->addWidget(RadioPRJLimits);
    unitRow->addStretch();
    auto *unitHolder = new QWidget(this);
    unitHolder->setLayout(unitRow);
    addRow(QStringLiteral("Unit of Measure"), unitHolder, nullptr);

    EditPRJUserFields = MakeDisplay(QStringLiteral("EditPRJUserFields"), true, this);
    BtnPRJUserFields = MakeEllipsisButton(QStringLiteral("BtnPRJUserFields"), this);
    addRow(QStringLiteral("User defined Fields"), EditPRJUserFields, BtnPRJUserFields);

    EditPRJFormatFile = MakeDisplay(QStringLiteral("EditPRJFormatFile"), true, this);
    BtnPRJFormatFile = MakeEllipsisButton(QStringLiteral("BtnPRJFormatFile"), this);
    addRow(QStringLiteral("File Format"), EditPRJFormatFile, BtnPRJFormatFile);

    EditPRJCoverImage = MakeDisplay(QStringLiteral("EditPRJCoverImage"), false, this);
    // The cover image is the only value that can also be typed; its focus-out goes through
    // eventFilter to EditPRJCoverImageExit.
    EditPRJCoverImage->installEventFilter(this);
    BtnPRJCoverImage = MakeEllipsisButton(QStringLiteral("BtnPRJCoverImage"), this);
    addRow(QStringLiteral("Cover Image"), EditPRJCoverImage, BtnPRJCoverImage);

    ChkPRJRoutineChanges = new QCheckBox(QStringLiteral("Allow Routine Changes on Kelmetra"), this);
    ChkPRJRoutineChanges->setObjectName(QStringLiteral("ChkPRJRoutineChanges"));
    ChkPRJLogProfile = new QCheckBox(QStringLiteral("Auto Log Profile"), this);
    ChkPRJLogProfile->setObjectName(QStringLiteral("ChkPRJLogProfile"));
    auto *checks = new QHBoxLayout;
    checks->setContentsMargins(0, 0, 0, 0);
    checks->setSpacing(24);
    checks->addWidget(ChkPRJRoutineChanges);
    checks->addWidget(ChkPRJLogProfile);
    checks->addStretch();
    auto *checksHolder = new QWidget(this);
    checksHolder->setLayout(checks);
    // The check boxes take column 1 of a row of their own, under the values, with no label.
    grid->addWidget(checksHolder, row++, 1);

    EditProjectState = new QLabel(this);
    EditProjectState->setObjectName(QStringLiteral("EditProjectState"));
    addRow(QStringLiteral("File State:"), EditProjectState, nullptr);

    PnlPrjImage = new TCaptionPanel(this);
    PnlPrjImage->setObjectName(QStringLiteral("PnlPrjImage"));
    PnlPrjImage->SetCaption(QStringLiteral("<Cover Image>"));
    PnlPrjImage->SetColor(colorFromValue(kImagePanelColor));
    PnlPrjImage->setMinimumSize(kPrjImageWidth, kPrjImageHeight);
    PnlPrjImage->setMaximumSize(kPrjImageMaxWidth, kPrjImageHeight);
    // The picture box fills the caption panel; the panel's caption shows only while no cover is
    // loaded (see UpdateCoverImage).
    PrjImage = new TPictureBox(PnlPrjImage);
    PrjImage->setObjectName(QStringLiteral("PrjImage"));
    PrjImage->setCursor(Qt::PointingHandCursor);
    auto *imageLayout = new QVBoxLayout(PnlPrjImage);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(PrjImage);
    // The cover spans the value and button columns and is aligned left.
    grid->addWidget(PnlPrjImage, row++, 1, 1, 2, Qt::AlignLeft);

    grid->setColumnMinimumWidth(1, kPrjImageWidth);
    // The stretch row and column take any extra space, so the rows above stay at the top left.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);
    // A window smaller than the page scrolls it instead of cutting it off.
    PnlPrjContent = new QWidget;
    PnlPrjContent->setObjectName(QStringLiteral("PnlPrjContent"));
    auto *inner = new QVBoxLayout(PnlPrjContent);
    inner->setContentsMargins(20, 8, 20, 8);
    inner->addLayout(grid);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PrjScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(PnlPrjContent);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(BtnPRJProjectName, &QToolButton::clicked, this,
            &TTevProjectPage::BtnPRJProjectNameClick);
    connect(BtnPRJVersion, &QToolButton::clicked, this, &TTevProjectPage::BtnPRJVersionClick);
    connect(BtnPRJShortDesc, &QToolButton::clicked, this, &TTevProjectPage::BtnPRJShortDescClick);
    connect(BtnPRJLongDesc, &QToolButton::clicked, this, &TTevProjectPage::BtnPRJLongDescClick);
    connect(BtnPRJUserFields, &QToolButton::clicked, this, &TTevProjectPage::BtnPRJUserFieldsClick);
    connect(BtnPRJFormatFile, &QToolButton::clicked, this, &TTevProjectPage::BtnPRJFormatFileClick);
    connect(BtnPRJCoverImage, &QToolButton::clicked, this, &TTevProjectPage::BtnPRJCoverImageClick);
    // Clicking the picture does the same as the cover's ellipsis button.
    connect(PrjImage, &TPictureBox::Clicked, this, &TTevProjectPage::BtnPRJCoverImageClick);
    // Only user actions: refreshing the page sets these controls without a signal reaching here.
    connect(ComboPRJUnit, &QComboBox::activated, this, &TTevProjectPage::ComboPRJUnitSelect);
    connect(ComboPRJDecimals, &QComboBox::activated, this,
            &TTevProjectPage::ComboPRJDecimalsSelect);
    connect(RadioPRJLimits, &TRadioGroup::Clicked, this, &TTevProjectPage::RadioPRJLimitsClick);
    connect(ChkPRJRoutineChanges, &QCheckBox::clicked, this,
            &TTevProjectPage::ChkPRJRoutineChangesClick);
    connect(ChkPRJLogProfile, &QCheckBox::clicked, this, &TTevProjectPage::ChkPRJLogProfileClick);

    Q_UNUSED(kLongDescMaxChars);
    // Every control starts disabled; UpdateProjectPage enables them when the project exists in the
    // database.
    EnableControlTree(PnlPrjContent, false);
}

TTevProjectPage::~TTevProjectPage() = default;

void TTevProjectPage::SetApp(TTevApp *App)
{
    FApp = App;
}

// Only the first model is used. The previous model's connections to this page are dropped before
// the new one is wired, so an old model no longer updates the name.
void TTevProjectPage::SetDataSources(DataSetModel *DatSrcProject, DataSetModel *)
{
    if (FDatSrcProject)
        disconnect(FDatSrcProject, nullptr, this, nullptr);
    FDatSrcProject = DatSrcProject;
    if (DatSrcProject) {
        // A reset, an edited value or a move of the current record can each change the name shown.
        connect(DatSrcProject, &QAbstractItemModel::modelReset, this,
                &TTevProjectPage::UpdateProjectName);
        connect(DatSrcProject, &QAbstractItemModel::dataChanged, this,
                &TTevProjectPage::UpdateProjectName);
        connect(DatSrcProject, &DataSetModel::currentRowChanged, this,
                &TTevProjectPage::UpdateProjectName);
    }
    // Also called when the model is null, which empties the name.
    UpdateProjectName();
}

void TTevProjectPage::SetPreviewDlg(TTevPreviewDlg *PreviewDlg)
{
    FPreviewDlg = PreviewDlg;
}

TTevProject *TTevProjectPage::Project() const
{
    // Without an app there is no project, and every handler that needs one returns early.
    return FApp ? &FApp->Project() : nullptr;
}

bool TTevProjectPage::InDatabase() const
{
    return Project() && Project()->ExistsInDatabase();
}

void TTevProjectPage::ChangeHeader(const std::function<void(TTevProject &)> &Change)
{
    TTevProject *project = Project();
    if (!project)
        return;
    // A header change posts the project record, which writes the project's row and the
    // characteristics changed since the last write, points included, to the database.
    if (FPreviewDlg && !FPreviewDlg->ResolveChangeLog()) {
        UpdateProjectPage(); // the controls show the project's values again
        return;
    }
    // Reached only when there is no preview dialog or it resolved its change log; the log is
    // committed only after the change has been made.
    Change(*project);
    if (FPreviewDlg)
        FPreviewDlg->CommitChangeLog();
}

// EditProjectName is bound to PROJECTNAME of the project record.
void TTevProjectPage::UpdateProjectName()
{
    QString name;
    if (FDatSrcProject) {
        const int column = FDatSrcProject->fieldColumn(QStringLiteral("PROJECTNAME"));
        const int row = FDatSrcProject->currentRow();
        // EditRole gives the field's value rather than its display text; with no project-name
        // column or no current record, the name stays empty.
        if (column >= 0 && row >= 0)
            name = FDatSrcProject->index(row, column).data(Qt::EditRole).toString();
    }
    // The text is set only when it differs, so an unchanged name leaves the edit as it is.
    if (EditProjectName->text() != name)
        EditProjectName->setText(name);
}

void TTevProjectPage::UpdateProjectPage()
{
    TTevProject *project = Project();
    // The controls only: a page outside the database can still be scrolled.
    EnableControlTree(PnlPrjContent, project && project->ExistsInDatabase());
    if (!project)
        return;
    EditPRJVersion->setText(project->Version());
    EditPRJShortDesc->setText(project->ShortDesc());
    MemoPRJLongDesc->setPlainText(ToMemoText(project->LongDesc()));
    // The stored unit, decimals and limits are item indexes of their controls, so the order of the
    // items is part of what is stored.
    ComboPRJUnit->setCurrentIndex(project->Units());
    EditPRJUserFields->setText(project->Picklist());
    EditPRJFormatFile->setText(project->Format());
    EditPRJCoverImage->setText(project->ImageFileName());
    ChkPRJRoutineChanges->setChecked(project->RoutineChanges());
    // Only a stored value of 1 ticks the box, and the box writes back 1 or 0.
    ChkPRJLogProfile->setChecked(project->LogProfiles() == 1);
    ComboPRJDecimals->setCurrentIndex(project->NDecimals());
    RadioPRJLimits->SetItemIndex(project->Limits());
    UpdateProjectName();
}

void TTevProjectPage::SetProjectState(const QString &Text, const QColor &Color)
{
    // The state label's colour is set through the window-text role of its palette.
    EditProjectState->setText(Text);
    QPalette palette = EditProjectState->palette();
    palette.setColor(QPalette::WindowText, Color);
    EditProjectState->setPalette(palette);
}

void TTevProjectPage::BtnPRJProjectNameClick()
{
    QString value = EditProjectName->text();
    if (!VyxInputQuery(QString(), QStringLiteral("Project Name"), value, kMaxProjectName))
        return;
    // The name edit is not set here; it shows only what UpdateProjectName reads from the project
    // record.
    ChangeHeader([&](TTevProject &P) { P.SetProjectName(value); });
}

void TTevProjectPage::BtnPRJVersionClick()
{
    QString value = EditPRJVersion->text();
    if (!VyxInputQuery(QString(), QStringLiteral("Version"), value, kMaxVersion))
        return;
    // The edit changes inside the lambda, so a change that the preview dialog declines leaves it
    // on the old value.
    ChangeHeader([&](TTevProject &P) {
        EditPRJVersion->setText(value);
        P.SetVersion(value);
    });
}

void TTevProjectPage::BtnPRJShortDescClick()
{
    QString value = EditPRJShortDesc->text();
    if (!VyxInputQuery(QString(), QStringLiteral("Short Description"), value, kMaxShortDesc))
        return;
    ChangeHeader([&](TTevProject &P) {
        EditPRJShortDesc->setText(value);
        P.SetShortDesc(value);
    });
}

void TTevProjectPage::BtnPRJLongDescClick()
{
    QString value = MemoPRJLongDesc->toPlainText();
    if (!VyxInputQuery(QString(), QStringLiteral("Long Description"), value, kMaxLongDesc))
        return;
    ChangeHeader([&](TTevProject &P) {
        MemoPRJLongDesc->setPlainText(value);
        // The memo keeps the "\n" breaks of the input box, while the header stores "\r\n".
        P.SetLongDesc(FromMemoText(value));
    });
}

void TTevProjectPage::ComboPRJUnitSelect()
{
    // Inch gives 0 and mm gives 1.
    const int index = ComboPRJUnit->currentIndex();
    ChangeHeader([&](TTevProject &P) { P.SetUnits(qint8(index)); });
}

void TTevProjectPage::ComboPRJDecimalsSelect()
{
    // Default is index 0, and "1" to "4" are indexes 1 to 4.
    const int index = ComboPRJDecimals->currentIndex();
    ChangeHeader([&](TTevProject &P) { P.SetNDecimals(index); });
}

void TTevProjectPage::RadioPRJLimitsClick()
{
    const int index = RadioPRJLimits->ItemIndex();
    // With no button checked the index is -1, and nothing is written.
    if (index < 0)
        return;
    ChangeHeader([&](TTevProject &P) { P.SetLimits(qint8(index)); });
}

void TTevProjectPage::ChkPRJRoutineChangesClick()
{
    const bool ticked = ChkPRJRoutineChanges->isChecked();
    ChangeHeader([&](TTevProject &P) { P.SetRoutineChanges(ticked); });
}

void TTevProjectPage::ChkPRJLogProfileClick()
{
    const bool ticked = ChkPRJLogProfile->isChecked();
    ChangeHeader([&](TTevProject &P) { P.SetLogProfiles(ticked ? 1 : 0); });
}

void TTevProjectPage::EditPRJCoverImageExit()
{
    TTevProject *project = Project();
    // A disabled edit or an unchanged name writes nothing, so a mere change of focus does not post
    // the project.
    if (!project || !EditPRJCoverImage->isEnabled())
        return;
    const QString name = EditPRJCoverImage->text().trimmed();
    if (name == project->ImageFileName())
        return;
    // The cover is named by its bare name in the sequence's folder; a path would point the
    // gauge at a file that is never sent with the sequence.
    if (!name.isEmpty() && !IsBareFileName(name)) {
        // The rejected text is replaced by the stored name before the message shows, so the edit
        // does not keep a path.
        EditPRJCoverImage->setText(project->ImageFileName());
        KelShowMessage(InvalidFileNameMessage());
        return;
    }
    // An empty name is accepted, and UpdateCoverImage then clears the cover.
    ChangeHeader([&](TTevProject &P) { P.SetImageFileName(name); });
    UpdateCoverImage();
}

bool TTevProjectPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditPRJCoverImage && event->type() == QEvent::FocusOut)
        EditPRJCoverImageExit();
    // The event is passed on, so the edit still loses focus as usual.
    return QWidget::eventFilter(watched, event);
}

void TTevProjectPage::UpdateCoverImage()
{
    TTevProject *project = Project();
    QString name = project ? project->ImageFileName() : QString();
    // A stored bare name is joined to the project folder: with "cover.kelb" the file read is
    // AddBackSlash(ProjectDir()) + "cover.kelb"; a name that already starts with the folder is
    // used as it is.
    if (!name.isEmpty() && !name.startsWith(project->ProjectDir()))
        name = AddBackSlash(project->ProjectDir()) + name;
    if (name.isEmpty()) {
        PrjImage->Clear();
        FRecentPrjImage.clear();
    } else if (name != FRecentPrjImage) {
        // The last name is cached so that refreshing the page does not reload the same cover; a
        // cover that failed to load is not tried again until the name changes.
        PrjImage->Clear();
        FRecentPrjImage = name;
        ShowCover(name);
    }
    // The caption shows whenever no picture is loaded, whether the name is empty or the file could
    // not be read.
    PnlPrjImage->SetShowCaption(!PrjImage->HasPicture());
}

void TTevProjectPage::ShowCover(const QString &FileName)
{
    // Only an existing file is read; a missing one leaves the picture empty.
    if (!QFileInfo(FileName).isFile())
        return;
    try {
        TKelPicture picture;
        // A false result leaves the picture cleared, just as a thrown Error does.
        if (picture.LoadKELBFromFile(FileName)) {
            GraphicToBitmap(picture);
            PrjImage->SetPicture(picture.Image());
        }
    } catch (const Error &) {
        // An unreadable cover shows as no cover; the panel says "<Cover Image>".
    }
}

void TTevProjectPage::ComboDrawItem(QPainter &Canvas, const QStyleOptionViewItem &Option,
                                    const QString &Text) const
{
    // An item counts as highlighted when it is selected, under the mouse or focused; it is then
    // filled with clVYXSelected and written in the highlighted-text colour.
    const bool highlighted = Option.state.testAnyFlags(
        QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    const QColor brush =
        highlighted ? colorFromValue(clVYXSelected) : Option.palette.color(QPalette::Base);
    Canvas.fillRect(Option.rect, brush);
    Canvas.setPen(Option.palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
    // The text is inset 3 pixels from the left and 1 from the top.
    Canvas.drawText(Option.rect.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, Text);
}

} // namespace tev
