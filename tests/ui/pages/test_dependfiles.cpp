#include "support/fifoguard.h"
#include "support/filebytes.h"
#include "support/tempfolder.h"
#include "ui/pages/dependfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace tev {
namespace {

using test::ReadBytes;
using test::WriteBytes;

struct Folders
{
    test::TempFolder temp;
    QString root = temp.file("SEQ");
    QString project = temp.file("SEQ/project");
    QString elsewhere = temp.file("elsewhere");
    Folders()
    {
        EXPECT_TRUE(QDir().mkpath(project));
        EXPECT_TRUE(QDir().mkpath(elsewhere));
    }
};

TEST(TakeIntoProjectFolder, CopiesTakesOrRefusesByContents)
{
    Folders f;
    WriteBytes(f.elsewhere + "/cover.png", "picture");
    TProjectFile taken = TakeIntoProjectFolder(f.elsewhere + "/cover.png", f.project, f.root);
    EXPECT_TRUE(taken.Ok) << taken.Message.toStdString();
    EXPECT_EQ(taken.BareName, "cover.png");
    EXPECT_EQ(ReadBytes(f.project + "/cover.png"), "picture");

    // The same contents again: taken without a copy; other contents: refused, nothing changed.
    EXPECT_TRUE(TakeIntoProjectFolder(f.elsewhere + "/cover.png", f.project, f.root).Ok);
    WriteBytes(f.elsewhere + "/cover.png", "another picture");
    const TProjectFile refused =
        TakeIntoProjectFolder(f.elsewhere + "/cover.png", f.project, f.root);
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.Message.contains("already holds a different file"));
    EXPECT_EQ(ReadBytes(f.project + "/cover.png"), "picture");
}

// A FIFO picked or lying in the project folder is neither read nor copied, which would stall
// the program for ever; the message says why.
TEST(TakeIntoProjectFolder, AFifoIsNeverRead)
{
    Folders f;
    test::FifoGuard picked(f.elsewhere + "/pipe.png");
    ASSERT_TRUE(picked.made());
    const TProjectFile copied = TakeIntoProjectFolder(f.elsewhere + "/pipe.png", f.project, f.root);
    EXPECT_FALSE(copied.Ok);
    EXPECT_TRUE(copied.Message.contains("it is a pipe (FIFO), not a regular file"))
        << copied.Message.toStdString();
    EXPECT_EQ(QDir(f.project).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

    test::FifoGuard inProject(f.project + "/cover.png");
    ASSERT_TRUE(inProject.made());
    WriteBytes(f.elsewhere + "/cover.png", "");
    const TProjectFile compared =
        TakeIntoProjectFolder(f.elsewhere + "/cover.png", f.project, f.root);
    EXPECT_FALSE(compared.Ok) << "an empty file is not the same as a FIFO";
    EXPECT_TRUE(compared.Message.contains("already holds a different file"));
}

// A picked file is copied from wherever it lies; a picked link only when it leads to a file below
// the sequence root.
TEST(TakeIntoProjectFolder, APickedLinkOutOfTheRootIsRefused)
{
    Folders f;
    WriteBytes(f.elsewhere + "/secret.png", "not the project's");
    ASSERT_TRUE(QFile::link(f.elsewhere + "/secret.png", f.elsewhere + "/cover.png"));
    const TProjectFile refused =
        TakeIntoProjectFolder(f.elsewhere + "/cover.png", f.project, f.root);
    EXPECT_FALSE(refused.Ok);
    EXPECT_TRUE(refused.Message.contains("it is a link to a file outside the sequence folder"))
        << refused.Message.toStdString();
    EXPECT_EQ(QDir(f.project).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

    WriteBytes(f.root + "/bore.png", "picture of the root");
    ASSERT_TRUE(QFile::link(f.root + "/bore.png", f.elsewhere + "/bore.png"));
    EXPECT_TRUE(TakeIntoProjectFolder(f.elsewhere + "/bore.png", f.project, f.root).Ok);
    EXPECT_EQ(ReadBytes(f.project + "/bore.png"), "picture of the root");
}

// Nothing is written through a link, nor taken from or into a place that a link in the sequence
// folder leads to outside it: a link at the target's name is replaced by the copy, a target or
// project folder that leads out refuses the file, and so does a folder link on the picked file's
// way.
TEST(TakeIntoProjectFolder, NothingGoesThroughALinkOutOfTheRoot)
{
    struct Case
    {
        const char *name;
        // Makes the case's links; returns the picked file and the project folder.
        std::function<std::pair<QString, QString>(const Folders &)> setUp;
        const char *refusal; // empty when the picked file is taken
    };
    const Case cases[] = {
        {"a link at the target to a file not there",
         [](const Folders &f) {
             EXPECT_TRUE(QFile::link(f.elsewhere + "/gone.png", f.project + "/cover.png"));
             return std::pair{f.elsewhere + "/cover.png", f.project};
         },
         ""},
        {"a link at the target to a file outside of the same contents",
         [](const Folders &f) {
             WriteBytes(f.elsewhere + "/same.png", "picture");
             EXPECT_TRUE(QFile::link(f.elsewhere + "/same.png", f.project + "/cover.png"));
             return std::pair{f.elsewhere + "/cover.png", f.project};
         },
         "the project folder's file of that name is a link to a file outside the sequence "
         "folder"},
        {"a project folder that is a link out",
         [](const Folders &f) {
             EXPECT_TRUE(QDir().mkpath(f.elsewhere + "/folder"));
             EXPECT_TRUE(QFile::link(f.elsewhere + "/folder", f.root + "/linked"));
             return std::pair{f.elsewhere + "/cover.png", f.root + "/linked"};
         },
         "the project folder is a link to a place outside the sequence folder"},
        {"a picked file behind a folder link out",
         [](const Folders &f) {
             EXPECT_TRUE(QFile::link(f.elsewhere, f.root + "/shared"));
             return std::pair{f.root + "/shared/cover.png", f.project};
         },
         "it is a link to a file outside the sequence folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Folders f;
        WriteBytes(f.elsewhere + "/cover.png", "picture");
        const auto [picked, projectDir] = c.setUp(f);
        const QStringList outside =
            QDir(f.elsewhere)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const TProjectFile taken = TakeIntoProjectFolder(picked, projectDir, f.root);
        EXPECT_EQ(taken.Ok, !*c.refusal) << taken.Message.toStdString();
        EXPECT_TRUE(taken.Message.contains(c.refusal)) << taken.Message.toStdString();
        if (taken.Ok) {
            EXPECT_FALSE(QFileInfo(projectDir + "/cover.png").isSymLink());
            EXPECT_EQ(ReadBytes(projectDir + "/cover.png"), "picture");
        }
        EXPECT_EQ(
            QDir(f.elsewhere)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            outside)
            << "nothing is written outside the sequence folder";
        EXPECT_TRUE(QDir(f.elsewhere + "/folder").isEmpty());
    }
}

} // namespace
} // namespace tev
