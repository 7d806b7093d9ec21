/*
 * Stages new contents for files under temporary names beside them, and puts each in place with a
 * rename, or with a whole write when the file is a link, recording each step in the journal if one
 * was given. Stage must come before PutInPlace for a name. m_byName maps each name to the index of
 * its last temporary in m_temporaries, and an entry emptied there marks a temporary already put in
 * place, which the destructor then leaves alone.
 */
#include "platform/file/stagedfiles.h"

#include "platform/error.h"
#include "platform/file/regularfile.h"
#include "platform/file/savefilewhole.h"
#include "platform/file/stagingjournal.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tev {

StagedFiles::~StagedFiles()
{
    // A name staged twice still has its earlier temporary listed here, so that one is removed as
    // well.
    for (const QString &temporary : m_temporaries)
        if (!temporary.isEmpty())
            QFile::remove(temporary);
}

QString StagedFiles::Stage(const QString &fileName)
{
    // A name of its own, so that two programs staging the same file do not meet.
    const QString temporary =
        QStringLiteral("%1.%2.new")
            .arg(QFileInfo(fileName).absoluteFilePath())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // The journal line is written before the name is handed out, so no temporary can exist that
    // the journal does not name; if Staged throws, nothing is recorded here.
    if (m_journal)
        m_journal->Staged(fileName, temporary);
    m_byName.insert(fileName, m_temporaries.size());
    m_temporaries.push_back(temporary);
    return temporary;
}

void StagedFiles::PutInPlace(const QString &fileName)
{
    const auto found = m_byName.constFind(fileName);
    if (found == m_byName.cend() || m_temporaries[*found].isEmpty())
        throw Error(
            QStringLiteral("Cannot write file \"%1\": nothing was written for it").arg(fileName));
    QString &temporary = m_temporaries[*found];
    const QFileInfo info(fileName);
    // Renaming over a link would replace the link itself rather than its target.
    if (info.isSymLink()) {
        // The link's target may lie on another file system: it is written whole, as any save
        // writes it.
        const QString target = info.canonicalFilePath();
        // canonicalFilePath is empty when the target does not exist, so the link's own target text
        // is used.
        SaveFileWhole(target.isEmpty() ? info.symLinkTarget() : target, ReadRegularFile(temporary));
        QFile::remove(temporary);
        temporary.clear();
        if (m_journal)
            m_journal->Put(fileName);
        return;
    }
    // Permissions are set before the rename so the file never shows up with the temporary's
    // permissions.
    if (info.exists())
        QFile::setPermissions(temporary, info.permissions());
    // On failure the temporary stays listed, and the destructor removes it.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        throw Error(QStringLiteral("Cannot write file \"%1\": %2")
                        .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    // Emptying the entry keeps the destructor from removing the new file, and makes a second
    // PutInPlace for the name throw.
    temporary.clear();
    if (m_journal)
        m_journal->Put(fileName);
}

} // namespace tev
