/*
 * Unit tests for MemDataSet, the in-memory dataset. They cover typed fields and null rules, the
 * browse, edit and insert states, and cursor moves with bof and eof. They also cover observer
 * notifications under disabled controls, reading records by key, indexes, filter expressions,
 * locate, bookmarks and the change log. Every test and every table case builds its own dataset
 * through makeDataSet, so no state passes between them. makeDataSet declares fields and indexes
 * before createDataSet and then appends and posts each row, so sample data goes in through the
 * same post path the tests check.
 */
#include <gtest/gtest.h>

#include "platform/dataset/memdataset.h"
#include "platform/error.h"

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

using tev::DataSetState;
using tev::FieldType;
using tev::MemDataSet;

namespace {

// One record for makeDataSet. An empty optional leaves ID or VAL null, while NAME and GRP are
// always set, and an empty GRP is stored as null.
struct Row
{
    std::optional<int> id;
    QString name;
    QString group;
    std::optional<double> value;
};

// ID integer (required), NAME string 10 (required), GRP string 10, VAL double, NOTE memo.
std::unique_ptr<MemDataSet> makeDataSet(const std::vector<Row> &rows = {})
{
    // Fields and indexes must all be declared before createDataSet; the rows follow it.
    auto ds = std::make_unique<MemDataSet>();
    ds->addField("ID", FieldType::Integer, 0, true);
    ds->addField("NAME", FieldType::String, 10, true);
    ds->addField("GRP", FieldType::String, 10);
    ds->addField("VAL", FieldType::Double);
    ds->addField("NOTE", FieldType::Memo);
    ds->addIndex("IDX_ID", "ID");
    // A two-field index written as a list with "; ": records sort by GRP first, then by ID.
    ds->addIndex("IDX_GRP_ID", "GRP; ID");
    ds->addIndex("IDX_NAME", "NAME");
    ds->createDataSet();
    // Each row is appended and posted. ID and VAL are set only when given, so a missing ID would
    // make the post fail, because ID is required.
    for (const Row &r : rows) {
        ds->append();
        if (r.id)
            ds->fieldByName("ID").setAsInteger(*r.id);
        ds->fieldByName("NAME").setAsString(r.name);
        ds->fieldByName("GRP").setAsString(r.group);
        if (r.value)
            ds->fieldByName("VAL").setAsFloat(*r.value);
        ds->post();
    }
    return ds;
}

// The IDs go 3, 1, 2, 4, 5, so the order of insertion differs from ID order. "a" has a null VAL,
// and "it's" has an empty (null) group and a quote that filters must escape.
std::vector<Row> sampleRows()
{
    return {{3, "c", "B", 1.5},
            {1, "a", "A", std::nullopt},
            {2, "b", "B", -2.0},
            {4, "d", "A", 10.0},
            {5, "it's", "", 0.0}};
}

// The NAME values of the visible records in cursor order.
QStringList names(MemDataSet &ds)
{
    QStringList result;
    // first() through eof(); with filtering on, only the visible records are listed.
    for (ds.first(); !ds.eof(); ds.next())
        result << ds.fieldByName("NAME").asString();
    return result;
}

} // namespace

TEST(MemDataSetFields, TypedValuesNullsAndConversions)
{
    auto ds = makeDataSet();
    ds->append();
    // Field names are found regardless of case: "id" finds ID.
    auto &id = ds->fieldByName("id");
    auto &name = ds->fieldByName("NAME");
    auto &val = ds->fieldByName("VAL");
    auto &note = ds->fieldByName("NOTE");
    EXPECT_TRUE(id.isNull());
    // Surrounding blanks are trimmed before the text is read as an integer.
    id.setAsString(" 42 ");
    EXPECT_EQ(id.asInteger(), 42);
    name.setAsString("");
    EXPECT_TRUE(name.isNull()) << "an empty text stored in a string field reads as null";
    note.setAsString("");
    EXPECT_TRUE(note.isNull());
    val.setAsFloat(2.25);
    EXPECT_DOUBLE_EQ(val.asFloat(), 2.25);
    // An integer field refuses non-numeric text and a double with a fraction; both throw.
    EXPECT_THROW(id.setAsString("abc"), tev::Error);
    EXPECT_THROW(id.setValue(1.5), tev::Error);
    // findField answers nullptr for an unknown name, while fieldByName throws.
    EXPECT_EQ(ds->findField("nothing"), nullptr);
    EXPECT_THROW(ds->fieldByName("nothing"), tev::Error);
}

