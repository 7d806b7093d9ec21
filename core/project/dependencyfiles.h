#pragma once

#include <QString>

// The file routines of the project's life cycle: which names may be copied, where a named file
// is found, and a copy that never destroys what it replaces.
namespace tev {

// A name that stands for a file directly in its folder: not empty, no delimiter ("/" or "\"),
// and neither "." nor "..". Dependency names come from files that others write; any other name
// could reach outside the folder it is copied from or to.
bool IsPlainFileName(const QString &Name);
// A name relative to the sequence root that stays below it: not empty, not absolute, no "."
// or ".." part and no "\".
bool IsNameBelowRoot(const QString &RelativeName);
// The file Name in Folder: the exact name when it exists, otherwise the one entry whose name
// equals Name without regard to case (a file named "F.FMT" in a sequence and stored as
// "f.fmt"). Empty when there is none, or several that differ only in case.
QString FindFileInFolder(const QString &Folder, const QString &Name);
// Whether both names lead to the same file (links followed).
bool IsSameFile(const QString &A, const QString &B);
// Whether Path, with every link on its way followed, is the real folder of Root or lies below
// it. A path not made yet counts by the nearest folder on its way that exists.
bool LiesBelowRoot(const QString &Path, const QString &Root);
// Copies Source over Target: the data goes to a temporary file in the target's folder, which
// takes the source's modification time, is flushed to disk and then renamed over the target,
// so that a failed copy leaves an existing target as it was. Only a regular file is copied.
// Returns the empty text on success, otherwise the reason.
//
// Root is the sequence root; links must not carry a file from elsewhere on the machine onto a
// gauge, nor a copy out of the sequence folder:
// - A Source reached through a symbolic link, as its last part or any folder on its way, is
//   copied only when its real path lies below the real path of Root (links above the root, or
//   the root itself being one, do not count). The file read is the one checked: a last part that
//   is a link is resolved once and its target opened without following a link put there
//   meanwhile, and the open file's own path is checked again.
// - A Target whose folder is named below Root must really lie there: the folder is opened once,
//   checked by its real path and written in by that handle, so no folder swapped for a link
//   meanwhile moves the copy. A folder named elsewhere (a sensor's drive) is not checked.
// - A link at Target is replaced by the copy itself, never written through.
QString CopyFileSafely(const QString &Source, const QString &Target, const QString &Root);
// The 8.3 rule of the gauges: a base of 1 to 8 and an extension of 0 to 3 characters, at most
// one dot, no space and none of + , ; = [ ].
bool IsShortFileName(const QString &Name);

} // namespace tev
