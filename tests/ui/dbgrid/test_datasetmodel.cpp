/*
 * Exercises DataSetModel, a Qt item model over a DataSet: headers and roles, get-text and set-text
 * handlers, following each kind of dataset change, editing through setData, ordering rows by named
 * indexes, and reading datasets that do not notify it. Every check reads cells through Column,
 * which asks data() just as a view would. Orders drives a dataset and model the way a grid does,
 * refreshing by hand when the dataset sends no notifications, and FeatureOf finds a record by its
 * LABEL so typed text can be traced to the record it reached. DefaultLocale fixes the collation
 * for the sorting test and restores the previous default afterwards.
 */
#include "gridfixture.h"
#include "platform/error.h"
#include "ui/models/datasetmodel.h"
#include "vectordataset.h"

#include <QLocale>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace tev;
using tev::test::MakeSampleChars;

namespace {

// Collects the text of one column for every row in the given role; the row count is taken from
// rowCount() at call time, so rows appended or removed since the last refresh show up only as the
// model reports them.
QStringList Column(const QAbstractItemModel &model, int column, int role = Qt::DisplayRole)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column), role).toString();
    return texts;
}

} // namespace

TEST(DataSetModel, ShowsFieldsRowsAndGetTextHandlers)
{
    // From the checks below, the four sample records have LABEL "C", null, "A", "B" and NOMINAL
    // 3.5, 1, null, 12.
    auto ds = MakeSampleChars();
    ds->fieldByName("FEATURE").setDisplayLabel("Feature");
    // The get-text handler shapes only the display role: row 2 shows "3.5 mm" and the null third
    // record "-", while the edit role further down still gives the raw values "3.5", "1", "" and
    // "12".
    ds->fieldByName("NOMINAL").setOnGetText([](const Field &f) {
        return f.isNull() ? QStringLiteral("-") : QStringLiteral("%1 mm").arg(f.asFloat());
    });
    DataSetModel model(ds.get());
    ASSERT_EQ(model.columnCount(), 3);
    ASSERT_EQ(model.rowCount(), 4);
    // Without a display label the header falls back to the field name, while FieldNameRole always
    // returns the name, even where a label is set.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "LABEL");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Feature");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, DataSetModel::FieldNameRole).toString(),
              "FEATURE");
    EXPECT_EQ(Column(model, 0), (QStringList{"C", "", "A", "B"}));
    EXPECT_EQ(Column(model, 2), (QStringList{"3.5 mm", "1 mm", "-", "12 mm"}));
    EXPECT_EQ(Column(model, 2, Qt::EditRole), (QStringList{"3.5", "1", "", "12"}));
    // A row or column past the end yields an invalid QVariant rather than failing.
    EXPECT_FALSE(model.data(model.index(4, 0)).isValid());
    EXPECT_FALSE(model.data(model.index(0, 3)).isValid());
    // Field lookup ignores case ("nominal" finds NOMINAL) and gives -1 for an unknown name.
    EXPECT_EQ(model.fieldColumn("nominal"), 2);
    EXPECT_EQ(model.fieldColumn("GONE"), -1);
}

TEST(DataSetModel, ReadingKeepsTheCursorOnItsRecord)
{
    auto ds = MakeSampleChars();
    // Two next() calls leave the cursor on the third record, row 2, whose FEATURE is "Depth";
    // building the model and refreshing it must both leave the cursor there.
    ds->next();
    ds->next();
    DataSetModel model(ds.get());
    EXPECT_EQ(ds->fieldByName("FEATURE").asString(), "Depth");
    EXPECT_EQ(model.currentRow(), 2);
    model.refresh();
    EXPECT_EQ(ds->fieldByName("FEATURE").asString(), "Depth");
}

