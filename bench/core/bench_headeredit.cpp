// A header edit of a large stored work project, at 10,000 and 100,000 characteristics, on an
// embedded Firebird file: the project's Version set as its "..." editor sets it (a post of the
// project record, written at once), beside a bare update of the project's row (its PARAMS, one
// prepared statement in one transaction through Qt's driver). The bare update goes to a twin of
// the row (the same values under another id and file name): an update of the project's own row
// would be another user's save to the open project, and its next edit would ask.
//
// Limits held against the figures: the edit within 3 times the bare update (BM_HeaderEdit's
// "ratio"); the first edit after an open within 1.5 times the one after it (BM_FirstHeaderEdit's
// "ratio"); and the copy of what was stored that the first edit keeps for "No" to saving at most
// the open project's data ("copy_per_open": the memory the process holds after the first edit
// above what it held after the open, against what the open added to a closed project).
//
// The work projects are built by the program from a master: Work/Line1.seq of the tests'
// sequence tree with its routine grown (rows repeated under new labels, in groups of 50).

#include "bench/support/alternating.h"
#include "bench/support/peakmemory.h"
#include "core/db/tevdatamodule.h"
#include "core/project/tevproject.h"
#include "support/app/firebirdtestenv.h"
#include "support/app/sequencetree.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace tev;

namespace {

QString MasterName(int n)
{
    return QStringLiteral("Masters/Grown%1.seq").arg(n);
}

QString WorkName(int n)
{
    return QStringLiteral("Work/Stored%1.seq").arg(n);
}

// A module on a fresh embedded database and a project on the sequence tree, with the work
// projects stored.
class Setup
{
public:
    Setup()
    {
        if (!m_data.Connected())
            qFatal("no database");
        // The saves that store the projects take longer than the program's limit on a loaded
        // machine; the limit bounds a statement, and nothing here waits for another client.
        m_data.Database()->setLockWaitSeconds(600);
        m_data.UpgradeDatabase(TProductVersion{1, 0, 0, 0});
        m_project.SetRootDir(m_tree.root());
        for (const int n : {10000, 100000}) {
            QFile master(m_tree.file(MasterName(n)));
            if (!master.open(QIODevice::WriteOnly))
                qFatal("cannot write the master");
            master.write(test::GrownSequence(m_tree.file(test::SequenceTree::Line1), n,
                                             QStringLiteral("Grown %1").arg(n),
                                             QStringLiteral("Ombrix")));
            master.close();
            if (!m_project.New(WorkName(n), QStringLiteral("Stored %1").arg(n),
                               TTevFileType::pftSEQ, MasterName(n), {}, {}))
                qFatal("the work project was not created");
            m_project.Save();
            m_project.Close();
            QSqlQuery twin(m_data.Database()->database());
            if (!twin.exec(QStringLiteral("insert into PROJECTS (PROJECTID, PROJECTNAME, FILENAME, "
                                          "FILETYPE, PARAMS) select PROJECTID + 1000, "
                                          "PROJECTNAME, 'Twin' || FILENAME, FILETYPE, PARAMS from "
                                          "PROJECTS where FILENAME = '%1'")
                               .arg(WorkName(n))))
                qFatal("the twin row was not written");
        }
    }

    TTevProject &project() { return m_project; }

    void open(int n)
    {
        m_project.OpenFile(m_tree.file(WorkName(n)));
        if (!m_project.ExistsInDatabase() || m_project.DataSetChars().recordCount() != n)
            qFatal("the stored project did not open");
    }

    // A header edit as the "..." editor makes it: a new Version, written at once.
    void edit()
    {
        m_project.SetVersion(QStringLiteral("7.%1").arg(++m_edits));
        if (!m_project.WrittenSinceSaved())
            qFatal("the edit was not written");
    }

    // The twin of the project's row updated by itself: the project's PARAMS with a new line.
    void bareUpdate(benchmark::State &state)
    {
        const QString params = m_project.Header() + QStringLiteral("\r\n$X=%1").arg(++m_edits);
        QSqlDatabase db = m_data.Database()->database();
        db.transaction();
        QSqlQuery update(db);
        update.prepare(QStringLiteral("update PROJECTS set PARAMS = ? where PROJECTID = ?"));
        update.addBindValue(params);
        update.addBindValue(m_project.ProjectId() + 1000);
        if (!update.exec() || update.numRowsAffected() != 1)
            state.SkipWithError("the bare update failed");
        db.commit();
    }

private:
    test::SequenceTree m_tree;
    test::TempAppRoot m_root;
    TTevDataModule m_data{m_root.path()};
    TTevProject m_project{nullptr, &m_data};
    int m_edits = 0;
};

std::unique_ptr<Setup> TheSetup;

Setup &setup()
{
    if (!TheSetup)
        TheSetup = std::make_unique<Setup>();
    return *TheSetup;
}

double MegaBytes(long long bytes)
{
    return double(bytes) / 1e6;
}

// Argument: the number of characteristics.
void BM_HeaderEdit(benchmark::State &state)
{
    Setup &s = setup();
    const int n = int(state.range(0));
    s.open(n);
    s.edit(); // the first edit after the open is BM_FirstHeaderEdit's
    tevbench::RunAlternately(
        state, {{"edit", [&] { s.edit(); }, {}}, {"bare", [&] { s.bareUpdate(state); }, {}}});
    s.project().Close();
}

// Argument: the number of characteristics.
void BM_FirstHeaderEdit(benchmark::State &state)
{
    Setup &s = setup();
    const int n = int(state.range(0));

    // The memory of one open, and what the first edit after it keeps.
    s.project().Close();
    tevbench::ResetPeak();
    const long long closed = tevbench::StatusBytes("VmRSS:");
    s.open(n);
    tevbench::ResetPeak();
    const long long opened = tevbench::StatusBytes("VmRSS:");
    s.edit();
    tevbench::ResetPeak();
    const long long edited = tevbench::StatusBytes("VmRSS:");

    tevbench::RunAlternately(state, {{"first", [&] { s.edit(); },
                                      [&] {
                                          s.project().Close();
                                          s.open(n);
                                      }},
                                     {"later", [&] { s.edit(); }, {}}});
    s.project().Close();
    state.counters["open_MB"] = MegaBytes(opened - closed);
    state.counters["copy_MB"] = MegaBytes(edited - opened);
    state.counters["copy_per_open"] = double(edited - opened) / double(opened - closed);
}

} // namespace

BENCHMARK(BM_HeaderEdit)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("n")
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstHeaderEdit)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("n")
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
