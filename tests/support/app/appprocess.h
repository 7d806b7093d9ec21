#pragma once

#include <QProcess>
#include <QString>

namespace tev::test {

// The program's core as its start makes it, as a process of its own (the program
// tevora_appclient) on an application root: it answers that program's commands line by line, and
// may be killed in the middle of its work, as a crash or kill -9 ends the program. One still
// running when the object goes is ended cleanly.
class AppProcess
{
public:
    // Starts the program with the application root's executable and waits until its start is
    // done.
    explicit AppProcess(const QString &exeName);
    ~AppProcess();
    AppProcess(const AppProcess &) = delete;
    AppProcess &operator=(const AppProcess &) = delete;

    // The command's one answer; empty when none came within two minutes.
    QString ask(const QString &command);
    void kill();

private:
    QProcess m_process;
};

} // namespace tev::test
