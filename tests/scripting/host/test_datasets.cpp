// TFDQuery on the program's embedded Firebird database and TFDMemTable, as scripts use them, and
// the program's objects (App, its settings and project, the project's datasets) in scripts.
#include "scripting/host/tfdmemtable.h"
#include "scripting/host/tfdquery.h"
#include "scripting/host/tvyxscripter.h"

#include "core/app/tevapp.h"
#include "core/project/tevproject.h"
#include "platform/error.h"
#include "platform/script/scripterror.h"
#include "platform/text/formatsettings.h"
#include "support/app/appenvironment.h"

#include "platform/text/qstringprinter.h"
#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include <gtest/gtest.h>
#include <memory>

using namespace tev;

namespace {

// Runs Pascal scripts against a TTevApp created with the test environment's executable name, with
// the scripter collecting every line the script writes.
class ScriptData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<TTevApp>(nullptr, env.exeName());
        // Stops here if there is no database, since every query test runs on the program's own
        // connection.
        ASSERT_TRUE(app->DatabaseConnected());
        scripter = new TvyxScripter(&owner);
        // Appends rather than replaces, so one run gathers all of its WriteLn output in order.
        scripter->OnOutput = [this](const QString &t) { output += t; };
        scripter->AddObject(QStringLiteral("App"), app.get());
    }

    // Clears the previous output first, so the result holds only this script's text.
    QString run(const QString &source)
    {
        output.clear();
        scripter->SetSourceText(source);
        scripter->Execute();
        return output;
    }

    tev::test::AppEnvironment env;
    std::unique_ptr<TTevApp> app;
    // Members are destroyed in reverse order of declaration, so owner and everything tied to it go
    // before app, and app goes before env.
    QObject owner;
    TvyxScripter *scripter = nullptr;
    QString output;
    // Holds the decimal separator at '.' for the fixture's lifetime; the expected texts such as
    // 0.25 and 2.5 depend on it.
    DecimalSeparatorGuard dot{QLatin1Char('.')};
};

// Creates GAUGES and inserts two rows. It prints ParamCount (3) and RowsAffected (1), spells one
// parameter 'id' against :ID to show that names ignore case, and clears LIMIT for the second row
// so it is stored as NULL.
const char kGauges[] =
    "var Q: TFDQuery;\n"
    "begin\n"
    "  Q := TFDQuery.Create(nil);\n"
    "  try\n"
    "    Q.SQL.Text := 'create table GAUGES (ID integer not null primary key, NAME varchar(40),'\n"
    "      + ' LIMIT_MM double precision)';\n"
    "    Q.ExecSQL;\n"
    "    Q.SQL.Clear;\n"
    "    Q.SQL.Add('insert into GAUGES (ID, NAME, LIMIT_MM)');\n"
    "    Q.SQL.Add('values (:ID, :NAME, :LIMIT)');\n"
    "    WriteLn(Q.ParamCount);\n"
    "    Q.ParamByName('id').AsInteger := 1;\n"
    "    Q.ParamByName('NAME').AsString := 'Bohrung Ø 12';\n"
    "    Q.ParamByName('LIMIT').AsFloat := 0.25;\n"
    "    Q.ExecSQL;\n"
    "    WriteLn(Q.RowsAffected);\n"
    "    Q.ParamByName('ID').AsInteger := 2;\n"
    "    Q.ParamByName('NAME').AsString := 'Nut';\n"
    "    Q.ParamByName('LIMIT').Clear;\n"
    "    Q.ExecSQL;\n"
    "  finally\n"
    "    Q.Free;\n"
    "  end;\n"
    "end.\n";

