#pragma once

#include "core/sequence/compactlines.h"
#include "platform/dataset/deferredtext.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

// The rows of one read of a routine table, kept as the file holds them, and each row's
// name=value lines built from them only when they are read. A characteristic's PARAMS is such a
// row: the file's line is shared with the file lines, where the text of all its columns would
// take ten times the row.
namespace tev {

// The position of the next TAB at or after `from`, -1 when there is none. A plain loop: the
// general substring search costs several times more per character.
qsizetype FindTab(QStringView line, qsizetype from);

// Splits a line at every TAB into views of it, keeping at most `limit` of them in `fields` (a
// vector reused from line to line); returns how many fields the line has. Fields beyond the
// limit are counted, never stored, so a line of a million TABs costs no memory of its own.
qsizetype SplitFields(QStringView line, qsizetype limit, std::vector<QStringView> &fields);

class RoutineRowText : public DeferredTextSource
{
public:
    // What a row's "@" rule did: nothing, or FORMULA without its "@" and the algorithm of an
    // earlier row (none at all before the first row that had its own).
    static constexpr quint32 kNoRule = 0;
    static constexpr quint32 kRuleWithoutAlgorithm = 1;
    static quint32 ruleWithAlgorithmOf(quint32 row) { return row + 2; }

    // Rows are lines of `lines`, or texts of their own.
    RoutineRowText(const QString &columnLine,
                   std::shared_ptr<const CompactLines> lines = std::make_shared<CompactLines>());

    // Where a row's name=value lines hold the first line named Name (names compared without
    // regard to case, as the name=value lists compare them; a line's name ends at its first "="):
    // the column, and what the value of that line has before the row's field. That is the rest
    // of the column's name after its first "=", with that "=": the column "A=B" makes the line
    // "A=B=v", named A with the value "B=v".
    struct LineColumn
    {
        qsizetype position = -1;
        QString lead;
    };

    qsizetype columnCount() const { return m_columnCount; }
    // The first column named Name, compared without regard to case; -1 when there is none.
    qsizetype position(QStringView name) const;
    LineColumn lineColumn(QStringView name) const;
    // The trimmed value of that line in a row split into fields (fieldCount of them, the first
    // ones in fields); empty when the row has no such line.
    static QString lineValue(const std::vector<QStringView> &fields, qsizetype fieldCount,
                             const LineColumn &column);
    // The length of all names, to size a row's text at once.
    qsizetype namesLength() const { return m_namesLength; }

    // Keeps a row, a line of the lines as they are or a text of its own (a line after the
    // reader's "&" replacements); returns its number.
    quint32 addLine(qsizetype lineIndex);
    quint32 addRow(const QString &line);
    QString row(quint32 row) const;

    // The row's name=value lines joined by CR LF, as the reader has always stored them.
    QString text(quint32 row, quint32 extra) const override;
    // Compared with the row and its names character by character, without building the text
    // (but for an "@" row).
    bool textEquals(quint32 row, quint32 extra, QStringView other) const override;

    // The value of the first line named Name (without regard to case) of that text.
    QString paramValue(quint32 row, quint32 extra, QStringView name) const;

    // Where a row's fields lie, for the writer: the row's characters as they are kept (no text
    // is made of them) and where each of its first columnCount() fields begins.
    struct RowFields
    {
        LineView line;
        // Where field i begins, for i up to the fields kept; the field ends one before where
        // the next begins, which after the last field is one past the end of the line.
        std::vector<qsizetype> starts;
        // The row's fields, counted up to one beyond columnCount().
        qsizetype count = 0;
    };
    void rowFields(quint32 row, RowFields &fields) const;

    // Routine columns that the row gives (ColumnSource::Params), in runs of columns whose
    // fields follow one another in a row, from `position` (-1: a column the row does not hold).
    // FORMULA and ALGORITHM stand in runs of their own, as a row's "@" rule replaces them.
    enum class RuleValue { None, Formula, Algorithm };
    struct RoutineRun
    {
        qsizetype column = 0;
        qsizetype count = 0;
        qsizetype position = -1;
        RuleValue rule = RuleValue::None; // the "@" rule's value that replaces the run's field
    };
    // Each routine column's value is the field of the run's position, the "@" rule's values
    // (ruleValues) apart. Null when the column names hold something that only the built text
    // answers exactly (text beyond ASCII, "=", FORMULA or ALGORITHM twice).
    const std::vector<RoutineRun> *routineRuns() const;

    // The "@" rule's two values of a row: FORMULA without its "@" and the algorithm of the row
    // that extra names (ruleWithAlgorithmOf), both trimmed.
    void ruleValues(quint32 row, quint32 extra, QString &formula, QString &algorithm) const;

private:
    LineView rowView(quint32 row) const;
    QString trimmedValue(quint32 row, const LineColumn &column) const;

    // The names stay in the line: a table of them would cost several times the line when it
    // holds many short ones.
    QString m_line;
    qsizetype m_columnCount = 0;
    qsizetype m_namesLength = 0;
    mutable QHash<QString, LineColumn> m_lineColumns;
    mutable QString m_lastName;
    mutable qsizetype m_lastPosition = -1;
    std::shared_ptr<const CompactLines> m_lines;
    // Per row its line, or with the top bit set its place among the texts of their own.
    std::vector<quint32> m_rows;
    QStringList m_ownRows;
    bool m_plainNames = true;
    LineColumn m_formula;
    LineColumn m_algorithm;
    // The routine columns' runs, found at the first write.
    mutable std::vector<RoutineRun> m_routineRuns;
};

} // namespace tev
