#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tev {

// Text BLOBs of a SELECT read in its rows instead of one by one.
//
// The Firebird client reads a BLOB through calls of its own (open, read, close) for every row,
// and for a project's thousands of characteristics those calls cost more than the rest of the
// read. So a select with text BLOB columns is run wrapped: each such column comes as the bytes of
// its text in a VARCHAR of character set OCTETS (no check or conversion of the characters, as the
// BLOB's own read gives them) when it is at most InlineTextBytes long, and as the BLOB itself in
// a column added at the end otherwise.
constexpr int InlineTextBytes = 2000;

// The select wrapped as a derived table: its columns in their order under their own names, each
// text BLOB (textBlob[i]) as its short text, then the long BLOB of each text BLOB column in their
// order. Empty when the select cannot be wrapped: a column without a name or with the name of
// another (a derived table's columns must be named once each), or no text BLOB at all.
QString InlineTextBlobsSql(const QString &select, const QStringList &columns,
                           const std::vector<bool> &textBlob);

} // namespace tev
