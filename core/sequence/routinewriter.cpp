#include "core/sequence/routinewriter.h"

#include "core/lib/numbers.h"
#include "core/sequence/routinerowtext.h"
#include "core/sequence/rowtextbreaks.h"
#include "core/sequence/sequencecolumns.h"
#include "core/sequence/sequencefilebuilder.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"

#include <QHash>
#include <algorithm>
#include <charconv>
#include <vector>

namespace tev {

namespace {

// Whether name in upper case is upperAscii, for names of ASCII characters only: the others take
// the general upper-casing.
bool sameAsciiUpper(QStringView name, const QString &upperAscii)
{
    if (name.size() != upperAscii.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= 0x80)
            return false;
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - (u'a' - u'A'));
        if (c != upperAscii[i].unicode())
            return false;
    }
    return true;
}

// Whether the reader skips a row of this label: blank, or beginning with "$" once trimmed.
bool skippedLabel(QStringView label)
{
    qsizetype start = 0;
    while (start < label.size() && label[start].unicode() <= 32)
        ++start;
    return start == label.size() || label[start] == QLatin1Char('$');
}

void appendSpan(SequenceFileBuilder &Out, const LineView &line, qsizetype from, qsizetype to)
{
    if (line.latin1)
        Out.appendLatin1(line.latin1 + from, to - from);
    else
        Out.append(QStringView(line.utf16 + from, to - from));
}

class RowWriter
{
public:
    RowWriter(MemDataSet &chars, SequenceFileBuilder &out);
    void write();

private:
    struct Column
    {
        ColumnSource source;
        Field *field = nullptr;
        int index = -1;
    };

    // The record's values in place where it allows (m_record), as the field gives them
    // otherwise.
    int integer(int index, Field &field) const;
    // Refuses a value that would split the row (rowtextbreaks.h): the file would not read back.
    void checkValue(const Column &c, QStringView value) const
    {
        if (const QChar breaking = RowBreakingCharacter(value); !breaking.isNull())
            refuseValue(c, breaking);
    }
    [[noreturn]] void refuseValue(const Column &c, QChar breaking) const;
    void appendText(const Column &c);
    void appendFloat(const Column &c, int decimals);
    // The row from the characters of the row the reader kept.
    void writeKeptRow(const RoutineRowText &rows, const DeferredText &deferred,
                      const std::vector<RoutineRowText::RoutineRun> &runs);
    void writeRun(const RoutineRowText::RoutineRun &run);
    // The row from the record's PARAMS text.
    void writeParamsRow();
    void writeRow();

    MemDataSet &m_chars;
    SequenceFileBuilder &m_out;
    std::vector<Column> m_columns;
    // Column position by upper-case name, to place a record's PARAMS lines.
    QHash<QString, int> m_positions;
    std::vector<QString> m_names;
    // A name that a later column repeats belongs to that column in the table.
    std::vector<bool> m_ownName;
    Field &m_active;
    Field &m_label;
    Field &m_decimals;
    Field &m_params;
    int m_activeIndex;
    int m_labelIndex;
    int m_decimalsIndex;
    int m_paramsIndex;

    // The current record's values in place, or null.
    const RecordValues *m_record = nullptr;
    // The kept row being written, and the "@" rule's values when it has one.
    RoutineRowText::RowFields m_fields;
    bool m_rule = false;
    QString m_formula;
    QString m_algorithm;
    // The rows' source of the last kept row, its runs (null: not written from the row).
    const DeferredTextSource *m_lastSource = nullptr;
    const RoutineRowText *m_lastRows = nullptr;
    const std::vector<RoutineRowText::RoutineRun> *m_lastRuns = nullptr;
    // A PARAMS text's values, as views into it.
    std::vector<QStringView> m_values;
    std::vector<bool> m_seen;
    QString m_upperName;
    QString m_text;
};

