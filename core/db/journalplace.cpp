/*
 * Finds where a connection's journal of unsaved projects goes: for an embedded Firebird database
 * it is the folder of the database file, with the file's name as prefix, and for any other
 * database it is the "DB" folder under the application root, with a prefix made of the server's
 * and database's names plus a short hash of driver, server and database.
 */
#include "core/db/journalplace.h"

#include "core/db/tevconnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace tev {

namespace {

// How much of a server's and database's names a journal's name keeps; the hash tells the rest.
constexpr qsizetype kNameCharacters = 60;

} // namespace

TJournalPlace UnsavedJournalPlace(const TTevConnection &Connection, const QString &AppRootDir)
{
    const QString server = Connection.param(QStringLiteral("Server"));
    const QString database = Connection.param(QStringLiteral("Database"));
    const QString driver = Connection.driverId();
    // An FB connection without a server names a local file; for example, database "C:/data/a.fdb"
    // gives folder "C:/data" and prefix "a.fdb".
    if (server.isEmpty() && driver.compare(QLatin1String("FB"), Qt::CaseInsensitive) == 0) {
        const QFileInfo file(database);
        return {file.absolutePath(), file.fileName()};
    }
    const QString identity = driver + QLatin1Char('|') + server + QLatin1Char('|') + database;
    QString name =
        (server + QLatin1Char('-') + QFileInfo(database).fileName()).left(kNameCharacters);
    // Any character that is not a letter, digit, '.' or '-' becomes '_'; for example, server
    // "srv:3050" gives "srv_3050".
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    // The first 8 hex digits of the SHA-1 of the full identity tell apart databases whose names
    // became equal after truncation or replacement.
    const QByteArray hash =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return {QDir(AppRootDir).filePath(QStringLiteral("DB")),
            name + QLatin1Char('-') + QString::fromLatin1(hash)};
}

} // namespace tev
