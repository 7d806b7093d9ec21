// Texts of an older database whose columns keep another character set than the connection's:
// a stored project reads them as stored, as Qt's driver reads them, and its next save writes
// them back unchanged.

#include "core/project/projectdatasets.h"
#include "projectfixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

const QString File = QStringLiteral("work/p.seq");
const QString Text = QStringLiteral("Grüße é €");

class TextCharacterSets : public ProjectFixture
{
protected:
    // PROJECTS.PARAMS made again in that character set, as an older database has it.
    void recreateParams(const QString &characterSet)
    {
        exec("alter table PROJECTS drop PARAMS");
        exec("alter table PROJECTS add PARAMS blob sub_type 1 character set " + characterSet);
    }
    // The stored PARAMS as Qt's driver reads the BLOB: its bytes in the connection's set.
    QString storedThroughQt() const
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec("select PARAMS from PROJECTS"));
        EXPECT_TRUE(q.next());
        return QString::fromUtf8(q.value(0).toByteArray());
    }
    // The stored bytes' length and hash.
    QString storedBytes() const
    {
        return column("select octet_length(PARAMS) || ':' || hash(PARAMS) from PROJECTS").value(0);
    }
    QString readParams()
    {
        MemDataSet header;
        MemDataSet chars;
        CreateProjectDataSet(header);
        CreateCharDataSet(chars);
        EXPECT_TRUE(m_data.ReadProject(File, header, chars));
        return header.fieldByName("PARAMS").asString();
    }
    void save() { m_data.WriteProject(File, m_header, m_chars, TTevDBUpdateMode::dbumSaveAll); }
};

} // namespace

TEVORA_INSTANTIATE_BACKENDS(TextCharacterSets);

TEST_P(TextCharacterSets, ATextOfAnotherCharacterSetReadsAsStoredAndIsSavedBackUnchanged)
{
    struct Case
    {
        QString characterSet;
        // What an older program stored there byte by byte, and how it reads.
        QString olderBytes;
        QString olderText;
    };
    const std::vector<Case> cases{
        // "Grü€" in WIN1252: the engine converts it to the connection's set.
        {"WIN1252", "x'4772FC80'", QStringLiteral("Grü€")},
        // NONE is handed over as its bytes: the program's own UTF-8 reads as written, other
        // bytes read as Qt's driver reads them.
        {"NONE", "x'4772C3BC'", QStringLiteral("Grü")},
        {"NONE", "x'4772FC80'", QString::fromUtf8("Gr\xFC\x80")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.characterSet.toStdString() + " " + c.olderBytes.toStdString());
        m_data.DeleteProject(File);
        recreateParams(c.characterSet);
        setHeader("P", File, Text);
        m_chars.emptyDataSet();
        addChar(1, "L1", QString(), 1);
        save();
        ASSERT_EQ(storedThroughQt(), Text);
        const QString written = storedBytes();
        EXPECT_EQ(readParams(), Text);
        // The save of what was read writes the same bytes.
        setHeader("P", File, readParams());
        save();
        EXPECT_EQ(storedBytes(), written);
        EXPECT_EQ(storedThroughQt(), Text);

        exec("update PROJECTS set PARAMS = " + c.olderBytes);
        EXPECT_EQ(storedThroughQt(), c.olderText);
        EXPECT_EQ(readParams(), c.olderText);
    }
}
