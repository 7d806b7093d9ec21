// The program ended (killed) before a project was saved: the next start and a click on the
// project ask whether the changes the database holds are kept, and show the project as chosen.

#include "flows.h"

#include "support/app/appprocess.h"

namespace tev::test {
namespace {

class UnsavedFlows : public Flow
{
protected:
    QString firstLineOf(const QStringList &texts) const
    {
        return texts.isEmpty() ? QString() : texts.constFirst().section('\n', 0, 0);
    }
};

// Projects edited at once and the program killed before any was saved: Yes keeps the edit (the
// file is written from the database), and so does a box closed without an answer; No takes the
// database back to the file. Each project then opens unchanged, without a second question.
TEST_F(UnsavedFlows, AfterAKillTheOpenAsksAndShowsWhatTheUserChose)
{
    createWithWizard(SequenceTree::Housing, "Work/", "W1.seq");
    createWithWizard(SequenceTree::Housing, "Work/", "W2.seq");
    createWithWizard(SequenceTree::Housing, "Work/", "W3.seq");
    click("Work/W1.seq");
    const QString saved = project().Version();
    ASSERT_NE(saved, "9.9");
    stop();
    {
        AppProcess run(m_env.exeName());
        for (const QString work : {"Work/W1.seq", "Work/W2.seq", "Work/W3.seq"}) {
            ASSERT_EQ(run.ask("open " + work), "opened 6 asked=0");
            ASSERT_EQ(run.ask("delete H3"), "deleted");
            ASSERT_EQ(run.ask("version 9.9"), "done");
        }
        run.kill();
    }
    start();
    const struct
    {
        const char *file;
        int answer;
        const char *version;
        int characteristics;
    } cases[] = {{"Work/W1.seq", mrYes, "9.9", 5},
                 {"Work/W2.seq", mrNo, "", 6},
                 {"Work/W3.seq", mrCancel, "9.9", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString version = *c.version ? QString(c.version) : saved;
        {
            ProgramAnswers answers({c.answer});
            click(c.file);
            EXPECT_EQ(answers.texts(),
                      QStringList({QString("Tevora ended before the project \"%1\" was saved. "
                                           "The database holds changes that its file lacks.\n\n"
                                           "Keep these changes? Yes writes them to the file. No "
                                           "takes the database back to the file.")
                                       .arg(c.file)}));
        }
        EXPECT_EQ(project().Version(), version);
        EXPECT_EQ(project().DataSetChars().recordCount(), c.characteristics);
        EXPECT_EQ(project().ChangeState(), 0u);
        EXPECT_TRUE(fileBytes(c.file).contains("$VERSION " + version.toUtf8() + "\r\n"));
        EXPECT_EQ(storedChars(c.file).size(), c.characteristics);
    }
    restart();
    for (const auto &c : cases) {
        ProgramAnswers answers;
        click(c.file);
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    }
}

// A New cut off after its rows and before its file: the next start writes the file from the
// database, says so, and the tree shows it.
TEST_F(UnsavedFlows, TheStartNamesTheNewProjectWhoseFileItWrote)
{
    stop();
    {
        AppProcess run(m_env.exeName());
        ASSERT_EQ(run.ask("new Work/K1.seq " + SequenceTree::Housing + " rows"), "paused");
        run.kill();
    }
    ProgramAnswers answers({mrOk});
    start();
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.texts(), QStringList({"Tevora ended before these new projects were saved. "
                                            "Their files were written from the database:\n"
                                            "Work/K1.seq"}));
    click("Work/K1.seq");
    EXPECT_EQ(project().RelativeFileName(), "Work/K1.seq");
    EXPECT_EQ(project().DataSetChars().recordCount(), 6);
    EXPECT_EQ(project().ChangeState(), 0u);
}

} // namespace
} // namespace tev::test
