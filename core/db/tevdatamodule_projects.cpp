// The project operations of the data module: the project row, its characteristic rows, the merge
// of stored rows into the records read from a file, stored file names after the sequence root
// moved, and the system settings.

#include "core/db/tevdatamodule.h"

#include "core/db/connectionstate.h"
#include "core/db/databaseerror.h"
#include "core/db/dbtransaction.h"
#include "core/db/fieldmerge.h"
#include "core/db/storedcharsmerge.h"
#include "core/db/tevrowset.h"
#include "core/db/walkallrecords.h"
#include "core/db/worksession.h"
#include "core/lib/fieldroutines.h"
#include "core/lib/paths.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlRecord>
#include <numeric>
#include <optional>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcProjects, "tevora.data.projects")

const QString IdxGroupIdCharId = QStringLiteral("IDX_GROUPID_CHARID");
const QStringList ProjectsKey{"PROJECTID"};
const QStringList CharacteristicsKey{"PROJECTID", "CHARID", "LABEL"};
const QStringList RefProjectsKey{"PROJECTID", "SUBID"};

// Saves of a new project that start again when its row was refused as a duplicate: another
// client stored the same project (FILENAME) at the same moment, or a program that takes the
// largest PROJECTID plus 1 stored the same new id.
constexpr int NewProjectAttempts = 5;

// CONFIGURATION.NAME and STRVALUE hold at most this many characters.
constexpr int SettingTextLength = 100;

QString Lines(std::initializer_list<QString> lines)
{
    return QStringList(lines).join(QLatin1Char('\n'));
}

// The walk of a merge of stored rows (StoredCharsMerge): every record, in the order they were
// added, which is the cheapest order to switch to and to keep.
void StartMergeWalk(WalkAllRecords &walk, MemDataSet &CDSChars)
{
    walk.start();
    CDSChars.setIndexName(QString());
}

// Change bits of a project and its characteristics.
constexpr int HeaderChangeBit = 2;
constexpr int UnknownCharacteristicBit = 8;

const QString SelectProjectByFileName =
    Lines({"select *", "from PROJECTS", "where FILENAME = :FILENAME"});
const QString LockProjectRowSql =
    Lines({"update PROJECTS", "set REF_STATE = REF_STATE", "where PROJECTID = :PROJECTID"});
const QString DeleteProjectCharsSql =
    Lines({"delete from CHARACTERISTICS", "where PROJECTID = :PROJECTID"});
const QString SelectProjectChars =
    Lines({"select *", "from CHARACTERISTICS", "where PROJECTID = :PROJECTID", "order by CHARID"});
// The table's columns without a row (PROJECTID is never null), found through the key's index.
const QString SelectNoChars =
    Lines({"select *", "from CHARACTERISTICS", "where PROJECTID is null"});

// Stores the header record in the project's row, open in project (empty for a new project), and
// returns the project's id.
int StoreHeader(TTevRowSet &project, MemDataSet &CDSHeader, const std::function<int()> &nextId)
{
    int id;
    if (!project.isEmpty()) {
        project.edit();
        id = project.fieldByName(QStringLiteral("PROJECTID")).asInteger();
    } else {
        id = nextId();
        project.append();
    }
    CopyFieldValues(CDSHeader, project);
    project.fieldByName(QStringLiteral("PROJECTID")).setAsInteger(id);
    project.fieldByName(QStringLiteral("STATE")).setAsInteger(0);
    project.post();
    return id;
}

// A project is found by its FILENAME (a text key) or PROJECTID.
QString StampKeyColumn(const QVariant &key)
{
    return key.typeId() == QMetaType::QString ? QStringLiteral("FILENAME")
                                              : QStringLiteral("PROJECTID");
}

SqlBindings StampKey(const QVariant &key)
{
    return {{StampKeyColumn(key), key}};
}

// The stamp a select of it found.
TStoredStamp StampOf(const SqlRows &rows)
{
    if (rows.rows.empty())
        return TStoredStamp::Missing();
    const QVariant &value = rows.rows.front().front();
    if (value.isNull() || !value.isValid())
        return TStoredStamp::Stored(std::nullopt);
    return TStoredStamp::Stored(value.toLongLong());
}

} // namespace