TEST(MemDataSetFields, RequiredAndSizeAreCheckedAtPost)
{
    struct Case
    {
        const char *label;
        std::optional<int> id;
        QString name;
        QString group;
        const char *message; // nullptr: the post succeeds
    };
    // GRP has size 10: ten characters pass, and eleven are refused with a message that gives the
    // length.
    const Case cases[] = {
        {"all given", 1, "n", "g", nullptr},
        {"required integer missing", std::nullopt, "n", "g", "Field 'ID' must have a value"},
        {"required text empty", 1, "", "g", "Field 'NAME' must have a value"},
        {"text of exactly the size", 1, "0123456789", "g", nullptr},
        {"text over the size", 1, "n", "0123456789X", "Value of field 'GRP' is 11 characters"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto ds = makeDataSet();
        ds->append();
        if (c.id)
            ds->fieldByName("ID").setAsInteger(*c.id);
        ds->fieldByName("NAME").setAsString(c.name);
        ds->fieldByName("GRP").setAsString(c.group);
        // Cases without a message must post and leave one record.
        if (!c.message) {
            ds->post();
            EXPECT_EQ(ds->recordCount(), 1);
            continue;
        }
        // The failing cases must throw, and the message is compared by its start.
        try {
            ds->post();
            ADD_FAILURE() << "post did not fail";
        } catch (const tev::Error &e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.message))) << e.what();
        }
        // A refused post leaves the record in Insert with its values, and nothing is added.
        EXPECT_EQ(ds->state(), DataSetState::Insert) << "a refused post keeps the edit";
        EXPECT_EQ(ds->recordCount(), 0);
    }
}

TEST(MemDataSetFields, DisplayPropertiesAndTextHandlers)
{
    auto ds = makeDataSet({{1, "a", "A", 1.0}});
    auto &id = ds->fieldByName("ID");
    EXPECT_EQ(id.displayLabel(), "ID");
    EXPECT_TRUE(id.visible());
    // The integer field aligns right and the string field left.
    EXPECT_EQ(id.alignment(), Qt::AlignRight);
    EXPECT_EQ(ds->fieldByName("NAME").alignment(), Qt::AlignLeft);
    // The get handler formats "#1", and the set handler drops the first character with mid(1), so
    // "#7" stores 7.
    id.setOnGetText([](const tev::Field &f) { return QStringLiteral("#%1").arg(f.asInteger()); });
    id.setOnSetText([](tev::Field &f, const QString &t) { f.setAsInteger(t.mid(1).toInt()); });
    ds->first();
    EXPECT_EQ(id.displayText(), "#1");
    ds->edit();
    // setText goes through the set handler, not straight into the value.
    id.setText("#7");
    EXPECT_EQ(id.asInteger(), 7);
    EXPECT_EQ(ds->fieldByName("NAME").displayText(), "a");
}

TEST(MemDataSetStates, EditAppendPostCancelDelete)
{
    auto ds = makeDataSet(sampleRows());
    int afterPost = 0;
    ds->setAfterPost([&](MemDataSet &) { ++afterPost; });
    ds->setIndexName("IDX_ID");
    ds->first();
    ds->edit();
    ds->fieldByName("NAME").setAsString("x");
    // A second edit keeps the pending value "x" instead of reloading the record.
    ds->edit(); // a second edit does nothing: the buffer stays
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "x") << "reads see the edit buffer";
    // Cancel drops the buffer, the stored "a" reads again, and the after-post handler does not
    // run.
    ds->cancel();
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "a");
    EXPECT_EQ(afterPost, 0);

    ds->edit();
    ds->fieldByName("NAME").setAsString("x");
    // A post runs the after-post handler once and returns to Browse.
    ds->post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "x");

    // An appended record starts with nulls, and cancelling it leaves the count at 5.
    ds->append();
    EXPECT_TRUE(ds->fieldByName("ID").isNull());
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 5);

    ds->first();
    // In ID order, deleting ID 1 makes ID 2 current, and deleting the last, ID 5, makes ID 4
    // current.
    ds->deleteRecord();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->fieldByName("ID").asInteger(), 2) << "the next record becomes current";
    ds->last();
    ds->deleteRecord();
    EXPECT_EQ(ds->fieldByName("ID").asInteger(), 4) << "after the last, the one before";
    // Setting a value outside Edit or Insert throws.
    EXPECT_THROW(ds->fieldByName("ID").setAsInteger(1), tev::Error) << "not in edit state";

    ds->emptyDataSet();
    EXPECT_EQ(ds->recordCount(), 0);
    EXPECT_THROW(ds->deleteRecord(), tev::Error);
    // With no records, edit turns into an append.
    ds->edit(); // edit of an empty dataset appends
    EXPECT_EQ(ds->state(), DataSetState::Insert);
}

