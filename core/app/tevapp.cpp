/*
 * Builds and tears down the application object. The constructor derives the application root and
 * program data folders, then creates the settings, the database module (its schema upgraded to the
 * executable's version) and the project, reads the language and system settings, and opens the
 * unsaved-project journal. While disconnected, the settings' lines are kept in FSettingsAtStart. A
 * later AfterConnect merges the stored section over the run's changes through
 * CatchUpSystemSettings, and the section is written only once it has been read. The language goes
 * to a per-user ini file whether the database is connected or not.
 */
#include "core/app/tevapp.h"

#include "core/constants/tevconst.h"
#include "core/db/tevconnection.h"
#include "core/db/tevdatamodule.h"
#include "core/lang/languages.h"
#include "core/lib/encodings.h"
#include "core/lib/knownfolders.h"
#include "core/lib/paths.h"
#include "core/lib/versions.h"
#include "core/project/tevproject.h"
#include "platform/error.h"
#include "platform/ini/tinifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <exception>

namespace tev {

namespace {

Q_LOGGING_CATEGORY(lcApp, "tevora.app")

const QString kLanguageSection = QStringLiteral("Settings");
const QString kLanguageKey = QStringLiteral("Language");
// The per-user key's value for "the system's language"; never written, see WriteLanguage.
constexpr int kSystemLanguage = -1;

// The folder part of a file name with its trailing delimiter ("" when it has none).
QString folderOf(const QString &FileName)
{
    // lastIndexOf gives -1 when there is no delimiter, so left(0) yields an empty string; a
    // delimiter at index 10 gives left(11), which keeps it.
    return FileName.left(FileName.lastIndexOf(PathDelim) + 1);
}

} // namespace

TTevApp::TTevApp(QObject *AOwner, const QString &AExeName)
    : QObject(AOwner)
    , FAppRootDir(ParentDir(folderOf(AExeName)))
    , FProgramDataDir(AddBackSlash(GetPublicDir()) + QStringLiteral("Vyx/Tevora/"))
{
    // The order matters: ReadSettings needs FData and FProject, and OpenUnsavedJournal needs
    // FProject.
    FSettings = std::make_unique<TTevSettings>();
    FData = std::make_unique<TTevDataModule>(FAppRootDir);
    FData->UpgradeDatabase(GetAppVersion(AExeName));
    FProject = std::make_unique<TTevProject>(this, FData.get());
    ReadSettings();
    OpenUnsavedJournal();
    // Work files that an Update Reference cut short left older than their rows, and new
    // projects that a run ended before their first save left without a file.
    if (FData->Connected()) {
        // These repairs run only on a connection made during construction; a later connection does
        // not repeat them.
        FFinishedAtStart = FProject->FinishReferenceUpdates();
        FUnsavedAtStart = FProject->WriteUnsavedNewFiles();
    }
    // Qt calls slots in the order they were connected, so after a reconnect the settings are
    // caught up before the journal is re-pointed.
    connect(FData.get(), &TTevDataModule::AfterConnect, this, &TTevApp::CatchUpSystemSettings);
    connect(FData.get(), &TTevDataModule::AfterConnect, this, &TTevApp::OpenUnsavedJournal);
}

TTevApp::~TTevApp()
{
    try {
        WriteSettings();
    } catch (const std::exception &e) {
        qCCritical(lcApp, "The settings could not be written: %s", e.what());
    } catch (...) {
        qCCritical(lcApp, "The settings could not be written.");
    }
    // Resetting explicitly frees the project while the data module still exists.
    FSettings.reset();
    FProject.reset();
    FData.reset();
}

QString TTevApp::ProgramDataDir()
{
    // An existing folder returns at once, without trying to create it.
    if (QFileInfo(FProgramDataDir).isDir())
        return FProgramDataDir;
    // A folder that cannot be created is reported, not handed out as if it existed.
    if (QDir().mkpath(FProgramDataDir))
        return FProgramDataDir;
    Q_EMIT OnError(this, TTevErrorCode::ecProgramDataDirNotFound, FProgramDataDir);
    return {};
}

QString TTevApp::ScriptDir() const
{
    return AddBackSlash(FProgramDataDir) + QStringLiteral("script");
}

QString TTevApp::VendorFileName() const
{
    return AddBackSlash(FProgramDataDir) + QStringLiteral("Config/Vendors");
}

QString TTevApp::PerUserSettingsFileName()
{
    const QString folder = GetUserAppDataDir();
    // An empty name makes ReadLanguage keep the current language and makes WriteLanguage throw.
    if (folder.isEmpty())
        return {};
    return AddBackSlash(folder) + QStringLiteral("Vyx/Tevora/Config.ini");
}

bool TTevApp::DatabaseConnected() const
{
    return FData->Connected();
}

QString TTevApp::SEQDir() const
{
    return FSettings->SEQDir();
}

void TTevApp::SetSEQDir(const QString &Value)
{
    FSettings->SetSEQDir(Value);
    FProject->SetRootDir(Value);
}

void TTevApp::ApplySettings()
{
    FProject->SetRootDir(FSettings->SEQDir());
    TTevDefaults &defaults = FProject->Defaults();
    defaults.FormatFile = FSettings->FormatFile();
    defaults.FormatPerProject = FSettings->FormatPerProject();
    defaults.PickListFile = FSettings->PickListFile();
    defaults.PickListPerProject = FSettings->PickListPerProject();
    defaults.Units = FSettings->Units();
    FProject->SetFileEncoding(GetEncodingByName(FSettings->FileEncoding()));
}

void TTevApp::ChangeSEQDirectory(const QString &ADir)
{
    QString subDir;
    // GetDirectoryChangeMode also fills subDir, which only the three rewriting cases pass on.
    const TDirectoryChangeMode mode = GetDirectoryChangeMode(FSettings->SEQDir(), ADir, subDir);
    switch (mode) {
    case TDirectoryChangeMode::dcmSubDirAdded:
    case TDirectoryChangeMode::dcmSubDirRemoved:
    case TDirectoryChangeMode::dcmTopDirChanged:
        FData->ChangeDirectories(mode, subDir);
        break;
    case TDirectoryChangeMode::dcmNoChange:
    case TDirectoryChangeMode::dcmOther:
        break;
    }
    // dcmOther still moves the folder; if ChangeDirectories throws, this line is never reached.
    if (mode != TDirectoryChangeMode::dcmNoChange)
        SetSEQDir(ADir);
}

void TTevApp::ReadSettings()
{
    ReadLanguage();
    // The snapshot is taken only once, before the section is read. A second call while still
    // disconnected keeps the first snapshot, so later changes still count as the run's.
    if (FData->Connected())
        ReadSystemSettings();
    else if (!FSystemSettingsRead && !FSettingsAtStart)
        FSettingsAtStart = FSettings->ToStringList();
    ApplySettings();
}

void TTevApp::ReadSystemSettings()
{
    // Merging into a copy leaves FSettings untouched if reading throws, and keys the table lacks
    // keep their current values.
    TTevSettings merged;
    merged.Assign(*FSettings);
    FData->ReadSystemSettings(merged);
    if (FSettingsAtStart) {
        // Each setting whose line the run changed (value, or presence) gets the run's line back.
        const TStringList atStart(*FSettingsAtStart);
        const TTevSettings &now = *FSettings;
        QStringList names;
        // The names are the union of both lists, so a setting the run added or removed is also
        // compared.
        for (const TStringList *list : {&atStart, static_cast<const TStringList *>(&now)})
            for (int i = 0; i < list->Count(); ++i)
                if (!names.contains(list->Names(i)))
                    names << list->Names(i);
        const auto lineOf = [](const TStringList &list,
                               const QString &name) -> std::optional<QString> {
            const int index = list.IndexOfName(name);
            return index < 0 ? std::nullopt : std::optional(list.Strings(index));
        };
        for (const QString &name : names) {
            const std::optional<QString> line = lineOf(now, name);
            // For example, atStart "Units=mm" against now "Units=in" differ, so merged gets
            // "Units=in" even when the table holds "Units=cm"; unchanged lines keep the table's
            // value.
            if (line == lineOf(atStart, name))
                continue;
            const int index = merged.IndexOfName(name);
            if (!line)
                merged.Delete(index);
            else if (index < 0)
                merged.Add(*line);
            else
                merged.SetStrings(index, *line);
        }
    }
    FSettings->Assign(merged);
    FSystemSettingsRead = true;
    // Dropping the snapshot ends the merge, so a later read takes the table as it stands.
    FSettingsAtStart.reset();
}

void TTevApp::CatchUpSystemSettings()
{
    // Once the section has been read, a reconnect must not overwrite the run's current values with
    // the stored ones.
    if (FSystemSettingsRead)
        return;
    try {
        ReadSystemSettings();
        ApplySettings();
    } catch (const std::exception &e) {
        // A database without its tables yet: the shutdown tries again before it writes.
        qCWarning(lcApp, "The stored settings could not be read: %s", e.what());
    }
}

void TTevApp::OpenUnsavedJournal()
{
    if (!FData->Database())
        return;
    const TJournalPlace place = UnsavedJournalPlace(*FData->Database(), FAppRootDir);
    // Reconnecting to the same database keeps the journal that is already open.
    if (FJournalPlace == place)
        return;
    // The place is recorded before the attempt, so a place that failed is not tried again on the
    // next connection to it.
    FJournalPlace = place;
    try {
        if (!QDir().mkpath(place.Folder))
            throw Error(QStringLiteral("The folder \"%1\" cannot be created.").arg(place.Folder));
        FProject->SetUnsavedJournal(UnsavedJournal::Open(place.Folder, place.Prefix));
    } catch (const Error &e) {
        qCWarning(lcApp) << "The journal of unsaved projects cannot be kept:" << e.message();
        FProject->SetUnsavedJournal(nullptr);
    }
}

void TTevApp::WriteSettings()
{
    // The database error is held back so that the language is still written before it propagates.
    std::exception_ptr databaseError;
    try {
        if (FData->Connected()) {
            if (!FSystemSettingsRead) {
                ReadSystemSettings();
                ApplySettings();
            }
            FData->WriteSystemSettings(*FSettings);
        }
    } catch (...) {
        databaseError = std::current_exception();
    }
    WriteLanguage();
    if (databaseError)
        std::rethrow_exception(databaseError);
}

void TTevApp::ReadLanguage()
{
    const QString fileName = PerUserSettingsFileName();
    // This default stands when the file name is empty, the file is missing or the key is absent.
    int value = CurrentLanguage();
    if (!fileName.isEmpty()) {
        const TIniFile ini(fileName);
        value = ini.ReadInteger(kLanguageSection, kLanguageKey, value);
        if (const QString error = ini.ReadError(); !error.isEmpty())
            qCWarning(lcApp, "%s; the language stays the current one.", qUtf8Printable(error));
    }
    // An id without texts would leave every text of the program empty: it means the system's.
    const bool system = value == kSystemLanguage || !IsSupportedLanguage(value & 0xFF);
    FSettings->SetUseSysLanguage(system);
    SetCurrentLanguage(system ? GetSystemLanguage() : quint8(value & 0xFF));
}

// The current language id, so a run that followed the system's language stores that language.
void TTevApp::WriteLanguage()
{
    const QString fileName = PerUserSettingsFileName();
    if (fileName.isEmpty())
        throw Error(QStringLiteral("The user's application-data folder is unknown; the language "
                                   "cannot be stored."));
    const QString folder = QFileInfo(fileName).path();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("The folder \"%1\" cannot be created.").arg(folder));
    // Writes the id actually in use and never kSystemLanguage, so a system-language run stores the
    // id it resolved.
    TIniFile(fileName).WriteInteger(kLanguageSection, kLanguageKey, CurrentLanguage());
}

} // namespace tev
