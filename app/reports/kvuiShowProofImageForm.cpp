#include "kvuiShowProofImageForm.h"

#include "kvHelpContextIDs.h"
#include "qlboProofImage.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

TShowProofImageForm::TShowProofImageForm(QWidget* aParent)
    : TBasicDialog(aParent)
{
    setWindowTitle(tr("Image Preview"));
    SetHelpContext(kvHelpContextIDs::HC_GENERAL);
    Image = new QLabel(MainPanel());
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumSize(200, 150);
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Image->setAccessibleName(tr("Proof image"));
    Image->installEventFilter(this);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->addWidget(Image);
    resize(480, 360);
}

void TShowProofImageForm::SetProofImage(TQLboProofImage* aProofImage)
{
    fPicture = QPixmap();
    if (aProofImage)
        fPicture.loadFromData(aProofImage->Image());
    if (aProofImage && !aProofImage->FileName().isEmpty())
        setWindowTitle(tr("Image Preview") + QStringLiteral(" - ") + aProofImage->FileName());
    Image->setText(fPicture.isNull() ? tr("This image cannot be shown.") : QString());
    ShowScaled();
}

int TShowProofImageForm::GoModal(TQLboProofImage* aProofImage)
{
    SetProofImage(aProofImage);
    return TBasicDialog::GoModal(poScreenCenter, true);
}

bool TShowProofImageForm::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == Image && aEvent->type() == QEvent::Resize)
        ShowScaled();
    return TBasicDialog::eventFilter(aWatched, aEvent);
}

void TShowProofImageForm::ShowScaled()
{
    if (fPicture.isNull())
        return;
    Image->setPixmap(fPicture.scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
