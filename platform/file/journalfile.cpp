#include "platform/file/journalfile.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcJournal, "tevora.file.journal")

// Tries at a name of a new journal; another run can only meet one by chance.
constexpr int CreateAttempts = 3;

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

Error WriteError(const QString &fileName, const QString &reason)
{
    return Error(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, reason));
}

// Takes the journal open as fd for this run; false when a running work holds it. A folder whose
// file system keeps no locks cannot tell: the journal is taken.
bool Take(int fd, const QString &fileName)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    const QString reason = SystemReason();
    qCWarning(lcJournal) << "Cannot lock the journal" << fileName << ":" << reason;
    return true;
}

// Whether the name still leads to the file open as fd: a journal that another run removed, or
// replaced, is no longer ours to hold.
bool StillNamed(int fd, const QString &fileName)
{
    struct stat open
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &open) == 0 &&
           ::lstat(QFile::encodeName(fileName).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

JournalFile::JournalFile(int fd, const QString &folder, const QString &fileName)
    : m_fd(fd)
    , m_folder(folder)
    , m_fileName(fileName)
{}

std::unique_ptr<JournalFile> JournalFile::Create(const QString &folder, const QString &prefix,
                                                 const QString &suffix)
{
    const QString absolute = QDir(folder).absolutePath();
    QString fileName;
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        fileName = QDir(absolute).filePath(
            prefix +
            QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                     QLatin1Char('0')) +
            suffix);
        const int fd = ::open(QFile::encodeName(fileName).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw WriteError(fileName, SystemReason());
        }
        std::unique_ptr<JournalFile> journal(new JournalFile(fd, absolute, fileName));
        // Another run that looks for abandoned journals may have taken this one, empty, before
        // it was locked, and removed it: then a new one is made.
        if (!Take(fd, fileName) || !StillNamed(fd, fileName))
            continue;
        return journal;
    }
    throw WriteError(fileName, QStringLiteral("no journal of its own could be made"));
}

std::vector<std::unique_ptr<JournalFile>>
JournalFile::Abandoned(const QString &folder, const QString &prefix, const QString &suffix)
{
    std::vector<std::unique_ptr<JournalFile>> found;
    const QDir dir(QDir(folder).absolutePath());
    // Matched by hand: a prefix may hold characters that a name filter reads as a pattern.
    for (const QString &name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!name.startsWith(prefix) || !name.endsWith(suffix) ||
            name.size() <= prefix.size() + suffix.size())
            continue;
        const QString fileName = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(fileName).constData(),
                              O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            const QString reason = SystemReason();
            qCWarning(lcJournal) << "Cannot open the journal" << fileName << ":" << reason;
            continue;
        }
        std::unique_ptr<JournalFile> journal(new JournalFile(fd, dir.path(), fileName));
        // Held by a running work, or finished and removed since it was listed.
        if (!Take(fd, fileName) || !StillNamed(fd, fileName))
            continue;
        found.push_back(std::move(journal));
    }
    return found;
}

JournalFile::~JournalFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void JournalFile::Append(const QByteArray &line)
{
    const QByteArray bytes = line + '\n';
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw WriteError(m_fileName,
                             n < 0 ? SystemReason() : QStringLiteral("nothing written"));
        done += n;
    }
}

void JournalFile::Sync()
{
    if (::fdatasync(m_fd) != 0)
        throw WriteError(m_fileName, SystemReason());
}

void JournalFile::SyncName()
{
    const int dir =
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        const QString reason = SystemReason();
        if (dir >= 0)
            ::close(dir);
        throw WriteError(m_fileName, reason);
    }
    ::close(dir);
}

void JournalFile::Truncate(qint64 size)
{
    if (::ftruncate(m_fd, off_t(size)) != 0) {
        const QString reason = SystemReason();
        qCWarning(lcJournal) << "Cannot shorten the journal" << m_fileName << ":" << reason;
    }
}

QList<QByteArray> JournalFile::Lines() const
{
    QByteArray bytes;
    char buffer[8192];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        at += n;
    }
    // Everything after the last line break is a line cut short by the end of its run.
    const qsizetype end = bytes.lastIndexOf('\n');
    if (end < 0)
        return {};
    bytes.truncate(end);
    return bytes.split('\n');
}

void JournalFile::Remove()
{
    if (::unlink(QFile::encodeName(m_fileName).constData()) != 0) {
        const QString reason = SystemReason();
        qCWarning(lcJournal) << "Cannot remove the journal" << m_fileName << ":" << reason;
    }
}

QByteArray JournalFile::EncodeName(const QString &name)
{
    return name.toUtf8().toPercentEncoding("/ ()+,;=@[]{}!$&'");
}

QString JournalFile::DecodeName(const QByteArray &field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

} // namespace tev
