#pragma once

// The notice shown once per login to a checked-out copy of the database:
// what such a copy is for and what it cannot do.

#include "kvuiBasicChildForm.h"

class QPushButton;

class TCheckedOutCopyNoticeForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TCheckedOutCopyNoticeForm(QWidget* aParent = nullptr);

    // The six things a checked-out copy cannot do, as the notice lists them.
    static QStringList Restrictions();

private:
    QPushButton* btnOK;
};
