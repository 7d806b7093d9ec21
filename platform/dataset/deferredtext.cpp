/*
 * Provides the default text comparison for deferred-text sources and turns a QVariant holding
 * deferred text into ordinary text.
 */
#include "platform/dataset/deferredtext.h"

namespace tev {

DeferredTextSource::~DeferredTextSource() = default;

bool DeferredTextSource::textEquals(quint32 row, quint32 extra, QStringView other) const
{
    return text(row, extra) == other;
}

bool IsDeferredText(const QVariant &value)
{
    static const int id = qMetaTypeId<DeferredText>();
    return value.userType() == id;
}

QVariant PlainValue(const QVariant &value)
{
    if (!IsDeferredText(value))
        return value;
    const QString text = static_cast<const DeferredText *>(value.constData())->text();
    // An empty built text becomes null, in line with text fields storing empty text as null.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace tev
