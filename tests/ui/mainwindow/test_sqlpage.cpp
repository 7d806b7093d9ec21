/*
 * Tests the main window's SQL page, where a statement typed into the memo is run by the execute
 * handler and its result reaches the grid's data set model, the result label and the navigator's
 * buttons. The SqlPage fixture starts the window and looks up those four widgets by object name,
 * so each test relies on start() having built the form first. run() fills the memo and calls the
 * handler directly, and stored() reads the database back through its own query to check what
 * actually arrived there. SqlGrid also shows and sizes the window with the SQL tab current, so
 * that clicks and typing go through the grid's real viewport and editors.
 */
#include "mainwindowfixture.h"

#include "platform/error.h"
#include "ui/controls/dbgrid/vyxdbgrid.h"
#include "ui/keys.h"
#include "ui/mainwindow/dbnavigator.h"
#include "ui/models/datasetmodel.h"
#include "ui/printers.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace tev::test {
namespace {

class SqlPage : public MainWindowTest
{
protected:
    void SetUp() override
    {
        start();
        m_memo = child<QPlainTextEdit>("MemoSQL");
        m_result = child<QLabel>("LSQLResult");
        m_grid = child<TvyxDBGrid>("GridSQL");
        m_nav = child<TDBNavigator>("DBNavigator1");
    }

    // The handler is called directly rather than through a button click, so an exception it throws
    // reaches the calling test.
    void run(const QString &sql)
    {
        m_memo->setPlainText(sql);
        form().BtnExecSQLClick();
    }

    DataSetModel *model() { return m_grid->DataSource(); }

    // The column is looked up by field name, so tests do not depend on column order; data() with
    // no role gives the display text.
    QString cell(int row, const QString &field)
    {
        return model()->data(model()->index(row, model()->fieldColumn(field))).toString();
    }

    QString stored(const QString &sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql));
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    QPlainTextEdit *m_memo = nullptr;
    QLabel *m_result = nullptr;
    TvyxDBGrid *m_grid = nullptr;
    TDBNavigator *m_nav = nullptr;
};

// Index 3 of the five listed tables is PROJECTS. Choosing it only writes the select into the memo,
// so the grid keeps no rows.
TEST_F(SqlPage, ChoosingATableWritesItsSelectWithoutRunningIt)
{
    auto *tables = child<QComboBox>("ComboTables");
    QStringList items;
    for (int i = 0; i < tables->count(); ++i)
        items << tables->itemText(i);
    EXPECT_EQ(items,
              QStringList({"CHARACTERISTICS", "CONFIGURATION", "DB", "PROJECTS", "REFPROJECTS"}));
    tables->setCurrentIndex(3);
    form().ComboTablesSelect();
    EXPECT_EQ(m_memo->toPlainText(), QStringLiteral("select * from PROJECTS"));
    EXPECT_EQ(model()->rowCount(), 0);
}

// name names the test instance, rows is the expected row count, and editable is the expected state
// of the navigator's Edit button.
struct QueryCase
{
    const char *name;
    const char *sql;
    int rows; // -1: no result set
    bool editable;
};

// gtest prints the parameter with this, so a failing instance shows the case's name.
void PrintTo(const QueryCase &c, std::ostream *os)
{
    *os << c.name;
}

class SqlQueries : public SqlPage, public ::testing::WithParamInterface<QueryCase>
{
};

// Refresh is expected to be enabled exactly when a result set came back (rows >= 0); Edit follows
// the case's own flag.
TEST_P(SqlQueries, TheDriverDecidesWhetherRowsComeBack)
{
    const QueryCase &c = GetParam();
    run(QString::fromLatin1(c.sql));
    if (c.rows < 0) {
        EXPECT_EQ(model()->rowCount(), 0);
        EXPECT_TRUE(m_result->text().endsWith(QStringLiteral("row(s) affected.")))
            << m_result->text().toStdString();
    } else {
        EXPECT_EQ(model()->rowCount(), c.rows);
        EXPECT_GT(model()->columnCount(), 0);
    }
    EXPECT_EQ(m_nav->button(TDBNavigator::nbEdit)->isEnabled(), c.editable);
    EXPECT_EQ(m_nav->button(TDBNavigator::nbRefresh)->isEnabled(), c.rows >= 0);
}

