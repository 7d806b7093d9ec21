// The main window's regions and their components: the top bar with the tool bar, the tree
// panel, the work area with the details panel and the pages, and the status line.

#include "ui/mainwindow/tevmainform.h"

#include "core/lib/colours.h"
#include "ui/controls/dbgrid/vyxdbgrid.h"
#include "ui/controls/vyxdirectorytreeview.h"
#include "ui/controls/vyxpanel.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/images/keldmimages.h"
#include "ui/kit/colors.h"
#include "ui/kit/fonts.h"
#include "ui/mainwindow/dbnavigator.h"
#include "ui/mainwindow/dbtext.h"
#include "ui/mainwindow/ledshape.h"
#include "ui/mainwindow/reportedslot.h"
#include "ui/models/datasetmodel.h"
#include "ui/pages/tevcharspage.h"
#include "ui/pages/tevprojectpage.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tev {

namespace {

// Logo colour of the top bar's picture.
constexpr TColor kLogoColor = 0xF0F0F0;
// Background of the status line at the bottom, set in CreateInfoBar.
constexpr TColor kInfoBarColor = 0x1A1713;
// Background of the references grid, set in CreateReferencesPage.
constexpr TColor kPageColor = 0x625A4B;
// Least width of the work area, in pixels, beside the tree panel in the splitter.
constexpr int kMinWorkspaceWidth = 300;

// Fills a widget's background with a colour value. The palette's Window role paints nothing until
// auto-fill is on, so both steps are needed.
void SetBackground(QWidget *widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colorFromValue(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The tool bar's pictures are white on the dark bar, and the style's grey for a disabled button
// is nearly as light: a disabled button shows its picture faint instead.
QIcon ToolBarIcon(const char *name)
{
    QIcon icon;
    // Two resolutions are built, 32 and 64 pixels, each tagged with its device pixel ratio, so
    // that QIcon picks the one that fits the screen.
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap normal =
            ImageCollection::pixmap(QString::fromLatin1(name), qRound(32 * ratio), ratio);
        // The faint copy starts transparent, with the same size and ratio as the original. Only
        // the picture drawn at 30% opacity shows in it.
        QPixmap faint(normal.size());
        faint.setDevicePixelRatio(normal.devicePixelRatio());
        faint.fill(Qt::transparent);
        QPainter painter(&faint);
        painter.setOpacity(0.3);
        painter.drawPixmap(0, 0, normal);
        painter.end();
        // Each ratio adds a Normal and a Disabled pixmap, so the style shows the faint copy for a
        // disabled button instead of greying the picture itself.
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(faint, QIcon::Disabled);
    }
    return icon;
}

// Sets both WindowText, used by labels, and Text, used by editors and item views, so the colour
// holds whichever role the widget paints with.
void SetTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <typename W> W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Strips a layout's margins and spacing and returns it. Callers that want room set their own
// afterwards, as the details panel, the SQL tool row and the info bar do.
QBoxLayout *NoMargins(QBoxLayout *layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The logo at the right of the top bar, drawn as its word mark.
QPixmap LogoPicture()
{
    // The pixmap matches the 82 by 23 label that shows it in CreateTopBar, so the label's scaled
    // contents are drawn at their own size.
    QPixmap logo(82, 23);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = dialogFont(FontFace::Tahoma, 15);
    font.setBold(true);
    // One extra pixel between letters, in absolute pixels rather than as a percentage of the font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    painter.setFont(font);
    painter.setPen(colorFromValue(kLogoColor));
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("TEVORA"));
    return logo;
}

// A 50 by 50 text button for a page's side bar, with its caption in 20-pixel type. It takes no
// focus, so clicking it leaves the keyboard focus where it was.
QToolButton *PageToolButton(QWidget *parent, const char *name, const QString &caption,
                            const QString &hint)
{
    auto *button = Named(new QToolButton(parent), name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setFixedSize(50, 50);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setPixelSize(20);
    button->setFont(font);
    return button;
}

} // namespace

// Builds the whole window once. The actions and menus come first, then the four data sources, then
// the regions, because the Save button uses FFileSave1 and the data-bound controls bind to the
// sources while they are built.
void TTevMainForm::CreateComponents()
{
    setObjectName(QStringLiteral("TevMainForm"));
    setFont(dialogFont(FontFace::Tahoma, 12));
    // The design size, within the screen's free area on a first start on a small screen; a
    // stored placement replaces it.
    QSize size(1280, 721);
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        size = size.boundedTo(primary->availableGeometry().size());
    resize(size);

    CreateActions();
    CreateMenus();

    // Each data source is parented to the window and starts with no data set; the pages and grids
    // are bound to them below.
    FDatSrcProject = Named(new DataSetModel(this), "DatSrcProject");
    FDatSrcChars = Named(new DataSetModel(this), "DatSrcChars");
    FDatSrcReferences = Named(new DataSetModel(this), "DatSrcReferences");
    FDatSrcSQL = Named(new DataSetModel(this), "DatSrcSQL");

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("PnlClient"));
    QBoxLayout *layout = NoMargins(new QVBoxLayout(central));
    layout->addWidget(CreateTopBar());

    // The tree panel sits left and the work area right. The 5-pixel handle is the 5 subtracted in
    // setSizes below.
    FSplitterTree = Named(new QSplitter(Qt::Horizontal, central), "SplitterTree");
    FSplitterTree->setHandleWidth(5);
    FSplitterTree->setChildrenCollapsible(false);
    FSplitterTree->addWidget(CreateTreePanel());
    FSplitterTree->addWidget(CreateWorkspace());
    // Only the work area grows or shrinks when the window is resized; the tree panel keeps its
    // width.
    FSplitterTree->setStretchFactor(0, 0);
    FSplitterTree->setStretchFactor(1, 1);
    // The first split assumes the 1280-pixel design width. For example, an FTreeWidth of 250 asks
    // for 250 and 1025, and the splitter fits these to its real width.
    FSplitterTree->setSizes({FTreeWidth, 1280 - FTreeWidth - 5});
    // Stores the tree width each time the user drags the handle. value(0, FTreeWidth) keeps the
    // old width if sizes() is empty.
    connect(FSplitterTree, &QSplitter::splitterMoved, this,
            [this] { FTreeWidth = FSplitterTree->sizes().value(0, FTreeWidth); });
    // Stretch 1 gives the splitter all the height left between the fixed 50-pixel top bar and the
    // 25-pixel info bar.
    layout->addWidget(FSplitterTree, 1);

    layout->addWidget(CreateInfoBar());
    setCentralWidget(central);
}

QWidget *TTevMainForm::CreateTopBar()
{
    FPnlTop = Named(new QFrame(this), "PnlTop");
    FPnlTop->setFixedHeight(50);
    SetBackground(FPnlTop, clVYXCtrlBackground);
    QBoxLayout *layout = NoMargins(new QHBoxLayout(FPnlTop));

    FToolBar = Named(new QToolBar(FPnlTop), "ToolBar");
    FToolBar->setIconSize(QSize(32, 32));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    // The transparent tool bar lets the top bar's background show through, with no padding or
    // spacing between the 50-pixel buttons.
    FToolBar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: 0; "
                                           "padding: 0; spacing: 0; }"));
    // The buttons are parented to and added to FToolBar, so the tool bar must exist first.
    CreateToolButtons();
    layout->addWidget(FToolBar);
    // The stretch pushes the logo to the right end of the bar.
    layout->addStretch(1);

    FImage1 = Named(new QLabel(FPnlTop), "Image1");
    FImage1->setFixedSize(82, 23);
    FImage1->setScaledContents(true);
    FImage1->setPixmap(LogoPicture());
    FImage1->setCursor(Qt::PointingHandCursor);
    layout->addWidget(FImage1, 0, Qt::AlignVCenter);
    // Leaves 12 pixels between the logo and the right edge.
    layout->addSpacing(12);
    return FPnlTop;
}

