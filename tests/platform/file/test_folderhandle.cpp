#include "platform/file/folderhandle.h"
#include "support/filebytes.h"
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

// The name itself is replaced, whatever it is: a regular file keeps its permissions, a link is
// replaced and the file it led to stays as it was; what cannot be replaced (a folder) gives the
// reason and leaves no temporary file.
TEST(FolderHandle, ReplaceFileReplacesTheNameItself)
{
    test::TempFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("target/folder")));
    WriteBytes(dir.file("source"), "new");
    WriteBytes(dir.file("elsewhere"), "elsewhere");
    WriteBytes(dir.file("target/kept"), "old");
    const QFile::Permissions restricted = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(dir.file("target/kept"), restricted));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dir.file("target/link")));
    struct Case
    {
        const char *name, *reason;
    };
    const Case cases[] = {
        {"kept", ""},
        {"link", ""},
        {"fresh", ""},
        {"folder", "Is a directory"},
    };
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1700000000);
    FolderHandle folder(dir.file("target"));
    ASSERT_EQ(folder.OpenError(), "");
    EXPECT_EQ(folder.RealPath(), QFileInfo(dir.file("target")).canonicalFilePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile source(dir.file("source"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_EQ(folder.ReplaceFile(c.name, source, stamp).toStdString(), c.reason);
        if (*c.reason)
            continue;
        const QFileInfo written(dir.file("target/") + c.name);
        EXPECT_FALSE(written.isSymLink());
        EXPECT_EQ(ReadBytes(written.filePath()), "new");
        EXPECT_EQ(written.lastModified(), stamp);
    }
    // Owner, group and others; the "user" flags tell what the test's own user may do.
    EXPECT_EQ(QFileInfo(dir.file("target/kept")).permissions() & 0x7077, restricted & 0x7077);
    EXPECT_EQ(ReadBytes(dir.file("elsewhere")), "elsewhere");
    EXPECT_EQ(QDir(dir.file("target"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"folder", "fresh", "kept", "link"}))
        << "no temporary file is left";
}

TEST(FolderHandle, AMissingFolderGivesTheReason)
{
    test::TempFolder dir;
    FolderHandle folder(dir.file("missing"));
    EXPECT_EQ(folder.OpenError(), "No such file or directory");
    EXPECT_EQ(folder.RealPath(), "");
    QFile source;
    EXPECT_EQ(folder.ReplaceFile("F.FMT", source, {}), "No such file or directory");
}

} // namespace
} // namespace tev
