/*
 * Works out where windows should stand on the available screens, and saves or restores a form's
 * edges and state in the application's ini file. ScreenFor picks the screen a frame overlaps most
 * or, touching none, lies nearest to, and ClampInto pulls a frame onto that screen. OnScreen,
 * Beside, KeepOnScreen and PlaceBeside build on these, adding an assumed title bar while the
 * window system has reported no frame. RestoreFormPlacement reads the saved values, brings the
 * window back on screen and writes the result back at once.
 */
#include "ui/uWindowPlacement.h"
#include "platform/IniFile.h"
#include "settings/uApplIniFile.h"
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

// Before a window is first shown the window system has not told its frame yet; a title bar is
// taken to be this tall until then.
constexpr int AssumedTitleBarHeight = 32;

qint64 OverlapArea(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    // The product is taken in 64 bits so that large rectangles cannot overflow int.
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

qint64 DistanceSquared(const QPoint& p, const QRect& r)
{
    // On each axis the distance is zero while the point lies within the rectangle's span; point
    // (5, 50) and a rectangle spanning x 10 to 20 give dx = 5.
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

const QRect& ScreenFor(const QRect& frame, const QList<QRect>& screens)
{
    // screens must not be empty; OnScreen and Beside return before calling here when it is.
    const QRect* best = &screens.front();
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        if (const qint64 area = OverlapArea(frame, screen); area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    // The largest overlap wins; only a frame touching no screen falls back to the screen nearest
    // its centre.
    if (bestArea > 0)
        return *best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& screen : screens) {
        if (const qint64 d = DistanceSquared(frame.center(), screen); d < bestDistance) {
            bestDistance = d;
            best = &screen;
        }
    }
    return *best;
}

// Moves the frame onto the screen as little as possible: wholly where it fits, else its top left.
QPoint ClampInto(const QRect& frame, const QRect& screen)
{
    // Example on a screen from x 0 to 1919: a frame at 1800, 400 wide, moves to min(1800, 1520) =
    // 1520; one 2000 wide gets max(0, -80) = 0, keeping its left edge visible.
    const int x = std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width()));
    const int y = std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height()));
    return {x, y};
}

int TitleBarHeight(const QWidget* window)
{
    // The gap between client top and frame top, which is zero until the window system has reported
    // a frame.
    const int top = window->geometry().top() - window->frameGeometry().top();
    return top > 0 ? top : AssumedTitleBarHeight;
}

QRect FrameOf(const QWidget* window)
{
    QSize size = window->frameGeometry().size();
    // Equal tops mean no frame is known yet, so the assumed title bar is added to the height.
    if (window->frameGeometry().top() == window->geometry().top())
        size.rheight() += AssumedTitleBarHeight;
    return {window->pos(), size};
}

} // namespace

namespace WindowPlacement {

QPoint OnScreen(const QRect& frame, int titleBarHeight, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return frame.topLeft();
    // The window stays put when its title bar lies wholly on one screen; a bar spanning two
    // screens counts as off screen and is clamped.
    const QRect titleBar(frame.left(), frame.top(), frame.width(), std::max(titleBarHeight, 1));
    for (const QRect& screen : screens)
        if (screen.contains(titleBar))
            return frame.topLeft();
    return ClampInto(frame, ScreenFor(frame, screens));
}

QPoint Beside(const QRect& anchorFrame, const QSize& frameSize, int titleBarHeight, const QList<QRect>& screens)
{
    // Without screens the window simply goes just right of the anchor.
    if (screens.isEmpty())
        return anchorFrame.topRight() + QPoint(1, 0);
    const QRect& screen = ScreenFor(anchorFrame, screens);
    const QRect right(QPoint(anchorFrame.right() + 1, anchorFrame.top()), frameSize);
    const QRect left(QPoint(anchorFrame.left() - frameSize.width(), anchorFrame.top()), frameSize);
    // Right of the anchor is tried first, then left; only the horizontal fit is checked, and
    // ClampInto settles the vertical.
    for (const QRect& candidate : {right, left})
        if (candidate.left() >= screen.left() && candidate.right() <= screen.right())
            return ClampInto(candidate, screen);
    // With no room on either side it cascades over the anchor: a 32-pixel title bar and an anchor
    // at (100, 100) give (132, 132).
    const QRect over(anchorFrame.topLeft() + QPoint(titleBarHeight, titleBarHeight), frameSize);
    return ClampInto(over, screen);
}

QList<QRect> AvailableScreens()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    return screens;
}

