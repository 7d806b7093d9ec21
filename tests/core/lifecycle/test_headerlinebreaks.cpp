// Header values that hold line breaks: each stays on its one line of the file and of the stored
// header, and reads back as it was.
#include "core/lib/qstringprinter.h"
#include "core/sequence/filetype.h"
#include "core/sequence/sequencecolumns.h"
#include "core/sequence/sequencefile.h"
#include "lifecyclefixture.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

using namespace tev;
using namespace tev::test;

namespace {

using HeaderLineBreaks = LifecycleTest;

struct Property
{
    const char *name;
    std::function<void(TTevProject &, const QString &)> set;
    std::function<QString(const TTevProject &)> get;
    // The value has a database column of its own, whose text the open shows as it was stored.
    bool ownColumn;
};

const Property kProperties[] = {
    {"ProjectName", &TTevProject::SetProjectName, &TTevProject::ProjectName, true},
    {"ShortDesc", &TTevProject::SetShortDesc, &TTevProject::ShortDesc, false},
    {"Version", &TTevProject::SetVersion, &TTevProject::Version, false},
    {"LongDesc", &TTevProject::SetLongDesc, &TTevProject::LongDesc, false},
    {"ImageFileName", &TTevProject::SetImageFileName, &TTevProject::ImageFileName, true},
};

// A value, and what it reads back as: every line break comes back as CR LF.
struct Value
{
    const char *kind;
    QString value;
    QString readBack;
};

const Value kValues[] = {
    {"CR LF", QStringLiteral("first\r\nsecond"), QStringLiteral("first\r\nsecond")},
    {"LF", QStringLiteral("first\nsecond"), QStringLiteral("first\r\nsecond")},
    {"CR", QStringLiteral("first\rsecond"), QStringLiteral("first\r\nsecond")},
    {"a header line", QStringLiteral("x\r\n$GENERATOR Ombrix"),
     QStringLiteral("x\r\n$GENERATOR Ombrix")},
    {"breaks of each kind", QStringLiteral("a\n\rb\r\n\nc"), QStringLiteral("a\r\n\r\nb\r\n\r\nc")},
};

// What is wrong with the header of a file: a line before "$ROUTINE" that is no keyword line, or
// a keyword written twice. Empty when nothing is.
QString headerFault(const QStringList &lines)
{
    QSet<QString> keywords;
    for (const QString &line : lines) {
        if (line == QLatin1String("$ROUTINE"))
            return {};
        if (!line.startsWith(QLatin1Char('$')))
            return QStringLiteral("not a keyword line: ") + line;
        const QString keyword = line.section(QLatin1Char(' '), 0, 0);
        if (keywords.contains(keyword))
            return QStringLiteral("written twice: ") + keyword;
        keywords.insert(keyword);
    }
    return QStringLiteral("no $ROUTINE");
}

} // namespace

TEST_F(HeaderLineBreaks, EveryValueIsOneLineAndReadsBackTheSame)
{
    int n = 0;
    for (const Property &property : kProperties) {
        for (const auto &[kind, value, readBack] : kValues) {
            const std::string label = std::string(property.name) + ", " + kind;
            const QString relative = QStringLiteral("Work/Case%1.seq").arg(++n);
            createWork(relative, QStringLiteral("Case"), {SequenceTree::Housing});
            property.set(m_project, value);
            m_project.Save();

            const QStringList lines = LoadSequenceLines(m_tree.file(relative), nullptr);
            EXPECT_EQ(headerFault(lines), QString()) << label;
            EXPECT_EQ(lines.filter(QRegularExpression("^\\$GENERATOR ")),
                      QStringList({"$GENERATOR Tevora"}))
                << label;
            for (const QString &line : m_project.Header().split(QStringLiteral("\r\n")))
                EXPECT_TRUE(line.startsWith(QLatin1Char('$')))
                    << label << ": " << line.toStdString();

            m_project.OpenFile(m_tree.file(relative));
            EXPECT_EQ(property.get(m_project), property.ownColumn ? value : readBack) << label;
            EXPECT_EQ(m_project.FileType(), TTevFileType::pftSEQ) << label;
            EXPECT_EQ(m_project.Generator(), QStringLiteral("Tevora")) << label;
            EXPECT_TRUE(m_project.ExistsInDatabase()) << label;
            EXPECT_EQ(m_project.ChangeState(), 0u) << label;
        }
    }
}

