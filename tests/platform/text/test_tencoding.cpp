/*
 * Tests TEncoding: the Windows-1252 table in both directions, replacement of characters a code
 * page cannot hold, the preambles and byte layout of UTF-8 and UTF-16, lookup by number and by
 * name, and errors for unknown ones. Each test loops over a table of cases and tags each failure
 * with the byte, code page or name.
 */
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/text/tencoding.h"

using tev::TEncoding;

namespace {

// Returns the byte values 0 through 255 in ascending order, so one round trip covers every byte.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

TEST(Windows1252, EveryByteValueRoundTrips)
{
    const auto cp = TEncoding::Windows1252();
    // Each byte must decode to exactly one character and encode back to itself, which fails if a
    // byte is undefined or two bytes share a character.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const QString text = cp->GetString(one);
        ASSERT_EQ(text.size(), 1) << "byte " << b;
        EXPECT_EQ(cp->GetBytes(text), one) << "byte " << b;
    }
    EXPECT_EQ(cp->GetBytes(cp->GetString(allBytes())), allBytes());
}

TEST(Windows1252, MapsTheHighBytesToTheirCharacters)
{
    struct Case
    {
        unsigned char byte;
        char16_t character;
    };
    // Besides ordinary letters, the table pins 0x81, 0x8D, 0x8F, 0x90 and 0x9D to the code points
    // of the same value, which is what lets those bytes round-trip above.
    const Case cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081},  {0x8D, 0x008D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},  {0x92, 0x2019},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, u'\xE9'}, {0xFF, 0x00FF},
    };
    const auto cp = TEncoding::Windows1252();
    for (const Case &c : cases) {
        EXPECT_EQ(cp->GetString(QByteArray(1, char(c.byte))), QString(QChar(c.character)))
            << int(c.byte);
    }
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeAQuestionMark)
{
    const auto cp = TEncoding::Windows1252();
    // U+0100 has no byte in the code page, so it becomes '?', and the letters around it pass
    // through unchanged.
    EXPECT_EQ(cp->GetBytes(u"a\u0100b"), QByteArray("a?b"));
    EXPECT_EQ(cp->GetBytes(u"x\U0001F600y"), QByteArray("x?y")); // one "?" per character
    EXPECT_EQ(cp->GetBytes(u"\u20AC"), QByteArray("\x80"));
}

TEST(UnicodeEncodings, WriteAndReadTheirByteOrderMarksAndUnits)
{
    struct Case
    {
        TEncoding::Ptr encoding;
        int codePage;
        QByteArray preamble;
        QByteArray bytesOfAEuro;
    };
    // Each case holds the code page, the preamble and the bytes of "A" plus U+20AC without a
    // preamble: four bytes in UTF-8, and two bytes per unit in low-high or high-low order for the
    // two UTF-16 encodings.
    const Case cases[] = {
        {TEncoding::UTF8(), 65001, QByteArray("\xEF\xBB\xBF"), QByteArray("A\xE2\x82\xAC")},
        {TEncoding::Unicode(), 1200, QByteArray("\xFF\xFE"), QByteArray("A\0\xAC\x20", 4)},
        {TEncoding::BigEndianUnicode(), 1201, QByteArray("\xFE\xFF"), QByteArray("\0A\x20\xAC", 4)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.encoding->CodePage(), c.codePage);
        EXPECT_EQ(c.encoding->GetPreamble(), c.preamble);
        EXPECT_EQ(c.encoding->GetBytes(u"A\u20AC"), c.bytesOfAEuro);
        EXPECT_EQ(c.encoding->GetString(c.bytesOfAEuro), QStringLiteral(u"A\u20AC"));
        // Starts at -1 so the check below proves that DetectByPreamble writes the preamble length.
        int length = -1;
        EXPECT_EQ(
            TEncoding::DetectByPreamble(c.preamble + c.bytesOfAEuro, TEncoding::ANSI(), length),
            c.encoding);
        EXPECT_EQ(length, c.preamble.size());
    }
    int length = -1;
    // Bytes with no preamble give back the fallback that was passed in, with a preamble length of
    // 0.
    EXPECT_EQ(TEncoding::DetectByPreamble("plain", TEncoding::ANSI(), length), TEncoding::ANSI());
    EXPECT_EQ(length, 0);
}

TEST(UnicodeEncodings, DamagedInputDecodesToReplacementCharacters)
{
    EXPECT_EQ(TEncoding::UTF8()->GetString("a\xFF"), QStringLiteral(u"a\uFFFD"));
    // The three bytes are one full unit for 'A' plus a lone trailing byte, which decodes to a
    // single U+FFFD.
    EXPECT_EQ(TEncoding::Unicode()->GetString(QByteArray("A\0B", 3)), QStringLiteral(u"A\uFFFD"));
}

