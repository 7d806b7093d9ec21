// An Update Reference puts all its work files in place or none: what a failed put, a kill or a
// crash leaves undone after the commit is finished by the next run, before any of those files
// is opened, and no staged file is left behind.

#include "core/lib/qstringprinter.h"
#include "lifecyclefixture.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"
#include "platform/text/tencoding.h"
#include "recordingdatabase.h"
#include "support/app/killedupdate.h"

#include <QDir>
#include <QDirIterator>
#include <functional>

using namespace tev;
using namespace tev::test;

namespace {

// The database behind the project's seam, whose reads fail while asked to.
class UnreadableDatabase : public RecordingDatabase
{
public:
    using RecordingDatabase::RecordingDatabase;
    bool failReads = false;

    bool ReadProject(const QString &FileName, MemDataSet &CDSHeader, MemDataSet &CDSChars,
                     TStoredStamp *Stamp) override
    {
        if (failReads)
            throw Error(QStringLiteral("the database cannot be read"));
        return RecordingDatabase::ReadProject(FileName, CDSHeader, CDSChars, Stamp);
    }
};

class UnfinishedUpdates : public LifecycleTest
{
protected:
    // Line 1 and Line 2 on the Housing master, whose file then has H2's nominal changed, H3
    // removed and H7 added.
    void SetUp() override
    {
        createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
        createWork(SequenceTree::Line2, "Line 2", {SequenceTree::Housing, SequenceTree::Shaft});
        m_project.Close();
        m_files = {readBytes(m_tree.file(SequenceTree::Line1)),
                   readBytes(m_tree.file(SequenceTree::Line2))};
        m_rows = {storedRows(SequenceTree::Line1), storedRows(SequenceTree::Line2)};
        m_tree.editMaster(SequenceTree::Housing, [](MemDataSet &chars) {
            ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
            chars.edit();
            chars.fieldByName("NOMINAL").setAsFloat(42.1);
            chars.post();
            ASSERT_TRUE(chars.locate("LABEL", {"H3"}));
            chars.deleteRecord();
            ASSERT_TRUE(chars.locate("LABEL", {"H6"}));
            chars.edit();
            chars.fieldByName("LABEL").setAsString("H7");
            chars.post();
        });
    }

    // The labels of a work file's routine and, after each, its nominal.
    QStringList fileRows(const QString &relative) const
    {
        const QString text = QString::fromLatin1(readBytes(m_tree.file(relative)));
        const QStringList lines = text.split("\r\n");
        const qsizetype routine = lines.indexOf("$ROUTINE");
        EXPECT_GE(routine, 0) << relative.toStdString();
        const QStringList columns = lines.value(routine + 1).split('\t');
        const qsizetype label = columns.indexOf("LABEL");
        const qsizetype nominal = columns.indexOf("NOM_VALUE");
        QStringList rows;
        for (const QString &line : lines.mid(routine + 2)) {
            const QStringList values = line.split('\t');
            if (values.size() > std::max(label, nominal))
                rows << values[label] + "=" + QString::number(values[nominal].toDouble());
        }
        rows.sort();
        return rows;
    }
    // The same of the stored rows.
    QStringList dbRows(const QString &relative) const
    {
        QStringList rows = column(QString("select c.LABEL || '=' || c.NOMINAL from "
                                          "CHARACTERISTICS c join PROJECTS p on p.PROJECTID = "
                                          "c.PROJECTID where p.FILENAME = '%1' and c.ACTIVE = 1")
                                      .arg(relative));
        for (QString &row : rows)
            row = row.section('=', 0, 0) + "=" + QString::number(row.section('=', 1).toDouble());
        rows.sort();
        return rows;
    }
    // Every staged file and journal below the sequence folder.
    QStringList leftovers() const
    {
        QStringList found;
        QDirIterator it(m_tree.root(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            if (name.endsWith(".new") || name.endsWith(".journal"))
                found << QDir(m_tree.root()).relativeFilePath(name);
        }
        return found;
    }
    void expectFilesMatchTheirRows()
    {
        for (const QString &work : {SequenceTree::Line1, SequenceTree::Line2})
            EXPECT_EQ(fileRows(work), dbRows(work)) << work.toStdString();
    }
    // The staged file of a work file, as the propagation names it.
    QString stagedFile(const QString &relative) const
    {
        const QFileInfo file(m_tree.file(relative));
        const QStringList staged =
            QDir(file.absolutePath()).entryList({file.fileName() + ".*.new"}, QDir::Files);
        EXPECT_EQ(staged.size(), 1) << relative.toStdString();
        return file.absolutePath() + "/" + staged.value(0);
    }

    QList<QByteArray> m_files;
    QList<QStringList> m_rows;
};

} // namespace

// A staged file that cannot be put in place after the commit: the file is written from the
// database instead, so that every work file matches its committed rows.
TEST_F(UnfinishedUpdates, AFileThatCannotBePutIsWrittenFromTheDatabase)
{
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    QStringList progress;
    m_project.UpdateReferences([&](const QString &name, int) {
        if (progress.isEmpty()) {
            // The second file's staged copy is swapped for a folder: its rename fails.
            const QString staged = stagedFile(SequenceTree::Line2);
            EXPECT_TRUE(QFile::remove(staged));
            EXPECT_TRUE(QDir().mkdir(staged));
        }
        progress << QDir(m_tree.root()).relativeFilePath(name);
        return true;
    });

    EXPECT_EQ(progress, QStringList({SequenceTree::Line1, SequenceTree::Line2}));
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);
    EXPECT_EQ(dbRows(SequenceTree::Line2).filter("H3="), QStringList());
    expectFilesMatchTheirRows();
    EXPECT_EQ(leftovers(), QStringList());
}