// Fills the tool bar from left to right in call order: Close, New, Save, Delete and Send to
// Sensor, then a named separator.
void TTevMainForm::CreateToolButtons()
{
    // A null image leaves the button without an icon; Save gets its icon through its action
    // instead.
    const auto add = [this](const char *name, const QString &hint, const char *image) {
        auto *button = Named(new QToolButton(FToolBar), name);
        button->setFixedSize(50, 50);
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(hint);
        if (image)
            button->setIcon(ToolBarIcon(image));
        FToolBar->addWidget(button);
        return button;
    };
    FToolBtnClose = add("ToolBtnClose", QStringLiteral("Close"), "Large Icons\\CloseX negative");
    connect(FToolBtnClose, &QToolButton::clicked, this, reported([this] { FileExit1Execute(); }));
    FToolBtnNew = add("ToolBtnNew", QStringLiteral("Create New Project"), "New negativ");
    connect(FToolBtnNew, &QToolButton::clicked, this, reported([this] { ToolBtnNewClick(); }));
    FToolBtnSave = add("ToolBtnSave", QStringLiteral("Save Project"), nullptr);
    // The icon goes on the action because setDefaultAction copies the action's icon, text, tool
    // tip and enabled state onto the button and keeps the button in step with it. The tool tip is
    // therefore set again after the call.
    FFileSave1->setIcon(ToolBarIcon("Large Icons\\Save negative"));
    FToolBtnSave->setDefaultAction(FFileSave1);
    FToolBtnSave->setToolTip(QStringLiteral("Save Project"));
    FToolBtnDelete =
        add("ToolBtnDelete", QStringLiteral("Delete Project"), "Large Icons\\Trash negative");
    connect(FToolBtnDelete, &QToolButton::clicked, this,
            reported([this] { FileDelete1Execute(); }));
    FToolBntExport =
        add("ToolBntExport", QStringLiteral("Send to Sensor"), "Large Icons\\Export negative");
    connect(FToolBntExport, &QToolButton::clicked, this,
            reported([this] { ToolBntExportClick(); }));
    FToolBar->addSeparator()->setObjectName(QStringLiteral("ToolSeparatorAdvanced"));
}

