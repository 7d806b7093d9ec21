/*
 * Checks the program's own Firebird client session against Qt's SQL driver on one database file,
 * embedded or on a server according to the test parameter. Each test gets a fresh file whose table
 * T has integer, small integer, text, double, float, memo and char columns. The same statements
 * are run through both paths, and the results are dumped as text and compared. Further tests cover
 * named parameters, how failures become DatabaseError, rollback when a session ends without a
 * commit, memo lengths around the inline limit, row-by-row selects and when a session may begin at
 * all. A last fixture checks that a project save joins a transaction its caller already holds.
 */
#include "core/db/databaseerror.h"
#include "core/db/dbtransaction.h"
#include "core/db/firebirdinlinetext.h"
#include "core/db/firebirdsession.h"
#include "core/db/tevconnection.h"
#include "core/db/tevrowset.h"
#include "platform/error.h"
#include "projectfixture.h"
#include "support/app/databasebackend.h"
#include "support/app/firebirdserver.h"
#include "support/app/firebirdtestenv.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tev;

namespace {

// A Firebird file of its own with a table of every column type the program stores, embedded or
// on the server. The same statements run through Qt's driver and through the client's own
// transaction must read and write the same values.
class FirebirdSessionTest : public ::testing::TestWithParam<test::DatabaseBackend>
{
protected:
    void SetUp() override
    {
        m_connection.setParams(
            TStringList(QStringList{"DriverId=FB", "Database=" + m_dir.file("session.fdb"),
                                    "User_Name=SYSDBA", "OpenMode=OpenOrCreate"}));
        // Only the server backend needs a host and password; the embedded case opens the file by
        // path with just the user name.
        if (GetParam() == test::DatabaseBackend::Server) {
            m_connection.setParam("Server", test::FirebirdServer::shared().host());
            m_connection.setParam("Password", test::FirebirdServer::password());
        }
        m_connection.open();
        // The primary key on K lets row sets write by key ("T", {"K"}), and it makes inserting K =
        // 1 twice fail as a duplicate.
        exec("create table T (K integer not null, S varchar(5) character set UTF8, "
             "V varchar(100) character set UTF8, N integer, H smallint, D double precision, "
             "F float, M blob sub_type 1 character set UTF8, C char(3) character set UTF8, "
             "constraint PK_T primary key (K))");
    }
    // An ASSERT in a helper returns only from the helper, so a failing statement stops here while
    // the test itself goes on.
    void exec(const QString &sql)
    {
        QSqlQuery q(m_connection.database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Returns -1 when no row comes back, so a failed query cannot pass for a count of zero.
    int count(const QString &sql)
    {
        QSqlQuery q(m_connection.database());
        EXPECT_TRUE(q.exec(sql));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Every field and value of a row set, as text, with the field types and sizes.
    static std::string Dump(TTevRowSet &rows)
    {
        // Lists the field names, type numbers and sizes before the values, so two paths that agree
        // on values but not on field types still dump differently.
        QStringList out;
        for (int i = 0; i < rows.fieldCount(); ++i)
            out << QString("%1:%2:%3")
                       .arg(rows.field(i).fieldName())
                       .arg(int(rows.field(i).dataType()))
                       .arg(rows.field(i).size());
        for (rows.first(); !rows.eof(); rows.next())
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const QVariant v = rows.field(i).value();
                // Each value carries its QVariant type name, so 5 as int and 5 as qlonglong
                // differ; an invalid variant stands for SQL null.
                out << (v.isValid() ? QString("%1 %2").arg(v.typeName(), v.toString()) : "null");
            }
        return out.join('\n').toStdString();
    }

    test::TempFolder m_dir;
    TTevConnection m_connection{"Session"};
};

// At 17 UTF-8 bytes per repeat (ä 2, € 3, 😀 4, CRLF 2), the memo comes to 153,000 bytes, mixing
// every width of character.
const QString LongMemo = QString("Zeile ä€😀\r\n").repeated(9000); // beyond one BLOB segment

} // namespace

TEVORA_INSTANTIATE_BACKENDS(FirebirdSessionTest);

TEST_P(FirebirdSessionTest, ResultsReadAsThroughQtsDriver)
{
    // Row 1 holds edge values: the largest int, a double that needs all 17 digits to read back
    // exactly, and a float that is exact. Row 2 is null apart from its key, and row 3 holds empty
    // texts and a 4-byte character.
    exec("insert into T (K, S, V, N, H, D, F, M) values (1, 'äöü€', 'x', 2147483647, -3, "
         "0.30000000000000004, 1.5, "
         "'memo')");
    exec("insert into T (K) values (2)");
    exec("insert into T (K, S, V, M, C) values (3, '', '😀 Ünïcode', '', 'ä')");
    {
        QSqlQuery insert(m_connection.database());
        ASSERT_TRUE(insert.prepare("insert into T (K, M) values (4, ?)"));
        insert.bindValue(0, LongMemo);
        ASSERT_TRUE(insert.exec());
    }
    const QString sql = "select * from T order by K";
    TTevRowSet driver(m_connection.database());
    driver.open(sql);
    // The session is begun only after the driver's row set is open, and both read the same
    // committed rows.
    auto session = FirebirdSession::begin(m_connection);
    ASSERT_TRUE(session);
    TTevRowSet client(*session);
    client.open(sql);
    EXPECT_EQ(client.recordCount(), 4);
    EXPECT_EQ(Dump(client), Dump(driver));
}

TEST_P(FirebirdSessionTest, RowsWrittenAreTheRowsQtsDriverWrites)
{
    struct Row
    {
        int k;
        QVariant s, v, n, h, d, f, m;
    };
    // Row 2's empty variants write nulls. The smallest int is spelled -2147483647 - 1 because
    // 2147483648 does not fit in an int. Row 4 fills V's 100 characters and H's largest smallint.
    const Row rows[] = {
        {1, "äöü€", "x", 2147483647, -3, 0.30000000000000004, 1.5, "memo"},
        {2, {}, {}, {}, {}, {}, {}, {}},
        {3, "", "😀 Ünïcode", 0, 0, -1e-300, 0.0, ""},
        {4, "a", QString("v").repeated(100), -2147483647 - 1, 32767, 1e300, -2.25, LongMemo},
    };
    auto write = [&](TTevRowSet &set, int offset) {
        // The condition K < 0 matches no row, so the open only supplies the fields that the
        // appended rows fill in.
        set.open("select * from T where K < 0");
        for (const Row &r : rows) {
            set.append();
            set.fieldByName("K").setValue(r.k + offset);
            const QVariant values[] = {r.s, r.v, r.n, r.h, r.d, r.f, r.m};
            const char *names[] = {"S", "V", "N", "H", "D", "F", "M"};
            for (int i = 0; i < 7; ++i)
                set.fieldByName(names[i]).setValue(values[i]);
            set.post();
        }
    };
    {
        DbTransaction transaction(m_connection);
        TTevRowSet driver(m_connection.database(), "T", {"K"});
        // The driver writes keys 1 to 4 inside a DbTransaction, and the client writes 101 to 104
        // through its session, so the two sets never meet.
        write(driver, 0);
        transaction.commit();
    }
    {
        auto session = FirebirdSession::begin(m_connection);
        ASSERT_TRUE(session);
        TTevRowSet client(*session, "T", {"K"});
        write(client, 100);
        session->commit();
    }
    TTevRowSet byDriver(m_connection.database());
    byDriver.open("select K, S, V, N, H, D, F, M from T where K < 100 order by K");
    TTevRowSet byClient(m_connection.database());
    // Subtracting 100 under the alias K makes the client's keys and field names match the driver's
    // dump line for line.
    byClient.open("select K - 100 as K, S, V, N, H, D, F, M from T where K > 100 order by K");
    EXPECT_EQ(byDriver.recordCount(), 4);
    EXPECT_EQ(Dump(byClient), Dump(byDriver));
    // The BLOBs themselves compare equal in the engine, byte for byte.
    EXPECT_EQ(count("select count(*) from T a join T b on b.K = a.K + 100 "
                    "where a.M is not distinct from b.M"),
              4);
}

TEST_P(FirebirdSessionTest, NamedParametersOutsideQuotedText)
{
    auto session = FirebirdSession::begin(m_connection);
    ASSERT_TRUE(session);
    // ':X' inside quotes stays text; :X, :Y_2 and the lowercase :x are parameters, and :x gets X's
    // value.
    const SqlRows rows = session->select("select cast(':X' as varchar(5)) as A, cast(:X as "
                                         "varchar(10)) as B, cast(:Y_2 as integer) as C, "
                                         "cast(:x as varchar(10)) as D from RDB$DATABASE",
                                         {{"X", "v"}, {"Y_2", 5}});
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].toString(), ":X");
    EXPECT_EQ(rows.rows[0][1].toString(), "v");
    EXPECT_EQ(rows.rows[0][2].toInt(), 5);
    EXPECT_EQ(rows.rows[0][3].toString(), "v"); // names compare without regard to case
}

