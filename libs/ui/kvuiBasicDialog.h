#pragma once

// Modal input dialogs: opened with Execute or GoModal only, at most
// 700 x 500 pixels.

#include "kvuiBasicChildForm.h"

class TBasicDialog : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TBasicDialog(QWidget* aParent = nullptr);

    // Modal and centred; true when the dialog ended with OK.
    virtual bool Execute();
    // Raises an error: dialogs are never modeless.
    void GoModeless(TPosition aPosition, bool aAsMDIChild) override;
};
