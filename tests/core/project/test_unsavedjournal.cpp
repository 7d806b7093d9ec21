#include "core/project/unsavedjournal.h"
#include "support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

const QString Prefix = QStringLiteral("Tevora.fdb");

QStringList Journals(const TempFolder &folder)
{
    return QDir(folder.path()).entryList({Prefix + ".unsaved-*"}, QDir::Files);
}

QByteArray Bytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Entries a run leaves are the next run's, named as left by an earlier run; the journal that held
// them goes. Names with tabs, line breaks and percent signs come back as written.
TEST(UnsavedJournal, ANextRunTakesOverWhatAnEndedRunLeft)
{
    TempFolder folder;
    const QString odd = QStringLiteral("Work/a\tb\r\nc%41 d.seq");
    {
        const std::unique_ptr<UnsavedJournal> run = UnsavedJournal::Open(folder.path(), Prefix);
        run->Enter("Work/A.seq");
        run->Enter(odd);
        run->Enter("Work/B.seq");
        run->Clear("Work/B.seq");
        EXPECT_FALSE(run->FromEarlierRun("Work/A.seq"));
    }
    ASSERT_EQ(Journals(folder).size(), 1) << "entries left: the journal stays";
    const std::unique_ptr<UnsavedJournal> next = UnsavedJournal::Open(folder.path(), Prefix);
    EXPECT_EQ(next->Entries(), QStringList({"Work/A.seq", odd}));
    EXPECT_TRUE(next->FromEarlierRun(odd));
    EXPECT_FALSE(next->Holds("Work/B.seq"));
    EXPECT_EQ(Journals(folder), QStringList({QFileInfo(next->FileName()).fileName()}));
    next->Enter("Work/C.seq");
    EXPECT_FALSE(next->FromEarlierRun("Work/C.seq"));
}

// A journal that a running program holds is never taken over; one of another database (another
// prefix) is not looked at.
TEST(UnsavedJournal, AJournalInUseOrOfAnotherDatabaseIsLeftAlone)
{
    TempFolder folder;
    const std::unique_ptr<UnsavedJournal> running = UnsavedJournal::Open(folder.path(), Prefix);
    running->Enter("Work/A.seq");
    {
        const std::unique_ptr<UnsavedJournal> other =
            UnsavedJournal::Open(folder.path(), "Other.fdb");
        other->Enter("Work/O.seq");
    }
    const std::unique_ptr<UnsavedJournal> second = UnsavedJournal::Open(folder.path(), Prefix);
    EXPECT_TRUE(second->Entries().isEmpty());
    EXPECT_TRUE(running->Holds("Work/A.seq"));
    EXPECT_EQ(Journals(folder).size(), 2);
    EXPECT_EQ(QDir(folder.path()).entryList({"Other.fdb.unsaved-*"}, QDir::Files).size(), 1);
}

// The last entry cleared, the journal is back to its first line; a run that ends with none left
// leaves no file.
TEST(UnsavedJournal, ClearedEntriesLeaveNothingBehind)
{
    TempFolder folder;
    QString fileName;
    {
        const std::unique_ptr<UnsavedJournal> run = UnsavedJournal::Open(folder.path(), Prefix);
        fileName = run->FileName();
        const QByteArray empty = Bytes(fileName);
        for (int i = 0; i < 3; ++i) {
            run->Enter("Work/A.seq");
            run->Enter("Work/B.seq");
            run->Clear("Work/A.seq");
            run->Clear("Work/B.seq");
        }
        EXPECT_EQ(Bytes(fileName), empty);
        run->Enter("Work/A.seq");
        run->Clear("Work/A.seq");
    }
    EXPECT_FALSE(QFile::exists(fileName));
    EXPECT_TRUE(Journals(folder).isEmpty());
}

// A line cut short by the end of its run is not read; the lines before it are.
TEST(UnsavedJournal, ALineCutShortIsIgnored)
{
    TempFolder folder;
    QString fileName;
    {
        const std::unique_ptr<UnsavedJournal> run = UnsavedJournal::Open(folder.path(), Prefix);
        run->Enter("Work/A.seq");
        fileName = run->FileName();
    }
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("W\tWork/B.s");
    file.close();
    const std::unique_ptr<UnsavedJournal> next = UnsavedJournal::Open(folder.path(), Prefix);
    EXPECT_EQ(next->Entries(), QStringList({"Work/A.seq"}));
}
