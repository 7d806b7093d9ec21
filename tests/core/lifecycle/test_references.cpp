/*
 * Tests how a project ties work sequences to master sequences: adding a master again, removing
 * one, and pushing a master's changes into every work sequence built on it through
 * UpdateReferences. Each test builds work sequences with createWork from the fixture's tree of
 * sequence files. It edits a master with editMaster, acts through m_project, then checks the
 * database with count, column and storedRows and the written files with readBytes. The failure
 * cases check that a throw leaves stored rows and files as they were and IsUpdating false.
 */
#include "core/lib/qstringprinter.h"
#include "core/project/changestate.h"
#include "lifecyclefixture.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace tev;
using namespace tev::test;

namespace {

// Adds one master edit that several tests share and a per-project view of a label's nominal in the
// database.
class References : public LifecycleTest
{
protected:
    // The Housing master: H2's nominal changed, H3 gone, H7 new in group Face.
    void changeHousing()
    {
        // The edits run in order: H2 gets a new nominal, H3 is deleted, then H7 is appended. A
        // failing ASSERT_TRUE returns only from this lambda, so the steps after it are skipped.
        m_tree.editMaster(SequenceTree::Housing, [](MemDataSet &chars) {
            ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
            chars.edit();
            chars.fieldByName("NOMINAL").setAsFloat(42.1);
            chars.post();
            ASSERT_TRUE(chars.locate("LABEL", {"H3"}));
            chars.deleteRecord();
            chars.append();
            // GROUPID 2 together with GROUPNAME Face puts the new H7 into the group Face.
            chars.fieldByName("GROUPID").setAsInteger(2);
            chars.fieldByName("CHARID").setAsInteger(7);
            chars.fieldByName("GROUPNAME").setAsString("Face");
            chars.fieldByName("LABEL").setAsString("H7");
            chars.fieldByName("FEATURE").setAsString("F4");
            chars.fieldByName("CHARTYPE").setAsString("FLAT");
            chars.fieldByName("NOMINAL").setAsFloat(1.5);
            chars.fieldByName("DECIMALS").setAsInteger(2);
            chars.fieldByName("ACTIVE").setAsInteger(1);
            chars.fieldByName("IMAGEX").setAsInteger(-1);
            chars.fieldByName("IMAGEY").setAsInteger(-1);
            chars.post();
        });
    }
    // Gives "FILENAME=NOMINAL" for each project holding the label, ordered by PROJECTID and joined
    // by ", ", or an empty string when no row has it. QString::number drops trailing zeros, so a
    // stored 42.0 reads "42" and 42.1 reads "42.1". The label is pasted into the SQL text, so it
    // must hold no quote.
    QString nominals(const QString &label) const
    {
        QSqlQuery q(db());
        // EXPECT_TRUE, not ASSERT_TRUE, because gtest's ASSERT macros can only be used in
        // functions returning void.
        EXPECT_TRUE(q.exec(QString("select p.FILENAME, c.NOMINAL from CHARACTERISTICS c join "
                                   "PROJECTS p on p.PROJECTID = c.PROJECTID where c.LABEL = '%1' "
                                   "order by p.PROJECTID")
                               .arg(label)));
        QStringList result;
        while (q.next())
            result << q.value(0).toString() + "=" + QString::number(q.value(1).toDouble());
        return result.join(", ");
    }
};

} // namespace

// Adding a master again updates what came from it, keeps the groups the user gave, appends its
// new characteristics and records no second reference.
TEST_F(References, AddingAMasterAgainUpdatesAndAppends)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // The group is renamed and saved before the master changes, so the stored project already
    // carries the user's name Bohrung when the master is added again.
    m_project.RenameGroup("Bore", "Bohrung");
    m_project.Save();
    changeHousing();
    // Housing is already a master of Line1, so this is a second add of the same master.
    m_project.AddMasterProject(SequenceTree::Housing);
    MemDataSet &chars = m_project.DataSetChars();
    ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
    EXPECT_DOUBLE_EQ(chars.fieldByName("NOMINAL").asFloat(), 42.1);
    EXPECT_EQ(chars.fieldByName("GROUPNAME").asString(), "Bohrung");
    ASSERT_TRUE(chars.locate("LABEL", {"H7"}));
    // The appended H7 takes STATE 8 and names its master file and project name.
    EXPECT_EQ(chars.fieldByName("STATE").asInteger(), 8);
    EXPECT_EQ(chars.fieldByName("REF_FILENAME").asString(), SequenceTree::Housing);
    EXPECT_EQ(chars.fieldByName("REF_PROJECTNAME").asString(), QString::fromUtf8("Gehäuse 4711"));
    EXPECT_EQ(count("select count(*) from REFPROJECTS"), 1);
    // Only the database knows: the file is behind.
    EXPECT_TRUE(m_project.ChangeState() & ChangeStateBits::CharacteristicsChanged);
    // H7 is held in memory only: CHARACTERISTICS has no row for it yet.
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where LABEL = 'H7'"), 0);
}