// When the file cannot be written from the database either, the user is told which, the file
// is not opened while it is older than its rows, and the next start writes it: the row the
// propagation removed never comes back.
TEST_F(UnfinishedUpdates, AFileLeftUnwrittenIsNamedRefusedAndWrittenLater)
{
    UnreadableDatabase seam(m_data);
    TTevProject project(nullptr, &seam);
    project.SetRootDir(m_tree.root());
    project.OpenFile(m_tree.file(SequenceTree::Housing));
    bool first = true;
    try {
        project.UpdateReferences([&](const QString &, int) {
            if (std::exchange(first, false)) {
                const QString staged = stagedFile(SequenceTree::Line2);
                EXPECT_TRUE(QFile::remove(staged));
                EXPECT_TRUE(QDir().mkdir(staged));
                seam.failReads = true;
            }
            return true;
        });
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("\nWork/Cell 2/Line2.seq: the database cannot be read\n"))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("Line1")) << e.message().toStdString();
    }
    EXPECT_EQ(project.RelativeFileName(), SequenceTree::Housing);
    EXPECT_EQ(fileRows(SequenceTree::Line1), dbRows(SequenceTree::Line1));
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line2)), m_files[1]);

    // Opened, the old file would show H3 again, and a save would store it back.
    try {
        project.OpenFile(m_tree.file(SequenceTree::Line2));
        FAIL() << "opened";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith("The work sequence \"Work/Cell 2/Line2.seq\" is older "
                                           "than its rows"))
            << e.message().toStdString();
    }
    EXPECT_TRUE(project.Empty());

    // The next start, with the database readable again.
    seam.failReads = false;
    TTevProject started(nullptr, &m_data);
    started.SetRootDir(m_tree.root());
    const TFileReport finished = started.FinishReferenceUpdates();
    EXPECT_EQ(finished.Copied, QStringList({SequenceTree::Line2}));
    EXPECT_EQ(finished.Failed, QStringList());
    expectFilesMatchTheirRows();
    EXPECT_EQ(leftovers(), QStringList());

    started.OpenFile(m_tree.file(SequenceTree::Line2));
    EXPECT_FALSE(started.DataSetChars().locate("LABEL", {"H3"}));
    started.Save();
    EXPECT_EQ(dbRows(SequenceTree::Line2).filter("H3="), QStringList());
}

// A program killed during an Update Reference: before the commit (while staging) nothing
// changed, and after it (between two renames) the next run finishes the files. Either way the
// next run leaves no staged file and no journal, and every work file matches its rows.
TEST_F(UnfinishedUpdates, AProgramKilledDuringAnUpdateIsFinishedByTheNextRun)
{
    struct Case
    {
        const char *pause;
        bool committed;
    };
    for (const Case c : {Case{"staging", false}, Case{"putting", true}}) {
        SCOPED_TRACE(c.pause);
        if (c.committed) {
            // The staging case left the rows and the files as they were.
            ASSERT_EQ(storedRows(SequenceTree::Line2), m_rows[1]);
        }
        // The program runs alone, as after a start.
        m_data.Database()->close();
        KillDuringUpdate(m_root.path(), m_tree.root(), SequenceTree::Housing, c.pause);
        EXPECT_FALSE(leftovers().filter(".new").isEmpty()) << "a staged file";
        // The next start.
        m_data.Database()->open();

        if (c.committed) {
            EXPECT_EQ(fileRows(SequenceTree::Line1), dbRows(SequenceTree::Line1));
            EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line2)), m_files[1])
                << "the second file is still old";
        }

        // The next run opens a work sequence.
        m_project.OpenFile(m_tree.file(SequenceTree::Line2));

        EXPECT_EQ(leftovers(), QStringList());
        expectFilesMatchTheirRows();
        if (c.committed) {
            EXPECT_FALSE(m_project.DataSetChars().locate("LABEL", {"H3"}));
            EXPECT_TRUE(m_project.DataSetChars().locate("LABEL", {"H7"}));
        } else {
            EXPECT_EQ(storedRows(SequenceTree::Line1), m_rows[0]);
            EXPECT_EQ(storedRows(SequenceTree::Line2), m_rows[1]);
            EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line1)), m_files[0]);
            EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line2)), m_files[1]);
        }
        m_project.Close();
    }
}

