/*
 * Tests of opening, saving, saving the header and deleting through TTevProject, against the
 * fixture's sequence tree and database. A created work sequence must match the fixture's reference
 * bytes, reopening must add no rows and show no change, and edits must reach both the file and the
 * database with the stored header equal to Header(). Failures come in two kinds: a missing or
 * non-regular file leaves the open project and emits no signal, while a parse error, a database
 * error or a bad stored row closes the project completely. Other tests cover the order of
 * OnStateChanged before OnChange, importing a file the database lacks through OnUnknownFile, and
 * refusing names outside the sequence folder.
 */
#include "core/lib/qstringprinter.h"
#include "core/project/changestate.h"
#include "lifecyclefixture.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"
#include "support/nonregularfile.h"
#include "support/permissionsbind.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tev;
using namespace tev::test;

namespace {

using OpenAndSave = LifecycleTest;

// Reads the reference copy from the tree's source folder, not the working copy; it gives an empty
// array when the file cannot be opened, so a missing reference only passes against an empty file.
QByteArray fixtureBytes(const QString &relative)
{
    QFile f(SequenceTree::sourceFolder() + "/" + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Group/label pairs of the Housing master's rows in routine order; the Shaft master's follow.
const QStringList kHousing{"Bore/H1", "Bore/H2", "Bore/H3", "Face/H4", "Face/H5", "Face/H6"};
const QStringList kShaft{"Diameter/S1", "Diameter/S2", "Runout/S3", "Runout/S4"};

} // namespace

// Creating the fixture's work sequences from their masters writes exactly the fixture's files.
TEST_F(OpenAndSave, NewFromMastersAndSaveWritesTheFileAndTheRows)
{
    // The first stored project gets id 1, and the next one id 2.
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line1)), fixtureBytes(SequenceTree::Line1));
    EXPECT_EQ(m_project.ChangeState(), 0u);
    EXPECT_TRUE(m_project.ExistsInDatabase());
    EXPECT_EQ(m_project.ProjectId(), 1);

    createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line2)), fixtureBytes(SequenceTree::Line2));
    EXPECT_EQ(m_project.ProjectId(), 2);

    EXPECT_EQ(column("select PROJECTID || ' ' || FILENAME || ' ' || PROJECTNAME from PROJECTS "
                     "order by PROJECTID"),
              QStringList({"1 Work/Line1.seq Line 1", "2 Work/Cell 2/Line2.seq Line 2"}));
    // SUBID counts a project's masters from 1 in the order createWork was given them.
    EXPECT_EQ(column("select PROJECTID || ' ' || SUBID || ' ' || REF_FILENAME || ' ' || "
                     "REF_PROJECTNAME from REFPROJECTS order by PROJECTID, SUBID"),
              QStringList({QString::fromUtf8("1 1 Masters/Housing.seq Gehäuse 4711"),
                           QString::fromUtf8("2 1 Masters/Housing.seq Gehäuse 4711"),
                           "2 2 Masters/Shaft.seq Shaft 12"}));
    // Entries are CHARID:LABEL:REF_FILENAME; the four Shaft rows are numbered 7 to 10, after the
    // Housing master's six.
    EXPECT_EQ(storedRows(SequenceTree::Line2),
              QStringList({"1:H1:Masters/Housing.seq", "2:H2:Masters/Housing.seq",
                           "3:H3:Masters/Housing.seq", "4:H4:Masters/Housing.seq",
                           "5:H5:Masters/Housing.seq", "6:H6:Masters/Housing.seq",
                           "7:S1:Masters/Shaft.seq", "8:S2:Masters/Shaft.seq",
                           "9:S3:Masters/Shaft.seq", "10:S4:Masters/Shaft.seq"}));
    // No reference may belong to a project id of 0 or below.
    EXPECT_EQ(count("select count(*) from REFPROJECTS where PROJECTID <= 0"), 0);
}

