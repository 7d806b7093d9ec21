// When the database is written: every operation of the life cycle and of the order and group
// operations against the real module, with the writes it makes, in one table.

#include "core/lib/qstringprinter.h"
#include "lifecyclefixture.h"
#include "platform/dataset/memdataset.h"
#include "recordingdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <cctype>
#include <functional>

using namespace tev;
using namespace tev::test;

namespace {

// One case's own tree, database and project.
struct Environment
{
    Environment()
    {
        EXPECT_TRUE(data.Connected());
        data.UpgradeDatabase(TProductVersion{1, 0, 0, 0});
        project.SetRootDir(tree.root());
        // Each call of the clock returns SequenceTree::SavedAt(), so any time the project stamps
        // while saving is the same in every run.
        project.SetClock([] { return SequenceTree::SavedAt(); });
    }
    QString file(const QString &relative) const { return tree.file(relative); }
    // Runs SQL directly on the data module's connection rather than through the project. Setup
    // steps use it to put the database out of step with a file on disk. A failing statement fails
    // the case and prints the SQL.
    void exec(const QString &sql)
    {
        QSqlQuery q(data.Database()->database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Creates the project with the first master, adds each further master in list order, then
    // saves. For example, line2() calls New with Housing, then AddMasterProject(Shaft), then Save.
    // An empty list passes an empty master name, because value(0) returns an empty QString.
    void createWork(const QString &relative, const QString &name, const QStringList &masters)
    {
        EXPECT_TRUE(project.New(relative, name, TTevFileType::pftSEQ, masters.value(0), {}, {}));
        for (int i = 1; i < masters.size(); ++i)
            project.AddMasterProject(masters[i]);
        project.Save();
    }
    void line1() { createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing}); }
    void line2()
    {
        createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
    }
    // Moves the project's characteristics dataset to the record whose LABEL equals the label, so a
    // later edit, delete or move acts on that characteristic. A failed locate fails the case and
    // names the label.
    void go(const QString &label)
    {
        EXPECT_TRUE(project.DataSetChars().locate("LABEL", {label})) << label.toStdString();
    }