std::unique_ptr<TTevRowSet> TTevDataModule::OpenRowSet(const QString &sql,
                                                       const SqlBindings &bindings,
                                                       const QString &table,
                                                       const QStringList &keyFields) const
{
    auto rows = std::make_unique<TTevRowSet>(UsableDatabase(), table, keyFields, FSqlTrace);
    try {
        rows->open(sql, bindings);
    } catch (const DatabaseError &e) {
        if (!MayRetry(e, sql))
            throw;
        rows = std::make_unique<TTevRowSet>(UsableDatabase(), table, keyFields, FSqlTrace);
        rows->open(sql, bindings);
    }
    return rows;
}

void TTevDataModule::MergeChangedFields(const DataSet &Src, DataSet &Dst, int Bit, int &Bits,
                                        int Decimals, const QString &IgnoreFields)
{
    FieldMerge(Src, Dst, IgnoreFields).Merge(Bit, Bits, Decimals);
}

bool TTevDataModule::KeepsWriteStamps() const
{
    if (!FWriteStamps) {
        const TTevSchemaSql schema(FDatabase->driverId());
        FWriteStamps =
            ColumnExists(schema, QStringLiteral("PROJECTS"), QStringLiteral("WRITESTAMP"));
    }
    return *FWriteStamps;
}

TStoredStamp TTevDataModule::ReadStoredStamp(SqlSession &session, const QVariant &key) const
{
    const TTevSchemaSql schema(FDatabase->driverId());
    return StampOf(session.select(schema.SelectWriteStamp(StampKeyColumn(key)), StampKey(key)));
}

void TTevDataModule::CheckStoredStamp(SqlSession &session, const QVariant &key,
                                      const TStoredStamp &Expected, TStaleWrite What) const
{
    if (!Expected.checks())
        return;
    // Read as the write's first step: no other client writes the project between the two.
    const TTevSchemaSql schema(FDatabase->driverId());
    const TStoredStamp stored = StampOf(
        session.select(schema.SelectWriteStampForWrite(
                           StampKeyColumn(key), Expected.kind() == TStoredStamp::Kind::Stored),
                       StampKey(key)));
    if (Expected.matches(stored.kind() == TStoredStamp::Kind::Stored, stored.value()))
        return;
    if (stored.kind() == TStoredStamp::Kind::Missing) {
        // A project another user deleted is gone as a delete wants it.
        if (What == TStaleWrite::Delete)
            return;
        throw StaleWriteError(QStringLiteral("Another user deleted this project after it was last "
                                             "read or saved here. Nothing of this write was "
                                             "stored."),
                              false, true);
    }
    throw StaleWriteError(
        What == TStaleWrite::Delete
            ? QStringLiteral("Another user saved this project after it was last read or saved "
                             "here. It was not deleted; open the project again to see their "
                             "changes.")
            : QStringLiteral("Another user saved this project after it was last read or saved "
                             "here. Nothing of this write was stored; open the project again to "
                             "see their changes."));
}

QString TTevDataModule::NextProjectIdSql() const
{
    const TTevSchemaSql schema(FDatabase->driverId());
    if (schema.isFirebird() && !FProjectIdSequence)
        FProjectIdSequence =
            CatalogueHasRow(schema.SequenceExists(), {QStringLiteral("GEN_PROJECTID")});
    return schema.NextProjectId(FProjectIdSequence.value_or(false));
}

int TTevDataModule::GetNextProjectId()
{
    QSqlQuery query = Run(NextProjectIdSql());
    return query.next() ? query.value(0).toInt() : 1;
}

