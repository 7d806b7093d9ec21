/*
 * A ProjectDatabase for tests that stores nothing. Each project-writing method appends one line to
 * calls, naming the method with its file name or project id and, where given, the update mode or
 * the counts of removed and stored rows. A test then compares that list with the calls it expects.
 * Lookup and reference methods do nothing and report nothing found.
 */
#pragma once

#include "core/project/projectdatabase.h"
#include "platform/dataset/dataset.h"

#include <QStringList>

namespace tev::test {

// Stands in for the database module: records the calls the project makes.
class FakeProjectDatabase : public ProjectDatabase
{
public:
    // One entry per recorded call, in call order; tests clear it after setup so only the calls of
    // the step under test remain.
    QStringList calls;

    int CreateProject(const QString &FileName, const QString &, int, const QString &) override
    {
        calls << "CreateProject " + FileName;
        // A fixed id of 1, the same for every file.
        return 1;
    }
    void DeleteProject(const QString &FileName, TStoredStamp *) override
    {
        calls << "DeleteProject " + FileName;
    }
    bool ReadProject(const QString &FileName, MemDataSet &, MemDataSet &, TStoredStamp *) override
    {
        calls << "ReadProject " + FileName;
        // Reports the project as not read and leaves both data sets untouched.
        return false;
    }
    void WriteProject(const QString &FileName, MemDataSet &, MemDataSet &,
                      TTevDBUpdateMode UpdateMode, TStoredStamp *) override
    {
        // The mode is written as its integer, so a write of Sub/W.seq in mode 3 reads
        // "WriteProject Sub/W.seq 3".
        calls << QStringLiteral("WriteProject %1 %2").arg(FileName).arg(int(UpdateMode));
    }
    void WriteProjectChanges(const QString &FileName, MemDataSet &, MemDataSet &,
                             const TCharRowChanges &Changes, TStoredStamp *) override
    {
        // Only the sizes of the removed and stored lists are kept, not their rows.
        calls << QStringLiteral("WriteProjectChanges %1 %2 %3")
                     .arg(FileName)
                     .arg(Changes.Removed.size())
                     .arg(Changes.Stored.size());
    }
    void RestoreProject(const QString &FileName, const TStoredRestore &, TStoredStamp *) override
    {
        calls << "RestoreProject " + FileName;
    }
    int WriteProjectHeader(const QString &FileName, MemDataSet &, TStoredStamp *) override
    {
        calls << "WriteProjectHeader " + FileName;
        return 1;
    }
    void WriteProjectChars(int ProjectId, MemDataSet &, TStoredStamp *) override
    {
        calls << QStringLiteral("WriteProjectChars %1").arg(ProjectId);
    }
    void UpdateChar(int ProjectId, MemDataSet &, TStoredStamp *) override
    {
        calls << QStringLiteral("UpdateChar %1").arg(ProjectId);
    }
    QString GetProjectFileName(int) override { return {}; }
    std::unique_ptr<DataSet> FindProjects(const QString &) override { return nullptr; }
    void AddRefProject(int, const QString &, const QString &) override {}
    void RemoveRefProject(int, const QString &) override {}
    bool ExistsReference(int, const QString &) override { return false; }
    void GetRefProjects(int, QStringList &) override {}
    void GetReferences(int, std::vector<TStoredReference> &) override {}
    void GetDependingProjects(const QString &, QStringList &) override {}
    void UpdateDependingProjects(const QString &, MemDataSet &, bool,
                                 const TDependingProjectFunc & = {},
                                 const std::function<void()> & = {}) override
    {}
};

} // namespace tev::test
