// A run of the program ended (killed) after a project's rows reached the database and before its
// file did: after an edit written at once, during a Save after its rows' commit, and during a New
// after its rows' commit. The next start and open show one whole state, the one the user chose:
// the stored changes (the file written from the rows) or the file (the rows written from it);
// nobody asked, the stored changes. A new project's missing file is written at the start.

#include "core/app/tevapp.h"
#include "core/db/tevconnection.h"
#include "core/db/tevdatamodule.h"
#include "core/lib/qstringprinter.h"
#include "core/project/tevproject.h"
#include "platform/dataset/memdataset.h"
#include "support/app/appenvironment.h"
#include "support/app/appprocess.h"
#include "support/app/sequencetree.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace tev;
using namespace tev::test;

namespace {

const QString Work = SequenceTree::Line1;

// What a project holds: its active characteristics' labels, sorted, and its version.
struct Held
{
    QStringList labels;
    QString version;
    bool operator==(const Held &) const = default;
};

void PrintTo(const Held &held, std::ostream *os)
{
    *os << held.labels.join(' ').toStdString() << " version=" << held.version.toStdString();
}

Held InMemory(TTevProject &project)
{
    Held held{{}, project.Version()};
    MemDataSet &chars = project.DataSetChars();
    for (chars.first(); !chars.eof(); chars.next())
        if (chars.fieldByName("ACTIVE").asInteger() == 1)
            held.labels << chars.fieldByName("LABEL").asString();
    held.labels.sort();
    return held;
}

Held InDatabase(TTevApp &app, const QString &relative)
{
    Held held;
    QSqlQuery q(app.Data().Database()->database());
    q.prepare("select c.LABEL from CHARACTERISTICS c join PROJECTS p on p.PROJECTID = "
              "c.PROJECTID where p.FILENAME = :F and c.ACTIVE = 1 order by c.LABEL");
    q.bindValue(":F", relative);
    EXPECT_TRUE(q.exec());
    while (q.next())
        held.labels << q.value(0).toString();
    q.prepare("select PARAMS from PROJECTS where FILENAME = :F");
    q.bindValue(":F", relative);
    EXPECT_TRUE(q.exec());
    if (q.next())
        for (const QString &line : q.value(0).toString().split("\r\n"))
            if (line.startsWith("$VERSION="))
                held.version = line.mid(9);
    return held;
}

Held InFile(const QString &fileName)
{
    Held held;
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    const QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
    const qsizetype routine = lines.indexOf("$ROUTINE");
    for (const QString &line : lines.mid(0, routine))
        if (line.startsWith("$VERSION "))
            held.version = line.mid(9);
    const qsizetype label = lines.value(routine + 1).split('\t').indexOf("LABEL");
    for (const QString &line : lines.mid(routine + 2))
        if (!line.isEmpty())
            held.labels << line.split('\t').value(label);
    held.labels.sort();
    return held;
}

class UnsavedAtKill : public ::testing::Test
{
protected:
    // The settings name the tree as the sequence folder; Work is a saved project of Housing.
    UnsavedAtKill()
    {
        const std::unique_ptr<TTevApp> app = start();
        app->SetSEQDir(m_tree.root());
        TTevProject &project = app->Project();
        EXPECT_TRUE(
            project.New(Work, "Line 1", TTevFileType::pftSEQ, SequenceTree::Housing, {}, {}));
        project.Save();
        m_saved = InMemory(project);
        project.Close();
        app->WriteSettings();
    }

    std::unique_ptr<TTevApp> start() const
    {
        return std::make_unique<TTevApp>(nullptr, m_env.exeName());
    }

    // A run that opens Work, deletes H3 and sets the version 9.9 (written at once), and, when
    // told, saves and is stopped after the rows' commit; then it is killed.
    void killedAfterAnEdit(bool duringSave)
    {
        AppProcess run(m_env.exeName());
        ASSERT_EQ(run.ask("open " + Work), "opened 6 asked=0");
        ASSERT_EQ(run.ask("delete H3"), "deleted");
        ASSERT_EQ(run.ask("version 9.9"), "done");
        if (duringSave) {
            ASSERT_EQ(run.ask("save rows"), "paused");
        }
        run.kill();
    }

    // The next start opens a project; answer is given when asked (NotAsked: nobody is there).
    // Returns what the open shows, after checking that the rows and the file hold the same.
    Held openAfterStart(const QString &relative, TUnsavedAnswer answer, int &asked,
                        QString *question = nullptr)
    {
        const std::unique_ptr<TTevApp> app = start();
        TTevProject &project = app->Project();
        QObject receiver;
        QObject::connect(&project, &TTevProject::OnUnsavedChanges, &receiver,
                         [&](const QString &file, bool earlierRun, TUnsavedAnswer *given) {
                             ++asked;
                             if (question)
                                 *question = file + (earlierRun ? " earlier run" : " this run");
                             *given = answer;
                         });
        project.OpenFile(m_tree.file(relative));
        const Held shown = InMemory(project);
        EXPECT_EQ(project.ChangeState(), 0u) << "the rows and the file agree";
        EXPECT_EQ(InDatabase(*app, relative), shown);
        EXPECT_EQ(InFile(m_tree.file(relative)), shown);
        return shown;
    }