// A name with a line break that another client stored in the database reaches the file as one
// line too.
TEST_F(HeaderLineBreaks, ANameStoredByAnotherClientKeepsTheFileWhole)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    exec("update PROJECTS set PROJECTNAME = 'x' || ascii_char(13) || ascii_char(10) || "
         "'$GENERATOR Ombrix' || ascii_char(10) || 'y'");
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    const QString stored = QStringLiteral("x\r\n$GENERATOR Ombrix\ny");
    ASSERT_EQ(m_project.ProjectName(), stored);
    m_project.Save();

    const QStringList lines = LoadSequenceLines(m_tree.file(SequenceTree::Line1), nullptr);
    EXPECT_EQ(headerFault(lines), QString());
    EXPECT_TRUE(lines.contains("$PROJECTNAME x\\r\\n$GENERATOR Ombrix\\r\\ny"));
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    EXPECT_EQ(m_project.ProjectName(), stored);
    EXPECT_EQ(m_project.Generator(), QStringLiteral("Tevora"));
    EXPECT_TRUE(m_project.ExistsInDatabase());
    EXPECT_EQ(m_project.ChangeState(), 0u);
}

namespace {

// Texts that other programs write into header values, with backslashes before r and n that
// are no line breaks.
const QString kOtherPrograms[] = {
    QStringLiteral("C:\\new\\report.png"),
    QStringLiteral("\\\\server\\rnd\\net"),
    QStringLiteral("\\\\newserver\\share\\x.png"),
    QStringLiteral("write \\n for a new line"),
    QStringLiteral("^\\d+\\r?$"),
};

} // namespace

// Such a value read from a file is the text as written, and one set through the properties is
// written and read back exactly as it is.
TEST_F(HeaderLineBreaks, ValuesWithoutLineBreaksStayAsTheyAre)
{
    int n = 0;
    for (const QString &value : kOtherPrograms) {
        const std::string label = value.toStdString();
        const QString master = QStringLiteral("Masters/Other%1.seq").arg(++n);
        writeBytes(m_tree.file(master),
                   (QStringLiteral("$PROJECTNAME ") + value + "\r\n$COVERLABEL " + value +
                    "\r\n$SHORTDESC " + value + "\r\n$ROUTINE\r\n" + SequenceColumnLine() + "\r\n")
                       .toLatin1());
        m_project.OpenFile(m_tree.file(master));
        EXPECT_EQ(m_project.ProjectName(), value) << label;
        EXPECT_EQ(m_project.ImageFileName(), value) << label;
        EXPECT_EQ(m_project.ShortDesc(), value) << label;

        const QString work = QStringLiteral("Work/Other%1.seq").arg(n);
        createWork(work, QStringLiteral("Other"), {SequenceTree::Housing});
        m_project.SetProjectName(value);
        m_project.SetImageFileName(value);
        m_project.SetShortDesc(value);
        EXPECT_EQ(m_project.GetHeaderValue("$SHORTDESC"), value) << label;
        m_project.Save();
        const QStringList lines = LoadSequenceLines(m_tree.file(work), nullptr);
        for (const char *keyword : {"$PROJECTNAME ", "$COVERLABEL ", "$SHORTDESC "})
            EXPECT_TRUE(lines.contains(QLatin1String(keyword) + value)) << keyword << label;

        m_project.OpenFile(m_tree.file(work));
        EXPECT_EQ(m_project.ProjectName(), value) << label;
        EXPECT_EQ(m_project.ImageFileName(), value) << label;
        EXPECT_EQ(m_project.ShortDesc(), value) << label;
        EXPECT_EQ(m_project.ChangeState(), 0u) << label;
    }
}