int TTevDataModule::CreateProject(const QString &FileName, const QString &ProjectName, int FileType,
                                  const QString &Params)
{
    // Another client may store the same project, or a program that takes the largest id plus 1
    // the same id, at the same moment: the row is then refused as a duplicate, and the next
    // attempt finds their project or takes an id past theirs.
    const ConnectionState *connection = ConnectionState::of(FDatabase->database());
    const bool ownTransaction = !connection || connection->transactionDepth() == 0;
    for (int attempt = 1;; ++attempt) {
        try {
            // The id and the row in one transaction: on SQL Server the id's lock lasts until the
            // row is there.
            DbTransaction transaction(*FDatabase);
            auto project =
                OpenRowSet(Lines({"select *", "from PROJECTS", "where FILENAME = :FILENAME"}),
                           {{"FILENAME", FileName}}, QStringLiteral("PROJECTS"), ProjectsKey);
            if (!project->isEmpty())
                return -1;
            const int id = GetNextProjectId();
            project->append();
            project->fieldByName(QStringLiteral("PROJECTID")).setAsInteger(id);
            project->fieldByName(QStringLiteral("PROJECTNAME")).setAsString(ProjectName);
            project->fieldByName(QStringLiteral("FILENAME")).setAsString(FileName);
            project->fieldByName(QStringLiteral("FILETYPE")).setAsInteger(FileType);
            project->fieldByName(QStringLiteral("PARAMS")).setAsString(Params);
            project->post();
            transaction.commit();
            return id;
        } catch (const DatabaseError &e) {
            if (e.failure() != DatabaseFailure::DuplicateKey || !ownTransaction ||
                attempt == NewProjectAttempts)
                throw;
        }
    }
}

void TTevDataModule::DeleteProject(const QString &FileName, TStoredStamp *Stamp)
{
    // Trigger DEL_PROJECTS removes the project's characteristics and references.
    const QString sql = Lines({"delete from PROJECTS", "where FILENAME = :FILENAME"});
    if (!Stamp || !Stamp->checks() || !KeepsWriteStamps()) {
        Run(sql, {{"FILENAME", FileName}});
        return;
    }
    DbTransaction transaction(*FDatabase);
    QtSqlSession session(FDatabase->database(), FSqlTrace);
    CheckStoredStamp(session, FileName, *Stamp, TStaleWrite::Delete);
    session.run(sql, {{"FILENAME", FileName}});
    transaction.commit();
    *Stamp = TStoredStamp::Missing();
}

bool TTevDataModule::ProjectExists(const QString &FileName, QString &ProjectName)
{
    QSqlQuery query =
        Run(Lines({"select PROJECTNAME", "from PROJECTS", "where FILENAME = :FILENAME"}),
            {{"FILENAME", FileName}});
    if (!query.next())
        return false;
    ProjectName = query.value(0).toString();
    return true;
}

QString TTevDataModule::GetProjectFileName(int ProjectId)
{
    QSqlQuery query =
        Run(Lines({"select FILENAME", "from PROJECTS", "where PROJECTID = :PROJECTID"}),
            {{"PROJECTID", ProjectId}});
    return query.next() ? query.value(0).toString() : QString();
}

std::unique_ptr<DataSet> TTevDataModule::FindProjects(const QString &FileFilter)
{
    QString filter = FileFilter;
    filter.replace(QLatin1Char('*'), QLatin1Char('%'));
    try {
        return OpenRowSet(
            Lines({"select FILENAME", "from PROJECTS", "where FILENAME like :FILENAME"}),
            {{"FILENAME", filter}});
    } catch (const Error &e) {
        qCInfo(lcProjects) << "FindProjects failed:" << e.message();
        return nullptr;
    }
}

