/*
 * Drives the database client program as a child process over its standard input and output. The
 * constructor starts it on the root and waits for its "ready" line. send writes one line and
 * flushes it, and readLine waits for a whole line. kill or quit ends it, and the destructor quits
 * one still running.
 */
#include "dbprogram.h"

#include <gtest/gtest.h>

namespace tev::test {

namespace {

const QString kDbClient = QStringLiteral(TEVORA_BINARY_DIR "/bin/tevora_dbclient");
// Five minutes, in milliseconds; it bounds every wait on the process.
constexpr int WaitMs = 300000;

} // namespace

DbProgram::DbProgram(const TempAppRoot &root)
{
    m_process.start(kDbClient, {root.path()});
    EXPECT_TRUE(m_process.waitForReadyRead(WaitMs))
        << m_process.readAllStandardError().toStdString();
    EXPECT_EQ(readLine(), "ready");
}

DbProgram::~DbProgram()
{
    if (m_process.state() != QProcess::NotRunning)
        quit();
}

void DbProgram::send(const QString &command)
{
    m_process.write((command + QLatin1Char('\n')).toUtf8());
    // Written now: without an event loop it would wait for the next wait on the process.
    EXPECT_TRUE(m_process.waitForBytesWritten(WaitMs));
}

QString DbProgram::readLine()
{
    // Waits until a whole line is buffered or a wait runs out; after a timeout it returns whatever
    // partial text is there, trimmed.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(WaitMs)) {
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QString DbProgram::kill()
{
    m_process.kill();
    EXPECT_TRUE(m_process.waitForFinished(WaitMs));
    return QString::fromUtf8(m_process.readAllStandardOutput());
}

QString DbProgram::quit()
{
    send(QStringLiteral("quit"));
    EXPECT_TRUE(m_process.waitForFinished(WaitMs));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

} // namespace tev::test
