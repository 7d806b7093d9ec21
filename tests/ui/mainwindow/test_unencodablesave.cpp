// A save whose file encoding (Windows-1252, the settings' default) cannot hold some characters of
// the project: the window names them and lets the user cancel; a script's save gets the error.

#include "mainwindowfixture.h"

#include "scripting/host/tvyxscripter.h"

namespace tev::test {
namespace {

// The saved work project that SetUp opens; its path is relative to the sequence folder the fixture
// uses.
const QString Work = QStringLiteral("Work/W1.seq");
// The project name that SetUp gives the opened work; it mixes characters the file encoding can
// hold with three it cannot.
const QString Name = QStringLiteral("≤ Łódź");
// The expected question names each character the encoding cannot hold once, with its code point,
// in the order the characters stand in Name.
const QString Question = QStringLiteral("The file encoding windows-1252 cannot hold these "
                                        "characters of the project: \"≤\" (U+2264), \"Ł\" "
                                        "(U+0141), \"ź\" (U+017A).\n\nThe file gets \"?\" in "
                                        "their place, the database keeps them. Save anyway?");

class UnencodableSave : public SequenceWindowTest
{
protected:
    // The file's bytes are kept in m_file before the rename, so each test can tell whether a save
    // wrote anything; the rename also leaves the project with unsaved changes.
    void SetUp() override
    {
        start();
        form().show();
        m_file = openSavedWork(Work, QStringLiteral("W1"));
        project().SetProjectName(Name);
    }

    QByteArray m_file;
};

TEST_F(UnencodableSave, NoWritesNothingAndKeepsTheChanges)
{
    {
        // Answers the single question with No and keeps its text for the check below.
        DialogAnswers answers({mrNo});
        form().FileSave1Execute();
        EXPECT_EQ(answers.texts(), QStringList({Question}));
    }
    EXPECT_EQ(fileBytes(Work), m_file);
    EXPECT_EQ(project().ProjectName(), Name);
    // A refused save keeps the changes pending.
    EXPECT_NE(project().ChangeState(), 0u);
}

TEST_F(UnencodableSave, YesWritesQuestionMarksAndTheReopenedProjectShowsNoChange)
{
    {
        DialogAnswers answers({mrYes});
        form().FileSave1Execute();
        EXPECT_EQ(answers.texts(), QStringList({Question}));
    }
    // In the written file, each character the encoding cannot hold becomes one "?", and the name
    // line ends in CRLF.
    EXPECT_TRUE(fileBytes(Work).contains("\r\n$PROJECTNAME ? ?\xf3"
                                         "d?\r\n"));
    EXPECT_EQ(project().ChangeState(), 0u);
    // Reopening the project from the tree reads it back; the name must show as it was typed, not
    // with the question marks of the file.
    click(SequenceTree::Housing);
    // No answers are given, so any dialog while reopening would show up in none.texts().
    DialogAnswers none;
    click(Work);
    EXPECT_EQ(project().ProjectName(), Name);
    EXPECT_EQ(project().ChangeState(), 0u);
    EXPECT_TRUE(none.texts().isEmpty()) << none.texts().join('|').toStdString();
}

// A script's save is not the user's to answer: it fails with the error, nobody is asked.
class UnencodableScriptSave : public UnencodableSave
{
protected:
    // Writes the script in the fixture's constructor, so the file exists before SetUp calls
    // start().
    UnencodableScriptSave()
    {
        TTevApp app(nullptr, m_env.exeName());
        QDir().mkpath(app.ScriptDir());
        QFile script(QDir(app.ScriptDir()).filePath(QStringLiteral("TevMain.pas")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("procedure SaveFromScript;\nbegin\n  App.Project.Save;\nend;\n");
    }
};

TEST_F(UnencodableScriptSave, TheScriptGetsTheErrorAndNothingIsWritten)
{
    // No answers are given: any question shown to the user would be recorded and fail the check
    // below.
    DialogAnswers answers;
    try {
        form().Scripter()->ExecuteMethod(QStringLiteral("SaveFromScript"));
        // Reached only when ExecuteMethod returns without throwing.
        ADD_FAILURE() << "the script's save went through";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot hold the characters")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_EQ(fileBytes(Work), m_file);
}

} // namespace
} // namespace tev::test
