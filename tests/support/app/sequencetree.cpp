/*
 * Gives each test a writable copy of the sequence fixture tree, plus helpers to rewrite a master
 * through the program's project model and to build large sequence files. GrownSequence only reads
 * a file and returns the new bytes for the caller to write.
 */
#include "support/app/sequencetree.h"

#include "core/project/tevproject.h"
#include "platform/text/tencoding.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tev::test {

QString SequenceTree::sourceFolder()
{
    return QStringLiteral(TEVORA_FIXTURES_DIR "/seqtree");
}

SequenceTree::SequenceTree()
{
    const QDir source(sourceFolder());
    // Only files are walked, recursively; folders come into being through mkpath below.
    QDirIterator it(source.path(), QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        // The script beside the fixtures is skipped, so only data files are copied.
        if (relative == QLatin1String("make_fixtures.py"))
            continue;
        const QString to = file(relative);
        QDir().mkpath(QFileInfo(to).path());
        // QFile::copy refuses to overwrite an existing target, so a failure here means a clash or
        // an unreadable source.
        EXPECT_TRUE(QFile::copy(from, to)) << relative.toStdString();
        // Copies of committed files are read-only when the checkout is; the tests change them.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
}

void SequenceTree::editMaster(const QString &relative,
                              const std::function<void(MemDataSet &)> &edit) const
{
    TTevProject master(nullptr, nullptr);
    master.SetRootDir(root());
    master.ReadSequenceFile(file(relative));
    edit(master.DataSetChars());
    master.WriteFile(master.FileName());
}

QByteArray GrownSequence(const QString &FileName, int n, const QString &ProjectName,
                         const QString &Generator)
{
    const QString crLf = QStringLiteral("\r\n");
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(FileName));
    // A trailing CR LF leaves an empty last element, which the row loop skips.
    const QStringList lines = TEncoding::Windows1252()->GetString(file.readAll()).split(crLf);
    const qsizetype routine = lines.indexOf(QStringLiteral("$ROUTINE"));
    // At least the column line and one more line must follow $ROUTINE.
    if (routine < 0 || routine + 2 >= lines.size())
        qFatal("no routine in %s", qPrintable(FileName));
    const QStringList columns = lines[routine + 1].split(QLatin1Char('\t'));
    const qsizetype label = columns.indexOf(QStringLiteral("LABEL"));
    const qsizetype group = columns.indexOf(QStringLiteral("GROUPNAME"));
    QStringList rows;
    for (qsizetype i = routine + 2; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            rows << lines[i];

    QString text;
    for (qsizetype i = 0; i <= routine + 1; ++i) {
        const QString &line = lines[i];
        if (line.startsWith(QLatin1String("$PROJECTNAME ")))
            text += QStringLiteral("$PROJECTNAME ") + ProjectName;
        else if (line.startsWith(QLatin1String("$GENERATOR ")))
            text += QStringLiteral("$GENERATOR ") + Generator;
        else
            text += line;
        text += crLf;
    }
    for (int i = 0; i < n; ++i) {
        // Template rows are reused in turn: with 6 rows and n = 8, i = 6 and i = 7 reuse rows 0
        // and 1, labelled H7 and H8.
        QStringList fields = rows[i % rows.size()].split(QLatin1Char('\t'));
        fields[label] = QStringLiteral("H%1").arg(i + 1);
        // Fifty rows per group: i = 0..49 is Group 1, and i = 50 (label H51) is Group 2.
        fields[group] = QStringLiteral("Group %1").arg(i / 50 + 1);
        text += fields.join(QLatin1Char('\t')) + crLf;
    }
    return TEncoding::Windows1252()->GetBytes(text);
}

} // namespace tev::test
