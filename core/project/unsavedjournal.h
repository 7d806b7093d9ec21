#pragma once

// The work projects whose rows this installation wrote ahead of their files. The database takes
// every header edit, move and toggle at once, the file only at Save: a run that ends between the
// two (a kill, a crash, a New cut off before its file) leaves rows newer than the file, and an
// open would then merge the two into a state that was never saved. The journal names such a
// project from before the first of those writes until its file is written again, so that the
// next run can tell and settle it (TTevProject::SettleUnsaved).
//
// Each run keeps a journal file of its own beside the database (JournalFile: "<prefix>.unsaved-
// <random>", held while the run lives), so that programs sharing a database never read each
// other's entries as left behind. At its start a run takes over the entries of the journals that
// ended runs left in that folder, then removes those files. An entry reaches the disk before the
// write it announces (one sync per project and save cycle); a clear is not synced: lost, it only
// makes the next run compare the file with the rows once more.

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace tev {

class JournalFile;

// What the owner of a project answered when its rows were found newer than its file.
enum class TUnsavedAnswer {
    NotAsked,   // nobody was asked (a script runs): the stored changes are kept
    KeepStored, // the file is written from the rows
    TakeFile,   // the rows are written from the file
};

class UnsavedJournal
{
public:
    // The journal of this run in folder, its name beginning with prefix; the entries that ended
    // runs left there are taken over. Throws tev::Error when it cannot be made.
    static std::unique_ptr<UnsavedJournal> Open(const QString &folder, const QString &prefix);
    // Removes the journal when no entry is left; otherwise leaves it for the next run.
    ~UnsavedJournal();
    UnsavedJournal(const UnsavedJournal &) = delete;
    UnsavedJournal &operator=(const UnsavedJournal &) = delete;

    // Records, on disk before it returns, that the rows of the project (its file name relative to
    // the sequence folder) are about to be written ahead of its file; nothing when it is recorded
    // already. Throws tev::Error when it cannot be written.
    void Enter(const QString &relativeName);
    // The project's file holds its rows again.
    void Clear(const QString &relativeName);
    bool Holds(const QString &relativeName) const { return m_entries.contains(relativeName); }
    // Whether a run that ended before this one left the entry.
    bool FromEarlierRun(const QString &relativeName) const
    {
        return m_inherited.contains(relativeName);
    }
    // The entries, in the order they were made.
    QStringList Entries() const { return m_order; }
    QString FileName() const;

private:
    explicit UnsavedJournal(std::unique_ptr<JournalFile> file);

    std::unique_ptr<JournalFile> m_file;
    qint64 m_headerSize = 0;
    QStringList m_order;
    QSet<QString> m_entries;
    QSet<QString> m_inherited;
    // The journal's name is on disk (synced once, with the first entry).
    bool m_nameSynced = false;
};

} // namespace tev
