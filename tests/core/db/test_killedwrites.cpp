// Programs of ours killed at random moments of their writes to the embedded database, alone or
// while another program has it open: a save of a large project, and a propagation of a master's
// rows into the projects that reference it (what UpdateReferences writes to the database). The
// next start validates and mends the file, and `gfix -v -full` then finds nothing in it. Each
// kind runs until a few kills came during the write; TEVORA_KILL_ROUNDS sets another number (a
// hundred and more for a closer look, which takes a few seconds each), and TEVORA_KILL_KEEP a
// folder that keeps the file as a start found it when gfix finds something after that start. The
// counts are printed, for kills during the write and kills that came after it apart: clean, with
// warnings, with errors, and what the starts that found something did.

#include "core/db/tevdatamodule.h"
#include "core/project/projectdatasets.h"
#include "dbprogram.h"
#include "platform/dataset/memdataset.h"
#include "support/app/firebirdtestenv.h"
#include "support/app/workproject.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using namespace tev;
using namespace tev::test;

namespace {

constexpr int SaveRows = 20000;
constexpr int MasterRows = 2000;
constexpr int WorkProjects = 8;
const QString Master = QStringLiteral("masters/m.seq");

int Rounds()
{
    const int rounds = qEnvironmentVariableIntValue("TEVORA_KILL_ROUNDS");
    return rounds > 0 ? rounds : 3;
}

// What `gfix -v -full` reports of the file: nothing when it finds it whole.
struct GfixCheck
{
    int errors = 0;
    int warnings = 0;
    QString output;

    bool clean() const { return errors == 0 && warnings == 0; }
};

GfixCheck Gfix(const QString &file)
{
    GfixCheck check;
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    EXPECT_FALSE(gfix.isEmpty()) << "gfix (package firebird3.0-utils) is not installed";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gfix, {"-v", "-full", "-user", "SYSDBA", file});
    EXPECT_TRUE(process.waitForFinished(300000));
    check.output = QString::fromLocal8Bit(process.readAll());
    static const QRegularExpression count(
        QStringLiteral("Number of .* (errors|warnings)\\s*:\\s*(\\d+)"));
    for (auto match = count.globalMatch(check.output); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        (m.captured(1) == QLatin1String("errors") ? check.errors : check.warnings) +=
            m.captured(2).toInt();
    }
    if (process.exitCode() != 0 && check.errors == 0 && check.warnings == 0)
        ++check.errors; // a failure gfix does not count, e.g. a file it cannot open
    return check;
}

// Removes the copies a repair left beside the file, so that the rounds do not fill the disk;
// moves them into the folder TEVORA_KILL_KEEP names instead when keep is set. Returns how many
// there were.
int TakeCopies(const QString &file, bool keep)
{
    const QFileInfo info(file);
    QDir dir = info.dir();
    const QStringList copies =
        dir.entryList({info.completeBaseName() + QStringLiteral("-before-repair-*")}, QDir::Files);
    const QString keepIn = qEnvironmentVariable("TEVORA_KILL_KEEP");
    for (const QString &copy : copies) {
        if (!keep || keepIn.isEmpty() || !QFile::rename(dir.filePath(copy), keepIn + '/' + copy))
            dir.remove(copy);
    }
    return copies.size();
}

// Work projects with the master's rows, referencing it.
void AddWorkProjects(const TempAppRoot &root)
{
    TTevDataModule data(root.path());
    ASSERT_TRUE(data.Connected());
    data.UpgradeDatabase(TProductVersion{1, 0, 0, 0});
    for (int w = 0; w < WorkProjects; ++w) {
        const QString file = QStringLiteral("work/w%1.seq").arg(w);
        StoreWorkOfMaster(data, file, Master, MasterRows);
    }
}

struct Tally
{
    int runs = 0;
    int clean = 0;
    int warnings = 0;
    int errors = 0;
    // What the starts that found something to repair did ("Repaired by ..."), and how often.
    QMap<QString, int> repairs;

