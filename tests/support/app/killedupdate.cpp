/*
 * Drives tevora_dbclient as a child process through its stdin protocol: wait for "ready", send one
 * update command, wait for "paused", then kill the client in the middle of the update.
 */
#include "support/app/killedupdate.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace tev::test {

void KillDuringUpdate(const QString &appRoot, const QString &seqRoot, const QString &master,
                      const QString &pause)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(TEVORA_BINARY_DIR "/bin/tevora_dbclient"), {appRoot});
    ASSERT_TRUE(client.waitForReadyRead(120000)) << "the client did not start";
    ASSERT_EQ(client.readLine().trimmed(), "ready");
    client.write(QStringLiteral("update %1 %2 %3\n").arg(seqRoot, master, pause).toUtf8());
    ASSERT_TRUE(client.waitForReadyRead(120000)) << "the client did not answer";
    // A wrong answer is only recorded, so the kill below still runs and no client outlives the
    // test.
    EXPECT_EQ(client.readLine().trimmed(), "paused");
    client.kill();
    ASSERT_TRUE(client.waitForFinished(120000));
}

} // namespace tev::test
