#pragma once

// One journal file of a running work: lines appended as the work goes, so that a later run finds
// what a run cut short (a kill, a crash) left behind. The file's name is a fixed prefix, a random
// part and a fixed suffix, so that each run writes a journal of its own in a shared folder.
//
// A running work holds its journal with an exclusive lock (flock), which the system drops when
// the process ends however it ends: a journal nobody holds was left by a run that ended, and the
// next run may take it over. A folder whose file system keeps no locks (some network shares)
// cannot tell; its journals are taken.
//
// Lines are written whole, each with its line break; a last line cut short by the end of its run
// is not read back. Names written into lines are percent-encoded (EncodeName), so that a tab or
// a line break in a name never splits a line.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace tev {

class JournalFile
{
public:
    // A new journal prefix + random + suffix in folder, held by the object. Throws tev::Error
    // "Cannot write file "<name>": <cause>" when it cannot be made.
    static std::unique_ptr<JournalFile> Create(const QString &folder, const QString &prefix,
                                               const QString &suffix);
    // The journals prefix*suffix in folder that no running work holds, each now held by its
    // object. One that cannot be opened is logged and left.
    static std::vector<std::unique_ptr<JournalFile>>
    Abandoned(const QString &folder, const QString &prefix, const QString &suffix);

    // Lets the journal go; the file stays unless Remove took it away.
    ~JournalFile();
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;

    // Appends line and its line break. Throws tev::Error when it cannot be written.
    void Append(const QByteArray &line);
    // Puts what was appended on disk, and with SyncName the journal's entry in its folder too.
    // Throws tev::Error when the system cannot.
    void Sync();
    void SyncName();
    // Cuts the journal back to its first size bytes (its header).
    void Truncate(qint64 size);
    // The whole lines written so far, without their line breaks.
    QList<QByteArray> Lines() const;
    // Removes the file while it is still held, so that no other run takes it up in between; a
    // failure is logged.
    void Remove();

    const QString &FileName() const { return m_fileName; }
    const QString &Folder() const { return m_folder; }

    static QByteArray EncodeName(const QString &name);
    static QString DecodeName(const QByteArray &field);

private:
    JournalFile(int fd, const QString &folder, const QString &fileName);

    int m_fd = -1;
    QString m_folder;
    QString m_fileName;
};

} // namespace tev
