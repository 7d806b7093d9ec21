#include "core/project/dependencyfiles.h"
#include "support/fifoguard.h"
#include "support/filebytes.h"
#include "support/folderlinkswapper.h"
#include "support/tempfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tev {
namespace {

using test::ReadBytes;
using test::WriteBytes;

TEST(CopyFileSafely, CopiesTheBytesAndTheModificationTime)
{
    test::TempFolder dir;
    QByteArray picture(3 << 20, '\0'); // more than one piece of the copy
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    WriteBytes(dir.file("cover.kelb"), picture);
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        QFile source(dir.file("cover.kelb"));
        ASSERT_TRUE(source.open(QIODevice::ReadWrite));
        ASSERT_TRUE(source.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    WriteBytes(dir.file("old.kelb"), "old");
    EXPECT_EQ(CopyFileSafely(dir.file("cover.kelb"), dir.file("old.kelb"), dir.path()), "");
    EXPECT_EQ(ReadBytes(dir.file("old.kelb")), picture);
    EXPECT_EQ(QFileInfo(dir.file("old.kelb")).lastModified(), stamp);
}

// A source that is no regular file, or none at all, gives the reason and leaves the target as
// it was: a FIFO would stall the copy for ever and a device such as /dev/zero never end it.
TEST(CopyFileSafely, OnlyARegularFileIsCopied)
{
    test::TempFolder dir;
    test::FifoGuard fifo(dir.file("pipe.fmt"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QDir().mkpath(dir.file("folder.fmt")));
    ASSERT_TRUE(QDir().mkpath(dir.file("target")));
    struct Case
    {
        QString source;
        const char *reason;
    };
    const Case cases[] = {
        {dir.file("pipe.fmt"), "it is a pipe (FIFO), not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {dir.file("folder.fmt"), "it is a folder"},
        {dir.file("missing.fmt"), "No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const QString target = dir.file("target/F.FMT");
        WriteBytes(target, "kept");
        EXPECT_EQ(CopyFileSafely(c.source, target, "/").toStdString(), c.reason);
        EXPECT_EQ(ReadBytes(target), "kept");
        EXPECT_EQ(QDir(dir.file("target")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"F.FMT"}))
            << "no temporary file is left";
    }
}

// A link in a sequence folder is followed only to a file below the sequence root; a link that
// leads out of it, also through another link, is refused and nothing of its file is copied.
TEST(CopyFileSafely, ALinkIsFollowedOnlyToAFileBelowTheRoot)
{
    test::TempFolder dir;
    const QString root = dir.file("SEQ");
    ASSERT_TRUE(QDir().mkpath(root + "/Work"));
    ASSERT_TRUE(QDir().mkpath(root + "/Pictures"));
    ASSERT_TRUE(QDir().mkpath(dir.file("target")));
    WriteBytes(root + "/Pictures/bore.png", "picture of the root");
    WriteBytes(dir.file("secret.txt"), "outside the root");
    ASSERT_TRUE(QFile::link("../Pictures/bore.png", root + "/Work/inside.png"));
    ASSERT_TRUE(QFile::link("../../secret.txt", root + "/Work/link.png"));
    ASSERT_TRUE(QFile::link(dir.file("secret.txt"), root + "/Pictures/hop.png"));
    ASSERT_TRUE(QFile::link("../Pictures/hop.png", root + "/Work/twice.png"));
    ASSERT_TRUE(QFile::link("/etc/passwd", root + "/Work/system.png"));
    ASSERT_TRUE(QFile::link("gone.png", root + "/Work/dangling.png"));
    struct Case
    {
        const char *source;
        const char *reason;
    };
    const Case cases[] = {
        {"inside.png", ""},
        {"link.png", "it is a link to a file outside the sequence folder"},
        {"twice.png", "it is a link to a file outside the sequence folder"},
        {"system.png", "it is a link to a file outside the sequence folder"},
        {"dangling.png", "it is a link to a file that does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const QString target = dir.file("target/F.PNG");
        WriteBytes(target, "kept");
        EXPECT_EQ(CopyFileSafely(root + "/Work/" + c.source, target, root).toStdString(), c.reason);
        EXPECT_EQ(ReadBytes(target), *c.reason ? QByteArray("kept") : "picture of the root");
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(QDir(dir.file("target")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"F.PNG"}));
    }
}

// "Every folder on the way" counts: a source reached through a folder link is copied only when
// its real path lies below the real path of the root. Links above the root, or the root itself
// being one, do not count, and a file elsewhere reached without any link (a picked file) is
// copied from where it lies.
TEST(CopyFileSafely, AFolderLinkOnTheWayIsFollowedOnlyBelowTheRoot)
{
    test::TempFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("SEQ/Masters")));
    ASSERT_TRUE(QDir().mkpath(dir.file("SEQ/Work")));
    ASSERT_TRUE(QDir().mkpath(dir.file("outside")));
    WriteBytes(dir.file("SEQ/Masters/F.FMT"), "inside");
    WriteBytes(dir.file("outside/F.FMT"), "outside");
    ASSERT_TRUE(QFile::link("../outside", dir.file("SEQ/Masters2")));
    ASSERT_TRUE(QFile::link("Masters", dir.file("SEQ/Alias")));
    ASSERT_TRUE(QFile::link("../Masters2", dir.file("SEQ/Work/Deep")));
    ASSERT_TRUE(QFile::link("SEQ", dir.file("SEQLINK")));
    struct Case
    {
        const char *source, *root, *reason;
    };
    const Case cases[] = {
        {"SEQ/Masters/F.FMT", "SEQ", ""},
        {"SEQ/Alias/F.FMT", "SEQ", ""},
        {"SEQLINK/Masters/F.FMT", "SEQLINK", ""},
        {"SEQLINK/Alias/F.FMT", "SEQ", ""},
        {"outside/F.FMT", "SEQ", ""},
        {"SEQ/Masters2/F.FMT", "SEQ", "it is a link to a file outside the sequence folder"},
        {"SEQ/Work/Deep/F.FMT", "SEQ", "it is a link to a file outside the sequence folder"},
        {"SEQLINK/Masters2/F.FMT", "SEQLINK", "it is a link to a file outside the sequence folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const QString target = dir.file("SEQ/Work/F.FMT");
        WriteBytes(target, "kept");
        EXPECT_EQ(CopyFileSafely(dir.file(c.source), target, dir.file(c.root)).toStdString(),
                  c.reason);
        const QByteArray expected =
            QByteArray(c.source).startsWith("outside") ? "outside" : "inside";
        EXPECT_EQ(ReadBytes(target), *c.reason ? QByteArray("kept") : expected);
    }
}

// A copy writes only the name it is given: a link there is replaced by the copy, never written
// through, and a folder named below the root that a link leads out of it gets nothing. A folder
// named elsewhere (a sensor's drive) is the user's choice, links and all.
TEST(CopyFileSafely, ATargetLinkIsReplacedAndAFolderLinkOutGetsNothing)
{
    test::TempFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("SEQ/Masters")));
    ASSERT_TRUE(QDir().mkpath(dir.file("SEQ/Work")));
    ASSERT_TRUE(QDir().mkpath(dir.file("outside")));
    ASSERT_TRUE(QDir().mkpath(dir.file("drive")));
    WriteBytes(dir.file("SEQ/Masters/T.FMT"), "template");
    WriteBytes(dir.file("SEQ/Masters/OTHER.FMT"), "other project's");
    WriteBytes(dir.file("outside/secret.fmt"), "outside");
    ASSERT_TRUE(QFile::link("../../outside/secret.fmt", dir.file("SEQ/Work/OUT.FMT")));
    ASSERT_TRUE(QFile::link("../../outside/new.fmt", dir.file("SEQ/Work/GONE.FMT")));
    ASSERT_TRUE(QFile::link("../Masters/OTHER.FMT", dir.file("SEQ/Work/IN.FMT")));
    ASSERT_TRUE(QFile::link("../outside", dir.file("SEQ/Work2")));
    ASSERT_TRUE(QFile::link("drive", dir.file("usb")));
    struct Case
    {
        const char *target, *reason;
    };
    const Case cases[] = {
        {"SEQ/Work/OUT.FMT", ""},
        {"SEQ/Work/GONE.FMT", ""},
        {"SEQ/Work/IN.FMT", ""},
        {"SEQ/Work2/T.FMT", "its folder is a link to a place outside the sequence folder"},
        {"usb/T.FMT", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(CopyFileSafely(dir.file("SEQ/Masters/T.FMT"), dir.file(c.target), dir.file("SEQ"))
                      .toStdString(),
                  c.reason);
        if (!*c.reason) {
            EXPECT_FALSE(QFileInfo(dir.file(c.target)).isSymLink());
            EXPECT_EQ(ReadBytes(dir.file(c.target)), "template");
        }
    }
    EXPECT_EQ(QDir(dir.file("outside")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"secret.fmt"}));
    EXPECT_EQ(ReadBytes(dir.file("outside/secret.fmt")), "outside");
    EXPECT_EQ(ReadBytes(dir.file("SEQ/Masters/OTHER.FMT")), "other project's");
    EXPECT_EQ(QDir(dir.file("SEQ/Work")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"GONE.FMT", "IN.FMT", "OUT.FMT"}))
        << "no temporary file is left";
    EXPECT_EQ(QDir(dir.file("drive")).entryList(QDir::Files), QStringList({"T.FMT"}));
}

