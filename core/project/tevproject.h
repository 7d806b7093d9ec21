#pragma once

// TTevProject: the one sequence open in the program. It holds the project record (the sequence
// header as name=value lines in PARAMS) and the characteristic dataset, the group list, the file
// lines, the change state and whether the sequence has its database row. It reads and writes
// sequence files; opening, saving and the master references build on these operations.
//
// The events are Qt signals: OnChange when the content changed as a whole (not while the update
// flag is set), OnStateChanged whenever the stored change state changes, OnUnknownFile for a
// work sequence without database row. A post of the project record writes the project to the
// database (AutoUpdate) when it is there and the update flag is clear.
//
// The life cycle (open, new, save, close, delete, master references, "Send to Sensor", recovery)
// lives in tevproject_lifecycle.cpp and tevproject_references.cpp, the order and group
// operations in tevproject_order.cpp. Every operation clears the update flag on every exit and
// restores the characteristic dataset's filter, index and current record after an error.
// Changes that reach the database but not the file (moves, groups, pictures, the active flag,
// added masters) set change bit 128, so that the file is known to be behind.
//
// A post of the project record writes the project row and only the characteristic rows that
// changed since the last write (the datasets track their changed records): the database then
// holds what a write of the whole project would. A write that overwrites another client's save,
// and the first after RevertStored, write the whole project.
//
// Other clients may write the same project. Every write of the project checks that the stored
// project is still the one this client last read or wrote (storedstamp.h); when it is not,
// OnStaleWrite asks the owner whether to overwrite. Nobody asked (a script), the write fails
// with StaleWriteError; the user keeps the other save, a save fails with a declined
// StaleWriteError and the automatic writes store nothing until the next save or open. What the
// database held at the last open or save is kept record by record as writes replace it, with
// the master references once one is added, so that the user's "No" to saving can write it back
// (RevertStored); tevproject_stored.cpp.
//
// Rows written ahead of the file: from before the first write of a project that its file does not
// hold yet (an edit written at once, the rows of a Save before its file, a New before its first
// Save) until its file is written, the project is named in a journal beside the database
// (UnsavedJournal, SetUnsavedJournal). A run that ends in between leaves the name there. The next
// open of such a project compares its file with the file its rows write: when they differ,
// OnUnsavedChanges asks whether the stored changes are kept (the file is written from the rows)
// or the file is taken back (the rows are written from it); nobody asked (a script), the stored
// changes are kept. Either way the project opens as one whole state, never as the file's rows
// merged with newer stored ones. A project whose file is missing (a New cut off before its Save)
// gets its file from its rows at the next start (WriteUnsavedNewFiles); tevproject_unsaved.cpp.
//
// File names that come from files or the database (dependency names, stored project and master
// names) are resolved against the sequence root only; a name that would reach outside its folder
// or the root is refused. The operations and properties are reachable through the meta-object
// system, so that scripts bind them by name.

#include "core/project/filereport.h"
#include "core/project/progressstep.h"
#include "core/project/projectdatabase.h"
#include "core/project/storedstamp.h"
#include "core/project/tevdefaults.h"
#include "core/project/unencodabletext.h"
#include "core/project/unsavedjournal.h"
#include "core/sequence/compactlines.h"
#include "core/sequence/filetype.h"
#include "core/sequence/sequencefilebuilder.h"
#include "platform/dataset/memdataset.h"
#include "platform/text/tencoding.h"
#include "platform/text/tstringlist.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tev {

