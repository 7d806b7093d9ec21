/*
 * Tests the sequence writer through TTevProject: each test copies or writes a file into a
 * temporary folder, reads it with readInto, changes the project or its datasets, writes it and
 * checks the bytes, datasets, header lines or error that result. A file name without a folder
 * passed to WriteFile lands in the project's root folder, as the later reads through root.file
 * show. Several tests set the global decimal separator to ',' and check that writing leaves it so,
 * then set it back to '.' so that later tests start with '.'.
 */
#include <gtest/gtest.h>

#include "core/lib/qstringprinter.h"
#include "core/project/tevproject.h"
#include "core/sequence/sequencefile.h"
#include "core/sequence/sequencetesthelpers.h"
#include "platform/error.h"
#include "platform/text/formatsettings.h"
#include "support/tempfolder.h"

#include <QDir>
#include <csignal>
#include <sys/resource.h>

using namespace tev;
using tev::test::fixture;
using tev::test::kCharFields;
using tev::test::readBytes;
using tev::test::table;

namespace {

// Sets the root folder and encoding before reading, so the relative name resolves against the
// root; a null encoding is passed on as it is, which the callers use when the fixture needs none.
void readInto(TTevProject &project, const QString &root, const QString &name,
              TEncoding::Ptr encoding = nullptr)
{
    project.SetRootDir(root);
    project.SetFileEncoding(std::move(encoding));
    project.BeginUpdate();
    project.ReadSequenceFile(QDir(root).filePath(name));
    project.EndUpdate();
}

} // namespace

TEST(SequenceWriter, WorkSequenceByteForByte)
{
    test::TempFolder root;
    QFile::copy(fixture("work.seq"), root.file("work.seq"));
    TTevProject project(nullptr, nullptr);
    // The ',' separator is in force for both the read and the write; the check after the write
    // shows the writer did not change it.
    SetDecimalSeparator(QLatin1Char(','));
    readInto(project, root.path(), "work.seq");
    project.WriteFile("out.seq");
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
    SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(readBytes(root.file("out.seq")), readBytes(fixture("work_expected.seq")));
    // After writing, the project's file lines hold the written text, so its Latin-1 form equals
    // the expected file byte for byte.
    EXPECT_EQ(project.FileText().toLatin1(), readBytes(fixture("work_expected.seq")))
        << "the file lines hold the text as written";
}

TEST(SequenceWriter, OnlyActiveCharacteristicsAndTheCurrentRecordStays)
{
    test::TempFolder root;
    QFile::copy(fixture("work.seq"), root.file("work.seq"));
    TTevProject project(nullptr, nullptr);
    readInto(project, root.path(), "work.seq");
    MemDataSet &chars = project.DataSetChars();
    // C1's ACTIVE becomes 0 and C2's becomes null; neither is expected in the output, which keeps
    // only C4 and C3.
    const std::pair<const char *, QVariant> activity[] = {{"C1", 0}, {"C2", QVariant()}};
    for (const auto &[label, value] : activity) {
        ASSERT_TRUE(chars.locate("LABEL", {label}));
        chars.edit();
        chars.fieldByName("ACTIVE").setValue(value);
        chars.post();
    }
    // A filter and a current record (C3) are set before writing so the test can check that both
    // are in place again afterwards.
    chars.setFilter("LABEL = 'C3'");
    chars.setFiltered(true);
    project.WriteFile(root.file("out.seq"));
    EXPECT_TRUE(chars.filtered());
    EXPECT_EQ(chars.fieldByName("LABEL").asString(), "C3") << "current record restored";
    QStringList labels;
    // Output lines are split on CR LF; a line beginning with 'C' counts as a characteristic row,
    // and its label is the field before the first TAB.
    for (const QString &line : QString::fromLatin1(readBytes(root.file("out.seq"))).split("\r\n")) {
        if (line.startsWith('C'))
            labels << line.section('\t', 0, 0);
    }
    EXPECT_EQ(labels, QStringList({"C4", "C3"}));
}

