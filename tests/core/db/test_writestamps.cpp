// Write stamps: every write of a project row, by any client or statement, gives the row a new
// stamp; a write that expects the stamp it last read or wrote is refused, storing nothing, when
// the stored project changed since; the check costs the same few statements for any number of
// rows. An older database gets the stamps through the upgrade, and writes of older programs
// count as changes.

#include "core/project/projectdatasets.h"
#include "core/project/tevproject.h"
#include "platform/error.h"
#include "projectfixture.h"
#include "support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>

using namespace tev;
using namespace tev::test;

namespace {

const QString File = QStringLiteral("work/p.seq");

class WriteStamps : public ProjectFixture
{
protected:
    // Every test starts from a database upgraded to this version. SaveAProjectOfAnOlderDatabase
    // drops what the upgrade adds and runs it again.
    WriteStamps() { m_data.UpgradeDatabase(TProductVersion{1, 0, 0, 0}); }

    void fill(const QString &name, int rows, double nominal)
    {
        setHeader(name, File);
        m_chars.emptyDataSet();
        for (int i = 1; i <= rows; ++i)
            addChar(i, QString("L%1").arg(i), QString(), nominal);
    }
    // Each test stores at most one project, so the first value is its id; with no row, the empty
    // string converts to 0.
    int projectId() const { return column("select PROJECTID from PROJECTS").value(0).toInt(); }
    QString stamp() const
    {
        // A row without a stamp reads as "-1", which is what SaveAProjectOfAnOlderDatabase expects
        // right after the upgrade.
        return column("select coalesce(WRITESTAMP, -1) from PROJECTS").value(0);
    }
    void SaveAProjectOfAnOlderDatabase(bool OlderProgramWrites);
    QStringList stored() const
    {
        // One entry per characteristic row, in label order, so a rename and a new nominal both
        // show in the comparison.
        return column("select p.PROJECTNAME || ':' || cast(c.NOMINAL as integer) from PROJECTS p "
                      "join CHARACTERISTICS c on c.PROJECTID = p.PROJECTID order by c.LABEL");
    }
};

// Pairs a label for the failure output with the write it runs.
struct Write
{
    const char *name;
    std::function<void()> run;
};

} // namespace

TEVORA_INSTANTIATE_BACKENDS(WriteStamps);

TEST_P(WriteStamps, EveryWriteOfTheProjectGivesItANewStamp)
{
    fill("P", 3, 1);
    m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
    const int id = projectId();
    // Gives the project a master, so that the propagation of m.seq below has a depending project
    // to write.
    m_data.AddRefProject(id, "m.seq", "M");
    // The lambdas capture these references by reference, so every write sees the same module and
    // data sets.
    TTevDataModule &d = m_data;
    MemDataSet &h = m_header;
    MemDataSet &c = m_chars;
    const Write writes[] = {
        {"WriteProject", [&] { d.WriteProject(File, h, c, TTevDBUpdateMode::dbumSaveAll); }},
        {"WriteProjectHeader",
         [&] {
             h.edit();
             h.fieldByName("PROJECTNAME").setAsString("renamed");
             h.post();
             d.WriteProjectHeader(File, h);
         }},
        {"WriteProjectChars", [&] { d.WriteProjectChars(id, c); }},
        {"UpdateChar",
         [&] {
             c.first();
             d.UpdateChar(id, c);
         }},
        {"a propagation of a master",
         [&] {
             MemDataSet master;
             CreateCharDataSet(master);
             master.append();
             master.fieldByName("CHARID").setAsInteger(1);
             master.fieldByName("LABEL").setAsString("M1");
             master.fieldByName("FEATURE").setAsString("F");
             master.fieldByName("REF_FILENAME").setAsString("m.seq");
             master.post();
             d.UpdateDependingProjects("m.seq", master, false);
         }},
        {"an older program's update",
         [this] { exec("update PROJECTS set PROJECTNAME = 'older'"); }},
    };
    // Every stamp seen so far is kept, so each write must give a stamp that no earlier write gave,
    // not only one different from the last.
    QStringList seen{stamp()};
    for (const Write &w : writes) {
        w.run();
        EXPECT_FALSE(seen.contains(stamp())) << w.name;
        seen << stamp();
    }
}

