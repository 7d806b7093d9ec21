// Delete of the open project after another user saved it: the window asks as the save does,
// naming the other user's save; "No" deletes nothing and says nothing more, "Yes" deletes, and a
// script's Delete gets the error without a question.

#include "mainwindowfixture.h"

#include "scripting/host/tvyxscripter.h"

namespace tev::test {
namespace {

const QString Work = QStringLiteral("Work/W1.seq");
const QString DeleteQuestion = QStringLiteral("Another user saved this project after you opened "
                                              "it. Delete it with their changes?");

class StaleDelete : public SequenceWindowTest
{
protected:
    void SetUp() override
    {
        start();
        form().show();
        m_file = openSavedWork(Work, QStringLiteral("W1"));
        // Their save renews the project's write stamp, as every write of the row does.
        QSqlQuery theirs(db());
        ASSERT_TRUE(theirs.exec("update PROJECTS set PROJECTNAME = 'theirs'"));
    }

    // Deletes through the command with the dialog's defaults (database and file); the message
    // boxes get the answer.
    QStringList deleteAnswering(int answer)
    {
        DialogAnswers answers;
        answers.onDialog([answer](QDialog &dialog) {
            return qobject_cast<TKelMsgDlg *>(&dialog) ? answer : int(mrOk);
        });
        form().FileDelete1Execute();
        return answers.texts();
    }

    QByteArray m_file;
};

TEST_F(StaleDelete, NoDeletesNothingAndKeepsTheProjectOpen)
{
    EXPECT_EQ(deleteAnswering(mrNo), QStringList({"TevDelProjectDlg", DeleteQuestion}));
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"theirs"}));
    EXPECT_FALSE(column("select LABEL from CHARACTERISTICS").isEmpty());
    EXPECT_EQ(fileBytes(Work), m_file);
    EXPECT_EQ(project().FileName(), m_seq.file(Work));
    EXPECT_EQ(selectedPath(), m_seq.file(Work));
}

TEST_F(StaleDelete, YesDeletesTheirSaveWithTheProject)
{
    EXPECT_EQ(deleteAnswering(mrYes), QStringList({"TevDelProjectDlg", DeleteQuestion}));
    EXPECT_TRUE(column("select FILENAME from PROJECTS").isEmpty());
    EXPECT_TRUE(column("select LABEL from CHARACTERISTICS").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_seq.file(Work)));
    EXPECT_TRUE(project().Empty());
}

// A script deletes the project that another user saved.
class StaleScriptDelete : public StaleDelete
{
protected:
    StaleScriptDelete()
    {
        TTevApp app(nullptr, m_env.exeName());
        QDir().mkpath(app.ScriptDir());
        QFile script(QDir(app.ScriptDir()).filePath(QStringLiteral("TevMain.pas")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("procedure DeleteFromScript;\nbegin\n  App.Project.Delete(True);\nend;\n");
    }
};

TEST_F(StaleScriptDelete, TheScriptGetsTheErrorAndNobodyIsAsked)
{
    DialogAnswers answers;
    try {
        form().Scripter()->ExecuteMethod(QStringLiteral("DeleteFromScript"));
        ADD_FAILURE() << "the script's delete went through";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Another user saved this project")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join('|').toStdString();
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"theirs"}));
    EXPECT_TRUE(QFileInfo::exists(m_seq.file(Work)));
}

} // namespace
} // namespace tev::test
