/*
 * Installs validation on the characteristic data set so that posting a value with a tab or line
 * break, which a sequence file row cannot hold, throws an Error. GuardCharRowTexts walks
 * kSequenceColumns: the String fields of Text columns get CheckText, and the PARAMS field gets
 * CheckParams, which checks only the values of lines whose name, uppercased, is a Params column.
 * Each check runs only while Active() returns true at validation time. Values that are not a plain
 * QString are passed over.
 */
#include "core/project/charrowtexts.h"

#include "core/sequence/rowtextbreaks.h"
#include "core/sequence/sequencecolumns.h"
#include "platform/dataset/deferredtext.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"

#include <QSet>

namespace tev {

namespace {

QString FieldTitle(const Field &field)
{
    const QString title = QStringLiteral("Field '%1'").arg(field.fieldName());
    // For example, field DESC labelled "Description" gives "Field 'DESC' (column Description)";
    // with label DESC it gives just "Field 'DESC'".
    return field.displayLabel() == field.fieldName()
               ? title
               : title + QStringLiteral(" (column %1)").arg(field.displayLabel());
}

[[noreturn]] void Refuse(const Field &field, QChar breaking, const QString &where)
{
    throw Error(QStringLiteral("%1 cannot hold %2%3: a sequence file keeps a characteristic's "
                               "values in one line, separated by tabs.")
                    .arg(FieldTitle(field), RowBreakingCharacterName(breaking), where));
}

// The text of a value that is not deferred: deferred text is a row read from a file, split at
// its tabs and line breaks already.
const QString *PlainText(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return nullptr;
    return static_cast<const QString *>(value.constData());
}

void CheckText(const Field &field, const QVariant &value)
{
    if (const QString *text = PlainText(value))
        if (const QChar breaking = RowBreakingCharacter(*text); !breaking.isNull())
            Refuse(field, breaking, QString());
}

// The values of the name=value lines (split at CR LF, as the writer splits them) that a routine
// column is written from.
void CheckParams(const Field &field, const QVariant &value)
{
    // Built once, on first use. Line names are uppercased before the lookup, so "abc=1" is looked
    // up as ABC.
    static const QSet<QString> columns = [] {
        QSet<QString> names;
        for (const SequenceColumn &c : kSequenceColumns)
            if (c.source == ColumnSource::Params)
                names.insert(QString::fromLatin1(c.name.data(), qsizetype(c.name.size())));
        return names;
    }();
    const QString *text = PlainText(value);
    if (!text)
        return;
    for (const QStringView line : QStringView(*text).split(QStringLiteral("\r\n"))) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' has no value to check.
        if (eq < 0)
            continue;
        const QString name = line.left(eq).toString().toUpper();
        if (!columns.contains(name))
            continue;
        // Only the text after the first '=' is checked, never the name before it.
        if (const QChar breaking = RowBreakingCharacter(line.sliced(eq + 1)); !breaking.isNull())
            Refuse(field, breaking, QStringLiteral(" in its value of %1").arg(name));
    }
}

} // namespace

void GuardCharRowTexts(MemDataSet &Chars, std::function<bool()> Active)
{
    // Active is called at each validation rather than once here, so an owner can switch the checks
    // on and off later.
    const auto guarded = [Active](void (*check)(const Field &, const QVariant &)) {
        return [Active, check](const Field &field, const QVariant &value) {
            if (Active())
                check(field, value);
        };
    };
    for (const SequenceColumn &c : kSequenceColumns) {
        if (c.source != ColumnSource::Text)
            continue;
        Field &field =
            Chars.fieldByName(QString::fromLatin1(c.field.data(), qsizetype(c.field.size())));
        // Only String fields get the check; a Text column held in a field of another type is left
        // unguarded.
        if (field.dataType() == FieldType::String)
            field.setOnValidate(guarded(CheckText));
    }
    Chars.fieldByName(QStringLiteral("PARAMS")).setOnValidate(guarded(CheckParams));
}

} // namespace tev
