/*
 * Keeps an open sequence project in two in-memory datasets: one project record (fixed fields plus
 * the header as "name=value" lines in PARAMS) and the characteristic rows. ReadSequenceFile loads
 * the file's lines, builds the project record from the header lines, then reads the routine rows
 * into the characteristic dataset. Header properties read and edit PARAMS entries; their setters
 * post the record and mark ChangeState. Each post of the project record can start an automatic
 * database write through ProjectAfterPost. Writing a file turns the header and rows back into
 * lines and bytes, reusing the blocks of the file before last, and saves it whole. FUpdating,
 * shared by all of these, silences OnChange and the automatic write.
 */
#include "core/project/tevproject.h"

#include "core/lib/fieldroutines.h"
#include "core/lib/numbers.h"
#include "core/lib/paths.h"
#include "core/lib/textroutines.h"
#include "core/project/changestate.h"
#include "core/project/charrowtexts.h"
#include "core/project/projectdatasets.h"
#include "core/project/projectscopes.h"
#include "core/sequence/headervalue.h"
#include "core/sequence/routinetable.h"
#include "core/sequence/routinewriter.h"
#include "core/sequence/sequencecolumns.h"
#include "core/sequence/sequencefile.h"
#include "core/sequence/sequencefileencoding.h"
#include "platform/error.h"
#include "platform/file/savefilewhole.h"
#include "platform/text/formatsettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QSet>
#include <utility>

namespace tev {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTevora = QStringLiteral("Tevora");

// Without a trailing line break, Text() gives the lines back with no added final break, so PARAMS
// round-trips through the list unchanged.
TStringList paramsList(const QString &text)
{
    TStringList list;
    list.SetTrailingLineBreak(false);
    list.SetText(text);
    return list;
}

// The extension includes its dot and counts only when the last dot follows the last slash:
// "a/b.seq" gives ".seq", "dir.v1/name" gives an empty string (dot 3 is before slash 6), and a
// name without a dot gives an empty string.
QString extensionOf(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? fileName.mid(dot) : QString();
}

// Runs a clean-up when the scope ends, also by an exception; a failing clean-up does not replace
// the error that ended the scope.
template <typename F> class ScopeExit
{
public:
    explicit ScopeExit(F f)
        : m_f(std::move(f))
    {}
    ~ScopeExit()
    {
        // A destructor is noexcept, so a clean-up that threw while an error was already unwinding
        // would end the program; the error is swallowed instead.
        try {
            m_f();
        } catch (...) {
        }
    }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    F m_f;
};

// Whether the lines hold a routine's column line: the first line that does not begin with "$"
// and has at least 5 tab-separated fields, with a LABEL column.
bool HasColumnLine(const CompactLines &Lines)
{
    for (qsizetype i = 0; i < Lines.count(); ++i) {
        const QString line = Lines.line(i);
        // Fewer than 4 tabs means fewer than 5 fields, so the line is not a column line.
        if (line.startsWith(QLatin1Char('$')) || line.count(QLatin1Char('\t')) < 4)
            continue;
        // Field by field without copies: a column line may be very long.
        const QStringView view(line);
        // Using "<=" also tests the last field, and an empty one after a final tab, with end set
        // to the view's size.
        for (qsizetype start = 0; start <= view.size();) {
            qsizetype end = view.indexOf(QLatin1Char('\t'), start);
            if (end < 0)
                end = view.size();
            if (view.mid(start, end - start).compare(QLatin1String("LABEL"), Qt::CaseInsensitive) ==
                0)
                return true;
            start = end + 1;
        }
        // Only the first candidate line decides: without a LABEL field the result is false, even
        // if a later line has one.
        return false;
    }
    return false;
}

// The lines the header is parsed from: up to the first that ends it (ParseHeader).
QStringList HeaderLines(const CompactLines &Lines)
{
    QStringList lines;
    for (qsizetype i = 0; i < Lines.count(); ++i) {
        lines.append(Lines.line(i));
        const QString &line = lines.back();
        // Blank lines and "$" lines other than "$ROUTINE" keep the header going; the first other
        // line ends it and is still included. For example, "$FORMAT x", "" and "$ROUTINE" are all
        // three returned.
        if (!line.trimmed().isEmpty() &&
            (!line.startsWith(QLatin1Char('$')) || line.startsWith(QLatin1String("$ROUTINE"))))
            break;
    }
    return lines;
}

} // namespace