TEST_P(WriteStamps, AStaleWriteStoresNothingAndKeepsTheRecords)
{
    fill("P", 3, 1);
    // Missing expects no stored row. After the save it holds the stamp the save gave, as the next
    // two lines check.
    TStoredStamp mine = TStoredStamp::Missing();
    m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll, &mine);
    ASSERT_EQ(mine.kind(), TStoredStamp::Kind::Stored);
    EXPECT_EQ(QString::number(*mine.value()), stamp());
    // Another client's write changes the stored stamp, so mine is now behind.
    exec("update PROJECTS set PROJECTNAME = 'theirs'");
    const QStringList theirs = stored();

    fill("mine", 3, 2);
    // A refused write must leave the client's stamp as it was.
    const TStoredStamp before = mine;
    using Stale = StaleWriteError;
    // Each of the four writes that take a stamp is refused on its own.
    EXPECT_THROW(m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll, &mine),
                 Stale);
    EXPECT_THROW(m_data.WriteProjectHeader(File, m_header, &mine), Stale);
    EXPECT_THROW(m_data.WriteProjectChars(projectId(), m_chars, &mine), Stale);
    m_chars.first();
    EXPECT_THROW(m_data.UpdateChar(projectId(), m_chars, &mine), Stale);
    EXPECT_EQ(stored(), theirs);
    EXPECT_EQ(mine, before);
    // The refused writes left the records in memory at the nominal 2 of the second fill.
    for (m_chars.first(); !m_chars.eof(); m_chars.next())
        EXPECT_EQ(m_chars.fieldByName("NOMINAL").asFloat(), 2);

    // Read again, the project is the client's to write.
    MemDataSet header, chars;
    CreateProjectDataSet(header);
    CreateCharDataSet(chars);
    // Reading with the stamp brings it up to the stored one, so the same records now save.
    ASSERT_TRUE(m_data.ReadProject(File, header, chars, &mine));
    m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll, &mine);
    EXPECT_EQ(stored(), QStringList({"mine:2", "mine:2", "mine:2"}));
}

TEST_P(WriteStamps, AStaleDeleteDeletesNothing)
{
    fill("P", 3, 1);
    TStoredStamp mine = TStoredStamp::Missing();
    m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll, &mine);
    // A reference row, so the check below also shows that the refused delete left REFPROJECTS
    // alone.
    m_data.AddRefProject(projectId(), "m.seq", "M");
    exec("update PROJECTS set PROJECTNAME = 'theirs'");
    const QStringList theirs = stored();
    const TStoredStamp before = mine;
    EXPECT_THROW(m_data.DeleteProject(File, &mine), StaleWriteError);
    EXPECT_EQ(stored(), theirs);
    EXPECT_EQ(column("select REF_FILENAME from REFPROJECTS"), QStringList({"m.seq"}));
    EXPECT_EQ(mine, before);

    // Read again, the project is the client's to delete.
    MemDataSet header, chars;
    CreateProjectDataSet(header);
    CreateCharDataSet(chars);
    ASSERT_TRUE(m_data.ReadProject(File, header, chars, &mine));
    m_data.DeleteProject(File, &mine);
    EXPECT_TRUE(column("select FILENAME from PROJECTS").isEmpty());
    EXPECT_TRUE(column("select LABEL from CHARACTERISTICS").isEmpty());
    EXPECT_TRUE(column("select REF_FILENAME from REFPROJECTS").isEmpty());
    // Once the row is gone, the stamp says no row is expected.
    EXPECT_EQ(mine, TStoredStamp::Missing());
}

