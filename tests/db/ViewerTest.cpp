/*
 * Drives the database viewer on the fixture's seeded remote and local databases through its tool
 * buttons and navigator, checking the form's state and the remote rows. The Dialogs recorder
 * stores each message and input query shown, and it replies from the queued Answers and
 * InputAnswers. Modal runs are checked from a WhenModal callback that sets ran and then closes the
 * view so that RunModal returns. A further test drives the search dialog on its own.
 */
#include "ViewerFixture.h"
#include "db/fDbSrch.h"
#include "settings/uApplIniFile.h"
#include "support/UiTestHelpers.h"
#include "ui/uHelp.h"
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>

using TF = TDataMod::TTextFile;

namespace {

// The Swedish connection error text, "\r" included, compared exactly against the message and
// against ConnectionError().
const QString ConnectionErrorSv =
    QStringLiteral("Fel vid anslutning till server. Kontrollera att rätt sökväg är \rangiven i inställningar!");
// Kept in alphabetical order because Usable() sorts the enabled button names before they are
// compared.
const QStringList AllToolButtons = {"spbtnConnected", "tbtnAlias", "tbtnClose",  "tbtnDelete",
                                    "tbtnHelp",       "tbtnPrint", "tbtnSearch", "tbtnUpdate"};

} // namespace

TEST_F(ViewerFixture, WithoutARemoteDatabaseShowingFallsBackToTheLocalOneForBrowsingOnly)
{
    // With the remote file gone, connecting on showing fails and the viewer has to fall back to
    // the local database.
    QFile::remove(RemotePath());
    bool ran = false;
    WhenModal([&] {
        ran = true;
        // ASSERT inside the lambda only leaves the lambda, so the view stays open and the final
        // EXPECTs flag the failure.
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        // The engine's reason beside the text: here, the missing file.
        EXPECT_EQ(Dialogs.Messages[0].Text, ConnectionErrorSv + "\n\nCould not find file '" + RemotePath() + "'.");
        EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Error);
        EXPECT_EQ(Dialogs.Messages[0].Buttons, TMsgDlgButtons(mbOK));
        EXPECT_FALSE(Mod->Remote());
        auto* connect = Find<QToolButton>("spbtnConnected");
        EXPECT_FALSE(connect->isChecked());
        EXPECT_EQ(connect->text(), "Oansluten");
        // Unconnected, only the connect toggle and Close can be pressed; every remote action is
        // disabled.
        EXPECT_EQ(Usable(), (QStringList{"spbtnConnected", "tbtnClose"}));
        // Fallen back: on the last local encoder, and the navigator browses.
        EXPECT_EQ(Text("DBEdit1"), "L2");
        // Next is disabled because the fallback leaves the cursor on L2, the last of the two local
        // encoders.
        EXPECT_FALSE(Find<QToolButton>("nbNext")->isEnabled());
        Find<QToolButton>("nbFirst")->click();
        EXPECT_EQ(Text("DBEdit1"), "L1");
        EXPECT_EQ(Text("DBEdit2"), "P-1");
        // Closing ends the modal loop, so RunModal below can return.
        Find<QToolButton>("tbtnClose")->click();
    });
    View->RunModal();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(View->isVisible());
    // Closing does not reconnect: the viewer is still on the local database.
    EXPECT_FALSE(Mod->Remote());
}