TEST(SequenceWriter, ReadWriteReadGivesTheSameDatasets)
{
    // Only the UTF-8 case with a byte-order mark passes an encoding; the written file must then
    // begin with that encoding's preamble.
    const std::pair<const char *, TEncoding::Ptr> cases[] = {
        {"master.seq", nullptr},
        {"master_utf8bom.seq", TEncoding::UTF8()},
        {"monitor.mseq", nullptr},
        {"work.seq", nullptr},
    };
    for (const auto &[name, encoding] : cases) {
        SCOPED_TRACE(name);
        test::TempFolder first;
        QFile::copy(fixture(name), first.file(name));
        TTevProject a(nullptr, nullptr);
        readInto(a, first.path(), name, encoding);
        // Project a writes over the copied fixture, so project b reads what a wrote rather than
        // the fixture.
        a.WriteFile(name);
        if (encoding) {
            EXPECT_TRUE(readBytes(first.file(name)).startsWith(encoding->GetPreamble()));
        }
        TTevProject b(nullptr, nullptr);
        readInto(b, first.path(), name, encoding);

        // CHARIDs count in file order, which the writer makes the routine order.
        QStringList fields = kCharFields;
        fields.removeAll("CHARID");
        EXPECT_EQ(table(b.DataSetChars(), fields), table(a.DataSetChars(), fields));
        EXPECT_EQ(b.Header(), a.Header());
        EXPECT_EQ(b.DataSetProject().fieldByName("GENERATOR").asString(), a.Generator());

        // Writing the second read again gives the same bytes.
        b.WriteFile("again.seq");
        // again.seq is written from b and compared with the file that a wrote.
        EXPECT_EQ(readBytes(first.file("again.seq")), readBytes(first.file(name)));
    }
}

// A column's name=value line is named by the column's name up to its first "=": a column
// "FORMULA=" gives the line "FORMULA==@B", the formula "=@B", to which the "@" rule applies at the
// first read already. The fuzz target found the file changed by a second read and write (its
// input is kept among the target's seeds).
TEST(SequenceWriter, ColumnNamesWithAnEqualsSignReadAsTheirLines)
{
    test::TempFolder root;
    test::writeBytes(root.file("A.seq"), "LABEL\tFORMULA=\tALGORITHM\tPOINTNAME\tx\r\n"
                                         "A\tF\tX\tP\t\r\nB\t@B\tY\tP\t\r\n");
    TTevProject first(nullptr, nullptr);
    readInto(first, root.path(), "A.seq");
    MemDataSet &chars = first.DataSetChars();
    ASSERT_TRUE(chars.locate("LABEL", {"B"}));
    // Row B's "@" rule gives the formula "=B" and carries row A's algorithm "X", not the "Y" in
    // row B's own field.
    EXPECT_EQ(first.GetCharParam("FORMULA"), "=B");
    EXPECT_EQ(first.GetCharParam("ALGORITHM"), "X");
    first.WriteFile("once.seq");
    const QByteArray once = readBytes(root.file("once.seq"));
    // The write stores B's formula "=B" in the FORMULA= column without the "@".
    EXPECT_TRUE(once.contains("\nB\t=B\t"));

    TTevProject second(nullptr, nullptr);
    readInto(second, root.path(), "once.seq");
    second.WriteFile("twice.seq");
    // A second read and write must reproduce the first write's bytes exactly.
    EXPECT_EQ(readBytes(root.file("twice.seq")), once);
}

TEST(SequenceWriter, HeaderLinesFromTheRecord)
{
    test::TempFolder root;
    test::writeBytes(root.file("A.seq"), "$PROJECTNAME Old\r\n$COVERLABEL c.bmp\r\n"
                                         "$X a=b\r\n$FLAG\r\n$ROUTINE\r\n");
    TTevProject project(nullptr, nullptr);
    readInto(project, root.path(), "A.seq");
    project.SetProjectName("New");
    project.SetImageFileName("");
    project.WriteFile("A.seq");
    // Everything before "$ROUTINE": PROJECTNAME holds the new name, $COVERLABEL is gone with the
    // emptied image name, $X and $FLAG keep their places, and the writer adds the $LIMITS to
    // $GENERATOR lines.
    EXPECT_EQ(QString::fromLatin1(readBytes(root.file("A.seq"))).section("$ROUTINE", 0, 0),
              "$PROJECTNAME New\r\n$X a=b\r\n$FLAG\r\n$LIMITS 0\r\n$FORMAT \r\n$PICKLIST \r\n"
              "$DEPENDS  \r\n$GENERATOR Ombrix\r\n");
}

