/*
 * Tests of ExportAll, which copies an open sequence and the files it depends on into a target
 * folder, and of RecoverDirectory. Each export returns a report of copied, skipped and failed
 * names, and LastFileReport keeps the same report. The cases cover: files already present in the
 * target, which are left alone; missing sources and dependency names that point outside the
 * sequence folder or go through links out of it, which are reported and not copied; a missing
 * target folder, which throws; and rewriting, from the database, sequence files missing from one
 * folder. The Export fixture adds a temporary target folder and a sorted listing of its contents.
 */
#include "core/lib/qstringprinter.h"
#include "lifecyclefixture.h"
#include "platform/error.h"
#include "support/folderlinkswapper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <memory>

using namespace tev;
using namespace tev::test;

namespace {

class Export : public LifecycleTest
{
protected:
    // A folder for "Send to Sensor", on another file system (a tmpfs) when the machine has one,
    // as a removable drive is.
    Export()
        : m_target(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                       ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tevora-XXXXXX"))
                       : std::make_unique<QTemporaryDir>())
    {
        // An invalid temporary folder fails the case here, before any export is tried.
        EXPECT_TRUE(m_target->isValid());
    }
    QString target(const QString &name = {}) const
    {
        // With no name the result is the target folder itself; otherwise it is a path inside it,
        // which need not exist yet.
        return name.isEmpty() ? m_target->path() : m_target->filePath(name);
    }
    // Lists every entry below the target, hidden entries and folders included, relative to the
    // target and sorted. Comparisons therefore do not depend on iteration order. A folder such as
    // face.kelb appears in the list like a file.
    QStringList targetFiles() const
    {
        QStringList files;
        QDirIterator it(m_target->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_target->path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // Held by pointer because the QTemporaryDir constructor argument is chosen at run time. The
    // folder and its contents are deleted when the fixture is destroyed.
    std::unique_ptr<QTemporaryDir> m_target;
};

} // namespace

TEST_F(Export, SendToSensorCopiesTheSequenceAndItsDependencies)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const TFileReport report = m_project.ExportAll(target());
    // Copied lists the sequence first, then its dependencies in their own order. targetFiles() is
    // sorted case-sensitively, so "GAP.TEM" and "HOUSING.FMT" sort before "Line1.seq", and
    // "Line1.seq" sorts before "bore.png".
    EXPECT_EQ(report.Copied, QStringList({"Line1.seq", "HOUSING.FMT", "HOUSING.uif", "bore.png",
                                          "face.kelb", "GAP.TEM"}));
    EXPECT_TRUE(report.Ok()) << report.Summary().toStdString();
    EXPECT_TRUE(report.Skipped.isEmpty());
    EXPECT_EQ(targetFiles(), QStringList({"GAP.TEM", "HOUSING.FMT", "HOUSING.uif", "Line1.seq",
                                          "bore.png", "face.kelb"}));
    for (const QString &name : report.Copied) {
        // Each copy must match its source in content and also in modification time.
        EXPECT_EQ(readBytes(target(name)), readBytes(m_tree.file("Work/" + name)))
            << name.toStdString();
        EXPECT_EQ(QFileInfo(target(name)).lastModified(),
                  QFileInfo(m_tree.file("Work/" + name)).lastModified())
            << name.toStdString();
    }
    // This only notes that the copy crossed file systems; the case passes either way.
    if (QStorageInfo(target()).device() != QStorageInfo(m_tree.root()).device())
        SUCCEED() << "copied across file systems";
}

// The sequence is copied as it is on disk: the open project is not saved first.
TEST_F(Export, TheFileOnDiskIsCopiedAsItIs)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    m_project.SetShortDesc("not saved");
    m_project.ExportAll(target());
    EXPECT_EQ(readBytes(target("Line1.seq")), readBytes(m_tree.file(SequenceTree::Line1)));
}

