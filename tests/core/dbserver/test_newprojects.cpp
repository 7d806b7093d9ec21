// Two clients as processes of their own create new work projects at the same moment on a real
// Firebird server, as the window's New does (from a master or without one, then saved): every
// save succeeds, every project has an id of its own, and a project that both create is stored
// once.

#include "core/db/tevdatamodule.h"
#include "dbclientprocess.h"
#include "support/app/databasebackend.h"
#include "support/app/firebirdserver.h"
#include "support/app/sequencetree.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::test;

namespace {

constexpr int PerClient = 20;

// The parameter is the master the projects are made from; empty for none.
class NewProjects : public ::testing::TestWithParam<QString>
{
protected:
    NewProjects()
    {
        WriteServerConnectionFile(m_root, FirebirdServer::shared(), m_database);
        m_data = std::make_unique<TTevDataModule>(m_root.path());
        EXPECT_TRUE(m_data->Connected());
        m_data->UpgradeDatabase(TProductVersion{1, 0, 0, 0});
    }

    QString createCommand(const QString &prefix) const
    {
        QString command = QString("create %1 %2 %3").arg(m_seq.root(), prefix).arg(PerClient);
        if (!GetParam().isEmpty())
            command += " master=" + GetParam();
        return command;
    }
    // Every line of the client up to its "done" line, which comes last.
    static QStringList answers(DbClientProcess &client)
    {
        QStringList lines;
        do
            lines << client.readLine();
        while (!lines.last().isEmpty() && !lines.last().startsWith("done"));
        return lines;
    }
    QStringList column(const QString &sql) const
    {
        QSqlQuery q(m_data->Database()->database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    TempFolder m_dir;
    const QString m_database = m_dir.file("DB/New.fdb");
    SequenceTree m_seq;
    TempAppRoot m_root;
    std::unique_ptr<TTevDataModule> m_data;
};

} // namespace

TEST_P(NewProjects, TwoClientsCreatingAtOnceSaveEveryProjectWithAnIdOfItsOwn)
{
    DbClientProcess a(FirebirdServer::shared(), m_database);
    DbClientProcess b(FirebirdServer::shared(), m_database);
    a.send(createCommand("Work/A"));
    b.send(createCommand("Work/B"));
    const QString done = QString("done runs=%1 saved=%1 ").arg(PerClient);
    for (const QStringList &lines : {answers(a), answers(b)}) {
        EXPECT_EQ(lines.filter(" saved ").size(), PerClient) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.last().startsWith(done)) << lines.last().toStdString();
    }
    EXPECT_EQ(column("select count(distinct PROJECTID) || ':' || count(distinct FILENAME) || ':' "
                     "|| count(*) from PROJECTS"),
              QStringList({QString("%1:%1:%1").arg(2 * PerClient)}));
    if (GetParam().isEmpty())
        return;
    // Each project has its own rows and reference: none went to another project's id.
    EXPECT_EQ(column("select count(distinct PROJECTID) from CHARACTERISTICS"),
              QStringList({QString::number(2 * PerClient)}));
    EXPECT_EQ(column("select count(distinct PROJECTID) from REFPROJECTS where REF_FILENAME = '" +
                     GetParam() + "'"),
              QStringList({QString::number(2 * PerClient)}));
}

TEST_P(NewProjects, TwoClientsCreatingTheSameProjectsAtOnceStoreEachOnce)
{
    DbClientProcess a(FirebirdServer::shared(), m_database);
    DbClientProcess b(FirebirdServer::shared(), m_database);
    a.send(createCommand("Work/Same"));
    b.send(createCommand("Work/Same"));
    // Each project is one client's: the other finds it made ("exists"), never a failure.
    int saved = 0;
    for (const QStringList &lines : {answers(a), answers(b)}) {
        EXPECT_TRUE(lines.filter(" failed ").isEmpty()) << lines.join('\n').toStdString();
        saved += int(lines.filter(" saved ").size());
    }
    EXPECT_EQ(saved, PerClient);
    EXPECT_EQ(column("select count(distinct FILENAME) || ':' || count(*) from PROJECTS"),
              QStringList({QString("%1:%1").arg(PerClient)}));
}

INSTANTIATE_TEST_SUITE_P(Masters, NewProjects, ::testing::Values(QString(), SequenceTree::Housing),
                         [](const auto &info) {
                             return std::string(info.param.isEmpty() ? "WithoutMaster"
                                                                     : "FromAMaster");
                         });
