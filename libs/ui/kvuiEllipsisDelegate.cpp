#include "kvuiEllipsisDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

constexpr int kButtonWidth = 22;

} // namespace

QRect TkvEllipsisDelegate::ButtonRect(const QRect& aCell)
{
    const int width = qMin(kButtonWidth, aCell.width());
    return QRect(aCell.right() - width + 1, aCell.top() + 1, width - 1, qMax(0, aCell.height() - 2));
}

void TkvEllipsisDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                                const QModelIndex& aIndex) const
{
    const QRect button = ButtonRect(aOption.rect);
    QStyleOptionViewItem text(aOption);
    text.rect.setRight(button.left() - 1);
    QStyledItemDelegate::paint(aPainter, text, aIndex);

    QStyleOptionButton face;
    face.rect = button;
    face.text = QStringLiteral("...");
    face.state = QStyle::State_Raised;
    if (aOption.state & QStyle::State_Enabled)
        face.state |= QStyle::State_Enabled;
    face.palette = aOption.palette;
    face.fontMetrics = aOption.fontMetrics;
    const QWidget* widget = aOption.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &face, aPainter, widget);
}

QSize TkvEllipsisDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const
{
    const QSize text = QStyledItemDelegate::sizeHint(aOption, aIndex);
    return QSize(text.width() + kButtonWidth, text.height());
}

bool TkvEllipsisDelegate::editorEvent(QEvent* aEvent, QAbstractItemModel* aModel, const QStyleOptionViewItem& aOption,
                                      const QModelIndex& aIndex)
{
    if (aEvent->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (mouse->button() == Qt::LeftButton && ButtonRect(aOption.rect).contains(mouse->position().toPoint())) {
            emit Clicked(aIndex);
            return true;
        }
    } else if (aEvent->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Space) {
            emit Clicked(aIndex);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(aEvent, aModel, aOption, aIndex);
}