    AppEnvironment m_env;
    SequenceTree m_tree;
    Held m_saved;
};

} // namespace

struct KillCase
{
    const char *name;
    bool duringSave;
    TUnsavedAnswer answer;
    bool keeps; // the stored changes are shown, not the file
};

class KilledEdits : public UnsavedAtKill, public ::testing::WithParamInterface<KillCase>
{
};

// Killed after an edit written at once, or during its Save after the rows' commit: the next
// open asks, and shows the stored changes or the file, whichever the user chose, stored in both
// places. Nobody asked (a script), the stored changes are kept. A later open asks no more.
TEST_P(KilledEdits, TheNextOpenShowsTheStoredChangesOrTheFileAsChosen)
{
    const KillCase &c = GetParam();
    ASSERT_EQ(m_saved.labels, QStringList({"H1", "H2", "H3", "H4", "H5", "H6"}));
    ASSERT_NE(m_saved.version, "9.9");
    const Held edited{{"H1", "H2", "H4", "H5", "H6"}, "9.9"};
    killedAfterAnEdit(c.duringSave);
    int asked = 0;
    QString question;
    EXPECT_EQ(openAfterStart(Work, c.answer, asked, &question), c.keeps ? edited : m_saved);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(question, Work + " earlier run");
    asked = 0;
    EXPECT_EQ(openAfterStart(Work, TUnsavedAnswer::TakeFile, asked), c.keeps ? edited : m_saved);
    EXPECT_EQ(asked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, KilledEdits,
    ::testing::Values(KillCase{"AfterAnEditKeep", false, TUnsavedAnswer::KeepStored, true},
                      KillCase{"AfterAnEditTakeFile", false, TUnsavedAnswer::TakeFile, false},
                      KillCase{"AfterAnEditNobodyAsked", false, TUnsavedAnswer::NotAsked, true},
                      KillCase{"DuringSaveKeep", true, TUnsavedAnswer::KeepStored, true},
                      KillCase{"DuringSaveTakeFile", true, TUnsavedAnswer::TakeFile, false}),
    [](const ::testing::TestParamInfo<KillCase> &info) { return std::string(info.param.name); });

// Taking back the file keeps what only the rows know of each characteristic: its source and the
// group it had there.
TEST_F(UnsavedAtKill, TakingBackTheFileKeepsWhatOnlyTheRowsKnow)
{
    const auto sources = [this] {
        const std::unique_ptr<TTevApp> app = start();
        QSqlQuery q(app->Data().Database()->database());
        EXPECT_TRUE(q.exec("select c.LABEL || '|' || coalesce(c.REF_FILENAME, '-') || '|' || "
                           "coalesce(c.REF_GROUPNAME, '-') || '|' || coalesce(c.SEQNAME, '-') "
                           "from CHARACTERISTICS c join PROJECTS p on p.PROJECTID = c.PROJECTID "
                           "where p.FILENAME = '" +
                           Work + "' order by c.LABEL"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    };
    const QStringList saved = sources();
    ASSERT_TRUE(saved.value(0).startsWith("H1|" + SequenceTree::Housing + "|Bore|"))
        << saved.join(' ').toStdString();
    killedAfterAnEdit(false);
    int asked = 0;
    openAfterStart(Work, TUnsavedAnswer::TakeFile, asked);
    EXPECT_EQ(sources(), saved);
}

// Rows that ended the run as the file holds them (an edit taken back before the kill) ask nothing.
TEST_F(UnsavedAtKill, RowsThatTheFileHoldsAskNothing)
{
    {
        AppProcess run(m_env.exeName());
        ASSERT_EQ(run.ask("open " + Work), "opened 6 asked=0");
        ASSERT_EQ(run.ask("version 9.9"), "done");
        ASSERT_EQ(run.ask("version " + m_saved.version), "done");
        run.kill();
    }
    int asked = 0;
    EXPECT_EQ(openAfterStart(Work, TUnsavedAnswer::TakeFile, asked), m_saved);
    EXPECT_EQ(asked, 0);
}

// Killed during a New after the rows' commit, before its file: the next start writes the file
// from the rows and names it; the project then opens as stored, and a New of the name is refused
// as before.
TEST_F(UnsavedAtKill, TheStartWritesTheFileOfANewProjectCutOffBeforeIt)
{
    const QString fresh = QStringLiteral("Work/K1.seq");
    {
        AppProcess run(m_env.exeName());
        ASSERT_EQ(run.ask("new " + fresh + " " + SequenceTree::Housing + " rows"), "paused");
        run.kill();
    }
    ASSERT_FALSE(QFile::exists(m_tree.file(fresh)));
    {
        const std::unique_ptr<TTevApp> app = start();
        EXPECT_EQ(app->UnsavedAtStart().Copied, QStringList({fresh}));
        EXPECT_TRUE(app->UnsavedAtStart().Ok());
    }
    ASSERT_TRUE(QFile::exists(m_tree.file(fresh)));
    int asked = 0;
    EXPECT_EQ(openAfterStart(fresh, TUnsavedAnswer::TakeFile, asked).labels, m_saved.labels);
    EXPECT_EQ(asked, 0);
    const std::unique_ptr<TTevApp> app = start();
    EXPECT_TRUE(app->UnsavedAtStart().Copied.isEmpty());
    EXPECT_FALSE(app->Project().New(fresh, "K1", TTevFileType::pftSEQ, {}, {}, {}));
}

// A new project whose rows hold a character that the settings' encoding cannot: the start names
// its file as not written, and writes no "?" in its place.
TEST_F(UnsavedAtKill, TheStartWritesNoNewFileThatCannotHoldItsRows)
{
    const QString fresh = QStringLiteral("Work/K2.seq");
    {
        const std::unique_ptr<TTevApp> app = start();
        TTevProject &project = app->Project();
        ASSERT_TRUE(project.New(fresh, "K2", TTevFileType::pftSEQ, SequenceTree::Housing, {}, {}));
        project.Save();
        project.SetVersion("9.9"); // written at once: the journal names the project
        ASSERT_TRUE(project.Unsaved()->Holds(fresh));
        QSqlQuery q(app->Data().Database()->database());
        ASSERT_TRUE(q.exec(QString::fromUtf8("update CHARACTERISTICS set LABEL = 'H2-\u6f22' "
                                             "where LABEL = 'H2' and PROJECTID = (select "
                                             "PROJECTID from PROJECTS where FILENAME = '%1')")
                               .arg(fresh)));
        ASSERT_TRUE(QFile::remove(m_tree.file(fresh)));
        app->Settings().SetFileEncoding("1252");
        app->WriteSettings();
    }
    const std::unique_ptr<TTevApp> app = start();
    ASSERT_EQ(app->UnsavedAtStart().Failed.size(), 1);
    EXPECT_TRUE(app->UnsavedAtStart().Failed.front().startsWith(fresh));
    EXPECT_FALSE(QFile::exists(m_tree.file(fresh)));
}

// A run that ends cleanly leaves no journal behind.
TEST_F(UnsavedAtKill, ACleanRunLeavesNoJournal)
{
    {
        AppProcess run(m_env.exeName());
        ASSERT_EQ(run.ask("open " + Work), "opened 6 asked=0");
        ASSERT_EQ(run.ask("version 9.9"), "done");
        ASSERT_EQ(run.ask("save"), "saved");
    }
    EXPECT_EQ(QDir(m_env.file("DB")).entryList({"*.unsaved-*"}, QDir::Files), QStringList());
}

// Within a run: the journal names a project from its first write ahead of the file until a save
// or the user's "No" brings them together again; a project closed with its rows ahead asks at its
// next open, as closed in this run.
TEST_F(UnsavedAtKill, TheJournalNamesAProjectFromItsFirstWriteUntilItsFileHoldsTheRows)
{
    const std::unique_ptr<TTevApp> app = start();
    TTevProject &project = app->Project();
    ASSERT_NE(project.Unsaved(), nullptr);
    QStringList questions;
    QObject receiver;
    QObject::connect(&project, &TTevProject::OnUnsavedChanges, &receiver,
                     [&](const QString &file, bool earlierRun, TUnsavedAnswer *answer) {
                         questions << file + (earlierRun ? " earlier run" : " this run");
                         *answer = TUnsavedAnswer::KeepStored;
                     });
    const QString file = m_tree.file(Work);
    project.OpenFile(file);
    EXPECT_FALSE(project.Unsaved()->Holds(Work)) << "an open writes nothing ahead of the file";
    project.SetVersion("9.9");
    EXPECT_TRUE(project.Unsaved()->Holds(Work));
    project.Save();
    EXPECT_FALSE(project.Unsaved()->Holds(Work));
    project.SetVersion("9.8");
    EXPECT_TRUE(project.Unsaved()->Holds(Work));
    EXPECT_TRUE(project.RevertStored());
    EXPECT_FALSE(project.Unsaved()->Holds(Work));
    project.SetVersion("9.7");
    project.Close();
    EXPECT_TRUE(project.Unsaved()->Holds(Work));
    project.OpenFile(file);
    EXPECT_EQ(questions, QStringList({Work + " this run"}));
    EXPECT_EQ(project.Version(), "9.7");
    EXPECT_EQ(InFile(file).version, "9.7");
    EXPECT_FALSE(project.Unsaved()->Holds(Work));
}