TEST_F(ScriptData, AQueryExecutesAndOpensWithParametersOnTheProgramsConnection)
{
    EXPECT_EQ(run(QString::fromUtf8(kGauges)), QStringLiteral("3\n1\n"));
    // The table from the first run is still there for the second. Rows from ID 1 give 2 records
    // and 3 fields. The NULL limit of row 2 reads as 0 with IsNull TRUE. After reopening from ID
    // 2, one record remains, and FindField returns nil for an unknown field.
    EXPECT_EQ(run(QStringLiteral(
                  "var Q: TFDQuery;\nbegin\n  Q := TFDQuery.Create(nil);\n"
                  "  Q.SQL.Text := 'select ID, NAME, LIMIT_MM from GAUGES where ID >= :MINID "
                  "order by ID';\n"
                  "  Q.ParamByName('MINID').Value := 1;\n"
                  "  WriteLn(Q.Active);\n"
                  "  Q.Open;\n"
                  "  WriteLn(Q.Active, ' ', Q.RecordCount, ' ', Q.FieldCount);\n"
                  "  while not Q.Eof do begin\n"
                  "    WriteLn(Q.FieldByName('ID').AsInteger, ' ', Q.FieldByName('name').AsString,"
                  " ' ', Q.FieldByName('LIMIT_MM').AsFloat, ' ', Q.FieldByName('LIMIT_MM').IsNull,"
                  " ' ', VarIsNull(Q.FieldByName('LIMIT_MM').Value));\n"
                  "    Q.Next;\n  end;\n"
                  "  Q.Close;\n"
                  "  Q.ParamByName('MINID').AsInteger := 2;\n" // the value survives the close
                  "  Q.Active := True;\n"
                  "  WriteLn(Q.RecordCount, ' ', Q.FieldByName('NAME').AsString, ' ', "
                  "Q.FindField('NOPE') = nil);\n"
                  "  Q.Free;\nend.\n")),
              QStringLiteral("FALSE\nTRUE 2 3\n1 Bohrung Ø 12 0.25 FALSE FALSE\n"
                             "2 Nut 0 TRUE TRUE\n1 Nut TRUE\n"));
}

// Each statement runs inside try/except; 'no error' is printed if nothing is raised, so the
// failure message shows what happened instead.
TEST_F(ScriptData, QueryErrorsReachTheScriptAsExceptions)
{
    const struct
    {
        const char *statement;
        const char *message; // a part of the message the script sees
    } cases[] = {
        {"Q.SQL.Text := 'select * from NO_SUCH_TABLE'; Q.Open;", "NO_SUCH_TABLE"},
        {"Q.SQL.Text := 'select 1 from RDB$DATABASE'; Q.ParamByName('X');",
         "Parameter 'X' not found"},
        {"Q.SQL.Text := 'select 1 as ONE from RDB$DATABASE'; Q.Open; Q.FieldByName('TWO');",
         "Field 'TWO' not found"},
        {"Q.Next;", "closed dataset"},
        {"Q.Open;", "no SQL statement"},
        {"Q.ConnectionName := 'Elsewhere'; Q.SQL.Text := 'select 1 from RDB$DATABASE'; Q.Open;",
         "The connection 'Elsewhere' does not exist"},
        {"Q.SQL.Text := 'select 1 from RDB$DATABASE'; Q.Open; Q.Edit;", "cannot be changed"},
    };
    for (const auto &c : cases) {
        const QString source =
            QStringLiteral("var Q: TFDQuery;\nbegin\n  Q := TFDQuery.Create(nil);\n  try\n    ") +
            QString::fromUtf8(c.statement) +
            QStringLiteral("\n    WriteLn('no error');\n  except\n"
                           "    on E: Exception do WriteLn(E.Message);\n  end;\n  Q.Free;\nend.\n");
        const QString out = run(source);
        // Matches only a part of the message, so surrounding text from the database or the host
        // may vary.
        EXPECT_NE(out.indexOf(QString::fromUtf8(c.message)), -1)
            << c.statement << " gave " << out.toStdString();
    }
}

TEST_F(ScriptData, ParametersAreNamedOutsideTextsAndComments)
{
    // Quoted texts, double-quoted identifiers and both comment forms are skipped, as is the cast
    // V::int. :x repeats :X without case and is dropped, so names appear once, in first-use order,
    // with their first spelling; digits and underscores belong to a name.
    EXPECT_EQ(TFDQuery::ParamNames(QStringLiteral(
                  "select ':NOT', \"A:B\" from T -- :COMMENT\n"
                  "where X = :X and Y = :y /* :BLOCK */ and Z = :x and W = CAST(:W_2 AS INT)"
                  " and V::int = 1")),
              (QStringList{QStringLiteral("X"), QStringLiteral("y"), QStringLiteral("W_2")}));
}

