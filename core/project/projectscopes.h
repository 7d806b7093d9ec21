#pragma once

// Scope guards of the project's operations (internal to core/project).

#include "core/project/tevproject.h"
#include "platform/dataset/memdataset.h"

#include <QLoggingCategory>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace tev {

Q_DECLARE_LOGGING_CATEGORY(lcProject)

// Sets the update flag for one operation and clears it on every exit. The flag has no nesting
// count: an inner operation clears it for its caller too, as the life cycle expects.
class TTevProject::UpdateScope
{
public:
    explicit UpdateScope(TTevProject &Project)
        : m_project(Project)
    {
        m_project.FUpdating = true;
    }
    ~UpdateScope() { m_project.FUpdating = false; }
    UpdateScope(const UpdateScope &) = delete;
    UpdateScope &operator=(const UpdateScope &) = delete;

private:
    TTevProject &m_project;
};

// Keeps the controls of both datasets quiet for one operation, so that views read the result
// once, when the operation ends.
class TTevProject::DatasetsQuiet
{
public:
    explicit DatasetsQuiet(TTevProject &Project)
        : m_chars(*Project.FCDSChars)
        , m_header(*Project.FCDSProject)
    {}

private:
    DisableControlsGuard m_chars;
    DisableControlsGuard m_header;
};

// The frame of the order and group operations: the characteristic dataset's controls stopped
// and the update flag set; at Restore (or at the end of the scope, after an error) the filter
// text and switch, the routine index and the current record (the first when it is gone) come
// back, TEMPID is null again everywhere, and the flag is cleared. The controls update again when
// the frame goes.
class TTevProject::OrderFrame
{
public:
    explicit OrderFrame(TTevProject &Project);
    ~OrderFrame();
    OrderFrame(const OrderFrame &) = delete;
    OrderFrame &operator=(const OrderFrame &) = delete;

    MemDataSet &chars() { return m_chars; }
    const QString &filter() const { return m_filter; }
    MemDataSet::Bookmark current() const { return m_current; }
    // Marks that TEMPID may hold scratch numbers that an error must clear.
    void usesTempIds() { m_tempIds = true; }
    void Restore();

private:
    TTevProject &m_project;
    MemDataSet &m_chars;
    DisableControlsGuard m_controls;
    QString m_filter;
    bool m_filtered;
    MemDataSet::Bookmark m_current;
    bool m_tempIds = false;
    bool m_restored = false;
};

// What the database held of the project at its last open or save, as far as this client's writes
// replaced it since: the project record and the characteristics as they were before their first
// write since, the keys of the characteristic rows written since, and the master references.
struct TTevProject::StoredCopy
{
    StoredCopy();
    // The project record; empty until the row is first written.
    MemDataSet Header;
    MemDataSet Chars;
    // The characteristic records (bookmarks) whose stored state Chars holds.
    std::unordered_set<MemDataSet::Bookmark> Taken;
    std::set<TCharRowKey> Written;
    // The references, once one was added; whether one was added that they lack.
    std::optional<std::vector<TStoredReference>> References;
    bool ReferencesChanged = false;
    // False when a write replaced rows whose stored state was not known: nothing is written back.
    bool Complete = true;
    // The whole project as another user saved it, read before this client overwrote it: every
    // row is written back.
    bool Whole = false;
};

} // namespace tev
