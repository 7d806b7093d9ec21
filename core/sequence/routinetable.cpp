#include "core/sequence/routinetable.h"

#include "core/lib/fieldroutines.h"
#include "core/lib/numbers.h"
#include "core/lib/textroutines.h"
#include "core/sequence/routinerowtext.h"
#include "core/sequence/sequencecolumns.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"
#include "platform/text/tstringlist.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace tev {

namespace {

QString seqName(const QString &fileName)
{
    return QFileInfo(fileName).completeBaseName();
}

} // namespace

QString FirstParamValue(QStringView Params, QStringView Name)
{
    // A line names Name when its first "=" follows Name's length of characters equal to Name
    // without regard to case (Name itself holds no "="); the length is checked first, as most
    // lines have another name.
    const QChar *chars = Params.data();
    const qsizetype n = Params.size();
    const qsizetype k = Name.size();
    qsizetype start = 0;
    while (start <= n) {
        qsizetype end = start;
        while (end < n && chars[end].unicode() != u'\r')
            ++end;
        if (end - start > k && chars[start + k].unicode() == u'=' &&
            Params.sliced(start, k).compare(Name, Qt::CaseInsensitive) == 0)
            return Params.sliced(start + k + 1, end - start - k - 1).toString();
        start = end + 1;
        if (start < n && chars[start].unicode() == u'\n')
            ++start;
    }
    return {};
}

QString CurrentParamValue(const MemDataSet &Chars, int ParamsIndex, QStringView Name)
{
    const QVariant &stored = Chars.storedValue(ParamsIndex);
    if (IsDeferredText(stored)) {
        const auto &deferred = *static_cast<const DeferredText *>(stored.constData());
        if (const auto *source = dynamic_cast<const RoutineRowText *>(deferred.source.get()))
            return source->paramValue(deferred.row, deferred.extra, Name);
    }
    return FirstParamValue(PlainValue(stored).toString(), Name);
}

