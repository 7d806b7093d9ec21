// The one-line notation of header values.
#include "core/lib/qstringprinter.h"
#include "core/sequence/headervalue.h"

#include <gtest/gtest.h>

using namespace tev;

// Only the four characters "\r\n" stand for a line break: a value without line breaks is written
// and read exactly as it is, backslashes before r and n included.
TEST(HeaderValueEscapes, OnlyTheFourCharactersStandForALineBreak)
{
    const QString asTheyAre[] = {
        "C:\\new\\report.png",
        "\\\\server\\rnd\\net",
        "\\\\newserver\\share\\x.png",
        "write \\n for a new line",
        "^\\d+\\r?$",
        "ends in \\",
        "plain",
        "",
    };
    for (const QString &value : asTheyAre) {
        EXPECT_EQ(EscapeHeaderValue(value), value);
        EXPECT_EQ(UnescapeHeaderValue(value), value);
    }
    // value, text written, value read back: every line break is written as the escape and
    // comes back as CR LF.
    const std::tuple<QString, QString, QString> breaks[] = {
        {"a\r\nb", "a\\r\\nb", "a\r\nb"},
        {"a\nb", "a\\r\\nb", "a\r\nb"},
        {"a\rb", "a\\r\\nb", "a\r\nb"},
        {"\n\r", "\\r\\n\\r\\n", "\r\n\r\n"},
        {"\r\n\n\r", "\\r\\n\\r\\n\\r\\n", "\r\n\r\n\r\n"},
        {"C:\\new\r\n\\rates", "C:\\new\\r\\n\\rates", "C:\\new\r\n\\rates"},
    };
    for (const auto &[value, text, readBack] : breaks) {
        EXPECT_EQ(EscapeHeaderValue(value), text) << value.toStdString();
        EXPECT_EQ(UnescapeHeaderValue(text), readBack) << text.toStdString();
    }
    EXPECT_EQ(UnescapeHeaderValue("Pump housing\\r\\nDrawing 4711-03"),
              "Pump housing\r\nDrawing 4711-03");
}
