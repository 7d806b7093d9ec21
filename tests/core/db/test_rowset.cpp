/*
 * Tests of TTevRowSet over one two-row table T, run once per database backend. Each test gets its
 * own database file from RowSetTest, with T created and filled. open() builds a row set keyed on
 * K1 and K2 whose callback appends each statement text to m_trace, and the tests compare that
 * trace with the SQL they expect. scalar() reads the table directly, so the tests can check what a
 * post really stored.
 */
#include "core/db/tevconnection.h"
#include "core/db/tevrowset.h"
#include "platform/error.h"
#include "support/app/databasebackend.h"
#include "support/app/firebirdserver.h"
#include "support/app/firebirdtestenv.h"

#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>

using namespace tev;

namespace {

// A Firebird file of its own with one table T (key K1, K2), embedded or on the server.
class RowSetTest : public ::testing::TestWithParam<test::DatabaseBackend>
{
protected:
    void SetUp() override
    {
        // OpenOrCreate makes a new file in the test's own temp folder, so no test sees another's
        // rows.
        m_connection.setParams(
            TStringList(QStringList{"DriverId=FB", "Database=" + m_dir.file("rows.fdb"),
                                    "User_Name=SYSDBA", "OpenMode=OpenOrCreate"}));
        // For the server backend, the shared server's host and password are added before the
        // connection opens.
        if (GetParam() == test::DatabaseBackend::Server) {
            m_connection.setParam("Server", test::FirebirdServer::shared().host());
            m_connection.setParam("Password", test::FirebirdServer::password());
        }
        m_connection.open();
        // S holds at most 5 characters, so a longer value makes a post fail; N's default of 7 is
        // what an insert without N must leave.
        exec("create table T (K1 integer not null, K2 varchar(20) character set UTF8 not null, "
             "N integer default 7, D double precision, S varchar(5) character set UTF8, "
             "M blob sub_type 1 character set UTF8, constraint PK_T primary key (K1, K2))");
        exec("insert into T (K1, K2, N, D, S, M) values (1, 'a', 10, 1.5, 'x', 'memo one')");
        exec("insert into T (K1, K2, N, D, S, M) values (2, 'b', null, null, null, null)");
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(m_connection.database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(m_connection.database());
        EXPECT_TRUE(q.exec(sql));
        // An empty result gives an invalid QVariant rather than failing.
        return q.next() ? q.value(0) : QVariant();
    }
    std::unique_ptr<TTevRowSet> open(const QString &sql = "select * from T order by K1")
    {
        // The lambda records every statement text the row set reports, in order.
        auto rows =
            std::make_unique<TTevRowSet>(m_connection.database(), "T", QStringList{"K1", "K2"},
                                         [this](const QString &s) { m_trace << s; });
        rows->open(sql);
        return rows;
    }

    test::TempFolder m_dir;
    TTevConnection m_connection{"RowSet"};
    QStringList m_trace;
};

} // namespace

TEVORA_INSTANTIATE_BACKENDS(RowSetTest);

TEST_P(RowSetTest, FetchesEveryRowWithTypedFields)
{
    auto rows = open();
    ASSERT_EQ(rows->recordCount(), 2);
    // The field name "n" finds column N, so the lookup ignores case.
    EXPECT_EQ(rows->fieldByName("n").dataType(), FieldType::Integer);
    EXPECT_EQ(rows->fieldByName("D").dataType(), FieldType::Double);
    EXPECT_EQ(rows->fieldByName("S").dataType(), FieldType::String);
    EXPECT_EQ(rows->fieldByName("M").dataType(), FieldType::Memo);
    // After open the cursor is on the first row.
    EXPECT_TRUE(rows->bof());
    EXPECT_EQ(rows->fieldByName("M").asString(), "memo one");
    rows->next();
    EXPECT_TRUE(rows->fieldByName("N").isNull());
    EXPECT_TRUE(rows->fieldByName("M").isNull());
    rows->next();
    EXPECT_TRUE(rows->eof());
}

TEST_P(RowSetTest, PostOfAnEditUpdatesOnlyChangedColumnsByTheOriginalKey)
{
    auto rows = open();
    rows->edit();
    rows->fieldByName("K2").setAsString("a2"); // a key column changes too
    rows->fieldByName("D").setAsFloat(1234.5678);
    rows->fieldByName("S").setAsString("x"); // same value: not written
    rows->post();
    // Only the changed K2 and D are set, since S got its old value again; the row is found by its
    // original key, K1 = 1 and K2 = 'a'.
    EXPECT_EQ(m_trace.last(), "update T\nset K2 = ?, D = ?\nwhere K1 = ? and K2 = ?");
    EXPECT_EQ(scalar("select K2 from T where K1 = 1").toString(), "a2");
    EXPECT_EQ(scalar("select D from T where K1 = 1").toDouble(), 1234.5678);
    // An edit without changes writes nothing.
    const qsizetype statements = m_trace.size();
    rows->edit();
    rows->post();
    EXPECT_EQ(m_trace.size(), statements);
}

TEST_P(RowSetTest, PostOfAnAppendInsertsGivenColumnsAndLeavesDefaults)
{
    auto rows = open();
    rows->append();
    rows->fieldByName("K1").setAsInteger(3);
    rows->fieldByName("K2").setAsString("c");
    rows->fieldByName("M").setAsString(QString(5000, QChar(0x00e4)));
    rows->post();
    EXPECT_EQ(rows->recordCount(), 3);
    // N was not given, so the insert left it out and the table's default 7 applies.
    EXPECT_EQ(scalar("select N from T where K1 = 3").toInt(), 7);
    auto again = open();
    again->last();
    // The 5000 non-ASCII characters are read back through a second row set, checking the memo on
    // the file and not just in memory.
    EXPECT_EQ(again->fieldByName("M").asString(), QString(5000, QChar(0x00e4)));
}

TEST_P(RowSetTest, FailedPostStaysEditingAndChangesNothing)
{
    auto rows = open();
    rows->edit();
    rows->fieldByName("S").setAsString("too long");
    // "too long" has 8 characters against S's limit of 5: the post throws and leaves the record in
    // Edit with the typed value until cancel brings back "x".
    EXPECT_THROW(rows->post(), Error);
    EXPECT_EQ(rows->state(), DataSetState::Edit);
    EXPECT_EQ(rows->fieldByName("S").asString(), "too long");
    rows->cancel();
    EXPECT_EQ(rows->fieldByName("S").asString(), "x");
    EXPECT_EQ(scalar("select S from T where K1 = 1").toString(), "x");

    rows->append();
    rows->fieldByName("K1").setAsInteger(1);
    rows->fieldByName("K2").setAsString("a");
    // An append with an existing key fails too, and the table keeps its two rows.
    EXPECT_THROW(rows->post(), Error); // duplicate key
    EXPECT_EQ(scalar("select count(*) from T").toInt(), 2);
}

TEST_P(RowSetTest, StatementsAreReusedAcrossRowsOutsideATransaction)
{
    auto rows = open();
    for (int i = 10; i < 20; ++i) {
        rows->append();
        rows->fieldByName("K1").setAsInteger(i);
        rows->fieldByName("K2").setAsString("k");
        rows->post();
    }
    for (rows->first(); !rows->eof(); rows->next()) {
        rows->edit();
        rows->fieldByName("N").setAsInteger(rows->fieldByName("K1").asInteger() * 2);
        rows->post();
    }
    // The loop sets N to twice K1 in every row, K1 being 1, 2 and 10 to 19 (sum 145), so the total
    // is 296.
    EXPECT_EQ(scalar("select sum(N) from T").toInt(), 2 * (1 + 2 + 145));
}

TEST_P(RowSetTest, DeleteAndLocate)
{
    auto rows = open();
    // locate moves to the row where K2 is b; a failed locate leaves the cursor there.
    EXPECT_TRUE(rows->locate("K2", "b"));
    EXPECT_EQ(rows->fieldByName("K1").asInteger(), 2);
    EXPECT_FALSE(rows->locate("K2", "zz"));
    EXPECT_EQ(rows->fieldByName("K1").asInteger(), 2);
    // The delete removes the row from the row set and from the table.
    rows->deleteRecord();
    EXPECT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(scalar("select count(*) from T").toInt(), 1);
}

TEST_P(RowSetTest, ReadOnlyWithoutATable)
{
    // Without a table and keys, reading works but edit throws; a failed open throws and leaves the
    // row set inactive.
    TTevRowSet rows(m_connection.database());
    rows.open("select K1 from T");
    EXPECT_THROW(rows.edit(), Error);
    EXPECT_THROW(rows.open("select nothing from nowhere"), Error);
    EXPECT_FALSE(rows.active());
}

TEST_P(RowSetTest, OpenEachHoldsOnlyTheRowsKeptInTheirOrder)
{
    for (int k = 3; k <= 10; ++k)
        exec(QString("insert into T (K1, K2, M) values (%1, 'k', 'memo %1')").arg(k));
    TTevRowSet rows(m_connection.database(), "T", {"K1", "K2"});
    std::vector<int> shown;
    // The lambda runs for each of the ten fetched rows in the query's order, and only rows for
    // which it returns true, those with an even K1, are kept.
    rows.openEach("select * from T order by K1 desc", {}, [&] {
        shown.push_back(rows.fieldByName("K1").asInteger());
        return shown.back() % 2 == 0;
    });
    EXPECT_EQ(shown, std::vector<int>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(rows.active());
    EXPECT_EQ(rows.recordCount(), 5);
    std::vector<int> held;
    for (rows.first(); !rows.eof(); rows.next())
        held.push_back(rows.fieldByName("K1").asInteger());
    EXPECT_EQ(held, std::vector<int>({10, 8, 6, 4, 2}));
    rows.first();
    // A kept row still has its memo text.
    EXPECT_EQ(rows.fieldByName("M").asString(), "memo 10");
    // A kept row is edited by its key like any other.
    rows.edit();
    rows.fieldByName("N").setValue(99);
    rows.post();
    EXPECT_EQ(scalar("select N from T where K1 = 10").toInt(), 99);

    // An error of the reader ends the read and leaves the row set closed.
    EXPECT_THROW(rows.openEach("select * from T order by K1", {},
                               [&] {
                                   if (rows.fieldByName("K1").asInteger() == 3)
                                       throw Error("stopped");
                                   return true;
                               }),
                 Error);
    EXPECT_FALSE(rows.active());
}
