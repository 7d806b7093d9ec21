/*
 * Puts a TTevDataModule behind the ProjectDatabase interface so a test can see which stores a
 * project makes. Each method that changes stored data first appends one line, its name and key
 * arguments, to writes, then forwards the call with its arguments. Reading methods forward without
 * recording. The module is held by reference and must outlive this object.
 */
#pragma once

#include "core/db/tevdatamodule.h"
#include "platform/dataset/dataset.h"

#include <QStringList>

namespace tev::test {

// The real database module behind the project's seam, recording every call that writes.
class RecordingDatabase : public ProjectDatabase
{
public:
    // Each call goes to the module passed in, so what the project stores is what the test later
    // reads from that module.
    explicit RecordingDatabase(TTevDataModule &data)
        : m_data(data)
    {}

    // One entry per writing call, in call order. Entries are added before forwarding, so a call
    // that fails inside the module is still listed.
    QStringList writes;

    int CreateProject(const QString &FileName, const QString &ProjectName, int FileType,
                      const QString &Params) override
    {
        writes << "CreateProject " + FileName;
        return m_data.CreateProject(FileName, ProjectName, FileType, Params);
    }
    void DeleteProject(const QString &FileName, TStoredStamp *Stamp) override
    {
        writes << "DeleteProject " + FileName;
        m_data.DeleteProject(FileName, Stamp);
    }
    bool ReadProject(const QString &FileName, MemDataSet &CDSHeader, MemDataSet &CDSChars,
                     TStoredStamp *Stamp) override
    {
        return m_data.ReadProject(FileName, CDSHeader, CDSChars, Stamp);
    }
    void WriteProject(const QString &FileName, MemDataSet &CDSHeader, MemDataSet &CDSChars,
                      TTevDBUpdateMode UpdateMode, TStoredStamp *Stamp) override
    {
        writes << "WriteProject " + FileName;
        m_data.WriteProject(FileName, CDSHeader, CDSChars, UpdateMode, Stamp);
    }
    void WriteProjectChanges(const QString &FileName, MemDataSet &CDSHeader, MemDataSet &CDSChars,
                             const TCharRowChanges &Changes, TStoredStamp *Stamp) override
    {
        // Only the numbers of removed and stored rows are recorded, not which rows, so two change
        // sets of equal sizes read alike.
        writes << QStringLiteral("WriteProjectChanges %1 %2 %3")
                      .arg(FileName)
                      .arg(Changes.Removed.size())
                      .arg(Changes.Stored.size());
        m_data.WriteProjectChanges(FileName, CDSHeader, CDSChars, Changes, Stamp);
    }
    void RestoreProject(const QString &FileName, const TStoredRestore &Restore,
                        TStoredStamp *Stamp) override
    {
        writes << "RestoreProject " + FileName;
        m_data.RestoreProject(FileName, Restore, Stamp);
    }
    int WriteProjectHeader(const QString &FileName, MemDataSet &CDSHeader,
                           TStoredStamp *Stamp) override
    {
        writes << "WriteProjectHeader " + FileName;
        return m_data.WriteProjectHeader(FileName, CDSHeader, Stamp);
    }
    void WriteProjectChars(int ProjectId, MemDataSet &CDSChars, TStoredStamp *Stamp) override
    {
        // This entry carries the project id, since the method gets no file name.
        writes << QStringLiteral("WriteProjectChars %1").arg(ProjectId);
        m_data.WriteProjectChars(ProjectId, CDSChars, Stamp);
    }
    void UpdateChar(int ProjectId, MemDataSet &CDSChars, TStoredStamp *Stamp) override
    {
        writes << QStringLiteral("UpdateChar %1").arg(ProjectId);
        m_data.UpdateChar(ProjectId, CDSChars, Stamp);
    }
    QString GetProjectFileName(int ProjectId) override
    {
        return m_data.GetProjectFileName(ProjectId);
    }
    std::unique_ptr<DataSet> FindProjects(const QString &FileFilter) override
    {
        return m_data.FindProjects(FileFilter);
    }
    void AddRefProject(int ProjectId, const QString &RefFileName,
                       const QString &RefProjectName) override
    {
        writes << QStringLiteral("AddRefProject %1 %2").arg(ProjectId).arg(RefFileName);
        m_data.AddRefProject(ProjectId, RefFileName, RefProjectName);
    }
    void RemoveRefProject(int ProjectId, const QString &RefFileName) override
    {
        writes << QStringLiteral("RemoveRefProject %1 %2").arg(ProjectId).arg(RefFileName);
        m_data.RemoveRefProject(ProjectId, RefFileName);
    }
    bool ExistsReference(int ProjectId, const QString &RefFileName) override
    {
        return m_data.ExistsReference(ProjectId, RefFileName);
    }
    void GetRefProjects(int ProjectId, QStringList &List) override
    {
        m_data.GetRefProjects(ProjectId, List);
    }
    void GetReferences(int ProjectId, std::vector<TStoredReference> &List) override
    {
        m_data.GetReferences(ProjectId, List);
    }
    void GetDependingProjects(const QString &FileName, QStringList &List) override
    {
        m_data.GetDependingProjects(FileName, List);
    }
    // Default arguments on a virtual override are chosen by the static type of the call, so calls
    // through a ProjectDatabase reference take the base class's defaults, not these.
    void UpdateDependingProjects(const QString &FileName, MemDataSet &CDSChars, bool SaveAll,
                                 const TDependingProjectFunc &Dependent = {},
                                 const std::function<void()> &BeforeCommit = {}) override
    {
        // SaveAll and both callbacks are passed on but not recorded.
        writes << "UpdateDependingProjects " + FileName;
        m_data.UpdateDependingProjects(FileName, CDSChars, SaveAll, Dependent, BeforeCommit);
    }

private:
    // Non-owning; the module is never deleted here.
    TTevDataModule &m_data;
};

} // namespace tev::test
