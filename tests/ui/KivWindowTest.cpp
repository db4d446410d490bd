/*
 * Exercises the TKIV window through its named child widgets: its fixed layout, identity formatting
 * and greying, the five fault lists held on one row, the stored-fault viewer, header-driven column
 * sizes, single update, the progress bar and the logo's browser. The fixture points a
 * TStaticDiagObs at the window, so loading a FaultBlock through FaultListFixture fills the lists
 * the way a reading does. Both the window and the observer get a language pass from a DefLang file
 * in a temporary folder. TKivActions callbacks stand in for the device side and log the order in
 * which the window calls them.
 */
#include "support/FakeDialogs.h"
#include "support/TestFiles.h"
#include "support/FaultBlock.h"
#include "support/UiTestHelpers.h"
#include "model/uDynamicDiagObs.h"
#include "model/uStaticDiagObs.h"
#include "settings/uLangController.h"
#include "ui/fKiv.h"
#include "ui/fStoredFaultView.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Object names of the five fault lists in column order. List(c) and the alignment checks pair list
// c with header section c, so this order must match the header's.
const char* const ListNames[5] = {"lstbIndex", "lstbOpTime", "lstbFaultStatus", "lstbFreq", "lstbTemp"};

class KivWindowTest : public ::testing::Test {
protected:
    // The window gets its language first; the observer is then pointed at it and made active
    // before its own pass, so that pass acts on this window.
    KivWindowTest()
    {
        Window.UpdateLanguage(&Lang);
        Static.SetMainWindow(&Window);
        Static.SetActive(true);
        Static.UpdateLanguage(&Lang);
    }

    QListWidget* List(int column) { return Component<QListWidget>(&Window, ListNames[column]); }
    QHeaderView* Header() { return Component<QHeaderView>(&Window, "HeaderControl1"); }
    QLabel* Label(const char* name) { return Component<QLabel>(&Window, name); }
    void Click(const char* button) { QTest::mouseClick(Component<QPushButton>(&Window, button), Qt::LeftButton); }

    // Current row of each list in column order; the tests expect all five equal, since the window
    // keeps them in step.
    std::vector<int> SelectedRows()
    {
        std::vector<int> rows;
        for (int c = 0; c < 5; ++c)
            rows.push_back(List(c)->currentRow());
        return rows;
    }

    // Shows n faults the way a reading does: the observer fills the five lists.
    void ShowFaults(int n)
    {
        // Attaching before Load lets the observer see the loaded faults and fill the lists.
        // Handing the list to the window afterwards gives Open and the viewer the faults behind
        // the rows.
        Faults.Faults.Attach(&Static);
        Faults.Load(FaultBlock(n));
        Window.SetStoredFaults(&Faults.Faults);
    }

    // Members are built in declaration order: Dir exists before Lang reads its path, and Dialogs
    // exists before Window takes it.
    QTemporaryDir Dir;
    TLangIniFile Lang{Dir.path(), QStringLiteral("DefLang")};
    FakeDialogs Dialogs;
    TKIV Window{Dialogs};
    TStaticDiagObs Static;
    FaultListFixture Faults;
};

} // namespace