TEST_P(WriteStamps, ANewProjectIsStaleWhenAnotherClientCreatedItAndAnyOverwrites)
{
    fill("theirs", 2, 1);
    m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
    fill("mine", 2, 2);
    // Missing claims the project is new; the row another client stored makes the write stale.
    TStoredStamp none = TStoredStamp::Missing();
    EXPECT_THROW(m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll, &none),
                 StaleWriteError);
    EXPECT_EQ(stored(), QStringList({"theirs:1", "theirs:1"}));
    // A default stamp expects nothing and overwrites whatever is stored, then holds the new stamp.
    TStoredStamp any;
    m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll, &any);
    EXPECT_EQ(stored(), QStringList({"mine:2", "mine:2"}));
    // value_or(-2) makes an empty stamp fail against the stored one instead of reading as a
    // number.
    EXPECT_EQ(QString::number(any.value().value_or(-2)), stamp());
}

TEST_P(WriteStamps, TheCheckCostsTheSameStatementsForAnyNumberOfRows)
{
    // The statements of a checked save beside an unchecked one: the same, and two more.
    auto extra = [this](int rows) {
        // The first save stores the given number of rows, so both traced saves below update an
        // existing project of that size.
        fill("P", rows, 1);
        m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
        QStringList plain, checked;
        m_data.SetSqlTrace([&](const QString &sql) { plain << sql; });
        m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
        m_data.SetSqlTrace({});
        // An unchecked-by-value stamp taken from a save, so the traced save after it passes its
        // check.
        TStoredStamp stamp;
        m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll, &stamp);
        m_data.SetSqlTrace([&](const QString &sql) { checked << sql; });
        m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll, &stamp);
        m_data.SetSqlTrace({});
        // removeOne takes each statement of the plain save out once, leaving only what the check
        // added.
        for (const QString &sql : plain)
            checked.removeOne(sql);
        return checked;
    };
    const QStringList few = extra(3);
    // With 3 rows the check adds exactly two statements, both reads of WRITESTAMP.
    EXPECT_EQ(few.size(), 2) << few.join("\n---\n").toStdString();
    for (const QString &sql : few)
        EXPECT_TRUE(sql.startsWith("select WRITESTAMP\nfrom PROJECTS\nwhere "))
            << sql.toStdString();
    // With 400 rows they are the same two, so the check does not grow with the rows.
    EXPECT_EQ(extra(400), few);
}

// An older database, made by an older program without write stamps, is upgraded; a client of
// this program opens a project stored before and saves it.
void WriteStamps::SaveAProjectOfAnOlderDatabase(bool OlderProgramWrites)
{
    // Removes what the upgrade adds, giving PROJECTS the shape of an older database.
    exec("drop trigger STAMP_PROJECTS");
    exec("alter table PROJECTS drop WRITESTAMP");
    exec("drop sequence GEN_WRITESTAMP");
    setHeader("stored", File);
    addChar(1, "L1", QString(), 1);
    // Stored while there is no stamp column, as an older program stores it.
    m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);

    // The upgrade adds the column but leaves the existing row unstamped.
    m_data.UpgradeDatabase(TProductVersion{1, 0, 0, 0});
    EXPECT_EQ(stamp(), "-1");
    TempFolder root;
    ASSERT_TRUE(QDir().mkpath(root.file("work")));
    TTevProject project(nullptr, &m_data);
    project.SetRootDir(root.path());
    ASSERT_TRUE(project.LoadFromDB(root.file(File)));
    // An older program's update now gives the row a stamp, so the project loaded without one is
    // behind and its save is refused.
    if (OlderProgramWrites) {
        // What an older program sends when it saves the project.
        exec("update PROJECTS set PROJECTNAME = 'older program'");
        EXPECT_THROW(project.Save(), StaleWriteError);
        EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"older program"}));
        // The refused save writes no file, because the file follows a stored save.
        EXPECT_FALSE(QFile::exists(root.file(File)));
    } else {
        // Nobody wrote the row after loading, so the save goes through as before and writes the
        // file.
        project.Save();
        EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"stored"}));
        EXPECT_TRUE(QFile::exists(root.file(File)));
    }
}

TEST_P(WriteStamps, AnOlderDatabasesRowCountsAsChangedOnceAnOlderProgramWritesIt)
{
    SaveAProjectOfAnOlderDatabase(true);
}

TEST_P(WriteStamps, AnOlderDatabasesRowThatNobodyWroteSavesAsBefore)
{
    SaveAProjectOfAnOlderDatabase(false);
}
