// What a post of the project record writes of a stored project: its row, and of the
// characteristics only the rows that changed since the last write, so that the database holds
// what a write of the whole project would; and what the user's "No" to saving then writes back,
// with the masters added since.

#include "core/lib/qstringprinter.h"
#include "lifecyclefixture.h"
#include "platform/dataset/memdataset.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

using namespace tev;
using namespace tev::test;

namespace {

// Relative name of the one work sequence every test here uses; each query of the fixture selects
// by this FILENAME.
const QString Work = QStringLiteral("Work/W1.seq");

// The fixture stores the work sequence, reads it back from its file and takes snapshots before it
// starts tracing SQL, so m_statements holds only what a test causes.
class HeaderWrites : public LifecycleTest
{
protected:
    HeaderWrites()
    {
        createWork(Work, "W1", {SequenceTree::Housing});
        // Closing and reopening makes each test start from a project read from its stored file,
        // not from the one createWork left in memory.
        m_project.Close();
        m_project.OpenFile(m_tree.file(Work));
        EXPECT_TRUE(m_project.ExistsInDatabase());
        // Snapshots of PARAMS and of the characteristic rows; the RevertStored checks compare the
        // database with these.
        m_params = params();
        m_rows = allRows();
        // Every SQL text the data layer issues is appended here; tests filter it by table name.
        m_data.SetSqlTrace([this](const QString &sql) { m_statements << sql; });
    }
    // Removes the trace, whose callback captures this, so the callback cannot run after the
    // fixture is gone.
    ~HeaderWrites() override { m_data.SetSqlTrace({}); }

    // PARAMS of the work's row; value(0) gives an empty string when no row matches.
    QString params() const
    {
        return column("select PARAMS from PROJECTS where FILENAME = '" + Work + "'").value(0);
    }
    // Every column of the project's characteristic rows, a row a line, in key order.
    QStringList allRows() const
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec("select c.* from CHARACTERISTICS c join PROJECTS p on p.PROJECTID = "
                           "c.PROJECTID where p.FILENAME = '" +
                           Work + "' order by c.CHARID, c.LABEL"));
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("null") : q.value(i).toString());
            // Fields joined by '|', one string per row, so that two snapshots compare as plain
            // lists.
            rows << values.join('|');
        }
        return rows;
    }
    QStringList references() const
    {
        // Masters named by the project's reference rows, in SUBID order.
        return column("select r.REF_FILENAME from REFPROJECTS r join PROJECTS p on p.PROJECTID = "
                      "r.PROJECTID where p.FILENAME = '" +
                      Work + "' order by r.SUBID");
    }
    // Counts statements, not rows: one statement that inserts several rows counts once.
    int inserts() const { return int(m_statements.filter("insert into CHARACTERISTICS").size()); }

public:
    // Finds the characteristic by LABEL, applies the change in edit mode and posts it. It is
    // public so the ChangeCase lambdas can call it, and a failed locate returns from this helper
    // only.
    void edit(const QString &label, const std::function<void(MemDataSet &)> &change)
    {
        MemDataSet &chars = m_project.DataSetChars();
        ASSERT_TRUE(chars.locate("LABEL", {label})) << label.toStdString();
        chars.edit();
        change(chars);
        chars.post();
    }

protected:
    // Baselines taken in the constructor; NoTakesBackAnAddedMaster renews them after each pass.
    QString m_params;
    QStringList m_rows;
    QStringList m_statements;
};

TEST_F(HeaderWrites, AHeaderEditWritesTheProjectsRowAndNoCharacteristic)
{
    // Two posts of the header: the second value replaces the first in PARAMS, and neither touches
    // a characteristic.
    m_project.SetVersion("3.0");
    m_project.SetVersion("3.1");
    EXPECT_TRUE(params().contains("$VERSION=3.1")) << params().toStdString();
    EXPECT_EQ(m_statements.filter("CHARACTERISTICS"), QStringList());
    EXPECT_EQ(allRows(), m_rows);
}

// A change made before the header post, and the number of characteristic inserts that post must
// issue.
struct ChangeCase
{
    const char *name;
    std::function<void(HeaderWrites &, TTevProject &)> change;
    int inserted; // rows the post of the header writes
};

class ChangesWithAHeaderPost : public HeaderWrites, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(ChangesWithAHeaderPost, AreWrittenAsAWholeWriteWouldAndTakenBack)
{
    const ChangeCase &c = GetParam();
    c.change(*this, m_project);
    // Cleared here so that statements caused by the change itself, such as a master's reference,
    // are not counted.
    m_statements.clear();
    m_project.SetVersion("3.0");
    EXPECT_EQ(inserts(), c.inserted) << m_statements.join("\n").toStdString();
    // No characteristic is left marked as unknown to the database.
    MemDataSet &chars = m_project.DataSetChars();
    // Bit 8 of STATE is the mark the Appended case sets on its new row; no row may keep it after
    // the post.
    for (chars.first(); !chars.eof(); chars.next())
        EXPECT_EQ(chars.fieldByName("STATE").asInteger() & 8, 0)
            << chars.fieldByName("LABEL").asString().toStdString();

