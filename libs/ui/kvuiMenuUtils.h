#pragma once

// Building menus item by item.

#include <QString>

#include <functional>

class QAction;
class QMenu;

// Appends a separator to the menu's top level.
void kvAddSeparatorToMenu(QMenu* aMenu);
// Adds an item; with a parent caption it goes under the first top-level
// item of that caption, which is created when missing. Menus have no
// columns here, so aBarBreak only starts a new section (a separator) before
// it. The click handler runs through the error guard.
QAction* kvAddItemToMenu(const QString& aCaption, const QString& aParentCaption, std::function<void()> aOnClick,
                         QMenu* aMenu, int aImageIndex = -1, bool aEnabled = true, bool aBarBreak = false);

// An entry of aMenu for a name from data (a template, a list member, a
// folder): it shows the name as it is ("&" and all) and carries it as its
// data. What acts on the entry takes the name from kvEntryName, never from
// the text shown.
QAction* kvAddNameEntry(QMenu* aMenu, const QString& aName);
// The name an entry carries; an entry given a new name shows and carries it.
QString kvEntryName(const QAction* aEntry);
void kvSetEntryName(QAction* aEntry, const QString& aName);
