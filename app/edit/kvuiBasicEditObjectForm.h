#pragma once

// An editor with OK, Cancel and Help: OK applies the controls, asks the
// object whether it is valid (its messages otherwise, the window stays
// open) and stores it; Cancel puts the object back and closes. Enter is OK
// and Escape Cancel, modal or not. Content goes into ContentLayout; the
// buttons sit in ButtonLayout at the bottom, right-aligned.

#include "kvuiBasicEditForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

class TBasicEditObjectForm : public TBasicEditForm
{
    Q_OBJECT
public:
    explicit TBasicEditObjectForm(QWidget* aParent = nullptr);

    QPushButton* OKButton() const { return fOKButton; }
    QPushButton* CancelButton() const { return fCancelButton; }
    QPushButton* HelpButton() const { return fHelpButton; }

    // The button handlers, public so that code may press them as the user.
    virtual void OKButtonClick();
    virtual void CancelButtonClick();

protected:
    QVBoxLayout* ContentLayout() const { return fContent; }
    QHBoxLayout* ButtonLayout() const { return fButtons; }
    // Runs when a bound control changed a value.
    virtual void SourceDataChange() {}
    void FormShow() override;
    void keyPressEvent(QKeyEvent* aEvent) override;

    // OK's steps after the controls were applied: the object's validation,
    // then the store. False keeps the window open.
    bool ValidateAndPost();

private:
    QVBoxLayout* fContent;
    QHBoxLayout* fButtons;
    QPushButton* fOKButton;
    QPushButton* fCancelButton;
    QPushButton* fHelpButton;
};