TEST_F(References, AddingAMissingMasterDoesNothing)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    m_project.AddMasterProject("Masters/None.seq");
    // A master file that does not exist leaves ChangeState at 0 and keeps the one REFPROJECTS row
    // createWork made.
    EXPECT_EQ(m_project.ChangeState(), 0u);
    EXPECT_EQ(count("select count(*) from REFPROJECTS"), 1);
}

TEST_F(References, RemovingAMasterDropsItsRowsAndRewritesTheFile)
{
    createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
    // Line2 is built on Housing and Shaft; only Shaft is removed.
    m_project.RemoveMasterProject(SequenceTree::Shaft);
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Line2);
    EXPECT_TRUE(m_project.ExistsInDatabase());
    // Only Housing's six rows are left, in group/label order.
    EXPECT_EQ(routine(),
              QStringList({"Bore/H1", "Bore/H2", "Bore/H3", "Face/H4", "Face/H5", "Face/H6"}));
    EXPECT_EQ(column("select REF_FILENAME from REFPROJECTS"), QStringList({SequenceTree::Housing}));
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where REF_FILENAME = "
                    "'Masters/Shaft.seq'"),
              0);
    // The file is read as Latin-1; a label checked after "\n" only matches at the start of a row,
    // so S1 is absent and H6 present.
    const QString text = QString::fromLatin1(readBytes(m_tree.file(SequenceTree::Line2)));
    EXPECT_FALSE(text.contains("\nS1\t"));
    EXPECT_TRUE(text.contains("\nH6\t"));
    // The $DEPENDS line must come out as exactly this list, ending in CRLF.
    EXPECT_TRUE(text.contains("$DEPENDS HOUSING.FMT HOUSING.uif bore.png face.kelb GAP.TEM\r\n"));
}

// A master change reaches every work sequence's rows and files.
TEST_F(References, AMasterChangeReachesEveryWorkSequence)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
    changeHousing();
    // The propagation starts from the master that is open.
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    QStringList progress;
    // The callback gets a caption and a bar value; both are recorded as "caption bar".
    m_project.UpdateReferences([&](const QString &caption, int bar) {
        progress << QString("%1 %2").arg(caption).arg(bar);
        return false; // a cancel does not stop the update
    });
    // One call per work sequence, captioned with its full file path and bar -1, in the order Line1
    // then Line2.
    EXPECT_EQ(progress, QStringList({m_tree.file(SequenceTree::Line1) + " -1",
                                     m_tree.file(SequenceTree::Line2) + " -1"}));
    // After the update the open project is still the master, with the master's file context.
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);
    EXPECT_EQ(m_project.FileContextName(), "Master Sequence (*.seq)");

    // H2's new nominal reaches both work sequences, H7 is added to both and H3 is removed from
    // both.
    EXPECT_EQ(nominals("H2"), "Work/Line1.seq=42.1, Work/Cell 2/Line2.seq=42.1");
    EXPECT_EQ(nominals("H7"), "Work/Line1.seq=1.5, Work/Cell 2/Line2.seq=1.5");
    EXPECT_EQ(nominals("H3"), "");
    // Both work projects end with REF_STATE 256.
    EXPECT_EQ(column("select REF_STATE from PROJECTS order by PROJECTID"),
              QStringList({"256", "256"}));
    // Shaft's four rows in Line2 are left alone by a Housing update.
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where REF_FILENAME = "
                    "'Masters/Shaft.seq'"),
              4);
    // No row may keep TEMPSTATE 4 once the update has finished.
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where TEMPSTATE = 4"), 0);

    // Each file is rewritten: the nominal appears as 42.100, H7 starts a row and H3 starts none.
    for (const QString &work : {SequenceTree::Line1, SequenceTree::Line2}) {
        const QString text = QString::fromLatin1(readBytes(m_tree.file(work)));
        EXPECT_TRUE(text.contains("\t42.100\t")) << work.toStdString();
        EXPECT_TRUE(text.contains("\r\nH7\t")) << work.toStdString();
        EXPECT_FALSE(text.contains("\r\nH3\t")) << work.toStdString();
    }
    EXPECT_TRUE(
        QString::fromLatin1(readBytes(m_tree.file(SequenceTree::Line2))).contains("\r\nS4\t"));
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    // Line1 reloads with 6 rows: H1 to H6, less H3, plus H7.
    EXPECT_EQ(m_project.DataSetChars().recordCount(), 6);
}

