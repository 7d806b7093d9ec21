#pragma once

#include <QString>

namespace tev::test {

// Damage to an embedded database file (8 KB pages, closed), as a write cut off by a kill can
// leave it; each kind is found by the engine's validation.

// Marks page 3 (always in use) free on the page inventory: validation reports it as an error and
// mends it.
void MarkAUsedPageFree(const QString &file);

// Points a page of the newest index back at the wrong page, as a page split that was cut off
// leaves it: validation reports the index page and mends nothing of it.
void BreakALeftSiblingPointer(const QString &file);

// Cuts the last run of stored bytes off the first record of the table, so that the record is
// shorter than its format: validation reports a record error, which only the engine's mend
// deals with, by dropping the record.
void CutARecordShort(const QString &file, int relationId);

// Takes the back pointers off the records of the table's first data page that has any, as a kill
// between the write of an update's back versions and the write of their records leaves them:
// validation reports back versions that no record leads to (when they are more than the ones
// records lead to) and removes them in no pass, and while it reports them, it frees no orphan
// page either.
void OrphanBackVersions(const QString &file, int relationId);

} // namespace tev::test
