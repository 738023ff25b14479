#pragma once

// A cursor of its own over one column of a grid: while the grid has the
// focus, the mouse shows it over that column's cells and the default cursor
// elsewhere and once it leaves the grid. The line grid shows the check-mark
// cursor over the tax column, whose cells a click ticks.

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAbstractItemView;

class TkvColumnCursor : public QObject
{
public:
    // Watches aView's cells; owned by the view.
    TkvColumnCursor(QAbstractItemView* aView, int aColumn, const QCursor& aCursor);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QAbstractItemView* fView;
    // Kept apart: the view sends events while it is being destroyed, when
    // it is no longer an item view.
    QPointer<QWidget> fViewport;
    int fColumn;
    QCursor fCursor;
};

// A check mark, its hot spot at the mark's lowest point.
QCursor kvCheckMarkCursor();
