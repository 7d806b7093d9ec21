/*
 * Keeps the rows of a routine table as TAB-separated lines, either indexes into shared
 * CompactLines or texts of their own, and builds each row's CR LF joined name=value text from the
 * column line only when it is read. The constructor scans the column line once. It records whether
 * every name is ASCII, holds no "=", and names FORMULA and ALGORITHM at most once. text() pairs
 * each named column with the row's field. textEquals and paramValue reach the same answers without
 * building that text when the names allow it. A row's "@" rule, passed as extra, moves FORMULA and
 * ALGORITHM to the end with the values from ruleValues.
 */
#include "core/sequence/routinerowtext.h"

#include "core/lib/textroutines.h"
#include "core/sequence/routinetable.h"
#include "core/sequence/sequencecolumns.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tev {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isAscii(QStringView text)
{
    // Every UTF-16 unit must be below 0x80; an empty view counts as ASCII.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Walks the TAB-separated fields of a line one by one.
class FieldCursor
{
public:
    explicit FieldCursor(QStringView line)
        : m_line(line)
    {}
    // After the last field m_at stays at the line's end, so further calls give empty views. For
    // example, "a\tb" gives "a" (m_at 2), then "b" (m_at 3), then "" on every later call.
    QStringView next()
    {
        const qsizetype tab = FindTab(m_line, m_at);
        const qsizetype end = tab < 0 ? m_line.size() : tab;
        const QStringView field = m_line.sliced(m_at, end - m_at);
        m_at = tab < 0 ? m_line.size() : tab + 1;
        return field;
    }

private:
    QStringView m_line;
    qsizetype m_at = 0;
};

// The span of the field at a position of a line: where it begins and ends; nullopt when the line
// has fewer fields.
template <typename Char>
std::optional<std::pair<qsizetype, qsizetype>> fieldSpan(const Char *chars, qsizetype n,
                                                         qsizetype position)
{
    qsizetype start = 0;
    qsizetype i = 0;
    // Reaching n closes the last field as a TAB would. For example, "x\ty" at position 1 ends
    // field 0 at i=1 (start 2) and returns (2,3); position 2 returns nullopt. An empty line holds
    // one empty field, (0,0).
    for (qsizetype field = 0;; ++i) {
        if (i == n || chars[i] == Char('\t')) {
            if (field == position)
                return std::make_pair(start, i);
            if (i == n)
                return std::nullopt;
            ++field;
            start = i + 1;
        }
    }
}

// The field at a position of a line as text; a null text when the line has fewer fields.
QString fieldText(const LineView &line, qsizetype position)
{
    if (line.latin1) {
        const auto span = fieldSpan(line.latin1, line.size, position);
        return span ? QString::fromLatin1(line.latin1 + span->first, span->second - span->first)
                    : QString();
    }
    const auto span = fieldSpan(line.utf16, line.size, position);
    if (!span)
        return {};
    // Not null when empty: the field is there.
    QString text(span->second - span->first, Qt::Uninitialized);
    std::copy(line.utf16 + span->first, line.utf16 + span->second, text.data());
    return text;
}

// Where each of the first `limit` fields of a line begins, and one entry more (RowFields);
// returns the fields counted.
template <typename Char>
qsizetype splitStarts(const Char *chars, qsizetype n, qsizetype limit,
                      std::vector<qsizetype> &starts)
{
    // starts gets limit+1 entries. Once a TAB makes found exceed limit, the loop stops and returns
    // limit+1, so the caller sees that the row is too long. Otherwise the closing entry n+1 lets
    // the last field end at n. For example, "ab\tc" with limit 5 gives starts {0,3,5} and returns
    // 2.
    starts.resize(size_t(limit) + 1);
    qsizetype *const out = starts.data();
    out[0] = 0;
    qsizetype found = 1;
    for (qsizetype i = 0; i < n; ++i) {
        if (chars[i] == Char('\t')) {
            out[found++] = i + 1;
            if (found > limit)
                return found;
        }
    }
    out[found] = n + 1;
    return found;
}

// What WriteCfgString does to a list of these lines, on the text itself: the first line named
// Name (without regard to case) is removed, and "Name=Value" is added as the last line.
void ReplaceParamLast(QString &Params, QStringView Name, QStringView Value)
{
    const QChar *chars = Params.constData();
    const qsizetype n = Params.size();
    const qsizetype k = Name.size();
    // Lines are split at CR and stepped over with their LF. A line matches only when its first "="
    // lies exactly at Name's length. For example, with "A=1\r\nF=x\r\nB=2", Name F and Value y,
    // "F=x\r\n" is removed and "\r\nF=y" is appended, giving "A=1\r\nB=2\r\nF=y". Only the first
    // match is removed.
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start;
        while (end < n && chars[end].unicode() != u'\r')
            ++end;
        const QStringView line(chars + start, end - start);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq == k && line.left(k).compare(Name, Qt::CaseInsensitive) == 0) {
            // The line with the break that ends it, or the one before when it is the last.
            if (end < n)
                Params.remove(start, end + 2 - start);
            else
                Params.truncate(start >= 2 ? start - 2 : 0);
            break;
        }
        start = end + 2;
    }
    if (!Params.isEmpty())
        Params += kCrLf;
    Params += Name;
    Params += QLatin1Char('=');
    Params += Value;
}