bool TTevDataModule::ReadProject(const QString &FileName, MemDataSet &CDSHeader,
                                 MemDataSet &CDSChars, TStoredStamp *Stamp)
{
    DisableControlsGuard controls(CDSChars);
    WalkAllRecords walk(CDSChars);
    walk.restoreIndex(IdxGroupIdCharId);
    // Asked before the read's transaction: the catalogue is read through Qt's driver.
    const bool stamps = Stamp && KeepsWriteStamps();
    // A project has thousands of rows: they are read as a save writes them, through the
    // Firebird client where it can (WorkSession), with the stamp in the same transaction.
    bool merged = false;
    auto read = [&](SqlSession &session) -> std::optional<int> {
        if (Stamp)
            *Stamp = stamps ? ReadStoredStamp(session, FileName) : TStoredStamp();
        TTevRowSet project(session, {}, {}, FSqlTrace);
        project.open(Lines({"select *", "from PROJECTS", "where FILENAME = :FILENAME"}),
                     {{"FILENAME", FileName}});
        if (project.isEmpty())
            return std::nullopt;
        const int projectId = project.fieldByName(QStringLiteral("PROJECTID")).asInteger();
        // The merge starts with the first row (or after the last when there is none), so that a
        // select that finds the connection lost has changed nothing yet.
        std::optional<StoredCharsMerge> merge;
        auto start = [&] {
            merged = true;
            MergeStoredHeader(project, CDSHeader);
            StartMergeWalk(walk, CDSChars);
            merge.emplace(FileName, CDSChars);
        };
        // Each row meets its record as it is fetched: only the rows left for the second pass
        // are held, not the whole project.
        TTevRowSet chars(session, {}, {}, FSqlTrace);
        chars.openEach(Lines({"select *", "from CHARACTERISTICS", "where PROJECTID = :PROJECTID",
                              "order by CHARID"}),
                       {{"PROJECTID", projectId}}, [&] {
                           if (!merge)
                               start();
                           return !merge->First(chars);
                       });
        if (!merge)
            start();
        std::vector<int> left(size_t(chars.recordCount()));
        std::iota(left.begin(), left.end(), 0);
        merge->Rest(chars, left, CDSHeader);
        return projectId;
    };
    std::optional<int> projectId;
    try {
        FDatabase->recover();
        WorkSession work(*FDatabase, FSqlTrace, FWork);
        projectId = read(work.session());
        work.commit();
    } catch (const DatabaseError &e) {
        // Nothing was merged yet when the connection was found lost: reading again is safe.
        if (merged || !MayRetry(e, QStringLiteral("select")))
            throw;
        FDatabase->recover();
        WorkSession work(*FDatabase, FSqlTrace, FWork);
        projectId = read(work.session());
        work.commit();
    }
    return projectId.has_value();
}

void TTevDataModule::MergeStoredHeader(const DataSet &project, MemDataSet &CDSHeader)
{
    const int projectId = project.fieldByName(QStringLiteral("PROJECTID")).asInteger();
    int headerBits = 0;
    if (!CDSHeader.isEmpty()) {
        CDSHeader.edit();
        CDSHeader.fieldByName(QStringLiteral("PROJECTID")).setAsInteger(projectId);
    } else {
        CDSHeader.append();
    }
    MergeChangedFields(project, CDSHeader, HeaderChangeBit, headerBits, 0, QStringLiteral("STATE"));
    CDSHeader.post();
}

void TTevDataModule::MergeStoredProject(const QString &FileName, const DataSet &project,
                                        TTevRowSet &chars, MemDataSet &CDSHeader,
                                        MemDataSet &CDSChars)
{
    DisableControlsGuard controls(CDSChars);
    WalkAllRecords walk(CDSChars);
    walk.restoreIndex(IdxGroupIdCharId);
    MergeStoredHeader(project, CDSHeader);
    StartMergeWalk(walk, CDSChars);
    StoredCharsMerge merge(FileName, CDSChars);
    std::vector<int> left;
    for (int row = 0; row < chars.recordCount(); ++row) {
        chars.setRecNo(row);
        if (!merge.First(chars))
            left.push_back(row);
    }
    merge.Rest(chars, left, CDSHeader);
}

int TTevDataModule::WriteProjectHeader(const QString &FileName, MemDataSet &CDSHeader,
                                       TStoredStamp *Stamp)
{
    PostIfEditing(CDSHeader);
    if (!Stamp || !KeepsWriteStamps()) {
        // A new project's id and row in one transaction: on SQL Server the id's lock lasts until
        // the row is there.
        DbTransaction transaction(*FDatabase);
        auto project = OpenRowSet(SelectProjectByFileName, {{"FILENAME", FileName}},
                                  QStringLiteral("PROJECTS"), ProjectsKey);
        const int id = StoreHeader(*project, CDSHeader, [this] { return GetNextProjectId(); });
        transaction.commit();
        return id;
    }
    const QString nextId = NextProjectIdSql();
    DbTransaction transaction(*FDatabase);
    QtSqlSession session(FDatabase->database(), FSqlTrace);
    CheckStoredStamp(session, FileName, *Stamp);
    const int id = WriteProjectHeader(session, FileName, CDSHeader, nextId);
    const TStoredStamp written = ReadStoredStamp(session, id);
    transaction.commit();
    *Stamp = written;
    return id;
}