TEST(MemDataSetStates, PendingEditIsPostedBeforeTheseOperations)
{
    using Op = std::function<void(MemDataSet &)>;
    // Each operation runs on a fresh dataset with VAL = 99 pending on ID 1. It must post that edit
    // first, which the handler counts, and locate then confirms that 99 was stored.
    const std::vector<std::pair<const char *, Op>> ops = {
        {"next", [](MemDataSet &d) { d.next(); }},
        {"first", [](MemDataSet &d) { d.first(); }},
        {"last", [](MemDataSet &d) { d.last(); }},
        {"locate", [](MemDataSet &d) { d.locate("NAME", {"c"}); }},
        {"index change", [](MemDataSet &d) { d.setIndexName("IDX_NAME"); }},
        {"filter text", [](MemDataSet &d) { d.setFilter("ID > 0"); }},
        {"filter switch", [](MemDataSet &d) { d.setFiltered(true); }},
        {"append", [](MemDataSet &d) { d.append(); }},
    };
    for (const auto &[label, op] : ops) {
        SCOPED_TRACE(label);
        auto ds = makeDataSet(sampleRows());
        int posts = 0;
        ds->setAfterPost([&](MemDataSet &) { ++posts; });
        ds->setIndexName("IDX_ID");
        ds->first();
        ds->edit();
        ds->fieldByName("VAL").setAsFloat(99);
        op(*ds);
        EXPECT_EQ(posts, 1);
        ASSERT_TRUE(ds->locate("ID", {1}));
        EXPECT_DOUBLE_EQ(ds->fieldByName("VAL").asFloat(), 99);
    }
    // Emptying posts too (the post fires), then deletes everything.
    auto ds = makeDataSet(sampleRows());
    int posts = 0;
    ds->setAfterPost([&](MemDataSet &) { ++posts; });
    ds->edit();
    ds->fieldByName("VAL").setAsFloat(1);
    // emptyDataSet posts the pending edit before it removes everything, so the post is counted
    // once.
    ds->emptyDataSet();
    EXPECT_EQ(posts, 1);
}

