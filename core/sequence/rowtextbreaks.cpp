/*
 * Names a row-breaking character for error messages: a tab, or else a line break, with its code
 * point in hex.
 */
#include "core/sequence/rowtextbreaks.h"

namespace tev {

QString RowBreakingCharacterName(QChar Character)
{
    const QString code =
        QStringLiteral("U+%1").arg(QString::number(Character.unicode(), 16).toUpper(), 4, u'0');
    return Character == u'\t' ? QStringLiteral("a tab (%1)").arg(code)
                              : QStringLiteral("a line break (%1)").arg(code);
}

} // namespace tev