    const QStringList written = allRows();
    const QString header = params();
    // After the revert the rows and PARAMS must equal the snapshots from the constructor again.
    ASSERT_TRUE(m_project.RevertStored());
    EXPECT_EQ(allRows(), m_rows);
    EXPECT_EQ(params(), m_params);
    // What the posts wrote is what a write of the whole project stores.
    m_data.WriteProject(Work, m_project.DataSetProject(), m_project.DataSetChars(),
                        TTevDBUpdateMode::dbumSaveAll);
    EXPECT_EQ(allRows(), written);
    EXPECT_EQ(params(), header);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangesWithAHeaderPost,
    ::testing::Values(
        ChangeCase{"HeaderOnly", [](HeaderWrites &, TTevProject &) {}, 0},
        ChangeCase{"Nominal",
                   [](HeaderWrites &t, TTevProject &) {
                       // A posted nominal edit is written as one insert.
                       t.edit("H2", [](MemDataSet &c) { c.fieldByName("NOMINAL").setAsFloat(42); });
                   },
                   1},
        ChangeCase{"Label",
                   [](HeaderWrites &t, TTevProject &) {
                       t.edit("H3",
                              [](MemDataSet &c) { c.fieldByName("LABEL").setAsString("H3b"); });
                   },
                   1},
        ChangeCase{"TwoEditsOfOneCharacteristic",
                   [](HeaderWrites &t, TTevProject &) {
                       t.edit("H3",
                              [](MemDataSet &c) { c.fieldByName("LABEL").setAsString("H3b"); });
                       // The second edit finds the row by its new label, so both edits touch one
                       // row, and the post still writes it with one insert.
                       t.edit("H3b",
                              [](MemDataSet &c) { c.fieldByName("CHARID").setAsInteger(30); });
                   },
                   1},
        ChangeCase{"Deleted",
                   [](HeaderWrites &, TTevProject &p) {
                       // ASSERT here leaves only the lambda, so a failed locate still lets the
                       // test go on.
                       ASSERT_TRUE(p.DataSetChars().locate("LABEL", {"H4"}));
                       p.DataSetChars().deleteRecord();
                   },
                   0},
        ChangeCase{"Appended",
                   [](HeaderWrites &, TTevProject &p) {
                       MemDataSet &chars = p.DataSetChars();
                       chars.append();
                       chars.fieldByName("GROUPID").setAsInteger(2);
                       chars.fieldByName("CHARID").setAsInteger(7);
                       chars.fieldByName("GROUPNAME").setAsString("Face");
                       chars.fieldByName("FEATURE").setAsString("F7");
                       chars.fieldByName("LABEL").setAsString("H7");
                       chars.fieldByName("ACTIVE").setAsInteger(1);
                       // The new row carries bit 8 in STATE, and the test later checks that the
                       // post clears it.
                       chars.fieldByName("STATE").setAsInteger(8);
                       chars.post();
                   },
                   1},
        ChangeCase{"PendingInTheDataset",
                   [](HeaderWrites &, TTevProject &p) {
                       MemDataSet &chars = p.DataSetChars();
                       ASSERT_TRUE(chars.locate("LABEL", {"H5"}));
                       chars.edit();
                       // The edit is not posted; the header post must still write it, as one
                       // insert.
                       chars.fieldByName("FEATURE").setAsString("pending");
                   },
                   1},
        ChangeCase{"MasterAdded",
                   [](HeaderWrites &, TTevProject &p) { p.AddMasterProject(SequenceTree::Shaft); },
                   4}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return info.param.name; });

TEST_F(HeaderWrites, NoTakesBackAnAddedMaster)
{
    // Added alone (only the reference is written), and added and written by a header edit.
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "written" : "added");
        // The reference row is written at once, as the next assert shows.
        m_project.AddMasterProject(SequenceTree::Shaft);
        ASSERT_EQ(references(), QStringList({SequenceTree::Housing, SequenceTree::Shaft}));
        if (written) {
            m_project.SetVersion(QStringLiteral("3.0"));
            // With a header post the master's characteristics reach CHARACTERISTICS too, so the
            // rows differ from the baseline.
            ASSERT_NE(allRows(), m_rows);
        }
        // Reads true after either kind of write, and false again once RevertStored has taken the
        // writes back.
        EXPECT_TRUE(m_project.WrittenSinceSaved());
        EXPECT_TRUE(m_project.RevertStored());
        EXPECT_EQ(references(), QStringList({SequenceTree::Housing}));
        EXPECT_EQ(allRows(), m_rows);
        EXPECT_EQ(params(), m_params);
        EXPECT_FALSE(m_project.WrittenSinceSaved());

        // Opened again, the project's masters are its own: Update References takes no other.
        m_project.Close();
        m_project.OpenFile(m_tree.file(Work));
        // After a reopen, updating references must not bring the reverted master back.
        m_project.UpdateReferences();
        EXPECT_EQ(references(), QStringList({SequenceTree::Housing}));
        EXPECT_EQ(allRows().filter(SequenceTree::Shaft), QStringList());
        // The in-memory rows number as many as the stored baseline, so none of the master's rows
        // remain.
        EXPECT_EQ(m_project.DataSetChars().recordCount(), m_rows.size());
        // Renewed so the second pass compares with the state after this reopen.
        m_rows = allRows();
        m_params = params();
    }
}

} // namespace
