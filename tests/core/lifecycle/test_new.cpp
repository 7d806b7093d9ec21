/*
 * Tests of New, which creates a work sequence from a master and optional format and picklist
 * templates, copies the master's files next to the new file and records each file as Copied,
 * Skipped or Failed in LastFileReport. The tests check the id a new project gets after existing
 * PROJECTS rows, and that the reference row carries that id. Bad names throw and leave the open
 * project and the database as they were, while a name the database already has returns false.
 * Other tests check that no copy empties its own source, overwrites a target it failed to replace,
 * or writes through a link out of the sequence folder.
 */
#include "core/lib/qstringprinter.h"
#include "core/project/changestate.h"
#include "lifecyclefixture.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tev;
using namespace tev::test;

namespace {

using NewProject = LifecycleTest;

// Last-modified time of a file; the tests compare it between a copy and its source to show that a
// copy keeps its source's time.
QDateTime modified(const QString &fileName)
{
    return QFileInfo(fileName).lastModified();
}

} // namespace

TEST_F(NewProject, TemplatesAndImagesAreCopiedAndTheReferenceHasTheRealId)
{
    // With a row of id 4 already present, the new project must get id 5, one above the highest.
    exec("insert into PROJECTS (PROJECTID, FILENAME) values (4, 'Other.seq')");
    ASSERT_TRUE(QDir().mkpath(m_tree.file("Sub")));
    // With a format per project, the format template is copied under the project's own base name,
    // so HOUSING.FMT arrives as W1.FMT.
    m_project.Defaults().FormatPerProject = true;
    ASSERT_TRUE(m_project.New("Sub/W1.seq", "Work 1", TTevFileType::pftSEQ, SequenceTree::Housing,
                              "Masters/HOUSING.FMT", m_tree.file("Masters/HOUSING.uif")));
    EXPECT_EQ(m_project.ProjectId(), 5);
    EXPECT_TRUE(m_project.ExistsInDatabase());
    // New leaves only the header change pending; the characteristics count as stored, and the
    // sequence file itself is written by Save below.
    EXPECT_EQ(m_project.ChangeState(), ChangeStateBits::HeaderChange);
    EXPECT_EQ(m_project.FileType(), TTevFileType::pftSEQ);
    EXPECT_EQ(m_project.Format(), "W1.FMT");
    EXPECT_EQ(m_project.Picklist(), "HOUSING.uif");
    EXPECT_EQ(m_project.GetHeaderValue("$PROJECTNAME"), "Work 1");
    // The date comes from the project's clock, which the fixture fixes, and is written month
    // first, then day, year and time after '@'.
    EXPECT_EQ(m_project.GetHeaderValue("$DATE"), "03/05/2024@14:07:09");
    // Format, then picklist, then the master's other files, separated by single spaces.
    EXPECT_EQ(m_project.Depends(), "W1.FMT HOUSING.uif bore.png face.kelb GAP.TEM");
    EXPECT_EQ(m_project.DataSetChars().recordCount(), 6);
    // The reference row already holds the real id 5 and never 0.
    EXPECT_EQ(column("select PROJECTID || ' ' || REF_FILENAME from REFPROJECTS"),
              QStringList({"5 Masters/Housing.seq"}));

    // Each copy must equal its source both in bytes and in modification time.
    for (const auto &[copy, source] : {std::pair{"Sub/W1.FMT", "Masters/HOUSING.FMT"},
                                       {"Sub/HOUSING.uif", "Masters/HOUSING.uif"},
                                       {"Sub/bore.png", "Masters/bore.png"},
                                       {"Sub/face.kelb", "Masters/face.kelb"},
                                       {"Sub/GAP.TEM", "Masters/GAP.TEM"}}) {
        EXPECT_EQ(readBytes(m_tree.file(copy)), readBytes(m_tree.file(source))) << copy;
        EXPECT_EQ(modified(m_tree.file(copy)), modified(m_tree.file(source))) << copy;
    }
    // Adding the master brought its own format file along before the template was copied.
    EXPECT_EQ(QDir(m_tree.file("Sub")).entryList(QDir::Files).size(), 6);
    EXPECT_TRUE(QFile::exists(m_tree.file("Sub/HOUSING.FMT")));
    EXPECT_TRUE(m_project.LastFileReport().Failed.isEmpty())
        << m_project.LastFileReport().Summary().toStdString();

    m_project.Save();
    EXPECT_TRUE(QFile::exists(m_tree.file("Sub/W1.seq")));
    // Save stores the master's six characteristics under the new id 5.
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where PROJECTID = 5"), 6);
}

