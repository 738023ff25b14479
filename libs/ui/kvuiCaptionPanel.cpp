#include "kvuiCaptionPanel.h"

#include <QHBoxLayout>
#include <QLabel>

TkvCaptionPanel::TkvCaptionPanel(QWidget* aParent, const char* aLabelName, const QString& aCaption,
                                 const QColor& aBackground)
    : QFrame(aParent)
{
    setObjectName(QStringLiteral("CaptionPanel"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, aBackground);
    colours.setColor(QPalette::WindowText, aBackground.lightness() < 128 ? Qt::white : Qt::black);
    setPalette(colours);
    fCaption = new QLabel(aCaption, this);
    fCaption->setObjectName(QString::fromLatin1(aLabelName));
    QFont large = fCaption->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.5);
    fCaption->setFont(large);
    fRow = new QHBoxLayout(this);
    fRow->setContentsMargins(10, 6, 10, 6);
    fRow->addWidget(fCaption, 1);
}