TEST(MemDataSetCursor, BofAndEofAsTheDataLayerSetsThem)
{
    struct Case
    {
        const char *label;
        int records;
        std::vector<std::string> steps;
        bool bof;
        bool eof;
        int id; // current ID, 0 for none
    };
    // Steps past either end do not move off the last or first record; they only set eof or bof. On
    // an empty dataset both flags are set, and ID reads null, which asInteger gives as 0.
    const Case cases[] = {
        {"empty after first", 0, {"first"}, true, true, 0},
        {"empty after next", 0, {"next"}, true, true, 0},
        {"first", 3, {"first"}, true, false, 1},
        {"first, next", 3, {"first", "next"}, false, false, 2},
        {"next past the end stays on the last", 3, {"last", "next"}, false, true, 3},
        {"last", 3, {"last"}, false, true, 3},
        {"prior before the start stays on the first", 3, {"first", "prior"}, true, false, 1},
        {"last, prior", 3, {"last", "prior"}, false, false, 2},
        {"one record: first, next", 1, {"first", "next"}, false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Row> rows;
        // Records get IDs 1 to n, named after their numbers, with no group and no value.
        for (int i = 1; i <= c.records; ++i)
            rows.push_back({i, QString::number(i), "", std::nullopt});
        auto ds = makeDataSet(rows);
        ds->setIndexName("IDX_ID");
        // Any step other than first, next or prior is taken as last.
        for (const std::string &s : c.steps) {
            if (s == "first")
                ds->first();
            else if (s == "next")
                ds->next();
            else if (s == "prior")
                ds->prior();
            else
                ds->last();
        }
        EXPECT_EQ(ds->bof(), c.bof);
        EXPECT_EQ(ds->eof(), c.eof);
        EXPECT_EQ(ds->fieldByName("ID").asInteger(), c.id);
    }
}

TEST(MemDataSetCursor, ControlsAreQuietWhileDisabledWithNesting)
{
    auto ds = makeDataSet(sampleRows());
    int notifications = 0;
    ds->addObserver([&](MemDataSet::Notification) { ++notifications; });
    // Disabling nests: the two disables need two enables before observers hear anything again.
    ds->disableControls();
    ds->disableControls();
    ds->first();
    ds->next();
    ds->enableControls();
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(ds->controlsDisabled());
    ds->enableControls();
    // The moves made while disabled are reported together as one notification when the count
    // returns to zero.
    EXPECT_EQ(notifications, 1) << "one refresh when the last disable ends";
    ds->next();
    EXPECT_EQ(notifications, 2);
    {
        // The guard disables for its block and enables at its end, which reports the move made
        // inside.
        tev::DisableControlsGuard guard(*ds);
        ds->next();
    }
    EXPECT_EQ(notifications, 3);
}

TEST(MemDataSetCursor, EnablingControlsTellsWhatHappenedMeanwhile)
{
    using N = MemDataSet::Notification;
    // A move alone is heard as Scrolled. An edit, or a move followed by an append, is heard only
    // as DataChanged.
    const struct
    {
        const char *what;
        std::function<void(MemDataSet &)> change;
        std::vector<N> heard;
    } cases[] = {
        {"nothing", [](MemDataSet &) {}, {}},
        {"a move", [](MemDataSet &ds) { ds.next(); }, {N::Scrolled}},
        {"an edit",
         [](MemDataSet &ds) {
             ds.edit();
             ds.fieldByName("VAL").setAsFloat(7);
             ds.post();
         },
         {N::DataChanged}},
        {"a move and an append",
         [](MemDataSet &ds) {
             ds.next();
             ds.append();
             ds.fieldByName("ID").setAsInteger(9);
             ds.fieldByName("NAME").setAsString("z");
             ds.post();
         },
         {N::DataChanged}},
    };
    for (const auto &c : cases) {
        auto ds = makeDataSet(sampleRows());
        ds->first();
        std::vector<N> heard;
        // The observer is added after first(), so that move is not heard.
        ds->addObserver([&](N n) { heard.push_back(n); });
        {
            const tev::DisableControlsGuard quiet(*ds);
            c.change(*ds);
        }
        EXPECT_EQ(heard, c.heard) << c.what;
    }
}

// A field tells whether it holds a value as its value compared would, read in place or not: in the
// record, in the edit buffer (given values and the record's others) and in a read scope.
TEST(MemDataSetKeys, AFieldComparesItsValueAsTheValueCompares)
{
    auto ds = makeDataSet({{1, "a", "g1", 1.5}, {2, "b", {}, {}}});
    const std::vector<tev::DataSet::RecordKey> keys = ds->recordKeys();
    // The probes mix nulls, integer widths, doubles, strings, an empty QString and a QByteArray,
    // so valueEquals must agree with QVariant's == for every field and type.
    const QVariant probes[] = {QVariant(),    QVariant(1),         QVariant(2),
                               QVariant(1.0), QVariant(qint64(1)), QVariant(QString("a")),
                               QVariant("b"), QVariant(QString()), QVariant(QString("g1")),
                               QVariant(1.5), QVariant("1"),       QVariant(QByteArray("a"))};
    // Runs every field against every probe and names the place, the field, the probe and its type
    // on a mismatch.
    auto check = [&](const char *where) {
        for (int i = 0; i < ds->fieldCount(); ++i)
            for (const QVariant &probe : probes)
                EXPECT_EQ(ds->field(i).valueEquals(probe), ds->field(i).value() == probe)
                    << where << " " << qPrintable(ds->field(i).fieldName()) << " "
                    << qPrintable(probe.toString()) << " " << probe.typeName();
    };
    ds->first();
    check("first record");
    ds->next();
    check("second record");
    // The second record has null GRP and VAL; the edit then puts "bb" and "a" in the buffer.
    ds->edit();
    ds->fieldByName("NAME").setAsString("bb");
    ds->fieldByName("GRP").setAsString("a");
    check("edit buffer");
    {
        // The read scope reads the first record while the second is still being edited.
        const tev::ReadRecordScope read(*ds, keys[0]);
        check("read scope");
    }
    ds->cancel();
}

// A record's values read in place are its fields' values, each of its kind; the edit buffer is
// not read in place.
TEST(MemDataSetKeys, ValuesInPlaceAreTheFieldValues)
{
    using Kind = tev::StoredValue::Kind;
    auto ds = makeDataSet({{1, "a", "g1", 1.5}, {2, "b", {}, {}}});
    ds->first();
    // NOTE is given a value so that the memo's stored text is checked too.
    ds->edit();
    ds->fieldByName("NOTE").setAsString("memo");
    ds->post();
    auto check = [&](const char *where) {
        const tev::RecordValues *values = ds->valuesInPlace();
        ASSERT_NE(values, nullptr) << where;
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const QVariant expected = ds->field(i).value();
            const tev::StoredValue v = values->storedAt(i);
            QVariant actual;
            // Each StoredValue kind maps to a QVariant: Null stays an invalid QVariant, Text
            // becomes a QString, and Variant is dereferenced.
            switch (v.kind) {
            case Kind::Null:
                break;
            case Kind::Integer:
                actual = v.integer;
                break;
            case Kind::Double:
                actual = v.number;
                break;
            case Kind::Text:
                actual = v.text.toString();
                break;
            case Kind::Variant:
                actual = *v.variant;
                break;
            }
            EXPECT_EQ(actual, expected) << where << " " << qPrintable(ds->field(i).fieldName());
        }
    };
    check("first record");
    ds->next();
    check("second record");
    ds->edit();
    // While editing, the values live in the buffer, so nothing is read in place and the answer is
    // nullptr.
    EXPECT_EQ(ds->valuesInPlace(), nullptr);
    ds->cancel();
}

