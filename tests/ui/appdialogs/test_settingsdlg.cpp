/*
 * Tests the settings dialog by running it through ExecuteSettingsDlg with a Drive that performs a
 * test's action on the open dialog and answers every message box it raises. The Settings fixture
 * records each box's caption and text, answers it with m_boxAnswer and keeps whether the dialog
 * was left open. Tests check the layout, how fields are loaded from the settings and the live
 * connection, and what OK writes back and applies. They also check that Cancel restores the
 * language, that pickers are routed through PickerAnswerGuard, and that typed values are
 * validated. Table-driven suites derive from Settings and add a parameter struct per table.
 */
#include "appfixture.h"
#include "core/app/tevsettings.h"
#include "core/db/tevdatamodule.h"
#include "core/lang/languages.h"
#include "core/project/tevproject.h"
#include "platform/ini/tinifile.h"
#include "support/app/firebirdserver.h"
#include "ui/appdialogs/linklabel.h"
#include "ui/appdialogs/tevsettingsdlg.h"
#include "ui/controls/buttongroup/vyxbuttongroup.h"
#include "ui/dialogs/kelmsgdlg.h"
#include "ui/kit/speedbutton.h"
#include "ui/pickers/pickers.h"

#include "ui/keys.h"
#include "ui/printers.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace tev {
namespace {

using test::Drive;

// A message box the dialog showed: its caption, text and buttons.
struct Shown
{
    // Window title of the box, compared where a test expects the root-directory warning.
    QString caption;
    QString text;
};

// A new fixture object exists for each test, so m_boxes and m_boxAnswer start fresh. Within one
// test they carry over across several calls to run.
class Settings : public test::AppDialogTest
{
protected:
    // Runs the dialog; message boxes are recorded and answered with m_boxAnswer.
    bool run(const std::function<void(TTevSettingsDlg &)> &action)
    {
        // Every dialog that reaches the second callable is expected to be a message box. Anything
        // else fails the check and is answered with mrCancel so the run can still end.
        Drive<TTevSettingsDlg> drive(action, [this](QDialog &dialog) {
            auto *box = qobject_cast<TKelMsgDlg *>(&dialog);
            EXPECT_NE(box, nullptr);
            if (!box)
                return int(mrCancel);
            // Recorded before answering, so tests can check both the number of boxes and their
            // order.
            m_boxes << Shown{box->windowTitle(), box->msgLabel()->text()};
            return m_boxAnswer;
        });
        // Tests that end with OK assert this result true; the Cancel test expects false.
        const bool ok = ExecuteSettingsDlg(&app());
        // The action is expected to have been run once per call.
        EXPECT_EQ(drive.runs(), 1);
        // Read by tests whose action ends without closing the dialog, such as the Enter and Escape
        // test.
        m_stillOpen = drive.stillOpen();
        return ok;
    }

    // OK is pressed with a real mouse click, so the button's own handling runs. Cancel, by
    // contrast, is usually reached through CancelBtnClick directly.
    static void ok(TTevSettingsDlg &d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }

    // The click goes to the group's viewport, at the centre of the rectangle the group reports for
    // item index.
    static void clickGroupButton(TTevSettingsDlg &d, int index)
    {
        QTest::mouseClick(d.BtnGroup->viewport(), Qt::LeftButton, {},
                          d.BtnGroup->GetButtonRect(index).center());
    }

    // The app's live connection; tests read and change its parameters around runs.
    TTevConnection &connection() { return *app().Data().Database(); }

