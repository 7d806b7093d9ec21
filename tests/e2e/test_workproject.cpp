/*
 * End-to-end tests that drive the main form through the Flow fixture, here named WorkProject. They
 * click files in the sequence tree, create a work project with the wizard, edit the header and
 * characteristics, save, and restart. Each test checks what the window's controls show, what the
 * saved file holds and which rows the database tables keep. Dialogs the program opens are answered
 * by a ProgramAnswers object that lives in a block around the click that opens them.
 */
#include "flows.h"

#include "ui/controls/dbgrid/vyxdbgrid.h"
#include "ui/pages/tevcharspage.h"
#include "ui/pages/tevprojectpage.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

namespace tev::test {
namespace {

using WorkProject = Flow;

TEST_F(WorkProject, AClickedFileShowsItsNameAndGenerator)
{
    // Both controls are looked up by object name, and the assertions stop the test before any of
    // them is dereferenced.
    auto *name = form().findChild<QLineEdit *>(QStringLiteral("EditProjectName"));
    auto *generator = form().findChild<QLabel *>(QStringLiteral("DBTextGenerator"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(generator, nullptr);
    // A master, a work sequence without its row, and the master again: each open reads the
    // project record anew while the views are quiet.
    const std::tuple<QString, QString, QString> files[] = {
        {SequenceTree::Housing, QStringLiteral("Gehäuse 4711"), QStringLiteral("Ombrix")},
        {SequenceTree::Line1, QStringLiteral("Line 1"), QStringLiteral("Tevora")},
        {SequenceTree::Housing, QStringLiteral("Gehäuse 4711"), QStringLiteral("Ombrix")},
    };
    for (const auto &[file, projectName, generatedBy] : files) {
        SCOPED_TRACE(file.toStdString());
        click(file);
        EXPECT_EQ(name->text(), projectName);
        EXPECT_EQ(generator->text(), generatedBy);
    }
}

TEST_F(WorkProject, TheWizardMakesAWorkProjectWithItsFilesAndReferences)
{
    // The wizard writes into Press/, so the folder must exist first; mkpath also returns true when
    // the folder is already there.
    ASSERT_TRUE(QDir().mkpath(seq(QStringLiteral("Press"))));
    // Creates Press/P1.seq as a work project of the Housing master.
    createWithWizard(SequenceTree::Housing, QStringLiteral("Press/"), QStringLiteral("P1.seq"));

    const QString file = seq(QStringLiteral("Press/P1.seq"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(fileBytes(QStringLiteral("Press/P1.seq")).contains("$GENERATOR Tevora"));
    // The master's templates, format, user fields and pictures go with the new file.
    const QStringList copied = filesBelow(seq(QStringLiteral("Press")));
    // Each dependency is matched by bare file name against the copied files, and a failure prints
    // everything that was found.
    for (const char *dependency :
         {"GAP.TEM", "HOUSING.FMT", "HOUSING.uif", "bore.png", "face.kelb"})
        EXPECT_TRUE(copied.contains(QLatin1String(dependency)))
            << dependency << " in " << copied.join(' ').toStdString();
    // The picture must arrive byte for byte as it is in the master folder.
    EXPECT_EQ(fileBytes(QStringLiteral("Press/bore.png")),
              fileBytes(QStringLiteral("Masters/bore.png")));

    // Exactly one project row, stored with its path relative to the sequence root, and one
    // reference row tying it to the master.
    EXPECT_EQ(rows("select FILENAME from PROJECTS"), QStringList({"Press/P1.seq"}));
    EXPECT_EQ(rows("select r.REF_FILENAME from REFPROJECTS r join PROJECTS p on "
                   "p.PROJECTID = r.PROJECTID"),
              QStringList({SequenceTree::Housing}));
    const QStringList chars = storedChars(QStringLiteral("Press/P1.seq"));
    // The six characteristics H1 to H6 come over from the master; the size is asserted before
    // index 5 is read.
    ASSERT_EQ(chars.size(), 6) << chars.join(' ').toStdString();
    EXPECT_TRUE(chars[0].startsWith(QStringLiteral("H1|Bore|1"))) << chars[0].toStdString();
    EXPECT_TRUE(chars[5].startsWith(QStringLiteral("H6|Face|1"))) << chars[5].toStdString();

    // The window shows the new project, ready to edit.
    EXPECT_EQ(selectedPath(), file);
    // The new project is in the database and can be saved at once.
    EXPECT_TRUE(project().ExistsInDatabase());
    EXPECT_TRUE(child<QAction>("FileSave1")->isEnabled());
}

TEST_F(WorkProject, EditsSavedBeforeARestartAreAllStillThereAfterIt)
{
    // The test works on a fresh work project, W1.seq, made from the Housing master.
    createWithWizard(SequenceTree::Housing, QStringLiteral("Work/"), QStringLiteral("W1.seq"));
    ASSERT_TRUE(project().ExistsInDatabase());

    // Header: the version through its input box.
    {
        // The typed answer "9.1" is meant for the version input box only; the block ends the
        // answers before anything else runs.
        ProgramAnswers answers;
        answers.onDialog(typeInto(QStringLiteral("9.1")));
        form().ProjectPage()->BtnPRJVersionClick();
    }
    // Characteristics: H2 moves above H1, the group Bore is renamed, H5 is switched off.
    form().PageCtrl()->setCurrentWidget(form().CharsPage());
    TTevCharsPage *chars = form().CharsPage();
    // H2 must be the current record so that the up button moves it above H1.
    ASSERT_TRUE(project().DataSetChars().locate(QStringLiteral("LABEL"), {QStringLiteral("H2")}));
    chars->BtnCharUpClick();
    auto *groups = form().findChild<QListWidget *>(QStringLiteral("GroupFilterBox"));
    ASSERT_NE(groups, nullptr);
    const QList<QListWidgetItem *> bore =
        groups->findItems(QStringLiteral("Bore"), Qt::MatchExactly);
    ASSERT_EQ(bore.size(), 1);
    // The Bore group must be current for the rename to act on it.
    groups->setCurrentItem(bore.first());
    {
        ProgramAnswers answers;
        answers.onDialog(typeInto(QStringLiteral("Bohrung")));
        chars->BtnRenameGroupClick();
    }
    // The filter of the renamed group is still on: every characteristic is shown again.
    groups->setCurrentRow(0);
    chars->FilterBoxClick();
    ASSERT_TRUE(project().DataSetChars().locate(QStringLiteral("LABEL"), {QStringLiteral("H5")}));
    TvyxDBGrid *grid = chars->GridChars();
    // The ACTIVE column is found by its header text; it stays -1 when no column matches, which the
    // assertion catches.
    int activeColumn = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("ACTIVE"))
            activeColumn = c;
    ASSERT_GE(activeColumn, 0);
    // Scrolling first gives visualRect an on-screen cell. The click at its centre toggles H5's
    // active flag, and processEvents lets the grid handle the click before the save.
    grid->scrollTo(grid->model()->index(grid->currentIndex().row(), activeColumn));
    const QRect cell =
        grid->visualRect(grid->model()->index(grid->currentIndex().row(), activeColumn));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();

    child<QAction>("FileSave1")->trigger();
    // H2 is first, both former Bore rows read Bohrung, and H5 carries 0 in its third field.
    const QStringList expected = {"H2|Bohrung|1|42", "H1|Bohrung|1|42", "H3|Bohrung|1|0",
                                  "H4|Face|1|0",     "H5|Face|0|0",     "H6|Face|1|12.5"};
    EXPECT_EQ(storedChars(QStringLiteral("Work/W1.seq")), expected);
    const QByteArray saved = fileBytes(QStringLiteral("Work/W1.seq"));
    EXPECT_TRUE(saved.contains("$VERSION 9.1"));
    EXPECT_TRUE(saved.contains("Bohrung"));
    // In the saved text H2's line must come before H1's.
    EXPECT_LT(saved.indexOf("\nH2\t"), saved.indexOf("\nH1\t"));
    // After the save nothing is left pending.
    EXPECT_EQ(project().ChangeState(), 0u);

    // The next run of the program opens the same project as it was left.
    restart();
    // The restart alone must not rewrite the file.
    EXPECT_EQ(fileBytes(QStringLiteral("Work/W1.seq")), saved);
    click(QStringLiteral("Work/W1.seq"));
    ASSERT_TRUE(project().ExistsInDatabase());
    EXPECT_EQ(project().Version(), QStringLiteral("9.1"));
    EXPECT_EQ(storedChars(QStringLiteral("Work/W1.seq")), expected);
    QStringList shown;
    MemDataSet &data = project().DataSetChars();
    // Walks the characteristics from first to eof and joins each LABEL with its ACTIVE value, so
    // H5 must still be off after the reload.
    data.first();
    while (!data.eof()) {
        shown << data.fieldByName(QStringLiteral("LABEL")).asString() + QLatin1Char('|') +
                     data.fieldByName(QStringLiteral("ACTIVE")).asString();
        data.next();
    }
    EXPECT_EQ(shown, QStringList({"H2|1", "H1|1", "H3|1", "H4|1", "H5|0", "H6|1"}));
}

} // namespace
} // namespace tev::test