TEST_F(KivWindowTest, EveryComponentIsThereByName)
{
    const char* names[] = {"Panel2",
                           "Image1",
                           "lbKivText",
                           "grpbDignosticData",
                           "lbPartNumTitle",
                           "lbPartNum",
                           "lbSerialNumTitle",
                           "lbSerialNum",
                           "lbSoftVerTitle",
                           "lbSoftVer",
                           "lbHardVerTitle",
                           "lbHardVer",
                           "lbUnitsPerRevTitle",
                           "lbUnitsPerRev",
                           "Bevel1",
                           "lbTitleOperatingTime",
                           "lbOperatingTime",
                           "lbTitleFreq",
                           "lbFreq",
                           "lbTitleTemp",
                           "lbTemp",
                           "Bevel2",
                           "lbTitleMaxTemp",
                           "lbMaxTemp",
                           "lbTitleMinTemp",
                           "lbMinTemp",
                           "lbTitleOpTime",
                           "lbOpTime",
                           "lbTitleNumOfFaults",
                           "lbNumOfFaults",
                           "lbStoredFaults",
                           "Panel1",
                           "HeaderControl1",
                           "lstbIndex",
                           "lstbOpTime",
                           "lstbFaultStatus",
                           "lstbFreq",
                           "lstbTemp",
                           "btnOpen",
                           "btnUp",
                           "btnDown",
                           "btnSingleUpdate",
                           "kivStatusBar",
                           "kivProgressBar"};
    // Each name must resolve to a widget child; the lists, header, labels and buttons are found by
    // these same names elsewhere.
    for (const char* name : names)
        EXPECT_NE(Window.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(Window.objectName(), "KIV");
    EXPECT_EQ(Window.size(), QSize(513, 503));
    // Equal minimum and maximum sizes fix the window at 513 by 503. The title bar shows neither
    // close nor minimise/maximise buttons.
    EXPECT_EQ(Window.minimumSize(), Window.maximumSize());
    EXPECT_FALSE(Window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    // The progress bar stays hidden until a transfer uses it.
    EXPECT_FALSE(Window.findChild<QWidget*>("kivProgressBar")->isVisible());
}

TEST_F(KivWindowTest, LanguagePassShowsTheWindowWithGreyIdentity)
{
    // A value shown before the pass must not survive it. The pass resets each identity value to a
    // grey dash, greys its title and also shows the window.
    Window.ShowSerialNumber(1234);
    Window.UpdateLanguage(&Lang);

    EXPECT_TRUE(Window.isVisible());
    EXPECT_EQ(Window.windowTitle(), "Kiv");
    EXPECT_EQ(Component<QPushButton>(&Window, "btnOpen")->text(), QString::fromUtf8("Öppna"));
    EXPECT_EQ(Component<QGroupBox>(&Window, "grpbDignosticData")->title(), "Kivdata");
    EXPECT_EQ(Label("lbHardVerTitle")->text(), QString::fromUtf8("Hårdvaruversion:"));
    for (const char* value : {"lbPartNum", "lbSerialNum", "lbSoftVer", "lbHardVer", "lbUnitsPerRev"}) {
        EXPECT_EQ(Label(value)->text(), "-") << value;
        EXPECT_FALSE(Label(value)->isEnabled()) << value;
    }
    EXPECT_FALSE(Label("lbSerialNumTitle")->isEnabled());
}

TEST_F(KivWindowTest, IdentityFormats)
{
    struct Case {
        std::function<void()> Show;
        const char* Title;
        const char* Value;
        const char* Expected;
    };
    // With the flag set, an eight-digit part number is split six and two around a dash, yet
    // 40512378 gives 08, not 78. Cleared, or with seven digits, it is shown as given. Versions
    // print the high nibble, a dot, then the low nibble in decimal (0x1A gives 1.10, 0xF0 gives
    // 15.0). A count of -1 loses the ppr suffix.
    const Case cases[] = {
        {[&] { Window.ShowPartNumber(40512307, true); }, "lbPartNumTitle", "lbPartNum", "405123-07"},
        {[&] { Window.ShowPartNumber(40512378, true); }, "lbPartNumTitle", "lbPartNum", "405123-08"},
        {[&] { Window.ShowPartNumber(40512307, false); }, "lbPartNumTitle", "lbPartNum", "40512307"},
        {[&] { Window.ShowPartNumber(4051237, true); }, "lbPartNumTitle", "lbPartNum", "4051237"},
        {[&] { Window.ShowSerialNumber(987654); }, "lbSerialNumTitle", "lbSerialNum", "987654"},
        {[&] { Window.ShowSoftwareVersion(0x21); }, "lbSoftVerTitle", "lbSoftVer", "2.1"},
        {[&] { Window.ShowSoftwareVersion(0x1A); }, "lbSoftVerTitle", "lbSoftVer", "1.10"},
        {[&] { Window.ShowHardwareVersion(0xF0); }, "lbHardVerTitle", "lbHardVer", "15.0"},
        {[&] { Window.ShowUnitsPerRevolution(2048); }, "lbUnitsPerRevTitle", "lbUnitsPerRev", "2048 ppr"},
        {[&] { Window.ShowUnitsPerRevolution(0); }, "lbUnitsPerRevTitle", "lbUnitsPerRev", "0 ppr"},
        {[&] { Window.ShowUnitsPerRevolution(-1); }, "lbUnitsPerRevTitle", "lbUnitsPerRev", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        Window.UpdateLanguage(&Lang); // greys the pair again
        c.Show();
        // Every show must enable both title and value and paint the value black.
        EXPECT_EQ(Label(c.Value)->text(), c.Expected);
        EXPECT_TRUE(Label(c.Value)->isEnabled());
        EXPECT_TRUE(Label(c.Title)->isEnabled());
        EXPECT_EQ(Label(c.Value)->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
    }
}

TEST_F(KivWindowTest, AClickInAnyColumnSelectsThatRowInAllFive)
{
    ShowFaults(5);
    // Showing faults selects the first, newest row in every list.
    EXPECT_EQ(SelectedRows(), std::vector<int>(5, 0));
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        // (column + 2) % 5 visits rows 2, 3, 4, 0, 1, so each click picks a row other than the one
        // already selected.
        const int row = (column + 2) % 5;
        QListWidget* list = List(column);
        // The click lands at the centre of the item's rectangle in viewport coordinates, as a
        // user's would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        EXPECT_EQ(SelectedRows(), std::vector<int>(5, row));
        // The last list's item must be selected, not merely current.
        EXPECT_TRUE(List(4)->item(row)->isSelected());
    }
}

// Row 0 is the newest fault and the last row the oldest. Up and Down move all five lists together
// and go no further at either end.
TEST_F(KivWindowTest, RowButtonsStopAtTheEnds)
{
    ShowFaults(3);
    Click("btnUp"); // already the newest
    EXPECT_EQ(SelectedRows(), std::vector<int>(5, 0));
    Click("btnDown");
    Click("btnDown");
    EXPECT_EQ(SelectedRows(), std::vector<int>(5, 2));
    Click("btnDown"); // already the oldest
    EXPECT_EQ(SelectedRows(), std::vector<int>(5, 2));
    Click("btnUp");
    EXPECT_EQ(SelectedRows(), std::vector<int>(5, 1));
}

// With no fault list, then an empty one, Open must return before calling any action. Repeating is
// not even queried, and the viewer gets no current fault.
TEST_F(KivWindowTest, OpenWithoutFaultsDoesNothingNotEvenPausing)
{
    int calls = 0;
    TKivActions actions;
    actions.IsRepeating = [&] {
        ++calls;
        return true;
    };
    actions.SetRepeat = [&](bool) { ++calls; };
    actions.RefreshLiveValues = [&] { ++calls; };
    Window.SetActions(actions);

    Click("btnOpen"); // no fault list at all
    ShowFaults(0);
    Click("btnOpen");

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Window.StoredFaultView().CurrentFault(), nullptr);
}

TEST_F(KivWindowTest, OpenPausesRepeatingAroundTheViewerAndResumesIt)
{
    ShowFaults(4);
    // Down makes row 1 shared, so the viewer should open on Fault(1).
    Click("btnDown");
    std::vector<QString> log;
    bool repeating = true;
    TKivActions actions;
    actions.IsRepeating = [&] { return repeating; };
    actions.SetRepeat = [&](bool on) {
        repeating = on;
        log.push_back(on ? "on" : "off");
    };
    actions.RefreshLiveValues = [&] { log.push_back("refresh"); };
    Window.SetActions(actions);

    // These steps run while the viewer is up modally; rejecting it ends the modal run, so the
    // click on Open can return.
    WhenModal([&] {
        TStoredFaultView& view = Window.StoredFaultView();
        EXPECT_TRUE(view.isVisible());
        EXPECT_FALSE(repeating);
        view.reject();
    });
    Click("btnOpen");

    EXPECT_EQ(Window.StoredFaultView().CurrentFault(), Faults.Faults.Fault(1));
    // Repeating is switched off before the viewer shows, back on after it closes, and live values
    // are refreshed only after that.
    EXPECT_EQ(log, (std::vector<QString>{"off", "on", "refresh"}));
}

TEST_F(KivWindowTest, OpenAfterALanguagePassWithEmptyListsDoesNothing)
{
    // The language pass empties the lists while the fault list still holds the last reading.
    ShowFaults(3);
    // The observer's pass empties the five lists while Faults still holds three faults. Open goes
    // by the empty lists, so no action is called.
    Static.UpdateLanguage(&Lang);
    int calls = 0;
    TKivActions actions;
    actions.SetRepeat = [&](bool) { ++calls; };
    Window.SetActions(actions);

    Click("btnOpen");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Window.StoredFaultView().CurrentFault(), nullptr);
}

// In the viewer, Back moves to older faults and Next to newer ones. Each move also moves the
// window's shared row, and the title shows a one-based index.
TEST_F(KivWindowTest, ViewerButtonsWalkTheTableAndStopAtTheEnds)
{
    ShowFaults(3);
    TStoredFaultView& view = Window.StoredFaultView();
    auto back = [&] { QTest::mouseClick(Component<QPushButton>(&view, "btnBack"), Qt::LeftButton); };
    auto next = [&] { QTest::mouseClick(Component<QPushButton>(&view, "btnNext"), Qt::LeftButton); };

    next(); // on the newest: shown again
    EXPECT_EQ(view.CurrentFault(), Faults.Faults.Fault(0));
    back();
    back();
    EXPECT_EQ(view.CurrentFault(), Faults.Faults.Fault(2));
    EXPECT_EQ(SelectedRows(), std::vector<int>(5, 2));
    back(); // on the oldest: shown again
    EXPECT_EQ(view.CurrentFault(), Faults.Faults.Fault(2));
    next();
    EXPECT_EQ(view.CurrentFault(), Faults.Faults.Fault(1));
    // Fault(1) is the second row, so its title reads Index 2.
    EXPECT_EQ(view.windowTitle(), "Index 2, Felstatus:  01 ");
}

TEST_F(KivWindowTest, DraggingADividerRealignsTheListsAndTheLastColumnFillsTheRest)
{
    QHeaderView* header = Header();
    // Each list starts where the previous section ended, is as wide as its header section and sits
    // just under the header.
    auto checkAligned = [&] {
        int left = header->x();
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(List(c)->x(), left);
            EXPECT_EQ(List(c)->width(), header->sectionSize(c));
            EXPECT_EQ(List(c)->y(), header->y() + header->height());
            left += header->sectionSize(c);
        }
        EXPECT_EQ(left, header->x() + header->width()); // the last column ends with the header
    };
    checkAligned();

    // Drag the divider after column 1 by 25 pixels to the right.
    const int before1 = header->sectionSize(1);
    const int before4 = header->sectionSize(4);
    QWidget* viewport = header->viewport();
    // The press lands one pixel inside the right edge of section 1, where the resize handle lies,
    // at mid height.
    const QPoint divider(header->sectionViewportPosition(1) + before1 - 1, header->height() / 2);
    const QPoint moved = divider + QPoint(25, 0);
    QMouseEvent press(QEvent::MouseButtonPress, divider, viewport->mapToGlobal(divider), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, moved, viewport->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, moved, viewport->mapToGlobal(moved), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Press, then a move with the left button held, then release, are sent straight to the header
    // viewport; the drag needs the move made with the button down.
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &move);
    QApplication::sendEvent(viewport, &release);

    EXPECT_EQ(header->sectionSize(1), before1 + 25);
    // Section 4 gives up the same 25 pixels section 1 gains, so the sections still fill the
    // header.
    EXPECT_EQ(header->sectionSize(4), before4 - 25);
    checkAligned();
}