    QList<Shown> m_boxes;
    // Parameterized tests set this before run. One test changes it while the dialog is open, and
    // the handler reads it anew for each box.
    int m_boxAnswer = mrOk;
    // Overwritten by every run, so it reflects only the latest one.
    bool m_stillOpen = false;
};

// Checks the fixed texts, sizes and order of the dialog's parts, then closes with Cancel.
TEST_F(Settings, CaptionsPagesAndGroups)
{
    run([](TTevSettingsDlg &d) {
        EXPECT_EQ(d.windowTitle(), "Settings");
        EXPECT_EQ(d.size(), QSize(1083, 701));
        EXPECT_EQ(d.BtnGroup->width(), 175);
        EXPECT_EQ(d.BtnGroup->ButtonHeight(), 35);
        ASSERT_EQ(d.BtnGroup->Items().Count(), 2);
        EXPECT_EQ(d.BtnGroup->Items().Items(0)->Caption(), "System");
        EXPECT_EQ(d.BtnGroup->Items().Items(1)->Caption(), "Preferences");
        EXPECT_EQ(d.BtnGroup->ItemIndex(), 0);
        ASSERT_EQ(d.PageCtrl->count(), 2);
        // The tab bar is hidden; the button group on the left chooses the page instead.
        EXPECT_FALSE(d.PageCtrl->tabBar()->isVisible());
        EXPECT_EQ(d.PageCtrl->tabText(0), "General");
        EXPECT_EQ(d.PageCtrl->tabText(1), "Preferences");
        EXPECT_EQ(d.PageCtrl->currentWidget(), d.TabGeneral);
        EXPECT_EQ(d.TabGeneral->findChild<QLabel *>("TabGeneralHeading")->text(), "System");
        EXPECT_EQ(d.TabPreferences->findChild<QLabel *>("TabPreferencesHeading")->text(),
                  "Preferences");
        EXPECT_EQ(d.OKBtn->text(), "OK");
        EXPECT_EQ(d.CancelBtn->text(), "Cancel");
        // OK sits to the left of Cancel.
        EXPECT_LT(d.OKBtn->x(), d.CancelBtn->x());

        // Labels in the order of the page, with their controls.
        const QList<std::pair<QString, QString>> labels = {
            {"EditSEQDir", "Root Directory"},
            {"EditMasterRootDir", "Default Master Directory"},
            {"EditWorkRootDir", "Default Work Directory"},
            {"ComboSEQEncoding", "File Encoding"},
            {"ComboDBType", "Type"},
            {"ComboDBDriver", "Driver"},
            {"EditDBServer", "Server"},
            {"EditDBDatabase", "Database"},
            {"EditDBUserName", "User Name"},
            {"EditDBPassword", "Password"},
            {"EditFormatFile", "Format File (*.fmt)"},
            {"EditPrjPickList", "User defined Fields (*.uif)"},
            {"ComboPRJUnits", "Unit of Measure"}};
        // Starts below zero so a first label at y 0 still passes.
        int lastY = -1;
        for (const auto &[control, text] : labels) {
            const auto *label = d.TabGeneral->findChild<QLabel *>("Label" + control);
            ASSERT_NE(label, nullptr) << control.toStdString();
            EXPECT_EQ(label->text(), text);
            EXPECT_EQ(label->buddy()->objectName(), control);
            // Each label must lie strictly lower than the one before, so the list above is the
            // page's top-to-bottom order.
            EXPECT_GT(label->y(), lastY) << control.toStdString();
            lastY = label->y();
        }
        // Group headings are told apart from field labels only by their bold font. They are
        // collected in the order findChildren returns them, which follows the object tree.
        QStringList groups;
        for (const QLabel *label : d.TabGeneral->findChildren<QLabel *>())
            if (label->font().bold())
                groups << label->text();
        EXPECT_EQ(groups, QStringList({"SEQ Files", "Database", "Project"}));
        EXPECT_EQ(d.ChkFormatFilePerProject->text(), "Individual Copy per each Project");
        EXPECT_EQ(d.ChkPicklistPerProject->text(), "Individual Copy per each Project");
        EXPECT_EQ(d.LTestConnection->text(), "Test Connection");
        EXPECT_EQ(d.LTestConnection->cursor().shape(), Qt::PointingHandCursor);
        // Each browse button shows the same short text.
        for (SpeedButton *b : {d.BtnSEQDir, d.BtnMasterRootDir, d.BtnWorkRootDir, d.BtnDBDatabase,
                               d.BtnFormatFile, d.BtnPrjPickList})
            EXPECT_EQ(b->text(), "...");
        EXPECT_EQ(d.TabPreferences->findChild<QLabel *>("LabelComboLanguage")->text(), "Language");
        d.CancelBtnClick();
    });
}

// Checks the contents of the lists and which fields are enabled, editable or read-only.
TEST_F(Settings, ListsAndWhatCanBeChanged)
{
    run([](TTevSettingsDlg &d) {
        QStringList encodings;
        for (int i = 0; i < d.ComboSEQEncoding->count(); ++i)
            encodings << d.ComboSEQEncoding->itemText(i);
        // The list offers bare code page numbers. Because the combo is editable, other text can be
        // typed, and OK checks it (see the encoding table further down).
        EXPECT_EQ(encodings, QStringList({"437", "850", "1252", "28591", "28592", "28593", "28594",
                                          "28595", "28596", "28597", "28598", "28599", "28603",
                                          "28605", "65000", "65001", "1200", "1201"}));
        EXPECT_TRUE(d.ComboSEQEncoding->isEditable());
        // Without a completer, typed text is not completed to a matching item while the user
        // types.
        EXPECT_EQ(d.ComboSEQEncoding->completer(), nullptr);
        EXPECT_EQ(d.ComboSEQEncoding->maxVisibleItems(), 10);
        EXPECT_EQ(d.ComboDBType->itemText(0), "Embedded");
        EXPECT_EQ(d.ComboDBType->itemText(1), "Server");
        EXPECT_EQ(d.ComboDBDriver->itemText(0), "FB");
        EXPECT_EQ(d.ComboDBDriver->itemText(1), "MSSQL");
        EXPECT_EQ(d.ComboDBDriver->itemText(2), "ORA");
        EXPECT_EQ(d.ComboPRJUnits->itemText(0), "Inch");
        EXPECT_EQ(d.ComboPRJUnits->itemText(1), "mm");
        for (QWidget *w :
             {static_cast<QWidget *>(d.ComboDBType), static_cast<QWidget *>(d.ComboDBDriver),
              static_cast<QWidget *>(d.EditDBServer), static_cast<QWidget *>(d.EditDBUserName),
              static_cast<QWidget *>(d.EditDBPassword)}) {
            // Each disabled database control has a label named "Label" plus its object name, and
            // that label is disabled too.
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_FALSE(d.findChild<QLabel *>("Label" + w->objectName())->isEnabled());
        }
        // The database file and its browse button are the only database settings left changeable.
        EXPECT_TRUE(d.EditDBDatabase->isEnabled());
        EXPECT_TRUE(d.BtnDBDatabase->isEnabled());
        EXPECT_EQ(d.EditDBPassword->echoMode(), QLineEdit::Password);
        // The format and user-field files are set only through their pickers. The root directory,
        // by contrast, can be typed.
        EXPECT_TRUE(d.EditFormatFile->isReadOnly());
        EXPECT_TRUE(d.EditPrjPickList->isReadOnly());
        EXPECT_FALSE(d.EditSEQDir->isReadOnly());
        // Every code page the list offers can be used.
        for (const QString &e : encodings)
            EXPECT_TRUE(IsKnownEncoding(e)) << e.toStdString();
        d.CancelBtnClick();
    });
}

// The dialog is built directly, without run, app or show; only its height is checked against the
// owner's size.
TEST_F(Settings, OwnerSetsTheHeight)
{
    QWidget owner;
    owner.resize(900, 800);
    TTevSettingsDlg dialog(&owner);
    EXPECT_EQ(dialog.height(), 720);
}

// Beside a window of 1280 x 721 the dialog opens with every field of a page in sight, the last
// one ("Unit of Measure") included.
TEST_F(Settings, BesideALaptopWindowEveryFieldIsInSight)
{
    // Built directly, so SetApp is needed before showing; processEvents lets the show and layout
    // settle before measuring.
    QWidget owner;
    owner.resize(1280, 721);
    TTevSettingsDlg dialog(&owner);
    dialog.SetApp(&app());
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.height(), 648);
    EXPECT_TRUE(dialog.ComboPRJUnits->isVisible());
    // Each page is made current in turn, because a hidden page's layout is not settled.
    for (const char *name : {"TabGeneral", "TabPreferences"}) {
        dialog.PageCtrl->setCurrentWidget(dialog.findChild<QWidget *>(name));
        QCoreApplication::processEvents();
        // Each page's scroll area is found by the page's name with "Scroll" appended.
        auto *scroll = dialog.findChild<QScrollArea *>(QString::fromLatin1(name) + "Scroll");
        ASSERT_NE(scroll, nullptr) << name;
        // A maximum of zero means the page needs no scrolling at this height.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << name;
        const QRect view = scroll->viewport()->rect();
        // The fields are the direct children of the scrolled widget; hidden ones are skipped since
        // they take no room.
        for (QWidget *field :
             scroll->widget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (field->isHidden())
                continue;
            // The field's rectangle in viewport coordinates, mapped from its own origin.
            const QRect shown(field->mapTo(scroll->viewport(), QPoint()), field->size());
            EXPECT_TRUE(view.contains(shown)) << field->objectName().toStdString();
        }
    }
}

