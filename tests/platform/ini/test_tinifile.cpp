/*
 * These tests cover how TIniFile reads and writes INI files. Names match without regard to case or
 * surrounding blanks, and each write changes only its own line on disk. The file's encoding is
 * kept unless it would not read back. Writes with names that would break the file are refused, a
 * failed save leaves the old file whole, and names that are no regular file are reported. readAll
 * and writeAll give the tests the raw bytes, bypassing TIniFile. writeWithinSizeLimit runs in a
 * death-test child under another user and a file-size limit, and reports through its exit code and
 * stderr. Each case uses its own TempFolder.
 */
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/ini/tinifile.h"
#include "support/fifoguard.h"
#include "support/nonregularfile.h"
#include "support/tempfolder.h"

using tev::TIniFile;
using tev::test::FifoGuard;
using tev::test::TempFolder;

namespace {

// A failed open is recorded as a test failure but does not stop the test. The bytes compared
// afterwards then do not match.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// Truncate replaces any earlier content. ASSERT_TRUE returns only from this helper, so a failed
// open leaves the file as it was and the test goes on.
void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A hand-edited file: comments, odd case and spacing, CR LF endings, no ending on the last line.
const QByteArray kConfig = "; Tevora connection\r\n"
                           "[Database]\r\n"
                           "DriverId=FB\r\n"
                           "  server = localhost  \r\n"
                           "# kept as written\r\n"
                           "OpenMode=OpenOrCreate\r\n"
                           "\r\n"
                           "[WINDOW]\r\n"
                           "Left=$10\r\n"
                           "Title=\"  padded  \"";

// The user a child process writes as: ourselves, or "nobody" for the superuser, whom folder
// permissions would not bind.
constexpr uid_t kNobody = 65534;
uid_t writerUid()
{
    // A child running as the superuser would get past a read-only folder. Running as nobody makes
    // the "no room for a temporary file" case real.
    return geteuid() == 0 ? kNobody : geteuid();
}

// Runs in a child process: changes one key as the writer, with files limited to limitBytes (a
// disk that is full at that size), and exits with 0 when the write failed with an error, which it
// prints.
[[noreturn]] void writeWithinSizeLimit(const QString &path, rlim_t limitBytes)
{
    // setgroups and setgid must come before setuid, because once the user is nobody the process
    // may no longer change its groups. Exit codes 2 and 3 differ from 0, so a setup failure fails
    // EXPECT_EXIT instead of passing as a write error.
    if (writerUid() != geteuid() &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        std::fprintf(stderr, "cannot change the user\n");
        std::_Exit(2);
    }
    // By default SIGXFSZ ends the process. The exit code would then not be 0, and no message would
    // be printed.
    std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit then fails with EFBIG
    // Soft and hard limits are equal, so the child cannot raise the limit again.
    const rlimit limit{limitBytes, limitBytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        std::_Exit(3);
    // A fresh TIniFile reads the file as it is on disk. Only a tev::Error counts as the expected
    // failure, and its text goes to stderr, where EXPECT_EXIT matches it against the case's
    // reason.
    try {
        TIniFile(path).WriteString("Database", "Key0", "changed");
    } catch (const tev::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::_Exit(0);
    }
    // A write that succeeds exits with 1, which fails the test.
    std::fprintf(stderr, "the write succeeded\n");
    std::_Exit(1);
}

} // namespace

TEST(TIniFile, ReadsNamesWithoutRegardToCase)
{
    TempFolder temp;
    writeAll(temp.file("a.ini"), kConfig);
    TIniFile ini(temp.file("a.ini"));
    struct Case
    {
        const char *section, *ident, *expected;
    };
    // "Left" lies in WINDOW, not Database, so it gives the default. Comment lines are not keys.
    // Server is read trimmed, and Title loses its quotes but keeps the blanks inside them.
    const Case cases[] = {
        {"Database", "DriverId", "FB"},
        {"DATABASE", "driverid", "FB"},
        {"database", "Server", "localhost"},
        {"Window", "title", "  padded  "},
        {"Database", "Left", "default"},
        {"Missing", "DriverId", "default"},
        {"Database", "# kept as written", "default"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.ident, "default"), QString::fromLatin1(c.expected))
            << c.section << "/" << c.ident;
    // "$10" is read as hexadecimal, giving 16. "FB" is no integer, so the default 7 comes back.
    EXPECT_EQ(ini.ReadInteger("window", "left", 0), 16);
    EXPECT_EQ(ini.ReadInteger("Database", "DriverId", 7), 7);
    EXPECT_TRUE(ini.SectionExists("window"));
    EXPECT_FALSE(ini.SectionExists("Settings"));
    EXPECT_TRUE(ini.ValueExists("DATABASE", "OPENMODE"));
    // Sections and keys are listed as spelled in the file. Keys are trimmed, and comment lines are
    // left out.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Database", "WINDOW"}));
    EXPECT_EQ(ini.ReadSection("database"), QStringList({"DriverId", "server", "OpenMode"}));
    // Values are listed unquoted, as ReadString gives them.
    EXPECT_EQ(ini.ReadSectionValues("Window"), QStringList({"Left=$10", "Title=  padded  "}));
}

// Each write is on disk at once and changes only its own line; everything else stays byte for
// byte as it was.
TEST(TIniFile, WritesInPlaceAndKeepsEveryOtherLine)
{
    struct Case
    {
        const char *name;
        std::function<void(TIniFile &)> write;
        QByteArray expected;
    };
    // New lines take the file's CR LF endings. A last line without an ending gets one before a key
    // is added after it. An erased section takes the blank line that follows it along. A changed
    // value loses the trailing blanks the old one had, while the key's leading blanks and spelling
    // stay.
    const Case cases[] = {
        {"change a value, keeping the key's spelling and blanks",
         [](TIniFile &ini) { ini.WriteString("DATABASE", "Server", "db.local"); },
         "; Tevora connection\r\n[Database]\r\nDriverId=FB\r\n  server = db.local\r\n"
         "# kept as written\r\nOpenMode=OpenOrCreate\r\n\r\n[WINDOW]\r\nLeft=$10\r\n"
         "Title=\"  padded  \""},
        {"new key after the section's last key",
         [](TIniFile &ini) { ini.WriteString("database", "Password", "xyz"); },
         "; Tevora connection\r\n[Database]\r\nDriverId=FB\r\n  server = localhost  \r\n"
         "# kept as written\r\nOpenMode=OpenOrCreate\r\nPassword=xyz\r\n\r\n[WINDOW]\r\n"
         "Left=$10\r\nTitle=\"  padded  \""},
        {"new key in the last section, which has no line ending",
         [](TIniFile &ini) { ini.WriteInteger("Window", "Top", -5); },
         "; Tevora connection\r\n[Database]\r\nDriverId=FB\r\n  server = localhost  \r\n"
         "# kept as written\r\nOpenMode=OpenOrCreate\r\n\r\n[WINDOW]\r\nLeft=$10\r\n"
         "Title=\"  padded  \"\r\nTop=-5\r\n"},
        {"new section at the end",
         [](TIniFile &ini) { ini.WriteBool("Settings", "Visible", true); },
         kConfig + "\r\n\r\n[Settings]\r\nVisible=1\r\n"},
        {"delete a key", [](TIniFile &ini) { ini.DeleteKey("Database", "DRIVERID"); },
         "; Tevora connection\r\n[Database]\r\n  server = localhost  \r\n"
         "# kept as written\r\nOpenMode=OpenOrCreate\r\n\r\n[WINDOW]\r\nLeft=$10\r\n"
         "Title=\"  padded  \""},
        {"erase a section", [](TIniFile &ini) { ini.EraseSection("database"); },
         "; Tevora connection\r\n[WINDOW]\r\nLeft=$10\r\nTitle=\"  padded  \""},
        {"writing the same value changes nothing",
         [](TIniFile &ini) { ini.WriteString("Database", "DriverId", "FB"); }, kConfig},
    };
    // Every case starts from the original bytes in its own folder.
    for (const Case &c : cases) {
        TempFolder temp;
        const QString path = temp.file("Config.ini");
        writeAll(path, kConfig);
        TIniFile ini(path);
        c.write(ini);
        EXPECT_EQ(readAll(path), c.expected) << c.name;
    }
}

// Deleting a key or erasing a section of a missing file leaves it missing. A file TIniFile creates
// has LF endings and a blank line between sections. An empty value is still written and counts as
// existing.
TEST(TIniFile, CreatesANewFileOnTheFirstWrite)
{
    TempFolder temp;
    const QString path = temp.file("new.ini");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Database", "DriverId", "FB"), "FB");
    ini.DeleteKey("Database", "DriverId");
    ini.EraseSection("Database");
    EXPECT_FALSE(QFile::exists(path)) << "removing nothing must not create the file";
    ini.WriteString("Database", "DriverId", "FB");
    ini.WriteString("Database", "Server", "");
    ini.WriteString("Settings", "Language", "9");
    EXPECT_EQ(readAll(path),
              QByteArray("[Database]\nDriverId=FB\nServer=\n\n[Settings]\nLanguage=9\n"));
    EXPECT_TRUE(ini.ValueExists("Database", "Server"));
    EXPECT_EQ(ini.ReadString("Database", "Server", "x"), "");
}

// The first writer's later write keeps Language=16 from the second. A write starts from the file
// as saved, not from what this instance read before.
TEST(TIniFile, SeesChangesThatAnotherWriterSaved)
{
    TempFolder temp;
    const QString path = temp.file("shared.ini");
    TIniFile first(path);
    TIniFile second(path);
    first.WriteString("Settings", "Language", "7");
    EXPECT_EQ(second.ReadInteger("Settings", "Language", 9), 7);
    second.WriteString("Settings", "Language", "16");
    first.WriteString("Settings", "Other", "x");
    EXPECT_EQ(readAll(path), QByteArray("[Settings]\nLanguage=16\nOther=x\n"));
}

// The new value is written in the file's own encoding, byte-order mark included, and reads back as
// written.
TEST(TIniFile, KeepsTheFileEncoding)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"UTF-8 without mark", "[S]\nName=K\xC3\xB6ln\n",
         "[S]\nName=K\xC3\xB6ln\nNew=\xE2\x82\xAC\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF[S]\nName=x\n",
         "\xEF\xBB\xBF[S]\nName=x\nNew=\xE2\x82\xAC\n"},
        {"Windows-1252", "[S]\nName=K\xF6ln\x81\n", "[S]\nName=K\xF6ln\x81\nNew=\x80\n"},
        {"UTF-16 LE with mark", QByteArray("\xFF\xFE[\0S\0]\0\n\0", 10),
         QByteArray("\xFF\xFE[\0S\0]\0\n\0N\0e\0w\0=\0\xAC\x20\n\0", 22)},
    };
    for (const Case &c : cases) {
        TempFolder temp;
        const QString path = temp.file("enc.ini");
        writeAll(path, c.before);
        TIniFile ini(path);
        ini.WriteString("S", "New", QStringLiteral(u"\u20AC"));
        EXPECT_EQ(readAll(path), c.after) << c.name;
        EXPECT_EQ(ini.ReadString("S", "New", ""), QStringLiteral(u"\u20AC")) << c.name;
    }
    // Reading a Windows-1252 file with no write before it also converts its bytes to the right
    // characters.
    TempFolder temp;
    writeAll(temp.file("1252.ini"), "[S]\nName=K\xF6ln\n");
    EXPECT_EQ(TIniFile(temp.file("1252.ini")).ReadString("s", "name", ""),
              QStringLiteral(u"K\u00F6ln"));
}

