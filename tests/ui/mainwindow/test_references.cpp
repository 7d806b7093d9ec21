/*
 * Tests of the References page. Its grid lists, for a master sequence, the work sequences built on
 * it, and, for a work sequence, its masters. The tests also cover adding masters through the open
 * picker, removing an entry, and updating references. An update rewrites work files behind a
 * progress dialog that offers no cancel. When an update fails, it names the written and unwritten
 * files, and the unwritten ones are named again at each start. SetUp gives every test a started,
 * shown window; the helpers read the grid, prepare an unwritable work file and answer the file
 * picker.
 */
#include "mainwindowfixture.h"

#include "platform/crash/exceptionhandlers.h"
#include "ui/controls/dbgrid/vyxdbgrid.h"
#include "ui/keys.h"
#include "ui/models/datasetmodel.h"
#include "ui/pickers/pickers.h"
#include "ui/printers.h"

#include "ui/dialogs/vyxprogressdlg.h"
#include "ui/kit/buttonpanel.h"
#include "ui/kit/speedbutton.h"
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace tev::test {
namespace {

class References : public SequenceWindowTest
{
protected:
    void SetUp() override
    {
        start();
        form().show();
    }

    // This returns the model behind the grid, so its rows can be read by field name rather than by
    // column position.
    DataSetModel *grid() { return child<TvyxDBGrid>("DBGridRefProjects")->DataSource(); }

    // The grid's rows as "FILETYPE text|FILENAME".
    QStringList rows()
    {
        // rows() looks up the FILETYPE and FILENAME columns by field name for each row, so a
        // change in column order does not change the result.
        DataSetModel *m = grid();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, m->fieldColumn(QStringLiteral("FILETYPE")))).toString() +
                       QLatin1Char('|') +
                       m->data(m->index(r, m->fieldColumn(QStringLiteral("FILENAME")))).toString();
        return out;
    }

    // W1 and W2 on Housing, and a folder in W2's place so that its file cannot be written;
    // Housing is clicked.
    void worksWithW2Unwritable()
    {
        createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
        createWork(QStringLiteral("Work/W2.seq"), QStringLiteral("W2"));
        // A folder with W2's file name makes any write of that file fail, while W1 stays writable.
        const QString w2 = m_seq.file(QStringLiteral("Work/W2.seq"));
        ASSERT_TRUE(QFile::remove(w2));
        ASSERT_TRUE(QDir().mkdir(w2));
        click(SequenceTree::Housing);
    }

    // Answers the open picker with files of the sequence folder (or absolute names).
    PickerAnswerGuard answerFiles(const QStringList &files)
    {
        // Relative names are resolved against the sequence folder, and absolute ones are passed
        // unchanged. The tests keep the returned guard in a named variable for as long as the
        // picker is to be answered.
        return PickerAnswerGuard([this, files](const PickerRequest &) {
            QStringList full;
            for (const QString &f : files)
                full << (QDir::isAbsolutePath(f) ? f : m_seq.file(f));
            return full;
        });
    }
};

TEST_F(References, AMasterListsTheWorkSequencesBuiltOnIt)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    createWork(QStringLiteral("Work/W2.seq"), QStringLiteral("W2"));
    click(SequenceTree::Housing);
    EXPECT_FALSE(child<QWidget>("ToolbarMasterFiles")->isHidden());
    EXPECT_EQ(rows(), QStringList({"Work Sequence (*.seq)|Work/W1.seq",
                                   "Work Sequence (*.seq)|Work/W2.seq"}));
    // Update is offered on a master, but Remove stays disabled.
    EXPECT_TRUE(child<QToolButton>("UpdateReferencesBtn")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("RemoveMasterBtn")->isEnabled());
}

TEST_F(References, AMonitorFileHasNoReferences)
{
    click(SequenceTree::Room);
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_TRUE(child<QWidget>("ToolbarMasterFiles")->isHidden());
}

TEST_F(References, PlusOnAMasterStartsTheWizardWithIt)
{
    click(SequenceTree::Housing);
    QString proposed;
    DialogAnswers dialogs;
    // The dialog callback reads the proposed master and then cancels, so the wizard is checked
    // without being run.
    dialogs.onDialog([&](QDialog &dialog) {
        if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("EditMasterFile")))
            proposed = edit->text();
        return int(mrCancel);
    });
    form().AddReferenceBtnClick();
    EXPECT_EQ(proposed, SequenceTree::Housing);
}