// Two masters may share labels: a work sequence built on both holds each label twice, and a
// change to either master still reaches every work sequence built on it.
TEST_F(References, MastersSharingLabelsReachEveryWorkSequence)
{
    const QString housing2 = "Masters/Housing2.seq";
    // The second master is a byte copy of Housing with "use 4711" turned into "use 4712"; the
    // ASSERT makes sure the replaced text is there, so the copy really differs.
    QByteArray copy = readBytes(m_tree.file(SequenceTree::Housing));
    ASSERT_TRUE(copy.contains("use 4711\r\n"));
    writeBytes(m_tree.file(housing2), copy.replace("use 4711\r\n", "use 4712\r\n"));
    // Dup holds each label H1 to H6 twice, once from each master; Solo holds housing2's only.
    createWork("Work/Dup.seq", "Dup", {SequenceTree::Housing, housing2});
    createWork("Work/Solo.seq", "Solo", {housing2});
    // Each stored row reads CHARID:LABEL:REF_FILENAME.
    const QStringList housingRows = {"1:H1:Masters/Housing.seq", "2:H2:Masters/Housing.seq",
                                     "3:H3:Masters/Housing.seq", "4:H4:Masters/Housing.seq",
                                     "5:H5:Masters/Housing.seq", "6:H6:Masters/Housing.seq"};
    const QStringList dupRows =
        housingRows + QStringList{"7:H1:" + housing2,  "8:H2:" + housing2,  "9:H3:" + housing2,
                                  "10:H4:" + housing2, "11:H5:" + housing2, "12:H6:" + housing2};
    // Before any update Dup is numbered 1 to 12, Housing's six rows first, then housing2's.
    ASSERT_EQ(storedRows("Work/Dup.seq"), dupRows);
    // Only housing2's H2 changes; Housing keeps its old nominal.
    m_tree.editMaster(housing2, [](MemDataSet &chars) {
        ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
        chars.edit();
        chars.fieldByName("NOMINAL").setAsFloat(42.1);
        chars.post();
    });

    m_project.OpenFile(m_tree.file(housing2));
    QStringList progress;
    // Returning true here, as returning false above, still lets the update visit every work
    // sequence.
    m_project.UpdateReferences([&](const QString &caption, int) {
        progress << caption;
        return true;
    });

    // Both Dup and Solo are reached, because both are built on housing2.
    EXPECT_EQ(progress, QStringList({m_tree.file("Work/Dup.seq"), m_tree.file("Work/Solo.seq")}));
    // Loaded again, the rows are numbered in group order, the shared group names joined.
    EXPECT_EQ(storedRows("Work/Dup.seq"),
              QStringList({"1:H1:Masters/Housing.seq", "2:H2:Masters/Housing.seq",
                           "3:H3:Masters/Housing.seq", "4:H1:" + housing2, "5:H2:" + housing2,
                           "6:H3:" + housing2, "7:H4:Masters/Housing.seq",
                           "8:H5:Masters/Housing.seq", "9:H6:Masters/Housing.seq",
                           "10:H4:" + housing2, "11:H5:" + housing2, "12:H6:" + housing2}));
    // Each H2 row keeps its own master's nominal.
    QStringList h2;
    // Each row is joined into FILENAME:CHARID:NOMINAL, then rebuilt with the nominal through
    // QString::number so that 42.0 and 42.1 compare as 42 and 42.1.
    for (const QString &row :
         column("select p.FILENAME || ':' || c.CHARID || ':' || c.NOMINAL from CHARACTERISTICS c "
                "join PROJECTS p on p.PROJECTID = c.PROJECTID where c.LABEL = 'H2' order by "
                "p.PROJECTID, c.CHARID"))
        h2 << row.section(':', 0, 1) + ":" + QString::number(row.section(':', 2).toDouble());
    // In Dup, row 2 from Housing keeps 42 and row 5 from housing2 gets 42.1.
    EXPECT_EQ(h2,
              QStringList({"Work/Dup.seq:2:42", "Work/Dup.seq:5:42.1", "Work/Solo.seq:2:42.1"}));
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where TEMPSTATE = 4"), 0);
    for (const QString &work : {QString("Work/Dup.seq"), QString("Work/Solo.seq")}) {
        const QString text = QString::fromLatin1(readBytes(m_tree.file(work)));
        // Each file shows 42.100 once; Dup has two H2 rows but only one of them changed.
        EXPECT_EQ(text.count("\t42.100\t"), 1) << work.toStdString();
        EXPECT_EQ(text.count("\r\nH2\t"), work == "Work/Dup.seq" ? 2 : 1) << work.toStdString();
    }
}

