/*
 * Holds the setup, slow paths and hand-over of SequenceFileBuilder. In Windows-1252 mode, bytes go
 * straight into m_bytes through m_out, and each endLine records where the next line starts.
 * Characters the code page lacks become "?" and are noted once each in m_unencodable. Other
 * encodings collect m_text and encode it in take, which then resets the builder.
 */
#include "core/sequence/sequencefilebuilder.h"

#include "platform/memory/largeblocks.h"

#include <utility>

namespace tev {

SequenceFileBuilder::SequenceFileBuilder(TEncoding::Ptr encoding, qsizetype expectedSize,
                                         qsizetype expectedLines, CompactBlocks spare)
    : m_encoding(encoding ? std::move(encoding) : TEncoding::ANSI())
    , m_direct(m_encoding->CodePage() == 1252)
{
    if (m_direct) {
        // At least 256 bytes, so a zero estimate still gives a usable buffer.
        const qsizetype size = std::max<qsizetype>(expectedSize, 256);
        // A spare block is reused only when unshared and at least size; resizing it to its
        // capacity hands the whole block to the writer.
        if (spare.bytes.isDetached() && spare.bytes.capacity() >= size) {
            m_bytes = std::move(spare.bytes);
            m_bytes.resize(m_bytes.capacity());
        } else {
            // A spare too small goes before the new block is made.
            spare.bytes = QByteArray();
            m_bytes = QByteArray(size, Qt::Uninitialized);
            PreferLargePages(m_bytes.data(), size_t(m_bytes.size()));
        }
        m_out = m_bytes.data();
        m_limit = m_out + m_bytes.size();
        // The spare starts list is reused only when unshared, and is emptied before use.
        if (spare.starts.isDetached()) {
            m_starts = std::move(spare.starts);
            m_starts.clear();
        }
        m_starts.reserve(expectedLines + 1);
        // The first line begins at 0.
        m_starts.push_back(0);
    } else {
        m_text.reserve(expectedSize);
    }
}

void SequenceFileBuilder::noteUnencodable(QStringView character)
{
    if (!m_unencodable.contains(character))
        m_unencodable += character;
}

const char16_t *SequenceFileBuilder::encodeOther(const char16_t *at, const char16_t *end,
                                                 char *&out)
{
    const char16_t c = *at++;
    // A high surrogate held from the previous piece was already written as "?": with its low half
    // here the pair is noted and no byte is written, otherwise the lone high one is noted and c is
    // encoded normally.
    if (const char16_t high = std::exchange(m_pendingHigh, 0)) {
        // The second half of a pair that began in the piece before: its "?" is written.
        if (QChar::isLowSurrogate(c)) {
            const char16_t pair[] = {high, c};
            noteUnencodable(QStringView(pair, 2));
            return at;
        }
        noteUnencodable(QStringView(&high, 1));
    }
    const char byte = Windows1252Byte(c);
    *out++ = byte;
    // m_latin1 stays true only while each character is at most 0xFF and maps to the byte of its
    // own value.
    m_latin1 = m_latin1 && c <= 0xFF && static_cast<unsigned char>(byte) == c;
    // A "?" for a real "?" is a plain character; any other "?" means the unit has no byte.
    if (byte != '?' || c == u'?')
        return at;
    if (QChar::isHighSurrogate(c)) {
        // One character outside the code page, one "?".
        if (at < end && QChar::isLowSurrogate(*at)) {
            noteUnencodable(QStringView(at - 1, 2));
            return at + 1;
        }
        if (at == end) {
            m_pendingHigh = c;
            return at;
        }
    }
    noteUnencodable(QStringView(at - 1, 1));
    return at;
}

void SequenceFileBuilder::appendOther(QStringView text)
{
    if (!m_direct) {
        m_text += text;
        return;
    }
    // Windows-1252 gives each unit at most one byte.
    if (text.size() > m_limit - m_out) {
        const qsizetype used = size();
        m_bytes.resize(std::max(used + text.size(), m_bytes.size() + m_bytes.size() / 2));
        // The pointers are taken again, since the resize may move the buffer.
        m_out = m_bytes.data() + used;
        m_limit = m_bytes.data() + m_bytes.size();
    }
    char *out = m_out;
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at < end) {
        const char16_t c = *at;
        // ASCII is copied directly unless a high surrogate is pending, which encodeOther must see
        // to pair it.
        if (c < 0x80 && !m_pendingHigh) {
            *out++ = char(c);
            ++at;
        } else {
            at = encodeOther(at, end, out);
        }
    }
    m_out = out;
}

void SequenceFileBuilder::appendOtherLatin1(const char *text, qsizetype n)
{
    if (!m_direct) {
        m_text += QLatin1String(text, n);
        return;
    }
    // Widened to UTF-16, so C1 bytes take their Windows-1252 mapping in appendOther.
    appendOther(QString::fromLatin1(text, n));
}

void SequenceFileBuilder::endLine()
{
    if (!m_direct) {
        m_text += QLatin1String("\r\n");
        return;
    }
    append(u"\r\n");
    // The start is recorded after CR LF, so m_starts ends with the total size, as Latin1LineStarts
    // gives for a read file.
    m_starts.push_back(size());
}

SequenceFileContent SequenceFileBuilder::take()
{
    SequenceFileContent content;
    // A high surrogate left at the very end is noted alone.
    if (const char16_t high = std::exchange(m_pendingHigh, 0))
        noteUnencodable(QStringView(&high, 1));
    if (m_direct) {
        m_bytes.truncate(size());
        content.bytes = m_bytes;
        content.unencodable = m_unencodable;
        // When each character was its own byte, the lines share the buffer; otherwise they are
        // decoded from the bytes.
        if (m_latin1)
            content.lines = std::make_shared<const CompactLines>(
                CompactLines::fromLatin1Block(std::move(m_bytes), std::move(m_starts)));
        else
            content.lines = std::make_shared<const CompactLines>(
                CompactLines::fromText(m_encoding->GetString(content.bytes)));
    } else {
        const QByteArray preamble = m_encoding->GetPreamble();
        // The preamble comes first, then the encoded text.
        content.bytes = preamble + m_encoding->GetBytes(m_text);
        content.unencodable = m_encoding->Unencodable(m_text);
        // The lines as the file holds them: read back where the encoding changed the text.
        content.lines = std::make_shared<const CompactLines>(
            content.unencodable.isEmpty()
                ? CompactLines::fromText(m_text)
                : CompactLines::fromText(m_encoding->GetString(
                      QByteArrayView(content.bytes).sliced(preamble.size()))));
    }
    *this = SequenceFileBuilder(m_encoding, 0);
    return content;
}

} // namespace tev
