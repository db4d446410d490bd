/*
 * Tests the view that shows one stored fault record. It checks that a status byte becomes a string
 * of hex codes, and that ShowFault puts the index, operating time, frequency, temperature and the
 * lines of description into named labels and a text box. It also checks that the title is a
 * caption with two %s, taken from the language file and filled in by ShowFault. Each test builds a
 * language file in a temporary folder, reads the fault texts from it and hands it to a main window
 * whose StoredFaultView is under test.
 */
#include "support/FakeDialogs.h"
#include "support/UiTestHelpers.h"
#include "model/uStoredFaults.h"
#include "platform/Exception.h"
#include "ui/fKiv.h"
#include "ui/fStoredFaultView.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class StoredFaultViewTest : public ::testing::Test {
protected:
    StoredFaultViewTest()
    {
        // The texts must be read before UpdateLanguage, since the faults built by Fault() resolve
        // their descriptions through Texts.
        Texts.Read(Lang);
        View().UpdateLanguage(&Lang);
    }

    TStoredFaultView& View() { return Window.StoredFaultView(); }
    QString Text(const char* label) { return Component<QLabel>(&View(), label)->text(); }

    // A fault with only an index and a status set. Its descriptions come from Texts, so the
    // fixture must outlive every fault it returns.
    TStoredFault Fault(int index, uint8_t status)
    {
        TStoredFault fault(&Texts);
        fault.Index = index;
        fault.Status = status;
        return fault;
    }

    QTemporaryDir Dir;
    // Lang is declared after Dir because it is built from Dir's path, and members are built in the
    // order they are declared.
    TLangIniFile Lang{Dir.path(), QStringLiteral("DefLang")};
    TStoredFaultTexts Texts;
    FakeDialogs Dialogs;
    TKIV Window{Dialogs};
};

} // namespace

TEST_F(StoredFaultViewTest, StatusCodes)
{
    const struct {
        const char* Name;
        uint8_t Status;
        const char* Codes;
    } cases[] = {
        {"every bit", 0xFF, " 80  40  30  08  04  02  01 "}, // 30 stands for both 20 and 10
        {"interruption and bit 0", 0x31, " 30  01 "},
        {"bit 5 alone", 0x20, " 20 "},
        {"bit 4 alone", 0x10, " 10 "},
        {"bits 7, 5 and 2", 0xA4, " 80  20  04 "},
        {"no bit", 0x00, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TStoredFaultView::StatusCodes(Fault(1, c.Status)), c.Codes);
    }
}

TEST_F(StoredFaultViewTest, ShowsTheFaultWithUnitsCodesAndDescriptions)
{
    EXPECT_EQ(View().windowTitle(), "Index %s, Felstatus: %s"); // until a fault is shown

    TStoredFault fault = Fault(5, 0x31);
    fault.OpTime.SetValue(1234);
    fault.Freq.SetRaw(3);
    fault.Temp.SetRaw(0xF4);
    View().ShowFault(fault);

    // Status 0x31 gives " 30  01 ", and that string fills the second %s just as it is, with its
    // spaces.
    EXPECT_EQ(View().windowTitle(), "Index 5, Felstatus:  30  01 ");
    EXPECT_EQ(Text("lbIndex"), "5");
    EXPECT_EQ(Text("lbOpTime"), "1234 h");
    // The raw frequency 3 is expected to show as 1500 Hz.
    EXPECT_EQ(Text("lbFreq"), "1500 Hz");
    // The raw byte 0xF4 is read as signed: 244 - 256 = -12.
    EXPECT_EQ(Text("lbTemp"), QString::fromUtf8("-12 °C"));
    // Two codes give two lines of description, joined by a single newline with no trailing
    // newline.
    EXPECT_EQ(Component<QPlainTextEdit>(&View(), "memoFaultStatus")->toPlainText(),
              QString::fromUtf8("Avbrott i ledenhet.\nAnvänds ej."));
    // ShowFault keeps the address of the fault it was given, so the test's local fault must stay
    // alive while the view is checked.
    EXPECT_EQ(View().CurrentFault(), &fault);
    EXPECT_FALSE(Component<QLabel>(&View(), "lbIndex")->isVisibleTo(&View()));

    const TStoredFault all = Fault(13, 0xFF);
    View().ShowFault(all);
    // 0xFF gives seven codes, so seven lines, even though 20 and 10 share one code.
    EXPECT_EQ(Component<QPlainTextEdit>(&View(), "memoFaultStatus")->toPlainText().split('\n').size(), 7);
    EXPECT_EQ(View().windowTitle(), "Index 13, Felstatus:  80  40  30  08  04  02  01 ");
}

TEST_F(StoredFaultViewTest, LanguageTextsAndATranslatedCaption)
{
    EXPECT_EQ(Component<QPushButton>(&View(), "btnBack")->text(), QString::fromUtf8("&Föregående"));
    EXPECT_EQ(Text("lbFaultStatusTitle"), "Beskrivning:");

    // The caption is looked up under section and key StoredFaultView. The window title takes the
    // new caption as soon as UpdateLanguage runs, with its %s still unfilled.
    Lang.WriteString("StoredFaultView", "StoredFaultView", "Fault %s, status:%s");
    View().UpdateLanguage(&Lang);
    EXPECT_EQ(View().windowTitle(), "Fault %s, status:%s");
    View().ShowFault(Fault(7, 0x08));
    EXPECT_EQ(View().windowTitle(), "Fault 7, status: 08 ");

    // A translation that asks for a third text cannot be filled.
    Lang.WriteString("StoredFaultView", "StoredFaultView", "%s %s %s");
    View().UpdateLanguage(&Lang);
    // ShowFault is expected to throw Exception when the caption holds three %s, since it only has
    // two texts to put in.
    EXPECT_THROW(View().ShowFault(Fault(7, 0x08)), Exception);
}