// Only a plain select of all columns from one table is editable, also written in lower case with
// blanks around it; a column list or a with clause gives rows that cannot be edited. The update
// matches no row (where 1 = 0) yet still counts as a statement without a result set. The lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Statements, SqlQueries,
    ::testing::Values(QueryCase{"TableSelect", "select * from DB", 1, true},
                      QueryCase{"LowerCaseWithBlanks", "   select * from db  \n", 1, true},
                      QueryCase{"ColumnList", "select VER_MAJOR from DB", 1, false},
                      QueryCase{"With", "with T as (select * from DB) select * from T", 1, false},
                      QueryCase{"Update", "update PROJECTS set PROJECTNAME = 'x' where 1 = 0", -1,
                                false}),
    [](const auto &info) { return std::string(info.param.name); });

// Each statement changes exactly one row, and stored() confirms that the update reached the
// database.
TEST_F(SqlPage, OtherStatementsReportTheRowsTheyChanged)
{
    run(QStringLiteral("insert into CONFIGURATION (SECTION, NAME, STRVALUE) "
                       "values ('Test', 'A', '1')"));
    EXPECT_EQ(m_result->text(), QStringLiteral("1 row(s) affected."));
    run(QStringLiteral("update CONFIGURATION set STRVALUE = '2' where SECTION = 'Test'"));
    EXPECT_EQ(m_result->text(), QStringLiteral("1 row(s) affected."));
    EXPECT_EQ(stored("select STRVALUE from CONFIGURATION where SECTION = 'Test'"),
              QStringLiteral("2"));
}

TEST_F(SqlPage, ADatabaseErrorPassesOnAndLeavesTheGridEmpty)
{
    // This first run fills the grid, so the empty grid after the failure shows that the failing
    // statement cleared it.
    run(QStringLiteral("select * from DB"));
    m_memo->setPlainText(QStringLiteral("select nonsense from nowhere"));
    EXPECT_THROW(form().BtnExecSQLClick(), Error);
    EXPECT_EQ(model()->rowCount(), 0);
}

// The row is found by its SECTION, and the last match wins. Two edits in a row both have to land,
// and the database holds the second.
TEST_F(SqlPage, RowsOfATableSelectAreEditedInTheDatabase)
{
    run(QStringLiteral("insert into CONFIGURATION (SECTION, NAME, STRVALUE) "
                       "values ('Test', 'A', 'old')"));
    run(QStringLiteral("select * from CONFIGURATION"));
    const int value = model()->fieldColumn(QStringLiteral("STRVALUE"));
    int row = -1;
    for (int r = 0; r < model()->rowCount(); ++r)
        if (cell(r, QStringLiteral("SECTION")) == QLatin1String("Test"))
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(model()->setData(model()->index(row, value), QStringLiteral("new")));
    EXPECT_TRUE(model()->setData(model()->index(row, value), QStringLiteral("newer")));
    EXPECT_EQ(stored("select STRVALUE from CONFIGURATION where SECTION = 'Test'"),
              QStringLiteral("newer"));

    // The navigator deletes the row after the confirmation.
    ASSERT_TRUE(model()->moveTo(row));
    // The confirmation is answered with OK, and its text is recorded for the check below.
    DialogAnswers answers({mrOk});
    m_nav->BtnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(answers.texts(), QStringList({"Delete record?"}));
    EXPECT_EQ(stored("select count(*) from CONFIGURATION where SECTION = 'Test'"),
              QStringLiteral("0"));
}

