/*
 * Loads sequence files as lines and builds header text. Each loader reads the whole file, drops a
 * byte-order mark and splits the decoded text at CR, LF or CR LF through SplitSequenceLines. The
 * exception is the Windows-1252 path of LoadSequenceText, which keeps the raw bytes with their
 * line starts when Latin1LineStarts accepts them. ParseHeader and DefaultHeader give name=value
 * lines joined by CR LF, and DateStamp formats the $DATE value.
 */
#include "core/sequence/sequencefile.h"

#include "core/sequence/headervalue.h"
#include "platform/error.h"
#include "platform/file/regularfile.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <optional>

namespace tev {

QStringList SplitSequenceLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR LF pair ends one line, not two: the LF is stepped over, so "a\r\nb" gives "a" and
        // "b", while "a\r\rb" gives "a", "" and "b".
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text that ends in a break leaves start equal to n, so no empty last line is added; empty
    // text gives an empty list.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList LoadSequenceLines(const QString &FileName, const TEncoding::Ptr &Encoding)
{
    // A null Encoding means TEncoding::ANSI().
    const TEncoding::Ptr encoding = Encoding ? Encoding : TEncoding::ANSI();
    const QByteArray bytes = ReadRegularFile(FileName);
    const QByteArray preamble = encoding->GetPreamble();
    QByteArrayView view(bytes);
    // Only the chosen encoding's own mark is dropped; any other leading bytes are decoded as text.
    if (!preamble.isEmpty() && view.startsWith(preamble))
        view = view.sliced(preamble.size());
    return SplitSequenceLines(encoding->GetString(view));
}

namespace {

// Where each line of a Windows-1252 file begins, and after the last where its bytes end, when
// the bytes can be kept as the file's lines: each line ends in CR LF, the last one too, and each
// byte is the character of its own number (none from 0x80 to 0x9F). Otherwise nothing.
std::optional<QList<qsizetype>> Latin1LineStarts(const QByteArray &bytes)
{
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    QList<qsizetype> starts;
    // One start per LF plus the first at 0; in an accepted file each LF follows a CR, so the count
    // is exact.
    starts.reserve(std::count(begin, end, '\n') + 1);
    starts.push_back(0);
    for (const char *at = begin; at < end; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == '\r') {
            // A CR must be followed by LF, and the next line starts just after that LF.
            if (at + 1 == end || at[1] != '\n')
                return std::nullopt;
            ++at;
            starts.push_back(at + 1 - begin);
        } else if (byte == '\n' || (byte >= 0x80 && byte < 0xA0)) {
            return std::nullopt;
        }
    }
    // The last start equals the size only when the file ends in CR LF or is empty: "A\r\nB" has
    // starts 0 and 3 but size 4, so it is rejected.
    if (starts.back() != bytes.size())
        return std::nullopt;
    return starts;
}

} // namespace

CompactLines LoadSequenceText(const QString &FileName, const TEncoding::Ptr &Encoding)
{
    const TEncoding::Ptr encoding = Encoding ? Encoding : TEncoding::ANSI();
    QString text;
    {
        // The inner scope lets the raw bytes go before CompactLines::fromText builds the lines.
        QByteArray bytes = ReadRegularFile(FileName);
        const QByteArray preamble = encoding->GetPreamble();
        // Nearly every sequence: its bytes are its lines, and no text of the whole file is made
        // beside them (a large block freed after the read stays with the process).
        if (encoding->CodePage() == 1252 && preamble.isEmpty())
            if (std::optional<QList<qsizetype>> starts = Latin1LineStarts(bytes))
                return CompactLines::fromLatin1Block(std::move(bytes), std::move(*starts));
        QByteArrayView view(bytes);
        if (!preamble.isEmpty() && view.startsWith(preamble))
            view = view.sliced(preamble.size());
        text = encoding->GetString(view);
    }
    return CompactLines::fromText(text);
}

QStringList LoadSequenceLinesByPreamble(const QString &FileName)
{
    const QByteArray bytes = ReadRegularFile(FileName);
    int preambleLength = 0;
    // preambleLength comes back as the number of mark bytes to skip before decoding.
    const TEncoding::Ptr encoding =
        TEncoding::DetectByPreamble(bytes, TEncoding::ANSI(), preambleLength);
    return SplitSequenceLines(encoding->GetString(QByteArrayView(bytes).sliced(preambleLength)));
}

QString ParseHeader(const QStringList &Lines)
{
    QStringList kept;
    for (const QString &line : Lines) {
        // Blank lines are skipped before and between header lines.
        if (line.trimmed().isEmpty())
            continue;
        // The header ends at the first line not starting with "$", or at one starting with
        // "$ROUTINE".
        if (!line.startsWith(QLatin1Char('$')) || line.startsWith(QLatin1String("$ROUTINE")))
            break;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        // Only the first space becomes "=": "$TYPE 0" gives "$TYPE=0", "$NAME a b" gives "$NAME=a
        // b", and a line without a space is kept as it is.
        kept.append(space < 0 ? line : line.left(space) + QLatin1Char('=') + line.mid(space + 1));
    }
    return kept.join(QLatin1String("\r\n"));
}

QString DateStamp(const QDateTime &DateTime)
{
    // The quoted slashes and "@" are literal; HH is the 24-hour clock.
    return DateTime.toString(QStringLiteral("MM'/'dd'/'yyyy'@'HH:mm:ss"));
}

QString DefaultHeader(const QString &ProjectName, int Decimals, const QDateTime &Now)
{
    // The entries are written in this order; only the project name is escaped, and the other
    // values are fixed or empty.
    const std::pair<const char *, QString> lines[] = {
        {"$TYPE", QStringLiteral("0")},
        {"$LOGPROFILES", {}},
        {"$DEPENDS", {}},
        {"$KELWORKS", {}},
        {"$KELWORKORGSVERSION", {}},
        {"$FORMAT", {}},
        {"$PICKLIST", {}},
        {"$VERIFY", QStringLiteral("0")},
        {"$DATE", DateStamp(Now)},
        {"$UNITS", {}},
        {"$VERSION", {}},
        {"$PROJECTNAME", EscapeHeaderValue(ProjectName)},
        {"$LONGDESC", {}},
        {"$SHORTDESC", {}},
        {"$LIMITS", {}},
        {"$NDECIMALS", QString::number(Decimals)},
        {"$GENERATOR", QStringLiteral("Tevora")},
    };
    QStringList result;
    for (const auto &[name, value] : lines)
        result.append(QLatin1String(name) + QLatin1Char('=') + value);
    return result.join(QLatin1String("\r\n"));
}

} // namespace tev
