/*
 * Tests TTevApp against a temporary AppEnvironment. The areas covered are folder names, reading
 * settings from the database and the per-user file and writing them back at shutdown, handing
 * settings to the project, moving the sequence folder, and the work a start finishes after a
 * killed update. Each test starts the app through the fixture's start() and drives it. Most then
 * destroy it with reset() or at the end of a scope, because shutdown is when settings and the
 * connection file are written. storedSettings(), column and exec read and change the database
 * through SQL, apart from the app's own settings object.
 */
#include "core/app/tevapp.h"
#include "core/db/tevdatamodule.h"
#include "core/lang/languages.h"
#include "core/lib/qstringprinter.h"
#include "core/project/tevproject.h"
#include "platform/error.h"
#include "support/app/appenvironment.h"
#include "support/app/killedupdate.h"
#include "support/app/sequencetree.h"
#include "support/nonregularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

using namespace tev;
using namespace tev::test;

namespace {

// The values of the first column of a query, one text per row (NULL as "<null>").
QStringList column(const QSqlDatabase &db, const QString &sql)
{
    // A failed query is reported as a non-fatal expectation with the SQL and yields an empty list,
    // so the calling comparison fails as well.
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    QStringList values;
    while (query.next())
        values << (query.isNull(0) ? QStringLiteral("<null>") : query.value(0).toString());
    return values;
}

void exec(const QSqlDatabase &db, const QString &sql)
{
    // Runs a statement only for its effect; a failure is an expectation, not an assertion, so the
    // test goes on.
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
}

class AppObject : public ::testing::Test
{
protected:
    std::unique_ptr<TTevApp> start() const
    {
        // Each call constructs a fresh TTevApp with no parent from the environment's executable.
        // Tests that restart the app call it again once the first instance is gone.
        return std::make_unique<TTevApp>(nullptr, m_env.exeName());
    }

    static QSqlDatabase db(const TTevApp &app) { return app.Data().Database()->database(); }

    // The stored system settings, read through a module of their own after the run ended.
    QStringList storedSettings() const
    {
        // A separate TTevDataModule on the same root folder reads what was stored, independent of
        // any running app. Rows come back as NAME=value, with NULL as nothing after the '=',
        // ordered by name.
        TTevDataModule data(m_env.rootDir());
        EXPECT_TRUE(data.Connected());
        return column(data.Database()->database(),
                      "select NAME || '=' || coalesce(STRVALUE, '') from CONFIGURATION "
                      "where SECTION = 'System' order by NAME");
    }

    QString passwordInConnectionFile() const
    {
        // Returns the whole Password line of the connection file, or an empty text when there is
        // none. Comparing it before and after a run shows whether the file was rewritten.
        QFile config(m_env.file("Config/Config.ini"));
        EXPECT_TRUE(config.open(QIODevice::ReadOnly));
        for (const QByteArray &line : config.readAll().split('\n'))
            if (line.startsWith("Password="))
                return QString::fromUtf8(line);
        return {};
    }

    static QStringList sorted(QStringList lines)
    {
        // Takes the list by value and returns it sorted, for comparison with the ordered stored
        // rows.
        lines.sort();
        return lines;
    }

    AppEnvironment m_env;
};

} // namespace

TEST_F(AppObject, FoldersFollowTheExecutableAndTheCommonFolders)
{
    auto app = start();
    // Script and vendor names derive from the common data folder without creating anything; only
    // ProgramDataDir makes the folder, and a second call finds it existing.
    const QString dataDir = m_env.commonAppData() + "/Vyx/Tevora/";
    EXPECT_EQ(app->AppRootDir(), m_env.rootDir());
    EXPECT_EQ(app->ScriptDir(), dataDir + "script");
    EXPECT_EQ(app->VendorFileName(), dataDir + "Config/Vendors");
    EXPECT_FALSE(app->ServiceMode());
    // ScriptDir and VendorFileName have both been called by now, yet the folder is still absent.
    EXPECT_FALSE(QFileInfo::exists(m_env.commonAppData())) << "only reading it creates it";
    EXPECT_EQ(app->ProgramDataDir(), dataDir);
    EXPECT_TRUE(QFileInfo(dataDir).isDir());
    EXPECT_EQ(app->ProgramDataDir(), dataDir) << "an existing folder";
    EXPECT_FALSE(QFileInfo::exists(app->ScriptDir()));
}

