// What the journal of unsaved projects adds to a header edit of a stored work project of 10,000
// characteristics on an embedded Firebird file: two twin projects, one keeping the journal and
// one without it, edited in turn (the project's Version set as its "..." editor sets it, written
// at once).
//
// The first edit after a save puts the project's name into the journal and syncs it once; the
// edits after it only look the name up. Limits held against the figures: a later edit within 1.2
// times the same edit without the journal (BM_LaterEdit's "ratio"); the first edit after a save
// within 2 times (BM_FirstEdit's "ratio": one sync of a short file beside a write that commits
// on a database with forced writes).

#include "bench/support/alternating.h"
#include "core/db/tevdatamodule.h"
#include "core/project/tevproject.h"
#include "core/project/unsavedjournal.h"
#include "support/app/firebirdtestenv.h"
#include "support/app/sequencetree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tev;

namespace {

constexpr int Rows = 10000;
const QString Master = QStringLiteral("Masters/Grown.seq");

class Setup
{
public:
    Setup()
    {
        if (!m_data.Connected())
            qFatal("no database");
        m_data.Database()->setLockWaitSeconds(600);
        m_data.UpgradeDatabase(TProductVersion{1, 0, 0, 0});
        QFile master(m_tree.file(Master));
        if (!master.open(QIODevice::WriteOnly))
            qFatal("cannot write the master");
        master.write(test::GrownSequence(m_tree.file(test::SequenceTree::Line1), Rows,
                                         QStringLiteral("Grown"), QStringLiteral("Ombrix")));
        master.close();
        for (TTevProject *project : {&m_journalled, &m_plain}) {
            project->SetRootDir(m_tree.root());
            const QString work = project == &m_journalled ? QStringLiteral("Work/J.seq")
                                                          : QStringLiteral("Work/P.seq");
            if (!project->New(work, work, TTevFileType::pftSEQ, Master, {}, {}))
                qFatal("the work project was not created");
            project->Save();
            project->Close();
            project->OpenFile(m_tree.file(work));
            if (!project->ExistsInDatabase() || project->DataSetChars().recordCount() != Rows)
                qFatal("the stored project did not open");
        }
        m_journalled.SetUnsavedJournal(UnsavedJournal::Open(m_root.path(), "Bench.fdb"));
    }

    TTevProject &journalled() { return m_journalled; }
    TTevProject &plain() { return m_plain; }

    void edit(TTevProject &project)
    {
        project.SetVersion(QStringLiteral("7.%1").arg(++m_edits));
        if (!project.WrittenSinceSaved())
            qFatal("the edit was not written");
    }

private:
    test::SequenceTree m_tree;
    test::TempAppRoot m_root;
    TTevDataModule m_data{m_root.path()};
    TTevProject m_journalled{nullptr, &m_data};
    TTevProject m_plain{nullptr, &m_data};
    int m_edits = 0;
};

std::unique_ptr<Setup> TheSetup;

Setup &setup()
{
    if (!TheSetup)
        TheSetup = std::make_unique<Setup>();
    return *TheSetup;
}

void BM_FirstEdit(benchmark::State &state)
{
    Setup &s = setup();
    tevbench::RunAlternately(
        state, {{"journal", [&] { s.edit(s.journalled()); }, [&] { s.journalled().Save(); }},
                {"plain", [&] { s.edit(s.plain()); }, [&] { s.plain().Save(); }}});
    if (s.journalled().Unsaved()->Entries().size() != 1)
        state.SkipWithError("the journal did not name the project");
}

void BM_LaterEdit(benchmark::State &state)
{
    Setup &s = setup();
    s.edit(s.journalled());
    s.edit(s.plain());
    tevbench::RunAlternately(state, {{"journal", [&] { s.edit(s.journalled()); }, {}},
                                     {"plain", [&] { s.edit(s.plain()); }, {}}});
}

} // namespace

BENCHMARK(BM_FirstEdit)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterEdit)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt's SQL plugins are found through the application object.
    QCoreApplication app(argc, argv);
    // The client library reads its lock folder once per process.
    const QTemporaryDir lock;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock.path()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    TheSetup.reset();
    benchmark::Shutdown();
    return 0;
}