void TTevDataModule::LockProjectRow(int ProjectId)
{
    Run(LockProjectRowSql, {{"PROJECTID", ProjectId}});
}

void TTevDataModule::LockProjectRow(SqlSession &session, int ProjectId)
{
    session.run(LockProjectRowSql, {{"PROJECTID", ProjectId}});
}

void TTevDataModule::DeleteProjectChars(int ProjectId)
{
    Run(DeleteProjectCharsSql, {{"PROJECTID", ProjectId}});
}

void TTevDataModule::WriteProject(const QString &FileName, MemDataSet &CDSHeader,
                                  MemDataSet &CDSChars, TTevDBUpdateMode UpdateMode,
                                  TStoredStamp *Stamp)
{
    Q_UNUSED(UpdateMode); // the header and every characteristic are always written
    WriteProjectRows(&FileName, &CDSHeader, 0, CDSChars, nullptr, Stamp);
}

void TTevDataModule::WriteProjectChars(int ProjectId, MemDataSet &CDSChars, TStoredStamp *Stamp)
{
    WriteProjectRows(nullptr, nullptr, ProjectId, CDSChars, nullptr, Stamp);
}

void TTevDataModule::WriteProjectRows(const QString *FileName, MemDataSet *CDSHeader, int ProjectId,
                                      MemDataSet &CDSChars, const TCharRowChanges *Changes,
                                      TStoredStamp *Stamp)
{
    // Pending edits are posted before the transaction: a post may reach the database itself.
    if (CDSHeader)
        PostIfEditing(*CDSHeader);
    PostIfEditing(CDSChars);
    DisableControlsGuard controls(CDSChars);
    // A write of changes leaves the view as it is, unless records are marked below.
    std::optional<WalkAllRecords> walk;
    if (!Changes)
        walk.emplace(CDSChars);
    // The records whose STATE or PROJECTID the save changes; the others are left alone.
    std::vector<MemDataSet::Bookmark> toMark;
    // Another client saving the same new project at the same moment, or a program that takes the
    // largest id plus 1 storing the same PROJECTID, makes the later project row a duplicate:
    // nothing of that save is stored, and it starts again in a new transaction, which finds the
    // other project (and writes it, or finds it stale) or takes an id past it. Inside a caller's
    // transaction it cannot start again.
    const ConnectionState *connection = ConnectionState::of(FDatabase->database());
    const bool ownTransaction = !connection || connection->transactionDepth() == 0;
    // The stamp is compared and read again inside the write's transaction: a save committed by
    // another client after it began makes the write fail as a conflict instead. After a commit
    // that was cut off, the stamp read tells whether the write is stored.
    const bool stamps = Stamp && KeepsWriteStamps();
    const QString nextId = CDSHeader ? NextProjectIdSql() : QString();
    std::optional<TStoredStamp> written;
    // A commit cut off by the lost connection, settled once the work's transaction has ended.
    std::optional<DatabaseError> cutOff;
    for (int attempt = 1;; ++attempt) {
        bool idTaken = false;
        try {
            toMark.clear();
            // Inside a propagation, the save joins its transaction.
            WorkSession work(*FDatabase, FSqlTrace, FWork);
            SqlSession &session = work.session();
            if (stamps)
                CheckStoredStamp(session, CDSHeader ? QVariant(*FileName) : QVariant(ProjectId),
                                 *Stamp);
            if (CDSHeader) {
                try {
                    ProjectId = WriteProjectHeader(session, *FileName, *CDSHeader, nextId);
                } catch (const DatabaseError &e) {
                    idTaken = e.failure() == DatabaseFailure::DuplicateKey;
                    throw;
                }
            }
            if (Changes) {
                WriteCharChanges(session, ProjectId, CDSChars, *Changes, toMark);
            } else {
                // A header that did not change leaves its row alone; the rows below must not.
                session.run(LockProjectRowSql, {{"PROJECTID", ProjectId}});
                session.run(DeleteProjectCharsSql, {{"PROJECTID", ProjectId}});
                walk->start();
                InsertProjectChars(session, ProjectId, CDSChars, toMark);
            }
            if (stamps)
                written = ReadStoredStamp(session, ProjectId);
            try {
                work.commit();
            } catch (const DatabaseError &e) {
                if (!e.storedUnknown() || !written)
                    throw;
                cutOff = e;
            }
            break;
        } catch (const DatabaseError &e) {
            // A commit of this client's that was cut off may still be ending on the server, its
            // transaction holding the project until then: the write meets it as a conflict.
            // Started again, the write sees what it left and compares the stamp once more.
            const bool ownCutOff = stamps && Stamp->cutOff() && attempt == 1 &&
                                   e.failure() == DatabaseFailure::Conflict;
            if (!(idTaken || ownCutOff) || !ownTransaction || attempt == NewProjectAttempts)
                throw;
        }
    }
    if (cutOff)
        SettleCutOffCommit(ProjectId, *written, *cutOff, *Stamp);
    if (written)
        *Stamp = *written;
    // Only what is stored is marked: after a failed save the records keep their state.
    if (!walk && !toMark.empty()) {
        walk.emplace(CDSChars);
        walk->start();
    }
    Field &state = CDSChars.fieldByName(QStringLiteral("STATE"));
    Field &projectId = CDSChars.fieldByName(QStringLiteral("PROJECTID"));
    for (const MemDataSet::Bookmark bookmark : toMark) {
        CDSChars.gotoBookmark(bookmark);
        CDSChars.edit();
        state.setAsInteger(state.asInteger() & ~UnknownCharacteristicBit);
        if (projectId.isNull() || projectId.asInteger() == 0)
            projectId.setAsInteger(ProjectId);
        CDSChars.post();
    }
}