TEST_F(AppObject, AProgramDataDirThatCannotBeCreatedIsReported)
{
    // A file where the common folder should be: no folder can be made below it.
    QFile blocker(m_env.commonAppData());
    // A plain file at the common application data path makes any folder below it impossible to
    // create.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto app = start();
    QObject receiver;
    QList<std::pair<TTevErrorCode, QString>> errors;
    // Records each OnError the app emits; receiver ties the connection's lifetime to this test.
    QObject::connect(app.get(), &TTevApp::OnError, &receiver,
                     [&](TTevApp *sender, TTevErrorCode code, const QString &info) {
                         EXPECT_EQ(sender, app.get());
                         errors.append({code, info});
                     });
    // A failure gives an empty name and exactly one error, whose info is the folder that could not
    // be made.
    EXPECT_EQ(app->ProgramDataDir(), "");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].first, TTevErrorCode::ecProgramDataDirNotFound);
    EXPECT_EQ(errors[0].second, m_env.commonAppData() + "/Vyx/Tevora/");
    EXPECT_EQ(app->ScriptDir(), m_env.commonAppData() + "/Vyx/Tevora/script")
        << "the names stay the same";
}

TEST_F(AppObject, FirstStartKeepsTheDefaultsAndShutdownStoresThem)
{
    auto app = start();
    ASSERT_TRUE(app->DatabaseConnected());
    // A fresh database has no CONFIGURATION rows, so the settings equal a default-constructed
    // TTevSettings.
    EXPECT_EQ(column(db(*app), "select count(*) from CONFIGURATION"), QStringList({"0"}));
    const TTevSettings defaults;
    EXPECT_EQ(app->Settings().ToStringList(), defaults.ToStringList());
    EXPECT_EQ(app->SEQDir(), m_env.commonDocuments() + "/Kelmetra/SEQ");
    EXPECT_EQ(app->Project().RootDir(), app->SEQDir());
    // The project takes the setting's default for Units.
    EXPECT_EQ(app->Project().Defaults().Units, 0) << "the setting's default, not the project's";
    EXPECT_EQ(app->Project().FileEncoding()->CodePage(), 1252);
    const QString language = QString::number(CurrentLanguage());
    EXPECT_FALSE(app->Settings().UseSysLanguage()) << "no per-user file: the current language";
    const QString passwordLine = passwordInConnectionFile();
    // Changing a connection parameter lets the test see whether shutdown rewrote Config.ini.
    app->Data().Database()->setParam("Password", "changed during the run");
    app.reset();

    // The database module was freed too: it wrote its connection file.
    EXPECT_NE(passwordInConnectionFile(), passwordLine);
    // After shutdown, the stored System rows equal the defaults and the per-user file holds the
    // current language.
    EXPECT_EQ(storedSettings(), sorted(defaults.ToStringList()));
    EXPECT_TRUE(m_env.readPerUserSettings().contains("Language=" + language))
        << m_env.readPerUserSettings().toStdString();
}

TEST_F(AppObject, SettingsWrittenAtShutdownAreReadAtTheNextStart)
{
    const QString seqDir = m_env.file("seq");
    {
        // The end of this scope writes the settings; the second start reads them and hands them to
        // the project.
        auto app = start();
        TTevSettings &s = app->Settings();
        s.SetUnits(2);
        s.SetFormatFile("std.fmt");
        s.SetFormatPerProject(true);
        s.SetPickListFile("pick.txt");
        s.SetPickListPerProject(false);
        s.SetFileEncoding("65001");
        s.SetSEQDir(seqDir);
        s.SetDBType(TTevDBType::dbtClientServer);
        s.SetValue("Custom", "kept");
    }
    auto app = start();
    const TTevSettings &s = app->Settings();
    EXPECT_EQ(s.Units(), 2);
    EXPECT_EQ(s.FormatFile(), "std.fmt");
    EXPECT_TRUE(s.FormatPerProject());
    // PickListPerProject false is stored as the text NO.
    EXPECT_EQ(s.Values("PickListPerProject"), "NO");
    EXPECT_EQ(s.DBType(), TTevDBType::dbtClientServer);
    EXPECT_EQ(s.Values("Custom"), "kept") << "keys of other versions survive";
    EXPECT_EQ(app->SEQDir(), seqDir);

    const TTevProject &project = app->Project();
    EXPECT_EQ(project.RootDir(), seqDir);
    EXPECT_EQ(project.Defaults().FormatFile, "std.fmt");
    EXPECT_TRUE(project.Defaults().FormatPerProject);
    EXPECT_EQ(project.Defaults().PickListFile, "pick.txt");
    EXPECT_FALSE(project.Defaults().PickListPerProject);
    EXPECT_EQ(project.Defaults().Units, 2);
    EXPECT_EQ(project.FileEncoding()->CodePage(), 65001);
}

