#pragma once

#include <QString>

namespace tev::test {

// Runs Update Reference of a master in a program of ours (tevora_dbclient) on the database of an
// application root, and kills the program where it is told to pause: "staging" once the first
// work file is staged, "putting" once the first work file is in place. The database must not be
// open in the calling process meanwhile, as at a real start it is not.
void KillDuringUpdate(const QString &appRoot, const QString &seqRoot, const QString &master,
                      const QString &pause);

} // namespace tev::test