void KeepOnScreen(QWidget* window)
{
    const QPoint to = OnScreen(FrameOf(window), TitleBarHeight(window), AvailableScreens());
    if (to != window->pos())
        window->move(to);
}

void PlaceBeside(QWidget* window, const QWidget* anchor)
{
    const QRect anchorFrame = anchor ? FrameOf(anchor->window()) : QRect();
    // Without an anchor, or one whose frame is empty, the window only stays where it is, pulled on
    // screen.
    if (!anchor || anchorFrame.isEmpty()) {
        KeepOnScreen(window);
        return;
    }
    window->move(Beside(anchorFrame, FrameOf(window).size(), TitleBarHeight(window), AvailableScreens()));
}

} // namespace WindowPlacement

namespace {

QString Key(QWidget* form, const char* property)
{
    // The form's object name prefixes each key, so "Main" gives "MainLeft", "MainTop" and so on.
    return form->objectName() + QLatin1String(property);
}

int32_t StateNumber(Qt::WindowStates state)
{
    // Minimized is tested first, so a state holding both flags is stored as 1.
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & Qt::WindowMaximized)
        return 2;
    return 0;
}

Qt::WindowStates StateFromNumber(int32_t number)
{
    switch (number) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

} // namespace

void SaveFormPlacement(TApplIniFile& settings, QWidget* form)
{
    TIniFile& ini = *settings.GetIniFile();
    const QString section = TApplIniFile::Section();
    ini.WriteInteger(section, Key(form, "Left"), form->x());
    ini.WriteInteger(section, Key(form, "Top"), form->y());
    ini.WriteInteger(section, Key(form, "Height"), form->height());
    ini.WriteInteger(section, Key(form, "Width"), form->width());
    ini.WriteInteger(section, Key(form, "WindowState"), StateNumber(form->windowState()));
}

void RestoreFormPlacement(TApplIniFile& settings, QWidget* form, int32_t defaultLeft, int32_t defaultTop,
                          int32_t defaultHeight, int32_t defaultWidth, int32_t defaultState)
{
    TIniFile& ini = *settings.GetIniFile();
    const QString section = TApplIniFile::Section();
    // Qt reinterprets the position of a window when its native window is created. Creating it
    // first means the edges set here are the edges saved below, so a window does not creep by
    // its frame on every start.
    if (form->isWindow())
        (void)form->winId();
    if (FormPlacementExists(settings, form)) {
        // A negative default leaves that edge or size as the form already has it.
        if (defaultLeft >= 0)
            form->move(ini.ReadInteger(section, Key(form, "Left"), defaultLeft), form->y());
        if (defaultTop >= 0)
            form->move(form->x(), ini.ReadInteger(section, Key(form, "Top"), defaultTop));
        if (defaultWidth >= 0)
            form->resize(ini.ReadInteger(section, Key(form, "Width"), defaultWidth), form->height());
        if (defaultHeight >= 0)
            form->resize(form->width(), ini.ReadInteger(section, Key(form, "Height"), defaultHeight));
        const int32_t state = ini.ReadInteger(section, Key(form, "WindowState"), defaultState);
        form->setWindowState(StateFromNumber(state));
    }
    // A place stored on a screen that is gone (a second monitor undocked) would leave the window
    // where nobody can reach it; what is saved is where it then stands.
    if (form->isWindow())
        WindowPlacement::KeepOnScreen(form);
    // Saved even when nothing was stored before, so the next start finds a placement.
    SaveFormPlacement(settings, form);
}

bool FormPlacementExists(const TApplIniFile& settings, QWidget* form)
{
    const QStringList keys = settings.GetIniFile()->ReadSection(TApplIniFile::Section());
    // Only the Left key, matched without regard to case, marks that a placement exists.
    return keys.contains(Key(form, "Left"), Qt::CaseInsensitive);
}
