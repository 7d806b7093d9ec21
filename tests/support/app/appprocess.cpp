/*
 * Runs tevora_appclient as a child process for a test: it waits for its "ready" line, sends
 * commands one line at a time and reads one trimmed answer line for each, and can kill it. If the
 * child is still running when the object is destroyed, it is sent "quit" and killed only if it
 * does not finish in time.
 */
#include "support/app/appprocess.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace tev::test {

namespace {

constexpr int WaitMs = 120000;

// Waits at most one second at a time so that a child that has exited is noticed quickly; returns
// an empty string on timeout or exit.
QString ReadLine(QProcess &process)
{
    QDeadlineTimer deadline(WaitMs);
    while (!process.canReadLine()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

AppProcess::AppProcess(const QString &exeName)
{
    // The child's error output goes to the test's own, so only standard output carries answers.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TEVORA_BINARY_DIR "/bin/tevora_appclient"), {exeName});
    EXPECT_TRUE(m_process.waitForStarted(WaitMs)) << m_process.errorString().toStdString();
    EXPECT_EQ(ReadLine(m_process).toStdString(), "ready");
}

AppProcess::~AppProcess()
{
    // Returns early after kill(), since a finished child cannot take a quit.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(WaitMs)) {
        m_process.kill();
        m_process.waitForFinished(WaitMs);
    }
}

QString AppProcess::ask(const QString &command)
{
    m_process.write(command.toUtf8() + '\n');
    m_process.waitForBytesWritten(WaitMs);
    return ReadLine(m_process);
}

void AppProcess::kill()
{
    m_process.kill();
    EXPECT_TRUE(m_process.waitForFinished(WaitMs));
}

} // namespace tev::test
