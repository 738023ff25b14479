#pragma once

// The purchase-order editor: the vendor (whose address and account number
// the order takes), number, date, terms, discount, status, sales tax, the
// shop's account number at the vendor, notes, the vendor's, bill-to and
// ship-to addresses, the order lines and the totals. Saving keeps the
// window open; a new order goes on the recent documents once it is stored.
// Closing with unsaved changes asks first. An archived order is shown
// read-only.

#include "kvuiBasicEditDocumentForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TkvListLookup;
class TkvLookupCombo;
class TkvMemTableModel;
class TPOLineItemFrame;
class TQLboPurchaseOrder;

class TEditPurchaseOrderForm : public TBasicEditDocumentForm
{
    Q_OBJECT
public:
    explicit TEditPurchaseOrderForm(QWidget* aParent = nullptr);
    ~TEditPurchaseOrderForm() override;

    TQLboPurchaseOrder* PurchaseOrder() const;

    // Stores the order and keeps the window open; false (the reason shown,
    // the user's edits kept) when it was refused.
    bool SaveOrder();
    void CancelFormData() override;

    void SaveButtonClick();
    void CloseButtonClick();
    void PrintButtonClick();

    // Reads the sales taxes again, with "[No Tax]", keeping the choice.
    void LoadSalesTaxes();

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
    QString SaveBeforeClosingQuestion() override;
    void DocumentStored() override;
    void FocusOnShow(bool aNew) override;
    void RememberDocument() override;
    // Reads the sales taxes again after their list was edited.
    void BrowseList(const QString& aListName) override;

private:
    void ApplyArchivedMode();
    void VendorChanged();
    void SalesTaxChanged();
    void SalesTaxNotInList(const QString& aText);
    void ShowSalesTax();

    bool fShowingTax = false;
    TkvLookupCombo* cbVendor;
    TkvLookupCombo* cbSalesTax;
    QLineEdit* AccountNumberEdit;
    QPlainTextEdit* NotesMemo;
    QPlainTextEdit* VendorAddressMemo;
    QTabWidget* pcAddresses;
    QPushButton* PrintButton;
    TPOLineItemFrame* POLineItemFrame1;
    TkvListLookup* fVendorLookup;
    TkvMemTableModel* mtblSalesTaxes;
};

void kvuiEditPurchaseOrderFormRegister();
