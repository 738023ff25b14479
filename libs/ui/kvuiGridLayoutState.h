#pragma once

// The layout of a grid that the user made: the order, widths and shown
// columns and the column and direction it is sorted by, kept per window in
// the user's settings ("Form States\<window's section>", one value per grid
// named after the grid's object name) and restored when the window shows
// again. Columns are known by their fields (the header's
// TkvMemTableModel::FieldNameRole; a model that names none, by caption),
// so two columns captioned alike keep their own places, a column that a
// newer version adds keeps its place and width and one that it drops is
// forgotten. Layouts saved by caption before are still read.
//
// Follow() is all a window needs: the user then drags the headers to move
// the columns and hides and shows the columns the window offers through
// the header's menu (TkvGridColumnsMenu); the layout is restored at once
// and saved whenever the user moves, widens, hides, shows or re-sorts a
// column. Whether a column the window does not offer is shown stays the
// window's own business.

#include <QList>
#include <QString>
#include <QStringList>

class QTableView;
class QTreeView;
class QHeaderView;

// What the user may arrange in a grid besides its widths and sort.
struct TkvGridArrangement
{
    // The columns (by field, see ColumnKey) the header's menu hides and
    // shows; whether they are shown is kept with the layout. Keys, columns
    // the window shows or hides by a command of its own and columns that
    // repeat another stay out.
    QStringList Offered;
    // The user drags the headers to move the columns; a grid whose columns
    // keep their places says false.
    bool Movable = true;
    // A section below "Form States" whose layout of the grid the grid starts
    // from while its own section holds none: where several windows kept one
    // layout of a grid before each kept its own. It is read, never written.
    QString FormerSection = {};
};

class TkvGridLayoutState
{
public:
    // The settings section of a window's grids: "Form States\" + aSection
    // (for a child window its FormStateSection()).
    static QString Section(const QString& aFormSection);

    // What a saved layout knows a column by: its field, else its caption.
    static QString ColumnKey(const QHeaderView* aHeader, int aLogical);
    // The columns (logical indexes) of those keys, in the grid's order.
    static QList<int> ColumnsInOrder(const QHeaderView* aHeader, const QStringList& aKeys);

    static void Save(const QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection);

    // The column a grid groups its rows by (its name; empty: no grouping),
    // kept beside the grid's layout.
    // Restoring reads aFormerSection's while aFormSection holds none (see
    // TkvGridArrangement::FormerSection).
    static void SaveGroupColumn(const QString& aGridName, const QString& aFormSection, const QString& aColumn);
    static QString RestoreGroupColumn(const QString& aGridName, const QString& aFormSection,
                                      const QString& aFormerSection = QString());

    // Lets the user arrange the view's columns as aArrangement allows,
    // restores the view's layout now and saves it on every change the user
    // makes (moved, resized, hidden or shown column, new sort). The view's
    // object name names its value; the view must be sortable for the sort
    // to be kept.
    static void Follow(QTableView* aView, const QString& aFormSection, const TkvGridArrangement& aArrangement);
    static void Follow(QTreeView* aView, const QString& aFormSection, const TkvGridArrangement& aArrangement);

    // The saved text of a header (for tests): "field|visual|width;..." (a
    // hidden column has the width 0) and the sort column's field with its
    // direction. Decoding shows or hides only the columns in aOffered.
    static QString Encode(const QHeaderView* aHeader);
    static void Decode(QHeaderView* aHeader, const QString& aText, const QStringList& aOffered = {});
    // The same text with captions in place of fields, as saved before.
    static void DecodeByCaption(QHeaderView* aHeader, const QString& aText);
};
