/*
 * Keeps a journal file of tab-separated lines: a header, then "S" lines pairing a file with its
 * staged name, one "C" line when the commit is near, and "P" lines for files put in place. Begin
 * starts a new journal. Unfinished reopens abandoned ones through read and removes their staged
 * files that were not put. The destructor removes staged files that were not put, and deletes the
 * journal unless it reached Committing with files still pending. All names are stored relative to
 * the journal's folder.
 */
#include "platform/file/stagingjournal.h"

#include "platform/error.h"
#include "platform/file/journalfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcJournal, "tevora.file.journal")

const QByteArray Header = "Tevora staging journal 1";
const QString NamePrefix = QStringLiteral(".tevora-staging-");
const QString NameSuffix = QStringLiteral(".journal");
constexpr char StagedLine = 'S';
constexpr char CommittingLine = 'C';
constexpr char PutLine = 'P';

// A relative name that stays inside the folder.
bool InsideFolder(const QString &name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return false;
    const QString clean = QDir::cleanPath(name);
    return clean == name && clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

} // namespace

StagingJournal::StagingJournal(std::unique_ptr<JournalFile> file)
    : m_file(std::move(file))
{}

std::unique_ptr<StagingJournal> StagingJournal::Begin(const QString &folder)
{
    std::unique_ptr<StagingJournal> journal(
        new StagingJournal(JournalFile::Create(folder, NamePrefix, NameSuffix)));
    journal->m_file->Append(Header);
    return journal;
}

std::vector<std::unique_ptr<StagingJournal>> StagingJournal::Unfinished(const QString &folder)
{
    std::vector<std::unique_ptr<StagingJournal>> found;
    for (std::unique_ptr<JournalFile> &file :
         JournalFile::Abandoned(folder, NamePrefix, NameSuffix)) {
        // The folder is taken before file is moved into the journal on the next line.
        const QDir dir(file->Folder());
        std::unique_ptr<StagingJournal> journal(new StagingJournal(std::move(file)));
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
    // The journal is kept only when Committing was reached and a file is still not put; before
    // Committing the transaction cannot have committed, so nothing is left to redo.
    bool done = true;
    for (const Entry &entry : m_entries) {
        if (entry.put)
            continue;
        QFile::remove(QDir(m_file->Folder()).filePath(entry.staged));
        if (m_committing)
            done = false;
    }
    if (done)
        m_file->Remove();
}

QString StagingJournal::FileName() const
{
    return m_file->FileName();
}

void StagingJournal::Staged(const QString &fileName, const QString &stagedName)
{
    Entry entry{relative(fileName), relative(stagedName)};
    m_file->Append(StagedLine + QByteArray("\t") + JournalFile::EncodeName(entry.file) + '\t' +
                   JournalFile::EncodeName(entry.staged));
    m_entries.push_back(std::move(entry));
}

void StagingJournal::Committing()
{
    m_file->Append(QByteArray(1, CommittingLine));
    // Sync comes first and m_committing is set last, so when either step throws the destructor
    // still deletes the journal.
    m_file->Sync();
    // The journal's own name must last as well as its lines.
    m_file->SyncName();
    m_committing = true;
}

void StagingJournal::Put(const QString &fileName)
{
    const QString file = relative(fileName);
    for (Entry &entry : m_entries) {
        if (entry.file != file || entry.put)
            continue;
        entry.put = true;
        // The file is already in place, so a failed line is only logged: the next run then writes
        // the file once more.
        try {
            m_file->Append(PutLine + QByteArray("\t") + JournalFile::EncodeName(file));
        } catch (const Error &e) {
            qCWarning(lcJournal) << e.message();
        }
    }
}

QStringList StagingJournal::Pending() const
{
    QStringList pending;
    // A file staged more than once has several entries but is listed once.
    for (const Entry &entry : m_entries)
        if (!entry.put && !pending.contains(entry.file))
            pending << entry.file;
    return pending;
}

void StagingJournal::read()
{
    for (const QByteArray &line : m_file->Lines()) {
        const QList<QByteArray> fields = line.split('\t');
        const QByteArray &kind = fields.front();
        // The header line has no tab, so its one field is longer than one character and is skipped
        // here, like any unknown line.
        if (kind.size() != 1)
            continue;
        if (kind[0] == CommittingLine) {
            m_committing = true;
        } else if (kind[0] == StagedLine && fields.size() == 3) {
            Entry entry{JournalFile::DecodeName(fields[1]), JournalFile::DecodeName(fields[2])};
            // Only a staged file beside its file, named as StagedFiles names it, is removed.
            if (InsideFolder(entry.file) && InsideFolder(entry.staged) &&
                entry.staged.startsWith(entry.file + QLatin1Char('.')) &&
                entry.staged.endsWith(QLatin1String(".new")) &&
                !entry.staged.mid(entry.file.size()).contains(QLatin1Char('/')))
                m_entries.push_back(std::move(entry));
        } else if (kind[0] == PutLine && fields.size() == 2) {
            const QString file = JournalFile::DecodeName(fields[1]);
            // A "P" line marks every entry of that file read so far; a later "S" line for the same
            // file stays pending.
            for (Entry &entry : m_entries)
                if (entry.file == file)
                    entry.put = true;
        }
    }
}

QString StagingJournal::relative(const QString &name) const
{
    // With the folder "/data", "/data/docs/a.ini" becomes "docs/a.ini".
    return QDir(m_file->Folder()).relativeFilePath(QFileInfo(name).absoluteFilePath());
}

} // namespace tev