// Exact, case-sensitive match against kSequenceColumns. The two constants below let routineRuns
// mark the columns that the "@" rule replaces.
qsizetype routineIndex(std::string_view name)
{
    for (size_t i = 0; i < kSequenceColumns.size(); ++i) {
        if (kSequenceColumns[i].name == name)
            return qsizetype(i);
    }
    return -1;
}

const qsizetype kFormulaColumn = routineIndex("FORMULA");
const qsizetype kAlgorithmColumn = routineIndex("ALGORITHM");

} // namespace

// A `from` at or past the end returns -1. The cursor and the splitters rely on this after the last
// field.
qsizetype FindTab(QStringView line, qsizetype from)
{
    const QChar *chars = line.data();
    const qsizetype n = line.size();
    for (qsizetype i = from; i < n; ++i) {
        if (chars[i].unicode() == u'\t')
            return i;
    }
    return -1;
}

// Always returns at least 1, because an empty line is one empty field. For example, "a\t\tb" with
// limit 2 stores "a" and "" and returns 3.
qsizetype SplitFields(QStringView line, qsizetype limit, std::vector<QStringView> &fields)
{
    fields.clear();
    qsizetype count = 0;
    for (qsizetype start = 0;; ++count) {
        const qsizetype tab = FindTab(line, start);
        const qsizetype end = tab < 0 ? line.size() : tab;
        if (count < limit)
            fields.push_back(line.sliced(start, end - start));
        if (tab < 0)
            return count + 1;
        start = tab + 1;
    }
}

namespace {

// Top bit of an m_rows entry: set, the low bits index m_ownRows; clear, the entry is a line index
// into m_lines. Both kinds must therefore stay below 2^31.
constexpr quint32 kOwnRow = 0x80000000u;

} // namespace