TEST_F(Export, FilesThatExistThereStayUntouched)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    writeBytes(target("Line1.seq"), "older sequence");
    // On the gauge's file system this is the same file as "bore.png".
    writeBytes(target("BORE.PNG"), "older picture");
    const TFileReport report = m_project.ExportAll(target());
    // Skipped entries read "name: already there". Upper-case BORE.PNG counts as bore.png, so both
    // the picture and the sequence are skipped and their older contents stay.
    EXPECT_EQ(report.Skipped, QStringList({"Line1.seq: already there", "bore.png: already there"}));
    EXPECT_EQ(report.Copied, QStringList({"HOUSING.FMT", "HOUSING.uif", "face.kelb", "GAP.TEM"}));
    EXPECT_EQ(readBytes(target("Line1.seq")), "older sequence");
    EXPECT_EQ(readBytes(target("BORE.PNG")), "older picture");
    // No lower-case copy is made beside BORE.PNG.
    EXPECT_FALSE(QFile::exists(target("bore.png")));
}

TEST_F(Export, FailuresAreReportedAndNothingIsWrittenOutsideTheTarget)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // Failures are arranged on both sides: GAP.TEM is removed from the source, a folder takes the
    // name face.kelb in the target, and secret.txt lies one level above Work.
    ASSERT_TRUE(QFile::remove(m_tree.file("Work/GAP.TEM")));
    ASSERT_TRUE(QDir().mkdir(target("face.kelb")));
    writeBytes(m_tree.file("secret.txt"), "secret");
    // The dependency list is split on whitespace. The double space yields no empty entry, and
    // "Cell 2/RUN.TEM" becomes the two names "Cell" and "2/RUN.TEM". Each of those is expected to
    // fail, as are the names that leave the folder.
    m_project.SetDepends("HOUSING.FMT  face.kelb GAP.TEM ../secret.txt Cell 2/RUN.TEM . .. "
                         "/etc/passwd");
    const TFileReport report = m_project.ExportAll(target());
    EXPECT_EQ(report.Copied, QStringList({"Line1.seq", "HOUSING.FMT"}));
    QStringList failed;
    for (const QString &entry : report.Failed)
        failed << entry.left(entry.indexOf(": "));
    EXPECT_EQ(failed, QStringList({"face.kelb", "GAP.TEM", "../secret.txt", "Cell", "2/RUN.TEM",
                                   ".", "..", "/etc/passwd"}));
    EXPECT_EQ(targetFiles(), QStringList({"HOUSING.FMT", "Line1.seq", "face.kelb"}));
    // ../secret.txt did not land beside the target folder.
    EXPECT_FALSE(QFile::exists(QFileInfo(target()).dir().filePath("secret.txt")));
    EXPECT_EQ(m_project.LastFileReport().Failed, report.Failed);
}

// A picture in the project folder that is a link to a file elsewhere on the machine is not sent
// to the gauge: it is reported, and nothing of that file reaches the target.
TEST_F(Export, ALinkOutOfTheSequenceFolderIsReportedAndNotCopied)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    writeBytes(elsewhere.filePath("secret.png"), "not the project's");
    // A symbolic link inside Work points at a file in another folder.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("secret.png"), m_tree.file("Work/link.png")));
    m_project.SetDepends("HOUSING.FMT link.png");
    const TFileReport report = m_project.ExportAll(target());
    EXPECT_EQ(report.Copied, QStringList({"Line1.seq", "HOUSING.FMT"}));
    EXPECT_EQ(report.Failed,
              QStringList({"link.png: it is a link to a file outside the sequence folder"}));
    EXPECT_EQ(m_project.LastFileReport().Failed, report.Failed);
    EXPECT_EQ(targetFiles(), QStringList({"HOUSING.FMT", "Line1.seq"}));
}

