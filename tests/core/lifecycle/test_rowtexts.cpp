// A characteristic's texts are values of one row of tab-separated values in the sequence file: a
// tab or a line break in one is refused when it is posted, with the field and the character, and
// no save writes a file that its own reader cannot read back.

#include "core/lib/qstringprinter.h"
#include "lifecyclefixture.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"

using namespace tev;
using namespace tev::test;

namespace {

using RowTexts = LifecycleTest;

const QStringList kHousing{"Bore/H1", "Bore/H2", "Bore/H3", "Face/H4", "Face/H5", "Face/H6"};
const QString kWhy = QStringLiteral(": a sequence file keeps a characteristic's values in one "
                                    "line, separated by tabs.");

} // namespace

TEST_F(RowTexts, ATabOrALineBreakIsRefusedWhenPosted)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QStringList rows = storedRows(SequenceTree::Line1);
    struct Case
    {
        const char *field;
        QString value;
        QString message;
    };
    const Case cases[] = {
        {"GROUPNAME", "P\tQ", "Field 'GROUPNAME' cannot hold a tab (U+0009)" + kWhy},
        {"GROUPNAME", "P\r\nQ", "Field 'GROUPNAME' cannot hold a line break (U+000D)" + kWhy},
        {"FEATURE", "P\nQ",
         "Field 'FEATURE' (column POINTNAME) cannot hold a line break (U+000A)" + kWhy},
        {"CHARTYPE", "P\tQ", "Field 'CHARTYPE' (column FEATURE) cannot hold a tab (U+0009)" + kWhy},
        {"LABEL", "H2\t", "Field 'LABEL' cannot hold a tab (U+0009)" + kWhy},
        {"IMAGE", "bore\r\n.png", "Field 'IMAGE' cannot hold a line break (U+000D)" + kWhy},
        {"PARAMS", "LABEL=H2\r\nC_FIELD1=P\tQ",
         "Field 'PARAMS' cannot hold a tab (U+0009) in its value of C_FIELD1" + kWhy},
        {"PARAMS", "LABEL=H2\r\nS_FIELD2=P\rQ",
         "Field 'PARAMS' cannot hold a line break (U+000D) in its value of S_FIELD2" + kWhy},
    };
    MemDataSet &chars = m_project.DataSetChars();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field + (": " + c.value).toStdString());
        ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
        chars.edit();
        chars.fieldByName(c.field).setAsString(c.value);
        try {
            chars.post();
            ADD_FAILURE() << "posted";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(chars.state(), DataSetState::Edit) << "the edit stays for the user to correct";
        chars.cancel();
    }
    // A tab in a PARAMS line that no column is written from reaches no row.
    ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
    chars.edit();
    chars.fieldByName("PARAMS").setAsString(chars.fieldByName("PARAMS").asString() +
                                            "\r\nNOTE=a\tb");
    EXPECT_NO_THROW(chars.post());

    m_project.Save();
    m_project.OpenFile(m_tree.file(SequenceTree::Line1));
    EXPECT_EQ(routine(), kHousing);
    EXPECT_EQ(storedRows(SequenceTree::Line1), rows);
}

// A text stored before such texts were refused still opens, so that the user can correct it; a
// save names it and writes nothing until then.
TEST_F(RowTexts, AStoredTabIsNamedBySaveAndNothingIsWritten)
{
    createWork(SequenceTree::Line1, "Line 1", {SequenceTree::Housing});
    const QString fileName = m_tree.file(SequenceTree::Line1);
    const QByteArray file = readBytes(fileName);
    exec("update CHARACTERISTICS set GROUPNAME = 'P' || ASCII_CHAR(9) || 'Q' where LABEL = 'H2'");
    m_project.OpenFile(fileName);
    MemDataSet &chars = m_project.DataSetChars();
    ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
    EXPECT_EQ(chars.fieldByName("GROUPNAME").asString(), "P\tQ");
    try {
        m_project.Save();
        ADD_FAILURE() << "saved";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "The characteristic \"H2\" cannot be written: its value of the "
                               "column GROUPNAME holds a tab (U+0009), which would split its row "
                               "of the file");
    }
    EXPECT_EQ(readBytes(fileName), file);
    EXPECT_EQ(column("select GROUPNAME from CHARACTERISTICS where LABEL = 'H2'"),
              QStringList({"P\tQ"}));

    ASSERT_TRUE(chars.locate("LABEL", {"H2"}));
    chars.edit();
    chars.fieldByName("GROUPNAME").setAsString("Bore");
    chars.post();
    m_project.Save();
    m_project.OpenFile(fileName);
    EXPECT_EQ(routine(), kHousing);
}
