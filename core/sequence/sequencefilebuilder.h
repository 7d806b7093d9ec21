#pragma once

#include "core/sequence/compactlines.h"
#include "platform/text/tencoding.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstring>
#include <memory>

// The bytes of a sequence file, made as its lines are written: the encoding's byte-order mark,
// then each line followed by CR LF, exactly as the encoding's GetBytes gives the whole text.
//
// A save writes the bytes once. In Windows-1252, the program's own encoding, each piece of a
// line is encoded as it comes into one buffer sized ahead, with no text of the whole file made
// first; the lines the project keeps of the file share that buffer when each character is its
// own byte there, as in nearly every sequence. Other encodings take the whole text at the end.
namespace tev {

// What a write makes of a sequence file.
struct SequenceFileContent
{
    // The file's bytes, byte-order mark included.
    QByteArray bytes;
    // The file's lines, as the file holds them.
    std::shared_ptr<const CompactLines> lines;
    // The characters the encoding cannot hold, each written as its replacement ("?"): each
    // once, in the order in which they first appear.
    QString unencodable;
};

class SequenceFileBuilder
{
public:
    // expectedSize and expectedLines: about how many characters and lines the file will have,
    // to size the buffers at once. spare: the blocks of an earlier file's lines, written into
    // when nothing else holds them and they are large enough (memory the process has touched
    // already costs no faults, and the system copies from it faster than from fresh memory).
    SequenceFileBuilder(TEncoding::Ptr encoding, qsizetype expectedSize,
                        qsizetype expectedLines = 0, CompactBlocks spare = {});
    // Moved, never copied: the write position points into the buffer.
    SequenceFileBuilder(SequenceFileBuilder &&) = default;
    SequenceFileBuilder &operator=(SequenceFileBuilder &&) = default;
    SequenceFileBuilder(const SequenceFileBuilder &) = delete;
    SequenceFileBuilder &operator=(const SequenceFileBuilder &) = delete;

    // Appends text to the line being written. Pieces of ASCII, nearly all of a sequence, are
    // encoded here; a routine's row comes as some hundred pieces.
    void append(QStringView text)
    {
        const qsizetype n = text.size();
        if (m_direct && n <= m_limit - m_out && !m_pendingHigh) {
            // Through locals: a store through a char pointer could change the members.
            const char16_t *const in = text.utf16();
            char *const out = m_out;
            qsizetype i = 0;
            for (; i < n && in[i] < 0x80; ++i)
                out[i] = char(in[i]);
            m_out = out + i;
            if (i == n)
                return;
            text = text.sliced(i);
        }
        appendOther(text);
    }
    // Appends Latin-1 text (one byte per character, ASCII digits among them).
    void appendLatin1(const char *text, qsizetype n)
    {
        if (m_direct && n <= m_limit - m_out && !m_pendingHigh) {
            // Latin-1 is Windows-1252 but for the C1 controls, 0x80 to 0x9F.
            const auto *in = reinterpret_cast<const unsigned char *>(text);
            bool control = false;
            for (qsizetype i = 0; i < n; ++i)
                control |= (in[i] & 0xE0) == 0x80;
            if (!control) {
                std::memcpy(m_out, text, size_t(n));
                m_out += n;
                return;
            }
        }
        appendOtherLatin1(text, n);
    }
    // Appends an ASCII character.
    void append(char c)
    {
        if (m_direct && m_out < m_limit && !m_pendingHigh) {
            *m_out++ = c;
        } else {
            const char16_t unit = static_cast<unsigned char>(c);
            appendOther(QStringView(&unit, 1));
        }
    }
    // Ends the line with CR LF.
    void endLine();
    void addLine(QStringView line)
    {
        append(line);
        endLine();
    }

    // The content written so far; the builder is left empty.
    SequenceFileContent take();

private:
    // What append leaves: text beyond ASCII, a full buffer, the other encodings.
    void appendOther(QStringView text);
    void appendOtherLatin1(const char *text, qsizetype n);
    // A unit that is not its own byte in Windows-1252; returns where the next unit is.
    const char16_t *encodeOther(const char16_t *at, const char16_t *end, char *&out);
    void noteUnencodable(QStringView character);
    qsizetype size() const { return m_out - m_bytes.constData(); }

    TEncoding::Ptr m_encoding;
    // Windows-1252, encoded as it comes into m_bytes: m_out is where the next byte goes, m_limit
    // where the buffer ends.
    bool m_direct = false;
    QByteArray m_bytes;
    char *m_out = nullptr;
    char *m_limit = nullptr;
    // Where each line begins in m_bytes.
    QList<qsizetype> m_starts;
    // Every character so far is its own byte, so that the bytes are the lines' Latin-1 text.
    bool m_latin1 = true;
    // The high surrogate that ended the last piece, written as "?": a low one right after it
    // makes the pair that "?" stands for. 0 when there is none.
    char16_t m_pendingHigh = 0;
    QString m_unencodable;
    // The text of the other encodings.
    QString m_text;
};

} // namespace tev