class TTevProject : public QObject
{
    Q_OBJECT
    // The project's properties as scripts see them ("App.Project.ProjectName").
    Q_PROPERTY(bool AutoUpdate READ AutoUpdate WRITE SetAutoUpdate)
    Q_PROPERTY(quint32 ChangeState READ ChangeState WRITE SetChangeState)
    Q_PROPERTY(QChar ColumnSeparator READ ColumnSeparator WRITE SetColumnSeparator)
    Q_PROPERTY(tev::MemDataSet *DataSetChars READ DataSetCharsPtr CONSTANT)
    Q_PROPERTY(tev::MemDataSet *DataSetProject READ DataSetProjectPtr CONSTANT)
    Q_PROPERTY(QString Directory READ Directory)
    Q_PROPERTY(bool Empty READ Empty)
    Q_PROPERTY(bool ExistsInDatabase READ ExistsInDatabase)
    Q_PROPERTY(QString FileContextName READ FileContextName)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FileText READ FileText)
    Q_PROPERTY(tev::TTevFileType FileType READ FileType)
    Q_PROPERTY(QString Generator READ Generator)
    Q_PROPERTY(int GroupCount READ GroupCount)
    Q_PROPERTY(QString Header READ Header)
    Q_PROPERTY(QString ImageFileName READ ImageFileName WRITE SetImageFileName)
    Q_PROPERTY(QString ProjectDir READ ProjectDir)
    Q_PROPERTY(int ProjectId READ ProjectId)
    Q_PROPERTY(QString ProjectName READ ProjectName WRITE SetProjectName)
    Q_PROPERTY(QString RelativeFileName READ RelativeFileName)
    Q_PROPERTY(QString RootDir READ RootDir WRITE SetRootDir)
    Q_PROPERTY(QString SEQName READ SEQName)
    Q_PROPERTY(QString Depends READ Depends WRITE SetDepends)
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)
    Q_PROPERTY(qint8 Limits READ Limits WRITE SetLimits)
    Q_PROPERTY(qint8 LogProfiles READ LogProfiles WRITE SetLogProfiles)
    Q_PROPERTY(QString LongDesc READ LongDesc WRITE SetLongDesc)
    Q_PROPERTY(int NDecimals READ NDecimals WRITE SetNDecimals)
    Q_PROPERTY(QString Picklist READ Picklist WRITE SetPicklist)
    Q_PROPERTY(bool RoutineChanges READ RoutineChanges WRITE SetRoutineChanges)
    Q_PROPERTY(QString ShortDesc READ ShortDesc WRITE SetShortDesc)
    Q_PROPERTY(qint8 Units READ Units WRITE SetUnits)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)