void TTevDataModule::SettleCutOffCommit(int ProjectId, const TStoredStamp &Written,
                                        const DatabaseError &Lost, TStoredStamp &Stamp)
{
    std::optional<bool> stored;
    // A server that did not answer would only be waited for again, past the bound of the call.
    if (Lost.retryable()) {
        try {
            FDatabase->recover();
            QtSqlSession session(FDatabase->database(), FSqlTrace);
            stored = ReadStoredStamp(session, ProjectId) == Written;
        } catch (const DatabaseError &e) {
            qCInfo(lcProjects) << "Whether a write cut off in its commit is stored cannot be "
                                  "asked yet:"
                               << e.message();
        }
    }
    if (stored.value_or(false))
        return;
    const QString details = Lost.message().section(QLatin1Char('\n'), 1);
    if (stored)
        throw DatabaseError(DatabaseFailure::ConnectionLost,
                            QStringLiteral("The connection to the database was lost during the "
                                           "commit of this write, and the database does not hold "
                                           "it: nothing of this write was stored; nothing in "
                                           "memory is lost.\n") +
                                details);
    // The next write takes the row as this write left it for this client's own.
    if (Written.value())
        Stamp = Stamp.OrCutOff(*Written.value());
    throw Lost;
}

int TTevDataModule::WriteProjectHeader(SqlSession &session, const QString &FileName,
                                       MemDataSet &CDSHeader, const QString &NextIdSql)
{
    PostIfEditing(CDSHeader);
    TTevRowSet project(session, QStringLiteral("PROJECTS"), ProjectsKey, FSqlTrace);
    project.open(SelectProjectByFileName, {{"FILENAME", FileName}});
    return StoreHeader(project, CDSHeader, [&session, &NextIdSql] {
        const SqlRows rows = session.select(NextIdSql);
        return rows.rows.empty() ? 1 : rows.rows.front().front().toInt();
    });
}

