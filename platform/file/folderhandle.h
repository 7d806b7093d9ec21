#pragma once

#include <QString>

class QDateTime;
class QFile;

namespace tev {

// A folder held open while a file is written into it. The file's name is taken relative to the
// open folder, not looked up again from the folder's path: a folder on the way that is swapped for
// a link after the folder was opened (and its real path checked) cannot carry the file elsewhere.
// The file is written under a temporary name beside it and renamed over its name, which replaces
// whatever has that name, a symbolic link itself included: a link there is never written through,
// and a failed write leaves the file of that name as it was.
class FolderHandle
{
public:
    explicit FolderHandle(const QString &folder);
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // The empty text when the folder is open, else the reason.
    const QString &OpenError() const { return m_error; }
    // The open folder's path with every link on the way resolved; empty when unknown.
    QString RealPath() const;
    // Writes the rest of source into the file `name` of the folder (a name without folder part)
    // as described above. The file takes `modified` (when valid) as its modification time and
    // the permissions of a regular file it replaces; it and then the folder are flushed to disk,
    // for the folder is often a removable drive pulled right after the copy. Returns the empty
    // text on success, else the reason; no temporary file is left either way.
    [[nodiscard]] QString ReplaceFile(const QString &name, QFile &source,
                                      const QDateTime &modified);

private:
    int m_fd = -1;
    QString m_error;
};

// The path of the file or folder an open descriptor refers to, every link resolved, as the system
// names it; empty when unknown.
QString PathOfDescriptor(int fd);

} // namespace tev