// What is checked is what is read and written: while a folder on the way is swapped for a link
// out of the root and back, a copy either reads and writes inside the root or is refused.
TEST(CopyFileSafely, AFolderSwappedForALinkMeanwhileCarriesNothingAcross)
{
    test::TempFolder dir;
    for (const char *folder : {"SEQ/Masters2", "SEQ/Work2", "SEQ/Work", "outside"})
        ASSERT_TRUE(QDir().mkpath(dir.file(folder)));
    WriteBytes(dir.file("SEQ/Masters2/F.FMT"), "inside");
    WriteBytes(dir.file("outside/F.FMT"), "outside");
    const QString root = dir.file("SEQ");
    {
        const test::FolderLinkSwapper swapper(dir.file("SEQ/Masters2"), dir.file("outside"));
        for (int i = 0; i < 300; ++i) {
            const QString target = dir.file("SEQ/Work/F.FMT");
            QFile::remove(target);
            if (CopyFileSafely(dir.file("SEQ/Masters2/F.FMT"), target, root).isEmpty()) {
                ASSERT_EQ(ReadBytes(target), "inside") << "read from outside the root";
            }
        }
        EXPECT_FALSE(swapper.failed());
    }
    ASSERT_TRUE(QFile::remove(dir.file("outside/F.FMT")));
    WriteBytes(dir.file("SEQ/F.FMT"), "inside");
    {
        const test::FolderLinkSwapper swapper(dir.file("SEQ/Work2"), dir.file("outside"));
        for (int i = 0; i < 300; ++i) {
            CopyFileSafely(dir.file("SEQ/F.FMT"), dir.file("SEQ/Work2/F.FMT"), root);
            ASSERT_EQ(
                QDir(dir.file("outside")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                QStringList())
                << "written outside the root";
        }
        EXPECT_FALSE(swapper.failed());
    }
}

} // namespace
} // namespace tev