void TTevDataModule::InsertProjectChars(SqlSession &session, int ProjectId, MemDataSet &CDSChars,
                                        std::vector<MemDataSet::Bookmark> &toMark,
                                        const std::vector<MemDataSet::Bookmark> *records)
{
    // The stored columns: every column of the table that the records have, and PROJECTID. The
    // empty result gives the table's columns and types (the rows of a whole write are deleted).
    TTevRowSet table(session, QStringLiteral("CHARACTERISTICS"), CharacteristicsKey, FSqlTrace);
    if (records)
        table.open(SelectNoChars);
    else
        table.open(SelectProjectChars, {{"PROJECTID", ProjectId}});
    struct Column
    {
        const Field *source; // nullptr: PROJECTID
        FieldType type;
        QString name;
    };
    std::vector<Column> columns;
    QStringList names;
    QStringList marks;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const Field &f = table.field(i);
        const Field *source = CDSChars.findField(f.fieldName());
        const bool isProjectId = f.fieldName() == QLatin1String("PROJECTID");
        if (!source && !isProjectId)
            continue;
        columns.push_back({isProjectId ? nullptr : source, f.dataType(), f.fieldName()});
        names << f.fieldName();
        marks << QStringLiteral("?");
    }
    const QString sql =
        QStringLiteral("insert into CHARACTERISTICS\n  (%1)\nvalues\n  (%2)")
            .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    PreparedSql &insert = session.prepared(sql);
    const QVariant projectIdValue(ProjectId);
    const Field &state = CDSChars.fieldByName(QStringLiteral("STATE"));
    const Field &projectId = CDSChars.fieldByName(QStringLiteral("PROJECTID"));
    auto insertRecord = [&](MemDataSet::Bookmark record) {
        if (FSqlTrace)
            FSqlTrace(sql);
        for (size_t c = 0; c < columns.size(); ++c) {
            const Column &column = columns[c];
            insert.bind(int(c),
                        column.source
                            ? Field::convertTo(column.type, column.name, column.source->value())
                            : projectIdValue,
                        column.type);
        }
        insert.execute();
        const QVariant s = state.value();
        if (!s.isValid() || (s.toInt() & UnknownCharacteristicBit) != 0 || projectId.isNull() ||
            projectId.asInteger() == 0)
            toMark.push_back(record);
    };
    if (records) {
        // Read in place: the cursor stays where the user left it.
        for (const MemDataSet::Bookmark record : *records) {
            const ReadRecordScope read(CDSChars, record);
            insertRecord(record);
        }
        return;
    }
    toMark.reserve(size_t(CDSChars.recordCount()));
    for (; !CDSChars.eof(); CDSChars.next())
        insertRecord(CDSChars.bookmark());
}

void TTevDataModule::UpdateChar(int ProjectId, MemDataSet &CDSChars, TStoredStamp *Stamp)
{
    const bool stamps = Stamp && KeepsWriteStamps();
    std::optional<DbTransaction> transaction;
    std::optional<QtSqlSession> session;
    if (stamps) {
        transaction.emplace(*FDatabase);
        session.emplace(FDatabase->database(), FSqlTrace);
        CheckStoredStamp(*session, ProjectId, *Stamp);
    }
    auto chars = OpenRowSet(Lines({"select *", "from CHARACTERISTICS",
                                   "where PROJECTID = :PROJECTID", "order by CHARID"}),
                            {{"PROJECTID", ProjectId}}, QStringLiteral("CHARACTERISTICS"),
                            CharacteristicsKey);
    if (!chars->locate(QStringLiteral("CHARID"),
                       CDSChars.fieldByName(QStringLiteral("CHARID")).value()))
        return;
    Field &state = CDSChars.fieldByName(QStringLiteral("STATE"));
    const int s = state.asInteger();
    int bits = s;
    chars->edit();
    MergeChangedFields(CDSChars, *chars, s, bits,
                       CDSChars.fieldByName(QStringLiteral("DECIMALS")).asInteger(), QString());
    chars->post();
    // The project's row takes a new stamp: a client holding the project sees it changed.
    LockProjectRow(ProjectId);
    if (stamps) {
        const TStoredStamp written = ReadStoredStamp(*session, ProjectId);
        transaction->commit();
        *Stamp = written;
    }
    CDSChars.edit();
    state.setAsInteger(s);
    CDSChars.post();
}

QString TTevDataModule::GetCharImages(int ProjectId)
{
    QSqlQuery query = Run(
        Lines({"select distinct IMAGE", "from CHARACTERISTICS", "where PROJECTID = :PROJECTID"}),
        {{"PROJECTID", ProjectId}});
    QString result;
    while (query.next())
        result += query.value(0).toString() + QStringLiteral("\r\n");
    return result;
}