TEST(TIniFile, RefusesWritesThatWouldBreakTheFile)
{
    TempFolder temp;
    const QString path = temp.file("a.ini");
    writeAll(path, kConfig);
    TIniFile ini(path);
    struct Case
    {
        const char *section, *ident, *value;
    };
    // These are refused: an empty section, a ']' in a section, a line break in any part, an empty
    // key, an '=' in a key, and a key starting with '[' or ';'.
    const Case cases[] = {
        {"", "Key", "v"},   {"A]B", "Key", "v"},        {"S\nX", "Key", "v"},
        {"S", "", "v"},     {"S", "A=B", "v"},          {"S", "[Key]", "v"},
        {"S", ";Key", "v"}, {"S", "Key", "two\nlines"}, {"S", "Key", "cr\r"},
    };
    for (const Case &c : cases)
        EXPECT_THROW(ini.WriteString(c.section, c.ident, c.value), tev::Error)
            << c.section << "/" << c.ident;
    // No refused write changed a byte of the file.
    EXPECT_EQ(readAll(path), kConfig);
}

TEST(TIniFile, AWriteThatCannotBeSavedRaisesAndChangesNothing)
{
    TempFolder temp;
    TIniFile missingFolder(temp.file("Config/Config.ini"));
    EXPECT_THROW(missingFolder.WriteString("Database", "DriverId", "FB"), tev::Error);
    // After a failed save, the instance reads as if the write had not been made.
    EXPECT_FALSE(missingFolder.SectionExists("Database"));

    // A name that cannot be read is not overwritten by a write.
    QDir(temp.path()).mkdir("folder.ini");
    TIniFile folder(temp.file("folder.ini"));
    EXPECT_THROW(folder.WriteString("S", "A", "1"), tev::Error);
    EXPECT_TRUE(QFileInfo(temp.file("folder.ini")).isDir());

    // GTEST_SKIP ends the test here for the superuser, after the checks above have run.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const QString path = temp.file("locked.ini");
    writeAll(path, "[S]\nA=1\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // The file is read-only and its folder takes no new entry, so neither rewriting in place nor a
    // temporary file can work.
    QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TIniFile ini(path);
    EXPECT_THROW(ini.WriteString("S", "A", "2"), tev::Error);
    EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
    // Write permission is given back so the TempFolder can be removed. The EXPECTs above do not
    // return, so this line always runs.
    QFile::setPermissions(temp.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A failed write leaves the old file whole, also where its folder takes no temporary file (a
// folder the user may not write, the file itself writable), and the error names the cause.
TEST(TIniFile, AFailedWriteNeverCutsTheOldFile)
{
    // The fast style forks without re-running the test binary, so the child runs
    // writeWithinSizeLimit directly.
    GTEST_FLAG_SET(death_test_style, "fast");
    QByteArray original = "[Database]\n";
    for (int i = 0; i < 5000; ++i)
        original += "Key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\n";
    const rlim_t limit = 65536;
    // The file, about 5000 lines, is larger than the 65536-byte limit, so rewriting it whole in
    // the child must fail partway.
    ASSERT_GT(original.size(), qsizetype(limit));
    struct Case
    {
        const char *name;
        bool folderWritable;
        const char *reason;
    };
    const Case cases[] = {
        {"folder without room for a temporary file", false,
         "no temporary file can be created in its folder .*Config.* \\(Permission denied\\)"},
        {"full disk", true, "Config.ini\": File too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const QString folder = temp.file("Config");
        const QString path = temp.file("Config/Config.ini");
        ASSERT_TRUE(QDir().mkpath(folder));
        writeAll(path, original);
        // The nobody user must be able to pass through the root to reach Config.
        ASSERT_EQ(chmod(QFile::encodeName(temp.path()).constData(), 0755), 0);
        // The file belongs to the writer, so it is writable in both cases. gid_t(-1) leaves its
        // group as it is.
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), writerUid(), gid_t(-1)), 0);
        if (c.folderWritable)
            ASSERT_EQ(chown(QFile::encodeName(folder).constData(), writerUid(), gid_t(-1)), 0);
        else
            ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), geteuid() == 0 ? 0755 : 0555),
                      0);

        EXPECT_EXIT(writeWithinSizeLimit(path, limit), ::testing::ExitedWithCode(0), c.reason);

        // Write permission comes back first, so the reads below and the removal of the folder
        // work.
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
        EXPECT_EQ(readAll(path), original);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList({"Config.ini"}))
            << "no temporary file is left behind";
    }
}

