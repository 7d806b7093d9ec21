// The tracked changes of MemDataSet: which records changed since a store last wrote them, with
// their values as it wrote them. Every change of a record's values passes one of the hooks below.

#include "platform/dataset/memdataset.h"
#include "platform/dataset/memdatasetrecord.h"

namespace tev {

void MemDataSet::setTrackChanges(bool on)
{
    m_tracking = on;
    m_tracked.clear();
    // What changed before is not known.
    m_trackedAll = on;
}

std::vector<MemDataSet::TrackedChange> MemDataSet::trackedChanges() const
{
    std::vector<TrackedChange> result;
    result.reserve(m_tracked.size());
    for (const auto &[id, tracked] : m_tracked)
        result.push_back({id, tracked->inserted, tracked->deleted});
    return result;
}

std::vector<QVariant> MemDataSet::valuesBeforeChange(Bookmark id) const
{
    const auto it = m_tracked.find(id);
    if (it == m_tracked.end() || !it->second->before)
        return {};
    return it->second->before->toVector();
}

void MemDataSet::forgetTrackedChange(Bookmark id)
{
    m_tracked.erase(id);
}

void MemDataSet::clearTrackedChanges()
{
    m_tracked.clear();
    m_trackedAll = false;
}

void MemDataSet::trackInsert(Bookmark id)
{
    if (!m_tracking || m_trackedAll)
        return;
    auto tracked = std::make_unique<TrackedRecord>();
    tracked->inserted = true;
    m_tracked.insert_or_assign(id, std::move(tracked));
}

void MemDataSet::trackEdit(const Record &record)
{
    if (!m_tracking || m_trackedAll || m_tracked.contains(record.id))
        return;
    auto tracked = std::make_unique<TrackedRecord>();
    tracked->before = record.values;
    m_tracked.emplace(record.id, std::move(tracked));
}

void MemDataSet::trackDelete(const Record &record)
{
    if (!m_tracking || m_trackedAll)
        return;
    const auto it = m_tracked.find(record.id);
    if (it == m_tracked.end()) {
        auto tracked = std::make_unique<TrackedRecord>();
        tracked->deleted = true;
        tracked->before = record.values;
        m_tracked.emplace(record.id, std::move(tracked));
    } else if (it->second->inserted) {
        // New since and gone again: nothing of it was ever stored.
        m_tracked.erase(it);
    } else {
        it->second->deleted = true;
    }
}

void MemDataSet::trackUndelete(Bookmark id)
{
    if (!m_tracking || m_trackedAll)
        return;
    const auto it = m_tracked.find(id);
    if (it == m_tracked.end())
        trackInsert(id); // its deletion was stored: it is new again
    else
        it->second->deleted = false;
}

void MemDataSet::trackAll()
{
    if (!m_tracking)
        return;
    m_tracked.clear();
    m_trackedAll = true;
}

} // namespace tev