// Each work sequence's rows are read once: the file is written from the rows the propagation
// wrote, not from a second read of the database.
TEST_F(References, APropagationReadsEachWorkSequenceOnce)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
    m_tree.editMaster(SequenceTree::Housing, [](MemDataSet &chars) {
        ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
        chars.edit();
        chars.fieldByName("NOMINAL").setAsFloat(42.1);
        chars.post();
    });
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    QStringList reads;
    // Records each select on CHARACTERISTICS and keeps its text from the third line on, so only
    // the where and order parts are compared.
    m_data.SetSqlTrace([&](const QString &sql) {
        if (sql.startsWith("select") && sql.contains("from CHARACTERISTICS"))
            reads << sql.section('\n', 2);
    });

    m_project.UpdateReferences();
    // An empty function turns the trace off before the checks run.
    m_data.SetSqlTrace({});

    // One read of each project's rows, and the search for rows of projects that left the master,
    // among those projects only.
    EXPECT_EQ(reads, QStringList({"where PROJECTID = :PROJECTID\norder by CHARID",
                                  "where PROJECTID = :PROJECTID\norder by CHARID",
                                  "where not exists (select 1 from REFPROJECTS r where "
                                  "r.PROJECTID = p.PROJECTID and r.REF_FILENAME = :REF_FILENAME)\n"
                                  "and exists (select 1 from CHARACTERISTICS c where c.PROJECTID = "
                                  "p.PROJECTID and c.REF_FILENAME = :REF_FILENAME)"}));
    for (const QString &work : {SequenceTree::Line1, SequenceTree::Line2})
        EXPECT_TRUE(QString::fromLatin1(readBytes(m_tree.file(work))).contains("\t42.100\t"))
            << work.toStdString();
}

// A propagation that fails at a later work sequence leaves the earlier ones as they were, their
// rows and their files, and leaves no file of its own behind.
TEST_F(References, APropagationThatFailsLeavesEveryFileAsItWas)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
    // Line 2 holds a label H7 of its own, which this database keeps unique within a project:
    // the master's new H7 cannot be added there.
    exec(QString("insert into CHARACTERISTICS (PROJECTID, CHARID, LABEL) values (%1, 99, 'H7')")
             .arg(projectId(SequenceTree::Line2)));
    exec("create unique index TEST_LABELS on CHARACTERISTICS (PROJECTID, LABEL)");
    // The rows and file bytes of both work sequences are saved before the master changes, for
    // comparison after the failure.
    const QStringList rows1 = storedRows(SequenceTree::Line1);
    const QStringList rows2 = storedRows(SequenceTree::Line2);
    const QByteArray file1 = readBytes(m_tree.file(SequenceTree::Line1));
    const QByteArray file2 = readBytes(m_tree.file(SequenceTree::Line2));
    changeHousing();
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    int steps = 0;

    // The callback counts its calls; UpdateReferences must throw Error.
    EXPECT_THROW(m_project.UpdateReferences([&](const QString &, int) { return ++steps > 0; }),
                 Error);

    // No progress step is reported before the failure.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);
    EXPECT_EQ(storedRows(SequenceTree::Line1), rows1);
    EXPECT_EQ(storedRows(SequenceTree::Line2), rows2);
    // Neither work sequence's H2 took the new nominal, Line1 included.
    EXPECT_EQ(nominals("H2"), "Work/Line1.seq=42, Work/Cell 2/Line2.seq=42");
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line1)), file1);
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line2)), file2);
    // No *.new file, hidden ones included, is left in the Work folder.
    EXPECT_EQ(QDir(m_tree.file("Work")).entryList({"*.new"}, QDir::Files | QDir::Hidden),
              QStringList());
}

