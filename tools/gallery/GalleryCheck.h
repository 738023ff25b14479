#pragma once

// What the gallery checks in every window it renders, once the window is
// shown and laid out: each a sentence naming the window's control.
// - a control smaller than its minimum size (minimumSizeHint, or the height
//   its width needs), which cuts its content off;
// - a label whose text is wider (or, wrapped, taller) than the label, or
//   that its parent cuts off;
// - sibling controls that overlap;
// - a tab chain that leaves the visual order: each stop is to the right of
//   the one before in the same row, below it, or at the top of a column to
//   its right.
// Controls inside compound controls (a combo box's line edit, a view's
// scroll bars) are the compound control's business and are not checked.

#include <QStringList>

class QSize;
class QWidget;

QStringList kvGalleryLayoutProblems(QWidget* aWindow);

// What of a window's text the user cannot read, each a sentence:
// - a label without a buddy that shows a mnemonic's "&" ("&Name");
// - a list item or a grid's column heading that shows "&" so;
// - a combo box whose text is wider than its field ("Square F"), a grid
//   column header narrower than its caption (bold where the selection
//   covers its column, as the style draws it), a tab cut short or out of
//   sight.
QStringList kvGalleryCutTextProblems(QWidget* aWindow);

// A sentence when the window is larger than aScreen (a small laptop's
// 1366 x 768): part of it, its OK and Cancel perhaps, would be off the
// screen. Empty when it fits.
QString kvGalleryOversize(const QWidget* aWindow, const QSize& aScreen);

// A sentence when a window that opens inside the main window does not fit
// its workspace: the least size the window's content needs (aLeast) in the
// frame of its sub-window (aFrame more) is larger than aWorkspace, so part
// of it, the totals or the title bar's buttons perhaps, opens out of sight.
// Empty when it fits.
QString kvGalleryOversizeChild(const QString& aWindow, const QSize& aLeast, const QSize& aFrame,
                               const QSize& aWorkspace);

// The controls Tab visits in aWindow (or in one of its MDI child windows,
// each of which keeps Tab to itself), from where the window opens, found by
// pressing Tab as a user would.
QList<QWidget*> kvGalleryTabChain(QWidget* aWindow, QWidget* aScope);
