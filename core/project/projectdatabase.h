#pragma once

#include "core/project/storedstamp.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tev {

class DataSet;
class MemDataSet;

enum class TTevDBUpdateMode { dbumNone, dbumSaveHeader, dbumSaveChars, dbumSaveAll };

// Merges a stored project into the project and characteristic datasets, as ReadProject does
// (Stamp receives its stamp); false when the project is not stored.
using TStoredProjectReader =
    std::function<bool(MemDataSet &CDSHeader, MemDataSet &CDSChars, TStoredStamp *Stamp)>;
// Called by a propagation for each depending project once its rows are written, inside the
// propagation's transaction: the project's file name (empty when its row is gone) and a reader
// of its stored rows as they stand now, which reads nothing from the database again.
using TDependingProjectFunc =
    std::function<void(const QString &FileName, const TStoredProjectReader &Read)>;

// The key of a stored characteristic row within its project.
struct TCharRowKey
{
    int CharId = 0;
    QString Label;
    bool operator==(const TCharRowKey &) const = default;
    bool operator<(const TCharRowKey &Other) const
    {
        return CharId != Other.CharId ? CharId < Other.CharId : Label < Other.Label;
    }
};

// What a write of a project's changes stores of its characteristic rows: the stored rows it
// removes first, then a new row for each record (bookmarks of the characteristic dataset).
struct TCharRowChanges
{
    std::vector<TCharRowKey> Removed;
    std::vector<quint64> Stored;
};

// A master reference of a project as stored (REFPROJECTS).
struct TStoredReference
{
    int SubId = 0;
    QString RefFileName;
    QString RefProjectName;
};

// What the database held of a project at its last open or save, to be written back: the project
// record then (none leaves the row), the rows written since (removed first; AllRows removes every
// row of the project), the rows then, and the master references then (none leaves them).
struct TStoredRestore
{
    MemDataSet *Header = nullptr;
    std::vector<TCharRowKey> Removed;
    bool AllRows = false;
    MemDataSet *Chars = nullptr;
    const std::vector<TStoredReference> *References = nullptr;
};

// What the project model needs of the database module (TTevDataModule). The model holds this
// seam, not the module, so that it is built and tested without a database: the database module
// implements it, and tests use a double that records the calls. Names and arguments are the
// module's; file names are relative to the sequence root.
//
// Stamp (optional): ReadProject leaves in it what it read; a write checks it against the stored
// project first and throws StaleWriteError, storing nothing, when another client wrote the project
// since; after the write it holds the new stamp. Without it, nothing is checked.
class ProjectDatabase
{
public:
    virtual ~ProjectDatabase() = default;

    // The new PROJECTID, or -1 when a project with that file name exists.
    virtual int CreateProject(const QString &FileName, const QString &ProjectName, int FileType,
                              const QString &Params) = 0;
    virtual void DeleteProject(const QString &FileName, TStoredStamp *Stamp = nullptr) = 0;
    // True when the project is in the database; its header and characteristics merged in.
    virtual bool ReadProject(const QString &FileName, MemDataSet &CDSHeader, MemDataSet &CDSChars,
                             TStoredStamp *Stamp = nullptr) = 0;
    virtual void WriteProject(const QString &FileName, MemDataSet &CDSHeader, MemDataSet &CDSChars,
                              TTevDBUpdateMode UpdateMode, TStoredStamp *Stamp = nullptr) = 0;
    // Writes the project row and, of the characteristic rows, only the changes given, in one
    // transaction; the rows of the other records are as the last write of them left them.
    virtual void WriteProjectChanges(const QString &FileName, MemDataSet &CDSHeader,
                                     MemDataSet &CDSChars, const TCharRowChanges &Changes,
                                     TStoredStamp *Stamp = nullptr) = 0;
    // Writes back what the project held, in one transaction.
    virtual void RestoreProject(const QString &FileName, const TStoredRestore &Restore,
                                TStoredStamp *Stamp = nullptr) = 0;
    virtual int WriteProjectHeader(const QString &FileName, MemDataSet &CDSHeader,
                                   TStoredStamp *Stamp = nullptr) = 0;
    virtual void WriteProjectChars(int ProjectId, MemDataSet &CDSChars,
                                   TStoredStamp *Stamp = nullptr) = 0;
    virtual void UpdateChar(int ProjectId, MemDataSet &CDSChars, TStoredStamp *Stamp = nullptr) = 0;
    virtual QString GetProjectFileName(int ProjectId) = 0;
    // An open result set of FILENAME values, or nullptr on error.
    virtual std::unique_ptr<DataSet> FindProjects(const QString &FileFilter) = 0;

    // Master references.
    virtual void AddRefProject(int ProjectId, const QString &RefFileName,
                               const QString &RefProjectName) = 0;
    virtual void RemoveRefProject(int ProjectId, const QString &RefFileName) = 0;
    virtual bool ExistsReference(int ProjectId, const QString &RefFileName) = 0;
    virtual void GetRefProjects(int ProjectId, QStringList &List) = 0;
    // The project's references as stored, in SUBID order.
    virtual void GetReferences(int ProjectId, std::vector<TStoredReference> &List) = 0;
    virtual void GetDependingProjects(const QString &FileName, QStringList &List) = 0;
    // Carries the master into every depending project, in one transaction; Dependent (when
    // given) is called for each of them in turn, and a failure in it undoes the propagation.
    // BeforeCommit (when given) runs last before the commit; a failure in it undoes it too.
    virtual void UpdateDependingProjects(const QString &FileName, MemDataSet &CDSChars,
                                         bool SaveAll, const TDependingProjectFunc &Dependent = {},
                                         const std::function<void()> &BeforeCommit = {}) = 0;
};

} // namespace tev