// A file without a byte-order mark is UTF-8 only when it is valid to its very end: one that
// ends inside a multi-byte sequence is Windows-1252, and a write keeps its bytes.
TEST(TIniFile, AFileCutInAMultiByteSequenceIsNotUtf8)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString value;
    };
    // A value whose multi-byte sequence is cut off at the end makes the whole file Windows-1252,
    // while a complete sequence leaves it UTF-8.
    const Case cases[] = {
        {"lead byte of two at the end", "[Database]\nUser_Name=Andr\xE9", u"Andr\u00E9"_qs},
        {"two of three bytes at the end", "[Database]\nUser_Name=Andr\xE2\x82",
         u"Andr\u00E2\u201A"_qs},
        {"whole sequence at the end", "[Database]\nUser_Name=Andr\xC3\xA9", u"Andr\u00E9"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const QString path = temp.file("Config.ini");
        writeAll(path, c.bytes);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Database", "User_Name", ""), c.value);
        ini.WriteString("Database", "Server", "db");
        // The last line had no ending, so one is added before the new line. The old bytes stay
        // untouched in both encodings.
        EXPECT_EQ(readAll(path), c.bytes + "\nServer=db\n");
    }
}

// Reading a FIFO would wait for a writer for ever: a name that is not a regular file reads as
// empty and is not written.
TEST(TIniFile, ANonRegularFileReadsAsEmptyAndIsNotWritten)
{
    TempFolder temp;
    const QString path = temp.file("fifo.ini");
    FifoGuard fifo(path);
    ASSERT_TRUE(fifo.made());
    TIniFile ini(path);
    // The FIFO reads as empty without waiting for a writer, and reads give their defaults.
    EXPECT_EQ(ini.ReadString("S", "A", "default"), "default");
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_THROW(ini.WriteString("S", "A", "1"), tev::Error);
    const QFileInfo info(path);
    EXPECT_TRUE(info.exists() && !info.isFile()) << "the FIFO stays";
}

