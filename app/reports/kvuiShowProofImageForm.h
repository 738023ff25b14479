#pragma once

// "Image Preview": one proof image of a document, scaled to the window
// with its proportions kept and centred.

#include "kvuiBasicDialog.h"

#include <QPixmap>

class QLabel;
class TQLboProofImage;

class TShowProofImageForm : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TShowProofImageForm(QWidget* aParent = nullptr);

    // Shows the image and the window, modally; the modal result.
    int GoModal(TQLboProofImage* aProofImage);
    // Takes the image without showing the window.
    void SetProofImage(TQLboProofImage* aProofImage);
    const QPixmap& Picture() const { return fPicture; }

protected:
    // The picture follows the size the layout gives its control.
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void ShowScaled();

    QLabel* Image;
    QPixmap fPicture;
};