QWidget *TTevMainForm::CreateTreePanel()
{
    FPnlTree = Named(new QFrame(this), "PnlTree");
    // Because the splitter's children cannot be collapsed, this 30-pixel minimum is the narrowest
    // the user can drag the tree to.
    FPnlTree->setMinimumWidth(30);
    FPnlTree->installEventFilter(this); // resizing redraws the rows
    QBoxLayout *layout = NoMargins(new QVBoxLayout(FPnlTree));
    FTree = Named(new TvyxDirectoryTreeView(FPnlTree), "Tree");
    layout->addWidget(FTree);
    // SetupTree runs only after FTree exists and sits in its layout.
    SetupTree();
    return FPnlTree;
}

// Builds a column: the 50-pixel details panel on top, and the tab pages taking the remaining
// height.
QWidget *TTevMainForm::CreateWorkspace()
{
    auto *workspace = Named(new QWidget(this), "PnlWorkspace");
    // A narrow window cuts the pages off at the right instead of squeezing the tree panel.
    workspace->setMinimumWidth(kMinWorkspaceWidth);
    QBoxLayout *layout = NoMargins(new QVBoxLayout(workspace));

    FPnlDetails = Named(new TvyxPanel(workspace), "PnlDetails");
    FPnlDetails->setFixedHeight(50);
    QBoxLayout *details = NoMargins(new QHBoxLayout(FPnlDetails));
    // NoMargins zeroes everything, then this panel sets its own margins: 10 pixels on the left and
    // 12 on the right, with 8 between items.
    details->setContentsMargins(10, 0, 12, 0);
    details->setSpacing(8);
    FFileSymbol = Named(new QLabel(FPnlDetails), "FileSymbol");
    FFileSymbol->setFixedSize(25, 25);
    FFileSymbol->setCursor(Qt::PointingHandCursor);
    details->addWidget(FFileSymbol);
    // The heading follows the project record, so that a rename shows at once.
    auto *heading = Named(new TDBText(FPnlDetails), "LProjectName");
    heading->SetDataField(QStringLiteral("PROJECTNAME"));
    heading->SetDataSource(FDatSrcProject);
    FLProjectName = heading;
    FLProjectName->setFont(dialogFont(FontFace::Tahoma, 16));
    // Plain text, so a project name that contains markup characters shows exactly as stored.
    FLProjectName->setTextFormat(Qt::PlainText);
    SetTextColor(FLProjectName, Qt::white);
    // A long name takes the room there is and never widens the window.
    FLProjectName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    details->addWidget(FLProjectName, 1);
    FLGeneratedBy =
        Named(new QLabel(QStringLiteral("Project generated by"), FPnlDetails), "LGeneratedBy");
    // The "Project generated by" caption starts hidden, while the generator's value beside it is
    // visible from the start.
    FLGeneratedBy->hide();
    details->addWidget(FLGeneratedBy);
    FDBTextGenerator = Named(new TDBText(FPnlDetails), "DBTextGenerator");
    FDBTextGenerator->SetDataField(QStringLiteral("GENERATOR"));
    FDBTextGenerator->SetDataSource(FDatSrcProject);
    details->addWidget(FDBTextGenerator);
    layout->addWidget(FPnlDetails);

    FPageCtrl = Named(new QTabWidget(workspace), "PageCtrl");
    // With scroll buttons off, the tab bar asks for room to show all five tabs instead of
    // scrolling them.
    FPageCtrl->setDocumentMode(true);
    FPageCtrl->setUsesScrollButtons(false);

    FProjectPage = new TTevProjectPage(FPageCtrl);
    FProjectPage->setObjectName(QStringLiteral("TabProjectKelmetra"));
    FCharsPage = new TTevCharsPage(FPageCtrl);
    FCharsPage->setObjectName(QStringLiteral("TabFileChars"));

    // The tab indexes 0 to 4 follow this order: Project, Characteristics, References, File, SQL.
    FPageCtrl->addTab(FProjectPage, QStringLiteral("Project"));
    FPageCtrl->addTab(FCharsPage, QStringLiteral("Characteristics"));
    FPageCtrl->addTab(CreateReferencesPage(), QStringLiteral("References"));
    FPageCtrl->addTab(CreateFilePage(), QStringLiteral("File"));
    FPageCtrl->addTab(CreateSQLPage(), QStringLiteral("SQL"));
    // The connection is made after the tabs are added. Adding the first tab changes the current
    // index from -1 to 0, and connecting earlier would run PageCtrlChange while the window is
    // still being built.
    connect(FPageCtrl, &QTabWidget::currentChanged, this, reported([this] { PageCtrlChange(); }));
    layout->addWidget(FPageCtrl, 1);
    return workspace;
}

