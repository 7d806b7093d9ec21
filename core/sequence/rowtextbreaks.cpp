#include "core/sequence/rowtextbreaks.h"

namespace tev {

QChar RowBreakingCharacter(QStringView Text)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\r' || u == u'\n')
            return c;
    }
    return {};
}

QString RowBreakingCharacterName(QChar Character)
{
    const QString code =
        QStringLiteral("U+%1").arg(QString::number(Character.unicode(), 16).toUpper(), 4, u'0');
    return Character == u'\t' ? QStringLiteral("a tab (%1)").arg(code)
                              : QStringLiteral("a line break (%1)").arg(code);
}

} // namespace tev