RowWriter::RowWriter(MemDataSet &chars, SequenceFileBuilder &out)
    : m_chars(chars)
    , m_out(out)
    , m_active(chars.fieldByName(QStringLiteral("ACTIVE")))
    , m_label(chars.fieldByName(QStringLiteral("LABEL")))
    , m_decimals(chars.fieldByName(QStringLiteral("DECIMALS")))
    , m_params(chars.fieldByName(QStringLiteral("PARAMS")))
    , m_activeIndex(chars.fieldIndex(QStringLiteral("ACTIVE")))
    , m_labelIndex(chars.fieldIndex(QStringLiteral("LABEL")))
    , m_decimalsIndex(chars.fieldIndex(QStringLiteral("DECIMALS")))
    , m_paramsIndex(chars.fieldIndex(QStringLiteral("PARAMS")))
{
    for (const SequenceColumn &c : kSequenceColumns) {
        Column col{c.source};
        if (c.source != ColumnSource::Params) {
            const QString name = QString::fromLatin1(c.field.data(), qsizetype(c.field.size()));
            col.field = &chars.fieldByName(name);
            col.index = chars.fieldIndex(name);
        }
        m_names.push_back(QString::fromLatin1(c.name.data(), qsizetype(c.name.size())));
        m_positions.insert(m_names.back(), int(m_columns.size()));
        m_columns.push_back(col);
    }
    for (size_t i = 0; i < m_names.size(); ++i)
        m_ownName.push_back(m_positions.value(m_names[i]) == int(i));
    m_values.resize(m_columns.size());
    m_seen.resize(m_columns.size());
}

int RowWriter::integer(int index, Field &field) const
{
    if (m_record) {
        const StoredValue v = m_record->storedAt(index);
        if (v.kind == StoredValue::Kind::Integer)
            return v.integer;
        if (v.kind == StoredValue::Kind::Null)
            return 0;
    }
    return field.asInteger();
}

void RowWriter::refuseValue(const Column &c, QChar breaking) const
{
    throw Error(QStringLiteral("The characteristic \"%1\" cannot be written: its value of the "
                               "column %2 holds %3, which would split its row of the file")
                    .arg(m_label.asString(), m_names[size_t(&c - m_columns.data())],
                         RowBreakingCharacterName(breaking)));
}

void RowWriter::appendText(const Column &c)
{
    if (m_record) {
        const StoredValue v = m_record->storedAt(c.index);
        switch (v.kind) {
        case StoredValue::Kind::Null:
            return;
        case StoredValue::Kind::Text:
            checkValue(c, v.text);
            m_out.append(v.text);
            return;
        case StoredValue::Kind::Integer: {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, v.integer).ptr;
            m_out.appendLatin1(digits, end - digits);
            return;
        }
        default:
            break;
        }
    }
    m_text.resize(0);
    m_chars.appendAsString(c.index, m_text);
    checkValue(c, m_text);
    m_out.append(m_text);
}

void RowWriter::appendFloat(const Column &c, int decimals)
{
    // As FieldToDoubleStr, the field read once.
    double value = 0;
    const StoredValue v = m_record ? m_record->storedAt(c.index) : StoredValue{};
    if (m_record && v.kind == StoredValue::Kind::Null)
        return;
    if (v.kind == StoredValue::Kind::Double) {
        value = v.number;
    } else {
        const QVariant variant = c.field->value();
        if (!variant.isValid())
            return;
        value = variant.toDouble();
    }
    char text[kMaxDoubleChars];
    m_out.appendLatin1(text, DoubleToChars(text, value, decimals));
}

void RowWriter::writeRun(const RoutineRowText::RoutineRun &run)
{
    if (m_rule && run.rule != RoutineRowText::RuleValue::None) {
        m_out.append(run.rule == RoutineRowText::RuleValue::Formula ? m_formula : m_algorithm);
        m_out.append('\t');
        return;
    }
    const std::vector<qsizetype> &starts = m_fields.starts;
    const qsizetype p = run.position;
    if (p >= 0 && p + run.count <= m_fields.count) {
        // The fields with the TABs between them, as the row holds them.
        appendSpan(m_out, m_fields.line, starts[size_t(p)], starts[size_t(p + run.count)] - 1);
        m_out.append('\t');
        return;
    }
    for (qsizetype k = 0; k < run.count; ++k) {
        const qsizetype at = p + k;
        if (p >= 0 && at < m_fields.count)
            appendSpan(m_out, m_fields.line, starts[size_t(at)], starts[size_t(at) + 1] - 1);
        m_out.append('\t');
    }
}

