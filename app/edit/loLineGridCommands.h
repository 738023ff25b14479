#pragma once

// The row commands of a grid of lines (a document's line items, a purchase
// order's lines): copy the focused line in its place, delete it after
// asking, and move it up or down. Each leaves the focus on the row the
// user expects: the copy, the line that took the deleted one's place (or
// the new last one), the moved line. Lines that may not change (an
// archived document, an order that is read-only) refuse them all quietly.

#include <functional>

class QAction;
class QPushButton;
class QWidget;

class TLineGridCommands
{
public:
    // What the frame does to its lines; each changes the lines only.
    struct TGrid
    {
        // The focused row; -1 for none.
        std::function<int()> FocusedRow;
        std::function<int()> RowCount;
        std::function<bool()> ReadOnly;
        // Inserts a copy of the line at aRow in its place.
        std::function<void(int aRow)> CopyRow;
        std::function<void(int aRow)> RemoveRow;
        std::function<void(int aFrom, int aTo)> MoveRow;
        // The lines changed; aRow is to be focused.
        std::function<void(int aRow)> Changed;
    };

    explicit TLineGridCommands(TGrid aGrid);

    void CopyFocused();
    void DeleteFocused();
    void MoveFocusedUp();
    void MoveFocusedDown();

    struct TActions
    {
        QAction* MoveItemUp;
        QAction* MoveItemDown;
        QAction* CopyItem;
        QAction* DeleteItem;
    };
    // The four commands ("acMoveItemUp", "acMoveItemDown", "acCopyItem",
    // "acDeleteItem"), children of aOwner, run through the error guard; the
    // grid answers Ctrl+Up, Ctrl+Down and Ctrl+Delete.
    TActions MakeActions(QWidget* aOwner, QWidget* aGrid);
    // A push button (object name aName) that triggers aAction and is
    // enabled with it.
    static QPushButton* Button(QWidget* aParent, const char* aName, QAction* aAction);

private:
    // The focused row when the lines may change; -1 otherwise.
    int EditableRow() const;

    TGrid fGrid;
};
