#include "core/db/firebirdinlinetext.h"

#include <QSet>
#include <algorithm>

namespace tev {

namespace {

QString Quoted(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString InlineTextBlobsSql(const QString &select, const QStringList &columns,
                           const std::vector<bool> &textBlob)
{
    if (size_t(columns.size()) != textBlob.size() ||
        std::find(textBlob.begin(), textBlob.end(), true) == textBlob.end())
        return {};
    QSet<QString> seen;
    for (const QString &name : columns) {
        if (name.isEmpty() || seen.contains(name))
            return {};
        seen.insert(name);
    }
    const QString limit = QString::number(InlineTextBytes);
    QStringList shown;
    QStringList longer;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString column = QStringLiteral("INLINED_.") + Quoted(columns[i]);
        if (!textBlob[size_t(i)]) {
            shown << column;
            continue;
        }
        shown << QStringLiteral("case when octet_length(%1) <= %2 then cast(%1 as varchar(%2) "
                                "character set OCTETS) end as %3")
                     .arg(column, limit, Quoted(columns[i]));
        longer << QStringLiteral("case when octet_length(%1) > %2 then %1 end").arg(column, limit);
    }
    return QStringLiteral("select ") + (shown + longer).join(QStringLiteral(", ")) +
           QStringLiteral("\nfrom (\n") + select + QStringLiteral("\n) INLINED_");
}

} // namespace tev
