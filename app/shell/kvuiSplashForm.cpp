#include "kvuiSplashForm.h"

#include "kvConst.h"
#include "kvEvents.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TSplashForm::TSplashForm(QWidget* aParent)
    : QWidget(aParent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(358, 216);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addStretch(3);
    fStatusLabel = new QLabel(this);
    fStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    fStatusLabel->setAlignment(Qt::AlignCenter);
    QFont status = fStatusLabel->font();
    status.setPixelSize(13);
    fStatusLabel->setFont(status);
    fStatusLabel->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    column->addWidget(fStatusLabel);
    column->addStretch(1);
    fCopyrightLabel = new QLabel(tr("Copyright \u00A9 %s The Quillary developers"), this);
    fCopyrightLabel->setObjectName(QStringLiteral("CopyrightLabel"));
    fCopyrightLabel->setAlignment(Qt::AlignCenter);
    fCopyrightLabel->setWordWrap(true);
    fCopyrightLabel->setStyleSheet(QStringLiteral("color: #202020; background: transparent;"));
    column->addWidget(fCopyrightLabel);
    fEventObserver = std::make_unique<TkvEventObserver>([this](const TkvEvent& aEvent) { ObserveEvent(aEvent); });
}

TSplashForm::~TSplashForm() = default;

void TSplashForm::ObserveEvent(const TkvEvent& aEvent)
{
    if (aEvent.Code() == kvecSystemInitialized)
        close();
}

void TSplashForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0xdf, 0xec, 0xf8));
    sky.setColorAt(1, QColor(0xff, 0xff, 0xff));
    painter.fillRect(rect(), sky);
    painter.setPen(QColor(0x1d, 0x4f, 0x91));
    QFont title = font();
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 24, width(), 70), Qt::AlignCenter, QStringLiteral("Quillary"));
    painter.setPen(QPen(QColor(0x1d, 0x4f, 0x91), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

TSplashForm* ShowSplash()
{
    auto* splash = new TSplashForm;
    splash->CopyrightLabel()->setText(
        splash->CopyrightLabel()->text().replace(QStringLiteral("%s"), QDate::currentDate().toString(QStringLiteral("yyyy"))));
    QApplication::processEvents();
    splash->StatusLabel()->setText(QStringLiteral("Quillary ") + VERSION_STRING);
    if (QScreen* screen = QApplication::primaryScreen())
        splash->move(screen->availableGeometry().center() - splash->rect().center());
    splash->show();
    QApplication::processEvents();
    return splash;
}
