#include "core/db/embeddedusemarker.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcEmbedded, "tevora.data.embedded")

constexpr char OpenLine[] = "open\n";
constexpr char DoneLine[] = "done\n";
constexpr ssize_t LineSize = sizeof OpenLine - 1;
static_assert(sizeof DoneLine == sizeof OpenLine);

// Lines of one marker: the processes of ours that use the file at once, and those that ended
// uncleanly while others used it and are not validated yet. Far more than a machine runs.
constexpr int MaxLines = 1024;

// Held shared by every user of the file, alone by the one that checks it (the lines' locks
// follow).
constexpr off_t GateByte = 0;

off_t LineLockByte(int line)
{
    return GateByte + 1 + line;
}

// A lock on one byte of the marker, held by the open file description: it is dropped when the
// process ends, and a lock taken over another of the same description changes it at once.
bool Lock(int fd, off_t byte, short type, bool wait)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool LineOpen(int fd, int line)
{
    char text[LineSize];
    return ::pread(fd, text, LineSize, off_t(line) * LineSize) == LineSize &&
           std::memcmp(text, OpenLine, LineSize) == 0;
}

// Whether a line says "open"; when the marker cannot be read, as if one did.
bool AnyLineOpen(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return true;
    for (int line = 0; line < MaxLines && off_t(line + 1) * LineSize <= st.st_size; ++line) {
        if (LineOpen(fd, line))
            return true;
    }
    return false;
}

bool WriteLine(int fd, int line, const char *text)
{
    return ::pwrite(fd, text, LineSize, off_t(line) * LineSize) == LineSize && ::fdatasync(fd) == 0;
}

// Logs, with the system's reason (errno), what could not be done with the marker.
void LogFailure(const QString &marker, const char *what)
{
    const QByteArray reason = std::strerror(errno);
    qCWarning(lcEmbedded,
              "The use marker \"%s\" could not be %s (%s): an end of the program with the "
              "database open may go unnoticed.",
              qPrintable(marker), what, reason.constData());
}

} // namespace

QString EmbeddedUseMarker::markerFile(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".open");
}

EmbeddedUseMarker::EmbeddedUseMarker(const QString &databaseFile)
    : m_file(markerFile(databaseFile))
{
    m_fd = ::open(QFile::encodeName(m_file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        LogFailure(m_file, "opened");
        return;
    }
    bool alone = Lock(m_fd, GateByte, F_WRLCK, false);
    if (!alone) {
        // Another process of ours has the file open, or mends it: wait until it shares it.
        if (!Lock(m_fd, GateByte, F_RDLCK, true)) {
            LogFailure(m_file, "locked");
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        // The one waited for may have ended since; then this one checks the file.
        alone = Lock(m_fd, GateByte, F_WRLCK, false);
    }
    m_uncleanEnd = alone && AnyLineOpen(m_fd);
}

EmbeddedUseMarker::~EmbeddedUseMarker()
{
    if (m_fd < 0)
        return;
    if (m_line >= 0 && !WriteLine(m_fd, m_line, DoneLine))
        LogFailure(m_file, "written at the end");
    // The last one out empties the marker, unless another process's unclean end is still in it.
    if (Lock(m_fd, GateByte, F_WRLCK, false) && !AnyLineOpen(m_fd) && ::ftruncate(m_fd, 0) == 0)
        ::fdatasync(m_fd);
    ::close(m_fd);
}

void EmbeddedUseMarker::settle()
{
    if (m_fd < 0 || !m_uncleanEnd)
        return;
    // Held alone: no other process's line is in use.
    if (::ftruncate(m_fd, 0) != 0)
        LogFailure(m_file, "emptied");
    m_uncleanEnd = false;
}

void EmbeddedUseMarker::markOpen()
{
    if (m_fd < 0 || m_line >= 0)
        return;
    m_uncleanEnd = false;
    // The first line that no process uses and that keeps no unclean end.
    int line = 0;
    for (; line < MaxLines; ++line) {
        if (!Lock(m_fd, LineLockByte(line), F_WRLCK, false))
            continue;
        if (!LineOpen(m_fd, line))
            break;
        Lock(m_fd, LineLockByte(line), F_UNLCK, false);
    }
    if (line == MaxLines) {
        qCWarning(lcEmbedded, "The use marker \"%s\" has no free line.", qPrintable(m_file));
    } else if (WriteLine(m_fd, line, OpenLine)) {
        m_line = line;
    } else {
        LogFailure(m_file, "written");
        Lock(m_fd, LineLockByte(line), F_UNLCK, false);
    }
    Lock(m_fd, GateByte, F_RDLCK, false);
}

} // namespace tev
