#include "kvuiBasicDashboardForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TBasicDashboardForm::TBasicDashboardForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* caption = new QFrame(MainPanel());
    caption->setObjectName(QStringLiteral("CaptionPanel"));
    caption->setAutoFillBackground(true);
    QPalette navy = caption->palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    navy.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(navy);
    auto* captionLayout = new QHBoxLayout(caption);
    captionLayout->setContentsMargins(8, 6, 8, 6);
    lblTitle = new QLabel(caption);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont font = lblTitle->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    lblTitle->setFont(font);
    captionLayout->addWidget(lblTitle);
    captionLayout->addStretch(1);
    layout->addWidget(caption);
    fBody = new QWidget(MainPanel());
    fBody->setObjectName(QStringLiteral("Body"));
    layout->addWidget(fBody, 1);
}

QString TBasicDashboardForm::DoubleAmpersands(const QString& aText)
{
    QString text = aText;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}