// Showing imports the staged Faults and Properties files into the remote database and then
// reconnects on the first encoder. The connect button only toggles the connection, and the Update
// button is what imports.
TEST_F(ViewerFixture, ShowingConnectsAndUpdatesAndTheConnectButtonTogglesWithoutImporting)
{
    // A reading staged before the viewer opens is carried in on showing.
    WriteFile(TF::Faults, "Serialnr;FaultIndex;FaultStatus;Frequency;Optime;Temp;DateSaved\r\n"
                          "\"1002\",\"0\",\"OK\",NULL,NULL,NULL,\"2025-03-05 08:00:00\"\r\n");
    // Both staged files are written before showing, and 1002 has no seeded fault rows, so one
    // fault row for 1002 afterwards can only come from the import.
    WriteFile(TF::Properties, "Serialnr;UnitsPerRev;OpTime;Temp;Frequency;MaxTemp;MinTemp;DateTaken\r\n"
                              "\"1002\",\"512\",\"8\",\"22\",\"500\",\"30\",\"0\",\"2025-03-05 08:00:00\"\r\n");
    bool ran = false;
    WhenModal([&] {
        ran = true;
        EXPECT_TRUE(Dialogs.Messages.empty());
        EXPECT_TRUE(Mod->Remote());
        auto* connect = Find<QToolButton>("spbtnConnected");
        EXPECT_TRUE(connect->isChecked());
        EXPECT_EQ(connect->text(), "Ansluten");
        EXPECT_EQ(Usable(), AllToolButtons);
        // The import removes the staged file it has consumed.
        EXPECT_FALSE(Exists(TF::Faults));
        EXPECT_EQ(RemoteRows("SELECT count(*) FROM FAULTS_ID WHERE Serialnr='1002'"), (QList<QStringList>{{"1"}}));
        // The update reconnected: on the first encoder, with its alias and first reading.
        EXPECT_EQ(Text("DBEdit1"), "1001");
        EXPECT_EQ(Find<QLabel>("DBText1")->text(), "Pump");
        EXPECT_EQ(Text("DBEdit5"), "1024");
        // Prior is disabled because the cursor stands on 1001, the first encoder.
        EXPECT_FALSE(Find<QToolButton>("nbPrior")->isEnabled());

        // Toggling neither imports nor exports.
        WriteFile(TF::Faults, "Serialnr;FaultIndex;FaultStatus;Frequency;Optime;Temp;DateSaved\r\n"
                              "\"1003\",\"0\",\"OK\",NULL,NULL,NULL,\"2025-03-06 08:00:00\"\r\n");
        // Disconnecting leaves only connect and Close usable, as in the fallback case.
        connect->click();
        EXPECT_FALSE(Mod->Remote());
        EXPECT_FALSE(connect->isChecked());
        EXPECT_EQ(connect->text(), "Oansluten");
        EXPECT_EQ(Usable(), (QStringList{"spbtnConnected", "tbtnClose"}));
        connect->click();
        EXPECT_TRUE(Mod->Remote());
        EXPECT_EQ(connect->text(), "Ansluten");
        EXPECT_EQ(Usable(), AllToolButtons);
        // Reconnecting through the button left the newly staged file in place, so no import ran.
        EXPECT_TRUE(Exists(TF::Faults));
        EXPECT_EQ(Text("DBEdit1"), "1003"); // selecting stands on the last

        // An update imports and returns to the first encoder.
        Find<QToolButton>("tbtnUpdate")->click();
        EXPECT_FALSE(Exists(TF::Faults));
        EXPECT_EQ(Text("DBEdit1"), "1001");
        // Closes from inside the modal loop so that RunModal returns.
        View->close();
    });
    View->RunModal();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(Mod->Remote());
    EXPECT_TRUE(Dialogs.Messages.empty());
}

