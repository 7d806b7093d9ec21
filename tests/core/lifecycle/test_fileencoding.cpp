// A save whose file encoding cannot hold some of the project's characters: it says which before
// anything is written, and a project saved so shows no change when it is opened again.
#include "core/lib/qstringprinter.h"
#include "core/project/changestate.h"
#include "lifecyclefixture.h"
#include "platform/text/tencoding.h"

using namespace tev;
using namespace tev::test;

namespace {

using FileEncoding = LifecycleTest;

const QString kName = QStringLiteral("≤ Łódź");

// The question as the project asks it, answered with a fixed answer.
struct Asked
{
    QStringList questions;
};

void answerWith(TTevProject &project, Asked &asked, TUnencodableAnswer answer)
{
    QObject::connect(&project, &TTevProject::OnUnencodableText, &project,
                     [&asked, answer](const QString &Characters, const QString &EncodingName,
                                      TUnencodableAnswer *Answer) {
                         asked.questions << Characters + " in " + EncodingName;
                         *Answer = answer;
                     });
}

} // namespace

TEST_F(FileEncoding, ASaveNobodyIsAskedAboutFailsAndWritesNothing)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QByteArray file = readBytes(m_tree.file(SequenceTree::Line1));
    const QStringList params = column("select PARAMS from PROJECTS");
    m_project.SetAutoUpdate(false);
    m_project.SetProjectName(kName);
    QString message;
    try {
        m_project.Save();
    } catch (const UnencodableTextError &e) {
        EXPECT_FALSE(e.declined());
        message = e.message();
    }
    EXPECT_EQ(message, "The file encoding windows-1252 cannot hold the characters \"≤\" (U+2264), "
                       "\"Ł\" (U+0141), \"ź\" (U+017A) of this project. They would be written as "
                       "\"?\"; nothing was saved.");
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line1)), file);
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"Line 1"}));
    EXPECT_EQ(column("select PARAMS from PROJECTS"), params);
    EXPECT_NE(m_project.ChangeState(), 0u);
}

TEST_F(FileEncoding, ACancelledSaveWritesNothing)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QByteArray file = readBytes(m_tree.file(SequenceTree::Line1));
    Asked asked;
    answerWith(m_project, asked, TUnencodableAnswer::Cancel);
    m_project.SetAutoUpdate(false);
    m_project.SetShortDesc(kName);
    bool declined = false;
    try {
        m_project.SaveHeader();
    } catch (const UnencodableTextError &e) {
        declined = e.declined();
    }
    EXPECT_TRUE(declined);
    EXPECT_EQ(asked.questions, QStringList({"≤Łź in windows-1252"}));
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line1)), file);
    EXPECT_FALSE(column("select PARAMS from PROJECTS").value(0).contains(kName));
    EXPECT_EQ(m_project.ShortDesc(), kName);
}

// Written as "?", the characters stay in the database; the file is compared with what it can
// hold, so opening it again shows no change, and neither does a second save.
TEST_F(FileEncoding, AConfirmedSaveWritesQuestionMarksAndShowsNoChangeAfterwards)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    Asked asked;
    answerWith(m_project, asked, TUnencodableAnswer::Write);
    m_project.SetProjectName(kName);
    m_project.SetShortDesc(kName);
    m_project.Save();
    EXPECT_EQ(asked.questions, QStringList({"≤Łź in windows-1252"}));
    const QByteArray file = readBytes(m_tree.file(SequenceTree::Line1));
    EXPECT_TRUE(file.contains("\r\n$PROJECTNAME ? ?\xf3"
                              "d?\r\n"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("\r\n$SHORTDESC ? ?\xf3"
                              "d?\r\n"))
        << file.toStdString();
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({kName}));

    for (int round = 0; round < 2; ++round) {
        m_project.OpenFile(m_tree.file(SequenceTree::Line1));
        EXPECT_EQ(m_project.ChangeState(), 0u) << round;
        EXPECT_EQ(m_project.ProjectName(), kName) << round;
        EXPECT_EQ(m_project.ShortDesc(), kName) << round;
        m_project.Save();
    }
    EXPECT_EQ(asked.questions.size(), 3);

    // A difference beyond what the file can hold is still a change.
    exec("update PROJECTS set PROJECTNAME = 'Line 2'");
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    EXPECT_EQ(m_project.ChangeState(), ChangeStateBits::HeaderChange);
}

// In UTF-8 every character is held: nothing is asked.
TEST_F(FileEncoding, AnEncodingThatHoldsTheCharactersAsksNothing)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    m_project.SetFileEncoding(TEncoding::UTF8());
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    Asked asked;
    answerWith(m_project, asked, TUnencodableAnswer::Cancel);
    m_project.SetProjectName(kName);
    m_project.Save();
    EXPECT_TRUE(asked.questions.isEmpty());
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    EXPECT_EQ(m_project.ProjectName(), kName);
    EXPECT_EQ(m_project.ChangeState(), 0u);
}

// Saves one after another write each file into the blocks of the lines before the last: a save
// cancelled between them leaves the file lines as the file still is, and the next save is whole.
TEST_F(FileEncoding, ACancelledSaveBetweenSavesLeavesTheFileLinesAsTheFile)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QString fileName = m_tree.file(SequenceTree::Line1);
    auto fileText = [&] { return TEncoding::Windows1252()->GetString(readBytes(fileName)); };
    Asked asked;
    answerWith(m_project, asked, TUnencodableAnswer::Cancel);
    for (const char *name : {"Line A", "Line B"}) {
        m_project.SetProjectName(name);
        m_project.Save();
        EXPECT_EQ(m_project.FileText(), fileText()) << name;
    }
    const QString saved = fileText();
    m_project.SetShortDesc(kName);
    EXPECT_THROW(m_project.SaveHeader(), UnencodableTextError);
    EXPECT_EQ(fileText(), saved);
    EXPECT_EQ(m_project.FileText(), saved);

    m_project.SetShortDesc("Plain");
    m_project.SetProjectName("Line C");
    m_project.Save();
    EXPECT_TRUE(fileText().contains("\r\n$PROJECTNAME Line C\r\n"));
    EXPECT_TRUE(fileText().contains("\r\n$SHORTDESC Plain\r\n"));
    EXPECT_EQ(m_project.FileText(), fileText());
}