TEST_F(AppObject, StoredRowsMergeIntoTheDefaults)
{
    auto app = start();
    // These rows are added behind the app's back and merged by ReadSettings.
    exec(db(*app), "insert into CONFIGURATION (SECTION, NAME, STRVALUE) "
                   "values ('System', 'Decimals', 'x')");
    exec(db(*app), "insert into CONFIGURATION (SECTION, NAME, STRVALUE) "
                   "values ('System', 'FormatFile', null)");
    exec(db(*app), "insert into CONFIGURATION (SECTION, NAME, STRVALUE) "
                   "values ('System', 'Units', '3')");
    exec(db(*app), "insert into CONFIGURATION (SECTION, NAME, STRVALUE) "
                   "values ('Other', 'Units', '9')");
    app->ReadSettings();
    const TTevSettings &s = app->Settings();
    // Decimals 'x' is not an integer, so the default 2 stands. A NULL FormatFile removes that key,
    // Units 3 replaces the default, and the row of section Other is ignored.
    EXPECT_EQ(s.Decimals(), 2) << "not integer text";
    EXPECT_EQ(s.IndexOfName("FormatFile"), -1) << "an empty stored value removes the default";
    EXPECT_EQ(s.Units(), 3);
    // ReadSettings also applies the merged settings to the project.
    EXPECT_EQ(app->Project().Defaults().Units, 3);
    EXPECT_EQ(s.DBUserName(), "SYSDBA") << "a key without a row keeps its default";
}

TEST_F(AppObject, ApplySettingsHandsAllButDecimalsToTheProject)
{
    auto app = start();
    TTevDefaults &defaults = app->Project().Defaults();
    // The project's Decimals is set to 7 and the setting to 4. After ApplySettings it stays 7,
    // while the pick list and the root folder come over.
    defaults.Decimals = 7;
    app->Settings().SetDecimals(4);
    app->Settings().SetPickListFile("list.txt");
    app->Settings().SetPickListPerProject(true);
    app->Settings().SetSEQDir(m_env.file("other"));
    app->ApplySettings();
    EXPECT_EQ(defaults.Decimals, 7);
    EXPECT_EQ(defaults.PickListFile, "list.txt");
    EXPECT_TRUE(defaults.PickListPerProject);
    EXPECT_EQ(app->Project().RootDir(), m_env.file("other"));

    struct Case
    {
        const char *encoding;
        int codePage;
    };
    // Each name is applied in turn: "850" gives code page 850 and "utf-8" gives 65001. The empty
    // and unknown names expect 65001, the code page the case before them left.
    const Case cases[] = {{"1252", 1252},   {"850", 850}, {"65001", 65001},
                          {"utf-8", 65001}, {"", 65001},  {"no such encoding", 65001}};
    for (const Case &c : cases) {
        app->Settings().SetFileEncoding(c.encoding);
        app->ApplySettings();
        EXPECT_EQ(app->Project().FileEncoding()->CodePage(), c.codePage) << c.encoding;
    }
}

TEST_F(AppObject, SEQDirSetsTheSettingAndTheProjectRoot)
{
    auto app = start();
    // SetSEQDir updates both the setting and the project's root folder.
    app->SetSEQDir("/data/Seq");
    EXPECT_EQ(app->Settings().SEQDir(), "/data/Seq");
    EXPECT_EQ(app->Project().RootDir(), "/data/Seq");
}

