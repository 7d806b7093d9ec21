#pragma once

#include <QString>

namespace tev {

// Tells whether a process of ours ended without closing an embedded database file. The engine
// keeps no such mark of its own, so a marker file beside the database ("Tevora.fdb.open") keeps
// one line per process of ours that uses it: "open" from before the process opens the file until
// its own clean end, "done" after it. A process that ends any other way leaves its "open", and
// no other process's clean end takes it away: whoever finds the file to itself next validates
// it. When the last user ends cleanly and no "open" is left, the marker is emptied.
//
// Locks on the marker, which the system drops when a process ends however it ends, tell which
// processes are alive: every process that uses the file holds the first byte shared, and the
// byte of its own line alone. The first process to open the file holds the first byte alone and
// finds out whether an "open" is left; a process that comes while another one has the file open
// waits until that one holds it shared, so it never opens a file that is being mended.
//
// A marker that cannot be made or written (a folder without write access) tells nothing: the
// database is opened without it, and why is logged.
class EmbeddedUseMarker
{
public:
    explicit EmbeddedUseMarker(const QString &databaseFile);
    ~EmbeddedUseMarker();
    EmbeddedUseMarker(const EmbeddedUseMarker &) = delete;
    EmbeddedUseMarker &operator=(const EmbeddedUseMarker &) = delete;

    // Whether a process of ours ended with the file open, and this one holds the file alone.
    bool uncleanEnd() const { return m_uncleanEnd; }
    // Forgets the unclean ends found, once the file was validated after them.
    void settle();
    // Marks the file open by this process and lets other processes of ours open it too; call
    // before opening it. Unclean ends not settled stay for the next process that finds the file
    // to itself.
    void markOpen();

    static QString markerFile(const QString &databaseFile);

private:
    QString m_file;
    int m_fd = -1;
    int m_line = -1; // this process's line, once marked open
    bool m_uncleanEnd = false;
};

} // namespace tev