// A master read only in part would delete its missing characteristics everywhere.
TEST_F(References, AMasterNotReadCompletelyChangesNothing)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QStringList rows = storedRows(SequenceTree::Line1);
    const QByteArray work = readBytes(m_tree.file(SequenceTree::Line1));
    const QByteArray master = readBytes(m_tree.file(SequenceTree::Housing));
    // The header is every byte before $ROUTINE.
    const QByteArray header = master.left(master.indexOf("$ROUTINE"));
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // Three masters cut short: no routine, a routine with no column line, and five columns none of
    // which is LABEL.
    const Case cases[] = {
        {"no routine", header},
        {"no column line", header + "$ROUTINE\r\n"},
        {"no LABEL column", header + "$ROUTINE\r\nA\tB\tC\tD\tE\t\r\n"},
    };
    // Each case rewrites and opens the master, which must report an incomplete read; the update
    // then throws and leaves Line1's rows and file untouched.
    for (const Case &c : cases) {
        writeBytes(m_tree.file(SequenceTree::Housing), c.bytes);
        m_project.OpenFile(m_tree.file(SequenceTree::Housing));
        EXPECT_FALSE(m_project.ReadComplete()) << c.what;
        EXPECT_THROW(m_project.UpdateReferences(), Error) << c.what;
        EXPECT_EQ(storedRows(SequenceTree::Line1), rows) << c.what;
        EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line1)), work) << c.what;
        EXPECT_FALSE(m_project.IsUpdating());
    }
    // A read that fails part-way leaves no project to propagate.
    writeBytes(m_tree.file(SequenceTree::Housing), master + "H9" + QByteArray(70, '\t') + "\r\n");
    EXPECT_THROW(m_project.OpenFile(m_tree.file(SequenceTree::Housing)), Error);
    // After the failed open, UpdateReferences returns without throwing and Line1's rows stay the
    // same.
    m_project.UpdateReferences();
    EXPECT_EQ(storedRows(SequenceTree::Line1), rows);
}

TEST_F(References, AProjectThatCannotBeLoadedStillStepsTheProgress)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // A reference whose project row is gone.
    exec("insert into REFPROJECTS (PROJECTID, SUBID, REF_FILENAME) values (9, 1, "
         "'Masters/Housing.seq')");
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    int steps = 0;
    m_project.UpdateReferences([&](const QString &, int) { return ++steps > 0; });
    // Two steps: one for Line1 and one for the project that cannot be loaded.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);
}

TEST_F(References, EmptyProjectDoesNothing)
{
    int steps = 0;
    // With nothing opened, no progress is reported and the project stays empty.
    m_project.UpdateReferences([&](const QString &, int) { return ++steps > 0; });
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(m_project.Empty());
}

// A work sequence saves, then takes its masters' current characteristics in memory only.
TEST_F(References, AWorkSequenceTakesItsMastersInMemory)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    changeHousing();
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    m_project.SetShortDesc("saved first");
    // The update runs on a work sequence: the file is saved first, with the short description, and
    // the masters' characteristics are then taken into memory.
    m_project.UpdateReferences();
    EXPECT_TRUE(QString::fromLatin1(readBytes(m_tree.file(SequenceTree::Line1)))
                    .contains("$SHORTDESC saved first\r\n"));
    ASSERT_TRUE(m_project.DataSetChars().locate("LABEL", {"H7"}));
    ASSERT_TRUE(m_project.DataSetChars().locate("LABEL", {"H2"}));
    EXPECT_DOUBLE_EQ(m_project.DataSetChars().fieldByName("NOMINAL").asFloat(), 42.1);
    // The database still holds the old nominal 42, while ChangeState shows the characteristics
    // changed.
    EXPECT_EQ(nominals("H2"), "Work/Line1.seq=42");
    EXPECT_TRUE(m_project.ChangeState() & ChangeStateBits::CharacteristicsChanged);
}

// Names stored in the database are others' input: one reaching outside the sequence folder is
// refused, never read.
TEST_F(References, StoredMasterNamesOutsideTheFolderAreRefused)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // A second reference for project 1 names a path above the sequence folder.
    exec("insert into REFPROJECTS (PROJECTID, SUBID, REF_FILENAME) values (1, 2, '../x.seq')");
    // The update throws Error for that name and is no longer updating afterwards.
    EXPECT_THROW(m_project.UpdateReferences(), Error);
    EXPECT_FALSE(m_project.IsUpdating());
}
