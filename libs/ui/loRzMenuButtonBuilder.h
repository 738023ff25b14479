#pragma once

// A drop-down button listing the members of a list grouped by category.

#include <QList>
#include <QPair>
#include <QString>

class QAbstractItemModel;
class QToolButton;
class QWidget;

// One member: (unique list name, category).
using TkvMemberCategory = QPair<QString, QString>;

// Creates a button owned by aOwner with its own pop-up menu ("PopupMenu")
// and no hint. The pairs are sorted by name; each distinct category (an
// empty one shown as "Uncategorized") becomes a top-level item in the order
// it is first met, holding one item per member that shows its name and
// carries it (kvEntryName). The items have no click handlers: the caller
// connects them.
QToolButton* kvBuildRzMenuButton(const QList<TkvMemberCategory>& aMembers, QWidget* aOwner);

// The same from every row of a table whose columns are headed
// "UniqueListName" and "Category".
QToolButton* kvBuildRzMenuButton(const QAbstractItemModel* aDataSet, QWidget* aOwner);
