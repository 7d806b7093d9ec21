#pragma once

#include "support/app/firebirdtestenv.h"

#include <QProcess>
#include <QString>

namespace tev::test {

// A program of ours on an application root with the embedded database, as a process of its own
// (the program tevora_dbclient): its start opens the database, and so checks and mends it after
// an unclean end. It answers the commands that program knows, line by line; one still running
// when the object goes is ended cleanly.
class DbProgram
{
public:
    // Starts the program and waits until it has the database open.
    explicit DbProgram(const TempAppRoot &root);
    ~DbProgram();
    DbProgram(const DbProgram &) = delete;
    DbProgram &operator=(const DbProgram &) = delete;

    void send(const QString &command);
    // The next line of output; empty when none came within five minutes.
    QString readLine();
    // Ends it the way a crash or kill -9 does; returns what it wrote and was not read yet.
    QString kill();
    // Ends it cleanly; returns what it logged.
    QString quit();

private:
    QProcess m_process;
};

} // namespace tev::test