TEST_F(AppObject, ChangeSEQDirectoryRewritesStoredNamesOnlyForNestedFolders)
{
    struct Case
    {
        const char *name;
        QString newDir;
        QStringList fileNames;
    };
    // Both projects are stored relative to /data/Seq. Moving to Work strips "Work/" from A.seq
    // while B.seq keeps its name, and moving to /data prefixes "Seq/". The same folder, an
    // unrelated one, or /data/Seq2 leave the names as they were; /data/Seq2 checks that whole
    // folder names are compared, not text prefixes.
    const Case cases[] = {
        {"the same folder", "/data/Seq", {"B.seq", "Work/A.seq"}},
        {"a sub-folder", "/data/Seq/Work", {"A.seq", "B.seq"}},
        {"the parent folder", "/data", {"Seq/B.seq", "Seq/Work/A.seq"}},
        {"an unrelated folder", "/elsewhere", {"B.seq", "Work/A.seq"}},
        {"a folder that shares a prefix", "/data/Seq2", {"B.seq", "Work/A.seq"}},
    };
    auto app = start();
    for (const Case &c : cases) {
        // Each case starts from an empty PROJECTS table and the same root folder.
        exec(db(*app), "delete from PROJECTS");
        ASSERT_GT(app->Data().CreateProject("Work/A.seq", "A", 1, ""), 0);
        ASSERT_GT(app->Data().CreateProject("B.seq", "B", 1, ""), 0);
        app->SetSEQDir("/data/Seq");
        app->ChangeSEQDirectory(c.newDir);
        EXPECT_EQ(column(db(*app), "select FILENAME from PROJECTS order by FILENAME"), c.fileNames)
            << c.name;
        EXPECT_EQ(app->SEQDir(), c.newDir) << c.name;
        EXPECT_EQ(app->Project().RootDir(), c.newDir) << c.name;
    }
}

TEST_F(AppObject, WithoutADatabaseTheDefaultsHold)
{
    // Without a connection the settings stay the defaults, a write stores nothing and does not
    // throw, and a read leaves the in-memory changes alone.
    m_env.breakConnection();
    auto app = start();
    EXPECT_FALSE(app->DatabaseConnected());
    EXPECT_EQ(app->Settings().ToStringList(), TTevSettings().ToStringList());
    EXPECT_EQ(app->Project().RootDir(), app->SEQDir());
    app->Settings().SetUnits(5);
    EXPECT_NO_THROW(app->WriteSettings());
    app->ReadSettings();
    EXPECT_EQ(app->Settings().Units(), 5) << "nothing stored, nothing read";

    // Stored names cannot be rewritten, so the folder does not move.
    app->SetSEQDir("/data/Seq");
    // A nested folder needs the stored names rewritten, so it throws and SEQDir stays as it was.
    // An unrelated folder needs no rewrite and is accepted.
    EXPECT_THROW(app->ChangeSEQDirectory("/data/Seq/Work"), Error);
    EXPECT_EQ(app->SEQDir(), "/data/Seq");
    app->ChangeSEQDirectory("/elsewhere");
    EXPECT_EQ(app->SEQDir(), "/elsewhere");

    // The language is stored at shutdown even without a database; kLangItalian is written as 16.
    SetCurrentLanguage(kLangItalian);
    app.reset();
    EXPECT_TRUE(m_env.readPerUserSettings().contains("Language=16"));
}

