#pragma once

#include "platform/text/tencoding.h"

#include <QString>

namespace tev {

// The encoding in which a sequence file is written again from what the database holds: that of
// the file it replaces, so that whoever reads the file reads it as before. A byte-order mark
// names it. Without one it is the setting (what the program reads its files with) when that is
// a code page; when the setting is a Unicode form, which the program writes with its mark, the
// file is UTF-8 when its bytes are valid UTF-8 and in the ANSI code page otherwise. A file that
// is missing or cannot be read gives the setting.
TEncoding::Ptr ReplacedFileEncoding(const QString &FileName, const TEncoding::Ptr &Setting);

} // namespace tev
