// Delete of a project that another user saved after it was opened here: the owner is asked as
// for a save; nobody asked (a script) gets the error, "No" deletes nothing, "Yes" deletes.

#include "core/project/storedstamp.h"
#include "lifecyclefixture.h"

#include <QFile>

using namespace tev;
using namespace tev::test;

namespace {

const QString Work = QStringLiteral("Work/W1.seq");

class StaleDelete : public LifecycleTest
{
protected:
    StaleDelete()
    {
        createWork(Work, "W1", {SequenceTree::Housing});
        m_project.Close();
        m_project.OpenFile(m_tree.file(Work));
        EXPECT_TRUE(m_project.ExistsInDatabase());
        QObject::connect(&m_project, &TTevProject::OnStaleWrite,
                         [this](TStaleAnswer *answer, TStaleWrite what) {
                             m_asked << what;
                             *answer = m_answer;
                         });
    }

    // Another user saves the project: their write renews its stamp.
    void anotherUserSaves()
    {
        exec("update PROJECTS set PROJECTNAME = 'theirs' where FILENAME = '" + Work + "'");
    }
    // What is stored of the project: its name, rows and references.
    QStringList stored() const
    {
        return column("select PROJECTNAME from PROJECTS") + storedRows(Work) +
               column("select REF_FILENAME from REFPROJECTS");
    }

    TStaleAnswer m_answer = TStaleAnswer::NotAsked;
    QList<TStaleWrite> m_asked;
};

} // namespace

TEST_F(StaleDelete, AfterAnotherUsersSaveOnlyYesDeletes)
{
    struct Case
    {
        const char *name;
        TStaleAnswer answer;
        bool deleted;
        bool declined; // of the error when nothing was deleted
    };
    const Case cases[] = {
        {"nobody asked (a script)", TStaleAnswer::NotAsked, false, false},
        {"No", TStaleAnswer::Keep, false, true},
        {"Yes", TStaleAnswer::Overwrite, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        anotherUserSaves();
        const QStringList theirs = stored();
        const QByteArray file = readBytes(m_tree.file(Work));
        m_asked.clear();
        m_answer = c.answer;
        try {
            m_project.Delete(true);
            EXPECT_TRUE(c.deleted) << "no error";
        } catch (const StaleWriteError &e) {
            EXPECT_FALSE(c.deleted);
            EXPECT_EQ(e.declined(), c.declined);
            EXPECT_TRUE(e.message().contains("not deleted")) << e.message().toStdString();
        }
        EXPECT_EQ(m_asked, QList<TStaleWrite>({TStaleWrite::Delete}));
        if (c.deleted) {
            EXPECT_TRUE(m_project.Empty());
            EXPECT_EQ(count("select count(*) from PROJECTS"), 0);
            EXPECT_EQ(count("select count(*) from CHARACTERISTICS"), 0);
            EXPECT_EQ(count("select count(*) from REFPROJECTS"), 0);
            EXPECT_FALSE(QFile::exists(m_tree.file(Work)));
        } else {
            // Nothing deleted: the rows, the file and the open project stay as they were.
            EXPECT_EQ(stored(), theirs);
            EXPECT_EQ(readBytes(m_tree.file(Work)), file);
            EXPECT_EQ(m_project.RelativeFileName(), Work);
            EXPECT_TRUE(m_project.ExistsInDatabase());
        }
    }
}

TEST_F(StaleDelete, WithoutAnotherSaveNobodyIsAsked)
{
    m_project.SetVersion("3.0"); // this client's own write
    m_project.Delete(false);
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(count("select count(*) from PROJECTS"), 0);
    EXPECT_TRUE(QFile::exists(m_tree.file(Work)));
}

TEST_F(StaleDelete, AfterAnotherUsersDeleteNobodyIsAskedAndTheFileGoes)
{
    const QString project = "(select PROJECTID from PROJECTS where FILENAME = '" + Work + "')";
    exec("delete from CHARACTERISTICS where PROJECTID = " + project);
    exec("delete from REFPROJECTS where PROJECTID = " + project);
    exec("delete from PROJECTS where FILENAME = '" + Work + "'");
    const TFileReport report = m_project.Delete(true);
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_TRUE(m_project.Empty());
    EXPECT_EQ(count("select count(*) from PROJECTS"), 0);
    EXPECT_FALSE(QFile::exists(m_tree.file(Work)));
    EXPECT_EQ(report.Copied.size(), 1);
}