// Builds a 50-pixel column of three buttons on the left, with the read-only grid of references
// filling the rest of the page.
QWidget *TTevMainForm::CreateReferencesPage()
{
    FTabReference = Named(new QWidget(FPageCtrl), "TabReference");
    QBoxLayout *layout = NoMargins(new QHBoxLayout(FTabReference));

    FToolbarMasterFiles = Named(new QWidget(FTabReference), "ToolbarMasterFiles");
    FToolbarMasterFiles->setFixedWidth(50);
    QBoxLayout *tools = NoMargins(new QVBoxLayout(FToolbarMasterFiles));
    FAddReferenceBtn = PageToolButton(FToolbarMasterFiles, "AddReferenceBtn", QStringLiteral("+"),
                                      QStringLiteral("Add Master Project"));
    FRemoveMasterBtn = PageToolButton(FToolbarMasterFiles, "RemoveMasterBtn",
                                      QStringLiteral("\u2573"), QStringLiteral("Remove Reference"));
    // The Update button has no caption; the refresh icon set below stands in for it.
    FUpdateReferencesBtn = PageToolButton(FToolbarMasterFiles, "UpdateReferencesBtn", QString(),
                                          QStringLiteral("Update Reference"));
    FUpdateReferencesBtn->setIcon(
        ImageCollection::icon(QStringLiteral("Large Icons\\Refresh negative")));
    FUpdateReferencesBtn->setIconSize(QSize(32, 32));
    for (QToolButton *button : {FAddReferenceBtn, FRemoveMasterBtn, FUpdateReferencesBtn})
        tools->addWidget(button);
    // The stretch keeps the three buttons packed at the top of the column.
    tools->addStretch(1);
    connect(FAddReferenceBtn, &QToolButton::clicked, this,
            reported([this] { AddReferenceBtnClick(); }));
    connect(FRemoveMasterBtn, &QToolButton::clicked, this,
            reported([this] { RemoveMasterBtnClick(); }));
    connect(FUpdateReferencesBtn, &QToolButton::clicked, this,
            reported([this] { UpdateReferencesBtnClick(); }));
    layout->addWidget(FToolbarMasterFiles);

    FDBGridRefProjects = Named(new TvyxDBGrid(FTabReference), "DBGridRefProjects");
    FDBGridRefProjects->SetOptions(dgTitles | dgColumnResize | dgTitleClick);
    FDBGridRefProjects->SetReadOnly(true);
    // The grid selects one whole row at a time. The remove command acts on the current reference.
    FDBGridRefProjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    FDBGridRefProjects->setSelectionMode(QAbstractItemView::SingleSelection);
    SetBackground(FDBGridRefProjects, kPageColor);
    FDBGridRefProjects->SetDataSource(FDatSrcReferences);
    // Each move of the current row re-checks the Remove button, which needs a current row to be
    // enabled.
    connect(FDatSrcReferences, &DataSetModel::currentRowChanged, this,
            [this] { UpdateReferencesButtons(); });
    layout->addWidget(FDBGridRefProjects, 1);
    return FTabReference;
}

