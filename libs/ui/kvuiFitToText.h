#pragma once

// Controls sized to the texts they show, at the user's font and in any
// language: a combo box as wide as its longest item, a grid's columns at
// least as wide as their captions. Fixed pixel widths cut translated or
// larger texts short.

class QComboBox;
class QHeaderView;
class QLineEdit;
class QStyleOptionViewItem;
class QTabWidget;
class QTableView;

// aCombo never narrower than its longest item, however the layout is pressed.
void kvFitComboToItems(QComboBox* aCombo);

// The width aHeader's section aLogical needs to show its whole caption
// (with the sort mark when the header shows one).
int kvHeaderCaptionWidth(const QHeaderView* aHeader, int aLogical);

// Widens every horizontal section narrower than its caption; wider ones are
// left as they are.
void kvFitColumnsToCaptions(QHeaderView* aHeader);
// The same, for a grid meant to show all its columns at once: when a section
// stretches to fill it, the grid is never narrower than every caption needs.
void kvFitGridToCaptions(QHeaderView* aHeader);

// The width a column of aGrid needs for its cells to show aText whole, on
// one line, at the grid's font and style.
int kvCellTextWidth(const QTableView* aGrid, const QString& aText);
// Widens the column to kvCellTextWidth of aText; a wider one stays so.
void kvFitColumnToCellText(QTableView* aGrid, int aColumn, const QString& aText);

// A column of amounts shows an eight-digit amount with its cents whole,
// negative and as the money format writes it at the user's locale
// ("(99,999,999.99)"); a larger amount is cut at its left, so that what
// shows of it still ends with its cents. The grid's delegate passes each
// cell of the column through kvAmountCellOption before drawing it.
void kvFitAmountColumn(QTableView* aGrid, int aColumn);
void kvAmountCellOption(QStyleOptionViewItem* aOption);

// aTabs never narrower than its whole bar: no tab caption cut short or
// scrolled out of sight.
void kvFitTabsToCaptions(QTabWidget* aTabs);

// Fields that hold a street address or an e-mail address never narrower
// than a long one needs at their font, so that the address shows whole
// rather than scrolled to its end.
void kvFitAddressField(QLineEdit* aEdit);
void kvFitEmailField(QLineEdit* aEdit);