TEST_F(ScriptData, AMemTableHoldsRecordsTheScriptDescribes)
{
    // VALUE sums to 2.5 after the edit, because record b never sets it; at Eof the current record
    // is still b, so IsNull prints TRUE. 'far too long' has 12 characters for a size of 10 and is
    // refused, and Cancel removes the half-made record, so Delete leaves 1. Close and Open keep
    // the 3 field definitions, and ftUnknown is rejected with its numeric type.
    EXPECT_EQ(run(QStringLiteral(
                  "var T: TFDMemTable;\n    Sum: Double;\nbegin\n"
                  "  T := TFDMemTable.Create(nil);\n"
                  "  T.FieldDefs.Add('NAME', ftString, 10);\n"
                  "  T.FieldDefs.Add('VALUE', ftFloat);\n"
                  "  T.FieldDefs.Add('COUNT', ftInteger, 0, True);\n"
                  "  T.CreateDataSet;\n"
                  "  T.Append; T.FieldByName('NAME').AsString := 'a'; "
                  "T.FieldByName('VALUE').AsFloat := 1.5; T.FieldByName('COUNT').AsInteger := 1; "
                  "T.Post;\n"
                  "  T.Append; T.FieldByName('NAME').Value := 'b'; "
                  "T.FieldByName('COUNT').Value := 2; T.Post;\n"
                  "  WriteLn(T.RecordCount, ' ', T.FieldCount);\n"
                  "  T.First; T.Edit; T.FieldByName('VALUE').AsFloat := 2.5; T.Post;\n"
                  "  Sum := 0; T.First;\n"
                  "  while not T.Eof do begin Sum := Sum + T.FieldByName('VALUE').AsFloat; "
                  "T.Next; end;\n"
                  "  WriteLn(Sum, ' ', T.FieldByName('VALUE').IsNull);\n"
                  "  try\n    T.Append; T.FieldByName('NAME').AsString := 'far too long'; T.Post;\n"
                  "  except\n    on E: Exception do begin WriteLn('refused'); T.Cancel; end;\n"
                  "  end;\n"
                  "  T.Last; T.Delete; WriteLn(T.RecordCount);\n"
                  "  T.EmptyDataSet; WriteLn(T.RecordCount, ' ', T.IsEmpty);\n"
                  "  T.Close; WriteLn(T.Active); T.Open; WriteLn(T.Active, ' ', T.FieldCount);\n"
                  "  try\n    T.FieldDefs.Add('WHEN', ftUnknown);\n"
                  "  except\n    on E: Exception do WriteLn(E.Message);\n  end;\n"
                  "  T.Free;\nend.\n")),
              QStringLiteral("2 3\n2.5 TRUE\nrefused\n1\n0 TRUE\nFALSE\nTRUE 3\n"
                             "Field 'WHEN': the field type 0 is not supported\n"));
}

TEST_F(ScriptData, AFieldHeldAfterItsResultClosedIsAnErrorNotACrash)
{
    // A field taken before Close is stale afterwards: reading it raises EAccessViolation inside
    // the script, which the script catches.
    EXPECT_EQ(run(QStringLiteral(
                  "var Q: TFDQuery;\n    F: TField;\nbegin\n  Q := TFDQuery.Create(nil);\n"
                  "  Q.SQL.Text := 'select 1 as ONE from RDB$DATABASE';\n  Q.Open;\n"
                  "  F := Q.FieldByName('ONE');\n  WriteLn(F.AsInteger);\n  Q.Close;\n"
                  "  try\n    WriteLn(F.AsInteger);\n  except\n"
                  "    on E: EAccessViolation do WriteLn('gone');\n  end;\n  Q.Free;\nend.\n")),
              QStringLiteral("1\ngone\n"));
}