TEST_F(KivWindowTest, AutoSizeMakesRoomForTheWidestEntry)
{
    QListWidget* opTime = List(1);
    Window.ClearList("lstbOpTime");
    // An empty list measures 0. With three entries, the width is the advance of the widest text,
    // here the eight-digit one.
    EXPECT_EQ(Window.MaxItemWidth(opTime), 0);
    for (const char* hours : {"977", "16777215", "5000"})
        Window.AppendListItem("lstbOpTime", hours);
    EXPECT_EQ(Window.MaxItemWidth(opTime), opTime->fontMetrics().horizontalAdvance("16777215"));
    // Sizing leaves at least 15 pixels beyond the widest entry and beyond each of the first four
    // titles. The last section takes the width left over, so the five sum to the header width.
    Window.AutoSizeColumns();

    QHeaderView* header = Header();
    EXPECT_GE(header->sectionSize(1), Window.MaxItemWidth(opTime) + 15);
    for (int c = 0; c < 4; ++c) {
        const int title =
            header->fontMetrics().horizontalAdvance(header->model()->headerData(c, Qt::Horizontal).toString());
        EXPECT_GE(header->sectionSize(c), title + 15) << c;
    }
    int sum = 0;
    for (int c = 0; c < 5; ++c)
        sum += header->sectionSize(c);
    EXPECT_EQ(sum, header->width());
}

