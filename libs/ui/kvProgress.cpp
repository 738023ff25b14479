#include "kvProgress.h"

#include "ShadeLine.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TProgressDialog* ProgressDialog = nullptr;

TProgressDialog::TProgressDialog(QWidget* aParent)
    : QDialog(aParent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(tr("Progress"));
    setFixedWidth(411);

    QPalette background = palette();
    QLinearGradient gradient(0, 0, 0, 45);
    gradient.setColorAt(0, background.color(QPalette::Base));
    gradient.setColorAt(1, background.color(QPalette::Window));
    background.setBrush(QPalette::Window, gradient);
    setPalette(background);
    setAutoFillBackground(true);

    ShadeLine1 = new TShadeLine(this);
    ShadeLine1->setObjectName(QStringLiteral("ShadeLine1"));
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setAttribute(Qt::WA_TranslucentBackground);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setAccessibleName(tr("Progress"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    CancelButton = new QPushButton(tr("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("btnCancel"));
    CancelButton->setAutoDefault(false);
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, &TProgressDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->setSpacing(3);
    layout->addWidget(ProgressLabel);
    layout->addWidget(ProgressBar);
    layout->addWidget(CancelButton, 0, Qt::AlignRight);
    FitHeight();
}

void TProgressDialog::FitHeight()
{
    // 45 pixels high, or as high as the caption, the bar and the button
    // shown need in the user's font.
    layout()->activate();
    setFixedHeight(qMax(45, sizeHint().height()));
}

void TProgressDialog::SetCancellable(bool aCancellable)
{
    CancelButton->setVisible(aCancellable);
    FitHeight();
}

bool TProgressDialog::Cancellable() const
{
    return !CancelButton->isHidden();
}

void TProgressDialog::reject()
{
    // Escape or Cancel asks the work to stop; the window itself is its
    // caller's to hide, and without Cancel there is nothing to stop.
    if (Cancellable())
        fCancelled = true;
}

QString TProgressDialog::Caption() const
{
    return ProgressLabel->text();
}

int TProgressDialog::Position() const
{
    return ProgressBar->value();
}

void TProgressDialog::SetPosition(int aPercentage)
{
    ProgressBar->setValue(std::clamp(aPercentage, ProgressBar->minimum(), ProgressBar->maximum()));
}

void TProgressDialog::Repaint()
{
    ProgressBar->repaint();
    ProgressLabel->repaint();
    QCoreApplication::processEvents();
}

void TProgressDialog::Reset(const QString& aCaption)
{
    fCancelled = false;
    ProgressLabel->setText(aCaption);
    SetPosition(0);
    Repaint();
}

void TProgressDialog::UpdateProgress(const QString& aNewCaption, int aPercentage)
{
    SetPosition(aPercentage);
    if (!aNewCaption.isEmpty())
        ProgressLabel->setText(aNewCaption);
    Repaint();
}

void TProgressDialog::Move(const QString& aNewCaption, int aPercentage)
{
    UpdateProgress(aNewCaption, Position() + aPercentage);
}

void kvProgressInitialize()
{
    if (!ProgressDialog && qobject_cast<QApplication*>(QCoreApplication::instance()))
        ProgressDialog = new TProgressDialog;
}

void kvProgressFinalize()
{
    delete ProgressDialog;
    ProgressDialog = nullptr;
}