public:
    // The clock of the date stamps; tests set one of their own.
    using TClock = std::function<QDateTime()>;

    explicit TTevProject(QObject *AOwner, ProjectDatabase *AData);
    ~TTevProject() override;

    // Properties.
    bool AutoUpdate() const { return FAutoUpdate; }
    void SetAutoUpdate(bool Value) { FAutoUpdate = Value; }
    quint32 ChangeState() const;
    void SetChangeState(quint32 Value);
    QChar ColumnSeparator() const { return FColumnSeparator; }
    void SetColumnSeparator(QChar Value) { FColumnSeparator = Value; }
    MemDataSet &DataSetChars() const { return *FCDSChars; }
    MemDataSet &DataSetProject() const { return *FCDSProject; }
    MemDataSet *DataSetCharsPtr() const { return FCDSChars.get(); }
    MemDataSet *DataSetProjectPtr() const { return FCDSProject.get(); }
    TTevDefaults &Defaults() { return FDefaults; }
    const TTevDefaults &Defaults() const { return FDefaults; }
    QString Directory() const;
    bool Empty() const;
    bool ExistsInDatabase() const { return FExistsInDatabase; }
    QString FileContextName() const;
    TEncoding::Ptr FileEncoding() const { return FFileEncoding; }
    void SetFileEncoding(TEncoding::Ptr Value) { FFileEncoding = std::move(Value); }
    QString FileName() const;
    void SetFileName(const QString &Value);
    QString FileText() const;
    // The file lines as a list, made when asked: the project keeps them compactly.
    const QStringList &FileLines() const;
    qsizetype FileLineCount() const;
    TTevFileType FileType() const;
    QString Generator() const;
    int GroupCount() const { return FGroups.Count(); }
    Q_INVOKABLE QString Groups(int Index) const;
    Q_INVOKABLE void SetGroups(int Index, const QString &Value);
    QString Header() const;
    QString ImageFileName() const;
    void SetImageFileName(const QString &Value);
    QString ProjectDir() const { return Directory(); }
    int ProjectId() const;
    QString ProjectName() const;
    void SetProjectName(const QString &Value);
    QString RelativeFileName() const { return FRelativeFileName; }
    QString RootDir() const { return FRootDir; }
    void SetRootDir(const QString &Value) { FRootDir = Value; }
    QString SEQName() const;
    void SetClock(TClock Clock);
    // Whether the open file was read completely: loaded, with a column line, without an error.
    bool ReadComplete() const { return FReadComplete; }
    // What the last copy or removal of files did (New, AddMasterProject, ExportAll, Delete,
    // RecoverDirectory), with every file skipped or failed.
    const TFileReport &LastFileReport() const { return FLastFileReport; }

    // Header-backed properties.
    QString Depends() const;
    void SetDepends(const QString &Value);
    QString Format() const;
    void SetFormat(const QString &Value);
    qint8 Limits() const;
    void SetLimits(qint8 Value);
    qint8 LogProfiles() const;
    void SetLogProfiles(qint8 Value);
    QString LongDesc() const;
    void SetLongDesc(const QString &Value);
    int NDecimals() const;
    void SetNDecimals(int Value);
    QString Picklist() const;
    void SetPicklist(const QString &Value);
    bool RoutineChanges() const;
    void SetRoutineChanges(bool Value);
    QString ShortDesc() const;
    void SetShortDesc(const QString &Value);
    qint8 Units() const;
    void SetUnits(qint8 Value);
    QString Version() const;
    void SetVersion(const QString &Value);

    // The update flag: set and cleared, without a nesting count.
    Q_INVOKABLE void BeginUpdate() { FUpdating = true; }
    Q_INVOKABLE void EndUpdate() { FUpdating = false; }
    Q_INVOKABLE bool IsUpdating() const { return FUpdating; }
    // Both accept a file type and have no effect.
    Q_INVOKABLE void ChangeFileType(tev::TTevFileType NewType);
    Q_INVOKABLE void ChangeFileContext(tev::TTevFileType AFileType);

    // Life cycle. File names of New, AddMasterProject and RemoveMasterProject are relative to
    // RootDir; OpenFile and LoadFromDB take full names. Errors of the files and of the database
    // pass to the caller as tev::Error.

    // Opens a sequence file; nothing happens when nothing of that name exists. A folder, a pipe
    // or a device of that name is refused with the reason, and the open project stays. A work
    // sequence is merged with its database row. An error, a file that cannot be read among
    // them, closes the project, fires the events and passes on.
    Q_INVOKABLE void OpenFile(const QString &AFileName);
    // Reads the stored project into the open one; true when the database has it.
    Q_INVOKABLE bool LoadFromDB(const QString &AFileName);
    // Creates a work project in the database (false when it has that file name already) and
    // fills it from the master and the templates; the caller saves it. Refuses a file name
    // without name part or with an extension other than ".seq" or ".mseq", and a missing master.
    Q_INVOKABLE bool New(const QString &AFileName, const QString &AProjectName,
                         tev::TTevFileType AFileType, const QString &AMasterFileName,
                         const QString &AFormatTemplateFile, const QString &AUIFTemplateFile);
    // Saves a work sequence to the database and its file; nothing for other sequences. Before
    // anything is written, characters that the file's encoding cannot hold are named through
    // OnUnencodableText; nobody answering, the save fails with UnencodableTextError.
    Q_INVOKABLE void Save();
    Q_INVOKABLE void SaveHeader();
    Q_INVOKABLE void Close();
    // Deletes the project from the database and, when asked, its file; the report names the file
    // when it could not be removed. A project that another user saved since it was read or
    // saved here is deleted only when the owner says so (OnStaleWrite); otherwise nothing is
    // deleted, the project stays open and StaleWriteError passes on.
    Q_INVOKABLE tev::TFileReport Delete(bool ADeleteFile);
    Q_INVOKABLE void AddMasterProject(const QString &AMasterFileName);
    Q_INVOKABLE void RemoveMasterProject(const QString &AMasterFileName);
    // A work sequence takes its masters' current characteristics in memory; a master is carried
    // into every depending project's rows and files (the callback once per project). Refuses a
    // master that was not read completely.
    Q_INVOKABLE void UpdateReferences(const tev::TProgressStepItFunc &ProgressFunction = {});
    // Finishes what an Update Reference cut short (a kill, a crash, a file that could not be put
    // in place) left undone below RootDir: every work file that may be older than its rows is
    // written again from the database, and its staged files are removed. The open project is
    // closed when there is something to finish. The report lists the files written (Copied) and
    // those that still could not be (Failed, "name: reason"), which are tried again at the next
    // call. Runs at the start, at every OpenFile and after every Update Reference of a master.
    TFileReport FinishReferenceUpdates();
    // "Send to Sensor": copies the sequence file and its dependencies into DestDir; files that
    // exist there stay untouched. The report lists what was skipped or failed.
    Q_INVOKABLE tev::TFileReport ExportAll(const QString &DestDir);
    // Writes the files of the folder that the database has but the disk lacks.
    Q_INVOKABLE void RecoverDirectory(const QString &APath);

    // The journal of the projects whose rows this installation wrote ahead of their files (none:
    // nothing is recorded); the project owns it.
    void SetUnsavedJournal(std::unique_ptr<UnsavedJournal> Journal);
    const UnsavedJournal *Unsaved() const { return FUnsaved.get(); }
    // Writes the file of every project that the journal names and whose file is missing (a New
    // cut off before its Save) from its rows, and takes it off the journal; the open project is
    // closed when there is one. The report lists the files written (Copied) and those that
    // could not be (Failed, "name: reason"), which are tried again at the next call. Runs at
    // the start.
    TFileReport WriteUnsavedNewFiles();

    // The stored project as this client last read or wrote it.
    const TStoredStamp &StoredStamp() const { return FStoredStamp; }
    // Whether this client wrote the project to the database since it was last opened or saved
    // (header edits, moves, the active flag and added masters are written at once).
    bool WrittenSinceSaved() const;
    // Writes back what the database held when the project was last opened or saved (the project
    // row, the characteristic rows and the master references), when this client wrote the
    // project since and no other client did after it: another user's later save is never
    // overwritten. True when it wrote. The records in memory stay as they are.
    bool RevertStored();

    // Order and groups of the characteristics.
    Q_INVOKABLE void MoveCharacteristic(bool Up);
    Q_INVOKABLE void MoveGroup(bool Up);
    Q_INVOKABLE void MoveFeatureToGroup(const QString &AGroup, const QString &AFeature,
                                        const QString &ANewGroup, int ANewGroupId = -1);
    Q_INVOKABLE void ExchangeFeatures(const QString &AGroupName, const QString &AFeature1,
                                      const QString &AFeature2);
    Q_INVOKABLE void RenameGroup(const QString &OldGroup, const QString &NewGroup);
    // 0 done, 1 no current characteristic, 2 the file name is not valid.
    Q_INVOKABLE quint32 ChangeGroupImage(const QString &AGroupName, const QString &AFileName);
    Q_INVOKABLE void ToggleSelectedChar();
    Q_INVOKABLE void SetCharFilter(const QString &AFilter);
    Q_INVOKABLE QString GetDistinctCharFieldValues(const QString &AFieldName);
    // Numbers the characteristics 1 to n in routine order and the groups densely, and writes
    // them to the database when the project is there.
    Q_INVOKABLE void RenumberChars();
    // Whether the file exists (a relative name below RootDir) and its name is an 8.3 name.
    Q_INVOKABLE bool ValidDependsFileName(const QString &AFileName) const;

    // Header storage and record helpers, used by the life cycle and the ordering operations.
    QString GetHeaderValue(const QString &Name) const;
    bool SetHeaderValue(const QString &Name, const QString &Value);
    QString MakeRelativeFileName(const QString &Name) const;
    QString MakeAbsoluteFileName(const QString &Name) const;
    void SetGenerator(const QString &Value);
    void SetFileType(TTevFileType Value);
    QString GetCharParam(const QString &Name) const;
    void SetCharParam(const QString &Name, const QString &Value);
    void DoChange();
    void DoStateChanged();

    // Sequence files.
    // The file part of opening: FileName := AFileName, the lines loaded with FileEncoding (a
    // load that fails leaves them empty), the project record built, the routine read.
    void ReadSequenceFile(const QString &AFileName);
    // Why the last ReadSequenceFile found no lines: the file is missing, unreadable or not a
    // regular file. Empty when it was loaded.
    const QString &LoadError() const { return FLoadError; }
    void BuildProjectRecord(const QStringList &Lines);
    // Adds or updates the characteristics of a routine table. RefFileName is the source file
    // (relative name), RefProjectName its project name for a master, empty for the open file.
    void ReadRoutine(const QString &RefFileName, const QString &RefProjectName,
                     const QStringList &Lines, bool EmptyFirst);
    // The same on lines held compactly; the characteristics keep their rows in them.
    void ReadRoutine(const QString &RefFileName, const QString &RefProjectName,
                     const std::shared_ptr<const CompactLines> &Lines, bool EmptyFirst);
    void MergeHeader(const QString &MasterHeader);
    QString ReadRefProjectName(const QString &FileName) const;
    void UpdateDepends();
    QStringList CollectDependFiles();
    QString GetDependsList() const;
    QString DefaultHeader() const;
    // Writes the header and the active characteristics, characters the encoding cannot hold as
    // its replacement. The old file is replaced only once the new one is complete (a temporary
    // file in the same folder renamed over it). Errors of the file system pass to the caller.
    void WriteFile(const QString &FileName);