// Stored rows from a master match the rows read from the work file, which carry the file's own
// name: opening again and again appends nothing.
TEST_F(OpenAndSave, ReopeningKeepsTheRowCounts)
{
    createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
    const QStringList stored = storedRows(SequenceTree::Line2);
    // Three reopens, so a row appended on each open would show up as a growing count.
    for (int i = 0; i < 3; ++i) {
        m_project.OpenFile(m_tree.file(SequenceTree::Line2));
        EXPECT_TRUE(m_project.ExistsInDatabase());
        EXPECT_EQ(routine(), kHousing + kShaft) << i;
        EXPECT_EQ(storedRows(SequenceTree::Line2), stored) << i;
        EXPECT_EQ(m_project.DataSetChars().recordCount(), 10);
        // No characteristic is new or unknown, and the header is the stored one.
        EXPECT_EQ(m_project.ChangeState(), 0u);
    }
    m_project.DataSetChars().locate("LABEL", {"S3"});
    // After the reopens the dataset row still names the master it came from, not the work file.
    EXPECT_EQ(m_project.DataSetChars().fieldByName("REF_FILENAME").asString(), "Masters/Shaft.seq");
    // However often it is opened, the work sequence keeps one PROJECTS row.
    EXPECT_EQ(count("select count(*) from PROJECTS"), 1);
}

TEST_F(OpenAndSave, EditSaveAndReopen)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    // The reference stays in use after the reopen below, so the same dataset object is refilled by
    // OpenFile.
    MemDataSet &chars = m_project.DataSetChars();
    ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
    chars.edit();
    chars.fieldByName("NOMINAL").setAsFloat(42.5);
    chars.post();
    m_project.SetShortDesc("Second shift");
    // The posted nominal adds no bit of its own: only the header change is set.
    EXPECT_EQ(m_project.ChangeState(), ChangeStateBits::HeaderChange);
    // A fixed clock makes the date written by Save known: June 1 gives "06/01/2024@07:30:00".
    m_project.SetClock([] { return QDateTime(QDate(2024, 6, 1), QTime(7, 30, 0)); });
    m_project.Save();
    EXPECT_EQ(m_project.ChangeState(), 0u);

    const QString text = QString::fromLatin1(readBytes(m_tree.file(SequenceTree::Line1)));
    EXPECT_TRUE(text.contains("$DATE 06/01/2024@07:30:00\r\n"));
    EXPECT_TRUE(text.contains("$SHORTDESC Second shift\r\n"));
    // The file writes the nominal with three decimals, 42.5 as "42.500", while the database column
    // holds 42.5.
    EXPECT_TRUE(text.contains("\t42.500\t")) << text.toStdString();
    EXPECT_EQ(column("select NOMINAL from CHARACTERISTICS where LABEL = 'H2'"),
              QStringList({"42.5"}));

    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
    EXPECT_DOUBLE_EQ(chars.fieldByName("NOMINAL").asFloat(), 42.5);
    EXPECT_EQ(m_project.ShortDesc(), "Second shift");
    EXPECT_EQ(storedRows(SequenceTree::Line1).size(), 6);
    EXPECT_EQ(routine(), kHousing);
}

TEST_F(OpenAndSave, OpeningAMissingFileChangesNothing)
{
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    QSignalSpy changes(&m_project, &TTevProject::OnChange);
    // Spies set up after the first open, so any signal they count comes from the failed open
    // alone.
    QSignalSpy states(&m_project, &TTevProject::OnStateChanged);
    m_project.OpenFile(m_tree.file("Masters/Missing.seq"));
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);
    EXPECT_EQ(m_project.DataSetChars().recordCount(), 6);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(states.count(), 0);
}

