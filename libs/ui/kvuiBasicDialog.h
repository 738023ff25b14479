#pragma once

// Modal input dialogs: opened with Execute or GoModal only, at most
// 700 x 500 pixels.

#include "kvuiBasicChildForm.h"

class QPushButton;

class TBasicDialog : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TBasicDialog(QWidget* aParent = nullptr);

    // Modal and centred; true when the dialog ended with OK.
    virtual bool Execute();
    // Raises an error: dialogs are never modeless.
    void GoModeless(TPosition aPosition, bool aAsMDIChild) override;

protected:
    // A push button with its component name, so tests find it by name.
    static QPushButton* NewButton(const QString& aName, const QString& aText, QWidget* aParent);
};