// A work file written again from its rows keeps its encoding; a character of the rows that the
// encoding cannot hold is not dropped: the file stays as it was, still named by the journal, the
// error names it and the character, and it is not opened until it can be written.
TEST_F(UnfinishedUpdates, ACharacterTheFileCannotHoldKeepsTheFileNamedAndUnwritten)
{
    m_project.OpenFile(m_tree.file(SequenceTree::Housing));
    const int line2 = projectId(SequenceTree::Line2);
    const QString reason =
        "Work/Cell 2/Line2.seq: The encoding windows-1252 of the file \"Work/Cell 2/Line2.seq\" "
        "cannot hold the characters \"漢\" (U+6F22) of its rows in the database; the file is not "
        "written, so that they are not lost.";
    bool first = true;
    try {
        m_project.UpdateReferences([&](const QString &, int) {
            if (std::exchange(first, false)) {
                // After the commit: the second file is not put, and its rows hold what
                // Windows-1252 cannot.
                const QString staged = stagedFile(SequenceTree::Line2);
                EXPECT_TRUE(QFile::remove(staged));
                EXPECT_TRUE(QDir().mkdir(staged));
                exec(QString("update CHARACTERISTICS set GROUPNAME = 'Bore 漢' where PROJECTID = "
                             "%1 and LABEL = 'H1'")
                         .arg(line2));
            }
            return true;
        });
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("\n" + reason + "\n")) << e.message().toStdString();
    }
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line2)), m_files[1]);
    EXPECT_EQ(leftovers().filter(".journal").size(), 1) << "the journal still names it";

    TTevProject started(nullptr, &m_data);
    started.SetRootDir(m_tree.root());
    const TFileReport finished = started.FinishReferenceUpdates();
    EXPECT_EQ(finished.Copied, QStringList());
    EXPECT_EQ(finished.Failed, QStringList({reason}));
    EXPECT_THROW(started.OpenFile(m_tree.file(SequenceTree::Line2)), Error);
    EXPECT_TRUE(started.Empty());

    // In UTF-8 the character is held: the file is written, and the journal is done.
    writeBytes(m_tree.file(SequenceTree::Line2), "\xEF\xBB\xBF" + m_files[1]);
    started.SetFileEncoding(TEncoding::UTF8());
    EXPECT_EQ(started.FinishReferenceUpdates().Copied, QStringList({SequenceTree::Line2}));
    EXPECT_EQ(leftovers(), QStringList());
    const QByteArray written = readBytes(m_tree.file(SequenceTree::Line2));
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(written.contains("\tBore 漢\t")) << written.toStdString();
    started.OpenFile(m_tree.file(SequenceTree::Line2));
    EXPECT_EQ(started.DataSetChars().recordCount(), 9);
}

// An update whose rows a work file's encoding cannot hold stops before anything is changed: the
// file is neither written in another encoding nor with the characters dropped.
TEST_F(UnfinishedUpdates, AnUpdateAWorkFileCannotHoldChangesNothing)
{
    // Line 1 in Windows-1252 with a character beyond ASCII; the master in UTF-8 with a new label.
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    m_project.SetShortDesc("Größe");
    m_project.Save();
    const QByteArray line1 = readBytes(m_tree.file(SequenceTree::Line1));
    ASSERT_TRUE(line1.contains("\r\n$SHORTDESC Gr\xF6\xDF"
                               "e\r\n"));
    const QStringList rows = storedRows(SequenceTree::Line1);
    const QString master = m_tree.file(SequenceTree::Housing);
    QString text = TEncoding::Windows1252()->GetString(readBytes(master));
    ASSERT_TRUE(text.contains("\r\nH2\t"));
    text.replace("\r\nH2\t", "\r\nH2-漢\t");
    writeBytes(master, "\xEF\xBB\xBF" + text.toUtf8());

    m_project.SetFileEncoding(TEncoding::UTF8());
    m_project.OpenFile(master);
    try {
        m_project.UpdateReferences();
        FAIL() << "no error";
    } catch (const UnencodableTextError &e) {
        EXPECT_EQ(e.message(),
                  "The encoding windows-1252 of the file \"Work/Line1.seq\" cannot hold the "
                  "characters \"漢\" (U+6F22) of its rows in the database; the file is not "
                  "written, so that they are not lost. The master sequence "
                  "\"Masters/Housing.seq\" is not carried into its work sequences; none was "
                  "changed.");
    }
    EXPECT_EQ(m_project.RelativeFileName(), SequenceTree::Housing);
    EXPECT_EQ(storedRows(SequenceTree::Line1), rows);
    EXPECT_EQ(storedRows(SequenceTree::Line2), m_rows[1]);
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line1)), line1);
    EXPECT_EQ(readBytes(m_tree.file(SequenceTree::Line2)), m_files[1]);
    EXPECT_EQ(leftovers(), QStringList());
}
