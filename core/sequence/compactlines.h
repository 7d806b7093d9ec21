#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// The lines of a sequence file held compactly: the lines one after another in one block, and
// where each begins. Text whose characters all fit in one byte (nearly every sequence) keeps one
// byte per character, other text two; a list of line strings takes more than twice as much.
namespace tev {

// A line where it lies, one byte per character (Latin-1) or UTF-16; valid while its lines are.
struct LineView
{
    const char *latin1 = nullptr; // the characters, when one byte each
    const char16_t *utf16 = nullptr;
    qsizetype size = 0;
};

// The blocks of lines kept one byte per character: the characters and where each line begins.
// Shared, not copied: a writer may write its next file into them once nothing else holds them.
struct CompactBlocks
{
    QByteArray bytes;
    QList<qsizetype> starts;
};

class CompactLines
{
public:
    CompactLines() = default;
    // Splits text at CR LF, CR or LF; a line break at the end adds no empty line.
    static CompactLines fromText(QStringView text);
    static CompactLines fromLines(const QStringList &lines);
    // Lines of one-byte characters as they stand in a block of Latin-1 text, each followed by
    // CR LF (a file's bytes, where its encoding gives each of its characters as that byte). The
    // block is shared, not copied. starts holds where each line begins and, after the last,
    // where the block ends.
    static CompactLines fromLatin1Block(QByteArray block, QList<qsizetype> starts);

    qsizetype count() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    bool isEmpty() const { return count() == 0; }
    QString line(qsizetype index) const;
    LineView lineView(qsizetype index) const;
    QStringList toStringList() const;
    // The blocks of the lines (shared); empty blocks for lines of two bytes a character.
    CompactBlocks blocks() const { return {m_narrow, m_starts}; }
    // The lines joined by CR LF, with a CR LF after the last.
    QString fileText() const;
    // The length of that text.
    qsizetype fileTextSize() const;

private:
    template <typename Lines> static CompactLines build(const Lines &lines, qsizetype count);

    bool m_wide = false;
    QByteArray m_narrow;
    QString m_wideText;
    // Where each line begins, and after the last where the block ends.
    QList<qsizetype> m_starts;
    // What the block holds after each line: nothing, or its CR LF (2).
    qsizetype m_lineEnd = 0;
};

} // namespace tev
