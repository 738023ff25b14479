#pragma once

// Where a window of its own goes on the screens. A window manager puts a
// frame around such a window (borders, and the title bar by which the user
// moves and closes it), and that frame must lie on a screen too: windows
// are placed by their frames. Qt learns a frame's size only once the
// window manager has framed the window; until then a reserve for a title
// bar and borders stands in for it.

#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;

// A window's rectangle moved onto the available screen area it overlaps
// most, or the nearest when it overlaps none (a position saved on a monitor
// since undocked), and made no larger than that screen.
QRect kvPlaceOnScreens(const QRect& aRect, const QList<QRect>& aScreens);

// The room held for a frame not yet known: a title bar above, thin borders
// at the sides and below.
QMargins kvFrameReserve();

// The frame around aWindow (a window of its own), as far as it is known:
// measured once the window is on the screen; before that (a window never
// shown, or being shown) the reserve, or what was measured where that is
// more. None for a window that asks for no frame.
QMargins kvFrameMargins(const QWidget* aWindow);

// The client rectangle aClient of a window whose frame has aFrame margins,
// moved and made smaller where needed so that the whole frame lies on the
// available screen area it overlaps most (kvPlaceOnScreens).
QRect kvPlaceFramedOnScreens(const QRect& aClient, const QMargins& aFrame, const QList<QRect>& aScreens);

// The available areas of the screens (the desktop without its panels).
QList<QRect> kvAvailableScreens();
