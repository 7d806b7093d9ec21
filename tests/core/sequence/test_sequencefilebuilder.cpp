#include <gtest/gtest.h>

#include "core/lib/qstringprinter.h"
#include "core/sequence/sequencefile.h"
#include "core/sequence/sequencefilebuilder.h"

using namespace tev;

// Whatever the pieces and the encoding, the bytes are those of the whole text joined by CR LF
// and encoded at once, the lines are the file's lines as it holds them, and the characters the
// encoding cannot hold are named once each.
TEST(SequenceFileBuilder, BytesAreThoseOfTheWholeTextEncodedAtOnce)
{
    auto q = [](const char16_t *text) { return QString::fromUtf16(text); };
    // Each line as pieces.
    const std::vector<std::vector<QString>> files[] = {
        {},
        {{q(u"")}},
        {{q(u"$TYPE 0")},
         {q(u"L1"), q(u"\t"), q(u"\u00e4"), q(u"\t")},
         {},
         {q(u"caf\u00e9 \u00ff\u00a0")}},
        {{q(u"\u20ac 1"), q(u"\u0081\u008d\u008f\u0090\u009d")},
         {q(u"\u0085\u2264 \u0141\u00f3d\u017a")}},
        {{q(u"x\U0001F600y"), q(u"\U0001F600")},
         {q(u"\xd800")},
         {q(u"\xdc00"), q(u"a\xd800"), q(u"\xdc00")}},
        {{q(u"pair split: \xd83d"), q(u"\xde00 done")},
         {q(u"lone \xdc00"), q(u"\xd800")},
         {q(u"\xd800\xd800")}},
    };
    const TEncoding::Ptr encodings[] = {TEncoding::Windows1252(), TEncoding::UTF8(),
                                        TEncoding::Unicode(), TEncoding::GetEncoding(850)};
    for (const TEncoding::Ptr &encoding : encodings) {
        for (const auto &file : files) {
            QString text;
            SequenceFileBuilder builder(encoding, 8);
            for (const std::vector<QString> &line : file) {
                for (const QString &piece : line) {
                    text += piece;
                    builder.append(piece);
                }
                text += "\r\n";
                builder.endLine();
            }
            SCOPED_TRACE(encoding->EncodingName().toStdString() + ": " + text.toStdString());
            const SequenceFileContent content = builder.take();
            const QByteArray bytes = encoding->GetPreamble() + encoding->GetBytes(text);
            EXPECT_EQ(content.bytes, bytes);
            EXPECT_EQ(content.unencodable, encoding->Unencodable(text));
            const QString held =
                encoding->GetString(QByteArrayView(bytes).sliced(encoding->GetPreamble().size()));
            EXPECT_EQ(content.lines->toStringList(), SplitSequenceLines(held));
            EXPECT_EQ(content.lines->fileText(), held);
            EXPECT_EQ(content.lines->fileTextSize(), held.size());
        }
    }
}

// In Windows-1252 the lines share the file's bytes where each character is its own byte.
TEST(SequenceFileBuilder, LinesShareTheBytesOfALatin1File)
{
    SequenceFileBuilder builder(TEncoding::Windows1252(), 4);
    builder.addLine(u"$PROJECTNAME caf\u00e9");
    builder.addLine(u"L1\t1.50\t");
    const SequenceFileContent content = builder.take();
    EXPECT_EQ(content.lines->count(), 2);
    EXPECT_EQ(content.lines->line(0), QString::fromUtf16(u"$PROJECTNAME caf\u00e9"));
    EXPECT_EQ(content.lines->line(1), "L1\t1.50\t");
    EXPECT_EQ(content.lines->fileText().toLatin1(), content.bytes);
    EXPECT_TRUE(content.unencodable.isEmpty());
}