TEST_F(KivWindowTest, SingleUpdateReadsIdentityThenDiagnosticsAndBeeps)
{
    std::vector<QString> log;
    TKivActions actions;
    actions.ReadIdentity = [&] { log.push_back("identity"); };
    actions.ReadDiagnostics = [&] {
        log.push_back(Label("lbMaxTemp")->isEnabled() ? "diagnostics" : "diagnostics, max disabled");
    };
    Window.SetActions(actions);
    // The callback logs whether lbMaxTemp is enabled when it runs. The plain entry after disabling
    // it here shows that single update enables it before reading diagnostics, after identity, and
    // then beeps once.
    Label("lbMaxTemp")->setEnabled(false);

    Click("btnSingleUpdate");

    EXPECT_EQ(log, (std::vector<QString>{"identity", "diagnostics"}));
    EXPECT_EQ(Dialogs.Beeps, 1);
}

TEST_F(KivWindowTest, ProgressBarServesTheLink)
{
    TProgressIndicator& progress = Window.ProgressBar();
    // With min 0, max 98 and step 1 starting at 97, one step reaches 98.
    progress.SetMin(0);
    progress.SetMax(98);
    progress.SetStep(1);
    progress.SetPosition(97);
    progress.StepIt();
    EXPECT_EQ(progress.GetPosition(), 98);
    progress.StepIt(); // past the end it starts over
    EXPECT_EQ(progress.GetPosition(), 0);
    EXPECT_EQ(progress.GetMax(), 98);
}