// A name that is no file to read is refused with the reason, where it was taken for a missing
// file: nothing was read, so the open project stays.
TEST_F(OpenAndSave, ANameThatIsNoRegularFileIsRefusedWithTheReason)
{
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    QSignalSpy changes(&m_project, &TTevProject::OnChange);
    QSignalSpy states(&m_project, &TTevProject::OnStateChanged);
    // Each kind makes the name something other than a regular file; the error must name the file
    // and the kind's reason, and no signal may be emitted.
    for (const NonRegularKind &kind : kNonRegularKinds) {
        SCOPED_TRACE(kind.name);
        const QString name = m_tree.file("Masters/Other.seq");
        const NonRegularFile file(name, kind);
        ASSERT_TRUE(file.made());
        try {
            m_project.OpenFile(name);
            ADD_FAILURE() << "opened";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(),
                      QString("Cannot read file \"%1\": %2").arg(name, QLatin1String(kind.reason)));
        }
        EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);
        EXPECT_EQ(m_project.DataSetChars().recordCount(), 6);
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(states.count(), 0);
}

// Opening a monitor master must emit the state change before the change signal.
TEST_F(OpenAndSave, OpenFiresStateChangedThenChange)
{
    QStringList events;
    QObject::connect(&m_project, &TTevProject::OnStateChanged, &m_project,
                     [&] { events << "state"; });
    QObject::connect(&m_project, &TTevProject::OnChange, &m_project, [&] { events << "change"; });
    m_project.OpenFile(m_tree.file(SequenceTree::Room));
    EXPECT_EQ(events, QStringList({"state", "change"}));
    EXPECT_EQ(m_project.FileContextName(), "Sentavo Sequence (*.mseq)");
    EXPECT_FALSE(m_project.IsUpdating());
}

// The main window's handler leaves DoCreate false: the file is shown and nothing is written.
TEST_F(OpenAndSave, WorkSequenceWithoutRowIsShownAndImportedOnlyWhenAsked)
{
    QStringList asked;
    bool create = false;
    // The handler records the file, the generator and the type as a number, and answers with the
    // current value of create.
    QObject::connect(
        &m_project, &TTevProject::OnUnknownFile, &m_project,
        [&](const QString &file, const QString &generator, TTevFileType type, bool *doCreate) {
            asked << QString("%1 %2 %3").arg(file, generator).arg(int(type));
            *doCreate = create;
        });
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    // The handler is asked once, with the full path, the file's generator and type 1 for a .seq
    // work sequence.
    EXPECT_EQ(asked, QStringList({m_tree.file(SequenceTree::Line1) + " Tevora 1"}));
    EXPECT_FALSE(m_project.ExistsInDatabase());
    EXPECT_EQ(routine(), kHousing);
    EXPECT_EQ(count("select count(*) from PROJECTS"), 0);

    create = true;
    // Answering yes imports the file: project id 1 with its six characteristics.
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    EXPECT_TRUE(m_project.ExistsInDatabase());
    EXPECT_EQ(m_project.ProjectId(), 1);
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where PROJECTID = 1"), 6);
    // The rows come from the file itself, which becomes its own reference.
    EXPECT_EQ(column("select PROJECTID || ' ' || REF_FILENAME from REFPROJECTS"),
              QStringList({"1 Work/Line1.seq"}));
}

// Saving a work sequence that has no row creates it and learns its id: references never name
// project 0.
TEST_F(OpenAndSave, SavingWithoutRowCarriesTheNewIdIntoTheRecord)
{
    // An existing row with id 7 makes the id learned on save 8.
    exec("insert into PROJECTS (PROJECTID, FILENAME) values (7, 'Other.seq')");
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    ASSERT_FALSE(m_project.ExistsInDatabase());
    EXPECT_EQ(m_project.ProjectId(), 0);
    // Save of a project without a row creates the row; ExistsInDatabase still reads false
    // afterwards, as the next checks expect.
    m_project.Save();
    EXPECT_EQ(m_project.ProjectId(), 8);
    EXPECT_FALSE(m_project.ExistsInDatabase());
    EXPECT_EQ(column("select PROJECTID || ' ' || REF_FILENAME from REFPROJECTS"),
              QStringList({"8 Work/Line1.seq"}));
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where PROJECTID = 8"), 6);
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where PROJECTID <= 0"), 0);
    m_project.DataSetChars().first();
    // The new id is also written into the dataset's rows, not only into the tables.
    EXPECT_EQ(m_project.DataSetChars().fieldByName("PROJECTID").asInteger(), 8);
}

