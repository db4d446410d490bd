/*
 * Tests how the language controller chooses, creates and reads language text files in one folder.
 * lang.lst lists the languages, the settings file keeps the chosen index, and each language file
 * holds sections of texts that are filled with the client's defaults when missing. The fixture
 * gives a controller a settings accessor, an in-memory list and one recording client.
 * LoadLanguages and SelectLanguage each call UpdateLanguage on the registered clients, which then
 * read their texts through the file passed in.
 */
#include "support/TestFiles.h"
#include "platform/IniFile.h"
#include "settings/uApplIniFile.h"
#include "settings/uLangController.h"
#include "settings/uLangIniFile.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads two texts as a window would, and remembers what it got.
class RecordingClient : public TLangClient {
public:
    // When Calls is given, it collects clients in the order their UpdateLanguage ran; with null
    // the client only records its texts.
    explicit RecordingClient(std::vector<RecordingClient*>* calls = nullptr) : Calls(calls) {}
    void UpdateLanguage(TLangIniFile* langFile) override
    {
        LanguageName = langFile->LanguageName();
        // Both texts come from the DiagManager section, and their defaults are what the controller
        // writes into a language file that lacks them.
        langFile->SetSection("DiagManager");
        Caption = langFile->ReadText("btnOptions", "Inställningar");
        // The \r in this default is stored as a literal \n escape and read back as a single \n
        // line break, as the first test checks.
        Message = langFile->ReadText("sDBFunction", "Slå på repeterad uppdatering innan du kan spara\rtill databasen.");
        if (Calls)
            Calls->push_back(this);
    }
    std::vector<RecordingClient*>* Calls;
    QString LanguageName, Caption, Message;
};

class LangTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    // Members are built in declaration order, so Dir exists before Ini names kiv.ini inside it,
    // and Settings wraps that Ini.
    TIniFile Ini{Dir.filePath("kiv.ini")};
    TApplIniFile Settings{&Ini};
    TMemLangList List;
    RecordingClient Client;
    TLangController Controller{Dir.path()};

    void SetUp() override
    {
        Controller.SetSettings(&Settings);
        Controller.SetLangList(&List);
        Controller.Register(&Client);
    }
    QString File(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(LangTest, FirstStartFillsDefLangAndWritesNoList)
{
    // With no list and no index, DefLang is chosen and its file is made from the client's defaults
    // as Windows-1252 bytes with CRLF line ends; no lang.lst or LangIndex is written.
    Controller.LoadLanguages();
    EXPECT_EQ(Client.LanguageName, "DefLang");
    EXPECT_EQ(Client.Caption, "Inställningar");
    EXPECT_EQ(Controller.LangFile()->FileName(), File("DefLang.txt"));
    EXPECT_EQ(ReadAll(File("DefLang.txt")),
              QByteArray("[DiagManager]\r\nbtnOptions=Inst\xE4llningar\r\n"
                         "sDBFunction=Sl\xE5 p\xE5 repeterad uppdatering innan du kan spara\\ntill databasen.\r\n"));
    EXPECT_FALSE(QFile::exists(File("lang.lst")));
    EXPECT_FALSE(Ini.ValueExists("Application", "LangIndex"));

    // The next start reads the stored texts; the stored line break comes back as one.
    Controller.LoadLanguages();
    EXPECT_EQ(Client.Caption, "Inställningar");
    EXPECT_EQ(Client.Message, "Slå på repeterad uppdatering innan du kan spara\ntill databasen.");
}

TEST_F(LangTest, TypedNewLanguageIsAppendedAndRemembered)
{
    WriteAll(File("lang.lst"), "Deutsch\r\n");
    Controller.LoadLanguages();
    // A name missing from the list is appended on its own line, selected at index 1, saved as
    // LangIndex 1, and given a file filled with the defaults.
    Controller.SelectLanguage("English");

    EXPECT_EQ(Client.LanguageName, "English");
    EXPECT_EQ(ReadAll(File("lang.lst")), QByteArray("Deutsch\r\nEnglish\r\n"));
    EXPECT_EQ(List.LangItems(), QStringList({"Deutsch", "English"}));
    EXPECT_EQ(List.LangItemIndex(), 1);
    EXPECT_EQ(Settings.ReadLangIndex(), 1);
    EXPECT_TRUE(ReadAll(File("English.txt")).contains("btnOptions=Inst\xE4llningar\r\n"));

    // The next start opens it again.
    WriteAll(File("English.txt"), "[DiagManager]\r\nbtnOptions=Options\r\n");
    // A fresh controller and list stand in for the next start: the saved index 1 picks English
    // from lang.lst, and the edited file supplies Options.
    TMemLangList list;
    RecordingClient client;
    TLangController next(Dir.path());
    next.SetSettings(&Settings);
    next.SetLangList(&list);
    next.Register(&client);
    next.LoadLanguages();
    EXPECT_EQ(client.LanguageName, "English");
    EXPECT_EQ(client.Caption, "Options");
    EXPECT_EQ(list.LangItemIndex(), 1);
}

TEST_F(LangTest, ListLinesEndInCrLfOrBoth)
{
    // A lone CR, a lone LF, CRLF and a missing final line end all end an entry, giving four items,
    // so the stored index 3 selects Suomi.
    WriteAll(File("lang.lst"), "Deutsch\rEnglish\nSvenska\r\nSuomi");
    Settings.WriteLangIndex(3);
    Controller.LoadLanguages();
    EXPECT_EQ(List.LangItems(), QStringList({"Deutsch", "English", "Svenska", "Suomi"}));
    EXPECT_EQ(Client.LanguageName, "Suomi");
}

TEST_F(LangTest, IndexOutsideTheListOrMissingListFallsBack)
{
    WriteAll(File("lang.lst"), "Deutsch\r\nEnglish\r\n");
    // Index 2 is outside a two-entry list, so DefLang is used and the list shows no selection
    // (-1), but the stored index is kept.
    Settings.WriteLangIndex(2);
    Controller.LoadLanguages();
    EXPECT_EQ(Client.LanguageName, "DefLang");
    EXPECT_EQ(List.LangItemIndex(), -1);
    EXPECT_EQ(Settings.ReadLangIndex(), 2);

    Settings.WriteLangIndex(1);
    // Without lang.lst the list is empty, so index 1 also falls back to DefLang and the setting
    // again stays as it was.
    ASSERT_TRUE(QFile::remove(File("lang.lst")));
    Controller.LoadLanguages();
    EXPECT_EQ(Client.LanguageName, "DefLang");
    EXPECT_TRUE(List.LangItems().isEmpty());
    EXPECT_EQ(Settings.ReadLangIndex(), 1);
}

TEST_F(LangTest, NameDifferingOnlyInCasePicksTheListedEntry)
{
    WriteAll(File("lang.lst"), "Deutsch\r\nEnglish\r\n");
    Controller.LoadLanguages();
    // ENGLISH matches the listed English regardless of case, so nothing is appended and index 1 is
    // stored, but the file name keeps the typed spelling.
    Controller.SelectLanguage("ENGLISH");
    EXPECT_EQ(ReadAll(File("lang.lst")), QByteArray("Deutsch\r\nEnglish\r\n"));
    EXPECT_EQ(List.LangItemIndex(), 1);
    EXPECT_EQ(Settings.ReadLangIndex(), 1);
    EXPECT_EQ(Controller.LangFile()->FileName(), File("ENGLISH.txt"));

    // The default language is never listed, and choosing it leaves the index alone.
    Controller.SelectLanguage("DefLang");
    EXPECT_EQ(ReadAll(File("lang.lst")), QByteArray("Deutsch\r\nEnglish\r\n"));
    EXPECT_EQ(Settings.ReadLangIndex(), 1);
}

TEST_F(LangTest, StoredValuesNoValueAndEmpty)
{
    // The literal value NoValue counts as missing and is replaced by the default, which is written
    // back; an empty value is kept as an empty text.
    WriteAll(File("DefLang.txt"), "[DiagManager]\r\nbtnOptions=NoValue\r\nsDBFunction=\r\n");
    Controller.LoadLanguages();
    EXPECT_EQ(Client.Caption, "Inställningar");
    EXPECT_EQ(Client.Message, "");
    EXPECT_EQ(ReadAll(File("DefLang.txt")),
              QByteArray("[DiagManager]\r\nbtnOptions=Inst\xE4llningar\r\nsDBFunction=\r\n"));

    TLangIniFile lang(Dir.path(), "DefLang");
    EXPECT_EQ(lang.ReadTextFrom("Main", "sFirstTimeMsg", "Första"), "Första");
    // Section and key look-ups ignore case, and the value stored by the previous call wins over
    // the new default.
    EXPECT_EQ(lang.ReadTextFrom("MAIN", "SFIRSTTIMEMSG", "other"), "Första");
}

// A default with a backslash before an n (a folder name, say) came back on the next start with
// a line break in its place.
TEST_F(LangTest, BackslashesComeBackAsTheyWere)
{
    const struct {
        const char* Name;
        const char* Default;
    } rows[] = {
        {"backslash before n", "C:\\nya\\kiv"},
        {"doubled backslash", "a\\\\b"},
        {"trailing backslash", "slut\\"},
        {"backslash and line break", "rad\\\nny"},
    };
    // Each default is read twice through separate objects. The first read stores it and the second
    // must get it back unchanged, so the stored escape must undo exactly: C:\nya\kiv must not gain
    // a line break.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString text = QString::fromUtf8(row.Default);
        EXPECT_EQ(TLangIniFile(Dir.path(), "DefLang").ReadTextFrom("Main", row.Name, text), text);
        EXPECT_EQ(TLangIniFile(Dir.path(), "DefLang").ReadTextFrom("Main", row.Name, "other"), text);
    }
    // A translator's single backslash stays a backslash, and \n is a line break as before.
    WriteAll(File("English.txt"), "[Main]\r\npath=C:\\temp\\\r\nmsg=one\\ntwo\r\n");
    TLangIniFile english(Dir.path(), "English");
    // A lone backslash not followed by n stays a backslash, even at the end of the value.
    EXPECT_EQ(english.ReadTextFrom("Main", "path", "x"), "C:\\temp\\");
    EXPECT_EQ(english.ReadTextFrom("Main", "msg", "x"), "one\ntwo");
}

