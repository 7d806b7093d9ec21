/*
 * Writes each line break of a header value as the four-character escape and turns the escape back
 * into CR LF; text without either is returned unchanged.
 */
#include "core/sequence/headervalue.h"

namespace tev {

namespace {

const QString kEscape = QStringLiteral("\\r\\n");

} // namespace

QString EscapeHeaderValue(const QString &Value)
{
    if (!Value.contains(QLatin1Char('\r')) && !Value.contains(QLatin1Char('\n')))
        return Value;
    QString out;
    out.reserve(Value.size() + 8);
    const qsizetype n = Value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Value[i];
        if (c == QLatin1Char('\r')) {
            // CR LF becomes one escape, not two: "a\r\nb" gives a, the escape, b.
            if (i + 1 < n && Value[i + 1] == QLatin1Char('\n'))
                ++i;
            out.append(kEscape);
        } else if (c == QLatin1Char('\n')) {
            out.append(kEscape);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString UnescapeHeaderValue(const QString &Text)
{
    if (!Text.contains(kEscape))
        return Text;
    // The text is copied first because replace changes its string in place.
    return QString(Text).replace(kEscape, QStringLiteral("\r\n"));
}

} // namespace tev