TEST_F(OpenAndSave, AFailedReadClosesTheProjectAndPassesTheError)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    // A row with more fields than the column line stops the reader.
    QByteArray bytes = readBytes(m_tree.file(SequenceTree::Line1));
    // The row has a label and 70 tabs, so 71 fields, one field per tab more than the label.
    bytes += QByteArray("H9") + QByteArray(70, '\t') + "\r\n";
    writeBytes(m_tree.file("Work/Broken.seq"), bytes);
    QSignalSpy changes(&m_project, &TTevProject::OnChange);
    QSignalSpy states(&m_project, &TTevProject::OnStateChanged);
    EXPECT_THROW(m_project.OpenFile(m_tree.file("Work/Broken.seq")), Error);
    EXPECT_TRUE(m_project.Empty());
    EXPECT_EQ(m_project.RelativeFileName(), "");
    EXPECT_FALSE(m_project.ExistsInDatabase());
    EXPECT_FALSE(m_project.IsUpdating());
    // Closing the project emits at least one of each signal, unlike the refused opens above.
    EXPECT_GE(changes.count(), 1);
    EXPECT_GE(states.count(), 1);
    EXPECT_EQ(m_project.DataSetChars().recordCount(), 0);

    // Header edits reach the database again once a project is open.
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    // A header edit is written to PROJECTS at once, without a Save.
    m_project.SetProjectName("Line one");
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"Line one"}));
}

// A file the user may not read says why, as a file that cannot be parsed does, and leaves no
// project that a save could write over it.
TEST_F(OpenAndSave, AFileThatCannotBeReadSaysWhyAndStaysAsItIs)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QString file = m_tree.file(SequenceTree::Line1);
    const QByteArray bytes = readBytes(file);
    // The file gets no permissions at all; the bind below is asserted before the open, and the
    // open, Save and SaveHeader all run inside its scope.
    ASSERT_TRUE(QFile::setPermissions(file, {}));
    QString reason;
    {
        const PermissionsBind bind;
        ASSERT_TRUE(bind.bound());
        try {
            m_project.OpenFile(file);
        } catch (const Error &e) {
            reason = e.message();
        }
        EXPECT_TRUE(m_project.Empty());
        // Save and SaveHeader on the empty project must leave the unreadable file's bytes as they
        // were.
        m_project.Save();
        m_project.SaveHeader();
    }
    EXPECT_TRUE(reason.contains("Permission denied")) << reason.toStdString();
    EXPECT_TRUE(reason.contains(file)) << reason.toStdString();
    // Permissions are given back so the bytes can be compared and the file opened again.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readBytes(file), bytes);
    m_project.OpenFile(file);
    EXPECT_EQ(routine(), kHousing);
    EXPECT_EQ(m_project.ChangeState(), 0u);
}

TEST_F(OpenAndSave, ADatabaseErrorWhileOpeningClosesTheProject)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // Closing the connection makes the stored project's read fail part-way through OpenFile.
    m_data.Database()->database().close();
    EXPECT_THROW(m_project.OpenFile(m_tree.file(SequenceTree::Line1)), Error);
    EXPECT_TRUE(m_project.Empty());
    EXPECT_FALSE(m_project.IsUpdating());
    // A master needs no database.
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    EXPECT_EQ(m_project.DataSetChars().recordCount(), 6);
}

// LoadFromDB must throw on the row without its feature and leave the project empty; the file and
// the faulty row stay as they were.
TEST_F(OpenAndSave, AStoredProjectThatFailsPartWayIsNotLeftHalfRead)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QByteArray file = readBytes(m_tree.file(SequenceTree::Line1));
    // Another client left a row without its feature, which every characteristic needs; rows
    // before it in the read were already taken.
    exec("update CHARACTERISTICS set FEATURE = null where LABEL = 'H4'");
    m_project.Close();
    EXPECT_THROW(m_project.LoadFromDB(m_tree.file(SequenceTree::Line1)), Error);
    EXPECT_TRUE(m_project.Empty());
    EXPECT_EQ(m_project.DataSetChars().recordCount(), 0);
    EXPECT_EQ(m_project.RelativeFileName(), "");
    EXPECT_FALSE(m_project.ExistsInDatabase());
    EXPECT_FALSE(m_project.IsUpdating());
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line1)), file);
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS where FEATURE is null"), 1);
}

