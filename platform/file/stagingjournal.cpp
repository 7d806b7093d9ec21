#include "platform/file/stagingjournal.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

const QByteArray Header = "Tevora staging journal 1";
const QString NamePattern = QStringLiteral(".tevora-staging-*.journal");
constexpr char StagedLine = 'S';
constexpr char CommittingLine = 'C';
constexpr char PutLine = 'P';
// Tries at a name of a new journal; another run can only meet one by chance.
constexpr int BeginAttempts = 3;

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

Error WriteError(const QString &fileName, const QString &reason)
{
    return Error(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, reason));
}

QByteArray Encode(const QString &name)
{
    return name.toUtf8().toPercentEncoding("/ ()+,;=@[]{}!$&'");
}

QString Decode(const QByteArray &field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

// A relative name that stays inside the folder.
bool InsideFolder(const QString &name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return false;
    const QString clean = QDir::cleanPath(name);
    return clean == name && clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

// Takes the journal open as fd for this run; false when a running work holds it. A folder whose
// file system keeps no locks (some network shares) cannot tell: the journal is taken.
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

StagingJournal::StagingJournal(int fd, const QString &folder, const QString &fileName)
    : m_fd(fd)
    , m_folder(folder)
    , m_fileName(fileName)
{}

std::unique_ptr<StagingJournal> StagingJournal::Begin(const QString &folder)
{
    const QString absolute = QDir(folder).absolutePath();
    QString fileName;
    for (int attempt = 0; attempt < BeginAttempts; ++attempt) {
        fileName = QDir(absolute).filePath(
            QStringLiteral(".tevora-staging-%1.journal")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(fileName).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw WriteError(fileName, SystemReason());
        }
        std::unique_ptr<StagingJournal> journal(new StagingJournal(fd, absolute, fileName));
        // Another run that looks for unfinished journals may have taken this one, empty, before
        // it was locked, and removed it: then a new one is made.
        if (!Take(fd, fileName) || !StillNamed(fd, fileName)) {
            ::close(journal->m_fd);
            journal->m_fd = -1;
            continue;
        }
        journal->append(Header);
        return journal;
    }
    throw WriteError(fileName, QStringLiteral("no journal of its own could be made"));
}

std::vector<std::unique_ptr<StagingJournal>> StagingJournal::Unfinished(const QString &folder)
{
    std::vector<std::unique_ptr<StagingJournal>> found;
    const QDir dir(QDir(folder).absolutePath());
    for (const QString &name :
         dir.entryList({NamePattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString fileName = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(fileName).constData(),
                              O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            const QString reason = SystemReason();
            qCWarning(lcJournal) << "Cannot open the journal" << fileName << ":" << reason;
            continue;
        }
        std::unique_ptr<StagingJournal> journal(new StagingJournal(fd, dir.path(), fileName));
        // Held by a running work, or finished and removed since it was listed.
        if (!Take(fd, fileName) || !StillNamed(fd, fileName)) {
            ::close(journal->m_fd);
            journal->m_fd = -1;
            continue;
        }
        journal->read();
        // Their content may be what never committed; a file still to be put is written again.
        for (const Entry &entry : journal->m_entries)
            if (!entry.put)
                QFile::remove(dir.filePath(entry.staged));
        found.push_back(std::move(journal));
    }
    return found;
}

StagingJournal::~StagingJournal()
{
    if (m_fd < 0)
        return;
    bool done = true;
    for (const Entry &entry : m_entries) {
        if (entry.put)
            continue;
        QFile::remove(QDir(m_folder).filePath(entry.staged));
        if (m_committing)
            done = false;
    }
    // Removed while still held, so that no other run takes it up in between.
    if (done && ::unlink(QFile::encodeName(m_fileName).constData()) != 0) {
        const QString reason = SystemReason();
        qCWarning(lcJournal) << "Cannot remove the journal" << m_fileName << ":" << reason;
    }
    ::close(m_fd);
}

void StagingJournal::Staged(const QString &fileName, const QString &stagedName)
{
    Entry entry{relative(fileName), relative(stagedName)};
    append(StagedLine + QByteArray("\t") + Encode(entry.file) + '\t' + Encode(entry.staged));
    m_entries.push_back(std::move(entry));
}

void StagingJournal::Committing()
{
    append(QByteArray(1, CommittingLine));
    if (::fdatasync(m_fd) != 0)
        throw WriteError(m_fileName, SystemReason());
    // The journal's own name must last as well as its lines.
    const int dir =
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        const QString reason = SystemReason();
        if (dir >= 0)
            ::close(dir);
        throw WriteError(m_fileName, reason);
    }
    ::close(dir);
    m_committing = true;
}

void StagingJournal::Put(const QString &fileName)
{
    const QString file = relative(fileName);
    for (Entry &entry : m_entries) {
        if (entry.file != file || entry.put)
            continue;
        entry.put = true;
        try {
            append(PutLine + QByteArray("\t") + Encode(file));
        } catch (const Error &e) {
            qCWarning(lcJournal) << e.message();
        }
    }
}

QStringList StagingJournal::Pending() const
{
    QStringList pending;
    for (const Entry &entry : m_entries)
        if (!entry.put && !pending.contains(entry.file))
            pending << entry.file;
    return pending;
}

void StagingJournal::read()
{
    QByteArray bytes;
    char buffer[8192];
    ::lseek(m_fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    // Everything after the last line break is a line cut short by the end of its run.
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
    for (const QByteArray &line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        const QByteArray &kind = fields.front();
        if (kind.size() != 1)
            continue;
        if (kind[0] == CommittingLine) {
            m_committing = true;
        } else if (kind[0] == StagedLine && fields.size() == 3) {
            Entry entry{Decode(fields[1]), Decode(fields[2])};
            // Only a staged file beside its file, named as StagedFiles names it, is removed.
            if (InsideFolder(entry.file) && InsideFolder(entry.staged) &&
                entry.staged.startsWith(entry.file + QLatin1Char('.')) &&
                entry.staged.endsWith(QLatin1String(".new")) &&
                !entry.staged.mid(entry.file.size()).contains(QLatin1Char('/')))
                m_entries.push_back(std::move(entry));
        } else if (kind[0] == PutLine && fields.size() == 2) {
            const QString file = Decode(fields[1]);
            for (Entry &entry : m_entries)
                if (entry.file == file)
                    entry.put = true;
        }
    }
}

void StagingJournal::append(const QByteArray &line)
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

QString StagingJournal::relative(const QString &name) const
{
    return QDir(m_folder).relativeFilePath(QFileInfo(name).absoluteFilePath());
}

} // namespace tev