// A run that starts without the database and connects later (the settings dialog reconnects)
// must not store its defaults over the user's settings; what the run itself changed stays.
TEST_F(AppObject, ARunThatConnectsLateKeepsTheStoredSettings)
{
    const QString seqDir = m_env.file("seq");
    QString database;
    {
        // The first run stores Units 5, FormatFile, SEQDir and Decimals 3, and keeps the database
        // path so that the second run can reconnect.
        auto app = start();
        database = app->Data().Database()->param("Database");
        TTevSettings &s = app->Settings();
        s.SetUnits(5);
        s.SetFormatFile("std.fmt");
        s.SetSEQDir(seqDir);
        s.SetDecimals(3);
    }
    m_env.breakConnection();
    auto app = start();
    ASSERT_FALSE(app->DatabaseConnected());
    // Without a connection the second run starts on the defaults, Units 0.
    EXPECT_EQ(app->Settings().Units(), 0);
    app->Settings().SetDecimals(4); // the user's choice in this run
    app->Settings().SetPickListFile("pick.txt");

    // Reconnect reads the stored settings. The values this run changed, Decimals 4 and
    // PickListFile, override them, and the merge is applied to the project.
    app->Data().Database()->setParam("Database", database);
    ASSERT_TRUE(app->Data().Reconnect());
    const TTevSettings &s = app->Settings();
    EXPECT_EQ(s.Units(), 5) << "read when the connection came up";
    EXPECT_EQ(s.FormatFile(), "std.fmt");
    EXPECT_EQ(app->SEQDir(), seqDir);
    EXPECT_EQ(s.Decimals(), 4) << "the run's own choice stays";
    EXPECT_EQ(s.PickListFile(), "pick.txt");
    EXPECT_EQ(app->Project().Defaults().Units, 5) << "and applied";
    EXPECT_EQ(app->Project().Defaults().PickListFile, "pick.txt");
    EXPECT_EQ(app->Project().RootDir(), seqDir);
    app.reset();

    // Shutdown stores the merge: the stored values together with the run's own changes.
    const QStringList stored = storedSettings();
    for (const QString &line : QStringList{"Units=5", "FormatFile=std.fmt", "SEQDir=" + seqDir,
                                           "Decimals=4", "PickListFile=pick.txt"})
        EXPECT_TRUE(stored.contains(line)) << line.toStdString();
}

// A database that comes up without its tables (they are made after the reconnect) cannot be read
// at once; the shutdown reads it then and stores the run's settings.
TEST_F(AppObject, ADatabaseConnectedBeforeItsTablesExistGetsTheRunsSettings)
{
    m_env.breakConnection();
    auto app = start();
    ASSERT_FALSE(app->DatabaseConnected());
    app->Settings().SetUnits(3);
    // DB/new.fdb is created on reconnect but has no tables until UpgradeDatabase. Units 3, set
    // before the reconnect, survives and is stored at shutdown.
    app->Data().Database()->setParam("Database", m_env.file("DB/new.fdb"));
    app->Data().Database()->setParam("OpenMode", "OpenOrCreate");
    ASSERT_TRUE(app->Data().Reconnect());
    EXPECT_EQ(app->Settings().Units(), 3);
    app->Data().UpgradeDatabase(TProductVersion{1, 0, 0, 0});
    app.reset();
    EXPECT_TRUE(storedSettings().contains("Units=3"));
}

TEST_F(AppObject, LanguageComesFromThePerUserSettingsFile)
{
    m_env.breakConnection(); // the language does not depend on the database
    struct Case
    {
        const char *name;
        QStringList lines; // empty: no file
        quint8 language;
        bool useSysLanguage;
    };
    const quint8 system = GetSystemLanguage();
    // Each case removes the per-user file, writes it when lines are given, sets Portuguese and
    // starts the app. -1 selects the system language, and so do 0, 44 and 256, whose low 8 bits
    // are 0. Text that is not an integer, a missing key or a missing file keep Portuguese. 263
    // keeps its low 8 bits, 263 & 0xFF = 7, German.
    const Case cases[] = {
        {"the system's language", {"Language=-1"}, system, true},
        {"a fixed language", {"Language=16"}, kLangItalian, false},
        {"the low 8 bits", {"Language=263"}, kLangGerman, false},
        {"not integer text", {"Language=de"}, kLangPortuguese, false},
        {"no key", {"Other=1"}, kLangPortuguese, false},
        {"no file", {}, kLangPortuguese, false},
        // Ids the program has no texts for would leave every text empty.
        {"language 0", {"Language=0"}, system, true},
        {"language 44", {"Language=44"}, system, true},
        {"language 256", {"Language=256"}, system, true},
    };
    for (const Case &c : cases) {
        QFile::remove(TTevApp::PerUserSettingsFileName());
        if (!c.lines.isEmpty())
            m_env.writePerUserSettings(c.lines);
        SetCurrentLanguage(kLangPortuguese);
        auto app = start();
        EXPECT_EQ(CurrentLanguage(), c.language) << c.name;
        EXPECT_EQ(app->Settings().UseSysLanguage(), c.useSysLanguage) << c.name;
        // Shutdown writes back the id in use, even when the file held -1.
        app.reset();
        // The id in use is stored, never -1.
        EXPECT_TRUE(m_env.readPerUserSettings().contains("Language=" + QString::number(c.language)))
            << c.name << ": " << m_env.readPerUserSettings().toStdString();
    }
}