TEST_F(OpenAndSave, SaveActsOnlyOnWorkSequences)
{
    // A master is neither written to disk nor stored, so the header change stays pending.
    const QByteArray before = readBytes(m_tree.file(SequenceTree::Housing));
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    m_project.SetShortDesc("changed");
    m_project.Save();
    m_project.SaveHeader();
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Housing)), before);
    EXPECT_EQ(count("select count(*) from PROJECTS"), 0);
    EXPECT_EQ(m_project.FileContextName(), "Master Sequence (*.seq)");
    EXPECT_EQ(m_project.ChangeState(), ChangeStateBits::HeaderChange);
}

TEST_F(OpenAndSave, SaveHeaderClearsOnlyTheHeaderBit)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // Change state 6 holds the bits 2 and 4; SaveHeader leaves 4, so the header bit is the one of
    // value 2 and the other bit survives.
    m_project.SetChangeState(6);
    m_project.SetVersion("3.0");
    m_project.SaveHeader();
    EXPECT_EQ(m_project.ChangeState(), 4u);
    EXPECT_TRUE(QString::fromLatin1(readBytes(m_tree.file(SequenceTree::Line1)))
                    .contains("$VERSION 3.0\r\n"));
    EXPECT_TRUE(column("select PARAMS from PROJECTS").value(0).contains("$VERSION=3.0"));
}

TEST_F(OpenAndSave, DeleteRemovesTheRowsAndWhenAskedTheFile)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // Without removing the file, Delete removes the project's rows from all three tables, keeps
    // the file and reports no failure.
    TFileReport report = m_project.Delete(false);
    EXPECT_TRUE(report.Ok());
    EXPECT_TRUE(m_project.Empty());
    EXPECT_TRUE(QFile::exists(m_tree.file(SequenceTree::Line1)));
    EXPECT_EQ(count("select count(*) from PROJECTS"), 0);
    EXPECT_EQ(count("select count(*) from CHARACTERISTICS"), 0);
    EXPECT_EQ(count("select count(*) from REFPROJECTS"), 0);

    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    report = m_project.Delete(true);
    // A removed file is listed under Copied in the report.
    EXPECT_EQ(report.Copied, QStringList({"Line1.seq"}));
    EXPECT_FALSE(QFile::exists(m_tree.file(SequenceTree::Line1)));
    EXPECT_TRUE(m_project.Empty());
    EXPECT_EQ(count("select count(*) from PROJECTS"), 0);
}

TEST_F(OpenAndSave, DeleteReportsAFileItCannotRemove)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // The name now stands for a folder, which a file removal cannot take away.
    ASSERT_TRUE(QFile::remove(m_tree.file(SequenceTree::Line1)));
    // A folder that is not empty now stands at the file's name, so removing it as a file fails.
    ASSERT_TRUE(QDir().mkpath(m_tree.file(SequenceTree::Line1 + "/inside")));
    const TFileReport report = m_project.Delete(true);
    ASSERT_EQ(report.Failed.size(), 1);
    EXPECT_TRUE(report.Failed[0].startsWith("Line1.seq: ")) << report.Failed[0].toStdString();
    // The report Delete returns is also the one LastFileReport gives.
    EXPECT_EQ(m_project.LastFileReport().Failed, report.Failed);
    EXPECT_FALSE(report.Summary().isEmpty());
    EXPECT_TRUE(m_project.Empty());
}