// The grid as a user works it: a click on a row, and a text typed into a cell and ended with
// Enter.
class SqlGrid : public SqlPage
{
protected:
    // The window is sized and shown so that visualRect gives real geometry and clicks land on
    // cells.
    void SetUp() override
    {
        SqlPage::SetUp();
        form().resize(1366, 768);
        form().show();
        pressKey(form().Tree(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        form().PageCtrl()->setCurrentWidget(child<QWidget>("TabSQL"));
    }

    // The grid's own column for the field is used, which need not match the model's field column.
    // An unknown field is recorded as a failure and falls back to column 0, so the test goes on.
    QModelIndex gridCell(int row, const QString &field)
    {
        TColumn *column = m_grid->ColumnByFieldName(field);
        EXPECT_NE(column, nullptr) << field.toStdString();
        return m_grid->model()->index(row, column ? column->Index() : 0);
    }

    // The row is scrolled into view so that the click hits it. processEvents lets the posted work
    // finish before the test checks the database.
    void clickRow(int row)
    {
        const QModelIndex cell = gridCell(row, QStringLiteral("SECTION"));
        m_grid->scrollTo(cell);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                          m_grid->visualRect(cell).center());
        QCoreApplication::processEvents();
    }

    // ASSERT_NE only returns from this helper, not from the test. Ctrl+A selects the editor's old
    // text so that the typed text replaces it, and Return commits the edit.
    void type(int row, const QString &field, const QString &text)
    {
        const QModelIndex cell = gridCell(row, field);
        m_grid->scrollTo(cell);
        m_grid->setCurrentIndex(cell);
        m_grid->edit(cell);
        QWidget *editor = m_grid->indexWidget(cell);
        ASSERT_NE(editor, nullptr) << "no editor on row " << row;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Gives the first model row whose field shows the value, or -1 when none does.
    int rowShowing(const QString &field, const QString &value)
    {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (cell(row, field) == value)
                return row;
        return -1;
    }
};

// A new row takes its key fields before the database takes it; a click on another row posts it,
// and a text typed into the new record's row afterwards changes that record, not the clicked
// one, also when the grid is sorted and the posted record moves to its place.
TEST_F(SqlGrid, ANewRowLeftByAClickIsTheRecordItsRowEdits)
{
    // The row 'A' is there to be clicked away to. Each pass's record stays in the table, which is
    // why the two passes use different names.
    run(QStringLiteral("insert into CONFIGURATION (SECTION, NAME, STRVALUE) "
                       "values ('Test', 'A', 'a')"));
    run(QStringLiteral("insert into CONFIGURATION (SECTION, NAME, STRVALUE) "
                       "values ('Test', 'B', 'b')"));
    DialogAnswers answers;
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted by name, descending" : "in the database's order");
        const QString name = sorted ? QStringLiteral("AB") : QStringLiteral("C");
        run(QStringLiteral("select * from CONFIGURATION"));
        if (sorted) {
            m_grid->SetSortFieldNames(QStringLiteral("NAME"));
            m_grid->ToggleSortingOrder();
        }
        m_nav->BtnClick(TDBNavigator::nbInsert);
        // The inserted row is expected at the end of the model.
        const int newRow = model()->rowCount() - 1;
        type(newRow, QStringLiteral("SECTION"), QStringLiteral("Test"));
        type(newRow, QStringLiteral("NAME"), name);
        EXPECT_EQ(stored("select count(*) from CONFIGURATION where NAME = '" + name + "'"),
                  QStringLiteral("0"))
            << "the new row waits for its row to be left";

        const int clicked = rowShowing(QStringLiteral("NAME"), QStringLiteral("A"));
        ASSERT_GE(clicked, 0);
        // Leaving the new row by clicking another is what posts it.
        clickRow(clicked);
        EXPECT_EQ(stored("select count(*) from CONFIGURATION where NAME = '" + name + "'"),
                  QStringLiteral("1"));
        EXPECT_EQ(cell(model()->currentRow(), QStringLiteral("NAME")), QStringLiteral("A"));

        const int row = rowShowing(QStringLiteral("NAME"), name);
        ASSERT_GE(row, 0);
        // When sorted, the posted record has to move off the row it was typed into; unsorted, it
        // stays there.
        EXPECT_EQ(row == newRow, !sorted);
        type(row, QStringLiteral("STRVALUE"), QStringLiteral("typed"));
        EXPECT_EQ(stored("select STRVALUE from CONFIGURATION where NAME = '" + name + "'"),
                  QStringLiteral("typed"));
        // The clicked row 'A' keeps its value, so the typed text went to the new record only.
        EXPECT_EQ(stored("select STRVALUE from CONFIGURATION where NAME = 'A'"),
                  QStringLiteral("a"));
        EXPECT_EQ(cell(row, QStringLiteral("NAME")), name);
        EXPECT_EQ(cell(row, QStringLiteral("STRVALUE")), QStringLiteral("typed"));
    }
    // DialogAnswers without answers just records texts, so an empty list means no dialog appeared.
    EXPECT_EQ(answers.texts(), QStringList()) << "no error along the way";
}

// The count under the statement follows rows added and deleted through the grid.
TEST_F(SqlGrid, TheRowCountFollowsRowsAddedAndDeleted)
{
    run(QStringLiteral("select * from CONFIGURATION"));
    const int before = model()->rowCount();
    // After a select, the label reads "N row(s)." with the model's row count.
    EXPECT_EQ(m_result->text(), QStringLiteral("%1 row(s).").arg(before));

    m_nav->BtnClick(TDBNavigator::nbInsert);
    const int newRow = model()->rowCount() - 1;
    type(newRow, QStringLiteral("SECTION"), QStringLiteral("Test"));
    type(newRow, QStringLiteral("NAME"), QStringLiteral("Counted"));
    m_nav->BtnClick(TDBNavigator::nbPost);
    ASSERT_EQ(stored("select count(*) from CONFIGURATION where NAME = 'Counted'"),
              QStringLiteral("1"));
    EXPECT_EQ(m_result->text(), QStringLiteral("%1 row(s).").arg(before + 1));

    const int row = rowShowing(QStringLiteral("NAME"), QStringLiteral("Counted"));
    ASSERT_GE(row, 0);
    ASSERT_TRUE(model()->moveTo(row));
    DialogAnswers answers({mrOk});
    m_nav->BtnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(m_result->text(), QStringLiteral("%1 row(s).").arg(before));

    // An update that matches no row reports "0 row(s) affected."
    run(QStringLiteral("update CONFIGURATION set STRVALUE = STRVALUE where 1 = 0"));
    EXPECT_EQ(m_result->text(), QStringLiteral("0 row(s) affected."));
}

TEST_F(SqlPage, ARefreshRunsTheStatementAgain)
{
    run(QStringLiteral("select SECTION from CONFIGURATION where SECTION = 'Test'"));
    EXPECT_EQ(model()->rowCount(), 0);
    // The row is added behind the grid's back, so only a new run of the statement can show it.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("insert into CONFIGURATION (SECTION, NAME, STRVALUE) values ('Test', "
                       "'B', 'x')"));
    m_nav->BtnClick(TDBNavigator::nbRefresh);
    EXPECT_EQ(model()->rowCount(), 1);
}

TEST_F(SqlPage, AResultThatTakesLongerThanTheLockWaitLimitIsReadWhole)
{
    // One row that takes two seconds to work out, under a limit of one second: a read waits for
    // no other user, so nothing ends it but its end.
    QSqlQuery q(db());
    // The procedure counts loop turns until MS milliseconds have passed, then returns one row. The
    // sum therefore arrives only after about two seconds.
    ASSERT_TRUE(q.exec("create procedure SLOW (MS integer) returns (N bigint) as "
                       "declare started timestamp; begin started = cast('now' as timestamp); "
                       "n = 0; while (datediff(millisecond from started to cast('now' as "
                       "timestamp)) < ms) do n = n + 1; suspend; end"));
    // The limit is set on the app's database just before the slow statement runs.
    form().App()->Data().Database()->setLockWaitSeconds(1);
    run(QStringLiteral("select sum(N) as TURNS from SLOW(2000)"));
    EXPECT_EQ(m_result->text(), QStringLiteral("1 row(s)."));
    // A sum above zero shows that the row was read in full rather than cut off.
    EXPECT_GT(cell(0, QStringLiteral("TURNS")).toLongLong(), 0);
}

} // namespace
} // namespace tev::test
