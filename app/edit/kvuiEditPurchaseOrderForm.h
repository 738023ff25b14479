#pragma once

// The purchase-order editor: the vendor (whose address and account number
// the order takes), number, date, terms, discount, status, sales tax, the
// shop's account number at the vendor, notes, the vendor's, bill-to and
// ship-to addresses, the order lines and the totals. Saving keeps the
// window open; a new order goes on the recent documents once it is stored.
// Closing with unsaved changes asks first. An archived order is shown
// read-only.

#include "kvuiBasicEditForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TkvDateEdit;
class TkvListLookup;
class TkvLookupCombo;
class TkvMemTableModel;
class TPOLineItemFrame;
class TQLboPurchaseOrder;

class TEditPurchaseOrderForm : public TBasicEditForm
{
    Q_OBJECT
public:
    explicit TEditPurchaseOrderForm(QWidget* aParent = nullptr);
    ~TEditPurchaseOrderForm() override;

    TQLboPurchaseOrder* PurchaseOrder() const;

    // Stores the order and keeps the window open; false (the reason shown,
    // the user's edits kept) when it was refused.
    bool SaveOrder();
    void SaveFormData() override;
    void CancelFormData() override;

    void SaveButtonClick();
    void CloseButtonClick();
    void PrintButtonClick();

    // Reads the sales taxes again, with "[No Tax]", keeping the choice.
    void LoadSalesTaxes();

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
    void AfterShow() override;
    void UpdateFormState() override;
    void FormDataChanged() override;
    bool CloseQuery() override;

private:
    void ApplyArchivedMode();
    void VendorChanged();
    void SalesTaxChanged();
    void SalesTaxNotInList(const QString& aText);
    void ShowSalesTax();
    void RememberOrder();
    void BrowseList(const QString& aListName);
    void UpdateButtonStates();

    bool fPurchaseOrderIsNew = false;
    bool fShowingTax = false;
    QLabel* EJCaptionLabel;
    TkvLookupCombo* cbVendor;
    QLineEdit* NumberEdit;
    TkvDateEdit* DateEdit;
    TkvLookupCombo* TermsCombo;
    TkvLookupCombo* DiscountCombo;
    TkvLookupCombo* StatusCombo;
    TkvLookupCombo* cbSalesTax;
    QLineEdit* AccountNumberEdit;
    QPlainTextEdit* NotesMemo;
    QPlainTextEdit* VendorAddressMemo;
    QTabWidget* pcAddresses;
    QPlainTextEdit* BillToMemo;
    QPlainTextEdit* ShipToMemo;
    QLabel* SubtotalLabel;
    QLabel* DiscountLabel;
    QLabel* TaxLabel;
    QLabel* TotalLabel;
    QPushButton* SaveButton;
    QPushButton* PrintButton;
    QPushButton* CloseButton;
    TPOLineItemFrame* POLineItemFrame1;
    TkvListLookup* fVendorLookup = nullptr;
    TkvListLookup* fTermsLookup = nullptr;
    TkvListLookup* fDiscountLookup = nullptr;
    TkvListLookup* fStatusLookup = nullptr;
    TkvMemTableModel* mtblSalesTaxes = nullptr;
};

void kvuiEditPurchaseOrderFormRegister();