// Each case changes the dataset and names what the model shows afterwards.
TEST(DataSetModel, ReflectsDataSetChanges)
{
    // features is the expected FEATURE column after the change, and currentRow the expected
    // current row, -1 when no rows remain.
    struct Case
    {
        const char *name;
        std::function<void(MemDataSet &)> change;
        QStringList features;
        int currentRow;
    };
    const std::vector<Case> cases = {
        {"edit and post",
         [](MemDataSet &d) {
             d.edit();
             d.fieldByName("FEATURE").setAsString("Radius");
             d.post();
         },
         {"Radius", "Height", "Depth", ""},
         0},
        {"edit buffer before the post",
         [](MemDataSet &d) {
             // Without a post the model still shows the edit buffer in the current row.
             d.edit();
             d.fieldByName("FEATURE").setAsString("Typing");
         },
         {"Typing", "Height", "Depth", ""},
         0},
        {"cancel of an edit",
         [](MemDataSet &d) {
             d.edit();
             d.fieldByName("FEATURE").setAsString("Typing");
             d.cancel();
         },
         {"Width", "Height", "Depth", ""},
         0},
        {"append shows a last row before the post",
         [](MemDataSet &d) {
             // The appended record shows as a fifth row, index 4, and is current before any post.
             d.append();
             d.fieldByName("FEATURE").setAsString("New");
         },
         {"Width", "Height", "Depth", "", "New"},
         4},
        {"append and cancel",
         [](MemDataSet &d) {
             d.append();
             d.cancel();
         },
         {"Width", "Height", "Depth", ""},
         0},
        {"delete", [](MemDataSet &d) { d.deleteRecord(); }, {"Height", "Depth", ""}, 0},
        {"filter on",
         [](MemDataSet &d) {
             // Only NOMINAL 3.5 (Width) and 12 (the null FEATURE) pass; 1.0 and the null NOMINAL
             // are filtered out.
             d.setFilter("NOMINAL > 2");
             d.setFiltered(true);
         },
         {"Width", ""},
         0},
        {"index switch",
         [](MemDataSet &d) { d.setIndexName("BYLABEL"); },
         {"Height", "Depth", "", "Width"},
         3},
        {"scroll", [](MemDataSet &d) { d.last(); }, {"Width", "Height", "Depth", ""}, 3},
        {"emptied", [](MemDataSet &d) { d.emptyDataSet(); }, {}, -1},
        {"closed", [](MemDataSet &d) { d.close(); }, {}, -1},
        {"changes under disabled controls show at the end",
         [](MemDataSet &d) {
             // The guard lives until the lambda returns, so the model catches up before the
             // checks: the last record is deleted and the new last one, row 2, is current.
             DisableControlsGuard quiet(d);
             d.last();
             d.deleteRecord();
         },
         {"Width", "Height", "Depth"},
         2},
        // As a project's open leaves its record: emptied and read anew while the views are
        // quiet, the record still being edited when they hear of it.
        {"emptied and filled under disabled controls, left in an edit",
         [](MemDataSet &d) {
             // Emptied, refilled with one record and left in an edit, all while controls are
             // disabled; once re-enabled the model must show the single record with its unposted
             // text.
             DisableControlsGuard quiet(d);
             d.emptyDataSet();
             d.append();
             d.fieldByName("FEATURE").setAsString("Solo");
             d.post();
             d.edit();
             d.fieldByName("FEATURE").setAsString("Typing");
         },
         {"Typing"},
         0},
        {"emptied under disabled controls, left in an append",
         [](MemDataSet &d) {
             DisableControlsGuard quiet(d);
             d.emptyDataSet();
             d.append();
             d.fieldByName("FEATURE").setAsString("New");
         },
         {"New"},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own dataset so every change starts from the same four records with
        // the cursor on the first.
        auto ds = std::make_unique<MemDataSet>();
        ds->addField("LABEL", FieldType::String, 20);
        ds->addField("FEATURE", FieldType::String, 30);
        ds->addField("NOMINAL", FieldType::Double);
        ds->addIndex("BYLABEL", "LABEL");
        ds->createDataSet();
        for (const auto &[label, feature, nominal] :
             std::vector<std::tuple<QVariant, QVariant, QVariant>>{{"C", "Width", 3.5},
                                                                   {QVariant(), "Height", 1.0},
                                                                   {"A", "Depth", QVariant()},
                                                                   {"B", QVariant(), 12.0}}) {
            ds->append();
            ds->fieldByName("LABEL").setValue(label);
            ds->fieldByName("FEATURE").setValue(feature);
            ds->fieldByName("NOMINAL").setValue(nominal);
            ds->post();
        }
        ds->first();
        // The model exists before the change, so it must follow the dataset's notifications rather
        // than read the result once.
        DataSetModel model(ds.get());
        c.change(*ds);
        EXPECT_EQ(Column(model, 1), c.features);
        EXPECT_EQ(model.currentRow(), c.currentRow);
    }
}

TEST(DataSetModel, SetDataEditsThroughTheSetTextHandlerAndPosts)
{
    auto ds = MakeSampleChars();
    // The set-text handler upper-cases whatever setData passes in, so "bore" is stored as "BORE".
    ds->fieldByName("FEATURE").setOnSetText(
        [](Field &f, const QString &text) { f.setAsString(text.toUpper()); });
    DataSetModel model(ds.get());
    QSignalSpy rows(&model, &DataSetModel::currentRowChanged);
    // setData on row 2 moves the cursor there, edits through the handler and posts, leaving the
    // dataset in Browse and emitting currentRowChanged.
    ASSERT_TRUE(model.setData(model.index(2, 1), "bore"));
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->fieldByName("FEATURE").asString(), "BORE");
    EXPECT_EQ(model.currentRow(), 2);
    EXPECT_EQ(Column(model, 1), (QStringList{"Width", "Height", "BORE", ""}));
    EXPECT_FALSE(rows.isEmpty());
}