TEST(EncodingLookup, FindsCodePagesByNumber)
{
    struct Case
    {
        int codePage;
        QByteArray bytes;
        QString text;
    };
    // Each case is checked in both directions, so the bytes must be the only encoding of the text
    // in that code page.
    const Case cases[] = {
        {1252, "\x80", QStringLiteral(u"\u20AC")},
        {0, "\x80", QStringLiteral(u"\u20AC")}, // the system's ANSI code page
        {850, "\x82", QStringLiteral(u"\u00E9")},
        {437, "\x9C", QStringLiteral(u"\u00A3")},
        {1250, "\x8A", QStringLiteral(u"\u0160")},
        {28591, "\xE9", QStringLiteral(u"\u00E9")},
        {28605, "\xA4", QStringLiteral(u"\u20AC")},
        {65000, "+AKM-", QStringLiteral(u"\u00A3")},
        {65001, "\xC3\xA9", QStringLiteral(u"\u00E9")},
        {1200, QByteArray("\xE9\0", 2), QStringLiteral(u"\u00E9")},
        {1201, QByteArray("\0\xE9", 2), QStringLiteral(u"\u00E9")},
    };
    for (const Case &c : cases) {
        const auto encoding = TEncoding::GetEncoding(c.codePage);
        EXPECT_EQ(encoding->GetString(c.bytes), c.text) << c.codePage;
        EXPECT_EQ(encoding->GetBytes(c.text), c.bytes) << c.codePage;
    }
    EXPECT_EQ(TEncoding::GetEncoding(850)->CodePage(), 850);
    EXPECT_EQ(TEncoding::GetEncoding(28591)->CodePage(), 28591);
}

TEST(EncodingLookup, IconvCodePagesReplaceWhatTheyCannotHold)
{
    const auto cp850 = TEncoding::GetEncoding(850);
    // Code page 850 holds neither U+20AC nor the emoji, so each becomes one '?'.
    EXPECT_EQ(cp850->GetBytes(u"a\u20ACb\U0001F600c"), QByteArray("a?b?c"));
    const auto ascii = TEncoding::GetEncoding(20127);
    EXPECT_EQ(ascii->GetString("a\xE9z"), QStringLiteral(u"a\uFFFDz"));
}

// What an encoding cannot hold is named once per character, in the order it first appears; a
// surrogate pair is one character.
TEST(EncodingLookup, UnencodableNamesEachCharacterOnce)
{
    const QString text = QString::fromUtf16(u"\u2264 \u0141\u00f3d\u017a \u20ac\U0001F600\u0141");
    // Windows-1252 lacks U+2264, U+0141, U+017A and the emoji; 850 also lacks U+20AC; 1250 lacks
    // only U+2264 and the emoji; the repeated U+0141 at the end is never named twice.
    const std::pair<TEncoding::Ptr, QString> cases[] = {
        {TEncoding::Windows1252(), QString::fromUtf16(u"\u2264\u0141\u017a\U0001F600")},
        {TEncoding::GetEncoding(850), QString::fromUtf16(u"\u2264\u0141\u017a\u20ac\U0001F600")},
        {TEncoding::GetEncoding(1250), QString::fromUtf16(u"\u2264\U0001F600")},
        {TEncoding::UTF8(), QString()},
        {TEncoding::Unicode(), QString()},
    };
    for (const auto &[encoding, unencodable] : cases)
        EXPECT_EQ(encoding->Unencodable(text), unencodable)
            << encoding->EncodingName().toStdString();
    // U+0081 is encodable because byte 0x81 decodes to it in the table above, while U+0085 has no
    // byte here.
    EXPECT_EQ(TEncoding::Windows1252()->Unencodable(QString::fromUtf16(u"x\u0081\u0085")),
              QString::fromUtf16(u"\u0085"));
}

TEST(EncodingLookup, FindsEncodingsByName)
{
    struct Case
    {
        const char *name;
        int codePage;
    };
    // Names match regardless of case and surrounding spaces, and aliases resolve to the same code
    // page as the standard names.
    const Case cases[] = {
        {"utf-8", 65001},       {"UTF8", 65001},  {"utf-16", 1200},      {"unicodeFFFE", 1201},
        {"windows-1252", 1252}, {"cp1252", 1252}, {"iso-8859-1", 28591}, {"ISO-8859-15", 28605},
        {"Windows-1250", 1250}, {"ibm850", 850},  {"KOI8-R", 20866},     {" utf-8 ", 65001},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEncoding::GetEncoding(QString::fromLatin1(c.name))->CodePage(), c.codePage)
            << c.name;
    // A name that iconv knows but our table does not still works.
    EXPECT_EQ(TEncoding::GetEncoding(QStringLiteral("latin1"))->GetString("\xE9"),
              QStringLiteral(u"\u00E9"));
}

TEST(EncodingLookup, UnknownCodePagesAndNamesAreErrors)
{
    for (int codePage : {99999, -1, 1})
        EXPECT_THROW(TEncoding::GetEncoding(codePage), tev::Error) << codePage;
    // An empty name, a known name with a suffix, and an overlong cp number all throw instead of
    // falling back.
    for (const char *name : {"", "no-such-encoding", "utf-8//IGNORE", "cp99999999999"})
        EXPECT_THROW(TEncoding::GetEncoding(QString::fromLatin1(name)), tev::Error) << name;
}