TEST_P(FirebirdSessionTest, FailuresAreTheDriversErrorsAndNothingStaysWithoutACommit)
{
    exec("insert into T (K) values (1)");
    auto session = FirebirdSession::begin(m_connection);
    ASSERT_TRUE(session);
    // This insert succeeds in the session and is later rolled back with it.
    session->run("insert into T (K) values (:K)", {{"K", 2}});
    try {
        // K = 1 was committed through the driver before the session began, so this insert breaks
        // the primary key.
        session->run("insert into T (K) values (:K)", {{"K", 1}});
        ADD_FAILURE() << "a duplicate key was stored";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.failure(), DatabaseFailure::DuplicateKey) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("(insert into T (K) values (:K))"))
            << e.message().toStdString();
    }
    try {
        // "too long" has 8 characters, which is more than S's varchar(5) holds.
        session->run("insert into T (K, S) values (3, :S)", {{"S", "too long"}});
        ADD_FAILURE() << "a text longer than its column was stored";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.failure(), DatabaseFailure::Other);
        EXPECT_TRUE(e.message().contains("truncation")) << e.message().toStdString();
    }
    EXPECT_THROW(session->run("insert into NOTHERE (K) values (1)"), DatabaseError);
    // Dropping the session without a commit leaves only the row the driver committed, so the count
    // is 1.
    session.reset(); // rolled back
    EXPECT_EQ(count("select count(*) from T"), 1);

    // A new session begun after the reset commits K = 2, and the count rises to 2.
    session = FirebirdSession::begin(m_connection);
    session->run("insert into T (K) values (:K)", {{"K", 2}});
    session->commit();
    session.reset();
    EXPECT_EQ(count("select count(*) from T"), 2);
}

