#include "core/db/fieldmerge.h"

#include "core/lib/fieldroutines.h"
#include "platform/dataset/dataset.h"

#include <QStringList>
#include <cmath>

namespace tev {

FieldMerge::FieldMerge(const DataSet &Src, DataSet &Dst, const QString &IgnoreFields)
    : m_dst(Dst)
{
    const QStringList ignore = IgnoreFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < Src.fieldCount(); ++i) {
        const Field &f = Src.field(i);
        if (ignore.contains(f.fieldName(), Qt::CaseInsensitive))
            continue;
        if (Field *d = Dst.findField(f.fieldName()))
            m_pairs.push_back({&f, d});
    }
    m_state = Dst.findField(QStringLiteral("STATE"));
    if (!m_state)
        m_state = Dst.findField(QStringLiteral("TEMPSTATE"));
}

bool FieldMerge::Equal(const Pair &p, int Decimals)
{
    if (p.dst->isFloat()) {
        // Each value read once, as isNull and asFloat read it: a read makes a variant.
        const QVariant dv = p.dst->value();
        const QVariant sv = p.src->value();
        // NULL is NaN and equals nothing, not even another NULL.
        if (!dv.isValid() || !sv.isValid())
            return false;
        const double a = dv.toDouble();
        const double b = p.src->isFloat() || p.src->dataType() == FieldType::Integer
                             ? sv.toDouble()
                             : p.src->asFloat();
        // The same finite number rounds alike; only others need rounding to compare.
        if (a == b && std::isfinite(a))
            return true;
        const double ra = GetFieldDouble(p.dst, Decimals);
        const double rb = GetFieldDouble(p.src, Decimals);
        return !std::isnan(ra) && !std::isnan(rb) && ra == rb;
    }
    const QVariant fv = p.src->value();
    if (p.dst->valueEquals(fv))
        return true;
    const QVariant dv = p.dst->value();
    return (!fv.isValid() && !dv.isValid()) || fv == dv || p.src->asString() == p.dst->asString();
}

void FieldMerge::Merge(int Bit, int &Bits, int Decimals) const
{
    int local = 0;
    for (const Pair &p : m_pairs) {
        if (!Equal(p, Decimals)) {
            p.dst->setValue(p.src->value());
            local |= Bit;
        }
    }
    if (m_state)
        m_state->setAsInteger(local);
    Bits |= local;
}

void FieldMerge::MergeRecord(int Bit, int &Bits, int Decimals) const
{
    // The values are compared in place first: a record that would take only what it holds is
    // not edited.
    m_differ.clear();
    bool changes = false;
    for (const Pair &p : m_pairs) {
        if (Equal(p, Decimals))
            continue;
        m_differ.push_back(&p);
        // A NULL float over a NULL one is written again but leaves the value as it is.
        changes = changes || !p.dst->isFloat() || !p.dst->isNull() || !p.src->isNull();
    }
    const int local = m_differ.empty() ? 0 : Bit;
    Bits |= local;
    if (m_state && (m_state->isNull() || m_state->asInteger() != local))
        changes = true;
    if (!changes)
        return;
    m_dst.edit();
    for (const Pair *p : m_differ)
        p->dst->setValue(p->src->value());
    if (m_state)
        m_state->setAsInteger(local);
    m_dst.post();
}

FieldCopy::FieldCopy(const DataSet &Src, DataSet &Dst)
{
    for (int i = 0; i < Dst.fieldCount(); ++i) {
        Field &dest = Dst.field(i);
        if (const Field *source = Src.findField(dest.fieldName()))
            m_pairs.emplace_back(source, &dest);
    }
}

void FieldCopy::Copy() const
{
    for (const auto &[source, dest] : m_pairs)
        dest->setValue(source->value());
}

} // namespace tev