// A name that is no file to read says why: reads give their defaults and ReadError names the
// reason, and a write is refused with it.
TEST(TIniFile, ANameThatIsNoRegularFileSaysWhy)
{
    // Each kind of non-regular name, such as the FIFO above, is made at the file's path.
    for (const tev::test::NonRegularKind &kind : tev::test::kNonRegularKinds) {
        SCOPED_TRACE(kind.name);
        TempFolder temp;
        const QString path = temp.file("Config.ini");
        const tev::test::NonRegularFile file(path, kind);
        ASSERT_TRUE(file.made());
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Database", "DriverId", "FB"), "FB");
        EXPECT_EQ(ini.ReadError(),
                  QString("Cannot read file \"%1\": %2").arg(path, QLatin1String(kind.reason)));
        try {
            ini.WriteString("Database", "DriverId", "MSSQL");
            ADD_FAILURE() << "written";
        } catch (const tev::Error &e) {
            // The write error repeats the read error and adds that the name was left unchanged.
            EXPECT_EQ(e.message(), QString("Cannot read file \"%1\": %2; it is left unchanged.")
                                       .arg(path, QLatin1String(kind.reason)));
        }
        EXPECT_TRUE(QFileInfo::exists(path) && !QFileInfo(path).isFile()) << "it stays";
    }
    TempFolder temp;
    // A missing file and a readable file both leave ReadError empty.
    EXPECT_EQ(TIniFile(temp.file("missing.ini")).ReadError(), "");
    writeAll(temp.file("plain.ini"), kConfig);
    EXPECT_EQ(TIniFile(temp.file("plain.ini")).ReadError(), "");
}