TEST(DataSetModel, SetDataThatFailsCancelsAndReports)
{
    auto ds = MakeSampleChars();
    DataSetModel model(ds.get());
    QSignalSpy errors(&model, &DataSetModel::errorOccurred);
    // Text that cannot become a Double makes setData return false, cancels the edit and emits one
    // errorOccurred with a non-empty message, leaving the stored values as they were.
    EXPECT_FALSE(model.setData(model.index(1, 2), "not a number"));
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty());
    EXPECT_EQ(Column(model, 2, Qt::EditRole), (QStringList{"3.5", "1", "", "12"}));
    // A row past the end is refused.
    EXPECT_FALSE(model.setData(model.index(9, 2), "1"));
}

TEST(DataSetModel, NamedIndexesOrderTheRows)
{
    struct Case
    {
        const char *name;
        QString fields;
        // soNullFirst places nulls first when ascending, and soDescNullLast places them last when
        // descending; with neither, nulls go last ascending and first descending, as the third and
        // fourth cases show.
        TFDSortOptions options;
        QStringList labels;
    };
    const std::vector<Case> cases = {
        {"ascending, nulls first", "LABEL", soNullFirst | soDescNullLast, {"", "A", "B", "C"}},
        {"descending, nulls last",
         "LABEL",
         soNullFirst | soDescNullLast | soDescending,
         {"C", "B", "A", ""}},
        {"ascending, nulls last", "LABEL", {}, {"A", "B", "C", ""}},
        {"descending, nulls first", "LABEL", soDescending, {"", "C", "B", "A"}},
        {"numbers as numbers", "NOMINAL", soNullFirst, {"A", "", "C", "B"}},
        {"unknown field keeps the order", "GONE", soNullFirst, {"C", "", "A", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = MakeSampleChars();
        DataSetModel model(ds.get());
        // The index's name and its field list are both c.fields here.
        model.addIndex(c.fields, c.fields, c.options);
        model.setIndexName(c.fields);
        EXPECT_EQ(Column(model, 0), c.labels);
        // Sorting must not move the cursor: record C, the first, stays current wherever its row
        // lands.
        EXPECT_EQ(ds->fieldByName("FEATURE").asString(), "Width") << "the cursor stays";
        EXPECT_EQ(Column(model, 0)[model.currentRow()], "C");
    }
}

namespace {

// What a grid does to its dataset and model, on either kind of dataset it shows: the program's
// own records, which notify the model, and a database row set, which does not, so that its owner
// reads the model again after each change (as the SQL page's navigator does).
struct Orders
{
    // The dataset and model driven by the steps; notifies says whether the dataset tells the model
    // of its changes.
    DataSet &data;
    DataSetModel &model;
    bool notifies;

    // Called after each dataset call; only a dataset that sends no notifications needs the
    // explicit refresh.
    void changed()
    {
        if (!notifies)
            model.refresh();
    }
    void append()
    {
        data.append();
        changed();
    }
    void post()
    {
        data.post();
        changed();
    }
    void cancel()
    {
        data.cancel();
        changed();
    }
    // Typing into the new record's row, the last one.
    void typeLabel(const QString &label)
    {
        // An appended record always shows as the last row, so the label goes into column 0 there.
        EXPECT_TRUE(model.setData(model.index(model.rowCount() - 1, 0), label));
    }
    void click(int row) { EXPECT_TRUE(model.moveTo(row)); }
    // Adds an index named LABEL over the LABEL field and makes it the active one.
    void sort(TFDSortOptions options)
    {
        model.addIndex("LABEL", "LABEL", options);
        model.setIndexName("LABEL");
    }
};

// The FEATURE of the record whose LABEL is label: a stored one, or the one being inserted.
QString FeatureOf(DataSet &data, const QString &label)
{
    // The record being inserted is checked first, from the edit buffer, before any stored record.
    if (data.state() == DataSetState::Insert && data.fieldByName("LABEL").asString() == label)
        return data.fieldByName("FEATURE").asString();
    for (const DataSet::RecordKey key : data.recordKeys()) {
        // Makes the fields read the record of key for as long as the scope lives.
        const ReadRecordScope read(data, key);
        if (data.fieldByName("LABEL").asString() == label)
            return data.fieldByName("FEATURE").asString();
    }
    // A marker text that never starts with "of ", so a missing record fails both comparisons in
    // the test.
    return QStringLiteral("<no record %1>").arg(label);
}

} // namespace

// Whatever the order of append, post, cancel, click and sort, each row shows its own record, the
// current row is the cursor's, and a text typed into a row reaches the record that row shows.
TEST(DataSetModelEditing, EachRowShowsAndEditsItsOwnRecordInEveryOrder)
{
    struct Case
    {
        const char *name;
        std::function<void(Orders &)> steps;
        QStringList labels;
        int currentRow;
    };
    const std::vector<Case> cases = {
        {"append and post",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
             // Posting keeps the unsorted order: the new record stays last, row 3, and current.
             o.post();
         },
         {"B", "D", "A", "C"},
         3},
        {"append and cancel",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
             o.cancel();
         },
         {"B", "D", "A"},
         0},
        {"append, then a click on another row posts it",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
             // A click on another row posts the pending record and moves to row 1, D.
             o.click(1);
         },
         {"B", "D", "A", "C"},
         1},
        {"append, a click on the new row, then post",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
             o.click(3);
             o.post();
         },
         {"B", "D", "A", "C"},
         3},
        {"append, a click away and a click back on the posted record",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
             o.click(0);
             o.click(3);
         },
         {"B", "D", "A", "C"},
         3},
        {"append twice, then a click",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
             o.append();
             o.typeLabel("E");
             o.click(0);
         },
         {"B", "D", "A", "C", "E"},
         0},
        {"sorted, append, then a click posts it into its place",
         [](Orders &o) {
             o.sort({});
             o.append();
             o.typeLabel("C");
             // Posting on the click sorts C between B and D; row 0 was A before the post and is
             // still A after it.
             o.click(0);
         },
         {"A", "B", "C", "D"},
         0},
        {"sorted descending, append and post",
         [](Orders &o) {
             o.sort(soDescending);
             o.append();
             o.typeLabel("C");
             // Descending, C sits second, so the posted record is current at row 1.
             o.post();
         },
         {"D", "C", "B", "A"},
         1},
        {"sorted while appending: the new row stays last until a click posts it",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
             // A sort during an append leaves the unposted row last; once the click on row 1 (B)
             // posts it, C falls into place and B remains row 1.
             o.sort({});
             EXPECT_EQ(Column(o.model, 0), (QStringList{"A", "B", "D", "C"}));
             EXPECT_EQ(o.model.currentRow(), 3);
             o.click(1);
         },
         {"A", "B", "C", "D"},
         1},
        {"sorted while appending, then cancel",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
             o.sort({});
             // Cancelling drops the new row; the cursor returns to B, the record current before
             // the append, now row 1 in sorted order.
             o.cancel();
         },
         {"A", "B", "D"},
         1},
        // Typing into a stored row while a new record waits posts the new one first.
        {"append, left pending",
         [](Orders &o) {
             o.append();
             o.typeLabel("C");
         },
         {"B", "D", "A", "C"},
         3},
        {"sorted, append, left pending",
         [](Orders &o) {
             o.sort({});
             o.append();
             o.typeLabel("C");
         },
         {"A", "B", "D", "C"},
         3},
    };
    // Every case runs twice: on MemDataSet records that notify the model and on a two-column
    // VectorDataSet that does not.
    for (const bool notifies : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (notifies ? " (notifying)" : " (row set)"));
            std::unique_ptr<DataSet> data;
            if (notifies)
                data = test::MakeChars(
                    {{"B", "Width", 1.0}, {"D", "Height", 2.0}, {"A", "Depth", 3.0}});
            else
                data = std::make_unique<test::VectorDataSet>(
                    QStringList{"LABEL", "FEATURE"},
                    std::vector<std::vector<QVariant>>{
                        {"B", "Width"}, {"D", "Height"}, {"A", "Depth"}});
            data->first();
            DataSetModel model(data.get());
            Orders orders{*data, model, notifies};
            c.steps(orders);
            EXPECT_EQ(Column(model, 0), c.labels);
            EXPECT_EQ(model.currentRow(), c.currentRow);

            // Types "of " plus the row's label into FEATURE of each row in turn; the text must
            // reach that row's record, and setData must make that row current.
            for (int row = 0; row < model.rowCount(); ++row) {
                const QString label = model.data(model.index(row, 0)).toString();
                const QString typed = QStringLiteral("of ") + label;
                EXPECT_TRUE(model.setData(model.index(row, 1), typed)) << row;
                EXPECT_EQ(FeatureOf(*data, label), typed) << "row " << row;
                EXPECT_EQ(model.data(model.index(model.currentRow(), 1)).toString(), typed)
                    << "row " << row;
            }
            // Posts any edit the last setData left open, so the final pass reads stored values.
            if (data->editing())
                orders.post();
            // No record took another row's text.
            for (const QString &label : Column(model, 0)) {
                const QString feature = FeatureOf(*data, label);
                EXPECT_TRUE(!feature.startsWith("of ") || feature == "of " + label)
                    << label.toStdString() << ": " << feature.toStdString();
            }
        }
    }
}