TEST_P(FirebirdSessionTest, TextBlobsOfEveryLengthReadWhole)
{
    // Around the length up to which a text comes in its row, counted in UTF-8 bytes ("€" has 3).
    const QString a(InlineTextBytes - 3, 'a');
    // If InlineTextBytes is L, the texts have exactly L and L + 1 ASCII bytes, then L and L + 1
    // bytes ending in "€", so a multi-byte character ends right at the limit and one byte past it.
    const QStringList texts{QString(InlineTextBytes, 'a'),
                            QString(InlineTextBytes + 1, 'a'),
                            a + "€",
                            a + "a€",
                            "",
                            "x\r\ny ä😀",
                            LongMemo};
    {
        QSqlQuery insert(m_connection.database());
        ASSERT_TRUE(insert.prepare("insert into T (K, M) values (?, ?)"));
        for (int k = 0; k < texts.size(); ++k) {
            insert.bindValue(0, k);
            insert.bindValue(1, texts[k]);
            ASSERT_TRUE(insert.exec());
        }
    }
    // K = 100 leaves M null; the last row must come back as an invalid variant, not as an empty
    // text.
    exec("insert into T (K) values (100)");
    auto session = FirebirdSession::begin(m_connection);
    ASSERT_TRUE(session);
    // The key is bound as a parameter here, while the join below runs with none.
    const SqlRows rows = session->select("select K, M from T where K >= :K order by K", {{"K", 0}});
    ASSERT_EQ(rows.columns.size(), 2u);
    EXPECT_EQ(rows.columns[1].name, "M");
    EXPECT_EQ(rows.columns[1].type, FieldType::Memo);
    ASSERT_EQ(rows.rows.size(), size_t(texts.size() + 1));
    for (int k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(rows.rows[size_t(k)][0].toInt(), k);
        EXPECT_EQ(rows.rows[size_t(k)][1].toString(), texts[k]) << "text " << k;
    }
    EXPECT_FALSE(rows.rows.back()[1].isValid());

    // Two columns of one name, and an expression without one, are read as they stand.
    const SqlRows pairs =
        session->select("select a.M, b.M, a.M || '' from T a join T b on b.K = a.K order by a.K");
    ASSERT_EQ(pairs.rows.size(), size_t(texts.size() + 1));
    for (int k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(pairs.rows[size_t(k)][0].toString(), texts[k]) << "text " << k;
        EXPECT_EQ(pairs.rows[size_t(k)][1].toString(), texts[k]) << "text " << k;
    }
}