TTevProject::TTevProject(QObject *AOwner, ProjectDatabase *AData)
    : QObject(AOwner)
    , FData(AData)
    , FCDSChars(std::make_unique<MemDataSet>())
    , FCDSProject(std::make_unique<MemDataSet>())
{
    // The flag is held while the datasets are built, so DoChange and ProjectAfterPost, which both
    // check it, do nothing during setup.
    FUpdating = true;
    FGroups.SetTrailingLineBreak(false);
    CreateProjectDataSet(*FCDSProject);
    FCDSProject->setAfterPost([this](MemDataSet &) { ProjectAfterPost(); });
    CreateCharDataSet(*FCDSChars);
    // The predicate switches the guard off only while ReadRoutine holds FReadingRows, which is
    // while rows come from a file.
    GuardCharRowTexts(*FCDSChars, [this] { return !FReadingRows; });
    // The automatic writes store what changed since they last wrote.
    FCDSProject->setTrackChanges(true);
    FCDSChars->setTrackChanges(true);
    FUpdating = false;
}

TTevProject::~TTevProject() = default;

Field &TTevProject::ProjectField(const char *Name) const
{
    return FCDSProject->fieldByName(QLatin1String(Name));
}

bool TTevProject::HasRecord() const
{
    // A record still being appended counts, so the getters read it before its first post; Empty,
    // in contrast, treats that state as no record, and the setters then do nothing.
    return FCDSProject->active() &&
           (FCDSProject->recordCount() > 0 || FCDSProject->state() == DataSetState::Insert);
}

bool TTevProject::Empty() const
{
    return !FCDSProject->active() || FCDSProject->recordCount() == 0;
}

quint32 TTevProject::ChangeState() const
{
    return HasRecord() ? quint32(ProjectField("STATE").asInteger()) : 0;
}

void TTevProject::SetChangeState(quint32 Value)
{
    // An equal value returns without a post or signal; a null STATE always counts as different, so
    // the first value set is always posted.
    if (Empty())
        return;
    Field &state = ProjectField("STATE");
    if (!state.isNull() && quint32(state.asInteger()) == Value)
        return;
    EnsureEditState(*FCDSProject);
    state.setAsInteger(int(Value));
    // The post reaches ProjectAfterPost and so may write to the database before OnStateChanged is
    // sent.
    FCDSProject->post();
    DoStateChanged();
}

void TTevProject::ProjectAfterPost()
{
    // The automatic write needs all four: auto update on, a project row in the database, no
    // operation holding the update flag, and a database.
    if (FAutoUpdate && FExistsInDatabase && !FUpdating && FData)
        WriteStored(WriteKind::Automatic, WrittenPart::Everything,
                    [this](TStoredStamp *Stamp) { WriteChanges(Stamp); });
}

QString TTevProject::Directory() const
{
    const QString name = FileName();
    // The directory keeps its trailing slash; a name without a slash gives an empty string
    // (lastIndexOf is -1, so left(0)).
    return name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
}

QString TTevProject::FileContextName() const
{
    if (Empty())
        return {};
    if (FileType() == TTevFileType::pftMSEQ)
        return QStringLiteral("Sentavo Sequence (*.mseq)");
    if (Generator() == kTevora)
        return QStringLiteral("Work Sequence (*.seq)");
    return QStringLiteral("Master Sequence (*.seq)");
}

QString TTevProject::FileName() const
{
    return AddBackSlash(FRootDir) + FRelativeFileName;
}

void TTevProject::SetFileName(const QString &Value)
{
    FRelativeFileName = MakeRelativeFileName(Value);
}

QString TTevProject::FileText() const
{
    return FFile->fileText();
}

qsizetype TTevProject::FileLineCount() const
{
    return FFile->count();
}

const QStringList &TTevProject::FileLines() const
{
    // The copy is rebuilt on each call and stays in a member, so the returned reference is valid
    // until the next call or until the file is replaced.
    FFileLines = FFile->toStringList();
    return FFileLines;
}

TTevFileType TTevProject::FileType() const
{
    return HasRecord() ? FileTypeFromInt(ProjectField("FILETYPE").asInteger())
                       : TTevFileType::pftUnknown;
}