namespace {

// Sets the program's default locale for one scope.
class DefaultLocale
{
public:
    // m_saved is default-constructed before the body runs, so it holds the default locale that was
    // in force before setDefault replaces it.
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    // Copying is disabled so the saved locale is restored only once.
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_saved;
};

} // namespace

// Text sorts by the locale's collation: accents and case after the letters, not by code unit
// (which would put "Zeta" before "apple" and "Äpfel" last).
TEST(DataSetModel, TextSortsByTheLocalesCollation)
{
    const DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        const char *name;
        TFDSortOptions options;
        QStringList features;
    };
    const std::vector<Case> cases = {
        {"ascending", {}, {"apfel", "Apfel", "Äpfel", "apple", "banana", "Zeta"}},
        {"descending", soDescending, {"Zeta", "banana", "apple", "Äpfel", "Apfel", "apfel"}},
        // Without case the two spellings of apfel are equal and keep the data's order.
        {"without case", soNoCase, {"Apfel", "apfel", "Äpfel", "apple", "banana", "Zeta"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = test::MakeChars({{"1", "Apfel", 1.0},
                                   {"2", "Zeta", 2.0},
                                   {"3", "apple", 3.0},
                                   {"4", "banana", 4.0},
                                   {"5", "Äpfel", 5.0},
                                   {"6", "apfel", 6.0}});
        DataSetModel model(ds.get());
        model.addIndex("FEATURE", "FEATURE", c.options);
        model.setIndexName("FEATURE");
        EXPECT_EQ(Column(model, 1), c.features);
    }
}

namespace {

std::unique_ptr<test::VectorDataSet> MakeVectorData()
{
    // Three rows with Cy's CITY null; VectorDataSet sends the model no notifications.
    return std::make_unique<test::VectorDataSet>(
        QStringList{"NAME", "CITY"},
        std::vector<std::vector<QVariant>>{{"Ada", "Bern"}, {"Cy", QVariant()}, {"Bo", "Arles"}});
}

} // namespace

TEST(DataSetModelOtherDataSets, ReadsThroughTheInterfaceAndKeepsTheCursor)
{
    auto ds = MakeVectorData();
    ds->first();
    ds->next();
    ds->next();
    DataSetModel model(ds.get());
    // A dataset read only through the interface is still sortable, and building the model leaves
    // the cursor on record 2 and controls enabled.
    EXPECT_TRUE(model.sortable());
    EXPECT_EQ(Column(model, 0), (QStringList{"Ada", "Cy", "Bo"}));
    EXPECT_EQ(ds->cursor(), 2);
    EXPECT_EQ(model.currentRow(), 2);
    EXPECT_FALSE(ds->controlsDisabled());
}

TEST(DataSetModelOtherDataSets, RefreshShowsChangesAndSortingOrdersRows)
{
    auto ds = MakeVectorData();
    DataSetModel model(ds.get());
    // An in-place change shows at once because data() reads values when asked, while an appended
    // row appears only after refresh().
    ds->rows()[0][0] = "Al";
    EXPECT_EQ(Column(model, 0)[0], "Al") << "values are read when a view asks for them";
    ds->rows().push_back({"Di", "Chur"});
    EXPECT_EQ(model.rowCount(), 3) << "no notifications: the owner refreshes";
    model.refresh();
    EXPECT_EQ(Column(model, 0), (QStringList{"Al", "Cy", "Bo", "Di"}));

    model.addIndex("CITY", "CITY", soNullFirst);
    model.setIndexName("CITY");
    // CITY with nulls first: Cy (null), Bo (Arles), Al (Bern), Di (Chur); the cursor's first
    // record, Al, is now row 2.
    EXPECT_EQ(Column(model, 0), (QStringList{"Cy", "Bo", "Al", "Di"}));
    EXPECT_EQ(model.currentRow(), 2) << "the first record, now last";
    // Row 0 shows Cy, stored at index 1, so moving there puts the dataset's cursor on 1.
    ASSERT_TRUE(model.moveTo(0));
    EXPECT_EQ(ds->cursor(), 1);
}

TEST(DataSetModelOtherDataSets, SetDataEditsTheRecordOfTheRow)
{
    auto ds = MakeVectorData();
    DataSetModel model(ds.get());
    model.addIndex("NAME", "NAME", {});
    model.setIndexName("NAME");
    // Sorted by NAME the rows are Ada, Bo, Cy, so row 1 is Bo, stored at index 2; the edit must
    // land there and be posted.
    ASSERT_TRUE(model.setData(model.index(1, 1), "Basel")); // Bo, the third record
    EXPECT_EQ(ds->rows()[2][1].toString(), "Basel");
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(Column(model, 1), (QStringList{"Bern", "Basel", ""}));
}