// Without templates the master's own format file comes along; the file names it in upper case
// while it is stored in mixed case.
TEST_F(NewProject, WithoutTemplatesTheMastersFilesComeAlong)
{
    ASSERT_TRUE(QDir().mkpath(m_tree.file("Sub")));
    // Here no format template is given, so the project's format is the master's own file under the
    // upper-case name the sequence file uses.
    ASSERT_TRUE(
        m_project.New("Sub/S.seq", "S", TTevFileType::pftSEQ, SequenceTree::Shaft, {}, "Masters/"));
    EXPECT_EQ(m_project.Format(), "SHAFT.FMT");
    EXPECT_EQ(readBytes(m_tree.file("Sub/SHAFT.FMT")), readBytes(m_tree.file("Masters/SHAFT.fmt")));
    EXPECT_TRUE(QFile::exists(m_tree.file("Sub/RUN.TEM")));
    EXPECT_TRUE(QFile::exists(m_tree.file("Sub/shaft.png")));
    EXPECT_TRUE(m_project.LastFileReport().Failed.isEmpty())
        << m_project.LastFileReport().Summary().toStdString();
}

TEST_F(NewProject, BadInputIsRefusedAndChangesNothing)
{
    // A project is opened first so the test can show that every refused New leaves it open with
    // its six rows.
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    struct Case
    {
        QString file, master;
    };
    // The names have an empty base name, no base name, a wrong extension, an upper-case extension,
    // no extension, a missing master, an absolute path outside the tree, and a path that climbs
    // out of the tree.
    const Case cases[] = {
        {"Work/.seq", {}},        {"Work/", {}},
        {"Work/W.txt", {}},       {"Work/W.SEQ", {}},
        {"Work/W", {}},           {"Work/W.seq", "Masters/None.seq"},
        {"/elsewhere/W.seq", {}}, {"Work/../../W.seq", {}},
    };
    for (const Case &c : cases) {
        // Each bad name must throw Error, not return false.
        EXPECT_THROW(m_project.New(c.file, "W", TTevFileType::pftSEQ, c.master, {}, {}), Error)
            << c.file.toStdString();
    }
    // None of the refused calls has left a PROJECTS row behind.
    EXPECT_EQ(count("select count(*) from PROJECTS"), 0);
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);
    EXPECT_EQ(m_project.DataSetChars().recordCount(), 6);
    // A refused call must not leave the project in its updating state.
    EXPECT_FALSE(m_project.IsUpdating());

    // A monitor sequence may be created too.
    EXPECT_TRUE(m_project.New("Monitor/M.mseq", "M", TTevFileType::pftMSEQ, {}, {}, {}));
    EXPECT_EQ(m_project.FileType(), TTevFileType::pftMSEQ);
}

// When the database already has a row for the name, New returns false instead of throwing, the
// open project stays, and the stored row keeps its name.
TEST_F(NewProject, AFileNameTheDatabaseHasGivesFalseAndTheOpenProjectStays)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    m_project.OpenFile(m_tree.file(SequenceTree::Shaft));
    EXPECT_FALSE(m_project.New(SequenceTree::Line1, "again", TTevFileType::pftSEQ,
                               SequenceTree::Housing, {}, {}));
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Shaft);
    EXPECT_EQ(count("select count(*) from PROJECTS"), 1);
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"Line 1"}));
}