TEST_F(AppObject, AFailedDatabaseWriteStillStoresTheLanguage)
{
    auto app = start();
    app->WriteSettings();
    const QStringList before =
        column(db(*app), "select NAME from CONFIGURATION where SECTION = 'System' order by NAME");
    // A 101-character value makes the database write throw. The System rows stay as the earlier
    // write left them, yet the language is written at the failing call and again at shutdown.
    app->Settings().SetValue("Long", QString(101, 'x'));
    SetCurrentLanguage(kLangGerman);
    EXPECT_THROW(app->WriteSettings(), Error);
    EXPECT_TRUE(m_env.readPerUserSettings().contains("Language=7"));
    EXPECT_EQ(
        column(db(*app), "select NAME from CONFIGURATION where SECTION = 'System' order by NAME"),
        before);
    SetCurrentLanguage(kLangItalian);
    app.reset(); // logs the error, and still stores the language
    EXPECT_TRUE(m_env.readPerUserSettings().contains("Language=16"));
}

TEST_F(AppObject, AnUnwritablePerUserFolderFailsTheWriteOnly)
{
    auto app = start();
    // A file where the per-user folder "Vyx" should be.
    const QString vyx = QFileInfo(QFileInfo(TTevApp::PerUserSettingsFileName()).path()).path();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(vyx).path()));
    QFile blocker(vyx);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    app->Settings().SetUnits(4);
    EXPECT_THROW(app->WriteSettings(), Error);
    app.reset();
    EXPECT_TRUE(storedSettings().contains("Units=4")) << "the system settings were written";
}

// A per-user settings file that is no file to read: the run keeps its language, and the write
// fails with the reason, after the system settings were written.
TEST_F(AppObject, APerUserFileThatIsNoRegularFileFailsTheWriteWithTheReason)
{
    const QString perUser = TTevApp::PerUserSettingsFileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(perUser).path()));
    int units = 0;
    // For each kind of non-regular file at the per-user path, WriteSettings must throw with the
    // reader's reason. The Units value grows with each kind, which shows that each run's own
    // system settings were stored.
    for (const NonRegularKind &kind : kNonRegularKinds) {
        SCOPED_TRACE(kind.name);
        const NonRegularFile file(perUser, kind);
        ASSERT_TRUE(file.made());
        auto app = start();
        app->Settings().SetUnits(++units);
        try {
            app->WriteSettings();
            ADD_FAILURE() << "written";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QString("Cannot read file \"%1\": %2; it is left unchanged.")
                                       .arg(perUser, QLatin1String(kind.reason)));
        }
        app.reset();
        EXPECT_TRUE(storedSettings().contains("Units=" + QString::number(units)));
    }
}

TEST_F(AppObject, TheExecutablesVersionIsNeeded)
{
    {
        // An executable without version data makes the constructor throw.
        QFile exe(m_env.exeName());
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write("no version here");
    }
    EXPECT_THROW(TTevApp(nullptr, m_env.exeName()), Error);
    // A name that is no file has version 0.0.0.0 and starts.
    EXPECT_NO_THROW(TTevApp(nullptr, m_env.file("bin/missing")));
}

