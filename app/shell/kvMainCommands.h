#pragma once

// The main window's commands as data: each command's object name and
// caption, the lowest level that may run it, whether a checked-out copy
// hides it, the sub-menus of the Lists & Purchasing group, the hints, the
// platform's standard keys and the icons. The window gives the commands
// their menus, gates and its own handlers; the program's composition gives
// the others theirs.

class QStyle;
class QWidget;
class TkvCommandRegistry;

// Makes the commands in aCommands (menus are children of aWindow, which
// answers the standard keys wherever the focus is).
void kvDeclareMainCommands(TkvCommandRegistry& aCommands, QWidget* aWindow);
// The commands' icons, from the platform's style.
void kvSetMainCommandIcons(TkvCommandRegistry& aCommands, const QStyle* aStyle);