// Each case sets a current encoder, queues the replies and presses Alias. It then checks the texts
// shown, the number of input queries, the alias rows of that serial number, and that an update
// always ran.
TEST_F(ViewerFixture, AliasActionAsksReplacesOrRefusesAndAlwaysUpdates)
{
    struct Case {
        const char* Name;
        const char* Serial;
        // Replies to yes/no messages, in order.
        std::vector<TModalResult> Answers;
        // Replies to the input query: whether it was accepted, and the text typed.
        std::vector<std::pair<bool, QString>> Inputs;
        QStringList Messages;
        // How many input queries are expected: none when the user declines to replace an existing
        // alias.
        size_t Queries;
        QList<QStringList> AliasRows; // of that serial number afterwards
    };
    // The replace question appears only when the current encoder already has an alias (1001 has
    // Pump, 1002 has none).
    const QString question = "Det finns redan ett Alias med detta serienr, skall det ersättas?";
    const Case cases[] = {
        {"no alias, Cancel", "1002", {}, {{false, "x"}}, {}, 1, {}},
        {"no alias, empty answer", "1002", {}, {{true, ""}}, {}, 1, {}},
        {"no alias, new one", "1002", {}, {{true, "Valve"}}, {}, 1, {{"Valve", "1002"}}},
        {"alias, No", "1001", {TModalResult::No}, {}, {question}, 0, {{"Pump", "1001"}}},
        {"alias, Yes, same alias",
         "1001",
         {TModalResult::Yes},
         {{true, "pump"}},
         {question, "Alias finns redan!"},
         1,
         {{"Pump", "1001"}}},
        {"alias, Yes, replaced",
         "1001",
         {TModalResult::Yes},
         {{true, "Impeller"}},
         {question},
         1,
         {{"Impeller", "1001"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case shows the form afresh, and FormClose at the end returns it to the closed
        // state.
        View->FormShow();
        ASSERT_TRUE(Mod->LocateEncoder(c.Serial));
        QFile::remove(PathOf(TF::AliasesExport));
        Dialogs.Messages.clear();
        Dialogs.Queries.clear();
        Dialogs.Answers.assign(c.Answers.begin(), c.Answers.end());
        Dialogs.InputAnswers.assign(c.Inputs.begin(), c.Inputs.end());

        // Typing "pump" for an encoder whose alias is "Pump" is expected to count as the same
        // alias: it is refused with "Alias finns redan!" and the row keeps its original case.
        Find<QToolButton>("tbtnAlias")->click();

        EXPECT_EQ(Dialogs.Texts(), c.Messages);
        ASSERT_EQ(Dialogs.Queries.size(), c.Queries);
        if (c.Queries) {
            EXPECT_EQ(Dialogs.Queries[0].Caption, "Alias Dialog");
            EXPECT_EQ(Dialogs.Queries[0].Prompt, "Alias :");
            EXPECT_EQ(Dialogs.Queries[0].Initial, "");
        }
        EXPECT_EQ(RemoteRows(QString("SELECT Alias,Serienr FROM AliasTab WHERE Serienr='%1'").arg(c.Serial)),
                  c.AliasRows);
        EXPECT_TRUE(Exists(TF::AliasesExport)) << "no update";
        View->FormClose();
    }
}

TEST_F(ViewerFixture, TranslationWithoutDetGivesTheEnglishCaptionsAndMessage)
{
    QFile english(Program.filePath("English.txt"));
    ASSERT_TRUE(english.open(QIODevice::WriteOnly));
    // The file holds only sAliasFound, yet the test expects English captions and the "Alias
    // already exists!" message as well.
    english.write("[KivDBViewFrm]\r\nsAliasFound=This encoder already has an alias. Replace it?\r\n");
    english.close();
    ApplyLanguage("English");

    View->FormShow();
    auto* connect = Find<QToolButton>("spbtnConnected");
    EXPECT_EQ(connect->text(), "Connected");
    Dialogs.Answers = {TModalResult::Yes};
    Dialogs.InputAnswers = {{true, "Pump"}};
    // Calls the click handler directly, with Yes to replace and "Pump", the alias 1001 already
    // has.
    View->tbtnAliasClick();
    EXPECT_EQ(Dialogs.Texts(),
              (QStringList{"This encoder already has an alias. Replace it?", "Alias already exists!"}));
    EXPECT_EQ(Dialogs.Messages[1].Type, TMsgDlgType::Error);
    connect->click();
    EXPECT_EQ(connect->text(), "Disconnected");
}

// Delete asks with a Warning offering Yes and No. No leaves every table and the cursor as they
// were and runs no update. Yes deletes the current encoder's rows in all four tables, updates, and
// returns to the first encoder.
TEST_F(ViewerFixture, DeleteAnsweredNoChangesNothingAndYesDeletesTheEncoder)
{
    View->FormShow();
    Mod->LocateEncoder("1003");
    QFile::remove(PathOf(TF::AliasesExport));
    // A single query yields the four table counts as one row, so the before and after states
    // compare in one step.
    const QString everything = "SELECT (SELECT count(*) FROM ENCODER_ID),(SELECT count(*) FROM FAULTS_ID),"
                               "(SELECT count(*) FROM EncoderPropertyID),(SELECT count(*) FROM AliasTab)";
    const auto before = RemoteRows(everything);

    Dialogs.Answers = {TModalResult::No};
    Find<QToolButton>("tbtnDelete")->click();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text,
              "Detta kommer att radera all data som är anknutna till det aktiva serienr, fortsätt ändå?");
    EXPECT_EQ(Dialogs.Messages[0].Type, TMsgDlgType::Warning);
    EXPECT_EQ(Dialogs.Messages[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(RemoteRows(everything), before);
    // The export file removed earlier is still missing, so answering No ran no update.
    EXPECT_FALSE(Exists(TF::AliasesExport)); // no update
    EXPECT_EQ(Text("DBEdit1"), "1003");

    Dialogs.Answers = {TModalResult::Yes};
    Find<QToolButton>("tbtnDelete")->click();
    // Deleting 1003 removes one encoder (3 to 2), its three faults (6 to 3), its one reading (4 to
    // 3) and its alias Fan (2 to 1).
    EXPECT_EQ(RemoteRows(everything), (QList<QStringList>{{"2", "3", "3", "1"}}));
    EXPECT_TRUE(Exists(TF::AliasesExport));
    EXPECT_EQ(Text("DBEdit1"), "1001");
}

// Selecting fault rows of 1001 and clicking the grid loads the reading whose date matches those
// rows into fields DBEdit5 to DBEdit10. The orphan fault row matches no reading and changes
// nothing.
TEST_F(ViewerFixture, GridClickShowsTheReadingOfTheSelectedFaultRows)
{
    View->FormShow();
    ASSERT_EQ(Text("DBEdit1"), "1001");
    auto* grid = Find<QTableView>("DBGrid2");
    // The three seeded fault rows of 1001.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->headerData(5, Qt::Horizontal).toString(), "Sparat");
    // Selects whole rows and puts the current index on the first row listed without changing the
    // selection, as a user's click would.
    auto select = [grid](std::initializer_list<int> rows) {
        grid->clearSelection();
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->setCurrentIndex(grid->model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    };
    auto fields = [this] {
        return QStringList{Text("DBEdit5"), Text("DBEdit6"), Text("DBEdit7"),
                           Text("DBEdit8"), Text("DBEdit9"), Text("DBEdit10")};
    };
    // The seeded reading values of 1001 at Reading1 and Reading2, in field order.
    const QStringList first = {"1024", "100", "1500", "20", "40", "-5"};
    const QStringList second = {"2048", "200", "2000", "25", "45", "-10"};
    ASSERT_EQ(fields(), first);

    // Grid rows in the detail's order: index 3 of the second reading, 2 of the first, 1 of none.
    select({0});
    View->DBGrid2CellClick();
    EXPECT_EQ(fields(), second);
    // Handling the click clears the grid's selection.
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());

    select({2});
    View->DBGrid2CellClick();
    EXPECT_EQ(fields(), second) << "a fault row without its reading leaves the fields";

    // Several rows are taken in the grid's order, not the order of selecting them.
    select({1, 0});
    View->DBGrid2CellClick();
    EXPECT_EQ(fields(), first);
    // Row 2 is the orphan and is skipped, so row 0's second reading stays.
    select({2, 0});
    View->DBGrid2CellClick();
    EXPECT_EQ(fields(), second) << "the last selected row with a reading wins";
}

// The search dialog lists "alias::serial" for each alias row, and picking Fan moves the viewer to
// 1003.
TEST_F(ViewerFixture, SearchMovesToTheEncoderOfThePickedAlias)
{
    View->FormShow();
    bool ran = false;
    WhenModal([&] {
        ran = true;
        auto* list = View->SrchFrm().findChild<QListWidget*>("ListBox1");
        ASSERT_NE(list, nullptr);
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->item(i)->text();
        EXPECT_EQ(entries, (QStringList{"Pump::1001", "Fan::1003"}));
        list->setCurrentRow(1);
        // OK ends the dialog's modal run, and the viewer then locates the chosen serial number.
        View->SrchFrm().findChild<QPushButton*>("btnOK")->click();
    });
    Find<QToolButton>("tbtnSearch")->click();
    EXPECT_TRUE(ran);
    EXPECT_EQ(Text("DBEdit1"), "1003");
    EXPECT_EQ(Find<QLabel>("DBText1")->text(), "Fan");
}

// btnOKClick takes the serial number after the last "::" of the current entry: "a::b::1003" yields
// "b::1003". With nothing selected it takes the first entry, and "Blank::" yields an empty serial
// number. An empty list makes OK return Cancel with no serial number.
TEST(SearchDialog, EntriesSplitAtTheFirstDoubleColon)
{
    TSrchFrm dialog;
    const TSrchFrm::TAliasQuery query = [] {
        return QList<std::pair<QString, QString>>{{"Pump", "1001"}, {"a::b", "1003"}, {"Blank", ""}};
    };
    auto* list = dialog.findChild<QListWidget*>("ListBox1");
    struct Case {
        const char* Name;
        int Row; // -1: nothing selected
        QString Serial;
    };
    for (const Case& c : {Case{"nothing selected", -1, "1001"}, Case{"alias holding the separator", 1, "b::1003"},
                          Case{"no serial number", 2, ""}}) {
        SCOPED_TRACE(c.Name);
        // Refilling before each case resets the list and its current row.
        dialog.FillList(query);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(2)->text(), "Blank::");
        if (c.Row >= 0)
            list->setCurrentRow(c.Row);
        dialog.btnOKClick();
        EXPECT_EQ(dialog.Result(), TModalResult::Ok);
        EXPECT_EQ(dialog.SerialNr(), c.Serial);
    }
    // An empty list leaves nothing to pick, so OK is expected to give Cancel.
    dialog.FillList([] { return QList<std::pair<QString, QString>>{}; });
    dialog.btnOKClick();
    EXPECT_EQ(dialog.Result(), TModalResult::Cancel);
    EXPECT_EQ(dialog.SerialNr(), "");
    dialog.btnCancelClick();
    EXPECT_EQ(dialog.Result(), TModalResult::Cancel);
}

// The help window's source fragment carries the context number: 10 for the viewer, 18 for the
// fault grid, whose viewport has the grid's context too.
TEST_F(ViewerFixture, HelpOpensAtTheViewersAndTheGridsContext)
{
    THelp help(Program.path());
    View->Help = &help;
    View->FormShow();
    Find<QToolButton>("tbtnHelp")->click();
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_EQ(help.Window()->source().fragment(), "10");
    View->DBGrid2DblClick();
    EXPECT_EQ(help.Window()->source().fragment(), "18");
    EXPECT_EQ(HelpContextFor(Find<QTableView>("DBGrid2")->viewport()), 18);
    EXPECT_EQ(HelpContextFor(Find<QLineEdit>("DBEdit1")), 10);
}

// Applying a language writes each of the viewer's keys, in this order, to DefLang.txt and applies
// the Swedish texts. It also stores the window's left position and state in the application
// settings and restores the position, but not the size, on the next apply.
TEST_F(ViewerFixture, LanguageWritesEveryKeyAndRestoresThePlacement)
{
    TIniFile settings(Program.filePath("kiv.ini"));
    TApplIniFile appl(&settings);
    View->ApplIniFile = &appl;
    ApplyLanguage(TLangIniFile::DefaultLanguage());

    TIniFile written(Program.filePath("DefLang.txt"));
    const QStringList keys = written.ReadSection("KivDBViewFrm");
    EXPECT_EQ(keys, (QStringList{"KivDBViewFrm",     "Label2",
                                 "Label3",           "Label4",
                                 "Label5",           "Label6",
                                 "Label7",           "Label8",
                                 "Label9",           "Label10",
                                 "Label11",          "tbtnUpdate",
                                 "tbtnSearch",       "tbtnClose",
                                 "tbtnDelete",       "tbtnPrint",
                                 "tbtnHelp",         "sCopyMsg",
                                 "sCopyMsg1",        "sCopyMsgError",
                                 "sConnectionError", "sConnectionError1",
                                 "sAliasFound",      "sDeleteFunction",
                                 "FaultOpTime",      "FaultFrequency",
                                 "DateSaved"}));
    EXPECT_EQ(View->windowTitle(), "KIV Database Viewer");
    EXPECT_EQ(Find<QLabel>("Label5")->text(), "Hårdvaruversion");
    EXPECT_EQ(View->CopyMsg(), "Detta kommer att skrivar över den \rbefintliga fjärrdatabasen,fortsätt ändå?");
    EXPECT_EQ(View->ConnectionError(), ConnectionErrorSv);
    EXPECT_EQ(Find<QTableView>("DBGrid2")->model()->headerData(3, Qt::Horizontal).toString(), "Driftid");
    EXPECT_EQ(settings.ReadInteger("Application", "KivDBViewFrmLeft", -1), View->x());
    EXPECT_EQ(settings.ReadInteger("Application", "KivDBViewFrmWindowState", -1), 0);

    settings.WriteInteger("Application", "KivDBViewFrmLeft", 40);
    settings.WriteInteger("Application", "KivDBViewFrmWidth", 900);
    ApplyLanguage(TLangIniFile::DefaultLanguage());
    EXPECT_EQ(View->x(), 40);
    // The written width of 900 is ignored, so the width stays at ClientWidth.
    EXPECT_EQ(View->width(), TKivDBViewFrm::ClientWidth); // the size is never restored
}

// The first call copies the database into the configured remote folder silently and records 1 as
// the database ini value. A second call only reports that the database already exists.
TEST_F(ViewerFixture, InitialisingTheRemoteDatabaseCopiesOnceWithTheViewersTexts)
{
    QFile::remove(RemotePath());
    TIniFile settings(Program.filePath("kiv.ini"));
    TApplIniFile appl(&settings);
    appl.WriteRemoteDBDir(RemoteFolder.path());
    View->ApplIniFile = &appl;

    View->InitRemoteDatabase();
    EXPECT_TRUE(QFile::exists(RemotePath()));
    EXPECT_EQ(appl.ReadDBIniValue(), 1);
    EXPECT_TRUE(Dialogs.Messages.empty());

    View->InitRemoteDatabase();
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"Databas finns redan!"}));
}