void RowWriter::writeKeptRow(const RoutineRowText &rows, const DeferredText &deferred,
                             const std::vector<RoutineRowText::RoutineRun> &runs)
{
    rows.rowFields(deferred.row, m_fields);
    m_rule = deferred.extra != RoutineRowText::kNoRule;
    if (m_rule)
        rows.ruleValues(deferred.row, deferred.extra, m_formula, m_algorithm);
    const int decimals = integer(m_decimalsIndex, m_decimals);
    size_t run = 0;
    for (size_t i = 0; i < m_columns.size();) {
        const Column &c = m_columns[i];
        if (c.source == ColumnSource::Params) {
            const RoutineRowText::RoutineRun &r = runs[run++];
            writeRun(r);
            i += size_t(r.count);
            continue;
        }
        if (c.source == ColumnSource::Text)
            appendText(c);
        else
            appendFloat(c, decimals);
        m_out.append('\t');
        ++i;
    }
    m_out.endLine();
}

void RowWriter::writeRow()
{
    const int decimals = integer(m_decimalsIndex, m_decimals);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns[i];
        switch (c.source) {
        case ColumnSource::Text:
            appendText(c);
            break;
        case ColumnSource::Float:
            appendFloat(c, decimals);
            break;
        case ColumnSource::Params:
            checkValue(c, m_values[i]);
            m_out.append(m_values[i]);
            break;
        }
        m_out.append('\t');
    }
    m_out.endLine();
}

void RowWriter::writeParamsRow()
{
    // The first value of each column's name in PARAMS, as views into the text. The reader
    // writes the lines in column order, so the column after the last one found is tried first;
    // other names go through the table.
    const QString params = m_params.asString();
    std::fill(m_values.begin(), m_values.end(), QStringView());
    std::fill(m_seen.begin(), m_seen.end(), false);
    const QStringView all(params);
    const qsizetype length = all.size();
    size_t expected = 0;
    for (qsizetype start = 0; start <= length;) {
        qsizetype cr = start;
        while (cr + 1 < length && !(all[cr].unicode() == u'\r' && all[cr + 1].unicode() == u'\n'))
            ++cr;
        if (cr + 1 >= length)
            cr = -1;
        const qsizetype end = cr < 0 ? length : cr;
        const QStringView line = all.sliced(start, end - start);
        start = cr < 0 ? length + 1 : cr + 2;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QStringView name = line.left(eq);
        int at = -1;
        if (expected < m_columns.size() && m_ownName[expected] &&
            sameAsciiUpper(name, m_names[expected])) {
            at = int(expected);
        } else {
            m_upperName = name.toString().toUpper();
            at = m_positions.value(m_upperName, -1);
        }
        if (at >= 0) {
            expected = size_t(at) + 1;
            if (!m_seen[size_t(at)]) {
                m_seen[size_t(at)] = true;
                m_values[size_t(at)] = line.sliced(eq + 1);
            }
        }
    }
    writeRow();
}

void RowWriter::write()
{
    for (m_chars.first(); !m_chars.eof(); m_chars.next()) {
        m_record = m_chars.valuesInPlace();
        if (integer(m_activeIndex, m_active) == 0)
            continue;
        // The reader skips a line that begins with "$" and a row whose label is blank: such a
        // row would be written, and then lost at the next read without a word.
        const StoredValue label = m_record ? m_record->storedAt(m_labelIndex) : StoredValue{};
        if (label.kind == StoredValue::Kind::Text ? skippedLabel(label.text)
                                                  : skippedLabel(m_label.asString()))
            throw Error(QStringLiteral("The characteristic \"%1\" cannot be written: a label that "
                                       "is blank or begins with \"$\" would not be read back")
                            .arg(m_label.asString()));
        // A row as the reader kept it is written from its own characters.
        const QVariant stored = m_record ? QVariant() : m_chars.storedValue(m_paramsIndex);
        const QVariant *value = m_record ? m_record->storedAt(m_paramsIndex).variant : &stored;
        if (value && IsDeferredText(*value)) {
            const auto &deferred = *static_cast<const DeferredText *>(value->constData());
            if (deferred.source.get() != m_lastSource) {
                m_lastSource = deferred.source.get();
                m_lastRows = dynamic_cast<const RoutineRowText *>(m_lastSource);
                m_lastRuns = m_lastRows ? m_lastRows->routineRuns() : nullptr;
            }
            if (m_lastRuns) {
                writeKeptRow(*m_lastRows, deferred, *m_lastRuns);
                continue;
            }
        }
        writeParamsRow();
    }
}

} // namespace

void WriteRoutineRows(MemDataSet &Chars, SequenceFileBuilder &Out)
{
    RowWriter(Chars, Out).write();
}

} // namespace tev
