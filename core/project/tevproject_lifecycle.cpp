// The life cycle of the open sequence: opening, loading from the database, creating, saving,
// closing and deleting it, "Send to Sensor" and the recovery of files from the database.

#include "core/lib/fieldroutines.h"
#include "core/lib/paths.h"
#include "core/project/changestate.h"
#include "core/project/dependencyfiles.h"
#include "core/project/projectscopes.h"
#include "core/sequence/headervalue.h"
#include "core/sequence/sequencefile.h"
#include "platform/error.h"
#include "platform/file/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QScopedValueRollback>

namespace tev {

Q_LOGGING_CATEGORY(lcProject, "tevora.project")

namespace {

const QString kTevora = QStringLiteral("Tevora");
const QString kCrLf = QStringLiteral("\r\n");

QString NamePart(const QString &FileName)
{
    return FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
}

// The name without its extension (from the last dot on).
QString WithoutExtension(const QString &Name)
{
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? Name : Name.left(dot);
}

QString ExtensionOf(const QString &Name)
{
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : Name.mid(dot);
}

// Copies a template over a file of the project folder; the template may already be that file.
void CopyReplacing(const QString &Source, const QString &Target, const QString &Root,
                   TFileReport &Report)
{
    const QString name = NamePart(Target);
    if (!QFileInfo(Source).isFile()) {
        Report.Failed << QStringLiteral("%1: the file \"%2\" does not exist").arg(name, Source);
        return;
    }
    if (IsSameFile(Source, Target)) {
        Report.Skipped << name + QStringLiteral(": already the project's file");
        return;
    }
    const QString reason = CopyFileSafely(Source, Target, Root);
    if (reason.isEmpty())
        Report.Copied << name;
    else
        Report.Failed << name + QStringLiteral(": ") + reason;
}

} // namespace

QString TFileReport::Summary() const
{
    QStringList lines;
    for (const QString &s : Failed)
        lines << QStringLiteral("Not copied: ") + s;
    for (const QString &s : Skipped)
        lines << QStringLiteral("Skipped: ") + s;
    return lines.join(QLatin1Char('\n'));
}

bool TTevProject::IsWorkSequence() const
{
    return Generator() == kTevora;
}

void TTevProject::SetClock(TClock Clock)
{
    FClock = std::move(Clock);
}

QDateTime TTevProject::Now() const
{
    return FClock ? FClock() : QDateTime::currentDateTime();
}

void TTevProject::PrepareSavedHeader()
{
    SetHeaderValue(QStringLiteral("$DATE"), DateStamp(Now()));
    // Reading the file computes the depends from the characteristics again.
    UpdateDepends();
    // The file's header takes some values from their columns; the stored one must agree, or
    // opening the file finds a changed header.
    const QString header = HeaderWithColumns().Text();
    if (header != ProjectField("PARAMS").asString()) {
        EnsureEditState(*FCDSProject);
        ProjectField("PARAMS").setAsString(header);
    }
}

std::vector<QVariant> TTevProject::ProjectValues() const
{
    std::vector<QVariant> values;
    for (int i = 0; i < FCDSProject->fieldCount(); ++i)
        values.push_back(FCDSProject->field(i).value());
    return values;
}

QString TTevProject::AsFileHolds(const QString &FieldName, const QString &Value) const
{
    // Characters the encoding cannot hold come back as its replacement.
    const TEncoding::Ptr encoding = LinesEncoding();
    auto held = [&encoding](const QString &text) {
        return encoding->GetString(encoding->GetBytes(text));
    };
    // These two reach the file as header values: each line break comes back as CR LF.
    if (FieldName == QLatin1String("PROJECTNAME") || FieldName == QLatin1String("IMAGE"))
        return UnescapeHeaderValue(held(EscapeHeaderValue(Value)));
    return held(Value);
}

void TTevProject::ClearHeaderChangeBeyondFile(const std::vector<QVariant> &FileValues)
{
    if (!(ChangeState() & ChangeStateBits::HeaderChange))
        return;
    for (int i = 0; i < FCDSProject->fieldCount(); ++i) {
        const Field &field = FCDSProject->field(i);
        const QString &name = field.fieldName();
        // The id is the stored one's by design, the state is the merge's own mark.
        if (name == QLatin1String("PROJECTID") || name == QLatin1String("STATE"))
            continue;
        const QVariant stored = field.value();
        const QVariant &file = FileValues[size_t(i)];
        if (stored == file || stored.toString() == file.toString())
            continue;
        if (stored.typeId() != QMetaType::QString ||
            AsFileHolds(name, stored.toString()) != file.toString())
            return;
    }
    SetChangeStateQuietly(ChangeState() & ~ChangeStateBits::HeaderChange);
}

void TTevProject::SetChangeStateQuietly(quint32 Value)
{
    const bool was = FUpdating;
    FUpdating = true;
    try {
        SetChangeState(Value);
    } catch (...) {
        FUpdating = was;
        throw;
    }
    FUpdating = was;
}

void TTevProject::MarkDatabaseOnlyChange()
{
    SetChangeStateQuietly(ChangeState() | ChangeStateBits::CharacteristicsChanged);
}

void TTevProject::CheckInsideRoot(const QString &RelativeName, const char *What) const
{
    if (!IsNameBelowRoot(RelativeName))
        throw Error(QStringLiteral("The %1 \"%2\" does not lie below the sequence folder \"%3\"; "
                                   "it is refused.")
                        .arg(QLatin1String(What), RelativeName, FRootDir));
}

QString TTevProject::FolderOf(const QString &RelativeName) const
{
    return AddBackSlash(FRootDir) +
           RelativeName.left(RelativeName.lastIndexOf(QLatin1Char('/')) + 1);
}

void TTevProject::EnsureProjectId()
{
    if (!FData || Empty() || ProjectId() > 0)
        return;
    // Writing the row teaches us its id: references and later writes need it.
    int id = 0;
    WriteStored(WriteKind::Explicit, WrittenPart::Header, [&](TStoredStamp *Stamp) {
        id = FData->WriteProjectHeader(FRelativeFileName, *FCDSProject, Stamp);
    });
    if (id <= 0)
        return;
    const bool was = FUpdating;
    FUpdating = true;
    EnsureEditState(*FCDSProject);
    ProjectField("PROJECTID").setAsInteger(id);
    FCDSProject->post();
    FUpdating = was;
}

void TTevProject::OpenFile(const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return;
    // A folder, a pipe or a device is no sequence file: opened as empty, it would pass for one.
    // Nothing was read, so the open project stays.
    if (!QFileInfo(AFileName).isFile()) {
        QFile probe;
        const QString reason = OpenRegularFile(probe, AFileName);
        throw Error(QStringLiteral("Cannot read file \"%1\": %2")
                        .arg(AFileName, reason.isEmpty()
                                            ? QStringLiteral("it is not a regular file")
                                            : reason));
    }
    if (!FRootDir.isEmpty())
        CheckInsideRoot(MakeRelativeFileName(AFileName), "sequence file");
    RefuseUnwrittenFile(AFileName);
    try {
        SettleUnsaved(AFileName);
    } catch (...) {
        CloseAfterFailedOpen();
        throw;
    }
    OpenCheckedFile(AFileName);
}

void TTevProject::OpenCheckedFile(const QString &AFileName)
{
    {
        UpdateScope scope(*this);
        try {
            bool stored = true;
            {
                // The views hear of the new content once, when it is all read.
                const DatasetsQuiet quiet(*this);
                FExistsInDatabase = false;
                Close();
                ReadSequenceFile(AFileName);
                // A file that exists but cannot be read (no permission) says why, as one that
                // cannot be parsed does; opened empty, a save would replace it with nothing.
                if (!FLoadError.isEmpty())
                    throw Error(FLoadError);
                if (IsWorkSequence()) {
                    const std::vector<QVariant> fileValues = ProjectValues();
                    stored = LoadFromDB(FileName());
                    if (stored)
                        ClearHeaderChangeBeyondFile(fileValues);
                }
            }
            if (!stored)
                ImportUnknownFile(AFileName);
        } catch (...) {
            // Not left half read: the project is closed, the views hear of it, the error goes on.
            CloseAfterFailedOpen();
            throw;
        }
        DoStateChanged();
    }
    DoChange();
}

void TTevProject::CloseAfterFailedOpen()
{
    FUpdating = true;
    try {
        Close();
    } catch (const std::exception &e) {
        qCWarning(lcProject) << "Cannot close the project after a failed open:" << e.what();
    }
    FUpdating = false;
    DoStateChanged();
    DoChange();
}

void TTevProject::ImportUnknownFile(const QString &AFileName)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&TTevProject::OnUnknownFile)))
        return;
    bool doCreate = false;
    Q_EMIT OnUnknownFile(AFileName, Generator(), FileType(), &doCreate);
    if (!doCreate || !FData)
        return;
    // The rows are the file's.
    const QScopedValueRollback asFile(FRowsAsFile, true);
    const int id =
        FData->CreateProject(FRelativeFileName, ProjectName(), int(FileType()), Header());
    if (id >= 0)
        LoadFromDB(AFileName);
    // The rest writes the project itself; a post must not write it again.
    UpdateScope scope(*this);
    EnsureProjectId();
    WriteStored(WriteKind::Explicit, WrittenPart::Everything, [this](TStoredStamp *Stamp) {
        FData->WriteProject(FRelativeFileName, *FCDSProject, *FCDSChars,
                            TTevDBUpdateMode::dbumSaveAll, Stamp);
    });
    FExistsInDatabase = true;
    UpdateRefProjects();
    MarkSaved();
}

