#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tev {

// Text BLOBs of a SELECT read in its rows instead of one by one.
//
// The Firebird client reads a BLOB through calls of its own (open, read, close) for every row,
// and for a project's thousands of characteristics those calls cost more than the rest of the
// read. So a select with text BLOB columns is run wrapped: each such column comes as its text in
// a VARCHAR when it is at most InlineTextBytes long, and as the BLOB itself in a column added at
// the end otherwise.
//
// The VARCHAR carries the text as reading the BLOB would give it. The engine converts a text
// BLOB of a character set of its own (an older database's WIN1252, say) to the connection's
// character set as it is read, so such a column is cast to the connection's set, which converts
// the same way. A BLOB of character set NONE or OCTETS is handed over as its stored bytes without
// any conversion, so it is cast to OCTETS, which keeps the bytes (a cast of bytes that are not
// valid in the connection's set would fail the whole select).
constexpr int InlineTextBytes = 2000;

// How one column of the select comes in the wrapped select.
enum class InlineColumn {
    AsItIs,   // not a text BLOB
    Bytes,    // a text BLOB of character set NONE or OCTETS: its bytes as stored
    Converted // a text BLOB the engine converts: in the connection's character set
};

// The select wrapped as a derived table: its columns in their order under their own names, each
// text BLOB as its short text, then the long BLOB of each text BLOB column in their order.
// connectionCharacterSet names the connection's character set ("UTF8"). Empty when the select
// cannot be wrapped: a column without a name or with the name of another (a derived table's
// columns must be named once each), or no text BLOB at all.
QString InlineTextBlobsSql(const QString &select, const QStringList &columns,
                           const std::vector<InlineColumn> &kinds,
                           const QString &connectionCharacterSet);

} // namespace tev