TEST_F(KivWindowTest, SwedishTextsFitTheirLabels)
{
    // The part number with its dash is shown first, so its value label is measured with a real
    // value.
    Window.ShowPartNumber(40512307, true);
    for (QLabel* label : Window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->objectName().startsWith("kivStatusPanel"))
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->objectName().toStdString();
    }
}

// An ordinary English translation is longer than the Swedish texts the design was drawn for.
TEST_F(KivWindowTest, LongTranslationsFitAfterTheLanguagePass)
{
    // Longer English titles, header sections (Section_0 to Section_4) and button texts, all under
    // [KIV].
    WriteAll(Dir.filePath("English.txt"),
             "[KIV]\r\nlbPartNumTitle=Part number of the encoder:\r\nlbSerialNumTitle=Serial number:\r\n"
             "lbSoftVerTitle=Software version:\r\nlbHardVerTitle=Hardware version:\r\n"
             "lbUnitsPerRevTitle=Units per revolution:\r\nlbTitleOperatingTime=Total operating time:\r\n"
             "lbTitleFreq=Frequency now:\r\nlbTitleTemp=Temperature now:\r\n"
             "lbTitleMaxTemp=Highest temperature ever measured:\r\nlbTitleMinTemp=Lowest temperature ever measured:\r\n"
             "lbStoredFaults=Stored faults, newest first:\r\nSection_0=Index\r\nSection_1=Operating time\r\n"
             "Section_2=Fault status\r\nSection_3=Frequency\r\nSection_4=Temperature\r\n"
             "btnOpen=Open the fault\r\nbtnSingleUpdate=Read everything once\r\n");
    TDynamicDiagObs dynamic;
    dynamic.SetMainWindow(&Window);
    // A separate controller drives the window and both observers, so switching language runs every
    // pass that sets texts, titles and sizes.
    TLangController controller(Dir.path());
    for (TLangClient* client : std::initializer_list<TLangClient*>{&Window, &Static, &dynamic})
        controller.Register(client);
    controller.SelectLanguage("English");
    // Faults and identity values come after the switch, so their rows and values count in the
    // checks.
    ShowFaults(13);
    Window.ShowPartNumber(40512307, true);
    Window.ShowUnitsPerRevolution(2048);

    EXPECT_EQ(Label("lbUnitsPerRevTitle")->text(), "Units per revolution:");
    for (QLabel* label : Window.findChildren<QLabel*>()) {
        // Hidden labels, labels in other windows and status panels are skipped. Every other label
        // must fit its text and stay inside its parent.
        if (label->text().isEmpty() || !label->isVisibleTo(&Window) || label->window() != &Window
            || label->objectName().startsWith("kivStatusPanel"))
            continue;
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_GE(label->x(), 0);
        EXPECT_LE(label->geometry().right(), label->parentWidget()->width());
    }
    // Each title still ends before its value begins, and the values of a column stay in line.
    const char* const pairs[][2] = {
        {"lbPartNumTitle", "lbPartNum"},
        {"lbUnitsPerRevTitle", "lbUnitsPerRev"},
        {"lbTitleOperatingTime", "lbOperatingTime"},
        {"lbTitleTemp", "lbTemp"},
        {"lbTitleMaxTemp", "lbMaxTemp"},
        {"lbTitleMinTemp", "lbMinTemp"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0]);
        EXPECT_LT(Label(pair[0])->geometry().right(), Label(pair[1])->x());
    }
    EXPECT_EQ(Label("lbPartNum")->x(), Label("lbUnitsPerRev")->x());
    EXPECT_EQ(Label("lbMaxTemp")->x(), Label("lbMinTemp")->x());
    // The heading of the table and the title beside it do not overlap.
    EXPECT_LT(Label("lbStoredFaults")->x()
                  + Label("lbStoredFaults")->fontMetrics().horizontalAdvance(Label("lbStoredFaults")->text()),
              Label("lbTitleMinTemp")->x() + Label("lbTitleMinTemp")->width()
                  - Label("lbTitleMinTemp")->fontMetrics().horizontalAdvance(Label("lbTitleMinTemp")->text()));

    // The columns were sized for the titles the observers set in the pass, and for the rows.
    QHeaderView* header = Header();
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        const int title =
            header->fontMetrics().horizontalAdvance(header->model()->headerData(c, Qt::Horizontal).toString());
        // Each section is at least as wide as its title in the header's font, and each list at
        // least as wide as its widest entry.
        EXPECT_GE(header->sectionSize(c), title);
        EXPECT_GE(List(c)->width(), Window.MaxItemWidth(List(c)));
    }
    for (const char* button : {"btnOpen", "btnSingleUpdate"}) {
        auto* b = Component<QPushButton>(&Window, button);
        EXPECT_GE(b->width(), b->sizeHint().width()) << button;
    }

    // Back in Swedish, every label stands where the design has it.
    controller.SelectLanguage("DefLang");
    // Exact rectangles show the English layout is undone on switching back, not just kept because
    // it fits.
    EXPECT_EQ(Label("lbPartNumTitle")->geometry(), QRect(4, 20, 109, 14));
    EXPECT_EQ(Label("lbPartNum")->geometry(), QRect(120, 20, 110, 14));
}

