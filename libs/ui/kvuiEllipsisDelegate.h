#pragma once

// A grid cell with a small "..." button at its right edge, for a column
// whose value opens a window of its own. The cell's text is drawn beside
// the button; a click on the button, or the space bar on the cell, emits
// Clicked with the cell's index.

#include <QStyledItemDelegate>

class TkvEllipsisDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the button sits in a cell of that rectangle.
    static QRect ButtonRect(const QRect& aCell);

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override;

signals:
    void Clicked(const QModelIndex& aIndex);

protected:
    bool editorEvent(QEvent* aEvent, QAbstractItemModel* aModel, const QStyleOptionViewItem& aOption,
                     const QModelIndex& aIndex) override;
};