TEST(MemDataSetKeys, ARecordIsReadByItsKeyWithoutMovingTheCursor)
{
    auto ds = makeDataSet(sampleRows());
    ds->setIndexName("IDX_ID");
    // With IDX_ID active, the keys come in cursor order: a, b, c, d, it's.
    const std::vector<tev::DataSet::RecordKey> keys = ds->recordKeys();
    ASSERT_EQ(keys.size(), 5U);
    auto nameOf = [&](tev::DataSet::RecordKey key) {
        // For its lifetime the scope makes the fields read the keyed record; its end restores the
        // current record.
        const tev::ReadRecordScope read(*ds, key);
        return ds->fieldByName("NAME").asString();
    };
    ds->first();
    ds->next(); // "b"
    int notifications = 0;
    ds->addObserver([&](MemDataSet::Notification) { ++notifications; });
    QStringList read;
    for (const auto key : keys)
        read << nameOf(key);
    EXPECT_EQ(read, QStringList({"a", "b", "c", "d", "it's"})) << "in the cursor's order";
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "b");
    EXPECT_EQ(ds->currentKey(), keys[1]);
    // Reading by key neither moves the cursor nor notifies observers.
    EXPECT_EQ(notifications, 0);

    // The record being edited reads its edit buffer; the others their stored values.
    ds->edit();
    ds->fieldByName("NAME").setAsString("bb");
    // keys[1] is the record being edited, so it reads "bb" from the buffer.
    EXPECT_EQ(nameOf(keys[1]), "bb");
    EXPECT_EQ(nameOf(keys[2]), "c");
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "bb") << "the scope's end restores the fields";
    ds->cancel();

    // gotoKey makes the keyed record current, here "d", which is then deleted.
    ds->gotoKey(keys[3]);
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "d");
    ds->deleteRecord();
    // The deleted key drops out, and the others keep their order.
    EXPECT_TRUE(ds->recordKeys() ==
                (std::vector<tev::DataSet::RecordKey>{keys[0], keys[1], keys[2], keys[4]}));
    {
        const tev::ReadRecordScope read(*ds, keys[3]);
        EXPECT_TRUE(ds->fieldByName("NAME").isNull()) << "a gone record reads as nulls";
    }
}

TEST(MemDataSetIndexes, OrderSwitchingAndPostedRecordsMoving)
{
    auto ds = makeDataSet(sampleRows());
    // In order of insertion the records stand c, a, b, d, it's.
    EXPECT_EQ(names(*ds), QStringList({"c", "a", "b", "d", "it's"})) << "order of insertion";
    ds->setIndexName("IDX_GRP_ID");
    // GRP then ID: the null group of "it's" sorts first, then A (a = 1, d = 4), then B (b = 2, c =
    // 3).
    EXPECT_EQ(names(*ds), QStringList({"it's", "a", "d", "b", "c"})) << "null group first";
    ds->setIndexName("IDX_ID");
    EXPECT_EQ(names(*ds), QStringList({"a", "b", "c", "d", "it's"}));
    // An unknown index name throws, and the active index stays.
    EXPECT_THROW(ds->setIndexName("IDX_NONE"), tev::Error);
    EXPECT_EQ(ds->indexName(), "IDX_ID");

    // A posted record moves to its place and stays current.
    ds->first();
    ds->edit();
    // Changing ID 1 to 10 moves "a" to the end of ID order, and it stays current.
    ds->fieldByName("ID").setAsInteger(10);
    ds->post();
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "a");
    EXPECT_EQ(names(*ds), QStringList({"b", "c", "d", "it's", "a"}));

    // The current record stays current across an index switch.
    ASSERT_TRUE(ds->locate("NAME", {"d"}));
    ds->setIndexName("IDX_NAME");
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "d");

    // Key lookup on the active index.
    ds->setIndexName("IDX_GRP_ID");
    // A partial key matches the first record of group B in the index, b with ID 2; {"B", 3} gives
    // c.
    EXPECT_TRUE(ds->findKey({"B"}));
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "b");
    EXPECT_TRUE(ds->findKey({"B", 3}));
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "c");
    // A key that is not found leaves the cursor on c.
    EXPECT_FALSE(ds->findKey({"C"}));
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "c");
}