// A template that is already the project's file is not copied onto itself (which would empty it),
// and a template that cannot be copied leaves the file it would have replaced alone.
TEST_F(NewProject, CopiesNeverDestroyTheirSourceOrTheirTarget)
{
    const QByteArray format = readBytes(m_tree.file("Masters/HOUSING.FMT"));
    // The new project lies in Masters itself, so the format template would be copied onto itself;
    // it is reported as Skipped with that reason.
    ASSERT_TRUE(m_project.New("Masters/W.seq", "W", TTevFileType::pftSEQ, SequenceTree::Housing,
                              "Masters/HOUSING.FMT", {}));
    EXPECT_EQ(readBytes(m_tree.file("Masters/HOUSING.FMT")), format);
    EXPECT_TRUE(
        m_project.LastFileReport().Skipped.contains("HOUSING.FMT: already the project's file"));

    // The template named next does not exist in Masters, so its copy fails; the file already at
    // the target in Work must keep its bytes.
    writeBytes(m_tree.file("Work/NOPE.FMT"), "keep me");
    ASSERT_TRUE(m_project.New("Work/W2.seq", "W2", TTevFileType::pftSEQ, SequenceTree::Housing,
                              "Masters/NOPE.FMT", {}));
    EXPECT_EQ(readBytes(m_tree.file("Work/NOPE.FMT")), "keep me");
    ASSERT_EQ(m_project.LastFileReport().Failed.size(), 1);
    // The one failure starts with the file name, followed by ": " and the reason.
    EXPECT_TRUE(m_project.LastFileReport().Failed[0].startsWith("NOPE.FMT: "));
}

// Adding the master and creating the project both bring the master's files along; each file is
// copied, and reported, once.
TEST_F(NewProject, EachFileIsCopiedAndReportedOnce)
{
    // With GAP.TEM gone from Masters, that one file fails with a "not found" reason that names the
    // folder it was looked for in.
    ASSERT_TRUE(QFile::remove(m_tree.file("Masters/GAP.TEM")));
    ASSERT_TRUE(QDir().mkpath(m_tree.file("Sub")));
    ASSERT_TRUE(
        m_project.New("Sub/W1.seq", "W1", TTevFileType::pftSEQ, SequenceTree::Housing, {}, {}));
    const TFileReport first = m_project.LastFileReport();
    // Copied lists the format first, then the picklist, then the master's other files.
    EXPECT_EQ(first.Copied, QStringList({"HOUSING.FMT", "HOUSING.uif", "bore.png", "face.kelb"}));
    EXPECT_EQ(first.Skipped, QStringList());
    EXPECT_EQ(
        first.Failed,
        QStringList({QStringLiteral("GAP.TEM: not found in \"%1/\"").arg(m_tree.file("Masters"))}));
    // The summary holds only the failures, after the prefix "Not copied: ".
    EXPECT_EQ(first.Summary(), "Not copied: " + first.Failed.value(0));

    // With templates, and beside the files of the first project.
    m_project.Defaults().FormatPerProject = true;
    ASSERT_TRUE(m_project.New("Sub/W2.seq", "W2", TTevFileType::pftSEQ, SequenceTree::Housing,
                              "Masters/HOUSING.FMT", "Masters/HOUSING.uif"));
    const TFileReport second = m_project.LastFileReport();
    // The format template arrives under the new base name, and the picklist template is copied
    // again, while the master's own files already beside the first project are skipped.
    EXPECT_EQ(second.Copied, QStringList({"W2.FMT", "HOUSING.uif"}));
    EXPECT_EQ(second.Skipped, QStringList({"HOUSING.FMT: already there", "bore.png: already there",
                                           "face.kelb: already there"}));
    // The missing GAP.TEM fails again with the same text.
    EXPECT_EQ(second.Failed, first.Failed);
}