    // Members are built in declaration order, and that order is needed: data is built from
    // root.path(), recorder wraps data, and project is handed &recorder. Putting project or
    // recorder above what it uses would pass them objects not yet constructed.
    SequenceTree tree;
    TempAppRoot root;
    TTevDataModule data{root.path()};
    RecordingDatabase recorder{data};
    TTevProject project{nullptr, &recorder};
};

// One row of the table. operation gives the failure message and, reduced to letters and digits,
// the test name. setUp runs before the recorder is cleared, so its writes are not counted. run is
// the operation being measured.
struct Case
{
    const char *operation;
    std::function<void(Environment &)> setUp;
    std::function<void(Environment &)> run;
    // The recorder's entries, method name then arguments, expected exactly and in order. An empty
    // list means the operation must write nothing at all.
    QStringList writes;
};

// QString copies of the sequence paths, so table entries can join them to method names with +.
const QString Line1 = SequenceTree::Line1;
const QString Line2 = SequenceTree::Line2;

const Case kCases[] = {
    {"post of the project record",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.SetProjectName("One"); },
     // The name is posted, then the change state: the project's row, no characteristic.
     {"WriteProjectChanges " + Line1 + " 0 0", "WriteProjectChanges " + Line1 + " 0 0"}},
    {"post of the project record after a characteristic edit",
     [](Environment &e) {
         // The characteristic edit is posted during setUp. Only the writes caused by SetVersion
         // after it are compared: a single WriteProjectChanges.
         e.line1();
         e.go("H2");
         e.project.DataSetChars().edit();
         e.project.DataSetChars().fieldByName("NOMINAL").setAsFloat(4.5);
         e.project.DataSetChars().post();
     },
     [](Environment &e) { e.project.SetVersion("9"); },
     // Its row is replaced; the other characteristics' rows stay.
     {"WriteProjectChanges " + Line1 + " 1 1"}},
    {"post of the project record while updating",
     [](Environment &e) { e.line1(); },
     [](Environment &e) {
         // An update bracket around the name change is expected to write nothing. The test's final
         // check also requires that EndUpdate left the project out of update mode.
         e.project.BeginUpdate();
         e.project.SetProjectName("One");
         e.project.EndUpdate();
     },
     {}},
    {"post of the project record without AutoUpdate",
     [](Environment &e) { e.line1(); },
     [](Environment &e) {
         // With AutoUpdate off, a header edit is expected to cause no write at all.
         e.project.SetAutoUpdate(false);
         e.project.SetProjectName("One");
     },
     {}},
    {"post of a master's record",
     [](Environment &e) { e.project.OpenFile(e.file(SequenceTree::Housing)); },
     [](Environment &e) { e.project.SetProjectName("One"); },
     {}},
    {"LoadFromDB that finds the project, nothing to renumber",
     [](Environment &e) {
         // Closing after creating makes LoadFromDB start from an empty project whose row and file
         // already match.
         e.line1();
         e.project.Close();
     },
     [](Environment &e) { e.project.LoadFromDB(e.file(Line1)); },
     {}},
    {"OpenFile of a work sequence as stored",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.OpenFile(e.file(Line1)); },
     {}},
    {"OpenFile of a work sequence whose file has a row the database lacks",
     [](Environment &e) {
         e.line1();
         // Removing H6's row leaves the file with a characteristic the database lacks. Opening the
         // file is then expected to write the characteristics once.
         e.exec("delete from CHARACTERISTICS where LABEL = 'H6'");
     },
     [](Environment &e) { e.project.OpenFile(e.file(Line1)); },
     {"WriteProjectChars 1"}},
    {"OpenFile of a work sequence without row, not imported",
     [](Environment &) {},
     [](Environment &e) { e.project.OpenFile(e.file(Line1)); },
     {}},
    {"OpenFile of a work sequence without row, imported",
     [](Environment &e) {
         // The handler sets *create to true, so opening a file that has no row imports it. Four
         // writes are expected, in this order: create, characteristics, project, master reference.
         QObject::connect(
             &e.project, &TTevProject::OnUnknownFile, &e.project,
             [](const QString &, const QString &, TTevFileType, bool *create) { *create = true; });
     },
     [](Environment &e) { e.project.OpenFile(e.file(Line1)); },
     {"CreateProject " + Line1, "WriteProjectChars 1", "WriteProject " + Line1,
      "AddRefProject 1 " + Line1}},
    {"OpenFile of a master",
     [](Environment &) {},
     [](Environment &e) { e.project.OpenFile(e.file(SequenceTree::Housing)); },
     {}},
    {"New from a master",
     [](Environment &) {},
     [](Environment &e) {
         // A new work sequence from a master is expected to create the row, reference the master
         // and post its changes, all in this order.
         e.project.New("Work/W.seq", "W", TTevFileType::pftSEQ, SequenceTree::Housing, {}, {});
     },
     {"CreateProject Work/W.seq", "AddRefProject 1 Masters/Housing.seq",
      "WriteProjectChanges Work/W.seq 0 6"}},
    {"New of a name the database has",
     [](Environment &e) { e.line1(); },
     [](Environment &e) {
         // When the name already has a row, only CreateProject is expected.
         e.project.New(Line1, "W", TTevFileType::pftSEQ, SequenceTree::Housing, {}, {});
     },
     {"CreateProject " + Line1}},
    {"Save",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.Save(); },
     {"WriteProject " + Line1}},
    {"Save of a work sequence without row",
     [](Environment &e) { e.project.OpenFile(e.file(Line1)); },
     [](Environment &e) { e.project.Save(); },
     {"WriteProjectHeader " + Line1, "WriteProject " + Line1, "AddRefProject 1 " + Line1}},
    {"Save of a master",
     [](Environment &e) { e.project.OpenFile(e.file(SequenceTree::Housing)); },
     [](Environment &e) { e.project.Save(); },
     {}},
    {"SaveHeader",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.SaveHeader(); },
     {"WriteProjectHeader " + Line1}},
    {"AddMasterProject",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.AddMasterProject(SequenceTree::Shaft); },
     {"AddRefProject 1 Masters/Shaft.seq"}},
    {"AddMasterProject to a work sequence without row",
     [](Environment &e) { e.project.OpenFile(e.file(Line1)); },
     [](Environment &e) { e.project.AddMasterProject(SequenceTree::Shaft); },
     {}},
    {"RemoveMasterProject",
     [](Environment &e) { e.line2(); },
     [](Environment &e) { e.project.RemoveMasterProject(SequenceTree::Shaft); },
     {"RemoveRefProject 1 Masters/Shaft.seq", "WriteProject " + Line2}},
    {"UpdateReferences of a work sequence",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.UpdateReferences(); },
     {"WriteProject " + Line1, "AddRefProject 1 Masters/Housing.seq"}},
    {"UpdateReferences of a master, numbers unchanged",
     [](Environment &e) {
         // Both work sequences reference Housing, and then Housing is opened. Its UpdateReferences
         // is expected to touch only the depending projects.
         e.line1();
         e.line2();
         e.project.OpenFile(e.file(SequenceTree::Housing));
     },
     [](Environment &e) { e.project.UpdateReferences(); },
     {"UpdateDependingProjects Masters/Housing.seq"}},
    {"UpdateReferences of a master that lost a characteristic",
     [](Environment &e) {
         e.line1();
         e.line2();
         e.project.OpenFile(e.file(SequenceTree::Housing));
         // Deleting H3 from the master is expected to rewrite the characteristics of both
         // depending projects, after UpdateDependingProjects.
         e.go("H3");
         e.project.DataSetChars().deleteRecord();
     },
     [](Environment &e) { e.project.UpdateReferences(); },
     {"UpdateDependingProjects Masters/Housing.seq", "WriteProjectChars 1", "WriteProjectChars 2"}},
    {"Delete",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.Delete(true); },
     {"DeleteProject " + Line1}},
    {"Close", [](Environment &e) { e.line1(); }, [](Environment &e) { e.project.Close(); }, {}},
    {"RecoverDirectory",
     [](Environment &e) {
         e.line1();
         // The file is removed so that the folder has a sequence only the database holds.
         // Recovering the folder is expected to write nothing to the database.
         QFile::remove(e.file(Line1));
     },
     [](Environment &e) { e.project.RecoverDirectory(e.file("Work")); },
     {}},
    {"ExportAll",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.ExportAll(e.file("Monitor")); },
     {}},
    {"ToggleSelectedChar",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.ToggleSelectedChar(); },
     {"UpdateChar 1"}},
    {"MoveCharacteristic",
     [](Environment &e) {
         e.line1();
         // Positioning on H2 gives MoveCharacteristic a current record to move. The same step in a
         // master is expected to write nothing.
         e.go("H2");
     },
     [](Environment &e) { e.project.MoveCharacteristic(true); },
     {"WriteProject " + Line1}},
    {"MoveGroup",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.MoveGroup(false); },
     {"WriteProjectChars 1"}},
    {"MoveFeatureToGroup",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.MoveFeatureToGroup("Bore", "B2", "Face", -1); },
     {"WriteProjectChars 1"}},
    {"ExchangeFeatures",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.ExchangeFeatures("Bore", "B1", "B2"); },
     {"WriteProjectChars 1"}},
    {"RenameGroup",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.RenameGroup("Bore", "Bohrung"); },
     {"WriteProjectChars 1"}},
    {"ChangeGroupImage",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.ChangeGroupImage("Bore", e.file("Masters/shaft.png")); },
     {"WriteProjectChars 1"}},
    {"RenumberChars",
     [](Environment &e) { e.line1(); },
     [](Environment &e) { e.project.RenumberChars(); },
     {"WriteProjectChars 1"}},
    {"MoveCharacteristic of a master",
     [](Environment &e) {
         e.project.OpenFile(e.file(SequenceTree::Housing));
         e.go("H2");
     },
     [](Environment &e) { e.project.MoveCharacteristic(true); },
     {}},
    {"SetCharFilter, GetDistinctCharFieldValues, ValidDependsFileName",
     [](Environment &e) { e.line1(); },
     [](Environment &e) {
         // Filtering, reading distinct values and checking a dependency name are each expected to
         // write nothing.
         e.project.SetCharFilter("GROUPNAME = 'Bore'");
         e.project.GetDistinctCharFieldValues("GROUPNAME");
         e.project.ValidDependsFileName("Masters/bore.png");
     },
     {}},
};

// The fixture holds no state; each test builds its own Environment from the parameter.
class DatabaseWrites : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(DatabaseWrites, OfTheOperation)
{
    const Case &c = GetParam();
    Environment e;
    c.setUp(e);
    // Clearing here drops the writes of setUp, such as the New and Save done by line1(), so only
    // the run's writes are compared.
    e.recorder.writes.clear();
    c.run(e);
    EXPECT_EQ(e.recorder.writes, c.writes) << c.operation;
    // Every case must leave the project out of update mode, including the case that brackets its
    // edit with BeginUpdate and EndUpdate.
    EXPECT_FALSE(e.project.IsUpdating()) << c.operation;
}

// Names each test from the operation's letters and digits only. For example, "post of the project
// record" becomes "postoftheprojectrecord". Two operations that reduce to the same string would
// give duplicate test names, which googletest rejects.
INSTANTIATE_TEST_SUITE_P(Table, DatabaseWrites, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char *p = info.param.operation; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });
