/*
 * Tests what clicks and keys on the main window's sequence tree do to the open project. They cover
 * which nodes open a project, how buttons and panels follow its state, when "Save changes?" is
 * asked and what each answer does to the file and the selection, what F5 does, and how the tree
 * paints and refills. TreeRoad starts and shows the window, and SaveQuestion adds a work sequence
 * that is opened, saved and then edited, so that moving off it must ask. DialogAnswers supplies
 * the message boxes' answers and records their texts, which the tests compare to check both which
 * questions were asked and how many.
 */
#include "mainwindowfixture.h"

#include "ui/controls/dbgrid/vyxdbgrid.h"
#include "ui/keys.h"
#include "ui/pages/tevcharspage.h"
#include "ui/previewdlg/tevpreviewdlg.h"
#include "ui/printers.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>

namespace tev::test {
namespace {

class TreeRoad : public SequenceWindowTest
{
protected:
    void SetUp() override
    {
        start();
        form().show();
    }
};

TEST_F(TreeRoad, AClickOnAMasterOpensItOnce)
{
    // The spy counts every OnChange, so a click that opened the master twice would give 2.
    QSignalSpy changes(&project(), &TTevProject::OnChange);
    click(SequenceTree::Housing);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(project().FileName(), m_seq.file(SequenceTree::Housing));
    EXPECT_EQ(project().Generator(), QStringLiteral("Ombrix"));
    // The project name label, file memo and symbol tooltip must all reflect the one open.
    EXPECT_EQ(child<QLabel>("LProjectName")->text(), QString::fromUtf8("Gehäuse 4711"));
    EXPECT_TRUE(child<QPlainTextEdit>("MemoFile")
                    ->toPlainText()
                    .contains(QStringLiteral("$GENERATOR Ombrix")));
    EXPECT_EQ(child<QLabel>("FileSymbol")->toolTip(), project().FileContextName());
}

TEST_F(TreeRoad, FoldersAndSeveralNodesLeaveTheProjectClosed)
{
    click(SequenceTree::Housing);
    // A folder node closes the project: New stays enabled, while Save and Delete go off.
    click(QStringLiteral("Masters"));
    EXPECT_TRUE(project().Empty());
    EXPECT_TRUE(child<QToolButton>("ToolBtnNew")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("ToolBtnSave")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("ToolBtnDelete")->isEnabled());

    click(SequenceTree::Housing);
    // A Ctrl-click adds a second node to the selection, and with two nodes selected no project is
    // open.
    click(SequenceTree::Shaft, Qt::ControlModifier);
    EXPECT_EQ(form().Tree()->selectedItems().size(), 2);
    EXPECT_TRUE(project().Empty());
}

// The enable table, one row per state of the project.
struct EnableCase
{
    const char *name;
    QString select; // the node clicked
    // The expected states, in order: Save (button and action), Delete, Export, the master toolbar
    // being shown, and editing, which covers the char toolbar, group tools, grid and preview
    // tools.
    bool save, del, exportOn, masterTools, editing;
};

void PrintTo(const EnableCase &c, std::ostream *os)
{
    *os << c.name;
}

class EnableTable : public TreeRoad, public ::testing::WithParamInterface<EnableCase>
{
};

TEST_P(EnableTable, FollowsTheOpenProject)
{
    const EnableCase &c = GetParam();
    // Created before the click so that the Work/W1.seq case has its row in the database; the other
    // cases ignore it.
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    click(c.select);
    EXPECT_EQ(child<QToolButton>("ToolBtnNew")->isEnabled(), true);
    EXPECT_EQ(child<QToolButton>("ToolBtnSave")->isEnabled(), c.save);
    EXPECT_EQ(child<QAction>("FileSave1")->isEnabled(), c.save);
    EXPECT_EQ(child<QToolButton>("ToolBtnDelete")->isEnabled(), c.del);
    EXPECT_EQ(child<QToolButton>("ToolBntExport")->isEnabled(), c.exportOn);
    // isHidden is the widget's own flag, so the check does not depend on whether its parents are
    // shown.
    EXPECT_EQ(!child<QWidget>("ToolbarMasterFiles")->isHidden(), c.masterTools);
    EXPECT_EQ(child<QWidget>("ToolBarFileChars")->isEnabled(), c.editing);
    EXPECT_EQ(child<QWidget>("PnlGroupTools")->isEnabled(), c.editing);
    // The chars grid is read-only exactly when editing is off.
    EXPECT_EQ(form().CharsPage()->GridChars()->ReadOnly(), !c.editing);
    EXPECT_EQ(form().PreviewDlg()->PnlTools()->isEnabled(), c.editing);
}

// Only a work sequence with a database row can be saved and edited. A work file without a row can
// be deleted and exported, a master exports and shows its toolbar, a monitor only exports, and a
// folder enables none of these.
INSTANTIATE_TEST_SUITE_P(
    States, EnableTable,
    ::testing::Values(
        EnableCase{"Folder", QStringLiteral("Masters"), false, false, false, false, false},
        EnableCase{"Master", SequenceTree::Housing, false, false, true, true, false},
        EnableCase{"WorkWithoutRow", SequenceTree::Line1, false, true, true, false, false},
        EnableCase{"WorkInDatabase", QStringLiteral("Work/W1.seq"), true, true, true, true, true},
        EnableCase{"Monitor", SequenceTree::Room, false, false, true, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

class SaveQuestion : public TreeRoad
{
protected:
    void SetUp() override
    {
        TreeRoad::SetUp();
        // The project is opened and saved to fix the file's bytes as m_saved. The version edit
        // afterwards makes ChangeState nonzero, which is what makes leaving the project ask.
        createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
        click(QStringLiteral("Work/W1.seq"));
        ASSERT_TRUE(project().ExistsInDatabase());
        project().Save();
        m_saved = fileBytes(QStringLiteral("Work/W1.seq"));
        project().SetVersion(QStringLiteral("7.1"));
        ASSERT_NE(project().ChangeState(), 0u);
    }

    QByteArray m_saved;
};

TEST_F(SaveQuestion, YesSavesAndMoves)
{
    DialogAnswers answers({mrYes});
    click(SequenceTree::Housing);
    EXPECT_EQ(answers.texts(), QStringList({"Save changes?"}));
    EXPECT_EQ(project().FileName(), m_seq.file(SequenceTree::Housing));
    // Yes writes the edited version into the file before Housing opens.
    EXPECT_TRUE(fileBytes(QStringLiteral("Work/W1.seq")).contains("$VERSION 7.1"));
}

TEST_F(SaveQuestion, NoDropsTheChangesAndMoves)
{
    DialogAnswers answers({mrNo});
    click(SequenceTree::Housing);
    EXPECT_EQ(answers.texts(), QStringList({"Save changes?"}));
    EXPECT_EQ(project().FileName(), m_seq.file(SequenceTree::Housing));
    // No leaves the file exactly as it was saved, and the move still happens.
    EXPECT_EQ(fileBytes(QStringLiteral("Work/W1.seq")), m_saved);
}

TEST_F(SaveQuestion, CancelKeepsSelectionProjectAndChanges)
{
    const quint32 state = project().ChangeState();
    DialogAnswers answers({mrCancel});
    click(SequenceTree::Housing);
    EXPECT_EQ(answers.texts(), QStringList({"Save changes?"}));
    // Cancel must keep the tree on the work file, both as the selection and as the current item,
    // as well as the project, its edit and its change state.
    EXPECT_EQ(selectedPath(), m_seq.file(QStringLiteral("Work/W1.seq")));
    EXPECT_EQ(TvyxDirectoryTreeView::GetFullPath(form().Tree()->currentItem()),
              m_seq.file(QStringLiteral("Work/W1.seq")));
    EXPECT_EQ(project().FileName(), m_seq.file(QStringLiteral("Work/W1.seq")));
    EXPECT_EQ(project().Version(), QStringLiteral("7.1"));
    EXPECT_EQ(project().ChangeState(), state);
    EXPECT_EQ(fileBytes(QStringLiteral("Work/W1.seq")), m_saved);
}

TEST_F(SaveQuestion, TheKeyboardAsksToo)
{
    DialogAnswers answers({mrCancel});
    // Moving the selection up by keyboard goes through the same question as a click.
    test::pressKey(form().Tree(), Qt::Key_Up);
    EXPECT_EQ(answers.texts(), QStringList({"Save changes?"}));
    EXPECT_EQ(project().FileName(), m_seq.file(QStringLiteral("Work/W1.seq")));
}

TEST_F(SaveQuestion, ClosingTheWindowAsks)
{
    {
        // The inner scope ends this DialogAnswers before the next one is made, so each close gets
        // its own answer.
        DialogAnswers answers({mrCancel});
        EXPECT_FALSE(form().close());
        EXPECT_EQ(answers.texts(), QStringList({"Save changes?"}));
        EXPECT_TRUE(form().isVisible());
    }
    DialogAnswers answers({mrYes});
    EXPECT_TRUE(form().close());
    EXPECT_TRUE(fileBytes(QStringLiteral("Work/W1.seq")).contains("$VERSION 7.1"));
}

TEST_F(SaveQuestion, F5AsksBeforeReadingTheFileAgain)
{
    {
        // Cancel keeps the edited version in memory.
        DialogAnswers answers({mrCancel});
        test::pressKey(form().Tree(), Qt::Key_F5);
        EXPECT_EQ(answers.texts(), QStringList({"Save changes?"}));
        EXPECT_EQ(project().Version(), QStringLiteral("7.1"));
    }
    // No: the file is not written, the header edit written at once is taken back from the
    // database, and the file is read again.
    QSignalSpy opened(&project(), &TTevProject::OnChange);
    DialogAnswers answers({mrNo});
    test::pressKey(form().Tree(), Qt::Key_F5);
    EXPECT_EQ(answers.texts(), QStringList({"Save changes?"}));
    // No reads the file again, which emits OnChange at least once, and leaves the file bytes
    // untouched.
    EXPECT_GE(opened.count(), 1);
    EXPECT_EQ(fileBytes(QStringLiteral("Work/W1.seq")), m_saved);
    EXPECT_EQ(project().FileName(), m_seq.file(QStringLiteral("Work/W1.seq")));
}

TEST_F(SaveQuestion, AFailedSaveIsReportedAndTheProjectStays)
{
    // A folder in the file's place: the file cannot be written, whoever runs the test.
    const QString file = m_seq.file(QStringLiteral("Work/W1.seq"));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    // Yes answers the question and OK dismisses the error that follows, which is the second text.
    DialogAnswers answers({mrYes, mrOk});
    click(SequenceTree::Housing);
    ASSERT_EQ(answers.texts().size(), 2);
    EXPECT_TRUE(answers.texts()[1].startsWith(QStringLiteral("The project could not be saved.")));
    EXPECT_EQ(project().FileName(), file);
    EXPECT_EQ(project().Version(), QStringLiteral("7.1"));
}

TEST_F(TreeRoad, AChangedFileWithoutRowIsSavedWithoutAQuestion)
{
    click(SequenceTree::Line1);
    ASSERT_FALSE(project().ExistsInDatabase());
    // Any nonzero change state marks the file as changed. Without a database row it is saved on
    // leaving, with no question, and its row then appears in PROJECTS.
    project().SetChangeState(2);
    DialogAnswers answers;
    click(SequenceTree::Housing);
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_EQ(column("select FILENAME from PROJECTS"), QStringList({SequenceTree::Line1}));
    EXPECT_EQ(project().FileName(), m_seq.file(SequenceTree::Housing));
}

TEST_F(TreeRoad, AFailedAutomaticSaveIsReportedAndTheFileStaysOpen)
{
    click(SequenceTree::Line1);
    ASSERT_FALSE(project().ExistsInDatabase());
    project().SetVersion(QStringLiteral("9.9"));
    ASSERT_NE(project().ChangeState(), 0u);
    // A folder in the file's place: the file cannot be written, whoever runs the test.
    const QString file = m_seq.file(SequenceTree::Line1);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    DialogAnswers answers({mrOk});
    click(SequenceTree::Housing);
    // The failed automatic save shows one message and no question; the project, its edit and the
    // selection all stay on the file.
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("The project could not be saved.")));
    EXPECT_EQ(project().FileName(), file);
    EXPECT_EQ(project().Version(), QStringLiteral("9.9"));
    EXPECT_EQ(selectedPath(), file);
}

TEST_F(TreeRoad, F5OnAFolderWritesItsMissingFilesFromTheDatabase)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    const QByteArray saved = fileBytes(QStringLiteral("Work/W1.seq"));
    // Only the file is removed, while its rows stay in the database for F5 to write from.
    ASSERT_TRUE(QFile::remove(m_seq.file(QStringLiteral("Work/W1.seq"))));
    click(QStringLiteral("Work"));
    test::pressKey(form().Tree(), Qt::Key_F5);
    EXPECT_TRUE(QFileInfo::exists(m_seq.file(QStringLiteral("Work/W1.seq"))));
    // F5 on a folder keeps the folder selected and opens no project, while the rewritten file gets
    // its node.
    EXPECT_EQ(selectedPath(), m_seq.file(QStringLiteral("Work")));
    EXPECT_NE(form().Tree()->FindNode(QStringLiteral("Work/W1.seq")), nullptr);
    EXPECT_TRUE(project().Empty());
}

// A file whose encoding cannot hold a character of its rows is not written with the character
// dropped: the window names it.
TEST_F(TreeRoad, F5OnAFolderNamesAFileItCannotWrite)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    ASSERT_TRUE(QFile::remove(m_seq.file(QStringLiteral("Work/W1.seq"))));
    QSqlQuery update(db());
    // The new group name holds a character the file's encoding cannot store. The file is then not
    // written, and the message names it.
    ASSERT_TRUE(update.exec(
        QStringLiteral("update CHARACTERISTICS set GROUPNAME = 'Bore 漢' where LABEL = 'H1'")));
    click(QStringLiteral("Work"));
    DialogAnswers answers({mrOk});
    test::pressKey(form().Tree(), Qt::Key_F5);
    EXPECT_FALSE(QFileInfo::exists(m_seq.file(QStringLiteral("Work/W1.seq"))));
    EXPECT_EQ(answers.texts(),
              QStringList({QStringLiteral(
                  "These work sequences of the folder could not be written from the "
                  "database.\n\nFailed:\nWork/W1.seq: The encoding windows-1252 of the file "
                  "\"Work/W1.seq\" cannot hold the characters \"漢\" (U+6F22) of its rows in "
                  "the database; the file is not written, so that they are not lost.")}));
}

TEST_F(TreeRoad, F5WithoutSelectionDoesNothing)
{
    // With no node selected, F5 has nothing to act on and no project opens.
    form().Tree()->clearSelection();
    test::pressKey(form().Tree(), Qt::Key_F5);
    EXPECT_TRUE(project().Empty());
}

TEST_F(TreeRoad, SelectedRowsAreFilledAcrossTheTree)
{
    click(SequenceTree::Housing);
    TvyxDirectoryTreeView *tree = form().Tree();
    const QRect selected = tree->visualItemRect(node(SequenceTree::Housing));
    const QRect other = tree->visualItemRect(node(SequenceTree::Shaft));
    const QImage picture = tree->viewport()->grab().toImage();
    // The sample point lies 3 pixels inside the viewport's right edge, so the fill is checked
    // across the whole row width.
    const int right = tree->viewport()->width() - 3;
    EXPECT_EQ(picture.pixelColor(right, selected.center().y()), QColor(0x5B, 0x7D, 0x9D));
    EXPECT_EQ(picture.pixelColor(right, other.center().y()), QColor(0x3B, 0x3B, 0x3B));
    // The picture sits at the node's level: Housing is two levels below the top.
    bool drawnAtLevel = false;
    // Some pixel between x 50 and 74 on the selected row has to differ from the fill colour, which
    // shows that a picture is drawn there.
    for (int x = 2 * 25; x < 3 * 25; ++x)
        drawnAtLevel |= picture.pixelColor(x, selected.center().y()) != QColor(0x5B, 0x7D, 0x9D);
    EXPECT_TRUE(drawnAtLevel);
}

// A work sequence opens as "Header changed" when its stored header differs from its file's;
// only changes made after opening count for the question.
TEST_F(TreeRoad, LeavingAnUnchangedProjectAsksNothing)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    click(QStringLiteral("Work/W1.seq"));
    ASSERT_TRUE(project().ExistsInDatabase());
    DialogAnswers answers;
    click(SequenceTree::Housing);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_EQ(project().FileName(), m_seq.file(SequenceTree::Housing));
}