TEST_F(References, PlusAddsMastersAndSavesOnce)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    click(QStringLiteral("Work/W1.seq"));
    // W1 is already built on Housing, so the grid starts with that one master.
    EXPECT_EQ(rows(), QStringList({"Master Sequence (*.seq)|Masters/Housing.seq"}));
    const auto picker = answerFiles({SequenceTree::Shaft});
    form().AddReferenceBtnClick();
    EXPECT_EQ(rows(), QStringList({"Master Sequence (*.seq)|Masters/Housing.seq",
                                   "Master Sequence (*.seq)|Masters/Shaft.seq"}));
    // A change state of zero shows that the add saved the project itself.
    EXPECT_EQ(project().ChangeState(), 0u);
    EXPECT_TRUE(fileBytes(QStringLiteral("Work/W1.seq")).contains("S1"));
}

TEST_F(References, MastersOutsideTheFolderOrTheProjectItselfAreRefused)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    click(QStringLiteral("Work/W1.seq"));
    TempFolder outside;
    QFile::copy(m_seq.file(SequenceTree::Shaft), outside.file(QStringLiteral("Shaft.seq")));
    // Both picks are refused: one lies outside the sequence folder and the other is the open
    // project. A single message gives both reasons, and the grid keeps only Housing.
    const auto picker =
        answerFiles({outside.file(QStringLiteral("Shaft.seq")), QStringLiteral("Work/W1.seq")});
    DialogAnswers dialogs({mrOk});
    form().AddReferenceBtnClick();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("is not in the sequence folder")));
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("is the project itself")));
    EXPECT_EQ(rows(), QStringList({"Master Sequence (*.seq)|Masters/Housing.seq"}));
}

TEST_F(References, RemoveAsksFirst)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    click(QStringLiteral("Work/W1.seq"));
    {
        const auto picker = answerFiles({SequenceTree::Shaft});
        form().AddReferenceBtnClick();
    }
    ASSERT_EQ(grid()->rowCount(), 2);
    // Row 1 is the Shaft entry added just above; choosing it enables Remove.
    ASSERT_TRUE(grid()->moveTo(1));
    EXPECT_TRUE(child<QToolButton>("RemoveMasterBtn")->isEnabled());
    {
        // Cancel on the question leaves both rows in place.
        DialogAnswers dialogs({mrCancel});
        form().RemoveMasterBtnClick();
        EXPECT_EQ(dialogs.texts(), QStringList({"Remove entry?"}));
        EXPECT_EQ(grid()->rowCount(), 2);
    }
    // The row is chosen again before the second removal.
    ASSERT_TRUE(grid()->moveTo(1));
    DialogAnswers dialogs({mrOk});
    form().RemoveMasterBtnClick();
    EXPECT_EQ(rows(), QStringList({"Master Sequence (*.seq)|Masters/Housing.seq"}));
    // The removal reaches the database: REFPROJECTS keeps only Housing.
    EXPECT_EQ(column("select REF_FILENAME from REFPROJECTS"), QStringList({SequenceTree::Housing}));
}

TEST_F(References, UpdateOnAMasterRewritesEveryWorkFileWithoutCancelOrOtherInput)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    createWork(QStringLiteral("Work/W2.seq"), QStringLiteral("W2"));
    // The work files are deleted first, so their existence afterwards proves that the update wrote
    // them.
    for (const char *work : {"Work/W1.seq", "Work/W2.seq"})
        ASSERT_TRUE(QFile::remove(m_seq.file(QString::fromLatin1(work))));
    click(SequenceTree::Housing);
    // While the update runs: no Cancel button from the window's first moment on, and a click on
    // New that reaches nothing.
    bool sawProgress = false, cancelShown = false;
    // A zero-interval timer fires whenever the event loop runs during the update. On each tick it
    // records whether a Cancel control is visible and clicks New; the empty dialog list afterwards
    // shows that the click reached nothing.
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, &form(), [&] {
        if (TVYXProgressDlg *dialog = progressDialog()) {
            sawProgress = true;
            cancelShown |= dialog->pnlBottom()->isVisible() || dialog->cancelBtn()->isVisible();
        }
        QTest::mouseClick(child<QToolButton>("ToolBtnNew"), Qt::LeftButton);
    });
    ticks.start();
    DialogAnswers dialogs;
    form().UpdateReferencesBtnClick();
    ticks.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_FALSE(cancelShown);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(progressDialog(), nullptr);
    for (const char *work : {"Work/W1.seq", "Work/W2.seq"})
        EXPECT_TRUE(QFileInfo::exists(m_seq.file(QString::fromLatin1(work)))) << work;
    // Updating from a master leaves the master as the open project.
    EXPECT_EQ(project().FileName(), m_seq.file(SequenceTree::Housing));
}

