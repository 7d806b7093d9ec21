// The window's start after Tevora ended with its embedded database open tells in a message box
// what the check of the file found, what the repair changed and where the copy of the file as
// it was found lies; a start after a clean end shows nothing, even when the file is damaged.

#include "mainwindowfixture.h"

#include "core/db/embeddedusemarker.h"
#include "support/app/databasedamage.h"

namespace tev::test {
namespace {

class DatabaseRepair : public MainWindowTest
{
protected:
    QString database() const { return m_env.file(QStringLiteral("DB/Tevora.fdb")); }

    // Starts the window and closes it again; the texts of the message boxes it showed.
    QStringList startAndStop()
    {
        DialogAnswers answers;
        start();
        stop();
        return answers.texts();
    }
};

TEST_F(DatabaseRepair, TheStartAfterAnUncleanEndTellsWhatTheRepairFoundAndChanged)
{
    EXPECT_EQ(startAndStop(), QStringList());
    ASSERT_NO_FATAL_FAILURE(MarkAUsedPageFree(database()));
    EXPECT_EQ(startAndStop(), QStringList()) << "the database was closed when Tevora ended";

    {
        // What a kill leaves (a real kill: EmbeddedUse tests).
        QFile marker(EmbeddedUseMarker::markerFile(database()));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("open\n");
    }
    const QStringList texts = startAndStop();
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    const QStringList copies = QDir(m_env.file("DB")).entryList({"Tevora-before-repair-*.fdb"});
    ASSERT_EQ(copies.size(), 1);
    for (const QString &told :
         {QString("Tevora did not close the database \"%1\"").arg(database()),
          QString("Found: 1 error and 1 warning.\n  Number of database page errors : 1"),
          QString("the database is now valid."),
          QString("Rows per table, before and after the repair:"),
          QString("PROJECTS: 0 before, 0 after"),
          QString("A copy of the database as it was found is kept in \"%1\".")
              .arg(m_env.file("DB/" + copies.first()))})
        EXPECT_TRUE(texts.first().contains(told)) << told.toStdString() << "\n"
                                                  << texts.first().toStdString();

    EXPECT_EQ(startAndStop(), QStringList()) << "told once";
}

} // namespace
} // namespace tev::test