// A file always reads back as written: where Windows-1252 cannot hold a new character, or where
// its bytes would pass for UTF-8 after the write, the file becomes UTF-8.
TEST(TIniFile, AWindows1252FileBecomesUtf8WhereItWouldNotReadBack)
{
    struct Case
    {
        const char *name;
        QByteArray before;
        std::function<void(TIniFile &)> write;
        QByteArray after;
    };
    // First case: once one character needs UTF-8, the existing Windows-1252 text is rewritten as
    // UTF-8 too. Second case: after B is gone, A's two bytes would read as one UTF-8 character, so
    // each of its two characters is written as UTF-8.
    const Case cases[] = {
        {"a character beyond Windows-1252", "[S]\nCity=K\xF6ln\n",
         [](TIniFile &ini) { ini.WriteString("S", "Name", u"\u0141ukasz"_qs); },
         "[S]\nCity=K\xC3\xB6ln\nName=\xC5\x81ukasz\n"},
        {"what is left would pass for UTF-8", "[S]\nA=\xC3\xA9\nB=\xE9\n",
         [](TIniFile &ini) { ini.DeleteKey("S", "B"); }, "[S]\nA=\xC3\x83\xC2\xA9\n"},
        {"Windows-1252 holds it", "[S]\nCity=K\xF6ln\n",
         [](TIniFile &ini) { ini.WriteString("S", "Sign", u"\u20AC"_qs); },
         "[S]\nCity=K\xF6ln\nSign=\x80\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const QString path = temp.file("Config.ini");
        writeAll(path, c.before);
        TIniFile ini(path);
        const QStringList before = ini.ReadSectionValues("S");
        c.write(ini);
        EXPECT_EQ(readAll(path), c.after);
        // A fresh instance must read what the writing instance now holds, and the value that was
        // there before must have survived the change.
        const TIniFile fresh(path);
        EXPECT_EQ(fresh.ReadSectionValues("S"), ini.ReadSectionValues("S"));
        EXPECT_TRUE(fresh.ReadSectionValues("S").contains(before.first()));
    }
}

// Names given with blanks around them find the names of the file, which are read trimmed: a
// write does not add a second section or key that no read would reach.
TEST(TIniFile, NamesMatchWithoutTheBlanksAroundThem)
{
    TempFolder temp;
    const QString path = temp.file("a.ini");
    writeAll(path, "[Database]\nServer=old\nUser=x\n");
    TIniFile ini(path);
    // The blanks around the given names are dropped, so the existing Server line changes and no
    // second section is added.
    ini.WriteString(" Database ", "\tServer ", "new");
    EXPECT_EQ(readAll(path), QByteArray("[Database]\nServer=new\nUser=x\n"));
    EXPECT_EQ(ini.ReadString(" database", "server ", ""), "new");
    EXPECT_TRUE(ini.ValueExists("Database ", " User"));
    ini.DeleteKey("Database", " User ");
    // Erasing a section that is not there leaves the file as it was.
    ini.EraseSection(" Other ");
    EXPECT_EQ(readAll(path), QByteArray("[Database]\nServer=new\n"));
    ini.EraseSection(" DATABASE ");
    // Erasing the only section leaves an empty file.
    EXPECT_EQ(readAll(path), QByteArray());
}

TEST(TIniFile, ReadsIntegerAndBooleanText)
{
    TempFolder temp;
    const QString path = temp.file("n.ini");
    writeAll(path, "[N]\na=42\nb= -7 \nc=$1F\nd=0x10\ne=x\nf=12abc\ng=2147483648\nh=\ni=0\n");
    TIniFile ini(path);
    struct Case
    {
        const char *ident;
        int expected;
    };
    // The value "$1F" gives 31 and "0x10" gives 16, and blanks around "-7" are ignored. "12abc",
    // 2147483648 (beyond int) and an empty value are not whole integers, so the default 99 comes
    // back.
    const Case cases[] = {{"a", 42}, {"b", -7}, {"c", 31}, {"d", 16}, {"e", 99},
                          {"f", 99}, {"g", 99}, {"h", 99}, {"i", 0},  {"missing", 99}};
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadInteger("N", c.ident, 99), c.expected) << c.ident;
    // ReadBool goes by the integer: 42 is true and 0 is false. "x" is no integer, so the default
    // true comes back.
    EXPECT_TRUE(ini.ReadBool("N", "a", false));
    EXPECT_FALSE(ini.ReadBool("N", "i", true));
    EXPECT_TRUE(ini.ReadBool("N", "e", true));
}