TEST_F(LangTest, UnwritableFolderRaisesTheWriteErrorAndLaterClientsKeepTheirTexts)
{
    std::vector<RecordingClient*> calls;
    RecordingClient first(&calls), second(&calls);
    WriteAll(File("notadir"), "");
    // This folder path names an ordinary file, so writing DefLang.txt inside it fails.
    TLangController controller(File("notadir"));
    controller.Register(&first);
    controller.Register(&second);
    try {
        // The write error leaves LoadLanguages as EIniFileError before any client is updated, so
        // neither client's texts change.
        controller.LoadLanguages();
        FAIL() << "no error";
    } catch (const EIniFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot write file " + File("notadir") + "/DefLang.txt: Not a directory");
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(second.Caption, "");
}

TEST_F(LangTest, ClientsAreUpdatedOnceEachInRegistrationOrder)
{
    std::vector<RecordingClient*> calls;
    RecordingClient a(&calls), b(&calls), c(&calls);
    TLangController controller(Dir.path());
    // b registered twice, plus c and null unregistered, leaves b then a: a duplicate keeps its
    // first place and unregistering null does nothing.
    controller.Register(&b);
    controller.Register(&a);
    controller.Register(&b);
    controller.Register(&c);
    controller.Unregister(&c);
    controller.Unregister(nullptr);
    EXPECT_EQ(controller.LangFile(), nullptr);
    controller.SelectLanguage("DefLang");
    EXPECT_EQ(calls, (std::vector<RecordingClient*>{&b, &a}));
}

TEST_F(LangTest, NamesThatCannotBeALanguageAreRefused)
{
    const struct {
        const char* Name;
        const char* Utf8;
        bool Usable;
    } rows[] = {
        {"empty", "", false},
        {"leaves the folder", "../English", false},
        {"path", "a/b", false},
        {"backslash", "a\\b", false},
        {"line break", "Eng\nlish", false},
        {"Cyrillic, not in Windows-1252", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", false},
        {"emoji", "English \xF0\x9F\x98\x80", false},
        {"modem script", "ModemInit", false},
        {"modem script, other case", "modeminit", false},
        {"settings file", "kiv", false},
        {"settings file, other case", "KIV", false},
        {"language list", "Lang", false},
        {"default language, other case", "deflang", false},
        {"staged identities", "ENCDER_ID", false},
        {"alias export", "encalias_db", false},
        {"staged properties", "EncPropId", false},
        {"default language as named", "DefLang", true},
        {"plain", "English", true},
        {"Windows-1252 letters",
         "Fran\xC3\xA7"
         "ais \xE2\x80\x93 \xC3\x85",
         true},
        {"name that merely begins like a file", "Kivmanual", true},
    };
    // Refused names are empty text, path parts, line breaks, characters outside Windows-1252, and
    // names matching other files in the folder in any case. DefLang is accepted only in its exact
    // spelling.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString name = QString::fromUtf8(row.Utf8);
        EXPECT_EQ(Controller.IsUsableName(name), row.Usable);
        if (!row.Usable) {
            try {
                // SelectLanguage throws with the name quoted before writing anything, as the
                // checks after the loop confirm.
                Controller.SelectLanguage(name);
                ADD_FAILURE() << "accepted";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Invalid language name \"%1\"").arg(name));
            }
        }
    }
    // Nothing was written for the refused names: no list, no language file, no index.
    EXPECT_FALSE(QFile::exists(File("lang.lst")));
    EXPECT_FALSE(QFile::exists(File("ModemInit.txt")));
    EXPECT_FALSE(Ini.ValueExists("Application", "LangIndex"));
}

TEST_F(LangTest, SettingsFileOfAnotherNameIsRefusedToo)
{
    TIniFile other(Dir.filePath("kivtool.ini"));
    TApplIniFile settings(&other);
    Controller.SetSettings(&settings);
    // The current settings file's base name is refused in any case, so the check follows whichever
    // settings were set last.
    EXPECT_FALSE(Controller.IsUsableName("KivTool"));
    EXPECT_TRUE(Controller.IsUsableName("English"));
}

TEST_F(LangTest, LanguageFileWithAByteOrderMarkKeepsItsFirstSection)
{
    // The file starts with a UTF-8 byte order mark. The first section must still be found, and
    // since no key was missing, the bytes stay unchanged, mark included.
    WriteAll(File("English.txt"), "\xEF\xBB\xBF[DiagManager]\r\nbtnOptions=Options\r\nsDBFunction=Switch on\r\n");
    Controller.SelectLanguage("English");
    EXPECT_EQ(Client.Caption, "Options");
    EXPECT_EQ(Client.Message, "Switch on");
    // Nothing was missing, so the translator's file is left exactly as it was.
    EXPECT_EQ(ReadAll(File("English.txt")),
              QByteArray("\xEF\xBB\xBF[DiagManager]\r\nbtnOptions=Options\r\nsDBFunction=Switch on\r\n"));
}
