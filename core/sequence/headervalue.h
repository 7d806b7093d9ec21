#pragma once

#include <QString>

// A header value on its one line of the file and of the stored header.
//
// Sequence files know one escape: the four characters "\r\n" (a backslash, r, a backslash, n)
// stand for a line break. Every other character, a backslash before r or n included, means
// itself, so that paths and patterns written by other programs ("C:\new\report.png",
// "\\server\rnd") read as they were written. Each line break of a value (CR LF, LF alone, CR
// alone) is written as the escape, so no value can start a header line of its own; a lone CR or
// LF thus comes back as CR LF, the price of keeping the files' notation.
namespace tev {

// The value with each of its line breaks written as "\r\n"; the result holds no CR and no LF.
QString EscapeHeaderValue(const QString &Value);
// The value an escaped text stands for: each "\r\n" becomes CR LF, nothing else changes.
QString UnescapeHeaderValue(const QString &Text);

} // namespace tev