// A start finishes what an Update Reference killed after its commit left undone: the work file
// it had not put in place yet is written from the database before anything is opened.
TEST_F(AppObject, TheStartWritesTheWorkFilesAKilledUpdateLeftUnwritten)
{
    // Two work sequences are made from the Housing master and saved, then H3 is deleted from the
    // master. The update is killed at its putting step, so Line1 already has its new file while
    // Line2 still holds H3.
    SequenceTree tree;
    const QStringList works = {SequenceTree::Line1, SequenceTree::Line2};
    {
        const std::unique_ptr<TTevApp> app = start();
        app->SetSEQDir(tree.root());
        TTevProject &project = app->Project();
        for (const QString &work : works) {
            ASSERT_TRUE(
                project.New(work, work, TTevFileType::pftSEQ, SequenceTree::Housing, {}, {}));
            project.Save();
        }
        project.Close();
    }
    tree.editMaster(SequenceTree::Housing, [](MemDataSet &chars) {
        ASSERT_TRUE(chars.locate("LABEL", {"H3"}));
        chars.deleteRecord();
    });
    const auto holdsH3 = [&](const QString &work) {
        QFile file(tree.file(work));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("\r\nH3\t");
    };
    KillDuringUpdate(m_env.rootDir(), tree.root(), SequenceTree::Housing, "putting");
    ASSERT_FALSE(holdsH3(SequenceTree::Line1));
    ASSERT_TRUE(holdsH3(SequenceTree::Line2));

    const std::unique_ptr<TTevApp> app = start();

    // The start writes Line2's file from the database, reports it in FinishedAtStart, and leaves
    // no staging file behind.
    EXPECT_EQ(app->FinishedAtStart().Copied, QStringList({SequenceTree::Line2}));
    EXPECT_TRUE(app->FinishedAtStart().Ok());
    EXPECT_FALSE(holdsH3(SequenceTree::Line2));
    // Staging files are hidden, so QDir::Hidden is needed to see any that remain.
    EXPECT_EQ(QDir(tree.root()).entryList({".tevora-staging-*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

// The work file that the start writes again from the database keeps its encoding: a UTF-8 file
// stays UTF-8 with every character, so that its labels still match their rows.
TEST_F(AppObject, TheStartWritesAWorkFileAgainInItsOwnEncoding)
{
    SequenceTree tree;
    // The label uses characters that Windows-1252 cannot hold, so a file written in any other
    // encoding would lose them.
    const QString label = QStringLiteral("H2-Größe-€-漢");
    const QStringList works = {SequenceTree::Line1, SequenceTree::Line2};
    {
        const std::unique_ptr<TTevApp> app = start();
        app->SetSEQDir(tree.root());
        app->Settings().SetFileEncoding("65001");
        app->ApplySettings();
        TTevProject &project = app->Project();
        project.OpenFile(tree.file(SequenceTree::Housing));
        for (const QString &work : works) {
            ASSERT_TRUE(
                project.New(work, work, TTevFileType::pftSEQ, SequenceTree::Housing, {}, {}));
            // A characteristic of the work sequence's own, which the update leaves alone.
            MemDataSet &chars = project.DataSetChars();
            // The new row takes the next CHARID after the last row and that row's group.
            chars.last();
            const int charId = chars.fieldByName("CHARID").asInteger() + 1;
            const int groupId = chars.fieldByName("GROUPID").asInteger();
            chars.append();
            chars.fieldByName("CHARID").setAsInteger(charId);
            chars.fieldByName("GROUPID").setAsInteger(groupId);
            chars.fieldByName("GROUPNAME").setAsString("Face");
            chars.fieldByName("LABEL").setAsString(label);
            chars.fieldByName("FEATURE").setAsString("P7");
            chars.fieldByName("REF_FILENAME").setAsString(work);
            chars.fieldByName("ACTIVE").setAsInteger(1);
            chars.post();
            project.Save();
        }
        project.Close();
    }
    tree.editMaster(SequenceTree::Housing, [](MemDataSet &chars) {
        ASSERT_TRUE(chars.locate("LABEL", {"H3"}));
        chars.deleteRecord();
    });
    KillDuringUpdate(m_env.rootDir(), tree.root(), SequenceTree::Housing, "putting");

    const std::unique_ptr<TTevApp> app = start();

    EXPECT_EQ(app->FinishedAtStart().Copied, QStringList({SequenceTree::Line2}));
    EXPECT_TRUE(app->FinishedAtStart().Ok());
    // Both works, the one the update finished and the one the start wrote, must begin with the
    // UTF-8 mark, hold the label's UTF-8 bytes and lack H3. Each must also reopen with 6
    // characteristics, the label findable and no pending change.
    for (const QString &work : works) {
        SCOPED_TRACE(work.toStdString());
        QFile file(tree.file(work));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.contains("\r\n" + label.toUtf8() + "\t")) << bytes.toStdString();
        EXPECT_FALSE(bytes.contains("\r\nH3\t"));
        TTevProject &project = app->Project();
        project.OpenFile(tree.file(work));
        EXPECT_EQ(project.DataSetChars().recordCount(), 6);
        EXPECT_TRUE(project.DataSetChars().locate("LABEL", {label}));
        EXPECT_EQ(project.ChangeState(), 0u);
    }
}
