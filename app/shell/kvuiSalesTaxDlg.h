#pragma once

// "Sales Tax": a sales tax's name and percentage in one small dialog, as a
// new shop adds its taxes. The percentage is typed as a number, with or
// without "%" ("6.5%", "6.5"); OK stores the tax, and a name or number
// refused keeps the dialog open with everything typed.

#include "PersistentObject.h"
#include "kvuiBasicDialog.h"
#include "kvuiObjectBinding.h"

class QLineEdit;
class QPushButton;

class TSalesTaxDlg : public TBasicDialog
{
    Q_OBJECT
public:
    explicit TSalesTaxDlg(QWidget* aParent = nullptr);

    // Shows aSalesTax (a TQLboSalesTax); true when OK stored it.
    bool Edit(TPersistentObject* aSalesTax);
    void done(int aModalResult) override;

private:
    // Why the percentage typed is refused when it is blank or a number out
    // of 0..100; else empty (the binding reads and refuses the rest).
    QString PercentageFault() const;

    TkvObjectBinding fBinding;
    QLineEdit* edtName;
    QLineEdit* edtPercentage;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
