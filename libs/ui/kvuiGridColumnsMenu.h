#pragma once

// The menu of a grid's header with which the user hides and shows the
// columns the window offers: one entry per offered column, in the grid's
// order, named by the column's caption (a picture column without one by its
// header's hint), checked while the column is shown, its data the column's
// key. The last offered column in sight cannot be hidden, so the user never
// leaves a grid without columns. It opens where the user right-clicks the
// header, unless it has no entry the user can click (a grid that offers one
// column only).

#include <QMenu>
#include <QStringList>

class QHeaderView;

class TkvGridColumnsMenu : public QMenu
{
    Q_OBJECT
public:
    // aOffered: the columns by their keys (TkvGridLayoutState::ColumnKey).
    // The menu belongs to the header and takes over its context menu.
    TkvGridColumnsMenu(QHeaderView* aHeader, const QStringList& aOffered);

signals:
    // The user hid or showed a column.
    void ColumnsShownChanged();

private:
    void Fill();

    QHeaderView* fHeader;
    QStringList fOffered;
};
