#include "kvuiProgramBadge.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

QPixmap kvProgramBadge(const QColor& aColor)
{
    QPixmap picture(153, 153);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(aColor);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(6, 6, 141, 141));
    painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    QPainterPath quill;
    quill.moveTo(44, 112);
    quill.cubicTo(62, 84, 86, 58, 112, 40);
    painter.drawPath(quill);
    QFont font = painter.font();
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 86, 153, 50), Qt::AlignCenter, QStringLiteral("Q"));
    return picture;
}