    void print(const char *kind, const char *when) const
    {
        std::cout << "[ counts   ] " << kind << " killed " << when << ": runs=" << runs
                  << " clean=" << clean << " warnings=" << warnings << " errors=" << errors
                  << std::endl;
        for (auto it = repairs.cbegin(); it != repairs.cend(); ++it)
            std::cout << "[ counts   ]   " << it.value() << " starts repaired by "
                      << it.key().toStdString() << std::endl;
    }
};

// Rounds of: a program runs the write (the command for a marker) and is killed at a random
// moment of it or a little after, every other round while another program has the database
// open, which then ends cleanly; the next start mends the file and ends cleanly; gfix checks the
// file. A kill that came after the program had answered that the write was done is counted apart,
// and rounds go on until the number of rounds were killed during the write.
void KillDuring(const TempAppRoot &root, const char *kind,
                const std::function<QString(int)> &command, QRandomGenerator &random)
{
    const QString file = root.file(QStringLiteral("DB/Tevora.fdb"));
    QElapsedTimer timer;
    int writeMs = 0;
    {
        DbProgram program(root);
        timer.start();
        program.send(command(1));
        EXPECT_TRUE(program.readLine().startsWith("saved"));
        writeMs = int(timer.elapsed());
    }
    Tally during;
    Tally after;
    static const QRegularExpression repaired(QStringLiteral("Repaired by ([^:]*):"));
    for (int round = 1; during.runs < Rounds() && round <= 4 * Rounds(); ++round) {
        SCOPED_TRACE(QStringLiteral("round %1%2")
                         .arg(round)
                         .arg(round % 2 == 0 ? " (another program has the file open)" : "")
                         .toStdString());
        bool written = false;
        {
            std::unique_ptr<DbProgram> other;
            if (round % 2 == 0)
                other = std::make_unique<DbProgram>(root);
            DbProgram program(root);
            program.send(command(round + 1));
            QThread::msleep(random.bounded(writeMs * 5 / 4 + 1));
            written = program.kill().contains(QLatin1String("saved"));
        }
        const QString log = DbProgram(root).quit();
        const GfixCheck check = Gfix(file);
        const QRegularExpressionMatch steps = repaired.match(log);
        EXPECT_EQ(steps.hasMatch(), TakeCopies(file, !check.clean()) == 1) << log.toStdString();
        Tally &tally = written ? after : during;
        ++tally.runs;
        if (steps.hasMatch())
            ++tally.repairs[steps.captured(1)];
        if (check.errors > 0)
            ++tally.errors;
        else if (check.warnings > 0)
            ++tally.warnings;
        else
            ++tally.clean;
        EXPECT_TRUE(check.clean()) << check.output.toStdString() << "\nThe start before:\n"
                                   << log.toStdString();
    }
    EXPECT_EQ(during.runs, Rounds()) << "the writes ended before the kills came";
    std::cout << "[ counts   ] " << kind << ": " << writeMs << " ms to write" << std::endl;
    during.print(kind, "during the write");
    after.print(kind, "after the write");
}

} // namespace

TEST(KilledWrites, AfterAKillDuringASaveTheNextStartLeavesTheDatabaseClean)
{
    TempAppRoot root;
    {
        DbProgram program(root);
        program.send(QStringLiteral("upgrade"));
        EXPECT_EQ(program.readLine(), "upgraded");
    }
    QRandomGenerator random(20240701);
    KillDuring(
        root, "save",
        [](int marker) {
            return QStringLiteral("save work/big.seq %1 %2").arg(marker).arg(SaveRows);
        },
        random);
}

TEST(KilledWrites, AfterAKillDuringAPropagationTheNextStartLeavesTheDatabaseClean)
{
    TempAppRoot root;
    ASSERT_NO_FATAL_FAILURE(AddWorkProjects(root));
    QRandomGenerator random(20240702);
    KillDuring(
        root, "propagation",
        [](int marker) {
            return QStringLiteral("propagate %1 %2 %3 1").arg(Master).arg(marker).arg(MasterRows);
        },
        random);
}
