/*
 * Implements two kinds of code-page encoding behind TEncoding: Windows-1252 from a fixed table for
 * bytes 80..9F with every other byte mapped to itself, and every other code page through iconv.
 * IconvEncoding opens a fresh IconvHandle for each call and passes it to convert. convert loops
 * over iconv, grows the output on E2BIG and writes a replacement for each sequence it cannot
 * convert, so neither direction fails. The encoder's replacement is worked out once in the
 * constructor by converting "?" itself, so later GetBytes calls only copy those bytes.
 * Windows1252Byte gives code outside the detail namespace the same single-unit encoder.
 */
#include "platform/text/codepageencodings.h"

#include <QtEndian>
#include <array>
#include <cerrno>
#include <iconv.h>

#include "platform/error.h"

namespace tev::detail {

namespace {

// Bytes 80..9F of Windows-1252. The undefined bytes carry the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reverse lookup of one UTF-16 unit. Units below 80 and from A0 to FF are their own byte. Any
// other unit is searched for linearly in the 32-entry table, so the C1 controls stored there also
// come back as their own byte. Example: a unit found at index 5 gives byte 0x85. A unit that is
// not found, including a lone surrogate, gives '?'.
char encode1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (size_t i = 0; i < kHigh1252.size(); ++i) {
        if (kHigh1252[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

// Owns one iconv conversion descriptor.
class IconvHandle
{
public:
    // iconv_open returns (iconv_t)-1 on failure. The handle keeps that value, so valid() can
    // report it and the destructor can skip closing it.
    IconvHandle(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {}
    ~IconvHandle()
    {
        if (valid())
            iconv_close(m_cd);
    }
    // Copying is deleted so that the descriptor is closed exactly once.
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Our strings hold UTF-16 in host order; iconv is asked for exactly that.
constexpr const char *kUtf16Host = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";

// Runs the conversion of in; at an input sequence that cannot be converted, appends
// replacement, skips skipUnit bytes (or a whole surrogate pair when decoding from UTF-16) and
// goes on.
QByteArray convert(iconv_t cd, QByteArrayView in, const QByteArray &replacement, size_t skipUnit,
                   bool inputIsUtf16)
{
    QByteArray out;
    // Starts with four output bytes per input byte plus 16, and E2BIG grows it further. Example:
    // 10 input bytes reserve 56.
    out.resize(qsizetype(in.size() * 4 + 16));
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());

    // Grows by at least need bytes and at least the current size, so repeated growth doubles the
    // buffer. outPtr is rebased after the resize because resize may move the data.
    auto grow = [&](size_t need) {
        const qsizetype used = outPtr - out.data();
        out.resize(out.size() + qsizetype(std::max(need, size_t(out.size()))));
        outPtr = out.data() + used;
        outLeft = size_t(out.size() - used);
    };

    while (inLeft > 0) {
        // Any result other than (size_t)-1 means all the remaining input was converted, so the
        // loop ends.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        // The output is full; iconv has already advanced both pointers past what fit, so the call
        // is simply repeated with more room.
        if (errno == E2BIG) {
            grow(64);
            continue;
        }
        // EILSEQ or EINVAL (an incomplete sequence at the end): replace and move on.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Makes room for the replacement before the memcpy writes it.
        if (outLeft < size_t(replacement.size()))
            grow(size_t(replacement.size()));
        memcpy(outPtr, replacement.constData(), size_t(replacement.size()));
        outPtr += replacement.size();
        outLeft -= size_t(replacement.size());
        // Clamped to the bytes that remain, so a truncated unit at the end is consumed and the
        // loop terminates.
        size_t skip = std::min(skipUnit, inLeft);
        // When decoding UTF-16, a high surrogate followed by a low one is one character. Skipping
        // all 4 bytes keeps the low half from producing a second replacement.
        if (inputIsUtf16 && inLeft >= 4) {
            const char16_t unit = qFromUnaligned<char16_t>(inPtr);
            if (QChar::isHighSurrogate(unit) &&
                QChar::isLowSurrogate(qFromUnaligned<char16_t>(inPtr + 2)))
                skip = 4;
        }
        inPtr += skip;
        inLeft -= skip;
    }
    // Flushes the shift state of stateful encodings (UTF-7, ISO-2022).
    while (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1) && errno == E2BIG)
        grow(16);
    // Trims the buffer to the bytes actually written.
    out.resize(outPtr - out.data());
    return out;
}

} // namespace

// One QChar per byte, so the string is sized to the byte count up front. Only bytes 80..9F go
// through the table; every other byte is its own code point.
QString Windows1252Encoding::GetString(QByteArrayView bytes) const
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = QChar(u >= 0x80 && u < 0xA0 ? kHigh1252[u - 0x80] : char16_t(u));
    }
    return text;
}

QByteArray Windows1252Encoding::GetBytes(QStringView text) const
{
    // The output never exceeds one byte per unit, so the array is allocated at the text's size and
    // truncated to what was written. It is shorter only when surrogate pairs collapse into one
    // byte.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // After ++i, encode1252 still gets the high surrogate, which yields '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the code page gives one "?"
        *out++ = encode1252(c.unicode());
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}

// Collects each unencodable character once, in order of first appearance. found.contains is a
// linear scan, so each new character costs a pass over those already found.
QString Windows1252Encoding::Unencodable(QStringView text) const
{
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The same ranges as encode1252 are tested first so that most characters skip the table
        // search.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || encode1252(c) != '?')
            continue;
        // A pair of surrogates is one character, written as one "?".
        const qsizetype length =
            QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = text.sliced(i, length);
        if (!found.contains(character))
            found += character;
        // Steps over the low surrogate as well; the loop's ++i adds the last step.
        i += length - 1;
    }
    return found;
}

// Opens both directions only to check that iconv knows the name, and throws otherwise; both
// handles close when the constructor ends. The replacement is "?" converted by the encoder itself,
// from two bytes of host-order UTF-16. A plain "?" is used when that conversion gives nothing.
IconvEncoding::IconvEncoding(int codePage, const QString &iconvName)
    : TEncoding(codePage, iconvName.toLower())
    , m_iconvName(iconvName.toLatin1())
{
    IconvHandle decoder(kUtf16Host, m_iconvName.constData());
    IconvHandle encoder(m_iconvName.constData(), kUtf16Host);
    if (!decoder.valid() || !encoder.valid())
        throw Error(QStringLiteral("The encoding \"%1\" is not supported.").arg(iconvName));
    const char16_t question = u'?';
    m_replacement =
        convert(encoder.get(), QByteArrayView(reinterpret_cast<const char *>(&question), 2),
                QByteArray("?"), 2, true);
    if (m_replacement.isEmpty())
        m_replacement = QByteArray("?");
}

// Empty input returns at once without opening iconv. The replacement is U+FFFD in host-order
// UTF-16, and one byte is skipped per bad sequence. The output is host-order UTF-16, so its byte
// count halved gives the character count.
QString IconvEncoding::GetString(QByteArrayView bytes) const
{
    if (bytes.isEmpty())
        return {};
    IconvHandle decoder(kUtf16Host, m_iconvName.constData());
    const char16_t replacement = 0xFFFD;
    const QByteArray utf16 =
        convert(decoder.get(), bytes, QByteArray(reinterpret_cast<const char *>(&replacement), 2),
                1, false);
    return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}

// The text goes to iconv as its raw host-order UTF-16 bytes, two per unit. Each character iconv
// cannot encode becomes m_replacement, and a surrogate pair counts as one character.
QByteArray IconvEncoding::GetBytes(QStringView text) const
{
    if (text.isEmpty())
        return {};
    IconvHandle encoder(m_iconvName.constData(), kUtf16Host);
    return convert(encoder.get(),
                   QByteArrayView(reinterpret_cast<const char *>(text.data()), text.size() * 2),
                   m_replacement, 2, true);
}

} // namespace tev::detail

namespace tev {

// Applies the rule of Windows1252Encoding::GetBytes to a single unit, without joining surrogate
// pairs.
char Windows1252Byte(char16_t unit)
{
    return detail::encode1252(unit);
}

} // namespace tev
