/*
 * Tests how windows are placed on screen. OnScreen moves a frame so that its full title-bar strip
 * lies on the nearest screen and leaves it alone when it is already there. Beside places a help
 * window to the right of the window that asked for it, else to its left, else over it with an
 * offset. RestoreFormPlacement and FormPlacementExists store a window's left, top, height, width
 * and state under the Application section of an INI file, with keys built from the window's object
 * name. The pure functions get their screens as arguments, while the restore tests use the screens
 * of the machine they run on.
 */
#include "support/TestFiles.h"
#include "ui/uWindowPlacement.h"
#include "platform/IniFile.h"
#include "settings/uApplIniFile.h"
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A laptop screen with a second, larger monitor to its right whose top is 200 pixels higher.
const QList<QRect> TwoScreens{QRect(0, 0, 1366, 728), QRect(1366, -200, 1920, 1050)};
// Height of the title-bar strip that must stay on a screen, passed to both placement functions.
constexpr int Title = 30;

// Each test has its own INI file in a temporary folder. Put and Bytes read and write its raw
// bytes, so stored text can be given and checked exactly.
class FormPlacementTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("kiv.ini"));
    TIniFile Ini{Path};
    TApplIniFile Appl{&Ini};

    void Put(const QByteArray& bytes) { WriteAll(Path, bytes); }
    QByteArray Bytes() const { return ReadAll(Path); }
};

} // namespace