void TTevDataModule::ChangeDirectories(TDirectoryChangeMode DirChangeMode, const QString &SubDir)
{
    if (DirChangeMode != TDirectoryChangeMode::dcmSubDirAdded &&
        DirChangeMode != TDirectoryChangeMode::dcmSubDirRemoved)
        return;
    QString sub = SubDir;
    auto isDelimiter = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    while (!sub.isEmpty() && isDelimiter(sub.front()))
        sub.remove(0, 1);
    while (!sub.isEmpty() && isDelimiter(sub.back()))
        sub.chop(1);
    const QString prefix = AddBackSlash(sub);

    auto projects = OpenRowSet(Lines({"select PROJECTID, FILENAME", "from PROJECTS"}), {},
                               QStringLiteral("PROJECTS"), ProjectsKey);
    RewriteFileNames(*projects, QStringLiteral("FILENAME"), DirChangeMode, prefix);
    auto chars =
        OpenRowSet(Lines({"select PROJECTID, CHARID, LABEL, REF_FILENAME", "from CHARACTERISTICS"}),
                   {}, QStringLiteral("CHARACTERISTICS"), CharacteristicsKey);
    RewriteFileNames(*chars, QStringLiteral("REF_FILENAME"), DirChangeMode, prefix);
    auto refs = OpenRowSet(Lines({"select PROJECTID, SUBID, REF_FILENAME", "from REFPROJECTS"}), {},
                           QStringLiteral("REFPROJECTS"), RefProjectsKey);
    RewriteFileNames(*refs, QStringLiteral("REF_FILENAME"), DirChangeMode, prefix);
}

void TTevDataModule::RewriteFileNames(TTevRowSet &rows, const QString &field,
                                      TDirectoryChangeMode mode, const QString &prefix)
{
    Field &name = rows.fieldByName(field);
    for (rows.first(); !rows.eof(); rows.next()) {
        rows.edit();
        const QString value = name.asString();
        if (mode == TDirectoryChangeMode::dcmSubDirAdded) {
            // The new root lies below the old one: names inside it lose the part between them.
            if (value.startsWith(prefix, Qt::CaseSensitive))
                name.setAsString(value.mid(prefix.size()));
        } else {
            name.setAsString(prefix + value);
        }
        rows.post();
    }
}

void TTevDataModule::ReadSystemSettings(TStringList &Params)
{
    // A connection found lost is opened again by the statement; one never opened is left alone.
    if (!Connected() && !FDatabase->lost())
        return;
    QSqlQuery query = Run(Lines({"select *", "from CONFIGURATION", "where SECTION = :SECTION"}),
                          {{"SECTION", QStringLiteral("System")}});
    const int nameColumn = query.record().indexOf(QStringLiteral("NAME"));
    const int valueColumn = query.record().indexOf(QStringLiteral("STRVALUE"));
    while (query.next()) {
        const QString name = query.value(nameColumn).toString();
        const QString value = query.value(valueColumn).toString();
        if (Params.IndexOfName(name) < 0)
            Params.Add(name + QLatin1Char('=') + value);
        else
            Params.SetValues(name, value); // an empty value deletes the line
    }
}

void TTevDataModule::WriteSystemSettings(const TStringList &Params)
{
    if (!Connected() && !FDatabase->lost())
        return;
    SqlBindings rows;
    for (const QString &line : Params.ToStringList()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name.size() > SettingTextLength || value.size() > SettingTextLength)
            throw Error(QStringLiteral("The setting \"%1\" is too long for the database: names "
                                       "and values hold at most %2 characters.")
                            .arg(name.left(40))
                            .arg(SettingTextLength));
        rows.emplace_back(name, value);
    }
    DbTransaction transaction(*FDatabase);
    Run(Lines({"delete", "from CONFIGURATION", "where SECTION = :SECTION"}),
        {{"SECTION", QStringLiteral("System")}});
    const QString insert = Lines({"insert into CONFIGURATION", "  (SECTION, NAME, STRVALUE)",
                                  "values", "  (:SECTION, :NAME, :STRVALUE)"});
    for (const auto &[name, value] : rows)
        Run(insert, {{"SECTION", QStringLiteral("System")}, {"NAME", name}, {"STRVALUE", value}});
    transaction.commit();
}

} // namespace tev