QString TTevProject::Generator() const
{
    return HasRecord() ? ProjectField("GENERATOR").asString() : QString();
}

QString TTevProject::Groups(int Index) const
{
    // An index out of range gives an empty string here and is ignored by SetGroups.
    return Index >= 0 && Index < FGroups.Count() ? FGroups.Strings(Index) : QString();
}

void TTevProject::SetGroups(int Index, const QString &Value)
{
    if (Index >= 0 && Index < FGroups.Count())
        FGroups.SetStrings(Index, Value);
}

QString TTevProject::Header() const
{
    return FCDSProject->active() ? ProjectField("PARAMS").asString() : QString();
}

QString TTevProject::ImageFileName() const
{
    return HasRecord() ? ProjectField("IMAGE").asString() : QString();
}

void TTevProject::SetImageFileName(const QString &Value)
{
    if (Empty() || ProjectField("IMAGE").asString() == Value)
        return;
    EnsureEditState(*FCDSProject);
    ProjectField("IMAGE").setAsString(Value);
    // The picture and its label are one edit, posted and written at once.
    SetHeaderValue(QStringLiteral("$COVERLABEL"), Value);
    FCDSProject->post();
    SetChangeState(ChangeState() | ChangeStateBits::HeaderChange);
}

int TTevProject::ProjectId() const
{
    return HasRecord() ? ProjectField("PROJECTID").asInteger() : 0;
}

QString TTevProject::ProjectName() const
{
    return HasRecord() ? ProjectField("PROJECTNAME").asString() : QString();
}

void TTevProject::SetProjectName(const QString &Value)
{
    if (Empty() || ProjectField("PROJECTNAME").asString() == Value)
        return;
    EnsureEditState(*FCDSProject);
    ProjectField("PROJECTNAME").setAsString(Value);
    FCDSProject->post();
    SetChangeState(ChangeState() | ChangeStateBits::HeaderChange);
}

QString TTevProject::SEQName() const
{
    return QFileInfo(FRelativeFileName).completeBaseName();
}

// Header-backed properties.

void TTevProject::SetHeaderProperty(const QString &Name, const QString &Value)
{
    // SetHeaderValue reports false when the escaped value is already stored; then nothing is
    // marked or posted.
    if (!SetHeaderValue(Name, Value))
        return;
    SetChangeState(ChangeState() | ChangeStateBits::HeaderChange);
    // A header already marked changed posts nothing above: the edit is posted, and so written,
    // at once all the same.
    if (!Empty())
        PostIfEditing(*FCDSProject);
}

QString TTevProject::Depends() const
{
    return GetHeaderValue(QStringLiteral("$DEPENDS"));
}

void TTevProject::SetDepends(const QString &Value)
{
    SetHeaderProperty(QStringLiteral("$DEPENDS"), Value);
}

QString TTevProject::Format() const
{
    return GetHeaderValue(QStringLiteral("$FORMAT"));
}

void TTevProject::SetFormat(const QString &Value)
{
    SetHeaderProperty(QStringLiteral("$FORMAT"), Value);
}

qint8 TTevProject::Limits() const
{
    // A missing or non-numeric value reads as 0.
    return qint8(StrToIntDef(GetHeaderValue(QStringLiteral("$LIMITS")), 0));
}

void TTevProject::SetLimits(qint8 Value)
{
    SetHeaderProperty(QStringLiteral("$LIMITS"), QString::number(Value));
}

qint8 TTevProject::LogProfiles() const
{
    return qint8(StrToIntDef(GetHeaderValue(QStringLiteral("$LOGPROFILES")), 0));
}

void TTevProject::SetLogProfiles(qint8 Value)
{
    SetHeaderProperty(QStringLiteral("$LOGPROFILES"), QString::number(Value));
}

QString TTevProject::LongDesc() const
{
    return GetHeaderValue(QStringLiteral("$LONGDESC"));
}

void TTevProject::SetLongDesc(const QString &Value)
{
    SetHeaderProperty(QStringLiteral("$LONGDESC"), Value);
}

int TTevProject::NDecimals() const
{
    return StrToIntDef(GetHeaderValue(QStringLiteral("$NDECIMALS")), 0);
}

void TTevProject::SetNDecimals(int Value)
{
    SetHeaderProperty(QStringLiteral("$NDECIMALS"), QString::number(Value));
}