// Records appended in ID order already stand in the ID order and in the order of insertion:
// switching between the two keeps them, and the kept order still places what changes.
TEST(MemDataSetIndexes, AnOrderTheRecordsAlreadyStandInPlacesLaterRecords)
{
    // Appended in ID order 1, 2, 4, so the order of insertion and ID order agree.
    auto ds = makeDataSet({{1, "a", "A", 1.0}, {2, "b", "B", 2.0}, {4, "d", "A", 4.0}});
    ds->setIndexName("IDX_ID");
    ASSERT_TRUE(ds->locate("NAME", {"b"}));
    // An empty name selects the order of insertion.
    ds->setIndexName("");
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "b") << "the current record stays";
    ds->setIndexName("IDX_ID");
    // ID 3 is placed between 2 and 4 in ID order.
    ds->append();
    ds->fieldByName("ID").setAsInteger(3);
    ds->fieldByName("NAME").setAsString("c");
    ds->post();
    EXPECT_EQ(names(*ds), QStringList({"a", "b", "c", "d"}));
    EXPECT_TRUE(ds->findKey({4}));
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "d");
    ds->edit();
    // ID 4 becomes 0, which moves "d" to the front.
    ds->fieldByName("ID").setAsInteger(0);
    ds->post();
    EXPECT_EQ(names(*ds), QStringList({"d", "a", "b", "c"}));
    // Out of the order of insertion now: the switch orders them again.
    ds->setIndexName("");
    // In order of insertion "c", appended last, follows "d".
    EXPECT_EQ(names(*ds), QStringList({"a", "b", "d", "c"}));
    ds->setIndexName("IDX_GRP_ID");
    // "c" has no group, so it sorts first; then A by ID (d = 0, a = 1), then B.
    EXPECT_EQ(names(*ds), QStringList({"c", "d", "a", "b"})) << "null group first";
    EXPECT_TRUE(ds->findKey({"B"}));
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "b");
}

TEST(MemDataSetFilters, Expressions)
{
    struct Case
    {
        const char *filter;
        QStringList visible; // in ID order
    };
    // "and" binds tighter than "or": the third case is A or (B and ID > 2), giving a, c and d.
    // Doubled quotes escape a quote, field names ignore case and may be bracketed, and '4'
    // compares to an integer as a number.
    const Case cases[] = {
        {"GRP = 'B'", {"b", "c"}},
        {"NAME = 'it''s'", {"it's"}},
        {"ID > 3", {"d", "it's"}},
        {"ID >= 3", {"c", "d", "it's"}},
        {"ID < 2", {"a"}},
        {"ID <= 2", {"a", "b"}},
        {"ID <> 2", {"a", "c", "d", "it's"}},
        {"VAL > 1.2", {"c", "d"}},
        {"VAL = -2", {"b"}},
        {"VAL <> 1.5", {"b", "d", "it's"}}, // null compares false, also with <>
        {"GRP = ''", {}},                   // the empty text is null in a string field
        {"(GRP = 'A') or (GRP = 'B') and ID > 2", {"a", "c", "d"}},
        {"((GRP = 'A') or (GRP = 'B')) and (ID > 2)", {"c", "d"}},
        {"not (GRP = 'A')", {"b", "c", "it's"}},
        {"(ID = 3 ) or (ID = 4)", {"c", "d"}},
        {"grp = 'B' AND [ID] = 2", {"b"}},
        {"ID = '4'", {"d"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        auto ds = makeDataSet(sampleRows());
        ds->setIndexName("IDX_ID");
        // Setting the text alone must not filter; only setFiltered(true) applies it.
        ds->setFilter(c.filter);
        EXPECT_EQ(names(*ds).size(), 5) << "the text alone does not filter";
        ds->setFiltered(true);
        EXPECT_EQ(names(*ds), c.visible);
        EXPECT_EQ(ds->recordCount(), c.visible.size());
    }
}

TEST(MemDataSetFilters, BadExpressionsAreRefusedWithTheirPosition)
{
    const std::pair<const char *, const char *> cases[] = {
        {"GRP = ", "operand expected at the end"},
        {"(GRP = 'A'", "')' expected (to close '(' at position 1)"},
        {"NOPE = 1", "unknown field 'NOPE'"},
        {"GRP = 'A", "unterminated text constant"},
        {"ID = 'x'", "'x' is not a number"},
        {"GRP", "comparison operator expected"},
        {"ID = 1 ID", "unexpected 'ID'"},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(text);
        auto ds = makeDataSet(sampleRows());
        // Each case starts with "ID = 1" active, showing one record.
        ds->setFilter("ID = 1");
        ds->setFiltered(true);
        try {
            // A bad expression throws a message naming the fault and its position, and the old
            // filter and view stay.
            ds->setFilter(text);
            ADD_FAILURE() << "accepted";
        } catch (const tev::Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(message))) << e.what();
        }
        EXPECT_EQ(ds->filter(), "ID = 1") << "the old filter stays";
        EXPECT_EQ(ds->recordCount(), 1);
    }
}