TEST_P(FirebirdSessionTest, RowsComeInTheirOrderAndAReadersErrorEndsTheSelect)
{
    for (int k = 1; k <= 20; ++k)
        exec(QString("insert into T (K, M) values (%1, 'memo %1')").arg(k));
    auto session = FirebirdSession::begin(m_connection);
    ASSERT_TRUE(session);
    std::vector<int> seen;
    QStringList columns;
    // The column callback runs before the rows, which come in the select's own order. The Error
    // thrown from the fifth row ends the select and passes out of selectEach.
    EXPECT_THROW(session->selectEach(
                     "select K, M from T order by K desc", {},
                     [&](const std::vector<SqlColumn> &cs) {
                         for (const SqlColumn &c : cs)
                             columns << c.name;
                     },
                     [&](std::vector<QVariant> &&row) {
                         seen.push_back(row[0].toInt());
                         EXPECT_EQ(row[1].toString(), QString("memo %1").arg(seen.back()));
                         if (seen.size() == 5)
                             throw Error("stopped");
                     }),
                 Error);
    EXPECT_EQ(columns, QStringList({"K", "M"}));
    EXPECT_EQ(seen, std::vector<int>({20, 19, 18, 17, 16}));
    // The session goes on with its next statement.
    EXPECT_EQ(session->select("select count(*) from T").rows[0][0].toInt(), 20);
}

TEST_P(FirebirdSessionTest, AReadLongerThanTheLockWaitLimitIsNotCancelled)
{
    // Millions of rows take longer to read than the 1 s limit, while no one fetch takes more
    // than a moment: the limit is for a call that waits, not for a large result.
    exec("execute block as declare k integer = 0; begin while (k < 1400) do begin "
         "insert into T (K) values (:k); k = k + 1; end end");
    m_connection.setLockWaitSeconds(1);
    // With 1400 rows in T, the cross join gives 1,960,000 rows, far more than one second's
    // reading.
    const QString sql = "select a.K, b.K from T a cross join T b";
    auto all = [&](SqlSession &session) {
        qint64 rows = 0;
        session.selectEach(
            sql, {}, [](const std::vector<SqlColumn> &) {},
            [&](std::vector<QVariant> &&) { ++rows; });
        return rows;
    };
    {
        auto session = FirebirdSession::begin(m_connection);
        ASSERT_TRUE(session);
        EXPECT_EQ(all(*session), 1400 * 1400);
    }
    // The same read through Qt's driver checks that the limit does not cut short that path either.
    QtSqlSession driver(m_connection.database());
    EXPECT_EQ(all(driver), 1400 * 1400);
}

TEST_P(FirebirdSessionTest, NoSessionBesideATransactionOfOursOrOnAClosedConnection)
{
    {
        // While one of the program's transactions is open, no session can begin: begin returns
        // nullptr rather than throwing.
        DbTransaction transaction(m_connection);
        EXPECT_FALSE(FirebirdSession::available(m_connection.database()));
        EXPECT_EQ(FirebirdSession::begin(m_connection), nullptr);
    }
    {
        // While a session runs, it is the connection's transaction: another waits for its end.
        auto session = FirebirdSession::begin(m_connection);
        ASSERT_TRUE(session);
        EXPECT_EQ(FirebirdSession::begin(m_connection), nullptr);
    }
    // Once the session has ended, the connection allows a new one again, until it is closed.
    EXPECT_TRUE(FirebirdSession::available(m_connection.database()));
    m_connection.close();
    EXPECT_FALSE(FirebirdSession::available(m_connection.database()));
}

namespace {

class SaveInsideATransaction : public test::ProjectFixture
{
};

} // namespace

// A save inside a caller's transaction joins it: the caller's rollback takes it back.
TEST_F(SaveInsideATransaction, JoinsItAndARollbackTakesTheSaveBack)
{
    setHeader("P", "p.seq");
    addChar(1, "A", "p.seq", 1.0);
    addChar(2, "B", "p.seq", 2.0);
    {
        // The transaction is never committed, so leaving this block takes the save back.
        DbTransaction transaction(*m_data.Database());
        m_data.WriteProject("p.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
        // The save is already visible inside the caller's transaction, which shows that it wrote
        // there rather than in a transaction of its own.
        EXPECT_EQ(column("select count(*) from CHARACTERISTICS"), QStringList{"2"});
    }
    EXPECT_EQ(column("select count(*) from PROJECTS"), QStringList{"0"});
    EXPECT_EQ(column("select count(*) from CHARACTERISTICS"), QStringList{"0"});
    // The same save made outside any transaction stays.
    m_data.WriteProject("p.seq", m_header, m_chars, TTevDBUpdateMode::dbumSaveAll);
    // The rows carry the project's id (the id that the rolled-back save took is not used again).
    const QString id = column("select PROJECTID from PROJECTS").value(0);
    EXPECT_EQ(column("select LABEL || ':' || PROJECTID from CHARACTERISTICS order by CHARID"),
              QStringList({"A:" + id, "B:" + id}));
}