// A template's target that is a link to a file outside the sequence folder is replaced by the
// copy; the file it led to stays as it was.
TEST_F(NewProject, ALinkAtATemplatesTargetIsReplacedNotWrittenThrough)
{
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    writeBytes(elsewhere.filePath("T.FMT"), "outside");
    ASSERT_TRUE(QDir().mkpath(m_tree.file("Sub")));
    // The target of the format template is made a link to a file in a temporary folder outside the
    // tree.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("T.FMT"), m_tree.file("Sub/HOUSING.FMT")));
    ASSERT_TRUE(m_project.New("Sub/W.seq", "W", TTevFileType::pftSEQ, SequenceTree::Housing,
                              "Masters/HOUSING.FMT", {}));
    // The copy succeeds and is reported as Copied.
    EXPECT_TRUE(m_project.LastFileReport().Copied.contains("HOUSING.FMT"));
    EXPECT_TRUE(m_project.LastFileReport().Failed.isEmpty())
        << m_project.LastFileReport().Summary().toStdString();
    // The linked-to file keeps its text and the target becomes a plain file with the template's
    // bytes, so the link was replaced, not written through.
    EXPECT_EQ(readBytes(elsewhere.filePath("T.FMT")), "outside");
    EXPECT_FALSE(QFileInfo(m_tree.file("Sub/HOUSING.FMT")).isSymLink());
    EXPECT_EQ(readBytes(m_tree.file("Sub/HOUSING.FMT")),
              readBytes(m_tree.file("Masters/HOUSING.FMT")));
}

// A master in a folder that is a link out of the sequence folder brings none of its files along,
// and each is reported as a link out would be; a new project in such a folder is refused before
// anything is created.
TEST_F(NewProject, FilesBehindAFolderLinkOutOfTheSequenceFolderAreRefused)
{
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    for (const QString &name : QDir(m_tree.file("Masters")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(m_tree.file("Masters/" + name), elsewhere.filePath(name)));
    // Masters2 is a link to a temporary folder holding copies of every master file, so the
    // master's files sit outside the tree.
    ASSERT_TRUE(QFile::link(elsewhere.path(), m_tree.file("Masters2")));
    ASSERT_TRUE(QDir().mkpath(m_tree.file("Sub")));
    // New still succeeds; only the copies are refused.
    ASSERT_TRUE(m_project.New("Sub/W.seq", "W", TTevFileType::pftSEQ, "Masters2/Housing.seq",
                              "Masters2/HOUSING.FMT", {}));
    const TFileReport report = m_project.LastFileReport();
    EXPECT_EQ(report.Copied, QStringList());
    QStringList failed;
    for (const QString &entry : report.Failed) {
        EXPECT_TRUE(entry.endsWith(": it is a link to a file outside the sequence folder"))
            << entry.toStdString();
        // Takes the file name before the first ": " of the entry so the refused names can be
        // compared in order.
        failed << entry.left(entry.indexOf(": "));
    }
    EXPECT_EQ(failed,
              QStringList({"HOUSING.FMT", "HOUSING.uif", "bore.png", "face.kelb", "GAP.TEM"}));
    // Sub stays empty, hidden and system entries included, since nothing was copied and the
    // sequence file is not written before Save.
    EXPECT_EQ(QDir(m_tree.file("Sub")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList());

    const QTemporaryDir outsideWork;
    ASSERT_TRUE(outsideWork.isValid());
    // Work2 is a link to another folder outside the tree, the folder the new project would be
    // created in.
    ASSERT_TRUE(QFile::link(outsideWork.path(), m_tree.file("Work2")));
    const int projects = count("select count(*) from PROJECTS");
    // New throws before anything is created: no PROJECTS row is added and the outside folder stays
    // empty.
    EXPECT_THROW(m_project.New("Work2/W.seq", "W2", TTevFileType::pftSEQ, SequenceTree::Housing,
                               "Masters/HOUSING.FMT", {}),
                 Error);
    EXPECT_EQ(count("select count(*) from PROJECTS"), projects);
    EXPECT_EQ(QDir(outsideWork.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList());
    // The project created earlier in this test is still the open one.
    EXPECT_EQ(m_project.RelativeFileName(), "Sub/W.seq");
}
