/*
 * Implements TEncoding's shared logic and factories: the UTF-8 and UTF-16 encodings, shared single
 * instances of the four built-in encodings, and lookup by code page number or by name.
 * GetEncoding(int) serves the built-in code pages from the shared instances. Other numbers go
 * first to the table of irregular iconv names, then to the "CP" and "IBM" number patterns, and
 * each such call creates a new IconvEncoding. GetEncoding(name) normalizes the name and maps UTF
 * aliases and numbered forms back to GetEncoding(int); any other name goes straight to iconv. The
 * default Unencodable finds characters an encoding cannot hold by round trips through GetBytes and
 * GetString.
 */
#include "platform/text/tencoding.h"

#include <QRegularExpression>
#include <QSet>

#include "platform/error.h"
#include "platform/text/codepageencodings.h"

namespace tev {

namespace {

class Utf8Encoding final : public TEncoding
{
public:
    Utf8Encoding()
        : TEncoding(65001, QStringLiteral("utf-8"))
    {}
    QString GetString(QByteArrayView bytes) const override { return QString::fromUtf8(bytes); }
    QByteArray GetBytes(QStringView text) const override { return text.toUtf8(); }
    // The three-byte UTF-8 byte-order mark.
    QByteArray GetPreamble() const override { return QByteArray("\xEF\xBB\xBF", 3); }
};

// UTF-16 is converted unit by unit, so a lone surrogate survives a round trip like any other
// unit; only an odd last byte is replaced.
class Utf16Encoding final : public TEncoding
{
public:
    explicit Utf16Encoding(bool bigEndian)
        : TEncoding(bigEndian ? 1201 : 1200,
                    bigEndian ? QStringLiteral("utf-16be") : QStringLiteral("utf-16le"))
        , m_bigEndian(bigEndian)
    {}

    // Pairs bytes into units in the configured order; an odd trailing byte adds one U+FFFD at the
    // end. Example: 5 bytes give 2 units plus the replacement, 3 characters in all.
    QString GetString(QByteArrayView bytes) const override
    {
        const qsizetype units = bytes.size() / 2;
        QString text(units + (bytes.size() % 2), Qt::Uninitialized);
        const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t a = in[2 * i], b = in[2 * i + 1];
            text[i] = QChar(m_bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a));
        }
        if (bytes.size() % 2)
            text[units] = QChar::ReplacementCharacter;
        return text;
    }

    QByteArray GetBytes(QStringView text) const override
    {
        // Writes each unit's high and low byte in the configured order, two bytes per unit,
        // without checking surrogates.
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            bytes[2 * i] = m_bigEndian ? hi : lo;
            bytes[2 * i + 1] = m_bigEndian ? lo : hi;
        }
        return bytes;
    }

    QByteArray GetPreamble() const override
    {
        // FE FF for big-endian, FF FE for little-endian.
        return m_bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    }

private:
    bool m_bigEndian;
};

// iconv names of the Windows code pages that do not follow the "CP<number>" pattern.
struct CodePageName
{
    int codePage;
    const char *iconvName;
};

// Searched linearly by GetEncoding(int) and, by iconv name, by GetEncoding(name). The names are
// uppercase so that the uppercased key of GetEncoding(name) can match them.
constexpr CodePageName kCodePageNames[] = {
    {37, "IBM037"},         {500, "IBM500"},        {950, "BIG5"},         {1361, "JOHAB"},
    {10000, "MACINTOSH"},   {12000, "UTF-32LE"},    {12001, "UTF-32BE"},   {20127, "ASCII"},
    {20866, "KOI8-R"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"}, {51932, "EUC-JP"},     {51936, "EUC-CN"},
    {51949, "EUC-KR"},      {54936, "GB18030"},     {65000, "UTF-7"},
};

// Code page 0 is the system's "ANSI" code page on Windows.
constexpr int kAnsiCodePage = 0;

// Longest encoding name accepted; real names are far shorter.
constexpr qsizetype kMaxEncodingName = 64;

} // namespace

QString TEncoding::Unencodable(QStringView text) const
{
    // The whole text is tried first, so text that encodes fully costs a single round trip.
    if (GetString(GetBytes(text)) == text)
        return {};
    // Character by character, each tried once: an encoding may write one it cannot hold as a
    // text of any length.
    QString found;
    QSet<char32_t> tried;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView character = text.sliced(i, pair ? 2 : 1);
        i += character.size();
        const char32_t code =
            pair ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
        if (tried.contains(code))
            continue;
        // Each distinct code point, a surrogate pair counting as one, is round-tripped on its own
        // and kept when it does not come back unchanged.
        tried.insert(code);
        if (GetString(GetBytes(character)) != character)
            found += character;
    }
    return found;
}

TEncoding::Ptr TEncoding::UTF8()
{
    // Built on the first call; every later call returns the same shared instance.
    static const Ptr encoding = std::make_shared<Utf8Encoding>();
    return encoding;
}