void ReadRoutineRows(const QString &RefFileName, const QString &RefProjectName,
                     const std::shared_ptr<const CompactLines> &Lines, RoutineTarget &Target)
{
    MemDataSet &ds = Target.chars;
    auto field = [&](const char *name) -> Field & { return ds.fieldByName(QLatin1String(name)); };
    Field &fProjectId = field("PROJECTID");
    Field &fGroupId = field("GROUPID");
    Field &fCharId = field("CHARID");
    Field &fProjectName = field("PROJECTNAME");
    Field &fGroupName = field("GROUPNAME");
    Field &fFeature = field("FEATURE");
    Field &fLabel = field("LABEL");
    Field &fCharType = field("CHARTYPE");
    Field &fImage = field("IMAGE");
    Field &fImageX = field("IMAGEX");
    Field &fImageY = field("IMAGEY");
    Field &fDecimals = field("DECIMALS");
    Field &fRefFileName = field("REF_FILENAME");
    Field &fRefProjectName = field("REF_PROJECTNAME");
    Field &fRefGroupName = field("REF_GROUPNAME");
    Field &fActive = field("ACTIVE");
    Field &fState = field("STATE");
    Field &fSeqName = field("SEQNAME");
    constexpr size_t kFloatColumns = 5;
    const std::pair<const char *, Field *> floats[kFloatColumns] = {
        {"NOM_VALUE", &field("NOMINAL")}, {"MIN_VALUE", &field("LSL")},
        {"MAX_VALUE", &field("USL")},     {"RMIN_VALUE", &field("LREAS")},
        {"RMAX_VALUE", &field("UREAS")},
    };
    const QString refSeqName = seqName(RefFileName);
    const bool hasRefProject = !RefProjectName.isEmpty();

    // The group list is searched through a table of its case-folded names, so that a routine of
    // many groups does not cost a list search per row; new names still go through the list.
    QHash<QString, int> groups;
    for (int i = Target.groups.Count() - 1; i >= 0; --i)
        groups.insert(Target.groups.Strings(i).toCaseFolded(), i);
    auto groupIndex = [&](const QString &name) {
        const QString key = name.toCaseFolded();
        const auto it = groups.constFind(key);
        if (it != groups.cend())
            return *it;
        // The table holds every listed name, so a name it misses is new to a list that compares
        // without regard to case and keeps its order: it is appended without a list search.
        const int index = Target.groups.Sorted() || Target.groups.CaseSensitive()
                              ? AddDistinctStringListItem(Target.groups, name)
                              : Target.groups.Add(name);
        groups.insert(key, index);
        return index;
    };

    // Values that many rows share (groups, feature types, pictures, point names) are kept once;
    // a routine of unique values stops adding them after a few thousand.
    QSet<QString> shared;
    auto share = [&shared](const QString &value) {
        if (value.isEmpty())
            return value;
        const auto it = shared.constFind(value);
        if (it != shared.cend())
            return *it;
        if (shared.size() < 4096)
            shared.insert(value);
        return value;
    };

    std::shared_ptr<RoutineRowText> columns;
    // Where the values the reader takes stand, found once in the column line.
    using LineColumn = RoutineRowText::LineColumn;
    struct Positions
    {
        LineColumn label, groupName, image, col, row, pointName, feature, decimals, formula;
        LineColumn numbers[kFloatColumns];
    } at{};
    qsizetype labelPos = -1;
    std::vector<QStringView> fields;
    const int paramsIndex = ds.fieldIndex(QStringLiteral("PARAMS"));
    // The row whose algorithm the "@" rule gives; none before the first row with its own.
    std::optional<quint32> algorithmRow;

    for (qsizetype lineNo = 0; lineNo < Lines->count(); ++lineNo) {
        QString line = Lines->line(lineNo);
        if (line.startsWith(QLatin1Char('$')))
            continue;
        const qsizetype length = line.size();
        if (line.contains(QLatin1Char('&'))) {
            line.replace(QLatin1String(";&"), QLatin1String("&"));
            line.replace(QLatin1String("&;"), QLatin1String("&"));
        }
        // The replacements only ever shorten a line.
        const bool replaced = line.size() != length;
        if (!columns) {
            if (QStringView(line).count(QLatin1Char('\t')) >= 4) {
                columns = std::make_shared<RoutineRowText>(line, Lines);
                labelPos = columns->position(u"LABEL");
                at.label = columns->lineColumn(u"LABEL");
                at.groupName = columns->lineColumn(u"GROUPNAME");
                at.image = columns->lineColumn(u"BMP_IMAGE");
                at.col = columns->lineColumn(u"BMP_COL");
                at.row = columns->lineColumn(u"BMP_ROW");
                at.pointName = columns->lineColumn(u"POINTNAME");
                at.feature = columns->lineColumn(u"FEATURE");
                at.decimals = columns->lineColumn(u"NDECIMALS");
                at.formula = columns->lineColumn(u"FORMULA");
                for (size_t i = 0; i < kFloatColumns; ++i)
                    at.numbers[i] = columns->lineColumn(QString::fromLatin1(floats[i].first));
            }
            continue;
        }
        const qsizetype fieldCount = SplitFields(line, columns->columnCount(), fields);
        if (fieldCount < 5)
            continue;
        auto lineError = [&](const QString &what) {
            return Error(QStringLiteral("Line %1: %2").arg(lineNo + 1).arg(what));
        };
        if (labelPos < 0)
            throw lineError(QStringLiteral("the column line has no LABEL column"));
        if (labelPos >= fieldCount)
            throw lineError(QStringLiteral("the row has %1 fields, too few to hold the LABEL "
                                           "column (column %2)")
                                .arg(fieldCount)
                                .arg(labelPos + 1));
        if (TrimText(fields[size_t(labelPos)].toString()).isEmpty())
            continue;
        if (fieldCount > columns->columnCount())
            throw lineError(QStringLiteral("the row has %1 fields, the column line only %2")
                                .arg(fieldCount)
                                .arg(columns->columnCount()));

        // The value of the row's first name=value line of a name, trimmed.
        auto rowValue = [&](const LineColumn &column) {
            return RoutineRowText::lineValue(fields, fieldCount, column);
        };

        const QString label = rowValue(at.label);
        try {
            if (ds.locate(QStringLiteral("REF_FILENAME;LABEL"), {RefFileName, label})) {
                ds.edit();
            } else {
                ds.append();
                ++Target.lastId;
                fProjectId.setAsInteger(Target.projectId);
                fCharId.setAsInteger(Target.lastId);
                fLabel.setAsString(label);
                const QString groupName = share(rowValue(at.groupName));
                if (hasRefProject)
                    fRefGroupName.setAsString(groupName);
                fGroupName.setAsString(groupName);
                fImage.setAsString(share(rowValue(at.image)));
                fImageX.setAsInteger(StrToIntDef(rowValue(at.col), -1));
                fImageY.setAsInteger(StrToIntDef(rowValue(at.row), -1));
                fActive.setAsInteger(1);
                fState.setAsInteger(8);
            }
            fProjectName.setAsString(Target.projectName);
            fGroupId.setAsInteger(1 + groupIndex(fGroupName.asString()));
            fFeature.setAsString(share(rowValue(at.pointName)));
            fCharType.setAsString(share(rowValue(at.feature)));
            const int decimals = StrToIntDef(rowValue(at.decimals), 2);
            fDecimals.setAsInteger(decimals);
            for (size_t i = 0; i < kFloatColumns; ++i)
                SetFieldDouble(floats[i].second,
                               StrToDouble(rowValue(at.numbers[i]), decimals, true));
            fRefFileName.setAsString(RefFileName);
            fSeqName.setAsString(refSeqName);
            if (hasRefProject)
                fRefProjectName.setAsString(RefProjectName);

            // PARAMS is the row itself; its text is built when it is read. The "@" rule: a
            // formula marked with "@" takes the algorithm of the last row that had its own.
            const quint32 row = replaced ? columns->addRow(line) : columns->addLine(lineNo);
            quint32 rule = RoutineRowText::kNoRule;
            if (rowValue(at.formula).contains(QLatin1Char('@')))
                rule = algorithmRow ? RoutineRowText::ruleWithAlgorithmOf(*algorithmRow)
                                    : RoutineRowText::kRuleWithoutAlgorithm;
            else
                algorithmRow = row;
            ds.setCurrentDeferred(paramsIndex, DeferredText{columns, row, rule});
            ds.post();
        } catch (const Error &e) {
            ds.cancel();
            throw lineError(QStringLiteral("characteristic \"%1\": %2").arg(label, e.message()));
        }
    }
}

} // namespace tev
