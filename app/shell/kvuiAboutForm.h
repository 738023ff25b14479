#pragma once

// "About Quillary": which build runs, and on request which database the
// program is connected to. Shift and Ctrl held as it opens show the
// alternative picture.

#include "kvuiBasicChildForm.h"

class QLabel;
class QPushButton;

class TAboutForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* aParent = nullptr);

    // The text "Connection Details" shows.
    static QString ConnectionDetails();
    void RzButton1Click();

protected:
    void FormShow() override;

private:
    QLabel* Image;
    QLabel* Image1;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QPushButton* btnOK;
    QPushButton* RzButton1;
};
