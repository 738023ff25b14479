#include "kvuiColumnCursor.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

TkvColumnCursor::TkvColumnCursor(QAbstractItemView* aView, int aColumn, const QCursor& aCursor)
    : QObject(aView), fView(aView), fViewport(aView->viewport()), fColumn(aColumn), fCursor(aCursor)
{
    fView->viewport()->setMouseTracking(true);
    fView->viewport()->installEventFilter(this);
    fView->installEventFilter(this);
}

bool TkvColumnCursor::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    QWidget* viewport = fViewport.data();
    if (!viewport)
        return QObject::eventFilter(aWatched, aEvent);
    switch (aEvent->type()) {
    case QEvent::MouseMove:
        if (aWatched == viewport) {
            const QPoint at = static_cast<QMouseEvent*>(aEvent)->position().toPoint();
            if (fView->hasFocus() && fView->indexAt(at).column() == fColumn)
                viewport->setCursor(fCursor);
            else
                viewport->unsetCursor();
        }
        break;
    case QEvent::Leave:
    case QEvent::FocusOut:
        viewport->unsetCursor();
        break;
    default:
        break;
    }
    return QObject::eventFilter(aWatched, aEvent);
}

QCursor kvCheckMarkCursor()
{
    QPixmap mark(32, 32);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(4, 16);
    path.lineTo(12, 26);
    path.lineTo(28, 5);
    // A white edge keeps the mark visible on dark cells.
    painter.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.end();
    return QCursor(mark, 12, 26);
}
