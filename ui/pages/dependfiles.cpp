/*
 * Brings a picked file into the project folder and checks typed names, so that the project's
 * dependent files are named by bare name inside the sequence folder. TakeIntoProjectFolder refuses
 * a missing folder and a link that leads out of Root. It takes an existing file of the same name
 * only when it is the same file or has the same bytes (SameContents), and otherwise copies through
 * CopyFileSafely. The outcome comes back as a TProjectFile whose Message says why Ok is false.
 */
#include "ui/pages/dependfiles.h"

#include "core/project/dependencyfiles.h"
#include "platform/file/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tev {

namespace {

bool SameContents(const QString &a, const QString &b)
{
    // Only regular files are compared: a FIFO would stall the reader.
    QFile fa;
    QFile fb;
    // A non-empty string from OpenRegularFile is a refusal, so a file that cannot be opened as a
    // regular file counts as different.
    if (!OpenRegularFile(fa, a).isEmpty() || !OpenRegularFile(fb, b).isEmpty())
        return false;
    if (fa.size() != fb.size())
        return false;
    // Equal sizes let both files be read in equal 64 KiB chunks, so each comparison covers the
    // same byte range and the loop stops at the first chunk that differs.
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

} // namespace

QString InvalidFileNameMessage()
{
    return QStringLiteral("Invalid file name.\r\rFilename must comply with DOS 8.3 convention.");
}

TProjectFile TakeIntoProjectFolder(const QString &Picked, const QString &ProjectDir,
                                   const QString &Root)
{
    TProjectFile result;
    const QFileInfo picked(Picked);
    result.BareName = picked.fileName();
    if (ProjectDir.isEmpty() || !QFileInfo(ProjectDir).isDir()) {
        result.Message =
            QStringLiteral("The project has no folder to take \"%1\" into.").arg(result.BareName);
        return result;
    }
    const QString target = QDir(ProjectDir).filePath(result.BareName);
    const QFileInfo targetInfo(target);
    // Not even a file of the same contents is taken from outside the sequence folder: the
    // project would name a file that Send to Sensor refuses.
    const QString outside =
        !LiesBelowRoot(ProjectDir, Root)
            ? QStringLiteral("the project folder is a link to a place outside the sequence folder")
        : targetInfo.exists() && !LiesBelowRoot(target, Root)
            ? QStringLiteral("the project folder's file of that name is a link to a file outside "
                             "the sequence folder")
            : QString();
    if (!outside.isEmpty()) {
        result.Message = QStringLiteral("\"%1\" could not be copied into the project folder: %2.")
                             .arg(result.BareName, outside);
        return result;
    }
    if (targetInfo.exists()) {
        // A file picked from the project folder itself has the target's canonical path and is
        // taken without being read; any other file is taken only when its bytes are equal.
        if (targetInfo.canonicalFilePath() == picked.canonicalFilePath() ||
            SameContents(Picked, target)) {
            result.Ok = true;
            return result;
        }
        result.Message = QStringLiteral("The project folder already holds a different file "
                                        "named \"%1\".\r\rRename the file you picked, or pick "
                                        "the one in the project folder.")
                             .arg(result.BareName);
        return result;
    }
    // Reached only when no file of that name exists; an empty reason from CopyFileSafely means the
    // copy succeeded.
    if (const QString reason = CopyFileSafely(Picked, target, Root); !reason.isEmpty()) {
        result.Message = QStringLiteral("\"%1\" could not be copied into the project folder: %2.")
                             .arg(result.BareName, reason);
        return result;
    }
    result.Ok = true;
    return result;
}

bool IsBareFileName(const QString &Name)
{
    return !Name.isEmpty() && !Name.contains(QLatin1Char('/')) &&
           !Name.contains(QLatin1Char('\\')) && Name != QLatin1String(".") &&
           Name != QLatin1String("..");
}

} // namespace tev
