/*
 * Prepares the use of an embedded database file. BeginEmbeddedUse takes the file's
 * EmbeddedUseMarker, and when that reports an unclean end, CheckAfterUncleanEnd validates the
 * file. A file that is not found valid is copied beside itself, its rows are counted, it is
 * repaired, and its rows are counted again. The helper texts are then joined into the user's
 * report. The marker is settled only when the check or repair ran to its end, and markOpen follows
 * in either case.
 */
#include "core/db/embeddeduse.h"

#include "core/db/embeddedusemarker.h"
#include "core/db/firebirdembedded.h"
#include "platform/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcEmbedded, "tevora.data.embedded")

// The rows of each table as far as they could be counted; a failure under the empty name stands
// for the whole file.
FirebirdTableRows CountRows(const QString &fileName, const QString &userName)
{
    try {
        return CountFirebirdRows(fileName, userName);
    } catch (const Error &e) {
        // A failure to count at all is kept under the empty table name, so RowsText can tell a
        // table not counted from one that does not exist.
        return {{QString(), e.message()}};
    }
}

// Copies the file beside it under a name of its own, written through to the disk. Throws
// tev::Error when it cannot, and leaves no part of a copy.
QString CopyBeside(const QString &fileName)
{
    const QFileInfo info(fileName);
    // For "Tevora.fdb" this gives "Tevora-before-repair-<yyyyMMdd-HHmmss>" in the same folder,
    // with ".fdb" added after any number below.
    const QString stem = info.dir().filePath(
        info.completeBaseName() + QStringLiteral("-before-repair-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString copy = stem + suffix;
    // A name already taken gets "-2", "-3" and so on before the suffix, so an earlier copy is not
    // overwritten. NewOnly below still refuses a file made in between.
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = stem + QLatin1Char('-') + QString::number(n) + suffix;

    QFile source(fileName);
    QFile target(copy);
    // The target is removed only if this call opened it, so a file that NewOnly refused is left
    // alone. The Error is returned for the caller to throw.
    const auto fail = [&](const QString &reason) {
        if (target.isOpen())
            target.remove();
        return Error(QStringLiteral("Cannot copy the database \"%1\" to \"%2\": %3")
                         .arg(fileName, copy, reason));
    };
    if (!source.open(QIODevice::ReadOnly))
        throw fail(source.errorString());
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw fail(target.errorString());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(buffer.data(), buffer.size());
        if (read < 0)
            throw fail(source.errorString());
        if (read == 0)
            break;
        if (target.write(buffer.constData(), read) != read)
            throw fail(target.errorString());
    }
    if (!target.flush())
        throw fail(target.errorString());
    // The data reaches the disk before the repair starts changing the original, so a crash during
    // the repair still leaves the copy.
    if (::fdatasync(target.handle()) != 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    return copy;
}

QString Counted(int n, const char *what)
{
    // Counted(1, "error") gives "1 error", and 0 or 3 give "0 errors" or "3 errors".
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what),
                                                n == 1 ? QString() : QStringLiteral("s"));
}

QString FoundText(const FirebirdValidation &found)
{
    QString text = QStringLiteral("Found: %1 and %2.")
                       .arg(Counted(found.errors, "error"), Counted(found.warnings, "warning"));
    for (const QString &line : found.summary)
        text += QStringLiteral("\n  ") + line;
    return text;
}

QString RepairText(const FirebirdRepair &repair)
{
    QStringList steps{Counted(repair.passes, "validation")};
    if (repair.swept)
        steps << QStringLiteral("a sweep");
    if (repair.indexesRebuilt)
        steps << QStringLiteral("a rebuild of the indexes");
    if (repair.mended)
        steps << QStringLiteral("the engine's mend, which drops the records it cannot read");
    if (repair.rewritten)
        steps << QStringLiteral("a backup and restore that wrote the file anew");
    // The list always holds the passes, so takeLast has an item. For example, {"2 validations", "a
    // sweep", "a rebuild of the indexes"} becomes "2 validations, a sweep and a rebuild of the
    // indexes".
    QString done = steps.takeLast();
    if (!steps.isEmpty())
        done = steps.join(QStringLiteral(", ")) + QStringLiteral(" and ") + done;
    QString text =
        QStringLiteral("Repaired by %1: %2")
            .arg(done, repair.left.clean() ? QStringLiteral("the database is now valid.")
                                           : QStringLiteral("%1 and %2 are left.")
                                                 .arg(Counted(repair.left.errors, "error"),
                                                      Counted(repair.left.warnings, "warning")));
    if (!repair.rewriteFailure.isEmpty())
        text += QStringLiteral("\nA backup and restore could not write the file anew: %1")
                    .arg(repair.rewriteFailure);
    return text;
}

