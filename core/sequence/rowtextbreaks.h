#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// A routine row of a sequence file is one line of values separated by tabs, and the reader splits
// lines at CR, LF and CR LF: a value that holds a tab or a line break would shift the row's
// fields or cut the row in two, and the file would no longer read back. Such values are refused
// rather than written in some escaped form, since the gauges and every other reader of these
// files take the rows as they stand.
namespace tev {

// The first tab, CR or LF of Text; a null QChar when it has none. Inline: the writer asks it of
// every text value it writes.
inline QChar RowBreakingCharacter(QStringView Text)
{
    for (const QChar c : Text) {
        // One comparison for nearly every character: the three lie below the carriage return.
        const char16_t u = c.unicode();
        if (u <= u'\r' && (u == u'\t' || u == u'\r' || u == u'\n'))
            return c;
    }
    return {};
}

// How a message names that character: "a tab (U+0009)", "a line break (U+000D)".
QString RowBreakingCharacterName(QChar Character);

} // namespace tev
