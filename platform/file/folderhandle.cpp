#include "platform/file/folderhandle.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tev {

namespace {

// Files are copied in pieces of this size, so a large picture costs no more memory.
constexpr qint64 CopyChunk = 1 << 20;

// Temporary names tried before the folder is taken to refuse new files.
constexpr int TemporaryNameTries = 16;

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The temporary file of a write, removed unless it was renamed into place.
class TemporaryName
{
public:
    TemporaryName(int folder, QByteArray name)
        : m_folder(folder)
        , m_name(std::move(name))
    {}
    ~TemporaryName()
    {
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    TemporaryName(const TemporaryName &) = delete;
    TemporaryName &operator=(const TemporaryName &) = delete;

    const char *Name() const { return m_name.constData(); }
    void Release() { m_name.clear(); }

private:
    int m_folder;
    QByteArray m_name;
};

} // namespace

FolderHandle::FolderHandle(const QString &folder)
{
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        m_error = SystemReason();
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString FolderHandle::RealPath() const
{
    return m_fd < 0 ? QString() : PathOfDescriptor(m_fd);
}

QString FolderHandle::ReplaceFile(const QString &name, QFile &source, const QDateTime &modified)
{
    if (m_fd < 0)
        return m_error;
    const QByteArray finalName = QFile::encodeName(name);
    struct stat replaced
    {
    };
    const bool replacesFile =
        ::fstatat(m_fd, finalName.constData(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(replaced.st_mode);
    // A file its owner keeps from writing is not replaced behind its back.
    if (replacesFile && ::faccessat(m_fd, finalName.constData(), W_OK, AT_SYMLINK_NOFOLLOW) != 0)
        return QStringLiteral("the file there is not writable");
    // Private until the replaced file's permissions are taken over, as a saved file is.
    const mode_t mode = replacesFile ? 0600 : 0666;
    int fd = -1;
    QByteArray temporaryName;
    for (int i = 0; fd < 0 && i < TemporaryNameTries; ++i) {
        temporaryName = finalName + '.' +
                        QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".copy";
        fd = ::openat(m_fd, temporaryName.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return SystemReason();
    }
    if (fd < 0)
        return QStringLiteral("no temporary file could be made beside it");
    TemporaryName temporary(m_fd, temporaryName);
    QFile target;
    if (!target.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                     QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return target.errorString();
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(CopyChunk);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return source.errorString();
        for (qsizetype done = 0; done < chunk.size();) {
            const qint64 n = target.write(chunk.constData() + done, chunk.size() - done);
            if (n <= 0)
                return target.errorString();
            done += n;
        }
    }
    if (modified.isValid())
        target.setFileTime(modified, QFileDevice::FileModificationTime);
    if (replacesFile)
        ::fchmod(target.handle(), replaced.st_mode & 07777);
    if (::fsync(target.handle()) != 0)
        return QStringLiteral("the copy could not be flushed to disk");
    target.close();
    // The rename replaces the name itself: a link there is replaced, never followed.
    if (::renameat(m_fd, temporary.Name(), m_fd, finalName.constData()) != 0)
        return SystemReason();
    temporary.Release();
    ::fsync(m_fd);
    return {};
}

QString PathOfDescriptor(int fd)
{
    char path[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), path, sizeof path);
    if (n <= 0 || size_t(n) >= sizeof path)
        return {};
    return QFile::decodeName(QByteArray(path, n));
}

} // namespace tev