Q_SIGNALS:
    void OnChange();
    void OnStateChanged();
    void OnUnknownFile(const QString &FileName, const QString &Generator, TTevFileType FileType,
                       bool *DoCreate);
    // A write found the project written by another client since this one read or wrote it
    // (Deleted: the other client deleted it, and overwriting stores it again); the handler sets
    // the answer (NotAsked when it leaves it). What tells what this write was to do: store the
    // project or delete it.
    void OnStaleWrite(tev::TStaleAnswer *Answer, tev::TStaleWrite What, bool Deleted);
    // A save found characters that the file's encoding (EncodingName) cannot hold, each once in
    // Characters, before it wrote anything; the handler sets the answer (NotAsked when it leaves
    // it).
    void OnUnencodableText(const QString &Characters, const QString &EncodingName,
                           tev::TUnencodableAnswer *Answer);
    // An open found the project's rows newer than its file (FileName, relative to the root):
    // a run ended before it was saved (EarlierRun), or this run closed it unsaved. The handler
    // sets the answer (NotAsked when it leaves it: the stored changes are kept).
    void OnUnsavedChanges(const QString &FileName, bool EarlierRun, tev::TUnsavedAnswer *Answer);

protected:
    // Set by the life-cycle operations (opening, loading from and creating in the database).
    void SetExistsInDatabase(bool Value) { FExistsInDatabase = Value; }

