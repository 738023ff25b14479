#pragma once

// The layout of a grid that the user made: the order and widths of its
// columns and the column and direction it is sorted by, kept per window in
// the user's settings ("Form States\<window's section>", one value per grid
// named after the grid's object name) and restored when the window shows
// again. Columns are known by their fields (the header's
// TkvMemTableModel::FieldNameRole; a model that names none, by caption),
// so two columns captioned alike keep their own places, a column that a
// newer version adds keeps its place and width and one that it drops is
// forgotten. Layouts saved by caption before are still read. Which columns
// are hidden stays the window's own business.
//
// Follow() is all a window needs: it restores at once and saves whenever
// the user moves, widens or re-sorts a column.

#include <QString>

class QTableView;
class QTreeView;
class QHeaderView;

class TkvGridLayoutState
{
public:
    // The settings section of a window's grids: "Form States\" + aSection
    // (for a child window its FormStateSection()).
    static QString Section(const QString& aFormSection);

    static void Save(const QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection);
    // False when nothing was saved for the grid.
    static bool Restore(QHeaderView* aHeader, const QString& aGridName, const QString& aFormSection);

    // The column a grid groups its rows by (its name; empty: no grouping),
    // kept beside the grid's layout.
    static void SaveGroupColumn(const QString& aGridName, const QString& aFormSection, const QString& aColumn);
    static QString RestoreGroupColumn(const QString& aGridName, const QString& aFormSection);

    // Restores the view's layout now and saves it on every change the user
    // makes (moved or resized column, new sort). The view's object name
    // names its value; the view must be sortable for the sort to be kept.
    static void Follow(QTableView* aView, const QString& aFormSection);
    static void Follow(QTreeView* aView, const QString& aFormSection);

    // The saved text of a header (for tests): "field|visual|width;..." and
    // the sort column's field with its direction.
    static QString Encode(const QHeaderView* aHeader);
    static void Decode(QHeaderView* aHeader, const QString& aText);
    // The same text with captions in place of fields, as saved before.
    static void DecodeByCaption(QHeaderView* aHeader, const QString& aText);
};
