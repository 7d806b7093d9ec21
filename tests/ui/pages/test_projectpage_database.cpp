// The project page on a work project in the embedded database: every header value goes from its
// control through the project into the database and, with the save, into the file.

#include "pagesfixture.h"

#include "core/lib/qstringprinter.h"
#include "core/project/changestate.h"
#include "ui/kit/speedbutton.h"
#include "ui/pages/radiogroup.h"
#include "ui/pickers/pickers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <functional>

using namespace tev;
using namespace tev::test;

namespace {

// These tests drive the project page of an open work project the way a user does: they click its
// buttons with scripted dialog and picker answers, and press keys in its combos and edits. They
// then check the project, its row in PROJECTS and the saved file. ProjectInDatabase opens the
// project and provides lookup and file helpers, and every other fixture derives from it;
// HeaderRoundTrip adds the user actions that each case's change function calls. Each header case
// is checked in the database right after the change, in the file after Save, and in the project
// after closing and reopening it.
class ProjectInDatabase : public PagesFixture
{
protected:
    // openWork runs before show, so the page first appears with the project's values. The chars
    // page is hidden here, and the one test that needs it shows it again. processEvents lets the
    // show and hide settle before any control is touched.
    void SetUp() override
    {
        openWork();
        window->show();
        charsPage->hide();
        QApplication::processEvents();
    }

    // The project's header as the database holds it.
    QString storedHeader() const
    {
        // The row is found by the project's relative file name. value(0) gives an empty string
        // when no row matches, so a missing row compares as an empty header instead of failing
        // inside the helper.
        return query(QStringLiteral("select PARAMS from PROJECTS where FILENAME = '%1'")
                         .arg(project().RelativeFileName()))
            .value(0);
    }

public:
    // Controls are looked up by object name under projectPage only, so a same-named widget
    // elsewhere in the window is never picked.
    template <typename T> T *control(const char *name) { return child<T>(projectPage, name); }