TEncoding::Ptr TEncoding::Unicode()
{
    static const Ptr encoding = std::make_shared<Utf16Encoding>(false);
    return encoding;
}

TEncoding::Ptr TEncoding::BigEndianUnicode()
{
    static const Ptr encoding = std::make_shared<Utf16Encoding>(true);
    return encoding;
}

TEncoding::Ptr TEncoding::Windows1252()
{
    static const Ptr encoding = std::make_shared<detail::Windows1252Encoding>();
    return encoding;
}

TEncoding::Ptr TEncoding::GetEncoding(int codePage)
{
    // Code pages 0 and 1252 both give the shared Windows-1252 encoding; 65001, 1200 and 1201 give
    // the other shared instances.
    switch (codePage) {
    case kAnsiCodePage:
    case 1252:
        return Windows1252();
    case 65001:
        return UTF8();
    case 1200:
        return Unicode();
    case 1201:
        return BigEndianUnicode();
    default:
        break;
    }
    // Negative numbers are rejected before any iconv lookup.
    if (codePage < 0)
        throw Error(QStringLiteral("The code page %1 is not supported.").arg(codePage));
    // Each match builds a new IconvEncoding. Its constructor throws when iconv lacks the name, and
    // that error propagates.
    for (const auto &entry : kCodePageNames) {
        if (entry.codePage == codePage)
            return std::make_shared<detail::IconvEncoding>(codePage,
                                                           QLatin1String(entry.iconvName));
    }
    // The DOS and Windows code pages carry their number in glibc's names.
    for (const char *prefix : {"CP", "IBM"}) {
        // A failing IconvEncoding constructor is caught and the next prefix is tried. Example: 850
        // tries CP850, then IBM850.
        try {
            return std::make_shared<detail::IconvEncoding>(codePage, QLatin1String(prefix) +
                                                                         QString::number(codePage));
        } catch (const Error &) {
        }
    }
    // Reached only when iconv knows neither prefixed name.
    throw Error(QStringLiteral("The code page %1 is not supported.").arg(codePage));
}

TEncoding::Ptr TEncoding::GetEncoding(const QString &name)
{
    // Surrounding spaces are dropped and the name is uppercased, so every comparison below works
    // on uppercase. The pattern allows letters, digits and a few punctuation marks, but not as the
    // first character. Together with the length cap, it is checked before any name reaches iconv.
    const QString key = name.trimmed().toUpper();
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9][A-Z0-9_.:()-]*$"));
    if (key.size() > kMaxEncodingName || !valid.match(key).hasMatch())
        throw Error(QStringLiteral("The encoding \"%1\" is not supported.").arg(name));

    if (key == u"UTF-8" || key == u"UTF8")
        return UTF8();
    // Plain UTF-16 and UCS-2 are taken as little-endian.
    if (key == u"UTF-16" || key == u"UTF-16LE" || key == u"UNICODE" || key == u"UCS-2")
        return Unicode();
    if (key == u"UTF-16BE" || key == u"UNICODEFFFE")
        return BigEndianUnicode();
    static const QRegularExpression numbered(QStringLiteral("^(?:WINDOWS-|CP|X-CP|IBM)(\\d+)$"));
    // WINDOWS-, CP, X-CP and IBM followed by digits reduce to the number. Example: "windows-1250"
    // becomes "WINDOWS-1250", captures 1250 and goes through GetEncoding(int).
    if (const auto m = numbered.match(key); m.hasMatch()) {
        bool ok = false;
        const int codePage = m.captured(1).toInt(&ok);
        // toInt fails for a digit string beyond the range of int, which is reported as an
        // unsupported name.
        if (!ok)
            throw Error(QStringLiteral("The encoding \"%1\" is not supported.").arg(name));
        return GetEncoding(codePage);
    }
    for (const auto &entry : kCodePageNames) {
        // A known irregular iconv name maps back to its code page, so "iso-8859-1" reports code
        // page 28591.
        if (key == QLatin1String(entry.iconvName))
            return GetEncoding(entry.codePage);
    }
    // Any other valid name goes straight to iconv with code page 0. The constructor throws if
    // iconv does not know the name, and the encoding's name is stored lowercased.
    return std::make_shared<detail::IconvEncoding>(0, key);
}

TEncoding::Ptr TEncoding::DetectByPreamble(QByteArrayView bytes, const Ptr &fallback,
                                           int &preambleLength)
{
    // The candidates are checked in order UTF-8, UTF-16 LE, UTF-16 BE, and the first mark that
    // starts the bytes wins.
    for (const Ptr &candidate : {UTF8(), Unicode(), BigEndianUnicode()}) {
        const QByteArray preamble = candidate->GetPreamble();
        if (bytes.startsWith(preamble)) {
            preambleLength = int(preamble.size());
            return candidate;
        }
    }
    preambleLength = 0;
    return fallback;
}

} // namespace tev