// Values set in the settings and on the connection before the run must appear in the fields when
// the dialog opens.
TEST_F(Settings, FieldsShowTheSettingsAndTheConnection)
{
    TTevSettings &s = app().Settings();
    s.SetDefaultMasterDir(seq("Masters"));
    s.SetDefaultWorkDir(seq("Work"));
    s.SetFileEncoding("850");
    s.SetDBType(TTevDBType::dbtClientServer);
    s.SetFormatFile("/formats/a.fmt");
    s.SetFormatPerProject(true);
    s.SetPickListFile("/formats/b.uif");
    s.SetPickListPerProject(false);
    s.SetUnits(1);
    // A non-empty server parameter is what makes the type show "Server" (index 1) below.
    connection().setParam("Server", "db-host");
    run([&](TTevSettingsDlg &d) {
        // The root directory shows the app's sequence folder, which this test does not set.
        EXPECT_EQ(d.EditSEQDir->text(), seq());
        EXPECT_EQ(d.EditMasterRootDir->text(), seq("Masters"));
        EXPECT_EQ(d.EditWorkRootDir->text(), seq("Work"));
        EXPECT_EQ(d.ComboSEQEncoding->currentText(), "850");
        EXPECT_EQ(d.ComboDBType->currentIndex(), 1);
        EXPECT_EQ(d.ComboDBDriver->currentText(), "FB");
        EXPECT_EQ(d.EditDBServer->text(), "db-host");
        EXPECT_EQ(d.EditDBDatabase->text(), connection().param("Database"));
        EXPECT_EQ(d.EditDBDatabase->toolTip(), connection().param("Database"));
        // User name and password come from the connection's parameters, not from the settings.
        EXPECT_EQ(d.EditDBUserName->text(), "SYSDBA");
        EXPECT_EQ(d.EditDBPassword->text(), "plumtrees");
        EXPECT_EQ(d.EditFormatFile->text(), "/formats/a.fmt");
        EXPECT_TRUE(d.ChkFormatFilePerProject->isChecked());
        EXPECT_EQ(d.EditPrjPickList->text(), "/formats/b.uif");
        EXPECT_FALSE(d.ChkPicklistPerProject->isChecked());
        // Units 1 is shown as the list's second item.
        EXPECT_EQ(d.ComboPRJUnits->currentText(), "mm");
        d.CancelBtnClick();
    });
}

