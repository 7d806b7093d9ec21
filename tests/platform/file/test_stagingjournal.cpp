#include "platform/file/regularfile.h"
#include "platform/file/savefilewhole.h"
#include "platform/file/stagedfiles.h"
#include "platform/file/stagingjournal.h"
#include "support/tempfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

QStringList Entries(const TempFolder &folder)
{
    QStringList found;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder.path()).relativeFilePath(it.next());
    found.sort();
    return found;
}

QStringList Journals(const TempFolder &folder)
{
    return Entries(folder).filter(".journal");
}

} // namespace

// While its work runs, a journal is its own; work that ends before its commit leaves neither
// the journal nor a staged file, and the files as they were.
TEST(StagingJournal, WorkEndingBeforeItsCommitLeavesNothing)
{
    TempFolder folder;
    SaveFileWhole(folder.file("a.seq"), "old a");
    {
        const std::unique_ptr<StagingJournal> journal = StagingJournal::Begin(folder.path());
        StagedFiles staged(journal.get());
        SaveFileWhole(staged.Stage(folder.file("a.seq")), "new a");
        ASSERT_EQ(Journals(folder).size(), 1);
        EXPECT_TRUE(StagingJournal::Unfinished(folder.path()).empty()) << "held by its work";
        EXPECT_EQ(Entries(folder).filter(".new").size(), 1);
    }
    EXPECT_EQ(Entries(folder), QStringList({"a.seq"}));
    EXPECT_EQ(ReadRegularFile(folder.file("a.seq")), "old a");
}

// Work that committed and could not put every file leaves its journal naming the files still to
// be written; the next run finds it, and once they are written it is gone.
TEST(StagingJournal, FilesNotPutAfterTheCommitWaitForTheNextRun)
{
    TempFolder folder;
    QDir(folder.path()).mkdir("Sub");
    const QString a = folder.file("a.seq");
    const QString b = folder.file("Sub/b.seq");
    {
        const std::unique_ptr<StagingJournal> journal = StagingJournal::Begin(folder.path());
        StagedFiles staged(journal.get());
        SaveFileWhole(staged.Stage(a), "new a");
        SaveFileWhole(staged.Stage(b), "new b");
        journal->Committing();
        staged.PutInPlace(a);
        EXPECT_EQ(journal->Pending(), QStringList({"Sub/b.seq"}));
    }
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_EQ(Journals(folder).size(), 1);
    {
        const auto unfinished = StagingJournal::Unfinished(folder.path());
        ASSERT_EQ(unfinished.size(), 1u);
        EXPECT_TRUE(unfinished[0]->IsCommitting());
        EXPECT_EQ(unfinished[0]->Pending(), QStringList({"Sub/b.seq"}));
        EXPECT_TRUE(StagingJournal::Unfinished(folder.path()).empty()) << "held by the first";
    }
    {
        // Still not written: it stays.
        const auto unfinished = StagingJournal::Unfinished(folder.path());
        ASSERT_EQ(unfinished.size(), 1u);
        SaveFileWhole(b, "written again");
        unfinished[0]->Put(b);
    }
    EXPECT_EQ(Entries(folder), QStringList({"Sub/b.seq", "a.seq"}));
    EXPECT_EQ(ReadRegularFile(a), "new a");
}

// Journals as a run that was killed leaves them: the next run removes every staged file they
// name beside its file inside the folder, and finds the files still to be written after a
// commit.
TEST(StagingJournal, AKilledRunIsFoundAsItsJournalLeftIt)
{
    struct Case
    {
        const char *name;
        QByteArray journal;
        bool committing;
        QStringList pending;
        QStringList before; // below the root; the journal's folder is "f"
        QStringList after;
    };
    const QByteArray header = "Tevora staging journal 1\n";
    const QByteArray staging = header + "S\ta.seq\ta.seq.0000000a.new\n"
                                        "S\tSub/b%20c.seq\tSub/b%20c.seq.0000000b.new\n";
    const QStringList stagedFiles = {"f/a.seq.0000000a.new", "f/Sub/b c.seq.0000000b.new"};
    const QString journal = "f/.tevora-staging-1.journal";
    const Case cases[] = {
        {"killed while staging", staging, false, {"a.seq", "Sub/b c.seq"}, stagedFiles, {}},
        {"killed while committing",
         staging + "C",
         false,
         {"a.seq", "Sub/b c.seq"},
         stagedFiles,
         {}},
        {"killed after the commit",
         staging + "C\nP\ta.seq\n",
         true,
         {"Sub/b c.seq"},
         {"f/a.seq", "f/Sub/b c.seq.0000000b.new"},
         {journal, "f/a.seq"}},
        {"names outside the folder or not beside their file",
         header +
             "S\t../x.seq\t../x.seq.1.new\nS\ta.seq\tSub/a.seq.1.new\nS\t/a.seq\t/a.seq.1.new\n"
             "S\tb.seq\tb.seq.1.old\nC\n",
         true,
         {},
         {"x.seq.1.new", "f/Sub/a.seq.1.new", "f/b.seq.1.old"},
         {"f/Sub/a.seq.1.new", "f/b.seq.1.old", "x.seq.1.new"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        QDir(root.path()).mkpath("f/Sub");
        for (const QString &name : c.before)
            SaveFileWhole(root.file(name), "staged");
        SaveFileWhole(root.file(journal), c.journal);
        {
            const auto unfinished = StagingJournal::Unfinished(root.file("f"));
            ASSERT_EQ(unfinished.size(), 1u);
            EXPECT_EQ(unfinished[0]->IsCommitting(), c.committing);
            EXPECT_EQ(unfinished[0]->Pending(), c.pending);
        }
        QStringList after = c.after;
        after.sort();
        EXPECT_EQ(Entries(root), after);
    }
}
