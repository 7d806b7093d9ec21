/*
 * Tests of how the data module stores projects and their characteristics, run once per fixture
 * parameter. Each test builds a header record and characteristic records through the fixture's
 * setHeader, addChar and gotoChar, then calls the data module: CreateProject or WriteProject to
 * store, ReadProject to merge stored rows back into records, and other calls for single records,
 * images and moved folders. The results are checked in two ways: column() and exec() query the
 * tables directly, and field reads check what the records themselves now hold.
 */
#include "core/db/tevrowset.h"
#include "core/project/projectdatasets.h"
#include "platform/error.h"
#include "projectfixture.h"

#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

// Adds nothing to ProjectFixture; TEST_P needs a fixture class of its own to name this suite.
class Projects : public ProjectFixture
{
};

} // namespace

// Instantiates every TEST_P of Projects with the macro's parameter set, so each test below runs
// once per parameter.
TEVORA_INSTANTIATE_BACKENDS(Projects);

TEST_P(Projects, NewIdsComeFromTheDatabaseAheadOfTheLargest)
{
    // The trailing string is stored as PARAMS, as the concatenated column check shows.
    EXPECT_EQ(m_data.CreateProject("a.seq", "A", 1, "P=1"), 1);
    // A second project for a file name already stored is refused with -1 and takes no id, since
    // b.seq still gets 2.
    EXPECT_EQ(m_data.CreateProject("a.seq", "Other", 2, ""), -1);
    EXPECT_EQ(m_data.CreateProject("b.seq", "B", 1, ""), 2);
    EXPECT_EQ(m_data.CreateProject("c.seq", "C", 1, ""), 3);
    // The columns are joined into one string per row; coalesce keeps a null PARAMS from turning
    // the whole string null. STATE and REF_STATE start at 0.
    EXPECT_EQ(column("select PROJECTNAME || ':' || FILETYPE || ':' || coalesce(PARAMS, '') || ':' "
                     "|| STATE || ':' || REF_STATE from PROJECTS where PROJECTID = 1"),
              QStringList({"A:1:P=1:0:0"}));
    // An id once taken is not taken again, even when its project is gone: another client may
    // have taken the next one meanwhile.
    m_data.DeleteProject("c.seq");
    // c.seq had taken 3, so d.seq gets 4 although 3 is free again.
    EXPECT_EQ(m_data.CreateProject("d.seq", "D", 1, ""), 4);
    // A program that takes the largest id plus 1 stored a project: the next id comes after it.
    exec("insert into PROJECTS (PROJECTID, FILENAME) values (9, 'older.seq')");
    // The row inserted with id 9 is the largest, so the next id is 10 rather than 5.
    EXPECT_EQ(m_data.CreateProject("e.seq", "E", 1, ""), 10);
    setHeader("F", "f.seq");
    // Writing a file that has no project yet creates one, and it takes the next id, 11.
    m_data.WriteProject("f.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
    EXPECT_EQ(column("select PROJECTID from PROJECTS where FILENAME = 'f.seq'"),
              QStringList({"11"}));
}

TEST_P(Projects, ADatabaseWithoutTheSequenceTakesTheLargestPlusOne)
{
    // A database that an older program made and that was not upgraded (or not yet).
    exec("drop sequence GEN_PROJECTID");
    ASSERT_TRUE(m_data.Reconnect());
    EXPECT_EQ(m_data.CreateProject("a.seq", "A", 1, ""), 1);
    EXPECT_EQ(m_data.CreateProject("b.seq", "B", 1, ""), 2);
    m_data.DeleteProject("b.seq");
    // Without the sequence the id is the largest stored plus one: after b.seq (2) is deleted the
    // largest is 1, so c.seq gets 2 again, unlike d.seq in the test with the sequence.
    EXPECT_EQ(m_data.CreateProject("c.seq", "C", 1, ""), 2);
}

TEST_P(Projects, ExistsFileNameAndFind)
{
    m_data.CreateProject("a.seq", "A", 1, "");
    m_data.CreateProject("sub/b.seq", "B", 1, "");
    m_data.CreateProject("c.mseq", "C", 2, "");
    QString name = "unchanged";
    // A miss must leave the out-parameter alone, which the "unchanged" value shows.
    EXPECT_FALSE(m_data.ProjectExists("x.seq", name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(m_data.ProjectExists("sub/b.seq", name));
    EXPECT_EQ(name, "B");
    EXPECT_EQ(m_data.GetProjectFileName(1), "a.seq");
    // An unknown id gives an empty name, not an error.
    EXPECT_EQ(m_data.GetProjectFileName(99), "");

    // The pattern matches a.seq and sub/b.seq across the folder but not c.mseq; the order of the
    // result is not relied on, hence the sort.
    auto found = m_data.FindProjects("*.seq");
    ASSERT_TRUE(found);
    QStringList names;
    for (found->first(); !found->eof(); found->next())
        names << found->fieldByName("FILENAME").asString();
    names.sort();
    EXPECT_EQ(names, QStringList({"a.seq", "sub/b.seq"}));

    m_data.Database()->close();
    // With the database closed, FindProjects gives nullptr instead of throwing.
    EXPECT_EQ(m_data.FindProjects("*"), nullptr);
}

TEST_P(Projects, RoundTripOfAProjectWithItsCharacteristics)
{
    // PARAMS with CR LF and non-ASCII characters checks that both come back unchanged.
    setHeader("Shaft", "work/shaft.seq", "$A=1\r\n$B=\u00e4\u00df");
    addChar(1, "D1", "", 1234.5678);
    // A NoValue nominal is expected to read back as a null NOMINAL.
    addChar(2, "D2", "masters/m.seq", NoValue);
    // The fifth argument 0 sets D3 apart; the read below expects its STATE null, as an inactive
    // record.
    addChar(3, "D3", "masters/m.seq", -0.000125, 0);
    gotoChar("D1");
    m_chars.edit();
    // 8 | 128 is 136; after the write the record holds 128, so only bit 8 is cleared.
    m_chars.fieldByName("STATE").setAsInteger(8 | 128);
    // A 3000-character PARAMS checks that long text is neither cut nor refused.
    m_chars.fieldByName("PARAMS").setAsString(QString(3000, 'p'));
    m_chars.post();

    // Even with dbumSaveHeader, all three characteristic rows are written, as the CHARACTERISTICS
    // check shows.
    m_data.WriteProject("work/shaft.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveHeader);

    EXPECT_EQ(column("select PROJECTID || ':' || PROJECTNAME || ':' || STATE from PROJECTS"),
              QStringList({"1:Shaft:0"}));
    // TEMPSTATE stays null for every row, shown as -1 by coalesce, so the 128 of D1 is not stored
    // there by this write.
    EXPECT_EQ(column("select CHARID || ':' || LABEL || ':' || coalesce(REF_FILENAME, '-') || ':' "
                     "|| coalesce(TEMPSTATE, -1) from CHARACTERISTICS order by CHARID"),
              QStringList({"1:D1:-:-1", "2:D2:masters/m.seq:-1", "3:D3:masters/m.seq:-1"}));
    // The written records lose bit 8 and get the project's id.
    gotoChar("D1");
    EXPECT_EQ(m_chars.fieldByName("STATE").asInteger(), 128);
    EXPECT_EQ(m_chars.fieldByName("PROJECTID").asInteger(), 1);

    MemDataSet header, chars;
    CreateProjectDataSet(header);
    CreateCharDataSet(chars);
    // The fresh data sets hold no records, so every stored row meets nothing and is appended.
    ASSERT_TRUE(m_data.ReadProject("work/shaft.seq", header, chars));
    EXPECT_EQ(header.fieldByName("PROJECTNAME").asString(), "Shaft");
    EXPECT_EQ(header.fieldByName("PARAMS").asString(), "$A=1\r\n$B=\u00e4\u00df");
    // Appended: the header differs (2) and two active characteristics are new (4).
    EXPECT_EQ(header.fieldByName("STATE").asInteger(), 2 | 4);
    ASSERT_EQ(chars.recordCount(), 3);
    // After the read the records are ordered by IDX_GROUPID_CHARID.
    EXPECT_EQ(chars.indexName(), "IDX_GROUPID_CHARID");
    ASSERT_TRUE(chars.locate("LABEL", {"D1"}));
    EXPECT_EQ(chars.fieldByName("NOMINAL").asFloat(), 1234.5678); // no 32-bit rounding
    EXPECT_EQ(chars.fieldByName("PARAMS").asString(), QString(3000, 'p'));
    // D1 reads STATE 4 (new) alone; its 128 does not come back.
    EXPECT_EQ(chars.fieldByName("STATE").asInteger(), 4);
    ASSERT_TRUE(chars.locate("LABEL", {"D2"}));
    EXPECT_TRUE(chars.fieldByName("NOMINAL").isNull());
    ASSERT_TRUE(chars.locate("LABEL", {"D3"}));
    EXPECT_EQ(chars.fieldByName("NOMINAL").asFloat(), -0.000125);
    EXPECT_TRUE(chars.fieldByName("STATE").isNull()); // inactive: not marked new
}

TEST_P(Projects, ReadProjectMergesStoredValuesIntoTheFilesRecords)
{
    setHeader("P", "p.seq", "A=1");
    addChar(1, "L1", "", 1.2346);
    addChar(2, "L2", "", 5.0);
    m_data.WriteProject("p.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);

    // The file says otherwise: 1.23456 equals 1.2346 at 4 decimals, a missing NOMINAL does not.
    setHeader("P", "p.seq", "A=2");
    gotoChar("L1");
    m_chars.edit();
    m_chars.fieldByName("NOMINAL").setAsFloat(1.23456);
    m_chars.fieldByName("STATE").setAsInteger(16);
    m_chars.post();
    gotoChar("L2");
    m_chars.edit();
    m_chars.fieldByName("NOMINAL").clear();
    m_chars.post();
    // The filter is set before the read; the checks below expect ReadProject to keep it and still
    // count both records, since both are active.
    m_chars.setFilter("ACTIVE = 1");
    m_chars.setFiltered(true);

    ASSERT_TRUE(m_data.ReadProject("p.seq", m_header, m_chars));
    // The stored PARAMS A=1 replaces the file's A=2, and header STATE 2 marks that the two
    // differed.
    EXPECT_EQ(m_header.fieldByName("PARAMS").asString(), "A=1");
    EXPECT_EQ(m_header.fieldByName("STATE").asInteger(), 2);
    EXPECT_EQ(m_chars.filter(), "ACTIVE = 1");
    EXPECT_TRUE(m_chars.filtered());
    EXPECT_EQ(m_chars.recordCount(), 2);
    gotoChar("L1");
    // L1 keeps the file's 1.23456 because it equals the stored 1.2346 at 4 decimals, and its STATE
    // 16 becomes 0.
    EXPECT_EQ(m_chars.fieldByName("NOMINAL").asFloat(), 1.23456);
    EXPECT_EQ(m_chars.fieldByName("STATE").asInteger(), 0);
    gotoChar("L2");
    // L2's missing NOMINAL does not count as equal, so it takes the stored 5.0.
    EXPECT_EQ(m_chars.fieldByName("NOMINAL").asFloat(), 5.0);
}

TEST_P(Projects, ReadProjectOfAnUnknownFileTouchesNothing)
{
    setHeader("P", "p.seq");
    addChar(1, "B", "", 1);
    addChar(2, "A", "", 1);
    // The read below still switches the index back to IDX_GROUPID_CHARID, although the current
    // record stays B and the header STATE stays null.
    m_chars.setIndexName("IDX_LABEL");
    EXPECT_FALSE(m_data.ReadProject("p.seq", m_header, m_chars));
    EXPECT_EQ(m_chars.indexName(), "IDX_GROUPID_CHARID");
    EXPECT_EQ(m_chars.fieldByName("LABEL").asString(), "B");
    EXPECT_TRUE(m_header.fieldByName("STATE").isNull());
}

TEST_P(Projects, TwoMastersSharingALabelStayTwoRecords)
{
    setHeader("W", "w.seq");
    addChar(1, "DIA", "m1.seq", 10.0);
    addChar(2, "DIA", "m2.seq", 20.0);
    m_data.WriteProject("w.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
    // Different values for each master show which record each stored row met on the read.
    exec("update CHARACTERISTICS set NOMINAL = 11 where REF_FILENAME = 'm1.seq'");
    exec("update CHARACTERISTICS set NOMINAL = 22 where REF_FILENAME = 'm2.seq'");

    ASSERT_TRUE(m_data.ReadProject("w.seq", m_header, m_chars));
    EXPECT_EQ(m_chars.recordCount(), 2);
    gotoChar("DIA", "m1.seq");
    EXPECT_EQ(m_chars.fieldByName("NOMINAL").asFloat(), 11.0);
    gotoChar("DIA", "m2.seq");
    EXPECT_EQ(m_chars.fieldByName("NOMINAL").asFloat(), 22.0);

    // Writing back keeps two rows, one for each REF_FILENAME; the double is cast to text with 15
    // decimals in the check.
    m_data.WriteProject("w.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
    EXPECT_EQ(column("select REF_FILENAME || ':' || NOMINAL from CHARACTERISTICS order by CHARID"),
              QStringList({"m1.seq:11.00000000000000", "m2.seq:22.00000000000000"}));
}

// The reader gives the rows of the open file that file's own name as source, while the stored
// rows that came from a master carry the master's: they still meet, and the stored source wins.
TEST_P(Projects, StoredRowsOfAMasterMatchTheRowsReadFromTheProjectsOwnFile)
{
    setHeader("W", "w.seq");
    addChar(1, "A", "m1.seq", 1.0);
    addChar(2, "B", "m2.seq", 2.0);
    addChar(3, "D", "m1.seq", 4.0);
    m_data.WriteProject("w.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);

    // The file's records now carry w.seq as their source, except one D that carries m1.seq; the
    // stored rows carry m1.seq or m2.seq.
    m_chars.emptyDataSet();
    addChar(1, "A", "w.seq", 1.5);
    addChar(2, "B", "w.seq", 2.0);
    addChar(3, "C", "w.seq", 3.0);
    addChar(4, "D", "m1.seq", 4.5);
    addChar(5, "D", "w.seq", 5.0);
    // Traced: stored A of m1.seq meets the file's A, takes its value 1 and the source m1.seq; B
    // does the same with 2. C has no stored row and keeps w.seq:3. Stored D of m1.seq meets the D
    // record of m1.seq and takes 4, so the file's D of w.seq keeps 5.
    ASSERT_TRUE(m_data.ReadProject("w.seq", m_header, m_chars));
    QStringList records;
    for (m_chars.first(); !m_chars.eof(); m_chars.next())
        records << m_chars.fieldByName("LABEL").asString() + ":" +
                       m_chars.fieldByName("REF_FILENAME").asString() + ":" +
                       m_chars.fieldByName("NOMINAL").asString();
    // Sorted because only the set of records is checked, not the order the read leaves.
    records.sort();
    // D of m1.seq met its own record first, so the file's D keeps its values.
    EXPECT_EQ(records,
              QStringList({"A:m1.seq:1", "B:m2.seq:2", "C:w.seq:3", "D:m1.seq:4", "D:w.seq:5"}));
}

// A stored row meets the first record of its key that no row met before it, wherever the two
// stand; what meets nothing is appended, a record no row meets keeps its values.
TEST_P(Projects, StoredRowsMeetTheFirstFreeRecordOfTheirKeyInAnyOrder)
{
    // One characteristic of a case: its label and nominal.
    struct Char
    {
        const char *label;
        double nominal;
    };
    struct Case
    {
        const char *name;
        std::vector<Char> stored; // in CHARID order
        std::vector<Char> file;   // in the order read
        QStringList records;      // LABEL:NOMINAL:STATE in the order read, then the appended
    };
    // Traced: a stored row no record meets, such as X, is appended with STATE 4; a record no row
    // meets, such as B, keeps 2 and an empty STATE; a key stored twice meets its one record and
    // appends the second row.
    const Case cases[] = {
        {"in the records' order",
         {{"A", 1.5}, {"B", 2.5}, {"C", 3.5}},
         {{"A", 1}, {"B", 2}, {"C", 3}},
         {"A:1.5:0", "B:2.5:0", "C:3.5:0"}},
        {"in another order",
         {{"C", 3.5}, {"D", 4.5}, {"A", 1.5}, {"B", 2.5}},
         {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}},
         {"A:1.5:0", "B:2.5:0", "C:3.5:0", "D:4.5:0"}},
        {"a row only stored",
         {{"A", 1.5}, {"X", 9.5}, {"B", 2.5}},
         {{"A", 1}, {"B", 2}},
         {"A:1.5:0", "B:2.5:0", "X:9.5:4"}},
        {"a record only in the file",
         {{"A", 1.5}, {"C", 3.5}},
         {{"A", 1}, {"B", 2}, {"C", 3}},
         {"A:1.5:0", "B:2:", "C:3.5:0"}},
        {"a key stored twice", {{"A", 1.5}, {"A", 1.7}}, {{"A", 1}}, {"A:1.5:0", "A:1.7:4"}},
        {"a key read twice", {{"A", 1.5}}, {{"A", 1}, {"A", 2}}, {"A:1.5:0", "A:2:"}},
        {"a key read twice, its second record next in line",
         {{"A", 1.5}, {"B", 2.5}, {"A", 9.5}},
         {{"A", 1}, {"B", 2}, {"A", 3}},
         {"A:1.5:0", "B:2.5:0", "A:3:", "A:9.5:4"}},
    };
    // Each case gets its own file, w1.seq, w2.seq and so on, so rows stored by an earlier case
    // never meet a later case's records.
    int project = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral("w%1.seq").arg(++project);
        setHeader("W", file);
        m_chars.emptyDataSet();
        int charId = 0;
        for (const Char &ch : c.stored)
            addChar(++charId, ch.label, "m.seq", ch.nominal);
        m_data.WriteProject(file, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);

        m_chars.emptyDataSet();
        charId = 0;
        for (const Char &ch : c.file)
            addChar(++charId, ch.label, "m.seq", ch.nominal);
        ASSERT_TRUE(m_data.ReadProject(file, m_header, m_chars));
        // With no index the records are walked in the order read, then the appended ones, which is
        // the order each case lists.
        m_chars.setIndexName("");
        QStringList records;
        for (m_chars.first(); !m_chars.eof(); m_chars.next())
            records << m_chars.fieldByName("LABEL").asString() + ":" +
                           m_chars.fieldByName("NOMINAL").asString() + ":" +
                           m_chars.fieldByName("STATE").asString();
        EXPECT_EQ(records, c.records);
    }
}

TEST_P(Projects, AFailedSaveLeavesTheOldRowsAndTheRecords)
{
    setHeader("Old name", "p.seq");
    addChar(1, "A", "", 1.0);
    addChar(2, "B", "", 2.0);
    m_data.WriteProject("p.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);

    // A new project name, a changed value, and then a duplicate key halfway through the rows.
    setHeader("New name", "p.seq");
    gotoChar("A");
    m_chars.edit();
    m_chars.fieldByName("NOMINAL").setAsFloat(100.0);
    m_chars.fieldByName("STATE").setAsInteger(8);
    // STATE 8 and a null PROJECTID are set so the test can see that a failed write leaves both as
    // they were, unlike the successful write in the round-trip test.
    m_chars.fieldByName("PROJECTID").clear();
    m_chars.post();
    // CHARID 2 is already B's, so the save fails halfway through the rows.
    addChar(2, "B", "", 3.0);

    EXPECT_THROW(m_data.WriteProject("p.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll),
                 Error);
    // The project name is not changed either, so the header and rows written before the failure
    // are undone together.
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"Old name"}));
    EXPECT_EQ(column("select LABEL || ':' || NOMINAL from CHARACTERISTICS order by CHARID"),
              QStringList({"A:1.000000000000000", "B:2.000000000000000"}));
    gotoChar("A");
    // The record keeps STATE 8 and a null PROJECTID: the record changes a successful write makes
    // are not kept when it fails.
    EXPECT_EQ(m_chars.fieldByName("STATE").asInteger(), 8);
    EXPECT_TRUE(m_chars.fieldByName("PROJECTID").isNull());
    // The data set is left in Browse, not stuck in Edit.
    EXPECT_EQ(m_chars.state(), DataSetState::Browse);

    // The same through WriteProjectChars.
    EXPECT_THROW(m_data.WriteProjectChars(1, m_chars), Error);
    EXPECT_EQ(column("select count(*) from CHARACTERISTICS"), QStringList({"2"}));
}

TEST_P(Projects, UpdateCharWritesTheCurrentRecord)
{
    setHeader("P", "p.seq");
    addChar(1, "A", "", 1.0);
    addChar(2, "B", "", 2.0);
    m_data.WriteProject("p.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
    gotoChar("B");
    m_chars.edit();
    m_chars.fieldByName("NOMINAL").setAsFloat(2.5);
    m_chars.fieldByName("STATE").setAsInteger(128);
    m_chars.post();
    // Only the current record, B, is written for project 1; A's row keeps its values.
    m_data.UpdateChar(1, m_chars);
    // B's STATE 128 ends up in TEMPSTATE, while A's stays null, shown as -1.
    EXPECT_EQ(
        column(
            "select LABEL || ':' || NOMINAL || ':' || coalesce(TEMPSTATE, -1) from CHARACTERISTICS "
            "order by CHARID"),
        QStringList({"A:1.000000000000000:-1", "B:2.500000000000000:128"}));
    EXPECT_EQ(m_chars.fieldByName("STATE").asInteger(), 128);
}

TEST_P(Projects, CharImagesOnePerLine)
{
    setHeader("P", "p.seq");
    for (int i = 1; i <= 4; ++i)
        addChar(i, QString("L%1").arg(i), "", 1.0);
    m_data.WriteProject("p.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
    exec("update CHARACTERISTICS set IMAGE = 'a.png' where CHARID in (1, 2)");
    exec("update CHARACTERISTICS set IMAGE = 'b.png' where CHARID = 3");
    // Each line ends in CR LF, so the split leaves an empty last string. The rest holds each
    // distinct image once: a.png, stored twice, comes once, and the row without an image gives an
    // empty line.
    QStringList lines = m_data.GetCharImages(1).split("\r\n");
    EXPECT_EQ(lines.takeLast(), "");
    lines.sort();
    EXPECT_EQ(lines, QStringList({"", "a.png", "b.png"}));
}

TEST_P(Projects, StoredFileNamesFollowAMovedRoot)
{
    struct Case
    {
        TDirectoryChangeMode mode;
        QString subDir;
        QStringList before;
        QStringList after;
    };
    // Traced: with dcmSubDirAdded, names starting with Sub/ lose it, while sub/C.seq differs in
    // case and is kept. With dcmSubDirRemoved every name gets Old/ in front, an empty one becoming
    // Old/. The other two modes change nothing.
    const Case cases[] = {
        {TDirectoryChangeMode::dcmSubDirAdded,
         "/Sub/",
         {"Sub/A.seq", "Other/B.seq", "sub/C.seq"},
         {"A.seq", "Other/B.seq", "sub/C.seq"}},
        {TDirectoryChangeMode::dcmSubDirRemoved,
         "Old",
         {"A.seq", "x/B.seq", ""},
         {"Old/A.seq", "Old/x/B.seq", "Old/"}},
        {TDirectoryChangeMode::dcmOther, "Old", {"A.seq"}, {"A.seq"}},
        {TDirectoryChangeMode::dcmNoChange, "Old", {"A.seq"}, {"A.seq"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subDir.toStdString());
        // The tables are emptied for each case because the rows are inserted with fixed ids.
        exec("delete from PROJECTS");
        exec("delete from CHARACTERISTICS");
        exec("delete from REFPROJECTS");
        // Each name goes into all three tables, so one call is checked on every column that holds
        // file names.
        for (int i = 0; i < c.before.size(); ++i) {
            const QString name = "'" + c.before[i] + "'";
            exec(QString("insert into PROJECTS (PROJECTID, FILENAME) values (%1, %2)")
                     .arg(i + 1)
                     .arg(name));
            // All rows belong to project 1, with CHARID and SUBID following the list, so ordering
            // by them gives back the list's order.
            exec(QString("insert into CHARACTERISTICS (PROJECTID, CHARID, LABEL, REF_FILENAME) "
                         "values (1, %1, 'L', %2)")
                     .arg(i + 1)
                     .arg(name));
            exec(QString(
                     "insert into REFPROJECTS (PROJECTID, SUBID, REF_FILENAME) values (1, %1, %2)")
                     .arg(i + 1)
                     .arg(name));
        }
        m_data.ChangeDirectories(c.mode, c.subDir);
        EXPECT_EQ(column("select FILENAME from PROJECTS order by PROJECTID"), c.after);
        EXPECT_EQ(column("select REF_FILENAME from CHARACTERISTICS order by CHARID"), c.after);
        EXPECT_EQ(column("select REF_FILENAME from REFPROJECTS order by SUBID"), c.after);
    }
}
