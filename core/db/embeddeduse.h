#pragma once

#include <QString>
#include <memory>

namespace tev {

class EmbeddedUseMarker;

// The start of our use of an embedded database file, and what it told.
struct EmbeddedUse
{
    // To be kept while the file is open (see EmbeddedUseMarker).
    std::unique_ptr<EmbeddedUseMarker> marker;
    // For the user, when a process of ours had ended with the file open and the check found
    // something: what was found, what the repair changed (the rows of each table before and
    // after) and where the copy of the file as it was found lies. Empty otherwise.
    QString report;
};

// Takes the use marker of an embedded database file before the file is opened and, when a
// process of ours ended with the file open, checks the file first. A file the engine's
// validation finds whole is opened as it is. Otherwise the file is copied beside it
// ("Tevora-before-repair-<date>-<time>.fdb") before anything can change it, the rows of each
// table are counted, RepairFirebirdDatabase mends it, and the rows are counted again. A file
// that cannot be copied is not repaired. What was found and done goes to the log and into the
// report; a check or repair that cannot run leaves the unclean end for the next start, and the
// file is opened all the same.
EmbeddedUse BeginEmbeddedUse(const QString &fileName, const QString &userName);

} // namespace tev