private:
    class UpdateScope;
    class DatasetsQuiet;
    class OrderFrame;
    struct StoredCopy;

    // Writes the user asked for (Save) and writes that follow edits at once.
    enum class WriteKind { Explicit, Automatic };
    // What a write stores: the project row, every characteristic row, both, or the current
    // characteristic's row; None for a delete, after which the project is closed.
    enum class WrittenPart { Header, Chars, Everything, CurrentChar, None };
    // Runs one write of the project with the stale check (Write receives the stamp to check and
    // update); what it replaced of the last open or save is kept (NoteWritten). Automatic writes
    // store nothing while the user keeps another user's save; false when nothing was written.
    bool WriteStored(WriteKind Kind, WrittenPart What,
                     const std::function<void(TStoredStamp *)> &Write,
                     TStaleWrite Stale = TStaleWrite::Save);
    TStaleAnswer AskStale(TStaleWrite What, bool Deleted);
    // The write of a post of the project record: the row and the changed characteristics.
    void WriteChanges(TStoredStamp *Stamp);
    TCharRowChanges TrackedRowChanges() const;
    // After a write: the copy takes the stored state of what it replaced, and the datasets
    // forget the changes it stored.
    void NoteWritten(WrittenPart What);
    StoredCopy &SavedCopy();
    // Before an automatic write overwrites another user's save: the copy becomes their project
    // as stored, which "No" to saving writes back.
    void KeepOverwrittenProject();
    // Before a master reference is added: the copy takes the references as stored.
    void KeepStoredReferences(const QString &Added);
    // The records in memory are as stored (after a read of the project).
    void MarkInSync();
    // The project as stored now is the one of the last open or save.
    void MarkSaved();
    void ForgetStored();

    bool HasRecord() const;
    bool IsWorkSequence() const;
    QDateTime Now() const;
    // OnUnknownFile, and the import of the open work sequence when the handler asks for it.
    void ImportUnknownFile(const QString &AFileName);
    // LoadFromDB with the stored project taken from Read.
    bool LoadStoredProject(const QString &AFileName, const TStoredProjectReader &Read);
    // The project record's values, in field order.
    std::vector<QVariant> ProjectValues() const;
    // Merging the stored row into the record of the file marks a header change wherever the two
    // differ. Where the stored text differs only in what the file cannot hold (see
    // AsFileHolds), the file is as a save leaves it: that change is cleared again.
    void ClearHeaderChangeBeyondFile(const std::vector<QVariant> &FileValues);
    // A text of the project record as the file holds it once written and read again.
    QString AsFileHolds(const QString &FieldName, const QString &Value) const;
    // The change state set with the update flag held, so that the post writes nothing.
    void SetChangeStateQuietly(quint32 Value);
    void MarkDatabaseOnlyChange();
    // Brings the header to what the file gets (date, depends and the values kept in their own
    // columns), so that the database row and the file of a save hold the same header.
    void PrepareSavedHeader();
    // OpenFile of a file inside the root, without finishing earlier updates first.
    void OpenCheckedFile(const QString &AFileName);
    // After an open that failed: the project closed, the views told, the error left to go on.
    void CloseAfterFailedOpen();
    // The journal of rows written ahead of the file: the project's name is entered before such a
    // write (a journal that cannot be written is logged, and the write goes on), and taken off
    // once the file holds the rows again.
    void NoteRowsAhead(const QString &Relative);
    void NoteRowsInStep(const QString &Relative);
    // Before a work sequence that the journal names opens: settles its rows and its file into
    // one state (the question, OnUnsavedChanges, when they differ). The project is closed.
    void SettleUnsaved(const QString &AFileName);
    // The rows written from the open file (read as ReadSequenceFile reads it): what only the
    // rows know of a characteristic (its source, its first group) stays, and characteristics
    // that the file does not list stay as inactive ones.
    void WriteRowsFromFile(const QString &AFileName);
    // Records of the file that the rows no longer have (deleted since the save) take their
    // source back from the project's masters: the first master whose routine lists the label.
    void TakeSourcesFromMasters(int ProjectId, const std::vector<MemDataSet::Bookmark> &Records);
    // Finishes earlier updates (FinishReferenceUpdates) and throws tev::Error for a file that is
    // still older than its rows: opened, it would bring back what the update removed.
    void RefuseUnwrittenFile(const QString &AFileName);
    // Writes a work file again from its stored project; false when there is no file or no row.
    bool WriteFromDatabase(const QString &AFileName);
    // Writes the file of the project just loaded from the database to Target (its own name or a
    // staged one) in the encoding of the file it replaces (ReplacedFileEncoding, the setting when
    // there is none). Characters that encoding cannot hold are not dropped: nothing is written
    // and UnencodableTextError names the file and the characters.
    void WriteStoredFile(const QString &Target);
    // Learns the project's id from the database when the record has none (the row is created).
    void EnsureProjectId();
    TFileReport CopyDependencyFiles(const QStringList &List, const QString &SourceDir,
                                    const QString &DestDir);
    // Returns the name of the file it copied or reported, empty when there was none.
    QString CopyTemplate(const QString &Keyword, const QString &TemplateFile, bool PerProject,
                         const QString &AFileName, const QString &MasterDir, TFileReport &Report);
    // AddMasterProject without the copy of the master's files; false when the master file does
    // not exist.
    bool MergeMasterProject(const QString &Relative);
    void UpdateRefProjects();
    void CheckInsideRoot(const QString &RelativeName, const char *What) const;
    QString FolderOf(const QString &RelativeName) const;
    void RenumberCharsImpl(bool AlwaysWrite);
    void FillProjectRecord(const QStringList &Lines);
    void SetHeaderProperty(const QString &Name, const QString &Value);
    void ProjectAfterPost();
    // The header as files get it: the values kept in their own columns replace the stored ones.
    TStringList HeaderWithColumns() const;
    void WriteHeader(SequenceFileBuilder &Out) const;
    void WriteRoutine(SequenceFileBuilder &Out);
    TEncoding::Ptr LinesEncoding() const;
    // The file as WriteFile writes it. The file lines become what it wrote when a characteristic
    // stops it part way.
    SequenceFileContent MakeFileContent();
    // Writes content to the file (a name that does not begin with RootDir lies below it); the
    // file lines become its lines.
    void PutFile(const QString &FileName, const SequenceFileContent &Content);
    // Asks the owner about characters of content that the file cannot hold; throws
    // UnencodableTextError unless the answer is to write them.
    void ConfirmUnencodable(const SequenceFileContent &Content);
    Field &ProjectField(const char *Name) const;

    bool FAutoUpdate = true;
    bool FReadComplete = false;
    // Rows are being read from a file or the database: their texts are taken as they are
    // (charrowtexts.h). A file's are split at its tabs and line breaks already.
    bool FReadingRows = false;
    TClock FClock;
    TFileReport FLastFileReport;
    QChar FColumnSeparator = QLatin1Char('\t');
    ProjectDatabase *FData = nullptr;
    TTevDefaults FDefaults;
    bool FExistsInDatabase = false;
    TEncoding::Ptr FFileEncoding;
    // The encoding the file lines were last read or written with; the writer encodes with it.
    // Unset from Close until the next read or write, when the writer takes FileEncoding.
    TEncoding::Ptr FLinesEncoding;
    QString FRelativeFileName;
    QString FRootDir;
    bool FUpdating = false;
    std::unique_ptr<MemDataSet> FCDSChars;
    std::unique_ptr<MemDataSet> FCDSProject;
    // The file lines, shared with the rows the characteristics keep.
    std::shared_ptr<const CompactLines> FFile = std::make_shared<const CompactLines>();
    // The blocks of the file lines before the last write, which the next write writes into.
    CompactBlocks FSpareBlocks;
    mutable QStringList FFileLines;
    QString FLoadError;
    TStringList FGroups;
    // See StoredStamp; FSavedStamp is it at the last open or save (none while the project has
    // no stored state), FSavedCopy what the database held then, kept from the first write after.
    TStoredStamp FStoredStamp;
    std::optional<TStoredStamp> FSavedStamp;
    std::unique_ptr<StoredCopy> FSavedCopy;
    bool FStaleKept = false;
    // The characteristic rows may differ from what this client last wrote (another user's save
    // was overwritten, or the rows were written back): the next write writes them all.
    bool FWriteWhole = false;
    std::unique_ptr<UnsavedJournal> FUnsaved;
    // Set while the writes store what the file holds (loading, importing, settling): they do not
    // put the rows ahead of the file.
    bool FRowsAsFile = false;
};

// The text of a file type (see filetype.h) and of change states (see changestate.h) are plain
// routines of the project unit too.

} // namespace tev
