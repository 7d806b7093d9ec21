// The tracked changes of the in-memory dataset: every record posted, deleted or put back since
// the last clear, once, with its values before its first change since.

#include "platform/dataset/memdataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tev;

namespace {

// ID integer, NAME string; the records a, b and c, tracked from a clear.
struct Tracked
{
    // Three records are posted before tracking is switched on, and the clear comes after it. The
    // second test shows that switching on alone leaves changesKnown false until a clear, so every
    // case starts with known changes and an empty list.
    Tracked()
    {
        ds.addField("ID", FieldType::Integer, 0, true);
        ds.addField("NAME", FieldType::String, 10, true);
        ds.addIndex("IDX_ID", "ID");
        ds.createDataSet();
        ds.setIndexName("IDX_ID");
        // add gives a, b and c the IDs 1, 2 and 3. A record a case appends gets 4.
        for (const char *name : {"a", "b", "c"})
            add(name);
        ds.setTrackChanges(true);
        ds.clearTrackedChanges();
    }
    void add(const QString &name)
    {
        ds.append();
        ds.fieldByName("ID").setAsInteger(++lastId);
        ds.fieldByName("NAME").setAsString(name);
        ds.post();
    }
    // An ASSERT in a helper returns only from the helper. If the record is not found, the caller
    // goes on at whatever record is current, and the failure names the missing name.
    void go(const QString &name) { ASSERT_TRUE(ds.locate("NAME", {name})) << name.toStdString(); }
    void rename(const QString &from, const QString &to)
    {
        go(from);
        ds.edit();
        ds.fieldByName("NAME").setAsString(to);
        ds.post();
    }
    void remove(const QString &name)
    {
        go(name);
        ds.deleteRecord();
    }
    // "inserted <name now>", "deleted <name before>" or "<name before> -> <name now>", sorted.
    QStringList changes()
    {
        QStringList result;
        for (const MemDataSet::TrackedChange &change : ds.trackedChanges()) {
            const std::vector<QVariant> before = ds.valuesBeforeChange(change.id);
            EXPECT_EQ(before.empty(), change.inserted);
            QString now;
            if (!change.deleted) {
                // ReadRecordScope makes fieldByName give the fields of the record with this id
                // while the scope lasts. The record need not be current.
                const ReadRecordScope read(ds, change.id);
                now = ds.fieldByName("NAME").asString();
            }
            // Inserted is tested first, so a record appended and then edited is listed as
            // "inserted y" with its name now, never as an edit.
            if (change.inserted)
                result << "inserted " + now;
            else if (change.deleted)
                result << "deleted " + before[1].toString();
            else
                result << before[1].toString() + " -> " + now;
        }
        // Sorting makes the comparison independent of the order trackedChanges lists records in.
        result.sort();
        return result;
    }

    MemDataSet ds;
    int lastId = 0;
};

struct Case
{
    const char *name;
    std::function<void(Tracked &)> run;
    QStringList expected;
};

// Each case runs on a fresh Tracked holding a, b and c. The expected list is compared with
// changes() after the case runs.
const Case kCases[] = {
    {"nothing", [](Tracked &) {}, {}},
    {"an edit", [](Tracked &t) { t.rename("a", "a2"); }, {"a -> a2"}},
    {"two edits keep the first values",
     [](Tracked &t) {
         t.rename("a", "a2");
         t.rename("a2", "a3");
     },
     {"a -> a3"}},
    {"an append", [](Tracked &t) { t.add("x"); }, {"inserted x"}},
    {"an append edited",
     [](Tracked &t) {
         t.add("x");
         t.rename("x", "y");
     },
     {"inserted y"}},
    {"an append deleted again",
     [](Tracked &t) {
         t.add("x");
         t.remove("x");
     },
     {}},
    {"a delete", [](Tracked &t) { t.remove("b"); }, {"deleted b"}},
    {"an edit deleted",
     [](Tracked &t) {
         t.rename("b", "b2");
         t.remove("b2");
     },
     {"deleted b"}},
    {"a clear forgets what came before",
     [](Tracked &t) {
         t.rename("a", "a2");
         t.ds.clearTrackedChanges();
         t.rename("c", "c2");
     },
     {"c -> c2"}},
    {"a record forgotten",
     [](Tracked &t) {
         t.rename("a", "a2");
         t.rename("c", "c2");
         t.go("a2");
         // Only a's entry is dropped. currentKey is taken after go, so it is the key of the
         // renamed record a2.
         t.ds.forgetTrackedChange(*t.ds.currentKey());
     },
     {"c -> c2"}},
    {"the change log's cancel puts records back",
     [](Tracked &t) {
         t.ds.setLogChanges(true);
         t.rename("a", "a2");
         t.add("x");
         t.remove("c");
         // Cancel drops the appended x and puts a and c back. They stay listed, with values before
         // equal to the values now.
         t.ds.cancelUpdates();
     },
     {"a -> a", "c -> c"}},
    {"the change log's cancel of an edit made before the clear",
     [](Tracked &t) {
         t.ds.setLogChanges(true);
         t.rename("a", "a2");
         t.ds.clearTrackedChanges();
         // The values before were taken at the clear, when the name was already a2, so the cancel
         // shows as a2 -> a.
         t.ds.cancelUpdates();
     },
     {"a2 -> a"}},
    {"a deletion stored before the change log's cancel",
     [](Tracked &t) {
         t.ds.setLogChanges(true);
         t.remove("c");
         t.ds.clearTrackedChanges();
         // c was already gone at the clear, so putting it back lists it as inserted.
         t.ds.cancelUpdates();
     },
     {"inserted c"}},
};

} // namespace

TEST(TrackedChanges, ListEachChangedRecordOnceWithItsValuesBefore)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        Tracked t;
        c.run(t);
        // Every case, cancels and forgets included, keeps the changes known.
        EXPECT_TRUE(t.ds.changesKnown());
        EXPECT_EQ(t.changes(), c.expected);
    }
}

TEST(TrackedChanges, AreUnknownUntilClearedAfterSwitchingOnAndEmptying)
{
    Tracked t;
    // While tracking is off, edits are not listed and the changes are unknown.
    t.ds.setTrackChanges(false);
    t.rename("a", "a2");
    EXPECT_FALSE(t.ds.changesKnown());
    EXPECT_TRUE(t.ds.trackedChanges().empty());
    t.ds.setTrackChanges(true);
    EXPECT_FALSE(t.ds.changesKnown());
    t.ds.clearTrackedChanges();
    EXPECT_TRUE(t.ds.changesKnown());
    t.rename("b", "b2");
    // Emptying makes the changes unknown again, and records added after it stay unlisted until the
    // next clear.
    t.ds.emptyDataSet();
    EXPECT_FALSE(t.ds.changesKnown());
    // What is read into the emptied dataset is not listed one by one.
    t.add("x");
    EXPECT_TRUE(t.ds.trackedChanges().empty());
    t.ds.clearTrackedChanges();
    t.rename("x", "y");
    EXPECT_EQ(t.changes(), QStringList({"x -> y"}));
    // Closing the dataset also makes the changes unknown.
    t.ds.close();
    EXPECT_FALSE(t.ds.changesKnown());
}