    // Radio buttons are matched by their visible text. When none has it, a non-fatal failure
    // naming the text is recorded and nullptr is returned, so the test is marked failed whatever
    // the caller does next.
    QRadioButton *radio(const QString &text)
    {
        for (QRadioButton *button : projectPage->findChildren<QRadioButton *>())
            if (button->text() == text)
                return button;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // Missing parent folders are created first, because opening a QFile for writing does not
    // create directories. A failed open ends only this helper, as ASSERT_TRUE returns from the
    // void function, and the calling test continues.
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString name = tree->file(relative);
        QDir().mkpath(QFileInfo(name).path());
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// The page must show the header as loaded, with all controls enabled for a work project.
// Refreshing it must not count as an edit: the change state stays 0 and neither the stored header
// nor the file bytes differ afterwards.
TEST_F(ProjectInDatabase, ShowsTheHeaderAndRefreshingWritesNothing)
{
    EXPECT_EQ(control<QLineEdit>("EditProjectName")->text(), QStringLiteral("W1"));
    EXPECT_EQ(control<QLineEdit>("EditPRJVersion")->text(), QStringLiteral("2.1"));
    EXPECT_EQ(control<QComboBox>("ComboPRJUnit")->currentText(), QStringLiteral("mm"));
    EXPECT_EQ(control<QComboBox>("ComboPRJDecimals")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(control<TRadioGroup>("RadioPRJLimits")->ItemIndex(), 1);
    EXPECT_EQ(control<QLineEdit>("EditPRJFormatFile")->text(), QStringLiteral("HOUSING.FMT"));
    // The object name in the failure message tells which widget was disabled.
    for (QWidget *w : projectPage->findChildren<QWidget *>())
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    const QString header = storedHeader();
    const QByteArray file = fileBytes();
    projectPage->UpdateProjectPage();
    refresh();
    EXPECT_EQ(project().ChangeState(), 0u);
    EXPECT_EQ(storedHeader(), header);
    EXPECT_EQ(fileBytes(), file);
}

// One header value changed through its control, as a user changes it.
class HeaderRoundTrip;

// One parameter for HeaderRoundTrip. name becomes the test's suffix, change performs the user's
// action through the fixture's helpers, and line is the "$KEY value" form that the file holds.
struct HeaderCase
{
    const char *name;
    std::function<void(HeaderRoundTrip &)> change;
    const char *line; // the header line the file and the database then hold
};

// The helpers are public so that the case lambdas, which receive the fixture by reference, can
// call them.
class HeaderRoundTrip : public ProjectInDatabase, public ::testing::WithParamInterface<HeaderCase>
{
public:
    // The answer text is given to the page's input prompt. Exactly one prompt must appear, so a
    // button that asks twice or not at all fails the case.
    void input(const char *button, const QString &text)
    {
        DialogAnswers answers(text);
        control<SpeedButton>(button)->click();
        EXPECT_EQ(answers.prompts.size(), 1);
    }
    // A Down key press moves the combo one item as a user would, instead of setting the index in
    // code. ComboPRJDecimals starts at "2", and one step down gives the "$NDECIMALS 3" case.
    void comboDown(const char *name)
    {
        auto *combo = control<QComboBox>(name);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
    }
    // The Units combo starts at "mm", and one step up gives the "$UNITS 0" case.
    void comboUp(const char *name)
    {
        auto *combo = control<QComboBox>(name);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up);
    }
    // The guard answers the next open request with the one absolute path of relative in the tree.
    // It also checks that the request is an Open that starts in the Work folder. The accepted pick
    // must raise no message; any message that does appear is joined into the failure text.
    void pick(const char *button, const QString &relative)
    {
        PickerAnswerGuard picker([&](const PickerRequest &request) {
            EXPECT_EQ(request.kind, PickerRequest::Open);
            // The open sequence's folder, or the proposed file in it.
            EXPECT_TRUE(request.folder.startsWith(tree->file(QStringLiteral("Work"))))
                << request.folder.toStdString();
            return QStringList({tree->file(relative)});
        });
        DialogAnswers answers;
        control<SpeedButton>(button)->click();
        EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join('|').toStdString();
    }
    // Whether the database holds the header line of a case ("$KEY value").
    bool inDatabase(const QString &line) const
    {
        // The project's name has a column of its own; the header is held as "$KEY=value" lines.
        if (line.startsWith(QLatin1String("$PROJECTNAME ")))
            return query(QStringLiteral("select PROJECTNAME from PROJECTS where FILENAME = "
                                        "'Work/W1.seq'"))
                       .value(0) == line.mid(13);
        // For every other key, the first space becomes '=': "$VERSION 3.2b" is looked for as
        // "$VERSION=3.2b" anywhere in the stored header.
        return storedHeader().contains(
            QString(line).replace(line.indexOf(QLatin1Char(' ')), 1, QLatin1Char('=')));
    }
};

// Each case is followed through every stage: the HeaderChange bit and the database row right after
// the change, then the file after Save, then the project as reopened from the database and the
// file.
TEST_P(HeaderRoundTrip, ReachesTheDatabaseAndTheFileAfterSave)
{
    const HeaderCase &c = GetParam();
    const QString line = QString::fromUtf8(c.line);
    // The "$KEY=value" form is kept for comparing with Header() after reopening.
    const QString stored =
        QString(line).replace(line.indexOf(QLatin1Char(' ')), 1, QLatin1Char('='));
    // "$PROJECTNAME " is 13 characters long, so line.mid(13) is the bare name, for example "Pump
    // 2".
    const bool name = line.startsWith(QLatin1String("$PROJECTNAME "));
    // The line must not be in the file before the change; otherwise the later check in the file
    // would pass without any write.
    ASSERT_FALSE(fileBytes().contains(line.toLatin1()));
    c.change(*this);
    // Lets anything the change queued run before the change state and the database are read.
    QApplication::processEvents();
    EXPECT_TRUE(project().ChangeState() & ChangeStateBits::HeaderChange) << project().ChangeState();
    EXPECT_TRUE(inDatabase(line)) << storedHeader().toStdString();
    project().Save();
    EXPECT_EQ(project().ChangeState(), 0u);
    // Each header line ends in CRLF. For LongDesc, the typed newline appears in the file as the
    // literal characters backslash-r backslash-n.
    EXPECT_TRUE(fileBytes().contains(line.toLatin1() + "\r\n")) << fileBytes().toStdString();
    EXPECT_TRUE(inDatabase(line));
    // Opened again from the database and the file, the project has the value.
    project().Close();
    charsPage->ClearRecentCharImage();
    project().OpenFile(tree->file(QStringLiteral("Work/W1.seq")));
    // This must hold, or the reopened values would not come from the database record at all.
    ASSERT_TRUE(project().ExistsInDatabase());
    refresh();
    // The name is compared through ProjectName, since it lives in its own column and not in the
    // header text.
    if (name)
        EXPECT_EQ(project().ProjectName(), line.mid(13));
    else
        EXPECT_TRUE(project().Header().contains(stored)) << project().Header().toStdString();
}

// A change made while HeaderChange is already set must still write the database at once, and not
// be skipped because the bit was set before.
TEST_P(HeaderRoundTrip, ReachesTheDatabaseAtOnceWhenTheHeaderIsMarkedChangedAlready)
{
    const QString line = QString::fromUtf8(GetParam().line);
    project().SetChangeState(project().ChangeState() | ChangeStateBits::HeaderChange);
    // Setting the bit alone must not have written the value.
    ASSERT_FALSE(inDatabase(line));
    GetParam().change(*this);
    QApplication::processEvents();
    EXPECT_TRUE(inDatabase(line)) << storedHeader().toStdString();
}

// Each case's name becomes its test name. Limits starts at index 1 (checked in the first test), so
// clicking "Absolute" is a real change to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRoundTrip,
    ::testing::Values(
        HeaderCase{"ProjectName",
                   [](HeaderRoundTrip &t) { t.input("BtnPRJProjectName", "Pump 2"); },
                   "$PROJECTNAME Pump 2"},
        HeaderCase{"Version", [](HeaderRoundTrip &t) { t.input("BtnPRJVersion", "3.2b"); },
                   "$VERSION 3.2b"},
        HeaderCase{"ShortDesc",
                   [](HeaderRoundTrip &t) { t.input("BtnPRJShortDesc", "Cover side"); },
                   "$SHORTDESC Cover side"},
        HeaderCase{"LongDesc",
                   [](HeaderRoundTrip &t) { t.input("BtnPRJLongDesc", "First line\nSecond line"); },
                   "$LONGDESC First line\\r\\nSecond line"},
        HeaderCase{"Units", [](HeaderRoundTrip &t) { t.comboUp("ComboPRJUnit"); }, "$UNITS 0"},
        HeaderCase{"Decimals", [](HeaderRoundTrip &t) { t.comboDown("ComboPRJDecimals"); },
                   "$NDECIMALS 3"},
        HeaderCase{"Limits", [](HeaderRoundTrip &t) { t.radio("Absolute")->click(); }, "$LIMITS 0"},
        HeaderCase{
            "RoutineChanges",
            [](HeaderRoundTrip &t) { t.control<QCheckBox>("ChkPRJRoutineChanges")->click(); },
            "$TYPE 1"},
        HeaderCase{"LogProfiles",
                   [](HeaderRoundTrip &t) { t.control<QCheckBox>("ChkPRJLogProfile")->click(); },
                   "$LOGPROFILES 1"},
        HeaderCase{"FormatFile",
                   [](HeaderRoundTrip &t) { t.pick("BtnPRJFormatFile", "Masters/SHAFT.fmt"); },
                   "$FORMAT SHAFT.fmt"},
        HeaderCase{"UserFields",
                   [](HeaderRoundTrip &t) {
                       // The picked list file must exist with content before it can be picked from
                       // the Work folder.
                       t.write(QStringLiteral("Work/LINE.UIF"), "FIELD1\r\n");
                       t.pick("BtnPRJUserFields", "Work/LINE.UIF");
                   },
                   "$PICKLIST LINE.UIF"},
        HeaderCase{"CoverPicked",
                   [](HeaderRoundTrip &t) { t.pick("BtnPRJCoverImage", "Masters/cover.png"); },
                   "$COVERLABEL cover.png"},
        HeaderCase{"CoverTyped",
                   [](HeaderRoundTrip &t) {
                       // selectAll makes the typed text replace the current cover name, and moving
                       // focus to another edit ends the edit so that the page takes the value.
                       auto *edit = t.control<QLineEdit>("EditPRJCoverImage");
                       edit->setFocus();
                       edit->selectAll();
                       QTest::keyClicks(edit, "face.kelb");
                       t.control<QWidget>("EditPRJVersion")->setFocus();
                   },
                   "$COVERLABEL face.kelb"}),
    [](const auto &info) { return std::string(info.param.name); });

// limit is the number of characters the prompt behind button keeps.
struct LimitCase
{
    const char *name;
    const char *button;
    int limit;
};

class InputLimits : public ProjectInDatabase, public ::testing::WithParamInterface<LimitCase>
{
};

// The scripted answer is five characters longer than the limit. The one typed entry must come out
// cut to exactly limit characters; for Version, 30 'x' leave 25.
TEST_P(InputLimits, TypingStopsAtTheLimit)
{
    const LimitCase &c = GetParam();
    DialogAnswers answers(QString(c.limit + 5, QLatin1Char('x')));
    answers.typeInput();
    child<SpeedButton>(projectPage, c.button)->click();
    ASSERT_EQ(answers.typed.size(), 1);
    EXPECT_EQ(answers.typed.first(), QString(c.limit, QLatin1Char('x')));
}

INSTANTIATE_TEST_SUITE_P(Cases, InputLimits,
                         ::testing::Values(LimitCase{"ProjectName", "BtnPRJProjectName", 100},
                                           LimitCase{"Version", "BtnPRJVersion", 25},
                                           LimitCase{"ShortDesc", "BtnPRJShortDesc", 100},
                                           LimitCase{"LongDesc", "BtnPRJLongDesc", 400}),
                         [](const auto &info) { return std::string(info.param.name); });

// A name of exactly 100 characters, the input limit, must arrive whole in the project, the edit
// and the PROJECTNAME column.
TEST_F(ProjectInDatabase, AProjectNameOfTheLimitIsKept)
{
    const QString name(100, QLatin1Char('N'));
    DialogAnswers answers(name);
    answers.typeInput();
    child<SpeedButton>(projectPage, "BtnPRJProjectName")->click();
    EXPECT_EQ(project().ProjectName(), name);
    EXPECT_EQ(control<QLineEdit>("EditProjectName")->text(), name);
    EXPECT_EQ(query("select PROJECTNAME from PROJECTS where FILENAME = 'Work/W1.seq'"),
              QStringList({name}));
}

// DialogAnswers without text cancels each input prompt, so four buttons must raise four prompts.
// An empty picker answer cancels each file pick. After all seven buttons, neither the change state
// nor the stored header may differ.
TEST_F(ProjectInDatabase, CancelledInputChangesNothing)
{
    const QString header = storedHeader();
    DialogAnswers cancel;
    for (const char *button :
         {"BtnPRJProjectName", "BtnPRJVersion", "BtnPRJShortDesc", "BtnPRJLongDesc"})
        child<SpeedButton>(projectPage, button)->click();
    EXPECT_EQ(cancel.prompts.size(), 4);
    PickerAnswerGuard none([](const PickerRequest &) { return QStringList(); });
    for (const char *button : {"BtnPRJFormatFile", "BtnPRJUserFields", "BtnPRJCoverImage"})
        child<SpeedButton>(projectPage, button)->click();
    EXPECT_EQ(project().ChangeState(), 0u);
    EXPECT_EQ(storedHeader(), header);
}

// A picked file the project cannot take: a message, and nothing changes.
struct RefusedFile
{
    // message is compared as a prefix, after each '\r' in it has been turned into '\n'.
    const char *name;
    const char *button;
    const char *picked;
    const char *message;
};

class RefusedFiles : public ProjectInDatabase, public ::testing::WithParamInterface<RefusedFile>
{
};

// Long name.fmt breaks the 8.3 rule, and Other/HOUSING.FMT has the name of the project's format
// file but other contents. Each refused pick must raise exactly one message and leave the header,
// the change state, the format field and the Work folder as they were.
TEST_P(RefusedFiles, LeaveTheHeaderAlone)
{
    const RefusedFile &c = GetParam();
    write(QStringLiteral("Masters/Long name.fmt"), "format");
    write(QStringLiteral("Other/HOUSING.FMT"), "another format");
    const QString header = storedHeader();
    PickerAnswerGuard picker(
        [&](const PickerRequest &) { return QStringList({tree->file(QLatin1String(c.picked))}); });
    DialogAnswers answers;
    child<SpeedButton>(projectPage, c.button)->click();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().startsWith(
        QString::fromUtf8(c.message).replace(QLatin1Char('\r'), QLatin1Char('\n'))))
        << answers.messages.first().toStdString();
    EXPECT_EQ(storedHeader(), header);
    EXPECT_EQ(project().ChangeState(), 0u);
    // Even the cover case must leave the format file's edit unchanged.
    EXPECT_EQ(control<QLineEdit>("EditPRJFormatFile")->text(), QStringLiteral("HOUSING.FMT"));
    // A refused pick must not have copied the file into the project folder.
    EXPECT_FALSE(QFile::exists(tree->file(QStringLiteral("Work/Long name.fmt"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFiles,
    ::testing::Values(
        RefusedFile{"NotEightThree", "BtnPRJFormatFile", "Masters/Long name.fmt",
                    "Invalid file name.\r\rFilename must comply with DOS 8.3 convention."},
        RefusedFile{"DifferentFileOfTheName", "BtnPRJFormatFile", "Other/HOUSING.FMT",
                    "The project folder already holds a different file named \"HOUSING.FMT\""},
        RefusedFile{"CoverOfAnotherPicture", "BtnPRJCoverImage", "Other/HOUSING.FMT",
                    "The project folder already holds a different file named \"HOUSING.FMT\""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectInDatabase, TheSameFileFromElsewhereIsTakenWithoutACopy)
{
    // The project folder holds a file of that name with the same contents.
    write(QStringLiteral("Work/LINE.UIF"), "FIELD1\r\n");
    // A same-named file with identical contents elsewhere counts as the same file, so no message
    // is raised and the picklist is set to the bare name.
    write(QStringLiteral("Other/LINE.UIF"), "FIELD1\r\n");
    PickerAnswerGuard picker([&](const PickerRequest &) {
        return QStringList({tree->file(QStringLiteral("Other/LINE.UIF"))});
    });
    DialogAnswers answers;
    control<SpeedButton>("BtnPRJUserFields")->click();
    EXPECT_TRUE(answers.messages.isEmpty());
    EXPECT_EQ(project().Picklist(), QStringLiteral("LINE.UIF"));
    EXPECT_EQ(control<QLineEdit>("EditPRJUserFields")->text(), QStringLiteral("LINE.UIF"));
}

// accepted tells whether the typed cover name is taken or refused with the 8.3 message.
struct TypedCover
{
    const char *name;
    const char *typed;
    bool accepted;
};

class TypedCoverName : public ProjectInDatabase, public ::testing::WithParamInterface<TypedCover>
{
};

// Only a bare file name is taken, and it need not exist ("later.png"). A path or ".." raises the
// 8.3 message, and both the project's image name and the edit keep the old value.
TEST_P(TypedCoverName, BareNamesOnly)
{
    const TypedCover &c = GetParam();
    auto *edit = control<QLineEdit>("EditPRJCoverImage");
    const QString before = project().ImageFileName();
    DialogAnswers answers;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    control<QWidget>("EditPRJVersion")->setFocus();
    QApplication::processEvents();
    if (c.accepted) {
        EXPECT_TRUE(answers.messages.isEmpty());
        EXPECT_EQ(project().ImageFileName(), QString::fromUtf8(c.typed));
    } else {
        EXPECT_EQ(answers.messages,
                  QStringList({QStringLiteral("Invalid file name.\n\nFilename must comply with DOS "
                                              "8.3 convention.")}));
        EXPECT_EQ(project().ImageFileName(), before);
        EXPECT_EQ(edit->text(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedCoverName,
                         ::testing::Values(TypedCover{"Bare", "bore.png", true},
                                           TypedCover{"Missing", "later.png", true},
                                           TypedCover{"Parent", "../cover.png", false},
                                           TypedCover{"Folder", "Masters/cover.png", false},
                                           TypedCover{"Dots", "..", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A point placed in the preview leaves an unsaved change to IMAGEX. A header change then first
// asks "Save changes?": Cancel keeps both the header and the pending point, while No discards the
// point and lets the header change reach the database.
TEST_F(ProjectInDatabase, AHeaderChangeSettlesTheEditorsLogFirst)
{
    charsPage->show();
    gotoLabel(QStringLiteral("H1"));
    preview->Execute();
    preview->resize(610, 450);
    QApplication::processEvents();
    preview->BulletBtnClick();
    const QString before =
        project().DataSetChars().fieldByName(QStringLiteral("IMAGEX")).asString();
    preview->PlacePointAt({100, 150});
    // Without a real change to IMAGEX, the question about saving would never be asked.
    ASSERT_NE(project().DataSetChars().fieldByName(QStringLiteral("IMAGEX")).asString(), before);

    // Cancelled: the header stays, the log too.
    {
        DialogAnswers answers(QStringLiteral("4.0"));
        answers.answerMessages({mrCancel});
        control<SpeedButton>("BtnPRJVersion")->click();
        EXPECT_EQ(answers.messages, QStringList({QStringLiteral("Save changes?")}));
        EXPECT_EQ(project().Version(), QStringLiteral("2.1"));
        // The pending point change is still held after the cancel.
        EXPECT_GT(project().DataSetChars().changeCount(), 0);
    }
    // No: the points go back, then the header changes and reaches the database.
    {
        DialogAnswers answers(QStringLiteral("4.0"));
        answers.answerMessages({mrNo});
        control<SpeedButton>("BtnPRJVersion")->click();
        EXPECT_EQ(project().Version(), QStringLiteral("4.0"));
        EXPECT_EQ(project().DataSetChars().fieldByName(QStringLiteral("IMAGEX")).asString(),
                  before);
        // The stored IMAGEX is the old value as well, so the discarded point never reached the
        // database.
        EXPECT_EQ(stored("IMAGEX").value(0), before);
        EXPECT_TRUE(storedHeader().contains(QStringLiteral("$VERSION=4.0")));
    }
    // With nothing left pending, closing the preview must not ask anything.
    DialogAnswers none;
    preview->close();
    EXPECT_TRUE(none.messages.isEmpty());
}

} // namespace