// The type shows the connection's kind, not what the settings last recorded.
TEST_F(Settings, TypeShowsTheKindOfTheConnection)
{
    // Needs the shared test database server; its host and password fill the third case's
    // parameters.
    const test::FirebirdServer &server = test::FirebirdServer::shared();
    const QString shared = m_env.file("DB/Shared.fdb");
    struct Case
    {
        const char *name;
        TTevDBType recorded;
        std::function<void()> connect;
        QString type;
    };
    // Each case records the opposite kind to the one the connection has, so the combo can only
    // pass by reading the connection.
    const std::vector<Case> cases = {
        {"the embedded file, recorded as a server", TTevDBType::dbtClientServer, [] {}, "Embedded"},
        {"SQL Server, recorded as embedded", TTevDBType::dbtEmbedded,
         [&] {
             connection().setParam("DriverId", "MSSQL");
             connection().setParam("Server", "sql-host");
         },
         "Server"},
        {"a live connection to a Firebird server, recorded as embedded", TTevDBType::dbtEmbedded,
         [&] {
             connection().setParams(TStringList(QStringList{
                 "DriverId=FB", "Server=" + server.host(), "Database=" + shared, "User_Name=SYSDBA",
                 "Password=" + server.password(), "OpenMode=OpenOrCreate"}));
             // Reconnecting makes the live connection the server one. An ASSERT failure here ends
             // only this lambda and is still reported.
             app().Data().Reconnect();
             ASSERT_TRUE(app().DatabaseConnected()) << connection().openFailure().toStdString();
         },
         "Server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded type is set before each case's connection change; the cases run in table
        // order on the same app.
        app().Settings().SetDBType(c.recorded);
        c.connect();
        run([&](TTevSettingsDlg &d) {
            EXPECT_EQ(d.ComboDBType->currentText(), c.type);
            d.CancelBtnClick();
        });
        // Cancel leaves the recorded type untouched even though the combo showed another kind.
        EXPECT_EQ(app().Settings().DBType(), c.recorded) << "the setting is not written";
    }
}

TEST_F(Settings, ButtonGroupChoosesThePage)
{
    run([](TTevSettingsDlg &d) {
        // Item 1 shows the preferences page and becomes the group's index; item 0 brings the
        // general page back.
        clickGroupButton(d, 1);
        EXPECT_EQ(d.PageCtrl->currentWidget(), d.TabPreferences);
        EXPECT_EQ(d.BtnGroup->ItemIndex(), 1);
        clickGroupButton(d, 0);
        EXPECT_EQ(d.PageCtrl->currentWidget(), d.TabGeneral);
        d.CancelBtnClick();
    });
}

TEST_F(Settings, EnterAndEscapeDoNotCloseIt)
{
    // Neither key closes the dialog. The action ends with it still open, which run records.
    run([](TTevSettingsDlg &d) {
        test::pressKey(d.EditMasterRootDir, Qt::Key_Return);
        test::pressKey(d.EditMasterRootDir, Qt::Key_Escape);
    });
    EXPECT_TRUE(m_stillOpen);
}

// Pressing OK with nothing changed still writes every field back and runs ApplySettings, but does
// not reconnect and asks nothing.
TEST_F(Settings, OkWithoutChangesWritesBackButNeitherReconnectsNorMoves)
{
    app().Settings().SetDefaultWorkDir(seq("Work"));
    app().Settings().SetFormatFile("/f/a.fmt");
    // The project's root is moved away first, so that ApplySettings setting it back can be
    // observed.
    app().Project().SetRootDir("/somewhere/else");
    // A disconnect would show that OK reconnected; none must happen.
    QSignalSpy disconnects(&app().Data(), &TTevDataModule::AfterDisconnect);
    ASSERT_TRUE(run(ok));
    EXPECT_EQ(disconnects.count(), 0);
    EXPECT_TRUE(app().DatabaseConnected());
    // Every field was written back: an empty text removes its line, the switches get theirs.
    const TTevSettings &s = app().Settings();
    EXPECT_EQ(s.DefaultWorkDir(), seq("Work"));
    EXPECT_EQ(s.FormatFile(), "/f/a.fmt");
    // The encoding field's initial value is written back even though it was never set beforehand.
    EXPECT_EQ(s.FileEncoding(), "1252");
    // The master directory field was empty, so its line is removed rather than written blank.
    EXPECT_EQ(s.IndexOfName("DefaultMasterDir"), -1);
    EXPECT_EQ(s.Values("FormatPerProject"), "NO");
    EXPECT_EQ(s.Values("PickListPerProject"), "NO");
    EXPECT_EQ(app().SEQDir(), seq());
    // ApplySettings ran: the project's root follows the settings again.
    EXPECT_EQ(app().Project().RootDir(), seq());
    EXPECT_TRUE(m_boxes.isEmpty());
}

// Sets every editable field and the language, presses OK, and checks the settings object, the
// project and both stores.
TEST_F(Settings, OkWritesTheSettingsAndTheLanguageToTheirStores)
{
    ASSERT_TRUE(run([&](TTevSettingsDlg &d) {
        d.EditMasterRootDir->setText(seq("Masters"));
        d.EditWorkRootDir->setText(seq("Work"));
        d.ComboSEQEncoding->setEditText("850");
        d.EditFormatFile->setText("/f/a.fmt");
        d.ChkFormatFilePerProject->setChecked(true);
        d.EditPrjPickList->setText("/f/b.uif");
        d.ChkPicklistPerProject->setChecked(true);
        d.ComboPRJUnits->setCurrentIndex(1);
        // The language is picked by its name in its own language.
        d.ComboLanguage->setCurrentIndex(d.ComboLanguage->findText("Italiano"));
        ok(d);
    }));
    const TTevSettings &s = app().Settings();
    EXPECT_EQ(s.DefaultMasterDir(), seq("Masters"));
    EXPECT_EQ(s.DefaultWorkDir(), seq("Work"));
    EXPECT_EQ(s.FileEncoding(), "850");
    EXPECT_EQ(s.FormatFile(), "/f/a.fmt");
    EXPECT_TRUE(s.FormatPerProject());
    EXPECT_EQ(s.PickListFile(), "/f/b.uif");
    EXPECT_TRUE(s.PickListPerProject());
    EXPECT_EQ(s.Units(), 1);
    EXPECT_FALSE(s.UseSysLanguage());
    EXPECT_EQ(CurrentLanguage(), kLangItalian);
    // Applied to the project.
    EXPECT_EQ(app().Project().Defaults().FormatFile, "/f/a.fmt");
    EXPECT_EQ(app().Project().Defaults().Units, 1);
    EXPECT_EQ(app().Project().FileEncoding()->CodePage(), 850);

    // The application object stores them when it ends: the table and the per-user file.
    m_app.reset();
    TTevDataModule data(m_env.rootDir());
    TTevSettings stored;
    data.ReadSystemSettings(stored);
    EXPECT_EQ(stored.FileEncoding(), "850");
    EXPECT_EQ(stored.DefaultWorkDir(), seq("Work"));
    EXPECT_EQ(stored.Units(), 1);
    // The language goes to the per-user file rather than to the database table.
    EXPECT_TRUE(m_env.readPerUserSettings().contains("Language=16"));
}

TEST_F(Settings, CancelLeavesEverythingAndPutsTheLanguageBack)
{
    SetCurrentLanguage(kLangEnglish);
    app().Settings().SetUseSysLanguage(false);
    // A snapshot of the whole settings text, so any write during the run shows up as a difference.
    const QString before = app().Settings().Text();
    const QString database = connection().param("Database");
    EXPECT_FALSE(run([&](TTevSettingsDlg &d) {
        d.EditMasterRootDir->setText("/changed");
        d.ComboSEQEncoding->setEditText("437");
        d.EditDBDatabase->setText("/changed.fdb");
        d.ComboPRJUnits->setCurrentIndex(1);
        // A language takes effect when it is chosen...
        d.ComboLanguage->setCurrentIndex(d.ComboLanguage->findText("Deutsch"));
        // setCurrentIndex does not emit activated, so the test emits it to stand for the user's
        // choice. The language changes at once.
        Q_EMIT d.ComboLanguage->activated(d.ComboLanguage->currentIndex());
        EXPECT_EQ(CurrentLanguage(), kLangGerman);
        // Item 0 is the system-language entry; choosing it sets UseSysLanguage immediately.
        d.ComboLanguage->setCurrentIndex(0);
        Q_EMIT d.ComboLanguage->activated(0);
        EXPECT_TRUE(app().Settings().UseSysLanguage());
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    }));
    // ...and Cancel takes it back.
    EXPECT_EQ(CurrentLanguage(), kLangEnglish);
    EXPECT_FALSE(app().Settings().UseSysLanguage());
    EXPECT_EQ(app().Settings().Text(), before);
    // The typed database file was never applied, so the connection keeps its file and stays open.
    EXPECT_EQ(connection().param("Database"), database);
    EXPECT_TRUE(app().DatabaseConnected());
}

TEST_F(Settings, LanguageListIsRebuiltInTheChosenLanguage)
{
    SetCurrentLanguage(kLangEnglish);
    app().Settings().SetUseSysLanguage(false);
    run([](TTevSettingsDlg &d) {
        QStringList items;
        for (int i = 0; i < d.ComboLanguage->count(); ++i)
            items << d.ComboLanguage->itemText(i);
        // Item 0 is the system-language entry in the current language; the other items are native
        // language names.
        EXPECT_EQ(items, QStringList({LoadLangString(kTextSystemLanguage, kLangEnglish), "Deutsch",
                                      "English", "Italiano", "Português"}));
        EXPECT_EQ(d.ComboLanguage->currentText(), "English");
        d.ComboLanguage->setCurrentIndex(1);
        Q_EMIT d.ComboLanguage->activated(1);
        // After German is chosen, the list is rebuilt, so item 0 is now worded in German.
        EXPECT_EQ(d.ComboLanguage->itemText(0), LoadLangString(kTextSystemLanguage, kLangGerman));
        EXPECT_EQ(d.ComboLanguage->currentText(), "Deutsch");
        d.ComboLanguage->setCurrentIndex(0);
        Q_EMIT d.ComboLanguage->activated(0);
        // Rebuilding keeps the system-language entry selected.
        EXPECT_EQ(d.ComboLanguage->currentIndex(), 0);
        // The tests run in the C locale, whose language the program does not offer.
        EXPECT_EQ(CurrentLanguage(), kLangEnglish);
        ok(d);
    });
    // OK stores the system-language choice made last.
    EXPECT_TRUE(app().Settings().UseSysLanguage());
}

TEST_F(Settings, UseOfTheSystemLanguageSelectsItemZero)
{
    app().Settings().SetUseSysLanguage(true);
    run([](TTevSettingsDlg &d) {
        EXPECT_EQ(d.ComboLanguage->currentIndex(), 0);
        d.CancelBtnClick();
    });
}

// A new database file given on OK leads to one reconnect and is saved to the connection file.
TEST_F(Settings, ANewDatabaseFileReconnectsAndGoesToTheConnectionFile)
{
    // A file in the environment's database folder that does not exist before the run.
    const QString newFile = m_env.file("DB/Other.fdb");
    QSignalSpy connects(&app().Data(), &TTevDataModule::AfterConnect);
    ASSERT_TRUE(run([&](TTevSettingsDlg &d) {
        d.EditDBDatabase->setText(newFile);
        ok(d);
    }));
    // Exactly one connect: the old connection is replaced once.
    EXPECT_EQ(connects.count(), 1);
    EXPECT_TRUE(app().DatabaseConnected());
    EXPECT_EQ(connection().param("Database"), newFile);
    EXPECT_TRUE(m_boxes.isEmpty());
    // The upgrade made the schema in the new file.
    TTevSettings readBack;
    app().Data().ReadSystemSettings(readBack);
    // The connection file is read after the app ends, when its Database entry holds the new file.
    m_app.reset();
    TIniFile ini(m_env.file("Config/Config.ini"));
    EXPECT_EQ(ini.ReadString("Database", "Database", ""), newFile);
}

// OK still closes the dialog when the reconnect fails; the failure is shown in a single box.
TEST_F(Settings, AFailedReconnectIsReported)
{
    ASSERT_TRUE(run([&](TTevSettingsDlg &d) {
        // A file stands where the database's folder would have to be made.
        d.EditDBDatabase->setText(m_env.file("bin/tevora/x.fdb"));
        ok(d);
    }));
    EXPECT_FALSE(app().DatabaseConnected());
    ASSERT_EQ(m_boxes.size(), 1);
    // The reason names the folder that could not be created, taken from the path's parent.
    EXPECT_EQ(m_boxes[0].text, "Unable to connect to database.\nCannot create the folder \"" +
                                   m_env.file("bin/tevora") + "\".");
}

// Driver values the list cannot express are shown but not written back, and no reconnect follows.
TEST_F(Settings, FieldsThatCannotBeChangedAreNotWrittenBack)
{
    // Written in other letters than the list's item, and a driver the list does not offer: both
    // are shown and stay as they are.
    connection().setParam("DriverId", "fb");
    // An empty server keeps the connection embedded for this test.
    connection().setParam("Server", "");
    QSignalSpy disconnects(&app().Data(), &TTevDataModule::AfterDisconnect);
    ASSERT_TRUE(run([](TTevSettingsDlg &d) {
        EXPECT_EQ(d.ComboDBDriver->currentText(), "FB");
        ok(d);
    }));
    EXPECT_EQ(connection().param("DriverId"), "fb");
    EXPECT_EQ(disconnects.count(), 0);

    // A driver missing from the list is added as a fourth item so it can be shown.
    connection().setParam("DriverId", "FBEmbedded");
    ASSERT_TRUE(run([](TTevSettingsDlg &d) {
        EXPECT_EQ(d.ComboDBDriver->currentText(), "FBEmbedded");
        EXPECT_EQ(d.ComboDBDriver->count(), 4);
        ok(d);
    }));
    EXPECT_EQ(connection().param("DriverId"), "FBEmbedded");
    EXPECT_EQ(disconnects.count(), 0);
    EXPECT_TRUE(app().DatabaseConnected());
}

// Test Connection checks the fields' values in a separate connection and reports in a box; the
// live connection keeps its file and is not dropped.
TEST_F(Settings, TestConnectionReportsAndLeavesTheLiveConnection)
{
    const QString database = connection().param("Database");
    const QString missing = m_env.file("DB/NotThere.fdb");
    QSignalSpy disconnects(&app().Data(), &TTevDataModule::AfterDisconnect);
    run([&](TTevSettingsDlg &d) {
        // The first test uses the fields as loaded and succeeds; the second uses a file that does
        // not exist.
        QTest::mouseClick(d.LTestConnection, Qt::LeftButton);
        d.EditDBDatabase->setText(missing);
        QTest::mouseClick(d.LTestConnection, Qt::LeftButton);
        d.CancelBtnClick();
    });
    ASSERT_EQ(m_boxes.size(), 2);
    EXPECT_EQ(m_boxes[0].text, "Database connection successfully tested.");
    EXPECT_EQ(m_boxes[1].text, "Unable to connect to database.\nI/O error during \"open\" "
                               "operation for file \"" +
                                   missing +
                                   "\" - Error while trying to open file - No such file or "
                                   "directory");
    // Testing does not create the missing file.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(connection().param("Database"), database);
    EXPECT_EQ(disconnects.count(), 0);
}

// A server's user and password come from the connection file; a wrong one is tested with the
// engine's reason.
TEST_F(Settings, TestConnectionShowsWhyTheServerRefused)
{
    // The server's user and password are taken from the shared test server.
    const test::FirebirdServer &server = test::FirebirdServer::shared();
    const QString shared = m_env.file("DB/Shared.fdb");
    {
        TTevConnection create("Create");
        create.setParams(TStringList(QStringList{
            "DriverId=FB", "Server=" + server.host(), "Database=" + shared, "User_Name=SYSDBA",
            "Password=" + server.password(), "OpenMode=OpenOrCreate"}));
        create.open();
    }
    run([&](TTevSettingsDlg &d) {
        // The server field is disabled, but setText still changes it from code.
        d.EditDBServer->setText(server.host());
        d.EditDBDatabase->setText(shared);
        // A wrong password first, then the right one, so the boxes show the refusal and then
        // success in that order.
        d.EditDBPassword->setText("not-the-password");
        QTest::mouseClick(d.LTestConnection, Qt::LeftButton);
        d.EditDBPassword->setText(test::FirebirdServer::password());
        QTest::mouseClick(d.LTestConnection, Qt::LeftButton);
        d.CancelBtnClick();
    });
    ASSERT_EQ(m_boxes.size(), 2);
    EXPECT_EQ(m_boxes[0].text, "Unable to connect to database.\nYour user name and password are "
                               "not defined. Ask your database administrator to set up a "
                               "Firebird login.");
    EXPECT_EQ(m_boxes[1].text, "Database connection successfully tested.");
    EXPECT_TRUE(app().DatabaseConnected());
    // Tests with server fields never change the live connection, which has no server.
    EXPECT_EQ(connection().param("Server"), "");
}

// One row of the root-directory picker table: the folder the picker returns, whether the warning
// is expected, the answer it gets, and whether the field takes the choice.
struct RootCase
{
    const char *name;
    const char *chosen; // below the temporary folder holding the sequence folder
    bool asks;
    int answer;
    bool taken;
};

// gtest uses this to name the case in failure output instead of dumping its bytes.
void PrintTo(const RootCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsRootPicker : public Settings, public ::testing::WithParamInterface<RootCase>
{
};

TEST_P(SettingsRootPicker, WarnsOnlyForAnUnrelatedFolder)
{
    const RootCase &c = GetParam();
    // The sequence folder is <tmp>/<name>; its parent is <tmp>.
    const QString parent = QFileInfo(seq()).path();
    // ".." gives the parent folder, a leading slash is appended to the parent, giving a sibling
    // such as <tmp>/Other, and anything else goes through seq() as a subfolder.
    const QString chosen = c.chosen == QString("..")           ? parent
                           : QString(c.chosen).startsWith("/") ? parent + c.chosen
                                                               : seq(c.chosen);
    QList<PickerRequest> requests;
    // Records each picker request and answers with the chosen folder.
    PickerAnswerGuard answer([&](const PickerRequest &r) {
        requests << r;
        return QStringList{chosen};
    });
    m_boxAnswer = c.answer;
    QString field;
    run([&](TTevSettingsDlg &d) {
        QTest::mouseClick(d.BtnSEQDir, Qt::LeftButton);
        field = d.EditSEQDir->text();
        d.CancelBtnClick();
    });
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, PickerRequest::Folder);
    EXPECT_EQ(requests[0].title, "SEQ");
    EXPECT_EQ(requests[0].root, "");
    // The picker starts at the current root, the sequence folder.
    EXPECT_EQ(requests[0].folder, seq());
    EXPECT_EQ(m_boxes.size(), c.asks ? 1 : 0);
    if (c.asks) {
        EXPECT_EQ(m_boxes[0].caption, "Warning");
        EXPECT_EQ(m_boxes[0].text,
                  "This change in the root directory would lead to existing projects becoming "
                  "unusable due to invalid SEQ file links.\nContinue anyway?");
    }
    // When the warning is cancelled, the field keeps the sequence folder.
    EXPECT_EQ(field, c.taken ? chosen : seq());
}

// Subfolder and parent are taken without a warning; an unrelated folder is warned about, and the
// answer decides whether it is taken.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRootPicker,
    ::testing::Values(RootCase{"SubFolder", "Work", false, mrOk, true},
                      RootCase{"Parent", "..", false, mrOk, true},
                      RootCase{"UnrelatedCancelled", "/Other", true, mrCancel, false},
                      RootCase{"UnrelatedConfirmed", "/Other", true, mrOk, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A typed unrelated root is questioned at OK. Cancel keeps the dialog open and resets the field;
// after retyping, OK closes it.
TEST_F(Settings, ATypedUnrelatedRootIsQuestionedAtOk)
{
    test::TempFolder other;
    m_boxAnswer = mrCancel;
    bool closedAtFirst = true;
    QString fieldAfterCancel;
    ASSERT_TRUE(run([&](TTevSettingsDlg &d) {
        d.EditSEQDir->setText(other.path());
        ok(d);
        // Checked right after the first OK, while the action still runs.
        closedAtFirst = !d.isVisible();
        fieldAfterCancel = d.EditSEQDir->text();
        d.EditSEQDir->setText(other.path());
        m_boxAnswer = mrOk;
        ok(d);
    }));
    EXPECT_FALSE(closedAtFirst);
    EXPECT_EQ(fieldAfterCancel, seq());
    // One box for each OK press.
    EXPECT_EQ(m_boxes.size(), 2);
    EXPECT_EQ(app().SEQDir(), other.path());
    EXPECT_EQ(app().Project().RootDir(), other.path());
}

// The warning answered in the picker is the only box; OK does not ask again.
TEST_F(Settings, ARootConfirmedInThePickerIsNotQuestionedAgain)
{
    test::TempFolder other;
    PickerAnswerGuard answer([&](const PickerRequest &) { return QStringList{other.path()}; });
    ASSERT_TRUE(run([&](TTevSettingsDlg &d) {
        QTest::mouseClick(d.BtnSEQDir, Qt::LeftButton);
        ok(d);
    }));
    EXPECT_EQ(m_boxes.size(), 1);
    EXPECT_EQ(app().SEQDir(), other.path());
}

// A typed subfolder of the root needs no confirmation at OK.
TEST_F(Settings, ATypedSubFolderMovesTheRootWithoutAQuestion)
{
    ASSERT_TRUE(run([&](TTevSettingsDlg &d) {
        d.EditSEQDir->setText(seq("Work"));
        ok(d);
    }));
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_EQ(app().SEQDir(), seq("Work"));
}

// One row of the default-directory table. master picks which field; field names a subfolder of the
// root, or SIBLING for a folder outside it; an empty expectedStart means the picker starts at the
// root.
struct DefaultDirCase
{
    const char *name;
    bool master;
    const char *field; // "" for a field outside the root
    const char *expectedStart;
};

void PrintTo(const DefaultDirCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsDefaultDirs : public Settings, public ::testing::WithParamInterface<DefaultDirCase>
{
};

TEST_P(SettingsDefaultDirs, PickerIsRootedAtTheRootField)
{
    const DefaultDirCase &c = GetParam();
    // SIBLING becomes, for example, <tmp>/<name>2/Other, whose text begins with the root's text
    // without lying inside it.
    const QString fieldText = QString(c.field) == "SIBLING" ? seq() + "2/Other" : seq(c.field);
    const QString expectedStart = QString(c.expectedStart).isEmpty() ? seq() : seq(c.expectedStart);
    QList<PickerRequest> requests;
    PickerAnswerGuard answer([&](const PickerRequest &r) {
        requests << r;
        return QStringList{seq("Work/Cell 2")};
    });
    QString after;
    run([&](TTevSettingsDlg &d) {
        QLineEdit *field = c.master ? d.EditMasterRootDir : d.EditWorkRootDir;
        field->setText(fieldText);
        QTest::mouseClick(c.master ? d.BtnMasterRootDir : d.BtnWorkRootDir, Qt::LeftButton);
        after = field->text();
        d.CancelBtnClick();
    });
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, c.master ? "Default Directory for Master Routines"
                                          : "Default Directory for Work Routines");
    // Both default-directory pickers are confined to the root folder.
    EXPECT_EQ(requests[0].root, seq());
    // The picker starts at the field's folder when it lies inside the root, and at the root
    // otherwise.
    EXPECT_EQ(requests[0].folder, expectedStart);
    // The field takes the picked folder in every case.
    EXPECT_EQ(after, seq("Work/Cell 2"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDefaultDirs,
    ::testing::Values(DefaultDirCase{"MasterInside", true, "Masters", "Masters"},
                      DefaultDirCase{"WorkInside", false, "Work", "Work"},
                      // A sibling whose name begins with the root's is not inside it.
                      DefaultDirCase{"WorkInSibling", false, "SIBLING", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// One row of the file-picker table: which browse button to press and the filter its picker must
// receive.
struct FilePickCase
{
    const char *name;
    int button; // 0 database, 1 format, 2 user fields
    const char *filter;
};

void PrintTo(const FilePickCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsFilePickers : public Settings, public ::testing::WithParamInterface<FilePickCase>
{
};

TEST_P(SettingsFilePickers, TakeTheFullName)
{
    const FilePickCase &c = GetParam();
    QList<PickerRequest> requests;
    PickerAnswerGuard answer([&](const PickerRequest &r) {
        requests << r;
        return QStringList{"/picked/file.x"};
    });
    QString after;
    run([&](TTevSettingsDlg &d) {
        // The pairs are listed in the order of the button numbers.
        const QList<std::pair<SpeedButton *, QLineEdit *>> pairs = {
            {d.BtnDBDatabase, d.EditDBDatabase},
            {d.BtnFormatFile, d.EditFormatFile},
            {d.BtnPrjPickList, d.EditPrjPickList}};
        pairs[c.button].second->setText("/start/name.y");
        QTest::mouseClick(pairs[c.button].first, Qt::LeftButton);
        after = pairs[c.button].second->text();
        if (c.button == 0) {
            // The database field's tooltip follows the picked name, as it follows the loaded one.
            EXPECT_EQ(d.EditDBDatabase->toolTip(), "/picked/file.x");
        }
        d.CancelBtnClick();
    });
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, PickerRequest::Open);
    // All three file pickers share this title.
    EXPECT_EQ(requests[0].title, "Select format definition file");
    EXPECT_EQ(requests[0].filter, c.filter);
    // The picker starts from the field's full current text, a file name rather than a folder.
    EXPECT_EQ(requests[0].folder, "/start/name.y");
    EXPECT_EQ(after, "/picked/file.x");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFilePickers,
    ::testing::Values(FilePickCase{"Database", 0, "Firebird Database (*.fdb)|*.fdb|All files|*.*"},
                      FilePickCase{"Format", 1, "Format definition (*.fmt)|*.fmt|All files|*.*"},
                      FilePickCase{"UserFields", 2, "User definition (*.uif)|*.uif|All files|*.*"}),
    [](const auto &info) { return std::string(info.param.name); });

// An item carrying a description after the code page leaves only the number in the field once
// chosen.
TEST_F(Settings, ChosenEncodingLosesItsDescription)
{
    run([](TTevSettingsDlg &d) {
        d.ComboSEQEncoding->addItem("1252 Western European");
        const int index = d.ComboSEQEncoding->count() - 1;
        d.ComboSEQEncoding->setCurrentIndex(index);
        // Emitted by hand because setCurrentIndex does not emit activated.
        Q_EMIT d.ComboSEQEncoding->activated(index);
        EXPECT_EQ(d.ComboSEQEncoding->currentText(), "1252");
        d.CancelBtnClick();
    });
}

// One row of the encoding table: the text typed into the combo and whether OK accepts it.
struct EncodingCase
{
    const char *name;
    const char *typed;
    bool accepted;
};

void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsEncoding : public Settings, public ::testing::WithParamInterface<EncodingCase>
{
};

TEST_P(SettingsEncoding, UnknownIsRefusedAtOk)
{
    const EncodingCase &c = GetParam();
    bool closed = false;
    run([&](TTevSettingsDlg &d) {
        d.ComboSEQEncoding->setEditText(c.typed);
        ok(d);
        // A refused value keeps the dialog open, so it is closed with Cancel to let run return.
        closed = !d.isVisible();
        if (!closed)
            d.CancelBtnClick();
    });
    EXPECT_EQ(closed, c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(m_boxes.isEmpty());
        // An accepted value is stored exactly as typed, a name as well as a number.
        EXPECT_EQ(app().Settings().FileEncoding(), c.typed);
    } else {
        ASSERT_EQ(m_boxes.size(), 1);
        EXPECT_EQ(m_boxes[0].text, QString("The file encoding \"%1\" is not known. Enter a code "
                                           "page number such as 1252 or 65001.")
                                       .arg(c.typed));
        // A refused value leaves the stored encoding as it was.
        EXPECT_EQ(app().Settings().FileEncoding(), "1252");
    }
}

// A code page number and a known encoding name pass. A number with a description, an unknown
// number, an unknown name and empty text are refused.
INSTANTIATE_TEST_SUITE_P(Table, SettingsEncoding,
                         ::testing::Values(EncodingCase{"CodePage", "28605", true},
                                           EncodingCase{"Name", "windows-1250", true},
                                           EncodingCase{"TypedWithDescription", "1252 Western",
                                                        false},
                                           EncodingCase{"UnknownNumber", "99999", false},
                                           EncodingCase{"UnknownName", "klingon", false},
                                           EncodingCase{"Empty", "", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Path fields whose text names no existing folder show their text in red, and the colour changes
// as the text changes.
TEST_F(Settings, FieldsNamingNoFolderAreRed)
{
    run([&](TTevSettingsDlg &d) {
        const QColor red(175, 21, 27);
        d.EditMasterRootDir->setText(seq("Masters"));
        EXPECT_NE(d.EditMasterRootDir->palette().color(QPalette::Text), red);
        d.EditMasterRootDir->setText(seq("Missing"));
        EXPECT_EQ(d.EditMasterRootDir->palette().color(QPalette::Text), red);
        // A file name is no folder.
        EXPECT_EQ(d.EditDBDatabase->palette().color(QPalette::Text), red);
        // The root directory exists, so its text keeps the normal colour.
        EXPECT_NE(d.EditSEQDir->palette().color(QPalette::Text), red);
        d.CancelBtnClick();
    });
}

} // namespace
} // namespace tev