TEST(SequenceWriter, EncodingOfTheLastReadAndAnsiBefore)
{
    test::TempFolder root;
    TTevProject project(nullptr, nullptr);
    project.SetRootDir(root.path());
    // No file has been read yet, so the write uses ANSI and "é" becomes a single byte.
    project.DataSetProject().append();
    project.DataSetProject().fieldByName("PROJECTNAME").setAsString("caf\u00e9");
    project.DataSetProject().post();
    project.WriteFile("ansi.seq");
    EXPECT_TRUE(readBytes(root.file("ansi.seq")).startsWith("$PROJECTNAME caf\xe9\r\n"));

    QFile::copy(fixture("master.seq"), root.file("master.seq"));
    // After a read with the Unicode encoding, the next write uses it: the UTF-16 little-endian
    // mark FF FE, then "$" and "T" as two-byte units.
    readInto(project, root.path(), "master.seq", TEncoding::Unicode());
    project.WriteFile("utf16.seq");
    const QByteArray bytes = readBytes(root.file("utf16.seq"));
    EXPECT_TRUE(bytes.startsWith("\xff\xfe$\0T\0"));
}

// A write that fails part way (here: the file size limit of the process) reports the file
// and leaves the old sequence whole.
TEST(SequenceWriter, FailedWriteKeepsTheOldFile)
{
    test::TempFolder root;
    QFile::copy(fixture("work.seq"), root.file("work.seq"));
    TTevProject project(nullptr, nullptr);
    readInto(project, root.path(), "work.seq");
    const QByteArray old = readBytes(root.file("work.seq"));

    // The file size limit is lowered to 200 bytes so the write fails part way; SIGXFSZ is ignored
    // so going past the limit makes the write fail instead of ending the process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SetDecimalSeparator(QLatin1Char(','));
    QString message;
    try {
        project.WriteFile("work.seq");
    } catch (const Error &e) {
        message = e.message();
    }
    // The limit and the signal handler are restored before any check, so that a failed check
    // cannot leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
    SetDecimalSeparator(QLatin1Char('.'));

    EXPECT_TRUE(message.startsWith("Cannot write file \"" + root.file("work.seq") + "\""))
        << message.toStdString();
    EXPECT_EQ(readBytes(root.file("work.seq")), old);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList({"work.seq"}))
        << "no temporary file is left";
    // Even though the file kept its old bytes, the project's lines already hold the new text.
    EXPECT_TRUE(project.FileText().contains("$LIMITS 0")) << "the lines hold the new text";

    // A path into a folder that does not exist also throws Error.
    EXPECT_THROW(project.WriteFile(root.file("missing/folder/x.seq")), Error);
}

// The reader skips lines that begin with "$" and rows with a blank label, so the writer refuses
// such a label instead of writing a characteristic that the next read would drop.
TEST(SequenceWriter, ALabelTheReaderWouldSkipIsRefused)
{
    // (A label with a tab is refused already when it is posted.)
    const char *const labels[] = {"$X", "  $X", "   "};
    for (const char *label : labels) {
        SCOPED_TRACE(label);
        test::TempFolder root;
        QFile::copy(fixture("work.seq"), root.file("work.seq"));
        TTevProject project(nullptr, nullptr);
        readInto(project, root.path(), "work.seq");
        const QByteArray old = readBytes(root.file("work.seq"));
        MemDataSet &chars = project.DataSetChars();
        // The last characteristic gets the bad label; the write must throw with a message naming
        // it and leave the file unchanged.
        chars.last();
        chars.edit();
        chars.fieldByName("LABEL").setAsString(label);
        chars.post();
        QString message;
        try {
            project.WriteFile("work.seq");
        } catch (const Error &e) {
            message = e.message();
        }
        EXPECT_EQ(message, QStringLiteral("The characteristic \"%1\" cannot be written: a label "
                                          "that is blank or begins with \"$\" would not be read "
                                          "back")
                               .arg(label));
        EXPECT_EQ(readBytes(root.file("work.seq")), old);
    }
}
