/*
 * Turns a string into a message list, each character quoted with its code point in upper-case hex
 * padded to at least four digits, a surrogate pair counting as one character.
 */
#include "core/project/unencodabletext.h"

#include <QStringList>

namespace tev {

QString UnencodableCharacterList(const QString &Characters)
{
    QStringList items;
    for (qsizetype i = 0; i < Characters.size();) {
        // A high surrogate with no low one after it is listed alone, numbered by its own code
        // unit.
        const bool pair = Characters[i].isHighSurrogate() && i + 1 < Characters.size() &&
                          Characters[i + 1].isLowSurrogate();
        const QString character = Characters.mid(i, pair ? 2 : 1);
        i += character.size();
        const char32_t code = pair ? QChar::surrogateToUcs4(character[0], character[1])
                                   : char32_t(character[0].unicode());
        items << QStringLiteral("\"%1\" (U+%2)")
                     .arg(character,
                          QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
    }
    return items.join(QStringLiteral(", "));
}

} // namespace tev