// A read-only, unwrapped view with both scroll bars always shown.
QWidget *TTevMainForm::CreateFilePage()
{
    FTabSheet1 = Named(new QWidget(FPageCtrl), "TabSheet1");
    QBoxLayout *layout = NoMargins(new QVBoxLayout(FTabSheet1));
    FMemoFile = Named(new QPlainTextEdit(FTabSheet1), "MemoFile");
    FMemoFile->setReadOnly(true);
    FMemoFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemoFile->setFrameShape(QFrame::NoFrame);
    FMemoFile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemoFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab stops are eight spaces of the widget's font. With a 7-pixel space, for example, a tab is
    // 56 pixels.
    FMemoFile->setTabStopDistance(8 * FMemoFile->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    layout->addWidget(FMemoFile);
    return FTabSheet1;
}

// Builds a tool row (Execute, navigator, table list, result text) over a 111-pixel SQL editor and
// the result grid, which takes the remaining height.
QWidget *TTevMainForm::CreateSQLPage()
{
    FTabSQL = Named(new QWidget(FPageCtrl), "TabSQL");
    QBoxLayout *layout = NoMargins(new QVBoxLayout(FTabSQL));

    auto *tools = Named(new QWidget(FTabSQL), "PnlSQLTools");
    QBoxLayout *row = NoMargins(new QHBoxLayout(tools));
    row->setSpacing(6);
    FBtnExecSQL = Named(new QToolButton(tools), "BtnExecSQL");
    FBtnExecSQL->setText(QStringLiteral("Execute"));
    FBtnExecSQL->setFixedSize(100, 50);
    connect(FBtnExecSQL, &QToolButton::clicked, this, reported([this] { BtnExecSQLClick(); }));
    row->addWidget(FBtnExecSQL);
    FDBNavigator1 = Named(new TDBNavigator(tools), "DBNavigator1");
    FDBNavigator1->SetDataSource(FDatSrcSQL);
    // Refresh in the navigator reruns the statement kept in FSQLText through OpenSQLResult.
    FDBNavigator1->SetOnRefresh([this] { OpenSQLResult(FSQLText); });
    // Errors reported by the SQL data source are shown to the user as a message.
    connect(FDatSrcSQL, &DataSetModel::errorOccurred, this,
            [](const QString &message) { KelShowMessage(message); });
    // A post shows as changed data or a reset, a new or deleted row as inserted or removed rows.
    for (const auto rowsChanged : {&DataSetModel::rowsInserted, &DataSetModel::rowsRemoved})
        connect(FDatSrcSQL, rowsChanged, this, [this] { ShowSQLRowCount(); });
    connect(FDatSrcSQL, &DataSetModel::modelReset, this, [this] { ShowSQLRowCount(); });
    connect(FDatSrcSQL, &DataSetModel::dataChanged, this, [this] { ShowSQLRowCount(); });
    row->addWidget(FDBNavigator1);
    FComboTables = Named(new QComboBox(tools), "ComboTables");
    // Table names in alphabetical order. Index -1 makes the box start blank; activated fires only
    // when the user picks an entry, and it runs ComboTablesSelect.
    FComboTables->addItems({QStringLiteral("CHARACTERISTICS"), QStringLiteral("CONFIGURATION"),
                            QStringLiteral("DB"), QStringLiteral("PROJECTS"),
                            QStringLiteral("REFPROJECTS")});
    FComboTables->setCurrentIndex(-1);
    FComboTables->setMinimumWidth(180);
    connect(FComboTables, &QComboBox::activated, this, reported([this] { ComboTablesSelect(); }));
    row->addWidget(FComboTables);
    FLSQLResult = Named(new QLabel(tools), "LSQLResult");
    row->addWidget(FLSQLResult, 1);
    layout->addWidget(tools);

    FMemoSQL = Named(new QPlainTextEdit(FTabSQL), "MemoSQL");
    // The SQL editor keeps a fixed 111-pixel height, so the grid below it gets any extra height.
    FMemoSQL->setFixedHeight(111);
    layout->addWidget(FMemoSQL);

    FGridSQL = Named(new TvyxDBGrid(FTabSQL), "GridSQL");
    FGridSQL->SetDefaultRowHeight(18);
    FGridSQL->SetThumbTracking(true);
    FGridSQL->SetDataSource(FDatSrcSQL);
    layout->addWidget(FGridSQL, 1);
    return FTabSQL;
}

// Builds a 25-pixel status line: the database LED on the left and the status text taking the rest.
QWidget *TTevMainForm::CreateInfoBar()
{
    FPnlInfo = Named(new QFrame(this), "PnlInfo");
    FPnlInfo->setFixedHeight(25);
    SetBackground(FPnlInfo, kInfoBarColor);
    QBoxLayout *layout = NoMargins(new QHBoxLayout(FPnlInfo));
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    FLEDDatabase = Named(new TLedShape(FPnlInfo), "LEDDatabase");
    // Releasing the mouse on the LED runs LEDDatabaseMouseUp.
    connect(FLEDDatabase, &TLedShape::mouseUp, this, reported([this] { LEDDatabaseMouseUp(); }));
    layout->addWidget(FLEDDatabase);
    // This text shows until the database status is first set.
    FLDatabaseStatus =
        Named(new QLabel(QStringLiteral("Database: Not connected"), FPnlInfo), "LDatabaseStatus");
    // A long path or reason is cut at the window's edge (its tool tip has it whole); it never
    // widens the window.
    FLDatabaseStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(FLDatabaseStatus, 1);
    return FPnlInfo;
}

} // namespace tev