// A work sequence's update takes no input blocker, so Cancel could be reached there: the window
// offers none, and the Cancel key leaves it running to the end.
TEST_F(References, UpdateOnAWorkSequenceOffersNoCancel)
{
    createWork(QStringLiteral("Work/W1.seq"), QStringLiteral("W1"));
    click(QStringLiteral("Work/W1.seq"));
    ASSERT_TRUE(project().ExistsInDatabase());
    int ticksSeen = 0;
    bool cancelShown = false, cancelled = false;
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, &form(), [&] {
        TVYXProgressDlg *dialog = progressDialog();
        if (!dialog)
            return;
        ++ticksSeen;
        cancelShown |= dialog->pnlBottom()->isVisible() || dialog->cancelBtn()->isVisible();
        // Cancel is pressed on every tick; the update must neither mark the dialog cancelled nor
        // hide it before it ends.
        pressKey(dialog, Qt::Key_Cancel);
        cancelled |= dialog->cancelled() || !dialog->isVisible();
    });
    ticks.start();
    DialogAnswers dialogs;
    form().UpdateReferencesBtnClick();
    ticks.stop();
    EXPECT_GT(ticksSeen, 0);
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(progressDialog(), nullptr);
}

TEST_F(References, AnUpdateThatFailsSaysWhichFilesWereWritten)
{
    // ASSERT_NO_FATAL_FAILURE is needed because an ASSERT failing inside the helper returns only
    // from the helper, not from the test.
    ASSERT_NO_FATAL_FAILURE(worksWithW2Unwritable());
    DialogAnswers dialogs({mrOk});
    form().UpdateReferencesBtnClick();
    ASSERT_EQ(dialogs.texts().size(), 1);
    const QString text = dialogs.texts()[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Update Reference stopped:"))) << text.toStdString();
    // The message names W1 as written and W2 as not written.
    EXPECT_TRUE(text.contains(QStringLiteral("Written again:\nWork/W1.seq"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Not written again:\nWork/W2.seq")))
        << text.toStdString();
    EXPECT_EQ(project().FileName(), m_seq.file(SequenceTree::Housing));
    EXPECT_EQ(progressDialog(), nullptr);
}

// A work file that an update could not write is named at every start until it can be written.
TEST_F(References, AFileAnUpdateCouldNotWriteIsNamedAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(worksWithW2Unwritable());
    const QString w2 = m_seq.file(QStringLiteral("Work/W2.seq"));
    {
        DialogAnswers dialogs({mrOk});
        form().UpdateReferencesBtnClick();
        ASSERT_EQ(dialogs.texts().size(), 1);
    }
    // The window is closed so that each start in the loop below is a fresh one.
    stop();

    // On the first start, W2 is still a folder and is named; the folder is then removed, and the
    // second start shows nothing.
    for (const bool writable : {false, true}) {
        if (writable) {
            ASSERT_TRUE(QDir().rmdir(w2));
        }
        DialogAnswers dialogs({mrOk});
        start();
        form().show();
        // Events queued by the start are given 100 ms to run before the answers are read.
        QTest::qWait(100);
        if (writable) {
            EXPECT_EQ(dialogs.texts(), QStringList());
        } else {
            ASSERT_EQ(dialogs.texts().size(), 1);
            const QString text = dialogs.texts()[0];
            EXPECT_TRUE(text.startsWith(QStringLiteral("These work sequences are older than "
                                                       "their rows")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("\nWork/W2.seq: "))) << text.toStdString();
        }
        stop();
    }
}

} // namespace
} // namespace tev::test
