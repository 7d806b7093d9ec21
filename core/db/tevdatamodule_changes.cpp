// The data module's writes of part of a project: the project row with only the characteristic
// rows that changed since the last write, and a project written back as it was stored at its last
// open or save (the user's "No" to saving), with its master references.

#include "core/db/tevdatamodule.h"

#include "core/db/worksession.h"
#include "platform/dataset/memdataset.h"

#include <QSqlQuery>
#include <optional>

namespace tev {

namespace {

// Joins the lines with newlines, so each statement below is one multi-line string; {"delete from
// X", "where A = ?"} gives "delete from X\nwhere A = ?".
QString Lines(std::initializer_list<QString> lines)
{
    return QStringList(lines).join(QLatin1Char('\n'));
}

// The markers are positional: DeleteCharRows binds them by index 0, 1 and 2 as PROJECTID, CHARID
// and LABEL, and a row is deleted only when all three match.
const QString DeleteCharRowSql = Lines(
    {"delete from CHARACTERISTICS", "where PROJECTID = ?", "  and CHARID = ?", "  and LABEL = ?"});
const QString DeleteProjectCharsSql =
    Lines({"delete from CHARACTERISTICS", "where PROJECTID = :PROJECTID"});
const QString SelectProjectId =
    Lines({"select PROJECTID", "from PROJECTS", "where FILENAME = :FILENAME"});
const QString SelectReferences =
    Lines({"select SUBID, REF_FILENAME, REF_PROJECTNAME", "from REFPROJECTS",
           "where PROJECTID = :PROJECTID", "order by SUBID"});
const QString DeleteReferences = Lines({"delete from REFPROJECTS", "where PROJECTID = :PROJECTID"});
const QString InsertReference =
    Lines({"insert into REFPROJECTS", "  (PROJECTID, SUBID, REF_FILENAME, REF_PROJECTNAME)",
           "values", "  (:PROJECTID, :SUBID, :REF_FILENAME, :REF_PROJECTNAME)"});

} // namespace

void TTevDataModule::WriteProjectChanges(const QString &FileName, MemDataSet &CDSHeader,
                                         MemDataSet &CDSChars, const TCharRowChanges &Changes,
                                         TStoredStamp *Stamp)
{
    // The id is 0 because WriteProjectRows takes it from the header row it writes for FileName;
    // Changes limits the characteristic rows written to those removed and stored.
    WriteProjectRows(&FileName, &CDSHeader, 0, CDSChars, &Changes, Stamp);
}

void TTevDataModule::WriteCharChanges(SqlSession &session, int ProjectId, MemDataSet &CDSChars,
                                      const TCharRowChanges &Changes, std::vector<quint64> &toMark)
{
    // With nothing removed or stored, the project row is not locked and no characteristic row is
    // touched.
    if (Changes.Removed.empty() && Changes.Stored.empty())
        return;
    // A header that did not change leaves its row alone; the rows below must not.
    LockProjectRow(session, ProjectId);
    // Deletes run before inserts, so a key that is both removed and stored ends up as the stored
    // row.
    DeleteCharRows(session, ProjectId, Changes.Removed);
    if (!Changes.Stored.empty())
        InsertProjectChars(session, ProjectId, CDSChars, toMark, &Changes.Stored);
}

void TTevDataModule::DeleteCharRows(SqlSession &session, int ProjectId,
                                    const std::vector<TCharRowKey> &keys)
{
    if (keys.empty())
        return;
    // Prepared once and bound again for each key; the trace callback is called once per row,
    // before its execute.
    PreparedSql &remove = session.prepared(DeleteCharRowSql);
    for (const TCharRowKey &key : keys) {
        if (FSqlTrace)
            FSqlTrace(DeleteCharRowSql);
        remove.bind(0, ProjectId, FieldType::Integer);
        remove.bind(1, key.CharId, FieldType::Integer);
        remove.bind(2, key.Label, FieldType::String);
        remove.execute();
    }
}

void TTevDataModule::GetReferences(int ProjectId, std::vector<TStoredReference> &List)
{
    // Cleared first, so List holds only this project's references in SUBID order, and is empty
    // when none are stored.
    List.clear();
    QSqlQuery query = Run(SelectReferences, {{"PROJECTID", ProjectId}});
    while (query.next())
        List.push_back(
            {query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
}

void TTevDataModule::RestoreProject(const QString &FileName, const TStoredRestore &Restore,
                                    TStoredStamp *Stamp)
{
    // Stamps are checked and read only when the caller passes one and PROJECTS has a WRITESTAMP
    // column.
    const bool stamps = Stamp && KeepsWriteStamps();
    const bool header = Restore.Header && !Restore.Header->isEmpty();
    // Built before the work session opens, since on Firebird it may query the catalogue; it is
    // needed only when a header is written back.
    const QString nextId = header ? NextProjectIdSql() : QString();
    std::optional<TStoredStamp> written;
    {
        WorkSession work(*FDatabase, FSqlTrace, FWork);
        SqlSession &session = work.session();
        if (stamps)
            CheckStoredStamp(session, FileName, *Stamp);
        int projectId = 0;
        if (header) {
            projectId = WriteProjectHeader(session, FileName, *Restore.Header, nextId);
        } else {
            // Without a header, the project must already be stored, and its id is looked up by
            // FILENAME.
            const SqlRows rows = session.select(SelectProjectId, {{"FILENAME", FileName}});
            if (rows.rows.empty())
                return; // nothing of the project is stored to write back into
            projectId = rows.rows.front().front().toInt();
        }
        LockProjectRow(session, projectId);
        // AllRows clears every characteristic row of the project; otherwise only the Removed keys
        // go, and the other stored rows stay.
        if (Restore.AllRows)
            session.run(DeleteProjectCharsSql, {{"PROJECTID", projectId}});
        else
            DeleteCharRows(session, projectId, Restore.Removed);
        if (Restore.Chars && !Restore.Chars->isEmpty()) {
            const std::vector<quint64> records = Restore.Chars->recordKeys();
            // The marks are dropped, so the restored records' STATE and PROJECTID are left as they
            // are in memory.
            std::vector<quint64> marked; // the rows are written back as they were
            InsertProjectChars(session, projectId, *Restore.Chars, marked, &records);
        }
        // A null list leaves the stored references alone; an empty list deletes them all;
        // otherwise they are replaced in full.
        if (Restore.References) {
            session.run(DeleteReferences, {{"PROJECTID", projectId}});
            for (const TStoredReference &ref : *Restore.References)
                session.run(InsertReference, {{"PROJECTID", projectId},
                                              {"SUBID", ref.SubId},
                                              {"REF_FILENAME", ref.RefFileName},
                                              {"REF_PROJECTNAME", ref.RefProjectName}});
        }
        // Read after every write in the same transaction, so it is the stamp this write leaves
        // behind.
        if (stamps)
            written = ReadStoredStamp(session, projectId);
        work.commit();
    }
    // Set only after the commit; an exception before it leaves *Stamp as the caller passed it.
    if (written)
        *Stamp = *written;
}

} // namespace tev
