#pragma once

#include <QString>

namespace tev {

class TTevConnection;

// Where this installation keeps the journal of the projects it wrote ahead of their files
// (UnsavedJournal) for the database a connection names: beside an embedded database file, so
// that it goes with that file, and for a server's database in "DB" below the application root,
// named after the server and the database. Each installation keeps its own: another one that
// shares the server never reads it.
struct TJournalPlace
{
    QString Folder;
    // The beginning of the journal files' names.
    QString Prefix;
    bool operator==(const TJournalPlace &) const = default;
};

TJournalPlace UnsavedJournalPlace(const TTevConnection &Connection, const QString &AppRootDir);

} // namespace tev