// A sequence opened through a folder that is a link out of the sequence folder sends nothing to
// the gauge: each file is reported as a link out would be.
TEST_F(Export, FilesBehindAFolderLinkOutOfTheSequenceFolderAreReported)
{
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    for (const QString &name : QDir(m_tree.file("Masters")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(m_tree.file("Masters/" + name), elsewhere.filePath(name)));
    // Masters2 is a link to a folder of copies outside the tree. RelativeFileName keeps the path
    // as it was opened, yet every file, the sequence included, is reported as a link out and none
    // is copied.
    ASSERT_TRUE(QFile::link(elsewhere.path(), m_tree.file("Masters2")));
    m_project.OpenFile(m_tree.file("Masters2/Housing.seq"));
    ASSERT_EQ(m_project.RelativeFileName(), "Masters2/Housing.seq");
    const TFileReport report = m_project.ExportAll(target());
    EXPECT_EQ(report.Copied, QStringList());
    QStringList failed;
    for (const QString &entry : report.Failed) {
        EXPECT_TRUE(entry.endsWith(": it is a link to a file outside the sequence folder"))
            << entry.toStdString();
        failed << entry.left(entry.indexOf(": "));
    }
    EXPECT_EQ(failed, QStringList({"Housing.seq", "HOUSING.FMT", "HOUSING.uif", "bore.png",
                                   "face.kelb", "GAP.TEM"}));
    EXPECT_EQ(targetFiles(), QStringList());
}

// While the project's folder is swapped for a link out of the sequence folder and back, every
// file that reaches the gauge is the project's own.
TEST_F(Export, AFolderSwappedForALinkDuringSendToSensorCarriesNothingAcross)
{
    const QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_TRUE(QDir().mkpath(m_tree.file("Masters2")));
    // Masters2 starts as a real folder of copies. Each file in elsewhere has the same name but the
    // content "outside", so any file that crossed over would differ from the original.
    for (const QString &name : QDir(m_tree.file("Masters")).entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(m_tree.file("Masters/" + name), m_tree.file("Masters2/" + name)));
        writeBytes(elsewhere.filePath(name), "outside");
    }
    m_project.OpenFile(m_tree.file("Masters2/Housing.seq"));
    ASSERT_EQ(m_project.RelativeFileName(), "Masters2/Housing.seq");
    {
        const FolderLinkSwapper swapper(m_tree.file("Masters2"), elsewhere.path());
        // Each of the 100 exports goes to its own numbered folder, so no export is skipped because
        // an earlier one already placed its files there.
        for (int i = 0; i < 100; ++i) {
            const QString folder = target(QString::number(i));
            ASSERT_TRUE(QDir().mkpath(folder));
            m_project.ExportAll(folder);
        }
        EXPECT_FALSE(swapper.failed());
    }
    // Every regular file in every numbered folder must equal the file of that name in Masters. The
    // isFile check skips the numbered folders themselves.
    for (const QString &file : targetFiles()) {
        if (QFileInfo(target(file)).isFile()) {
            ASSERT_EQ(readBytes(target(file)),
                      readBytes(m_tree.file("Masters/" + QFileInfo(file).fileName())))
                << file.toStdString();
        }
    }
}

TEST_F(Export, AMissingTargetFolderIsAnError)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    // A missing target throws Error. A following export to an existing folder still succeeds, and
    // a closed project copies nothing.
    EXPECT_THROW(m_project.ExportAll(target("missing")), Error);
    EXPECT_TRUE(m_project.ExportAll(target()).Ok());
    m_project.Close();
    EXPECT_TRUE(m_project.ExportAll(target()).Copied.isEmpty());
}

// Files that the database has and the disk lacks are written again, only those of the folder.
TEST_F(Export, RecoverDirectoryWritesTheMissingFilesOfTheFolder)
{
    createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
    ASSERT_TRUE(QDir().mkpath(m_tree.file("Work/Cell 2/Deep")));
    createWork("Work/Cell 2/Deep/B.seq", "B", {SequenceTree::Shaft});
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QByteArray line2 = readBytes(m_tree.file(SequenceTree::Line2));
    ASSERT_TRUE(QFile::remove(m_tree.file(SequenceTree::Line2)));
    ASSERT_TRUE(QFile::remove(m_tree.file("Work/Cell 2/Deep/B.seq")));

    // Nothing to write: the open project stays.
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    // The missing sequences lie in folders below Work, not in Work itself. Recovering Work
    // therefore writes nothing and keeps Housing open.
    m_project.RecoverDirectory(m_tree.file("Work"));
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);

    m_project.RecoverDirectory(m_tree.file("Work/Cell 2"));
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line2)), line2);
    EXPECT_FALSE(QFile::exists(m_tree.file("Work/Cell 2/Deep/B.seq")));
    EXPECT_TRUE(m_project.Empty());
    EXPECT_EQ(m_project.LastFileReport().Copied, QStringList({SequenceTree::Line2}));
}