TEST(WindowPlacement, FramesMoveOntoTheNearestScreenWithTheirWholeTitleBar)
{
    // Worked example for "undocked": the laptop is 1366 wide and the frame 400, so x = 1366 - 400
    // = 966, and y -150 is raised to the top edge, 0. Below every screen: 728 - 300 = 428.
    // Straddling: 1300..1700 lies mostly at or after 1366, so the frame moves to 1366.
    const struct {
        const char* Name;
        QRect Frame;
        QList<QRect> Screens;
        QPoint Expected;
    } rows[] = {
        {"wholly on the first screen stays", {100, 100, 400, 300}, TwoScreens, {100, 100}},
        {"on the second screen above the first one's top stays", {2000, -150, 400, 300}, TwoScreens, {2000, -150}},
        {"body below the screen but title bar on it stays", {100, 600, 400, 300}, TwoScreens, {100, 600}},
        {"second monitor undocked: back onto the laptop", {2000, -150, 400, 300}, {TwoScreens[0]}, {966, 0}},
        {"far left of everything", {-5000, 300, 400, 300}, TwoScreens, {0, 300}},
        {"title bar above the top", {200, -20, 400, 300}, {TwoScreens[0]}, {200, 0}},
        {"straddling the two screens, mostly on the second", {1300, 50, 400, 300}, TwoScreens, {1366, 50}},
        {"below every screen, nearest to the first", {100, 3000, 400, 300}, TwoScreens, {100, 428}},
        {"wider and taller than the screen: top left on it", {-50, -50, 2000, 900}, {TwoScreens[0]}, {0, 0}},
        {"no screen known: left alone", {-5000, -5000, 400, 300}, {}, {-5000, -5000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QPoint at = WindowPlacement::OnScreen(row.Frame, Title, row.Screens);
        EXPECT_EQ(at, row.Expected);
        // With no screens the frame is returned unchanged, and there is nothing to place it on
        // again.
        if (!row.Screens.isEmpty()) {
            // Once placed, it stays.
            EXPECT_EQ(WindowPlacement::OnScreen(QRect(at, row.Frame.size()), Title, row.Screens), at);
        }
    }
}

TEST(WindowPlacement, HelpGoesBesideTheWindowThatAsked)
{
    const QList<QRect> one{QRect(0, 0, 1024, 768)};
    // Room on the right: 400 + 500 = 900 fits in 1024. No room: 900 + 500 > 1024, so left, at 600
    // - 500 = 100. Neither side: the 400-wide anchor leaves less than 500 on both sides, so the
    // window goes over it, shifted by Title, to 330,30. Low anchor: y becomes 768 - 400 = 368.
    const struct {
        const char* Name;
        QRect Anchor;
        QSize Size;
        QPoint Expected;
    } rows[] = {
        {"room on the right", {100, 100, 300, 300}, {500, 400}, {400, 100}},
        {"no room on the right: on the left", {600, 100, 300, 300}, {500, 400}, {100, 100}},
        {"room on neither side: over it, offset", {300, 0, 400, 300}, {500, 400}, {330, 30}},
        {"anchor low on the screen: kept on it", {100, 600, 300, 168}, {500, 400}, {400, 368}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(WindowPlacement::Beside(row.Anchor, row.Size, Title, one), row.Expected);
    }
}

TEST_F(FormPlacementTest, FirstRestoreLeavesTheWindowAndSavesAllFiveKeys)
{
    QWidget form;
    form.setObjectName("KIV");
    form.move(30, 40);
    form.resize(300, 200);
    EXPECT_FALSE(FormPlacementExists(Appl, &form));

    const QRect before = form.geometry();
    // With nothing stored, the given defaults do not move or resize the form. The form's own place
    // is saved.
    RestoreFormPlacement(Appl, &form, 5, 6, -1, -1, 2);
    EXPECT_EQ(form.geometry(), before);
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);
    EXPECT_TRUE(FormPlacementExists(Appl, &form));
    // Keys are written in this order, with CRLF line ends. A normal window's state is saved as 0.
    EXPECT_EQ(Bytes(), QStringLiteral("[Application]\r\nKIVLeft=%1\r\nKIVTop=%2\r\nKIVHeight=200\r\nKIVWidth=300\r\n"
                                      "KIVWindowState=0\r\n")
                           .arg(form.x())
                           .arg(form.y())
                           .toLatin1());
}

// After a second monitor is undocked the stored place may lie off every screen.
TEST_F(FormPlacementTest, RestoredPlaceOffEveryScreenIsMovedOntoOneAndSavedAsItIsThen)
{
    const QList<QRect> screens = WindowPlacement::AvailableScreens();
    ASSERT_FALSE(screens.isEmpty());
    const struct {
        const char* Name;
        int Left, Top;
    } rows[] = {
        {"far right", 5000, 100},
        {"far left and above", -3000, -2000},
        {"below", 100, 9000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Only left and top are stored. The size comes from the form and stays as it was.
        Put(QStringLiteral("[Application]\r\nKIVLeft=%1\r\nKIVTop=%2\r\n").arg(row.Left).arg(row.Top).toLatin1());
        QWidget form;
        form.setObjectName("KIV");
        form.resize(300, 200);
        RestoreFormPlacement(Appl, &form, 0, 0, -1, -1, 0);

        bool onScreen = false;
        for (const QRect& screen : screens)
            onScreen = onScreen || screen.contains(QRect(form.pos(), QSize(form.width(), 30)));
        EXPECT_TRUE(onScreen) << form.x() << "," << form.y();
        // The moved place is what gets written back, not the place that was read.
        EXPECT_EQ(Ini.ReadInteger("Application", "KIVLeft", 0), form.x());
        EXPECT_EQ(Ini.ReadInteger("Application", "KIVTop", 0), form.y());
    }
}

TEST_F(FormPlacementTest, RestoreSetsPositionAndStateButNeverSize)
{
    // The left key is stored in lower case but is still read, and 685 reads it back under its
    // mixed-case name.
    Put("[Application]\r\ndiagmanagerleft=120\r\nDiagManagerTop=80\r\nDiagManagerHeight=500\r\n"
        "DiagManagerWidth=600\r\nDiagManagerWindowState=2\r\n");
    QWidget form;
    form.setObjectName("DiagManager");
    form.resize(300, 200);

    RestoreFormPlacement(Appl, &form, 0, 0, -1, -1, 0);
    EXPECT_EQ(form.pos(), QPoint(120, 80));
    EXPECT_EQ(form.size(), QSize(300, 200));
    // A stored state of 2 restores a maximized window.
    EXPECT_EQ(form.windowState(), Qt::WindowMaximized);
    // Saved again from the window: the size it has, not the one stored.
    EXPECT_EQ(Ini.ReadInteger("Application", "DiagManagerWidth", 0), 300);
    EXPECT_EQ(Ini.ReadInteger("Application", "DiagManagerHeight", 0), 200);
    EXPECT_EQ(Ini.ReadInteger("Application", "DiagManagerLeft", 0), 120);

    // A negative default leaves that edge alone.
    Ini.WriteInteger("Application", "DiagManagerLeft", 10);
    Ini.WriteInteger("Application", "DiagManagerTop", 20);
    Ini.WriteInteger("Application", "DiagManagerWindowState", 0);
    // With -1 as the left default, the stored left of 10 is not applied and the form keeps x 120,
    // while top moves to the stored 20.
    RestoreFormPlacement(Appl, &form, -1, 0, -1, -1, 0);
    EXPECT_EQ(form.pos(), QPoint(120, 20));
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);
}