QString RowsText(const FirebirdTableRows &before, const FirebirdTableRows &after)
{
    FirebirdTableRows tables = before;
    // insert keeps the entries already present, so this only forms the union of table names; the
    // counts are looked up per side below.
    tables.insert(after.begin(), after.end());
    const auto rows = [](const FirebirdTableRows &counted, const QString &table) {
        const auto found = counted.find(table);
        if (found != counted.end())
            return found->second;
        // A table missing from one side reads "not counted" when that count failed as a whole, and
        // "no table" otherwise.
        return counted.count(QString()) ? QStringLiteral("not counted")
                                        : QStringLiteral("no table");
    };
    QString text = QStringLiteral("Rows per table, before and after the repair:");
    if (tables.empty())
        text += QStringLiteral(" no tables.");
    for (const auto &[table, ignored] : tables) {
        // The empty name holds a whole-file failure, not a table; it is reported after the tables.
        if (!table.isEmpty())
            text += QStringLiteral("\n  %1: %2 before, %3 after")
                        .arg(table, rows(before, table), rows(after, table));
    }
    for (const auto &[counted, when] : {std::pair{&before, "before"}, std::pair{&after, "after"}}) {
        const auto failure = counted->find(QString());
        if (failure != counted->end())
            text += QStringLiteral("\n  The rows could not be counted %1 the repair: %2")
                        .arg(QLatin1String(when), failure->second);
    }
    return text;
}

QString UncleanEndText(const QString &fileName)
{
    return QStringLiteral("Tevora did not close the database \"%1\" when it last ended, so it was "
                          "checked before it was opened.")
        .arg(QDir::toNativeSeparators(fileName));
}

QString CopyText(const QString &copy)
{
    return QStringLiteral("A copy of the database as it was found is kept in \"%1\".")
        .arg(QDir::toNativeSeparators(copy));
}

// Checks and repairs the file after an unclean end; returns the report for the user.
QString CheckAfterUncleanEnd(const QString &fileName, const QString &userName,
                             EmbeddedUseMarker &marker)
{
    qCWarning(lcEmbedded,
              "The database \"%s\" was not closed when the program last ended; it is validated "
              "before it is opened.",
              qPrintable(fileName));
    QString copy;
    try {
        const FirebirdValidation found = ValidateFirebirdDatabase(fileName, userName);
        // A valid file is neither copied nor changed, and the empty report tells the caller that
        // there is nothing to show.
        if (found.clean()) {
            qCInfo(lcEmbedded, "The database is valid.");
            marker.settle();
            return {};
        }
        // The mend drops records, and a validation may too: nothing changes the file before it
        // is copied.
        copy = CopyBeside(fileName);
        const FirebirdTableRows before = CountRows(fileName, userName);
        const FirebirdRepair repair = RepairFirebirdDatabase(fileName, userName);
        const FirebirdTableRows after = CountRows(fileName, userName);
        // Reached only after the repair and both counts returned. If anything before this throws,
        // the unclean end stays for the next start to check again.
        marker.settle();
        const QString report =
            QStringList{UncleanEndText(fileName), FoundText(found), RepairText(repair),
                        RowsText(before, after), CopyText(copy)}
                .join(QLatin1Char('\n'));
        qCWarning(lcEmbedded, "%s", qPrintable(report));
        return report;
    } catch (const Error &e) {
        qCWarning(lcEmbedded, "The database could not be validated and mended: %s",
                  qPrintable(e.message()));
        QStringList lines{UncleanEndText(fileName),
                          QStringLiteral("It could not be repaired: %1").arg(e.message())};
        // The copy may already exist when a later step failed, so the user is still told where it
        // lies.
        if (!copy.isEmpty())
            lines << CopyText(copy);
        lines << QStringLiteral("It is opened as it is; the next start checks it again.");
        return lines.join(QLatin1Char('\n'));
    }
}

} // namespace

EmbeddedUse BeginEmbeddedUse(const QString &fileName, const QString &userName)
{
    EmbeddedUse use;
    use.marker = std::make_unique<EmbeddedUseMarker>(fileName);
    // Only a process that holds the file alone sees an unclean end here, so no other process of
    // ours has the file open while it is checked or repaired.
    if (use.marker->uncleanEnd()) {
        if (QFileInfo::exists(fileName))
            use.report = CheckAfterUncleanEnd(fileName, userName, *use.marker);
        else
            use.marker->settle();
    }
    // The marker opens the file to other processes only now, after any repair, so none of them
    // opens a file that is being mended.
    use.marker->markOpen();
    return use;
}

} // namespace tev
