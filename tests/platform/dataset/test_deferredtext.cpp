#include <gtest/gtest.h>

#include "platform/dataset/deferredtext.h"
#include "platform/dataset/memdataset.h"
#include "platform/error.h"

using namespace tev;

namespace {

// Entry n reads "text n"; counts how often a text is built.
class NumberedText : public DeferredTextSource
{
public:
    QString text(quint32 row, quint32 extra) const override
    {
        ++built;
        return QStringLiteral("text %1").arg(row + extra);
    }
    mutable int built = 0;
};

struct Fixture
{
    MemDataSet ds;
    std::shared_ptr<NumberedText> source = std::make_shared<NumberedText>();

    Fixture()
    {
        ds.addField("ID", FieldType::Integer, 0, true);
        ds.addField("NOTE", FieldType::Memo);
        ds.addIndex("IDX_NOTE", "NOTE");
        ds.createDataSet();
        for (quint32 i : {3u, 1u, 2u}) {
            ds.append();
            ds.fieldByName("ID").setAsInteger(int(i));
            ds.setCurrentDeferred(1, DeferredText{source, i, 0});
            ds.post();
        }
    }
};

} // namespace

// A record's deferred text reads, sorts, filters and locates as the text it stands for, and
// stays deferred until a value is stored through the field.
TEST(DeferredText, ReadsSortsFiltersAndLocatesAsItsText)
{
    Fixture f;
    Field &note = f.ds.fieldByName("NOTE");
    f.ds.setIndexName("IDX_NOTE");
    QStringList order;
    for (f.ds.first(); !f.ds.eof(); f.ds.next())
        order << note.asString();
    EXPECT_EQ(order, QStringList({"text 1", "text 2", "text 3"}));

    ASSERT_TRUE(f.ds.locate("NOTE", {QStringLiteral("text 2")}));
    EXPECT_EQ(f.ds.fieldByName("ID").asInteger(), 2);
    EXPECT_TRUE(IsDeferredText(f.ds.storedValue(1)));

    f.ds.setFilter("NOTE = 'text 3'");
    f.ds.setFiltered(true);
    EXPECT_EQ(f.ds.recordCount(), 1);
    EXPECT_EQ(f.ds.fieldByName("ID").asInteger(), 3);
    f.ds.setFiltered(false);

    f.ds.locate("ID", {1});
    f.ds.edit();
    note.setAsString("plain");
    f.ds.post();
    EXPECT_FALSE(IsDeferredText(f.ds.storedValue(1)));
    EXPECT_EQ(note.asString(), "plain");
}

// Cancelling logged changes gives the record its deferred text back, and a memo holds nothing
// else: deferred text in another field is refused.
TEST(DeferredText, ChangeLogRestoresItAndOnlyMemosTakeIt)
{
    Fixture f;
    f.ds.setLogChanges(true);
    f.ds.locate("ID", {2});
    f.ds.edit();
    f.ds.fieldByName("NOTE").clear();
    f.ds.post();
    EXPECT_TRUE(f.ds.fieldByName("NOTE").isNull());
    f.ds.cancelUpdates();
    f.ds.locate("ID", {2});
    EXPECT_EQ(f.ds.fieldByName("NOTE").asString(), "text 2");

    f.ds.edit();
    EXPECT_THROW(f.ds.setCurrentDeferred(0, DeferredText{f.source, 0, 0}), Error);
    f.ds.cancel();
}

namespace {

// Each entry's text from a list; counts how often a text is built, and answers a comparison
// without building it.
class ListedText : public DeferredTextSource
{
public:
    explicit ListedText(QStringList texts)
        : m_texts(std::move(texts))
    {}
    QString text(quint32 row, quint32) const override
    {
        ++built;
        return m_texts[qsizetype(row)];
    }
    bool textEquals(quint32 row, quint32, QStringView other) const override
    {
        return m_texts[qsizetype(row)] == other;
    }
    mutable int built = 0;

private:
    QStringList m_texts;
};

} // namespace

// A field holding deferred text compares a value as the built text compares, an empty text as
// null; a text is compared without building the deferred one.
TEST(DeferredText, AFieldComparesAValueAsItsBuiltTextCompares)
{
    const auto source = std::make_shared<ListedText>(QStringList{"a\r\nb", "", "x"});
    MemDataSet ds;
    ds.addField("NOTE", FieldType::Memo);
    ds.createDataSet();
    for (quint32 i = 0; i < 3; ++i) {
        ds.append();
        ds.setCurrentDeferred(0, DeferredText{source, i, 0});
        ds.post();
    }
    const QVariant values[] = {QVariant(),         QVariant(QString()), QVariant(QString("")),
                               QVariant("a\r\nb"), QVariant("x"),       QVariant("a"),
                               QVariant(2)};
    Field &note = ds.fieldByName("NOTE");
    for (ds.first(); !ds.eof(); ds.next()) {
        for (const QVariant &v : values) {
            SCOPED_TRACE(v.toString().toStdString());
            const int built = source->built;
            const bool equal = note.valueEquals(v);
            if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
                EXPECT_EQ(source->built, built) << "the text was built";
            }
            EXPECT_EQ(equal, note.value() == v);
        }
    }
}
