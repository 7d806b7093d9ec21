#include "core/project/dependencyfiles.h"

#include "core/lib/paths.h"
#include "platform/file/folderhandle.h"
#include "platform/file/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tev {

namespace {

const QString kOutside = QStringLiteral("it is a link to a file outside the sequence folder");

// Whether the real path Path is RealRoot or lies below it.
bool IsInOrBelow(const QString &Path, const QString &RealRoot)
{
    return !Path.isEmpty() && !RealRoot.isEmpty() &&
           (Path == RealRoot || Path.startsWith(AddBackSlash(RealRoot)));
}

// The name as written, made absolute and clean: what the file's real path is when no link lies
// on its way.
QString PathAsNamed(const QString &Name)
{
    return QDir::cleanPath(QFileInfo(Name).absoluteFilePath());
}

// Opens Source as CopyFileSafely describes; the empty text when it is open, else the reason.
QString OpenCopySource(QFile &Source, const QString &SourceName, const QString &RealRoot)
{
    const QFileInfo info(SourceName);
    const QString named = PathAsNamed(SourceName);
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty() && info.isSymLink())
        return QStringLiteral("it is a link to a file that does not exist");
    // Refused before anything is opened: a link may lead to a device.
    if (!resolved.isEmpty() && resolved != named && !IsInOrBelow(resolved, RealRoot))
        return kOutside;
    // A last part that is a link is resolved once and its target opened, so that no link put
    // there meanwhile is followed.
    if (const QString reason =
            OpenRegularFile(Source, info.isSymLink() ? resolved : SourceName, FinalLink::Refuse);
        !reason.isEmpty())
        return reason;
    // The file opened counts, not the one the name led to a moment before: a folder on the way
    // may have been swapped for a link since.
    const QString opened = PathOfDescriptor(Source.handle());
    if (opened != named && !IsInOrBelow(opened, RealRoot)) {
        Source.close();
        return kOutside;
    }
    return {};
}

} // namespace

bool IsPlainFileName(const QString &Name)
{
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") &&
           !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\'));
}

bool IsNameBelowRoot(const QString &RelativeName)
{
    if (RelativeName.isEmpty() || RelativeName.startsWith(QLatin1Char('/')) ||
        RelativeName.contains(QLatin1Char('\\')))
        return false;
    for (const QString &part : RelativeName.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

QString FindFileInFolder(const QString &Folder, const QString &Name)
{
    if (!IsPlainFileName(Name))
        return {};
    const QDir dir(Folder);
    const QString exact = dir.filePath(Name);
    if (QFileInfo(exact).isFile())
        return exact;
    QString found;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.isEmpty())
            return {};
        found = dir.filePath(entry);
    }
    return found;
}

bool IsSameFile(const QString &A, const QString &B)
{
    const QString a = QFileInfo(A).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(B).canonicalFilePath();
}

bool LiesBelowRoot(const QString &Path, const QString &Root)
{
    // A name not made yet counts by the nearest folder on its way that exists.
    QString existing = PathAsNamed(Path);
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return false;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    const QString real = QFileInfo(existing).canonicalFilePath() + rest;
    return IsInOrBelow(real, QFileInfo(Root).canonicalFilePath());
}

QString CopyFileSafely(const QString &Source, const QString &Target, const QString &Root)
{
    const QString realRoot = QFileInfo(Root).canonicalFilePath();
    // Only a regular file: a FIFO would stall the copy and a device never end it.
    QFile source;
    if (const QString reason = OpenCopySource(source, Source, realRoot); !reason.isEmpty())
        return reason;
    const QFileInfo target(Target);
    FolderHandle folder(target.absolutePath());
    if (!folder.OpenError().isEmpty())
        return folder.OpenError();
    // A folder named below the root must really lie there, whatever links are on its way; a
    // folder named elsewhere (a sensor's drive) is the user's choice.
    if (!Root.isEmpty() && IsInOrBelow(PathAsNamed(target.absolutePath()), PathAsNamed(Root)) &&
        !IsInOrBelow(folder.RealPath(), realRoot))
        return QStringLiteral("its folder is a link to a place outside the sequence folder");
    return folder.ReplaceFile(target.fileName(), source,
                              source.fileTime(QFileDevice::FileModificationTime));
}

bool IsShortFileName(const QString &Name)
{
    if (Name.count(QLatin1Char('.')) > 1)
        return false;
    for (const QChar c : Name) {
        if (c == QLatin1Char(' ') || QStringLiteral("+,;=[]").contains(c))
            return false;
    }
    const qsizetype dot = Name.indexOf(QLatin1Char('.'));
    const qsizetype base = dot < 0 ? Name.size() : dot;
    const qsizetype ext = dot < 0 ? 0 : Name.size() - dot - 1;
    return base >= 1 && base <= 8 && ext <= 3;
}

} // namespace tev