QString TTevProject::Picklist() const
{
    return GetHeaderValue(QStringLiteral("$PICKLIST"));
}

void TTevProject::SetPicklist(const QString &Value)
{
    SetHeaderProperty(QStringLiteral("$PICKLIST"), Value);
}

bool TTevProject::RoutineChanges() const
{
    // Only the exact text "1" counts as true; the setter stores "1" or "0".
    return GetHeaderValue(QStringLiteral("$TYPE")) == QLatin1String("1");
}

void TTevProject::SetRoutineChanges(bool Value)
{
    SetHeaderProperty(QStringLiteral("$TYPE"), Value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TTevProject::ShortDesc() const
{
    return GetHeaderValue(QStringLiteral("$SHORTDESC"));
}

void TTevProject::SetShortDesc(const QString &Value)
{
    SetHeaderProperty(QStringLiteral("$SHORTDESC"), Value);
}

qint8 TTevProject::Units() const
{
    // Unlike the other numeric entries, a missing $UNITS falls back to the configured default, not
    // to 0.
    return qint8(StrToIntDef(GetHeaderValue(QStringLiteral("$UNITS")), FDefaults.Units));
}

void TTevProject::SetUnits(qint8 Value)
{
    SetHeaderProperty(QStringLiteral("$UNITS"), QString::number(Value));
}

QString TTevProject::Version() const
{
    return GetHeaderValue(QStringLiteral("$VERSION"));
}

void TTevProject::SetVersion(const QString &Value)
{
    SetHeaderProperty(QStringLiteral("$VERSION"), Value);
}

void TTevProject::ChangeFileType(TTevFileType)
{}

void TTevProject::ChangeFileContext(TTevFileType)
{}

// Header storage.

QString TTevProject::GetHeaderValue(const QString &Name) const
{
    if (!HasRecord())
        return {};
    QString params = ProjectField("PARAMS").asString();
    // The line ends become single "\r"s, and the "\r" added at each end lets the first and last
    // entries match like the others. For example, "$FORMAT=a\r\n$UNITS=2" becomes
    // "\r$FORMAT=a\r$UNITS=2\r", and the key "\r$UNITS=" finds "2".
    params.remove(QLatin1Char('\n'));
    params = QLatin1Char('\r') + params + QLatin1Char('\r');
    const QString key = QLatin1Char('\r') + Name + QLatin1Char('=');
    const qsizetype at = params.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = params.indexOf(QLatin1Char('\r'), start);
    // The match is case-sensitive and needs "=" right after the name; the value found is trimmed,
    // then unescaped.
    return UnescapeHeaderValue(TrimText(params.mid(start, end - start)));
}

bool TTevProject::SetHeaderValue(const QString &Name, const QString &Value)
{
    const QString value = EscapeHeaderValue(Value);
    TStringList list = paramsList(ProjectField("PARAMS").asString());
    const int index = list.IndexOfName(Name);
    // A name not yet present is added even with an empty value; an empty value removes only an
    // existing entry. Values are compared in their escaped form.
    if (index < 0) {
        list.Add(Name + QLatin1Char('=') + value);
    } else if (list.ValueFromIndex(index) != value) {
        if (value.isEmpty())
            list.Delete(index);
        else
            list.SetValueFromIndex(index, value);
    } else {
        return false;
    }
    // The record is left in edit without a post; each caller decides when to post.
    EnsureEditState(*FCDSProject);
    ProjectField("PARAMS").setAsString(list.Text());
    return true;
}

QString TTevProject::MakeRelativeFileName(const QString &Name) const
{
    // The root itself maps to an empty relative name.
    if (Name == FRootDir)
        return {};
    return GetRelativeFileName(FRootDir, Name);
}

QString TTevProject::MakeAbsoluteFileName(const QString &Name) const
{
    // This is a plain text prefix test, with no path normalisation.
    if (Name.startsWith(FRootDir))
        return Name;
    return AddBackSlash(FRootDir) + Name;
}

void TTevProject::SetGenerator(const QString &Value)
{
    // Without a record only the PARAMS entry is set; with one, the GENERATOR field is posted
    // first.
    if (HasRecord()) {
        EnsureEditState(*FCDSProject);
        ProjectField("GENERATOR").setAsString(Value);
        FCDSProject->post();
    }
    SetHeaderValue(QStringLiteral("$GENERATOR"), Value);
}

void TTevProject::SetFileType(TTevFileType Value)
{
    if (!FCDSProject->active())
        return;
    Field &type = ProjectField("FILETYPE");
    // A null FILETYPE always counts as different, so the first type is always posted.
    if (!type.isNull() && type.asInteger() == int(Value))
        return;
    EnsureEditState(*FCDSProject);
    type.setAsInteger(int(Value));
    FCDSProject->post();
}

QString TTevProject::GetCharParam(const QString &Name) const
{
    // The value is read from the current characteristic record.
    return paramsList(FCDSChars->fieldByName(QStringLiteral("PARAMS")).asString()).Values(Name);
}

void TTevProject::SetCharParam(const QString &Name, const QString &Value)
{
    Field &params = FCDSChars->fieldByName(QStringLiteral("PARAMS"));
    TStringList list = paramsList(params.asString());
    const int index = list.IndexOfName(Name);
    // Same rules as SetHeaderValue, but the value is not escaped, and the record is left in edit
    // for the caller to post.
    if (index < 0) {
        list.Add(Name + QLatin1Char('=') + Value);
    } else if (list.ValueFromIndex(index) != Value) {
        if (Value.isEmpty())
            list.Delete(index);
        else
            list.SetValueFromIndex(index, Value);
    } else {
        return;
    }
    EnsureEditState(*FCDSChars);
    params.setAsString(list.Text());
}

void TTevProject::DoChange()
{
    // Only the change signal is silenced by the update flag; DoStateChanged always emits.
    if (!FUpdating)
        Q_EMIT OnChange();
}

void TTevProject::DoStateChanged()
{
    Q_EMIT OnStateChanged();
}

// Sequence files.

void TTevProject::ReadSequenceFile(const QString &AFileName)
{
    SetFileName(AFileName);
    // Resetting first means that a failed load leaves an empty line set, not the previous file's
    // lines.
    FFile = std::make_shared<const CompactLines>();
    FSpareBlocks = {};
    FFileLines.clear();
    FReadComplete = false;
    FLoadError.clear();
    try {
        FFile = std::make_shared<const CompactLines>(LoadSequenceText(AFileName, FFileEncoding));
    } catch (const Error &e) {
        // A file that cannot be loaded opens as an empty project of its kind; the reason stays
        // for the caller that wants it.
        FLoadError = e.message();
    }
    // A load that found no encoding reads and writes the lines as ANSI.
    FLinesEncoding = FFileEncoding ? FFileEncoding : TEncoding::ANSI();
    BuildProjectRecord(HeaderLines(*FFile));
    ReadRoutine(FRelativeFileName, QString(), FFile, true);
    // A read counts as complete only when the file loaded and its lines hold a column line with
    // LABEL.
    FReadComplete = FLoadError.isEmpty() && HasColumnLine(*FFile);
}

void TTevProject::BuildProjectRecord(const QStringList &Lines)
{
    FCDSProject->emptyDataSet();
    FCDSProject->append();
    // PROJECTID 0 marks a record not yet stored; the single post at the end may reach
    // ProjectAfterPost.
    ProjectField("PROJECTID").setAsInteger(0);
    ProjectField("FILENAME").setAsString(FRelativeFileName);
    FillProjectRecord(Lines);
    FCDSProject->post();
}

void TTevProject::FillProjectRecord(const QStringList &Lines)
{
    // Default entries are added only when the name is missing; an entry that is present with an
    // empty value stays as it is.
    TStringList header = paramsList(ParseHeader(Lines));
    if (header.IndexOfName(QStringLiteral("$LIMITS")) < 0)
        header.Add(QStringLiteral("$LIMITS=0"));
    if (header.IndexOfName(QStringLiteral("$FORMAT")) < 0)
        header.Add(QStringLiteral("$FORMAT=") + FDefaults.FormatFile);
    if (header.IndexOfName(QStringLiteral("$PICKLIST")) < 0)
        header.Add(QStringLiteral("$PICKLIST=") + FDefaults.PickListFile);
    const TTevFileType type = FileTypeOfExt(extensionOf(FRelativeFileName));
    ProjectField("FILETYPE").setAsInteger(int(type));
    ProjectField("PROJECTNAME")
        .setAsString(UnescapeHeaderValue(header.Values(QStringLiteral("$PROJECTNAME"))));
    ProjectField("IMAGE").setAsString(
        UnescapeHeaderValue(header.Values(QStringLiteral("$COVERLABEL"))));
    QString generator = header.Values(QStringLiteral("$GENERATOR"));
    // With no $GENERATOR, a .seq file gets one generator and a .mseq file another; other types
    // keep an empty generator.
    if (generator.isEmpty()) {
        if (type == TTevFileType::pftSEQ)
            generator = QStringLiteral("Ombrix");
        else if (type == TTevFileType::pftMSEQ)
            generator = QStringLiteral("Sentavo");
    }
    ProjectField("GENERATOR").setAsString(generator);
    ProjectField("PARAMS").setAsString(header.Text());
}

void TTevProject::ReadRoutine(const QString &RefFileName, const QString &RefProjectName,
                              const QStringList &Lines, bool EmptyFirst)
{
    ReadRoutine(RefFileName, RefProjectName,
                std::make_shared<const CompactLines>(CompactLines::fromLines(Lines)), EmptyFirst);
}

void TTevProject::ReadRoutine(const QString &RefFileName, const QString &RefProjectName,
                              const std::shared_ptr<const CompactLines> &Lines, bool EmptyFirst)
{
    MemDataSet &ds = *FCDSChars;
    // EmptyFirst replaces all rows; otherwise rows are appended after the ones already present.
    if (EmptyFirst)
        ds.emptyDataSet();
    ds.setIndexName(QStringLiteral("IDX_GROUPID_CHARID"));
    DisableControlsGuard controls(ds);
    // Guards end in reverse order, so the filter is back before first() runs, and the controls
    // update last.
    ScopeExit toFirst([&ds]() { ds.first(); });
    // A filter (a group or master view) must not hide records from the matching, or a reread
    // would append duplicates with clashing numbers.
    FilterOffGuard filterOff(ds);
    RoutineTarget target{ds, FGroups, ProjectId(), ProjectName(), 0};
    Field &charId = ds.fieldByName(QStringLiteral("CHARID"));
    // target.lastId starts at the highest CHARID present in any record, the filtered ones
    // included.
    for (ds.first(); !ds.eof(); ds.next())
        target.lastId = std::max(target.lastId, charId.asInteger());
    // Numbers in the file use a point whatever the locale; the separator and FReadingRows come
    // back on any exit.
    DecimalSeparatorGuard separator(QLatin1Char('.'));
    const QScopedValueRollback reading(FReadingRows, true);
    ReadRoutineRows(RefFileName, RefProjectName, Lines, target);
    // $DEPENDS is rebuilt only after rows were read without an error.
    UpdateDepends();
}

void TTevProject::MergeHeader(const QString &MasterHeader)
{
    const TStringList master = paramsList(MasterHeader);
    TStringList params = paramsList(ProjectField("PARAMS").asString());
    for (int i = 0; i < master.Count(); ++i) {
        const QString name = master.Names(i);
        const QString value = master.Values(name);
        // Entries whose name or value is blank are skipped; a missing name is added, and an empty
        // own value is filled. An own non-empty value always wins: "$FORMAT=own" stays, "$FORMAT="
        // becomes the master's value.
        if (TrimText(name).isEmpty() || TrimText(value).isEmpty())
            continue;
        const int index = params.IndexOfName(name);
        if (index < 0)
            params.Add(name + QLatin1Char('=') + master.ValueFromIndex(i));
        else if (params.ValueFromIndex(index).isEmpty())
            params.SetValueFromIndex(index, value);
    }
    EnsureEditState(*FCDSProject);
    ProjectField("PARAMS").setAsString(params.Text());
}

QString TTevProject::ReadRefProjectName(const QString &FileName) const
{
    const QString full = AddBackSlash(FRootDir) + MakeRelativeFileName(FileName);
    if (!QFileInfo::exists(full))
        return {};
    QStringList lines;
    try {
        lines = LoadSequenceLinesByPreamble(full);
    } catch (const Error &) {
        return {};
    }
    // Files write header entries as "name value" (WriteHeader), hence the space; the name is cut
    // to 100 characters, and a missing or unreadable file gives an empty string.
    const QString key = QStringLiteral("$PROJECTNAME ");
    for (const QString &line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size()).left(100);
    }
    return {};
}

void TTevProject::UpdateDepends()
{
    TStringList params = paramsList(ProjectField("PARAMS").asString());
    // The format always comes first, followed by a space even when it is empty. For example,
    // format "f.fmt", no picklist and files "a.tem" and "b.png" give "f.fmt a.tem b.png".
    QString depends = params.Values(QStringLiteral("$FORMAT")) + QLatin1Char(' ');
    const QString picklist = params.Values(QStringLiteral("$PICKLIST"));
    if (!picklist.isEmpty())
        depends += picklist + QLatin1Char(' ');
    depends += CollectDependFiles().join(QLatin1Char(' '));
    params.SetValues(QStringLiteral("$DEPENDS"), depends);
    EnsureEditState(*FCDSProject);
    ProjectField("PARAMS").setAsString(params.Text());
}

QStringList TTevProject::CollectDependFiles()
{
    MemDataSet &ds = *FCDSChars;
    TStringList files;
    files.SetSorted(true);
    files.SetDuplicates(TStringList::TDuplicates::dupIgnore);
    // The bookmark is taken before the guards and used after their block ends, so the move back
    // happens with the filter restored.
    const MemDataSet::Bookmark mark = ds.bookmark();
    {
        DisableControlsGuard controls(ds);
        FilterOffGuard filterOff(ds);
        Field &image = ds.fieldByName(QStringLiteral("IMAGE"));
        const int paramsIndex = ds.fieldIndex(QStringLiteral("PARAMS"));
        const QString tem = QStringLiteral(".TEM(");
        // Names met before are skipped before the sorted list's search; the list still decides
        // which spelling of a name stays.
        QSet<QString> met;
        auto add = [&](const QString &name) {
            if (!met.contains(name)) {
                met.insert(name);
                files.Add(name);
            }
        };
        for (ds.first(); !ds.eof(); ds.next()) {
            const QString img = image.asString();
            if (!TrimText(img).isEmpty())
                add(img);
            const QString algorithm = CurrentParamValue(ds, paramsIndex, u"ALGORITHM");
            const qsizetype at = algorithm.indexOf(tem);
            // The search is case-sensitive and keeps the text up to ".TEM": "X.TEM(3)" has at 1,
            // so left(5) gives "X.TEM".
            if (at >= 0)
                add(algorithm.left(at + 4));
        }
    }
    if (ds.bookmarkValid(mark))
        ds.gotoBookmark(mark);
    else
        ds.first();
    // The list is sorted and holds each name once.
    return files.ToStringList();
}

QString TTevProject::GetDependsList() const
{
    return QString(Depends()).replace(QLatin1Char(' '), kCrLf);
}

QString TTevProject::DefaultHeader() const
{
    return tev::DefaultHeader(ProjectName(), FDefaults.Decimals, Now());
}

TStringList TTevProject::HeaderWithColumns() const
{
    TStringList header = paramsList(ProjectField("PARAMS").asString());
    // The field values replace the PARAMS entries of the same names, so the written header follows
    // the fields.
    header.SetValues(QStringLiteral("$GENERATOR"), Generator());
    // The two fields may hold line breaks (a name stored by another client, too): the file and
    // the stored header keep each value on its line.
    header.SetValues(QStringLiteral("$COVERLABEL"), EscapeHeaderValue(ImageFileName()));
    header.SetValues(QStringLiteral("$PROJECTNAME"), EscapeHeaderValue(ProjectName()));
    return header;
}

void TTevProject::WriteHeader(SequenceFileBuilder &Out) const
{
    const TStringList header = HeaderWithColumns();
    // Files have always had an empty line for an empty header.
    if (header.Count() == 0)
        Out.addLine(u"");
    for (int i = 0; i < header.Count(); ++i) {
        QString line = header.Strings(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" becomes a space: "$FORMAT=x" is written as "$FORMAT x".
        if (eq >= 0)
            line[eq] = QLatin1Char(' ');
        Out.addLine(line);
    }
}

void TTevProject::WriteRoutine(SequenceFileBuilder &Out)
{
    Out.addLine(u"$ROUTINE");
    Out.addLine(SequenceColumnLine());
    MemDataSet &ds = *FCDSChars;
    DecimalSeparatorGuard separator(QLatin1Char('.'));
    const MemDataSet::Bookmark mark = ds.bookmark();
    // Declared before the other guards, this runs last, after the filter and controls are back,
    // and on errors too.
    ScopeExit restoreRecord([&ds, mark]() {
        if (ds.bookmarkValid(mark))
            ds.gotoBookmark(mark);
        else
            ds.first();
    });
    FilterOffGuard filterOff(ds);
    DisableControlsGuard controls(ds);
    WriteRoutineRows(ds, Out);
}

TEncoding::Ptr TTevProject::LinesEncoding() const
{
    if (FLinesEncoding)
        return FLinesEncoding;
    return FFileEncoding ? FFileEncoding : TEncoding::ANSI();
}

SequenceFileContent TTevProject::MakeFileContent()
{
    // The file as last read or written sizes the buffer: a save changes little of it.
    const qsizetype size = FFile->fileTextSize();
    // The buffer is sized from the file last read or written: a 160000-byte file gives 160000 +
    // 10000 + 4096 = 174096 bytes. The line room is the larger of the line and record counts plus
    // 64. The spare blocks go to the builder, and none are kept.
    SequenceFileBuilder out(LinesEncoding(), size + size / 16 + 4096,
                            std::max(FFile->count(), qsizetype(FCDSChars->recordCount())) + 64,
                            std::exchange(FSpareBlocks, {}));
    WriteHeader(out);
    try {
        WriteRoutine(out);
    } catch (...) {
        // After an error FFile holds what the builder took, and FileLines is rebuilt from it on
        // the next call.
        FFile = out.take().lines;
        FFileLines.clear();
        throw;
    }
    return out.take();
}

void TTevProject::PutFile(const QString &FileName, const SequenceFileContent &Content)
{
    // The blocks of the replaced lines become the spares of the next MakeFileContent.
    FSpareBlocks = FFile->blocks();
    FFile = Content.lines;
    FFileLines.clear();
    const QString target =
        FileName.startsWith(FRootDir) ? FileName : AddBackSlash(FRootDir) + FileName;
    SaveFileWhole(target, Content.bytes);
}

void TTevProject::WriteFile(const QString &FileName)
{
    PutFile(FileName, MakeFileContent());
}

void TTevProject::WriteStoredFile(const QString &Target)
{
    // The encoding is chosen before the content is made, and it stays set even when the write
    // below throws.
    FLinesEncoding = ReplacedFileEncoding(FileName(), LinesEncoding());
    const SequenceFileContent content = MakeFileContent();
    // Any character the encoding cannot hold stops the write before the file is touched.
    if (!content.unencodable.isEmpty())
        throw UnencodableTextError(
            QStringLiteral("The encoding %1 of the file \"%2\" cannot hold the characters %3 of "
                           "its rows in the database; the file is not written, so that they are "
                           "not lost.")
                .arg(FLinesEncoding->EncodingName(), FRelativeFileName,
                     UnencodableCharacterList(content.unencodable)));
    PutFile(Target, content);
}

void TTevProject::ConfirmUnencodable(const SequenceFileContent &Content)
{
    if (Content.unencodable.isEmpty())
        return;
    TUnencodableAnswer answer = TUnencodableAnswer::NotAsked;
    // The owner is asked only when a slot is connected; otherwise the answer stays NotAsked.
    if (isSignalConnected(QMetaMethod::fromSignal(&TTevProject::OnUnencodableText)))
        Q_EMIT OnUnencodableText(Content.unencodable, LinesEncoding()->EncodingName(), &answer);
    const QString cannot =
        QStringLiteral("The file encoding %1 cannot hold the characters %2 of "
                       "this project.")
            .arg(LinesEncoding()->EncodingName(), UnencodableCharacterList(Content.unencodable));
    switch (answer) {
    // Write returns, so the caller stores the content with its characters unencoded.
    case TUnencodableAnswer::Write:
        return;
    case TUnencodableAnswer::Cancel:
        throw UnencodableTextError(cannot + QStringLiteral(" Nothing of this save was stored, and "
                                                           "the changes stay on screen."),
                                   true);
    // Nobody was asked, so the save fails with the error below, without the flag that Cancel sets.
    case TUnencodableAnswer::NotAsked:
        break;
    }
    throw UnencodableTextError(cannot + QStringLiteral(" They would be written as \"?\"; nothing "
                                                       "was saved."));
}

} // namespace tev