TEST_F(KivWindowTest, LogoOpensTheBrowserAndNamesItsHost)
{
    TKivActions actions;
    actions.BrowserAddress = [] { return QStringLiteral("https://encoders.invalid/kiv/index.html"); };
    Window.SetActions(actions);
    QLabel* logo = Label("Image1");

    // Hovering the logo sets a pointing-hand cursor and a tool tip holding only the address's
    // host.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(logo, &move);
    EXPECT_EQ(logo->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(logo->toolTip(), "encoders.invalid");

    QString shownAddress;
    // Clicking opens a modal browser dialog parented to the window, with the full address in
    // Edit1. Once rejected, it is no longer a child of the window.
    WhenModal([&] {
        auto* browser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->objectName(), "fKivWebBrowser");
        EXPECT_EQ(browser->parentWidget(), &Window);
        shownAddress = browser->findChild<QLineEdit*>("Edit1")->text();
        browser->reject();
    });
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(shownAddress, "https://encoders.invalid/kiv/index.html");
    EXPECT_TRUE(Window.findChildren<QDialog*>("fKivWebBrowser").isEmpty()); // gone once closed

    // For a plain file path with no host, HostHint returns the text unchanged.
    EXPECT_EQ(TKIV::HostHint("/opt/kiv/HelpFiles/home.html"), "/opt/kiv/HelpFiles/home.html");
}
