#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

class QWidget;
class TApplIniFile;

// Where windows may stand: on one of the screens, with the whole title bar on it, so a window
// can always be seen, grabbed and closed. Frames are in global coordinates; screens are their
// available areas (without task bars).
namespace WindowPlacement {

// The top-left corner for a frame. A frame whose title bar lies wholly on a screen stays where it
// is; any other moves onto the screen it overlaps most, else the nearest one, as little as
// possible and wholly on it where it fits.
QPoint OnScreen(const QRect& frame, int titleBarHeight, const QList<QRect>& screens);

// The top-left corner for a frame of the given size placed beside another window's frame: to its
// right, else to its left, else over it a little offset; always on a screen.
QPoint Beside(const QRect& anchorFrame, const QSize& frameSize, int titleBarHeight, const QList<QRect>& screens);

// The available areas of the screens attached now.
QList<QRect> AvailableScreens();

// The same for a real window, with its frame as far as the window system has told it.
void KeepOnScreen(QWidget* window);
void PlaceBeside(QWidget* window, const QWidget* anchor);

} // namespace WindowPlacement

// A window's placement in section "Application" of the settings, under the keys form name + "Left",
// "Top", "Height", "Width" and "WindowState"; the form name is the widget's objectName. Window
// state: 0 normal, 1 minimised, 2 maximised.
void SaveFormPlacement(TApplIniFile& settings, QWidget* form);
// A negative default leaves that property as it is. A window whose title bar would then lie
// off every screen is moved onto the nearest one. A restore always saves afterwards, so all
// five keys exist after a window's first restore.
void RestoreFormPlacement(TApplIniFile& settings, QWidget* form, int32_t defaultLeft, int32_t defaultTop,
                          int32_t defaultHeight, int32_t defaultWidth, int32_t defaultState);
bool FormPlacementExists(const TApplIniFile& settings, QWidget* form);