// m_namesLength is the line's length without its TABs. It uses m_columnCount, which is declared,
// and so initialized, before it.
RoutineRowText::RoutineRowText(const QString &columnLine, std::shared_ptr<const CompactLines> lines)
    : m_line(columnLine)
    , m_columnCount(QStringView(columnLine).count(QLatin1Char('\t')) + 1)
    , m_namesLength(columnLine.size() - (m_columnCount - 1))
    , m_lines(std::move(lines))
{
    // FORMULA or ALGORITHM counted twice clears m_plainNames just as a non-ASCII name or an "="
    // does. paramValue then falls back to the built text, and routineRuns returns null.
    int formulas = 0;
    int algorithms = 0;
    FieldCursor names(m_line);
    for (qsizetype i = 0; i < m_columnCount; ++i) {
        const QStringView name = names.next();
        if (!isAscii(name) || name.contains(QLatin1Char('=')))
            m_plainNames = false;
        formulas += name.compare(QLatin1String("FORMULA"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        algorithms += name.compare(QLatin1String("ALGORITHM"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    if (formulas > 1 || algorithms > 1)
        m_plainNames = false;
    m_formula = lineColumn(u"FORMULA");
    m_algorithm = lineColumn(u"ALGORITHM");
}

// Compares whole column names, any "=" part included, unlike lineColumn.
qsizetype RoutineRowText::position(QStringView name) const
{
    FieldCursor names(m_line);
    for (qsizetype i = 0; i < m_columnCount; ++i) {
        if (names.next().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Results, misses included (position -1), are cached under the name exactly as given, so "label"
// and "LABEL" take separate entries. For example, the column "A=B" asked for A gives its position
// and lead "B=".
RoutineRowText::LineColumn RoutineRowText::lineColumn(QStringView name) const
{
    const auto known = m_lineColumns.constFind(name.toString());
    if (known != m_lineColumns.cend())
        return *known;
    LineColumn found;
    FieldCursor names(m_line);
    for (qsizetype i = 0; i < m_columnCount; ++i) {
        const QStringView column = names.next();
        // A column without a name has no line.
        if (column.isEmpty())
            continue;
        const qsizetype eq = column.indexOf(QLatin1Char('='));
        if (column.left(eq < 0 ? column.size() : eq).compare(name, Qt::CaseInsensitive) == 0) {
            found.position = i;
            if (eq >= 0)
                found.lead = column.sliced(eq + 1).toString() + QLatin1Char('=');
            break;
        }
    }
    m_lineColumns.insert(name.toString(), found);
    return found;
}

// Fields past fieldCount or past those SplitFields kept give an empty text. The lead is joined
// before trimming.
QString RoutineRowText::lineValue(const std::vector<QStringView> &fields, qsizetype fieldCount,
                                  const LineColumn &column)
{
    const qsizetype p = column.position;
    if (p < 0 || p >= fieldCount || p >= qsizetype(fields.size()))
        return {};
    const QStringView field = fields[size_t(p)];
    return TrimText(column.lead.isEmpty() ? field.toString() : column.lead + field.toString());
}

// Both kinds of row share one numbering, their place in m_rows.
quint32 RoutineRowText::addLine(qsizetype lineIndex)
{
    m_rows.push_back(quint32(lineIndex));
    return quint32(m_rows.size() - 1);
}

quint32 RoutineRowText::addRow(const QString &line)
{
    m_rows.push_back(kOwnRow | quint32(m_ownRows.size()));
    m_ownRows.append(line);
    return quint32(m_rows.size() - 1);
}

QString RoutineRowText::row(quint32 row) const
{
    const quint32 at = m_rows[row];
    return (at & kOwnRow) ? m_ownRows[qsizetype(at & ~kOwnRow)] : m_lines->line(qsizetype(at));
}

// Own rows are given as UTF-16 with latin1 null, so readers take the UTF-16 branch.
LineView RoutineRowText::rowView(quint32 row) const
{
    const quint32 at = m_rows[row];
    if (at & kOwnRow) {
        const QString &own = m_ownRows[qsizetype(at & ~kOwnRow)];
        return {nullptr, reinterpret_cast<const char16_t *>(own.constData()), own.size()};
    }
    return m_lines->lineView(qsizetype(at));
}

QString RoutineRowText::trimmedValue(quint32 row, const LineColumn &column) const
{
    if (column.position < 0)
        return {};
    const QString field = fieldText(rowView(row), column.position);
    // A null text: the row is too short to hold the line.
    if (field.isNull())
        return {};
    return TrimText(column.lead.isEmpty() ? field : column.lead + field);
}

// extra is kRuleWithoutAlgorithm or a row plus 2, so extra - 2 recovers the row; extra 7 reads row
// 5's ALGORITHM. Callers pass extra other than kNoRule. "@" is removed after trimming, so a space
// beside it can remain.
void RoutineRowText::ruleValues(quint32 row, quint32 extra, QString &formula,
                                QString &algorithm) const
{
    formula = trimmedValue(row, m_formula).remove(QLatin1Char('@'));
    algorithm = extra == kRuleWithoutAlgorithm ? QString() : trimmedValue(extra - 2, m_algorithm);
}

// Sized as an upper bound: each field's value, all names, and 3 per field for "=", CR and LF.
// Fields whose column has no name, or that lie beyond the names, are left out. For example, names
// "A\t\tB" and row "1\t2\t3" give "A=1\r\nB=3".
QString RoutineRowText::text(quint32 row, quint32 extra) const
{
    const QString line = this->row(row);
    const qsizetype fieldCount = QStringView(line).count(QLatin1Char('\t')) + 1;
    // The name=value lines written straight into text sized for all of them at once.
    QString params(line.size() + m_namesLength + 3 * fieldCount, Qt::Uninitialized);
    QChar *const begin = params.data();
    QChar *out = begin;
    qsizetype start = 0;
    FieldCursor names(m_line);
    for (qsizetype i = 0; i < fieldCount; ++i) {
        const qsizetype tab = FindTab(line, start);
        const qsizetype end = tab < 0 ? line.size() : tab;
        const QStringView name = names.next();
        if (!name.isEmpty()) {
            if (out != begin) {
                *out++ = QLatin1Char('\r');
                *out++ = QLatin1Char('\n');
            }
            out = std::copy(name.begin(), name.end(), out);
            *out++ = QLatin1Char('=');
            out = std::copy(line.begin() + start, line.begin() + end, out);
        }
        start = end + 1;
    }
    params.truncate(out - begin);
    // With a rule, FORMULA and then ALGORITHM become the last lines, even when the column line
    // lacks them.
    if (extra != kNoRule) {
        QString formula;
        QString algorithm;
        ruleValues(row, extra, formula, algorithm);
        ReplaceParamLast(params, u"FORMULA", formula);
        ReplaceParamLast(params, u"ALGORITHM", algorithm);
    }
    return params;
}

// The walk must stay equal to text() without a rule: the same skipped fields, the same CR LF
// placement, and names compared exactly, not without regard to case.
bool RoutineRowText::textEquals(quint32 row, quint32 extra, QStringView other) const
{
    if (extra != kNoRule)
        return text(row, extra) == other;
    // One walk over the row, its names and other, as text() would write each character: a
    // comparison of each short piece on its own costs more than building the text.
    const QString line = this->row(row);
    const char16_t *const o = other.utf16();
    const qsizetype oSize = other.size();
    const char16_t *const l = QStringView(line).utf16();
    const qsizetype lSize = line.size();
    const char16_t *const n = QStringView(m_line).utf16();
    const qsizetype nSize = m_line.size();
    qsizetype at = 0;
    qsizetype li = 0;
    qsizetype ni = 0;
    for (;;) {
        qsizetype nameEnd = ni;
        while (nameEnd < nSize && n[nameEnd] != u'\t')
            ++nameEnd;
        const bool named = nameEnd > ni;
        if (named) {
            if (at != 0) {
                if (oSize - at < 2 || o[at] != u'\r' || o[at + 1] != u'\n')
                    return false;
                at += 2;
            }
            if (oSize - at < nameEnd - ni + 1)
                return false;
            for (qsizetype k = ni; k < nameEnd; ++k)
                if (o[at++] != n[k])
                    return false;
            if (o[at++] != u'=')
                return false;
        }
        // After the last name, ni stays at nSize, so remaining fields count as unnamed and are
        // stepped over as text() skips them.
        ni = nameEnd < nSize ? nameEnd + 1 : nSize;
        for (; li < lSize && l[li] != u'\t'; ++li)
            if (named && (at == oSize || o[at++] != l[li]))
                return false;
        // The row's end ends the walk; the result is true only when other has been used up too.
        if (li >= lSize)
            break;
        ++li;
    }
    return at == oSize;
}

QString RoutineRowText::paramValue(quint32 row, quint32 extra, QStringView name) const
{
    // Names holding "=" or text beyond ASCII need FirstParamValue's exact matching on the built
    // text.
    if (!m_plainNames || !isAscii(name) || name.contains(QLatin1Char('=')))
        return FirstParamValue(text(row, extra), name);
    if (extra != kNoRule) {
        const bool formula = name.compare(QLatin1String("FORMULA"), Qt::CaseInsensitive) == 0;
        if (formula || name.compare(QLatin1String("ALGORITHM"), Qt::CaseInsensitive) == 0) {
            QString f;
            QString a;
            ruleValues(row, extra, f, a);
            return formula ? f : a;
        }
    }
    // Names of ASCII characters compare without regard to case as their upper-case forms do.
    // A walk over many rows asks for one name again and again.
    if (name.compare(m_lastName, Qt::CaseSensitive) != 0) {
        m_lastName = name.toString();
        m_lastPosition = lineColumn(m_lastName).position;
    }
    // With plain names no column has a lead, so the raw, untrimmed field equals what
    // FirstParamValue would find in the built text.
    const qsizetype p = m_lastPosition;
    return p < 0 ? QString() : fieldText(rowView(row), p);
}

// A count of columnCount()+1 means the row holds more fields than columns; the starts then cover
// the first columnCount() fields.
void RoutineRowText::rowFields(quint32 row, RowFields &fields) const
{
    fields.line = rowView(row);
    const LineView &line = fields.line;
    fields.count = line.latin1 ? splitStarts(line.latin1, line.size, m_columnCount, fields.starts)
                               : splitStarts(line.utf16, line.size, m_columnCount, fields.starts);
}

// Computed once and kept in m_routineRuns.
const std::vector<RoutineRowText::RoutineRun> *RoutineRowText::routineRuns() const
{
    if (!m_plainNames)
        return nullptr;
    if (!m_routineRuns.empty())
        return &m_routineRuns;
    auto ruleValue = [](qsizetype column) {
        return column == kFormulaColumn     ? RuleValue::Formula
               : column == kAlgorithmColumn ? RuleValue::Algorithm
                                            : RuleValue::None;
    };
    for (size_t i = 0; i < kSequenceColumns.size(); ++i) {
        const SequenceColumn &c = kSequenceColumns[i];
        if (c.source != ColumnSource::Params)
            continue;
        const qsizetype column = qsizetype(i);
        const qsizetype position =
            lineColumn(QString::fromLatin1(c.name.data(), qsizetype(c.name.size()))).position;
        const RuleValue rule = ruleValue(column);
        // A run grows only for a non-rule column that follows the previous one both in
        // kSequenceColumns and in row position, and whose position is known. For example, columns
        // 3, 4 and 5 at positions 7, 8 and 9 make the run {3, 3, 7}; every column at -1 stands
        // alone.
        if (!m_routineRuns.empty()) {
            RoutineRun &last = m_routineRuns.back();
            if (rule == RuleValue::None && last.rule == RuleValue::None &&
                last.column + last.count == column && last.position >= 0 &&
                position == last.position + last.count) {
                ++last.count;
                continue;
            }
        }
        m_routineRuns.push_back({column, 1, position, rule});
    }
    return &m_routineRuns;
}

} // namespace tev