bool TTevProject::LoadFromDB(const QString &AFileName)
{
    return LoadStoredProject(
        AFileName, [this](MemDataSet &CDSHeader, MemDataSet &CDSChars, TStoredStamp *Stamp) {
            return FData && FData->ReadProject(FRelativeFileName, CDSHeader, CDSChars, Stamp);
        });
}

bool TTevProject::LoadStoredProject(const QString &AFileName, const TStoredProjectReader &Read)
{
    UpdateScope scope(*this);
    const DatasetsQuiet quiet(*this);
    // Renumbering what was read stores no change that a file lacks.
    const QScopedValueRollback asFile(FRowsAsFile, true);
    SetFileName(AFileName);
    FSavedStamp.reset(); // the state read below is the new one
    try {
        const QScopedValueRollback reading(FReadingRows, true);
        if (!Read(*FCDSProject, *FCDSChars, &FStoredStamp))
            return false;
    } catch (...) {
        // The rows are merged as they arrive: a read that fails part-way leaves the project
        // closed, never half merged (where a save would store it so).
        Close();
        throw;
    }
    FExistsInDatabase = true;
    SetGenerator(kTevora);
    RenumberCharsImpl(false);
    MarkInSync();
    MarkSaved();
    return true;
}

bool TTevProject::New(const QString &AFileName, const QString &AProjectName, TTevFileType AFileType,
                      const QString &AMasterFileName, const QString &AFormatTemplateFile,
                      const QString &AUIFTemplateFile)
{
    const QString relative = MakeRelativeFileName(AFileName);
    const QString name = NamePart(relative);
    const QString extension = ExtensionOf(name);
    if (WithoutExtension(name).isEmpty())
        throw Error(QStringLiteral("The new sequence file \"%1\" has no name.").arg(AFileName));
    if (extension != FileTypeExt(TTevFileType::pftSEQ) &&
        extension != FileTypeExt(TTevFileType::pftMSEQ))
        throw Error(QStringLiteral("The new sequence file \"%1\" must end in \".seq\" or "
                                   "\".mseq\".")
                        .arg(AFileName));
    CheckInsideRoot(relative, "new sequence file");
    // Its files would be written wherever a folder link on the way leads.
    if (!FRootDir.isEmpty() && !LiesBelowRoot(FolderOf(relative), FRootDir))
        throw Error(
            QStringLiteral("The folder of the new sequence file \"%1\" is a link to a place "
                           "outside the sequence folder \"%2\"; it is refused.")
                .arg(AFileName, FRootDir));
    QString masterRelative;
    if (!AMasterFileName.isEmpty()) {
        masterRelative = MakeRelativeFileName(AMasterFileName);
        CheckInsideRoot(masterRelative, "master sequence");
        if (!QFileInfo(AddBackSlash(FRootDir) + masterRelative).isFile())
            throw Error(
                QStringLiteral("The master sequence \"%1\" does not exist.").arg(AMasterFileName));
    }
    if (!FData)
        throw Error(
            QStringLiteral("There is no database to create the project \"%1\" in.").arg(AFileName));

    const QString header = DefaultHeader();
    // The project is stored from here on, and its file written only by the caller's Save.
    const bool named = FUnsaved && FUnsaved->Holds(relative);
    NoteRowsAhead(relative);
    if (FData->CreateProject(relative, AProjectName, int(AFileType), header) == -1) {
        if (!named)
            NoteRowsInStep(relative);
        return false;
    }

    UpdateScope scope(*this);
    Close();
    // Loading clears the update flag: the later posts of the record write the new project.
    LoadFromDB(AddBackSlash(FRootDir) + relative);
    FExistsInDatabase = true;
    // The master's files are copied below with the project's, so that each file is copied, and
    // reported, once: the files adding the master brings, then the project's own.
    QStringList depends;
    if (!masterRelative.isEmpty() && MergeMasterProject(masterRelative))
        depends = GetDependsList().split(kCrLf);
    SetChangeState(ChangeStateBits::HeaderChange);
    SetFileType(FileTypeOfExt(extension));
    SetHeaderValue(QStringLiteral("$PROJECTNAME"), ProjectName());
    SetHeaderValue(QStringLiteral("$DATE"), DateStamp(Now()));
    const QString masterDir = FolderOf(masterRelative);
    TFileReport report;
    const QStringList templates{
        CopyTemplate(QStringLiteral("$FORMAT"), AFormatTemplateFile, FDefaults.FormatPerProject,
                     relative, masterDir, report),
        CopyTemplate(QStringLiteral("$PICKLIST"), AUIFTemplateFile, FDefaults.PickListPerProject,
                     relative, masterDir, report)};
    UpdateDepends();
    depends += GetDependsList().split(kCrLf);
    depends.removeIf([&templates](const QString &name) {
        return !name.isEmpty() && templates.contains(name, Qt::CaseInsensitive);
    });
    report.Add(CopyDependencyFiles(depends, masterDir, FolderOf(relative)));
    FLastFileReport = report;
    return true;
}