TEST(TIniFile, SavingKeepsPermissionsAndLinks)
{
    TempFolder temp;
    const QString target = temp.file("real.ini");
    writeAll(target, "[S]\nA=1\n");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup);
    ASSERT_TRUE(QFile::link(target, temp.file("link.ini")));
    TIniFile ini(temp.file("link.ini"));
    ini.WriteString("S", "A", "2");
    // The save writes through the link into its target. The link stays a link, and the target
    // keeps its permissions.
    EXPECT_TRUE(QFileInfo(temp.file("link.ini")).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("[S]\nA=2\n"));
    const auto ownerGroupOthers = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(target) & ownerGroupOthers,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

TEST(TIniFile, TheFirstSectionAndKeyOfANameWin)
{
    TempFolder temp;
    const QString path = temp.file("dup.ini");
    writeAll(path, "Orphan=1\n[S]\nA=first\na=second\nplain line\n[s]\nA=third\nB=4\n");
    TIniFile ini(path);
    // Only the first section named S is read, and in it the first A wins.
    EXPECT_EQ(ini.ReadString("S", "A", ""), "first");
    EXPECT_FALSE(ini.ValueExists("S", "B")) << "only the first section of a name is read";
    EXPECT_FALSE(ini.ValueExists("", "Orphan")) << "keys before any section belong to none";
    EXPECT_EQ(ini.ReadSections(), QStringList({"S"}));
    // Keys differing only in case are both listed.
    EXPECT_EQ(ini.ReadSection("S"), QStringList({"A", "a"}));
    // DeleteKey removes every key of that name in the first section, "a=second" too, and leaves
    // the second section alone.
    ini.DeleteKey("S", "A");
    EXPECT_EQ(readAll(path), QByteArray("Orphan=1\n[S]\nplain line\n[s]\nA=third\nB=4\n"));
    // EraseSection removes every section of that name and keeps the keys before any section.
    ini.EraseSection("s");
    EXPECT_EQ(readAll(path), QByteArray("Orphan=1\n"));
}
