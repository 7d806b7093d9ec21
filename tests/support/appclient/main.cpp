// The program's core as its start makes it (the application object, without the window), as a
// process of its own, for tests that end a run in the middle of its work and look at what the
// next start makes of it. It answers commands read from standard input, one line each:
//
//   seqdir <folder>          the sequence folder: "seqdir"
//   answer <none|keep|take>  how the question about a project whose rows are newer than its
//                            file is answered (none: nobody is asked): "answer <mode>"
//   open <file>              opens a file of the sequence folder: "opened <characteristics>
//                            asked=<n>" or "failed <message>"
//   delete <label>           deletes the open project's characteristic in memory: "deleted"
//   version <value>          the open project's "$VERSION", written at once as an edit is: "done"
//   save [rows]              saves the open project: "saved". With "rows" the program stops
//                            once the save's rows are committed, before its file is written: it
//                            answers "paused" and waits to be killed
//   new <file> <master> [rows]
//                            a new work project from a master, made and saved as the window
//                            makes one: "saved", or "paused" as save does
//   quit
//
// The first line, once the start is done, is "ready".

#include "core/app/tevapp.h"
#include "core/db/tevdatamodule.h"
#include "core/project/tevproject.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>
#include <string>

using namespace tev;

namespace {

void Answer(const std::string &line)
{
    std::cout << line << std::endl;
}

// Stops the program for good: the test kills it.
[[noreturn]] void Pause()
{
    Answer("paused");
    std::string never;
    while (std::getline(std::cin, never)) {
    }
    std::_Exit(3);
}

// Saves the project; with pause, stops at the first statement after the save's rows were
// committed (the save then records the masters its characteristics name).
void Save(TTevApp &app, bool pause)
{
    if (pause)
        app.Data().SetSqlTrace([](const QString &sql) {
            if (sql.contains(QLatin1String("REFPROJECTS")))
                Pause();
        });
    app.Project().Save();
    app.Data().SetSqlTrace({});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: tevora_appclient <executable of the application root>\n";
        return 2;
    }
    TTevApp app(nullptr, QString::fromLocal8Bit(argv[1]));
    TTevProject &project = app.Project();
    TUnsavedAnswer unsavedAnswer = TUnsavedAnswer::NotAsked;
    int asked = 0;
    QObject::connect(&project, &TTevProject::OnUnsavedChanges,
                     [&](const QString &, bool, TUnsavedAnswer *answer) {
                         ++asked;
                         *answer = unsavedAnswer;
                     });
    Answer("ready");

    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString command = words.first();
        try {
            if (command == "quit") {
                break;
            } else if (command == "seqdir" && words.size() == 2) {
                app.SetSEQDir(words[1]);
                Answer("seqdir");
            } else if (command == "answer" && words.size() == 2) {
                unsavedAnswer = words[1] == "keep"   ? TUnsavedAnswer::KeepStored
                                : words[1] == "take" ? TUnsavedAnswer::TakeFile
                                                     : TUnsavedAnswer::NotAsked;
                Answer("answer " + words[1].toStdString());
            } else if (command == "open" && words.size() == 2) {
                asked = 0;
                project.OpenFile(app.SEQDir() + '/' + words[1]);
                Answer("opened " + std::to_string(project.DataSetChars().recordCount()) +
                       " asked=" + std::to_string(asked));
            } else if (command == "delete" && words.size() == 2) {
                MemDataSet &chars = project.DataSetChars();
                if (!chars.locate(QStringLiteral("LABEL"), {words[1]}))
                    throw Error(QStringLiteral("no characteristic ") + words[1]);
                chars.deleteRecord();
                Answer("deleted");
            } else if (command == "version" && words.size() == 2) {
                project.SetVersion(words[1]);
                Answer("done");
            } else if (command == "save" && words.size() <= 2) {
                Save(app, words.value(1) == "rows");
                Answer("saved");
            } else if (command == "new" && (words.size() == 3 || words.size() == 4)) {
                if (!project.New(words[1], words[1], TTevFileType::pftSEQ, words[2], {}, {}))
                    throw Error(QStringLiteral("the database already holds ") + words[1]);
                Save(app, words.value(3) == "rows");
                Answer("saved");
            } else {
                Answer("unknown command: " + line);
            }
        } catch (const std::exception &e) {
            Answer(std::string("failed ") + e.what());
        }
    }
    return 0;
}