TEST_F(TreeRoad, AnEditThatLeavesTheStateAsItWasStillAsks)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    click(QStringLiteral("Work/W1.seq"));
    const quint32 state = project().ChangeState();
    // The test only applies when the project opens changed; otherwise it is skipped.
    if (state == 0)
        GTEST_SKIP() << "the project opens unchanged; the other tests cover that case";
    project().SetShortDesc(QStringLiteral("edited"));
    // The edit leaves the change state's value unchanged, yet the question is still asked, so the
    // value alone does not decide it.
    ASSERT_EQ(project().ChangeState(), state);
    DialogAnswers answers({mrCancel});
    click(SequenceTree::Housing);
    EXPECT_EQ(answers.texts(), QStringList({"Save changes?"}));
}

// The tree refills a folder's nodes when it is opened again or searched; the open project and
// its changes stay, and its node is selected again.
TEST_F(TreeRoad, ARefillOfTheOpenFilesFolderKeepsTheProject)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    click(QStringLiteral("Work/W1.seq"));
    project().SetVersion(QStringLiteral("8"));
    QTreeWidgetItem *work = node(QStringLiteral("Work"));
    // Collapsing and expanding the node makes the tree refill the folder's nodes.
    work->setExpanded(false);
    DialogAnswers answers;
    work->setExpanded(true); // refills the folder's nodes
    form().Tree()->FindNode(QStringLiteral("Work/W1.seq"));
    QCoreApplication::processEvents();
    // The refill must neither ask anything nor drop the edited version, and the open file's node
    // is selected again.
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_EQ(project().FileName(), m_seq.file(QStringLiteral("Work/W1.seq")));
    EXPECT_EQ(project().Version(), QStringLiteral("8"));
    EXPECT_EQ(selectedPath(), m_seq.file(QStringLiteral("Work/W1.seq")));
}

} // namespace
} // namespace tev::test
