#pragma once

// The look and handling that the grids of lines (a document's line items,
// a purchase order's lines) share: one row selected at a time, a cell
// edited in place on a click of the focused cell, F2 or typing, rows
// dragged as a copy and dropped, no row header; the frame's "Add Item"
// button that drops its menu down, the row of buttons above the grid, and
// the grid's context menu of the frame's commands.

#include <QList>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QTableView;
class QToolButton;
class QWidget;

class TLineGridView
{
public:
    // A grid of the frame aFrame set up as above (object name aName),
    // editable; its context menu is the frame's to show.
    static QTableView* NewGrid(QWidget* aFrame, const char* aName, const QString& aAccessibleName);
    // Connects the grid, through the error guard, to its frame aFrame: a
    // context menu asked for runs aShowMenu; another row or selection,
    // and rows reset, inserted or removed by the grid's model run
    // aUpdateActions. The grid's model is set.
    static void Connect(QTableView* aGrid, QWidget* aFrame, std::function<void(const QPoint&)> aShowMenu,
                        std::function<void()> aUpdateActions);
    // Cells edited in place and rows dragged and dropped, or neither (the
    // lines may not change).
    static void SetEditable(QTableView* aGrid, bool aEditable);
    // The "Add Item" button (object name "btnAddItem", text aText) that
    // drops aMenu down.
    static QToolButton* AddItemButton(QWidget* aFrame, const QString& aText, QMenu* aMenu);
    // The frame's layout: aButtons in a row from the left above the grid,
    // which takes the height.
    static void LayOut(QWidget* aFrame, const QList<QWidget*>& aButtons, QTableView* aGrid);
    // Shows aActions as the grid's context menu ("GridPopupMenu") at
    // aPosition of its viewport; a null entry is a separator.
    static void PopupMenu(QWidget* aFrame, QTableView* aGrid, const QPoint& aPosition,
                          const QList<QAction*>& aActions);
};
