/*
 * Tests of the main window's frame as a start leaves it: the database status label and LED, the
 * sequence tree rooted at the sequence folder, the tab pages, the menus and actions, the key that
 * toggles service mode, the LED's connection text and the layout. Each test starts the window
 * through the fixture's start(). The layout tests rely on the order stop, then start: stop writes
 * the window's settings to the registry, and the next start reads them back.
 */
#include "mainwindowfixture.h"

#include "ui/controls/vyxdirectorytreeview.h"
#include "ui/keys.h"
#include "ui/mainwindow/ledshape.h"
#include "ui/pages/tevcharspage.h"
#include "ui/printers.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

namespace tev::test {
namespace {

// Each entry is "caption/objectName" in tab order, so one comparison checks both the text of every
// tab and which widget sits at each index, for example "Project/TabProjectKelmetra" at index 0.
QStringList tabCaptions(QTabWidget *pages)
{
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i) + QLatin1Char('/') + pages->widget(i)->objectName();
    return captions;
}

class Frame : public MainWindowTest
{
};

TEST_F(Frame, StartsConnectedWithTheTreeAtTheSequenceFolderAndNothingOpen)
{
    TempFolder seq;
    setSequenceFolder(seq.path());
    TTevMainForm &w = start();

    EXPECT_EQ(w.objectName(), QStringLiteral("TevMainForm"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("  Tevora"));
    // The expected path is read from the connection's own Database parameter, so the check holds
    // for whatever file the fixture set up.
    const QString database = w.App()->Data().Database()->param(QStringLiteral("Database"));
    EXPECT_EQ(child<QLabel>("LDatabaseStatus")->text(),
              QStringLiteral("Database: %1 (connected)").arg(database));
    EXPECT_EQ(child<TLedShape>("LEDDatabase")->brushColor(), QColor(0, 0x80, 0));
    EXPECT_EQ(w.Tree()->Root(), seq.path());
    ASSERT_NE(w.Tree()->topNode(), nullptr);
    EXPECT_EQ(w.Tree()->topNode()->text(0), seq.path());

    EXPECT_EQ(tabCaptions(w.PageCtrl()),
              QStringList({"Project/TabProjectKelmetra", "Characteristics/TabFileChars",
                           "References/TabReference", "File/TabSheet1", "SQL/TabSQL"}));
    EXPECT_EQ(w.PageCtrl()->currentIndex(), 0);
    // Index 4 is the SQL page in the list above; it stays hidden outside service mode.
    EXPECT_FALSE(w.PageCtrl()->isTabVisible(4));

    // Nothing open: only New is enabled on the tool bar.
    EXPECT_TRUE(child<QToolButton>("ToolBtnNew")->isEnabled());
    EXPECT_TRUE(child<QToolButton>("ToolBtnClose")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("ToolBtnSave")->isEnabled());
    EXPECT_FALSE(child<QAction>("FileSave1")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("ToolBtnDelete")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("ToolBntExport")->isEnabled());
    EXPECT_TRUE(child<QWidget>("ToolbarMasterFiles")->isHidden());
    EXPECT_EQ(child<QPlainTextEdit>("MemoFile")->toPlainText(), QString());
}

// A narrow tree panel cuts the root row's folder path; the tip shows it whole.
TEST_F(Frame, TheTreeRootRowCarriesItsWholePathAsTip)
{
    TempFolder seq;
    const QString deep = seq.file(QStringLiteral("a rather long folder name/for sequences/SEQ"));
    ASSERT_TRUE(QDir().mkpath(deep));
    setSequenceFolder(deep);
    TTevMainForm &w = start();
    QTreeWidgetItem *root = w.Tree()->topNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->toolTip(0), deep);
    // The tip is also checked through the model's ToolTipRole, so a view that reads data through
    // the model sees the same whole path as the item does.
    EXPECT_EQ(w.Tree()->model()->index(0, 0).data(Qt::ToolTipRole).toString(), deep);
    // RefreshNodes rebuilds the tree, so topNode is fetched again and must still carry the tip.
    w.Tree()->RefreshNodes();
    EXPECT_EQ(w.Tree()->topNode()->toolTip(0), deep);
}

TEST_F(Frame, WithoutDatabaseTheTreeStaysEmptyAndTheLedIsRed)
{
    // With the connection broken, the start cannot open the database and fills neither the tree
    // nor a green LED.
    m_env.breakConnection();
    TTevMainForm &w = start();
    EXPECT_EQ(w.Tree()->topLevelItemCount(), 0);
    // This path fills both %1 markers in the expected status, because QString::arg replaces every
    // occurrence of the lowest marker.
    const QString database = w.App()->Data().Database()->param(QStringLiteral("Database"));
    // With the engine's reason.
    EXPECT_EQ(child<QLabel>("LDatabaseStatus")->text(),
              QStringLiteral("Database: %1 (not connected: I/O error during \"open\" operation "
                             "for file \"%1\" - Error while trying to open file - No such file "
                             "or directory)")
                  .arg(database));
    EXPECT_EQ(child<TLedShape>("LEDDatabase")->brushColor(), QColor(0xAF, 0x15, 0x1B));
}

TEST_F(Frame, MenusAndActionsCarryTheirNamesAndTheHiddenOnesWaitForScripts)
{
    TTevMainForm &w = start();
    QStringList menus;
    // Each menu becomes "objectName:text", with " (hidden)" added when it is invisible, so
    // visibility is part of the single comparison.
    for (QAction *menu : w.menuBar()->actions())
        menus << menu->objectName() + QLatin1Char(':') + menu->text() +
                     (menu->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    EXPECT_EQ(menus, QStringList({"MIFile:&File", "MIWindow:&View (hidden)",
                                  "MITools:Tools (hidden)", "MIHelp:?"}));
    // Script items 1 to 5 must exist, be hidden and belong to the Tools menu, which is itself
    // hidden.
    for (int i = 1; i <= 5; ++i) {
        auto *item = child<QAction>(qPrintable(QStringLiteral("MIScript%1").arg(i)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QStringLiteral("Script %1").arg(i));
        EXPECT_FALSE(item->isVisible());
        EXPECT_EQ(item->parent(), w.ToolsMenu());
    }
    EXPECT_FALSE(child<QAction>("MIService")->isVisible());
    // Only Save and New are given keys; the edit actions below must stay without keys.
    EXPECT_EQ(child<QAction>("FileSave1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(child<QAction>("FileNew1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // The edit actions take no keys from the grids and edits.
    for (const char *name : {"EditCut1", "EditCopy1", "EditPaste1"})
        EXPECT_TRUE(child<QAction>(name)->shortcut().isEmpty()) << name;
    EXPECT_EQ(child<QAction>("MISettings")->text(), QStringLiteral("Settings..."));
    EXPECT_EQ(child<QAction>("MIHelpAbout")->text(), QStringLiteral("Info..."));
}

TEST_F(Frame, CtrlShiftF12TogglesTheSqlPage)
{
    TTevMainForm &w = start();
    w.show();
    QTabWidget *pages = w.PageCtrl();
    EXPECT_FALSE(w.App()->ServiceMode());

    // Ctrl+Shift+F12 turns service mode on and shows the SQL tab, but the current page stays the
    // first.
    pressKey(w.Tree(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.App()->ServiceMode());
    EXPECT_TRUE(pages->isTabVisible(4));
    EXPECT_EQ(pages->currentIndex(), 0);

    // With the SQL page current, Ctrl+Shift+Alt+F12 turns the mode off and the window moves to the
    // File page (TabSheet1), since the current tab is being hidden.
    pages->setCurrentIndex(4);
    pressKey(w.Tree(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(w.App()->ServiceMode());
    EXPECT_FALSE(pages->isTabVisible(4));
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));

    // Turning the mode on again shows the tab without switching to it.
    pressKey(w.Tree(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(pages->isTabVisible(4));
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));

    // Other combinations leave the mode alone.
    pressKey(w.Tree(), Qt::Key_F12, Qt::ControlModifier);
    // Ctrl+F12 alone leaves service mode on.
    EXPECT_TRUE(w.App()->ServiceMode());
}

TEST_F(Frame, TheLedShowsTheConnectionWithOnlyThePasswordValueMasked)
{
    TTevMainForm &w = start();
    TTevConnection *connection = w.App()->Data().Database();
    // Both values are "secret", so a count of exactly one in the text proves that the user name is
    // shown while the password is not.
    connection->setParam(QStringLiteral("User_Name"), QStringLiteral("secret"));
    connection->setParam(QStringLiteral("Password"), QStringLiteral("secret"));
    DialogAnswers answers({mrOk});
    w.LEDDatabaseMouseUp();
    ASSERT_EQ(answers.texts().size(), 1);
    const QString text = answers.texts().constFirst();
    EXPECT_TRUE(text.contains(QStringLiteral("User_Name=secret"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Password=\u2022\u2022\u2022\u2022\u2022")))
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("secret")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("DriverId=FB")));

    // An empty password shows as it is.
    connection->setParam(QStringLiteral("Password"), QString());
    // An empty password is shown empty, and is accepted either followed by a newline or at the
    // very end of the text.
    DialogAnswers again({mrOk});
    w.LEDDatabaseMouseUp();
    EXPECT_TRUE(again.texts().value(0).contains(QStringLiteral("Password=\n")) ||
                again.texts().value(0).endsWith(QStringLiteral("Password=")));
}

TEST_F(Frame, TheLayoutComesBackAtTheNextStart)
{
    {
        TTevMainForm &w = start();
        w.show();
        auto *splitter = child<QSplitter>("SplitterTree");
        // The first pane gets 340 pixels and the second takes the rest of the splitter's width,
        // less 5.
        splitter->setSizes({340, splitter->width() - 345});
        // setSizes does not emit splitterMoved, so the signal is emitted by hand, as a drag of the
        // handle would.
        Q_EMIT splitter->splitterMoved(340, 1);
        child<QPlainTextEdit>("MemoSQL")->setPlainText(QStringLiteral("select *\nfrom DB"));
        w.CharsPage()->SetCharFilterWidth(260);
        w.CharsPage()->SetCharDetailsWidth(310);
        w.CharsPage()->SetCharParamsEditorVisible(true);
        w.resize(1000, 640);
        // Stopping the window writes the layout, which the block below reads straight from the
        // registry before the next start.
        stop();
    }
    {
        QSettings r = registry();
        EXPECT_EQ(r.value("Software/Vyx/Tevora/Window/PnlTreeWidth").toInt(), 340);
        // The visible flag is stored as the string "1".
        EXPECT_EQ(r.value("Software/Vyx/Tevora/Window/CharParamsEditorVisible").toString(),
                  QStringLiteral("1"));
        EXPECT_EQ(r.value("Software/Vyx/Tevora/Window/PnlCharFilterWidth").toInt(), 260);
        EXPECT_EQ(r.value("Software/Vyx/Tevora/Window/PnlCharDetailsWidth").toInt(), 310);
        EXPECT_EQ(r.value("Software/Vyx/Tevora/Recent/SQL").toString(),
                  QStringLiteral("select *\nfrom DB"));
        EXPECT_EQ(r.value("Software/Vyx/Tevora/Window/Width").toInt(), 1000);
    }
    // The second start must restore each value written at stop: splitter, SQL text, window width
    // and the characteristics page's panels.
    TTevMainForm &w = start();
    w.show();
    EXPECT_EQ(child<QSplitter>("SplitterTree")->sizes().value(0), 340);
    EXPECT_EQ(child<QPlainTextEdit>("MemoSQL")->toPlainText(), QStringLiteral("select *\nfrom DB"));
    EXPECT_EQ(w.width(), 1000);
    EXPECT_EQ(w.CharsPage()->CharFilterWidth(), 260);
    EXPECT_EQ(w.CharsPage()->CharDetailsWidth(), 310);
    EXPECT_TRUE(w.CharsPage()->CharParamsEditorVisible());
}

TEST_F(Frame, FirstStartHasTheDesignLayout)
{
    // With no stored settings, the design values apply: tree 281, filter 200 and details 250
    // pixels, and the parameter editor hidden.
    TTevMainForm &w = start();
    w.show();
    EXPECT_EQ(child<QSplitter>("SplitterTree")->sizes().value(0), 281);
    EXPECT_EQ(child<QPlainTextEdit>("MemoSQL")->toPlainText(), QString());
    EXPECT_EQ(w.CharsPage()->CharFilterWidth(), 200);
    EXPECT_EQ(w.CharsPage()->CharDetailsWidth(), 250);
    EXPECT_FALSE(w.CharsPage()->CharParamsEditorVisible());
}

// The design size is 1280 x 721; on a smaller screen (the test platform's is narrower) the
// first window fits its free area instead of reaching past its edges.
TEST_F(Frame, FirstStartFitsASmallScreen)
{
    TTevMainForm &w = start();
    w.show();
    const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Without a screen smaller than the design size, this test would prove nothing, so it fails
    // instead.
    ASSERT_TRUE(free.width() < 1280 || free.height() < 721) << "needs a screen below 1280 x 721";
    EXPECT_LE(w.width(), free.width());
    EXPECT_LE(w.height(), free.height());
    // boundedTo takes the smaller value of each dimension; a free area of 1024 x 768 gives 1024 x
    // 721.
    EXPECT_EQ(w.size(), QSize(1280, 721).boundedTo(free)) << "as large as the screen allows";
}

} // namespace
} // namespace tev::test