TEST_F(OpenAndSave, NamesOutsideTheSequenceFolderAreRefused)
{
    QTemporaryDir elsewhere;
    // A copy of a master placed outside the tree must be refused when opened.
    QFile::copy(m_tree.file(SequenceTree::Housing), elsewhere.filePath("Outside.seq"));
    EXPECT_THROW(m_project.OpenFile(elsewhere.filePath("Outside.seq")), Error);
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // A relative name that climbs out of the tree is refused for masters and for New alike.
    EXPECT_THROW(m_project.AddMasterProject("../Outside.seq"), Error);
    EXPECT_THROW(m_project.New("../Work/W.seq", "W", TTevFileType::pftSEQ, {}, {}, {}), Error);
    // Only the row createWork stored exists.
    EXPECT_EQ(count("select count(*) from PROJECTS"), 1);
}

// The database keeps the header exactly as the file holds it, so opening what was just saved finds
// nothing changed: with and without a master's cover label, after edits and a later clock.
TEST_F(OpenAndSave, OpeningWhatWasJustSavedShowsNoChange)
{
    // Two cases: one master, and two masters, the second of which carries a cover label.
    for (const auto &[relative, name, masters] :
         {std::tuple{SequenceTree::Line1, QString("Line 1"), QStringList{SequenceTree::Housing}},
          std::tuple{SequenceTree::Line2, QString("Line 2"),
                     QStringList{SequenceTree::Housing, SequenceTree::Shaft}}}) {
        SCOPED_TRACE(relative.toStdString());
        createWork(relative, name, masters);
        m_project.OpenFile(m_tree.file(relative));
        EXPECT_EQ(m_project.ChangeState(), 0u);
        // PARAMS must hold the same text Header() gives for the opened file.
        EXPECT_EQ(
            column(QString("select PARAMS from PROJECTS where FILENAME = '%1'").arg(relative)),
            QStringList({m_project.Header()}));

        m_project.SetShortDesc("Second shift");
        m_project.DataSetChars().first();
        m_project.DataSetChars().edit();
        // A characteristic edit alongside the header edit, so both kinds of change pass through
        // Save.
        m_project.DataSetChars().fieldByName("IMAGE").setAsString("H.png");
        m_project.DataSetChars().post();
        m_project.SetClock([] { return QDateTime(QDate(2024, 6, 1), QTime(7, 30, 0)); });
        m_project.Save();
        m_project.OpenFile(m_tree.file(relative));
        EXPECT_EQ(m_project.ChangeState(), 0u);
        EXPECT_EQ(m_project.ShortDesc(), "Second shift");
        EXPECT_EQ(
            column(QString("select PARAMS from PROJECTS where FILENAME = '%1'").arg(relative)),
            QStringList({m_project.Header()}));
        // Sets the clock back to the fixture's save time so the next case's createWork writes the
        // fixture's date.
        m_project.SetClock([] { return SequenceTree::SavedAt(); });
    }
}

// A new name reaches the header of the file and of the database row, not only its own column.
TEST_F(OpenAndSave, ARenamedProjectKeepsItsHeaderInStep)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    m_project.SetProjectName("Line one");
    m_project.Save();
    const QString params = column("select PARAMS from PROJECTS").value(0);
    // PARAMS stores the header as KEYWORD=value, while the file writes keyword, space and value.
    EXPECT_TRUE(params.contains("$PROJECTNAME=Line one")) << params.toStdString();
    EXPECT_FALSE(params.contains("Line 1")) << params.toStdString();
    EXPECT_EQ(column("select PROJECTNAME from PROJECTS"), QStringList({"Line one"}));
    const QString text = QString::fromLatin1(readBytes(m_tree.file(SequenceTree::Line1)));
    EXPECT_TRUE(text.contains("$PROJECTNAME Line one\r\n")) << text.toStdString();

    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    EXPECT_EQ(m_project.ProjectName(), "Line one");
    EXPECT_EQ(m_project.ChangeState(), 0u);

    // Saving the header alone keeps them in step too.
    m_project.SetProjectName("Line uno");
    m_project.SaveHeader();
    EXPECT_TRUE(column("select PARAMS from PROJECTS").value(0).contains("$PROJECTNAME=Line uno"));
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    EXPECT_EQ(m_project.ProjectName(), "Line uno");
    EXPECT_EQ(m_project.ChangeState(), 0u);
}