QString TTevProject::CopyTemplate(const QString &Keyword, const QString &TemplateFile,
                                  bool PerProject, const QString &RelativeName,
                                  const QString &MasterDir, TFileReport &Report)
{
    const QString projectDir = FolderOf(RelativeName);
    const QString templateName = NamePart(TemplateFile);
    if (!templateName.isEmpty()) {
        const QString target =
            PerProject ? WithoutExtension(NamePart(RelativeName)) + ExtensionOf(templateName)
                       : templateName;
        SetHeaderValue(Keyword, target);
        if (PathIsRelative(TemplateFile) && !IsNameBelowRoot(TemplateFile)) {
            Report.Failed << QStringLiteral("%1: the template \"%2\" does not lie below the "
                                            "sequence folder")
                                 .arg(target, TemplateFile);
            return target;
        }
        const QString source =
            PathIsRelative(TemplateFile) ? AddBackSlash(FRootDir) + TemplateFile : TemplateFile;
        CopyReplacing(source, projectDir + target, FRootDir, Report);
        return target;
    }
    // No template: the file the master names is copied beside the project.
    const QString named = GetHeaderValue(Keyword);
    if (named.isEmpty())
        return {};
    if (!IsPlainFileName(named)) {
        Report.Failed << named + QStringLiteral(": not a plain file name, not copied");
        return named;
    }
    const QString source = FindFileInFolder(MasterDir, named);
    if (source.isEmpty()) {
        Report.Failed << QStringLiteral("%1: not found in \"%2\"").arg(named, MasterDir);
        return named;
    }
    CopyReplacing(source, projectDir + named, FRootDir, Report);
    return named;
}

void TTevProject::Close()
{
    const bool hadRecord = !Empty();
    FExistsInDatabase = false;
    FRelativeFileName.clear();
    FFile = std::make_shared<const CompactLines>();
    FSpareBlocks = {};
    FFileLines.clear();
    FLinesEncoding.reset();
    FGroups.Clear();
    FReadComplete = false;
    ForgetStored();
    SetChangeState(0);
    if (hadRecord) {
        FCDSChars->emptyDataSet();
        FCDSProject->emptyDataSet();
        DoChange();
    }
}

void TTevProject::Save()
{
    if (!IsWorkSequence())
        return;
    // Held throughout: the posts of the record must not write the whole project again.
    UpdateScope scope(*this);
    PrepareSavedHeader();
    // The file is made first: what it cannot hold is asked about before anything is written.
    const SequenceFileContent file = MakeFileContent();
    ConfirmUnencodable(file);
    if (FData) {
        EnsureProjectId();
        WriteStored(WriteKind::Explicit, WrittenPart::Everything, [this](TStoredStamp *Stamp) {
            FData->WriteProject(FRelativeFileName, *FCDSProject, *FCDSChars,
                                TTevDBUpdateMode::dbumSaveAll, Stamp);
        });
        UpdateRefProjects();
    }
    PutFile(FileName(), file);
    NoteRowsInStep(FRelativeFileName);
    SetChangeState(0);
    MarkSaved();
}

void TTevProject::SaveHeader()
{
    if (!IsWorkSequence())
        return;
    UpdateScope scope(*this);
    PrepareSavedHeader();
    const SequenceFileContent file = MakeFileContent();
    ConfirmUnencodable(file);
    if (FData) {
        int id = 0;
        WriteStored(WriteKind::Explicit, WrittenPart::Header, [&](TStoredStamp *Stamp) {
            id = FData->WriteProjectHeader(FRelativeFileName, *FCDSProject, Stamp);
        });
        if (ProjectId() <= 0 && id > 0) {
            EnsureEditState(*FCDSProject);
            ProjectField("PROJECTID").setAsInteger(id);
            FCDSProject->post();
        }
    }
    // The file holds all that is in memory, the rows written at once included.
    PutFile(FileName(), file);
    NoteRowsInStep(FRelativeFileName);
    SetChangeState(ChangeState() & ~ChangeStateBits::HeaderChange);
    MarkSaved();
}

TFileReport TTevProject::Delete(bool ADeleteFile)
{
    TFileReport report;
    if (!FRelativeFileName.isEmpty()) {
        if (FData)
            WriteStored(
                WriteKind::Explicit, WrittenPart::None,
                [this](TStoredStamp *Stamp) { FData->DeleteProject(FRelativeFileName, Stamp); },
                TStaleWrite::Delete);
        NoteRowsInStep(FRelativeFileName);
        if (ADeleteFile) {
            QFile file(FileName());
            const QString name = NamePart(FRelativeFileName);
            if (!file.exists())
                report.Skipped << name + QStringLiteral(": there is no such file");
            else if (file.remove())
                report.Copied << name;
            else
                report.Failed << name + QStringLiteral(": ") + file.errorString();
        }
    }
    Close();
    FLastFileReport = report;
    return report;
}

TFileReport TTevProject::ExportAll(const QString &DestDir)
{
    if (Empty())
        return {};
    if (!QFileInfo(DestDir).isDir())
        throw Error(QStringLiteral("The folder \"%1\" does not exist.").arg(DestDir));
    QStringList list{NamePart(FRelativeFileName)};
    list += GetDependsList().split(kCrLf);
    FLastFileReport = CopyDependencyFiles(list, Directory(), DestDir);
    return FLastFileReport;
}

TFileReport TTevProject::CopyDependencyFiles(const QStringList &List, const QString &SourceDir,
                                             const QString &DestDir)
{
    TFileReport report;
    QStringList done;
    for (const QString &line : List) {
        if (line.isEmpty() || done.contains(line, Qt::CaseInsensitive))
            continue;
        done << line;
        if (!IsPlainFileName(line)) {
            report.Failed << line + QStringLiteral(": not a plain file name, not copied");
            continue;
        }
        // An existing file is never replaced; on the gauges' file systems a name that differs
        // only in case is the same file.
        if (!FindFileInFolder(DestDir, line).isEmpty()) {
            report.Skipped << line + QStringLiteral(": already there");
            continue;
        }
        const QString source = FindFileInFolder(SourceDir, line);
        if (source.isEmpty()) {
            report.Failed << QStringLiteral("%1: not found in \"%2\"").arg(line, SourceDir);
            continue;
        }
        const QString reason = CopyFileSafely(source, AddBackSlash(DestDir) + line, FRootDir);
        if (reason.isEmpty())
            report.Copied << line;
        else
            report.Failed << line + QStringLiteral(": ") + reason;
    }
    return report;
}

void TTevProject::RecoverDirectory(const QString &APath)
{
    if (!FData)
        return;
    const QString relative = MakeRelativeFileName(APath);
    if (!relative.isEmpty())
        CheckInsideRoot(relative, "folder");
    const QString folder = AddBackSlash(relative);
    QStringList names;
    {
        std::unique_ptr<DataSet> found = FData->FindProjects(folder + QLatin1Char('*'));
        if (!found)
            return;
        Field &fileName = found->fieldByName(QStringLiteral("FILENAME"));
        for (found->first(); !found->eof(); found->next())
            names << fileName.asString();
    }
    TFileReport report;
    for (const QString &name : names) {
        if (name.left(name.lastIndexOf(QLatin1Char('/')) + 1) != folder)
            continue;
        if (!IsNameBelowRoot(name)) {
            report.Failed << name + QStringLiteral(": does not lie below the sequence folder, "
                                                   "refused");
            continue;
        }
        const QString full = AddBackSlash(FRootDir) + name;
        if (QFileInfo::exists(full))
            continue;
        Close();
        if (LoadFromDB(full)) {
            try {
                WriteStoredFile(FileName());
                report.Copied << name;
            } catch (const UnencodableTextError &e) {
                report.Failed << name + QStringLiteral(": ") + e.message();
            }
        }
        Close();
    }
    FLastFileReport = report;
}

} // namespace tev