TEST(MemDataSetFilters, RecordThatStopsMatchingLeavesTheView)
{
    auto ds = makeDataSet(sampleRows());
    ds->setIndexName("IDX_ID");
    ds->setFilter("GRP = 'B'");
    ds->setFiltered(true);
    ds->first();
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "b");
    ds->edit();
    // "b" stops matching when posted, leaves the view, and the cursor moves on to "c".
    ds->fieldByName("GRP").setAsString("A");
    ds->post();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "c") << "the cursor moves on";
    ds->edit();
    // When "c" leaves too, the view is empty: eof is set and fields read null.
    ds->fieldByName("GRP").setAsString("A");
    ds->post();
    EXPECT_EQ(ds->recordCount(), 0);
    EXPECT_TRUE(ds->eof());
    EXPECT_TRUE(ds->fieldByName("NAME").isNull());
    // Turning filtering off shows all five records and keeps the filter text.
    ds->setFiltered(false);
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_EQ(ds->filter(), "GRP = 'B'") << "the text stays when filtering is off";
}

TEST(MemDataSetLocate, OneToThreeFieldsHonouringTheFilter)
{
    struct Case
    {
        const char *label;
        const char *index;
        const char *filter;
        const char *fields;
        QVariantList values;
        const char *found; // nullptr: not found
    };
    // Locate takes the first match in the active order: under IDX_NAME, group A gives "a" before
    // "d". Case matters, a number given as text matches an integer, and an empty text matches
    // null. Records hidden by the filter are never found, whether or not the fields form the
    // active index.
    const Case cases[] = {
        {"one field", "", "", "NAME", {"b"}, "b"},
        {"two fields", "", "", "GRP;ID", {"B", 3}, "c"},
        {"three fields", "", "", "GRP; ID; NAME", {"A", 4, "d"}, "d"},
        {"case-sensitive", "", "", "NAME", {"B"}, nullptr},
        {"number as text", "", "", "ID", {"2"}, "b"},
        {"null matches an empty text", "", "", "GRP", {""}, "it's"},
        {"first in the active order", "IDX_ID", "", "GRP", {"B"}, "b"},
        {"first in another order", "IDX_NAME", "", "GRP", {"A"}, "a"},
        {"through the active index", "IDX_GRP_ID", "", "GRP", {"B"}, "b"},
        {"hidden by the filter", "IDX_ID", "ID > 2", "NAME", {"b"}, nullptr},
        {"filter on the index path", "IDX_GRP_ID", "ID > 2", "GRP", {"B"}, "c"},
        {"filter on the hash path", "IDX_ID", "ID > 2", "GRP", {"A"}, "d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto ds = makeDataSet(sampleRows());
        ds->setIndexName(c.index);
        if (*c.filter) {
            ds->setFilter(c.filter);
            ds->setFiltered(true);
        }
        // The cursor starts on the last record, so a failed locate can be shown to leave it there.
        ds->last();
        const QString before = ds->fieldByName("NAME").asString();
        EXPECT_EQ(ds->locate(c.fields, c.values), c.found != nullptr);
        EXPECT_EQ(ds->fieldByName("NAME").asString(), c.found ? QString(c.found) : before);
    }
    auto ds = makeDataSet(sampleRows());
    // Four fields, or a value count that differs from the field count, are refused.
    EXPECT_THROW(ds->locate("ID;NAME;GRP;VAL", {1, "a", "A", 1}), tev::Error);
    EXPECT_THROW(ds->locate("ID", {1, 2}), tev::Error);
}

TEST(MemDataSetLocate, HashLookupFollowsPostsAndDeletes)
{
    auto ds = makeDataSet(sampleRows());
    // The lookup on GRP and NAME must follow each post, delete, append and empty.
    ASSERT_TRUE(ds->locate("GRP;NAME", {"B", "b"}));
    ds->edit();
    ds->fieldByName("NAME").setAsString("bb");
    ds->post();
    EXPECT_FALSE(ds->locate("GRP;NAME", {"B", "b"}));
    EXPECT_TRUE(ds->locate("GRP;NAME", {"B", "bb"}));
    ds->deleteRecord();
    EXPECT_FALSE(ds->locate("GRP;NAME", {"B", "bb"}));
    ds->append();
    ds->fieldByName("ID").setAsInteger(9);
    ds->fieldByName("NAME").setAsString("n");
    ds->fieldByName("GRP").setAsString("B");
    ds->post();
    ds->first();
    EXPECT_TRUE(ds->locate("GRP;NAME", {"B", "n"}));
    EXPECT_EQ(ds->fieldByName("ID").asInteger(), 9);
    ds->emptyDataSet();
    EXPECT_FALSE(ds->locate("GRP;NAME", {"B", "n"}));
}

TEST(MemDataSetBookmarks, ValidityAndReturn)
{
    auto ds = makeDataSet(sampleRows());
    ASSERT_TRUE(ds->locate("NAME", {"b"}));
    // The bookmark marks "b", and the cursor then moves away from it.
    const auto mark = ds->bookmark();
    ds->first();
    EXPECT_TRUE(ds->bookmarkValid(mark));
    ds->gotoBookmark(mark);
    EXPECT_EQ(ds->fieldByName("NAME").asString(), "b");
    ds->setFilter("NAME <> 'b'");
    ds->setFiltered(true);
    // A record hidden by the filter has no valid bookmark, and going to it throws.
    EXPECT_FALSE(ds->bookmarkValid(mark)) << "hidden by the filter";
    EXPECT_THROW(ds->gotoBookmark(mark), tev::Error);
    ds->setFiltered(false);
    ds->gotoBookmark(mark);
    ds->deleteRecord();
    // A deleted record's bookmark is invalid, and 0 is never a valid bookmark.
    EXPECT_FALSE(ds->bookmarkValid(mark));
    EXPECT_FALSE(ds->bookmarkValid(0));
}

TEST(MemDataSetChangeLog, CancelUpdatesRestoresAndMergeKeeps)
{
    struct Case
    {
        const char *label;
        std::function<void(MemDataSet &)> change;
        // Changed records are counted, not edits: two edits of one record count once, and so do an
        // edit and a delete of one record.
        int changeCount;
    };
    auto setVal = [](MemDataSet &d, const char *name, double v) {
        ASSERT_TRUE(d.locate("NAME", {name}));
        d.edit();
        d.fieldByName("VAL").setAsFloat(v);
        d.post();
    };
    const Case cases[] = {
        {"one edit", [&](MemDataSet &d) { setVal(d, "a", 7); }, 1},
        {"two edits of one record",
         [&](MemDataSet &d) {
             setVal(d, "a", 7);
             setVal(d, "a", 8);
         },
         1},
        {"edits of two records",
         [&](MemDataSet &d) {
             setVal(d, "a", 7);
             setVal(d, "b", 8);
         },
         2},
        {"append",
         [](MemDataSet &d) {
             d.append();
             d.fieldByName("ID").setAsInteger(6);
             d.fieldByName("NAME").setAsString("f");
             d.post();
         },
         1},
        {"edit, then delete",
         [&](MemDataSet &d) {
             setVal(d, "c", 0);
             d.deleteRecord();
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto ds = makeDataSet(sampleRows());
        ds->setIndexName("IDX_ID");
        auto snapshot = [&]() {
            QStringList s;
            // Snapshots NAME=VAL in ID order, so a restore can be compared whole.
            for (ds->first(); !ds->eof(); ds->next())
                s << ds->fieldByName("NAME").asString() + "=" + ds->fieldByName("VAL").asString();
            return s;
        };
        const QStringList before = snapshot();
        // With the log off, nothing is counted and cancelUpdates has nothing to undo.
        EXPECT_EQ(ds->changeCount(), 0) << "the log is off";
        c.change(*ds);
        EXPECT_EQ(ds->changeCount(), 0);
        ds->cancelUpdates();
        EXPECT_NE(snapshot(), before) << "nothing was logged to undo";

        ds = makeDataSet(sampleRows());
        ds->setIndexName("IDX_ID");
        // With the log on, cancelUpdates must bring back the exact first snapshot, including a
        // deleted record.
        ds->setLogChanges(true);
        c.change(*ds);
        EXPECT_EQ(ds->changeCount(), c.changeCount);
        const QStringList changed = snapshot();
        ds->cancelUpdates();
        EXPECT_EQ(ds->changeCount(), 0);
        EXPECT_EQ(snapshot(), before);
        // A restored record must be findable again by locate.
        EXPECT_TRUE(ds->locate("NAME", {"c"})) << "locate still finds restored records";

        c.change(*ds);
        // Merging makes the changes permanent, so a later cancelUpdates leaves the changed
        // snapshot.
        ds->mergeChangeLog();
        EXPECT_EQ(ds->changeCount(), 0);
        ds->cancelUpdates();
        EXPECT_EQ(snapshot(), changed);
    }
}