TEST_F(ScriptData, TheApplicationObjectShowsItsSettingsAndProject)
{
    // Copies the fixture so that reading and changing the project never touch the shared file.
    const QString seq = env.file(QStringLiteral("work.seq"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEVORA_FIXTURES_DIR "/sequence/work.seq"), seq));
    app->Project().ReadSequenceFile(seq);
    app->Settings().SetDecimals(3);
    // The fixture project has 4 characteristics, listed in the dataset's own order C1 C2 C4 C3,
    // and 1 project record. DataSetChars returns the same object on every call, and the program
    // keeps that dataset open, so a script's Close raises an error.
    EXPECT_EQ(run(QStringLiteral(
                  "var Chars: TFDDataSet;\nbegin\n"
                  "  WriteLn(App.Settings.Decimals, ' ', App.Settings.Value('Decimals'), ' ', "
                  "App.DatabaseConnected);\n"
                  "  App.Settings.FormatFile := 'X.FMT';\n"
                  "  WriteLn(App.Project.ProjectName, ' ', App.Project.Generator, ' ', "
                  "App.Project.Empty);\n"
                  "  App.Project.ShortDesc := 'from the script';\n"
                  "  Chars := App.Project.DataSetChars;\n"
                  "  WriteLn(Chars.RecordCount, ' ', App.Project.DataSetProject.RecordCount);\n"
                  "  Chars.First;\n"
                  "  while not Chars.Eof do begin Write(Chars.FieldByName('LABEL').AsString, ' ');"
                  " Chars.Next; end;\n  WriteLn;\n"
                  "  WriteLn(Chars = App.Project.DataSetChars);\n"
                  "  try\n    Chars.Close;\n  except\n"
                  "    on E: Exception do WriteLn('the program closes it');\n  end;\n"
                  "end.\n")),
              QStringLiteral("3 3 TRUE\nWork 1 Tevora FALSE\n4 1\nC1 C2 C4 C3 \nTRUE\n"
                             "the program closes it\n"));
    // Changes the script made through App must be visible to the C++ side afterwards.
    EXPECT_EQ(app->Settings().FormatFile(), QStringLiteral("X.FMT"));
    EXPECT_EQ(app->Project().ShortDesc(), QStringLiteral("from the script"));
}

// A script's tab or line break in a characteristic's text is refused at its post, as the grid's:
// the script hears why, and the file it then saves reads back.
TEST_F(ScriptData, ATabOrALineBreakInACharacteristicTextIsRefusedAtPost)
{
    // The directory is created before the copy, because the file is placed inside it and opened
    // from there.
    app->SetSEQDir(env.file(QStringLiteral("SEQ")));
    ASSERT_TRUE(QDir().mkpath(app->SEQDir()));
    const QString seq = env.file(QStringLiteral("SEQ/work.seq"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEVORA_FIXTURES_DIR "/sequence/work.seq"), seq));
    app->Project().OpenFile(seq);
    EXPECT_EQ(run(QStringLiteral("var Chars: TFDDataSet;\n"
                                 "procedure PostOrSay;\n"
                                 "begin\n"
                                 "  try\n    Chars.Post;\n  except\n"
                                 "    on E: Exception do WriteLn(E.Message);\n  end;\n"
                                 "end;\n"
                                 "begin\n"
                                 "  Chars := App.Project.DataSetChars;\n"
                                 "  Chars.First;\n"
                                 "  Chars.Edit;\n"
                                 "  Chars.FieldByName('GROUPNAME').AsString := 'P'#9'Q';\n"
                                 "  PostOrSay;\n"
                                 "  Chars.FieldByName('GROUPNAME').AsString := 'P'#13#10'Q';\n"
                                 "  PostOrSay;\n"
                                 "  Chars.Cancel;\n"
                                 "  App.Project.Save;\n"
                                 "end.\n")),
              QStringLiteral("Field 'GROUPNAME' cannot hold a tab (U+0009): a sequence file keeps "
                             "a characteristic's values in one line, separated by tabs.\n"
                             "Field 'GROUPNAME' cannot hold a line break (U+000D): a sequence "
                             "file keeps a characteristic's values in one line, separated by "
                             "tabs.\n"));
    // Reopens the saved file. Cancel discarded the refused edit before Save, so the file must
    // still read as four characteristics.
    app->Project().OpenFile(seq);
    EXPECT_EQ(app->Project().DataSetChars().recordCount(), 4);
}

} // namespace
