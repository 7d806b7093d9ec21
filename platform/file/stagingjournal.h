#pragma once

// The record of work that writes several files under temporary names (StagedFiles) and puts
// them in place once a database transaction committed. It lies in a folder above the files, as a
// hidden file of its own, so that the next run finds what a run cut short (a kill, a crash, a
// failed put) left undone:
// - a journal that never reached Committing: its transaction did not commit, so its staged files
//   are removed and the files stay as they were;
// - a journal that reached Committing: the transaction may have committed, so every file not
//   yet put is to be written again from what the database holds; its staged files are removed
//   all the same, since they may hold what was never committed.
//
// A running work holds its journal (JournalFile), so that no other run takes over a journal
// still in use. Each line is written before the step it records (a staged name before its file
// exists), so that nothing is left that the journal does not name. File names are kept relative to
// the folder; names that would reach outside it are ignored when read.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tev {

class JournalFile;

class StagingJournal
{
public:
    // A new journal in folder, held by the object. Throws tev::Error "Cannot write file
    // "<name>": <cause>" when it cannot be made.
    static std::unique_ptr<StagingJournal> Begin(const QString &folder);
    // The journals in folder of work that ended without finishing them, each held by its
    // object, with their staged files removed. A journal that a running work holds is left
    // alone.
    static std::vector<std::unique_ptr<StagingJournal>> Unfinished(const QString &folder);

    // Removes the journal when nothing is left to do (it never reached Committing, or every
    // file was put); otherwise leaves it for the next run.
    ~StagingJournal();
    StagingJournal(const StagingJournal &) = delete;
    StagingJournal &operator=(const StagingJournal &) = delete;

    // Records that fileName's new content goes to stagedName (beside it), before it is written.
    // Throws tev::Error when the line cannot be written.
    void Staged(const QString &fileName, const QString &stagedName);
    // Records, on disk before it returns, that the transaction is about to commit. Throws
    // tev::Error when it cannot: the transaction must then not commit.
    void Committing();
    // Records that fileName's content is in place. A line that cannot be written only makes the
    // next run write the file once more.
    void Put(const QString &fileName);

    bool IsCommitting() const { return m_committing; }
    // The files staged and not yet put, relative to the folder, in the order staged.
    QStringList Pending() const;
    QString FileName() const;

private:
    explicit StagingJournal(std::unique_ptr<JournalFile> file);
    // Reads the lines written so far; a last line cut short is ignored.
    void read();
    QString relative(const QString &name) const;

    struct Entry
    {
        QString file;   // relative to the folder
        QString staged; // relative to the folder
        bool put = false;
    };

    std::unique_ptr<JournalFile> m_file;
    std::vector<Entry> m_entries;
    bool m_committing = false;
};

} // namespace tev
