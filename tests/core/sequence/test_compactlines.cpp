#include <gtest/gtest.h>

#include "core/lib/qstringprinter.h"
#include "core/sequence/compactlines.h"
#include "core/sequence/sequencefile.h"
#include "platform/text/tencoding.h"
#include "support/filebytes.h"
#include "support/tempfolder.h"

using namespace tev;

// The compact lines are the lines SplitSequenceLines gives, for text of one-byte characters and
// for text beyond them, and join back to the file's text with CR LF.
TEST(CompactLines, HoldsTheLinesOfTheText)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("a\r\nb\rc\nd"),
        QStringLiteral("$X 1\r\n\r\nä\tß\t\r\n"),
        QStringLiteral("€ 1\r\nline two\r\n\r\n"),
        QStringLiteral("\n\n"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QStringList expected = SplitSequenceLines(text);
        const CompactLines lines = CompactLines::fromText(text);
        EXPECT_EQ(lines.toStringList(), expected);
        ASSERT_EQ(lines.count(), expected.size());
        for (qsizetype i = 0; i < lines.count(); ++i)
            EXPECT_EQ(lines.line(i), expected[i]);
        const CompactLines fromList = CompactLines::fromLines(expected);
        EXPECT_EQ(fromList.toStringList(), expected);
        QString joined;
        for (const QString &line : expected)
            joined += line + QStringLiteral("\r\n");
        EXPECT_EQ(lines.fileText(), joined);
    }
}

// A file's lines as its encoding gives them, whether its bytes are kept as they are (Windows-1252
// with CR LF after every line) or decoded: other line breaks, a last line without one, bytes
// that stand for other characters, a byte-order mark.
TEST(CompactLines, HoldsTheLinesOfAFileAsItsEncodingReadsThem)
{
    const test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("lines.seq"));
    const std::pair<TEncoding::Ptr, QByteArray> cases[] = {
        {TEncoding::ANSI(), QByteArray()},
        {TEncoding::ANSI(), QByteArray("\r\n")},
        {TEncoding::ANSI(), QByteArray("$X 1\r\n\r\nRow\t\xe4\xdf\t\xff\r\n")},
        {TEncoding::ANSI(), QByteArray("$X 1\r\nRow\t2")},
        {TEncoding::ANSI(), QByteArray("$X 1\nRow\r\n")},
        {TEncoding::ANSI(), QByteArray("$X 1\r\nRow\r")},
        {TEncoding::ANSI(), QByteArray("$X 1\r\r\nRow\r\n")},
        {TEncoding::ANSI(), QByteArray("$X 1\rRow\r\n")},
        {TEncoding::ANSI(), QByteArray("\x80 1\r\nRow\x9f\r\n")},
        {TEncoding::UTF8(), QByteArray("\xef\xbb\xbf$X 1\r\n\xc3\xa4\r\n")},
    };
    for (const auto &[encoding, bytes] : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        test::WriteBytes(file, bytes);
        QByteArrayView text(bytes);
        if (text.startsWith(encoding->GetPreamble()))
            text = text.sliced(encoding->GetPreamble().size());
        const QStringList expected = SplitSequenceLines(encoding->GetString(text));
        const CompactLines lines = LoadSequenceText(file, encoding);
        EXPECT_EQ(lines.toStringList(), expected);
        ASSERT_EQ(lines.count(), expected.size());
        for (qsizetype i = 0; i < lines.count(); ++i)
            EXPECT_EQ(lines.line(i), expected[i]);
        QString joined;
        for (const QString &line : expected)
            joined += line + QStringLiteral("\r\n");
        EXPECT_EQ(lines.fileText(), joined);
        EXPECT_EQ(lines.fileTextSize(), joined.size());
    }
}
