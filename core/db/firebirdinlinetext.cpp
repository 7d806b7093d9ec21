/*
 * Builds the wrapped select that InlineTextBlobsSql returns: it first refuses selects that cannot
 * be a derived table or that have no text BLOB, then emits each column in order, with every text
 * BLOB as a VARCHAR cast that is filled only when short. After those come one trailing column per
 * text BLOB, filled only when long, so a non-null BLOB fills exactly one of its two columns.
 */
#include "core/db/firebirdinlinetext.h"

#include <QSet>
#include <algorithm>

namespace tev {

namespace {

// Doubles any double quote inside the name, so a"b becomes "a""b", a delimited identifier the
// engine reads back as the same name.
QString Quoted(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString InlineTextBlobsSql(const QString &select, const QStringList &columns,
                           const std::vector<InlineColumn> &kinds,
                           const QString &connectionCharacterSet)
{
    // Column names and kinds must pair one to one; a select with only AsItIs columns gains nothing
    // from wrapping, so both cases give the empty result.
    if (size_t(columns.size()) != kinds.size() ||
        std::all_of(kinds.begin(), kinds.end(),
                    [](InlineColumn kind) { return kind == InlineColumn::AsItIs; }))
        return {};
    QSet<QString> seen;
    for (const QString &name : columns) {
        // A derived table needs every column named exactly once, so an empty or repeated name
        // makes the select unwrappable.
        if (name.isEmpty() || seen.contains(name))
            return {};
        seen.insert(name);
    }
    const QString limit = QString::number(InlineTextBytes);
    QStringList shown;
    QStringList longer;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString column = QStringLiteral("INLINED_.") + Quoted(columns[i]);
        const InlineColumn kind = kinds[size_t(i)];
        if (kind == InlineColumn::AsItIs) {
            shown << column;
            continue;
        }
        // At most InlineTextBytes bytes are at most as many characters in any character set.
        const QString characterSet =
            kind == InlineColumn::Bytes ? QStringLiteral("OCTETS") : connectionCharacterSet;
        // For a Converted column DESCR on a UTF8 connection this gives: case when
        // octet_length(INLINED_."DESCR") <= 2000 then cast(INLINED_."DESCR" as varchar(2000)
        // character set UTF8) end as "DESCR". A 2001-byte text gives null here.
        shown << QStringLiteral("case when octet_length(%1) <= %2 then cast(%1 as varchar(%2) "
                                "character set %3) end as %4")
                     .arg(column, limit, characterSet, Quoted(columns[i]));
        // The complement of the cast above: the BLOB itself only when it is longer than the limit,
        // appended after all shown columns in column order.
        longer << QStringLiteral("case when octet_length(%1) > %2 then %1 end").arg(column, limit);
    }
    return QStringLiteral("select ") + (shown + longer).join(QStringLiteral(", ")) +
           QStringLiteral("\nfrom (\n") + select + QStringLiteral("\n) INLINED_");
}

} // namespace tev
