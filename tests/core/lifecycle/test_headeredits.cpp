// Every header edit of a stored project is posted and written at once, through whichever
// property it comes (typed, a "..." editor, a picker), also when the header is marked changed
// already and the change state posts nothing.

#include "core/lib/qstringprinter.h"
#include "lifecyclefixture.h"

#include <functional>

using namespace tev;
using namespace tev::test;

namespace {

// The stored project that every case edits.
const QString Work = QStringLiteral("Work/W1.seq");

// One header edit: name becomes the test name and edit is applied to the open project. A stored
// value starting with "$" is looked for inside PARAMS; any other value is read from that column of
// the project's row.
struct HeaderEditCase
{
    const char *name;
    std::function<void(TTevProject &)> edit;
    const char *stored; // in PARAMS, or "COLUMN=value" of the project's row
};

class HeaderEdits : public LifecycleTest, public ::testing::WithParamInterface<HeaderEditCase>
{
protected:
    // The project is created, closed and opened again from its file, so each case edits a project
    // that already has a database row.
    HeaderEdits()
    {
        createWork(Work, "W1", {SequenceTree::Housing});
        m_project.Close();
        m_project.OpenFile(m_tree.file(Work));
        EXPECT_TRUE(m_project.ExistsInDatabase());
    }
    QString params() const
    {
        // Returns the PARAMS of the project's row, or an empty string when no row is found,
        // because value(0) on an empty list gives an empty QString.
        return column("select PARAMS from PROJECTS where FILENAME = '" + Work + "'").value(0);
    }
};

TEST_P(HeaderEdits, AreWrittenAtOnceWhenTheHeaderIsMarkedChangedAlready)
{
    const HeaderEditCase &c = GetParam();
    // The first edit marks the header changed, and it must already be written. The case's edit
    // then comes while the header is marked changed.
    m_project.SetShortDesc("first");
    ASSERT_TRUE(params().contains("$SHORTDESC=first"));
    c.edit(m_project);
    const QString stored = QString::fromUtf8(c.stored);
    // The key is the text before the first "=". For "PROJECTNAME=Pump 2" that is PROJECTNAME, and
    // section('=', 1) gives everything after the first "=", "Pump 2".
    const QString key = stored.section('=', 0, 0);
    if (key.startsWith('$'))
        EXPECT_TRUE(params().contains(stored)) << params().toStdString();
    else
        EXPECT_EQ(column("select " + key + " from PROJECTS where FILENAME = '" + Work + "'"),
                  QStringList({stored.section('=', 1)}));
}

// A line break in LongDesc is expected in PARAMS as the escaped text \r\n. RoutineChanges is
// expected as $TYPE=1. The two cover-image cases make the same call and check it in PARAMS and in
// the IMAGE column.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderEdits,
    ::testing::Values(
        HeaderEditCase{"Version", [](TTevProject &p) { p.SetVersion("3.2b"); }, "$VERSION=3.2b"},
        HeaderEditCase{"ShortDesc", [](TTevProject &p) { p.SetShortDesc("second"); },
                       "$SHORTDESC=second"},
        HeaderEditCase{"LongDesc", [](TTevProject &p) { p.SetLongDesc("a\r\nb"); },
                       "$LONGDESC=a\\r\\nb"},
        HeaderEditCase{"Units", [](TTevProject &p) { p.SetUnits(0); }, "$UNITS=0"},
        HeaderEditCase{"NDecimals", [](TTevProject &p) { p.SetNDecimals(3); }, "$NDECIMALS=3"},
        HeaderEditCase{"Limits", [](TTevProject &p) { p.SetLimits(0); }, "$LIMITS=0"},
        HeaderEditCase{"LogProfiles", [](TTevProject &p) { p.SetLogProfiles(1); },
                       "$LOGPROFILES=1"},
        HeaderEditCase{"RoutineChanges", [](TTevProject &p) { p.SetRoutineChanges(true); },
                       "$TYPE=1"},
        HeaderEditCase{"Picklist", [](TTevProject &p) { p.SetPicklist("LINE.UIF"); },
                       "$PICKLIST=LINE.UIF"},
        HeaderEditCase{"Format", [](TTevProject &p) { p.SetFormat("LINE.FMT"); },
                       "$FORMAT=LINE.FMT"},
        HeaderEditCase{"CoverLabel", [](TTevProject &p) { p.SetImageFileName("face.kelb"); },
                       "$COVERLABEL=face.kelb"},
        HeaderEditCase{"CoverImage", [](TTevProject &p) { p.SetImageFileName("face.kelb"); },
                       "IMAGE=face.kelb"},
        HeaderEditCase{"ProjectName", [](TTevProject &p) { p.SetProjectName("Pump 2"); },
                       "PROJECTNAME=Pump 2"}),
    [](const ::testing::TestParamInfo<HeaderEditCase> &info) { return info.param.name; });

} // namespace
