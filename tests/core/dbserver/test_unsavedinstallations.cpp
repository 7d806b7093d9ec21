// Two installations share one database on a real Firebird server and one sequence folder. Each
// keeps its own journal of the projects it wrote ahead of their files, below its own application
// root: what one left when it was killed is settled by its own next start, never taken over or
// asked about by the other.

#include "core/app/tevapp.h"
#include "core/project/tevproject.h"
#include "support/app/appenvironment.h"
#include "support/app/appprocess.h"
#include "support/app/databasebackend.h"
#include "support/app/firebirdserver.h"
#include "support/app/sequencetree.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

using namespace tev;
using namespace tev::test;

namespace {

class UnsavedInstallations : public ::testing::Test
{
protected:
    UnsavedInstallations()
    {
        for (const TempAppRoot *root : {&m_first, &m_second})
            WriteServerConnectionFile(*root, FirebirdServer::shared(), m_database);
        const std::unique_ptr<TTevApp> app = start(m_first);
        EXPECT_TRUE(app->DatabaseConnected());
        app->SetSEQDir(m_tree.root());
        TTevProject &project = app->Project();
        EXPECT_TRUE(project.New(SequenceTree::Line1, "Line 1", TTevFileType::pftSEQ,
                                SequenceTree::Housing, {}, {}));
        project.Save();
        project.Close();
        app->WriteSettings();
    }

    static QString exeName(const TempAppRoot &root) { return root.file("bin/tevora"); }
    static std::unique_ptr<TTevApp> start(const TempAppRoot &root)
    {
        return std::make_unique<TTevApp>(nullptr, exeName(root));
    }
    static QStringList journals(const TempAppRoot &root)
    {
        return QDir(root.file("DB")).entryList({"*.unsaved-*"}, QDir::Files);
    }
    // Opens Line 1 in an installation's next start: the questions asked, each the file's name.
    QStringList openLine1(const TempAppRoot &root, QString *version)
    {
        const std::unique_ptr<TTevApp> app = start(root);
        QStringList asked;
        QObject receiver;
        QObject::connect(&app->Project(), &TTevProject::OnUnsavedChanges, &receiver,
                         [&](const QString &file, bool, TUnsavedAnswer *answer) {
                             asked << file;
                             *answer = TUnsavedAnswer::KeepStored;
                         });
        app->Project().OpenFile(m_tree.file(SequenceTree::Line1));
        *version = app->Project().Version();
        return asked;
    }

    AppEnvironment m_env;
    TempFolder m_dir;
    const QString m_database = m_dir.file("shared/tevora.fdb");
    TempAppRoot m_first;
    TempAppRoot m_second;
    SequenceTree m_tree;
};

} // namespace

TEST_F(UnsavedInstallations, EachSettlesOnlyWhatItLeft)
{
    {
        AppProcess run(exeName(m_first));
        ASSERT_EQ(run.ask("open " + SequenceTree::Line1), "opened 6 asked=0");
        ASSERT_EQ(run.ask("version 9.9"), "done");
        run.kill();
    }
    ASSERT_EQ(journals(m_first).size(), 1);
    QString version;
    EXPECT_EQ(openLine1(m_second, &version), QStringList());
    EXPECT_TRUE(journals(m_second).isEmpty()) << "a clean run leaves none";
    EXPECT_EQ(journals(m_first).size(), 1) << "the other installation's is left alone";
    EXPECT_EQ(openLine1(m_first, &version), QStringList({SequenceTree::Line1}));
    EXPECT_EQ(version, "9.9");
    EXPECT_TRUE(journals(m_first).isEmpty());
}
