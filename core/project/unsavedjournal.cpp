#include "core/project/unsavedjournal.h"

#include "platform/error.h"
#include "platform/file/journalfile.h"

#include <QLoggingCategory>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcUnsaved, "tevora.project.unsaved")

const QByteArray Header = "Tevora unsaved journal 1";
const QString NameInfix = QStringLiteral(".unsaved-");
constexpr char EnteredLine = 'W';
// An entry taken over from a journal that an ended run left.
constexpr char InheritedLine = 'E';
constexpr char ClearedLine = 'S';

QByteArray Line(char kind, const QString &name)
{
    return QByteArray(1, kind) + '\t' + JournalFile::EncodeName(name);
}

// The entries a journal's lines leave, in the order they were made.
QStringList EntriesOf(const JournalFile &file)
{
    QStringList entries;
    for (const QByteArray &line : file.Lines()) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2 || fields[0].size() != 1)
            continue;
        const QString name = JournalFile::DecodeName(fields[1]);
        if (name.isEmpty())
            continue;
        if (fields[0][0] == EnteredLine || fields[0][0] == InheritedLine) {
            if (!entries.contains(name))
                entries << name;
        } else if (fields[0][0] == ClearedLine) {
            entries.removeAll(name);
        }
    }
    return entries;
}

} // namespace

UnsavedJournal::UnsavedJournal(std::unique_ptr<JournalFile> file)
    : m_file(std::move(file))
{}

std::unique_ptr<UnsavedJournal> UnsavedJournal::Open(const QString &folder, const QString &prefix)
{
    std::vector<std::unique_ptr<JournalFile>> left =
        JournalFile::Abandoned(folder, prefix + NameInfix, QString());
    std::unique_ptr<UnsavedJournal> journal(
        new UnsavedJournal(JournalFile::Create(folder, prefix + NameInfix, QString())));
    journal->m_file->Append(Header);
    journal->m_headerSize = Header.size() + 1;
    for (const std::unique_ptr<JournalFile> &file : left) {
        for (const QString &name : EntriesOf(*file)) {
            if (journal->m_entries.contains(name))
                continue;
            journal->m_file->Append(Line(InheritedLine, name));
            journal->m_order << name;
            journal->m_entries.insert(name);
            journal->m_inherited.insert(name);
        }
    }
    if (!left.empty()) {
        // The entries are ours, on disk, before the journals that held them go.
        journal->m_file->Sync();
        journal->m_file->SyncName();
        journal->m_nameSynced = true;
        for (const std::unique_ptr<JournalFile> &file : left)
            file->Remove();
    }
    return journal;
}

UnsavedJournal::~UnsavedJournal()
{
    if (m_entries.isEmpty())
        m_file->Remove();
}

QString UnsavedJournal::FileName() const
{
    return m_file->FileName();
}

void UnsavedJournal::Enter(const QString &relativeName)
{
    if (m_entries.contains(relativeName))
        return;
    m_file->Append(Line(EnteredLine, relativeName));
    m_file->Sync();
    if (!m_nameSynced) {
        m_file->SyncName();
        m_nameSynced = true;
    }
    m_order << relativeName;
    m_entries.insert(relativeName);
}

void UnsavedJournal::Clear(const QString &relativeName)
{
    if (!m_entries.remove(relativeName))
        return;
    m_order.removeAll(relativeName);
    m_inherited.remove(relativeName);
    // The last entry gone, the journal starts over: it never grows over a long run.
    if (m_entries.isEmpty()) {
        m_file->Truncate(m_headerSize);
        return;
    }
    try {
        m_file->Append(Line(ClearedLine, relativeName));
    } catch (const Error &e) {
        // The next run compares the file with the rows again and finds them alike.
        qCWarning(lcUnsaved) << e.message();
    }
}

} // namespace tev
