/*
 * Packs the lines of a sequence file into one block plus the offset where each line begins, one
 * byte per character unless some character lies above 0xFF, in which case the whole block is kept
 * as UTF-16. build fills either form from text split here or from a list of strings, with no line
 * ends stored. fromLatin1Block instead adopts a file's bytes with each CR LF kept, and line,
 * lineView and fileText subtract that line end when reading back.
 */
#include "core/sequence/compactlines.h"

#include <algorithm>

namespace tev {

namespace {

// The lines of text as views, split as SplitSequenceLines splits them.
std::vector<QStringView> splitLines(QStringView text)
{
    std::vector<QStringView> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // CR LF ends one line; a lone CR or LF each end one too, so "a\r\rb" gives a, an empty
        // line, b.
        if (c != u'\r' && c != u'\n')
            continue;
        lines.push_back(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1].unicode() == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.push_back(text.sliced(start));
    return lines;
}

} // namespace

template <typename Lines> CompactLines CompactLines::build(const Lines &lines, qsizetype count)
{
    CompactLines result;
    qsizetype total = 0;
    bool wide = false;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView line(lines[i]);
        total += line.size();
        // One character above 0xFF makes every line wide, since the narrow copy keeps only the low
        // byte.
        wide = wide ||
               std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() > 0xff; });
    }
    result.m_wide = wide;
    result.m_starts.reserve(count + 1);
    if (wide)
        result.m_wideText.reserve(total);
    else
        result.m_narrow.reserve(total);
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView line(lines[i]);
        result.m_starts.push_back(at);
        if (wide) {
            result.m_wideText.append(line);
        } else {
            const qsizetype base = result.m_narrow.size();
            result.m_narrow.resize(base + line.size());
            char *out = result.m_narrow.data() + base;
            for (QChar c : line)
                *out++ = char(c.unicode());
        }
        at += line.size();
    }
    // The closing offset marks the end of the last line, which is why count is the offsets minus
    // one.
    result.m_starts.push_back(at);
    return result;
}

CompactLines CompactLines::fromText(QStringView text)
{
    const std::vector<QStringView> lines = splitLines(text);
    return build(lines, qsizetype(lines.size()));
}

CompactLines CompactLines::fromLines(const QStringList &lines)
{
    return build(lines, lines.size());
}

CompactLines CompactLines::fromLatin1Block(QByteArray block, QList<qsizetype> starts)
{
    CompactLines result;
    result.m_narrow = std::move(block);
    result.m_starts = std::move(starts);
    result.m_lineEnd = 2;
    return result;
}

QString CompactLines::line(qsizetype index) const
{
    const qsizetype start = m_starts[index];
    const qsizetype length = m_starts[index + 1] - start - m_lineEnd;
    if (m_wide)
        return m_wideText.mid(start, length);
    return QString::fromLatin1(m_narrow.constData() + start, length);
}

LineView CompactLines::lineView(qsizetype index) const
{
    const qsizetype start = m_starts[index];
    const qsizetype length = m_starts[index + 1] - start - m_lineEnd;
    if (m_wide)
        return {nullptr, reinterpret_cast<const char16_t *>(m_wideText.constData()) + start,
                length};
    return {m_narrow.constData() + start, nullptr, length};
}

QStringList CompactLines::toStringList() const
{
    QStringList lines;
    lines.reserve(count());
    for (qsizetype i = 0; i < count(); ++i)
        lines.append(line(i));
    return lines;
}

qsizetype CompactLines::fileTextSize() const
{
    // Adds the CR LF that each line lacks in its block: two lines of 2 and 3 characters without
    // line ends give 5 + 2 * 2 = 9.
    return m_starts.empty() ? 0 : m_starts.back() + (2 - m_lineEnd) * count();
}

QString CompactLines::fileText() const
{
    // A block that holds the line ends is the text itself.
    if (m_lineEnd == 2)
        return QString::fromLatin1(m_narrow.constData(), fileTextSize());
    QString text;
    text.reserve(fileTextSize());
    for (qsizetype i = 0; i < count(); ++i) {
        text += line(i);
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace tev
