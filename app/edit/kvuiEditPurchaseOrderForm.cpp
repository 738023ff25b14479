#include "kvuiEditPurchaseOrderForm.h"

#include "MemTable.h"
#include "Notepad.h"
#include "frmDocumentReports.h"
#include "kvDMSalesTaxFactory.h"
#include "kvError.h"
#include "kvHelpContextIDs.h"
#include "kvLists.h"
#include "kvuiDateEdit.h"
#include "kvuiDisplayFormats.h"
#include "kvuiEditFormFactory.h"
#include "kvuiEditPOLineItemForm.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiListObjectNotInListDialog.h"
#include "kvuiLookupCombo.h"
#include "kvuiMemTableModel.h"
#include "kvuiObjectBinding.h"
#include "loPOLineItemFrame.h"
#include "qlboPurchaseOrder.h"
#include "qlboSalesTax.h"
#include "qlboVendor.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

TEditPurchaseOrderForm::TEditPurchaseOrderForm(QWidget* aParent)
    : TBasicEditDocumentForm(QStringLiteral("TQLboPurchaseOrder"), "cbVendor", aParent)
{
    SetHelpContext(kvHelpContextIDs::HC_PURCHASE_ORDER);
    Notepad->SetPadStyle(psPurchaseOrder);
    QWidget* panel = MainPanel();
    EJCaptionLabel->setText(tr("Purchase Order"));
    cbVendor = PartyCombo;
    cbSalesTax = LookupCombo("cbSalesTax");
    AccountNumberEdit = new QLineEdit(panel);
    AccountNumberEdit->setObjectName(QStringLiteral("AccountNumberEdit"));

    QGridLayout* header = HeaderGrid(tr("PO Number:"), tr("Your Account #:"), AccountNumberEdit);
    AddComboRow(header, 0, 0, tr("Vendor:"), cbVendor, 1, QStringLiteral("Vendors"));
    AddComboRow(header, 1, 0, tr("Terms:"), TermsCombo, 3, QStringLiteral("Terms"));
    AddComboRow(header, 2, 0, tr("Discount:"), DiscountCombo, 4, QStringLiteral("Discounts"));
    AddComboRow(header, 3, 0, tr("Status:"), StatusCombo, 5, QStringLiteral("JobStatusFlags"));
    AddComboRow(header, 3, 2, tr("Sales Tax:"), cbSalesTax, 2, QStringLiteral("SalesTaxes"));

    // The three addresses and the notes, side by side.
    auto* vendorBox = new QGroupBox(tr("Vendor Address"), panel);
    vendorBox->setObjectName(QStringLiteral("gbVendorAddress"));
    VendorAddressMemo = Memo("VendorAddressMemo");
    auto* vendorLayout = new QVBoxLayout(vendorBox);
    vendorLayout->addWidget(VendorAddressMemo);
    pcAddresses = new QTabWidget(panel);
    pcAddresses->setObjectName(QStringLiteral("pcAddresses"));
    pcAddresses->addTab(BillToMemo, tr("Bill To"));
    pcAddresses->addTab(ShipToMemo, tr("Ship To"));
    auto* notesBox = new QGroupBox(tr("Notes / Instructions:"), panel);
    notesBox->setObjectName(QStringLiteral("gbNotes"));
    NotesMemo = Memo("NotesMemo");
    NotesMemo->setAccessibleName(tr("Notes / Instructions"));
    auto* notesLayout = new QVBoxLayout(notesBox);
    notesLayout->addWidget(NotesMemo);
    auto* texts = new QHBoxLayout;
    texts->addWidget(vendorBox, 1);
    texts->addWidget(pcAddresses, 1);
    texts->addWidget(notesBox, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{vendorBox, pcAddresses, notesBox}) {
        w->setMinimumHeight(120);
        w->setMaximumHeight(150);
    }

    POLineItemFrame1 = new TPOLineItemFrame(panel);
    POLineItemFrame1->setObjectName(QStringLiteral("POLineItemFrame1"));

    auto* totals = new QFormLayout;
    totals->setLabelAlignment(Qt::AlignRight);
    totals->addRow(tr("Subtotal:"), SubtotalLabel);
    totals->addRow(tr("Discount:"), DiscountLabel);
    totals->addRow(tr("Sales Tax:"), TaxLabel);
    totals->addRow(tr("Total:"), TotalLabel);

    SaveButton->setText(tr("Save"));
    PrintButton = new QPushButton(tr("Print..."), panel);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    PrintButton->setAutoDefault(false);
    CloseButton->setText(tr("Close"));
    CloseButton->setAutoDefault(false);
    connect(PrintButton, &QPushButton::clicked, this, kvGuarded([this] { PrintButtonClick(); }));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(CloseButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(EJCaptionLabel);
    layout->addLayout(header);
    layout->addLayout(texts);
    layout->addWidget(POLineItemFrame1, 1);
    layout->addLayout(BottomRow(buttons, totals));

    // The vendor and the sales tax are applied by hand (the order takes the
    // vendor's address); the other look-ups are bound. Terms, discounts and
    // status flags are offered whether active or not.
    fVendorLookup = new TkvListLookup(this, cbVendor, QStringLiteral("Vendors"), false);
    mtblSalesTaxes = new TkvMemTableModel(this);
    LoadSalesTaxes();
    connect(cbVendor, &TkvLookupCombo::KeyChanged, this, kvGuarded([this] { VendorChanged(); }));
    connect(cbSalesTax, &TkvLookupCombo::KeyChanged, this, kvGuarded([this] { SalesTaxChanged(); }));
    // The sales taxes stored as the list opens, also those added, renamed or
    // removed meanwhile elsewhere.
    cbSalesTax->SetBeforePopup(kvGuarded([this] {
        const bool noTax = cbSalesTax->Key().isEmpty()
                           && cbSalesTax->currentText() == TDMSalesTaxFactory::NoTaxCaption;
        LoadSalesTaxes();
        if (noTax)
            ShowSalesTax();
    }));
    connect(cbSalesTax, &TkvLookupCombo::NotInList, this,
            kvGuarded([this](const QString& aText) { SalesTaxNotInList(aText); }));

    TkvObjectBinding* x = Exposer();
    x->Bind(TermsCombo, QStringLiteral("Terms"));
    x->Bind(AccountNumberEdit, QStringLiteral("AccountNumber"));
    x->Bind(NotesMemo, QStringLiteral("Description"));
    x->Bind(VendorAddressMemo, QStringLiteral("VendorAddress"));
    x->Bind(BillToMemo, QStringLiteral("BillingAddress"));
    x->Bind(ShipToMemo, QStringLiteral("ShippingAddress"));
    x->Bind(DiscountLabel, QStringLiteral("DiscountAmount"), TkvPostMode::OnApply,
            QString::fromLatin1(kvCentsDisplayFormat));
    connect(POLineItemFrame1, &TPOLineItemFrame::LinesChanged, this, kvGuarded([this] { UpdateButtonStates(); }));
    SetDesignSize(820, 620);
}

TEditPurchaseOrderForm::~TEditPurchaseOrderForm() = default;

TQLboPurchaseOrder* TEditPurchaseOrderForm::PurchaseOrder() const
{
    return dynamic_cast<TQLboPurchaseOrder*>(eObject());
}

QString TEditPurchaseOrderForm::GetFormCaption()
{
    return tr("Purchase Order");
}

void TEditPurchaseOrderForm::InitializeDefaults()
{
    TBasicEditDocumentForm::InitializeDefaults();
    TQLboPurchaseOrder* order = PurchaseOrder();
    if (!order)
        return;
    POLineItemFrame1->Initialize(order);
    // Active vendors, and the order's own whatever it is now.
    if (TkvCachedList* vendors = fVendorLookup->List()) {
        vendors->Refresh(false, 45);
        const QString own = order->Vendor() ? order->Vendor()->Id() : QString();
        fVendorLookup->SetFilter([vendors, own](const QString& aId) {
            return aId == own || vendors->CachedValue(aId, QStringLiteral("Active")).toBool();
        });
        cbVendor->SetKey(own);
    }
    ShowSalesTax();
    if (order->Archived())
        ApplyArchivedMode();
    // What the order was given before it was shown is no edit of the user's.
    order->SetChanged(false);
    Exposer()->RefreshControls();
    UpdateButtonStates();
}

void TEditPurchaseOrderForm::ApplyArchivedMode()
{
    ShowArchived();
    for (QWidget* w : std::initializer_list<QWidget*>{SaveButton, DiscountCombo, TermsCombo, pcAddresses,
                                                      VendorAddressMemo, BillToMemo, ShipToMemo, DateEdit, NumberEdit,
                                                      cbVendor})
        w->setEnabled(false);
    POLineItemFrame1->SetReadOnly(true);
}

void TEditPurchaseOrderForm::FocusOnShow(bool aNew)
{
    if (!aNew)
        POLineItemFrame1->Grid()->setFocus(Qt::OtherFocusReason);
    else if (cbVendor->isEnabled())
        cbVendor->setFocus(Qt::OtherFocusReason);
}

void TEditPurchaseOrderForm::RememberDocument()
{
    if (const TQLboPurchaseOrder* order = PurchaseOrder()) {
        const TQLboVendor* vendor = order->Vendor();
        RememberRecent(order->Number(), vendor ? vendor->UniqueListName() : QString(), order->Description());
    }
}

void TEditPurchaseOrderForm::LoadSalesTaxes()
{
    MemTable taxes;
    if (DMSalesTaxFactory)
        DMSalesTaxFactory->LoadMemTableWithSalesTaxes(taxes, true);
    mtblSalesTaxes->SetTable(std::move(taxes));
    const QScopedValueRollback<bool> quiet(fShowingTax, true);
    cbSalesTax->SetList(mtblSalesTaxes, mtblSalesTaxes->ColumnIndex(QStringLiteral("UniqueListName")),
                        mtblSalesTaxes->ColumnIndex(QStringLiteral("ID")));
}

void TEditPurchaseOrderForm::ShowSalesTax()
{
    const TQLboPurchaseOrder* order = PurchaseOrder();
    const QScopedValueRollback<bool> quiet(fShowingTax, true);
    const TQLboSalesTax* tax = order ? order->SalesTax() : nullptr;
    if (tax && cbSalesTax->SetKey(tax->Id()))
        return;
    cbSalesTax->SetKey(QString());
    cbSalesTax->setCurrentIndex(cbSalesTax->FindName(TDMSalesTaxFactory::NoTaxCaption));
}

void TEditPurchaseOrderForm::VendorChanged()
{
    TQLboPurchaseOrder* order = PurchaseOrder();
    if (!order || Initializing() || Exposer()->ReadOnly())
        return;
    const QString key = cbVendor->Key();
    TObjectRef<TQLboListMember> member;
    if (!key.isEmpty())
        member = fVendorLookup->List()->RetrieveListMemberByID(key);
    // The order fills in the vendor's address and account number itself.
    order->SetVendor(dynamic_cast<TQLboVendor*>(member.Get()));
    order->Recalculate();
    UpdateButtonStates();
}

void TEditPurchaseOrderForm::SalesTaxChanged()
{
    TQLboPurchaseOrder* order = PurchaseOrder();
    if (!order || fShowingTax || Initializing())
        return;
    if (Exposer()->ReadOnly()) {
        ShowSalesTax();
        return;
    }
    const QString key = cbSalesTax->Key();
    TObjectRef<TPersistentObject> tax;
    if (!key.isEmpty())
        tax = TPersistentObject::Retrieve(QStringLiteral("TQLboSalesTax"), key);
    order->SetSalesTax(dynamic_cast<TQLboSalesTax*>(tax.Get()));
    order->Recalculate();
    ShowSalesTax();
    UpdateButtonStates();
}

void TEditPurchaseOrderForm::SalesTaxNotInList(const QString& aText)
{
    int result = mrCancel;
    {
        TListObjectNotInListDialog dialog;
        result = dialog.GoModal(aText, QStringLiteral("SalesTaxes"), false);
    }
    if (result == mrOk) {
        LoadSalesTaxes();
        const int row = cbSalesTax->FindName(aText);
        if (row >= 0) {
            cbSalesTax->SetKey(mtblSalesTaxes->Value(row, mtblSalesTaxes->ColumnIndex(QStringLiteral("ID"))).toString());
            return;
        }
    }
    ShowSalesTax();
    cbSalesTax->hidePopup();
    cbSalesTax->setFocus(Qt::OtherFocusReason);
    throw EkvSilentAbort();
}

void TEditPurchaseOrderForm::BrowseList(const QString& aListName)
{
    TBasicEditDocumentForm::BrowseList(aListName);
    if (aListName == QLatin1String("SalesTaxes")) {
        LoadSalesTaxes();
        ShowSalesTax();
    }
}

bool TEditPurchaseOrderForm::SaveOrder()
{
    return SaveDocument();
}

void TEditPurchaseOrderForm::DocumentStored()
{
    // Only a stored order goes on the recent documents, with the number
    // its store gave it.
    if (DocumentIsNew()) {
        SetDocumentIsNew(false);
        RememberDocument();
    }
}

void TEditPurchaseOrderForm::SaveButtonClick()
{
    SaveWithWaitCursor();
}

void TEditPurchaseOrderForm::CloseButtonClick()
{
    done(mrCancel);
}

void TEditPurchaseOrderForm::CancelFormData()
{
    TBasicEditDocumentForm::CancelFormData();
    Exposer()->CancelChanges();
    POLineItemFrame1->Refresh();
    ShowSalesTax();
    UpdateButtonStates();
}

QString TEditPurchaseOrderForm::SaveBeforeClosingQuestion()
{
    return tr("Would you like to save before closing?");
}

void TEditPurchaseOrderForm::PrintButtonClick()
{
    TQLboPurchaseOrder* order = PurchaseOrder();
    if (!order)
        return;
    // Any edit waiting in a field reaches the order before it prints.
    if (!Exposer()->ReadOnly() && !ApplyEdits())
        return;
    std::unique_ptr<TPurchaseOrderReportForm> form(new TPurchaseOrderReportForm(this));
    Exposer()->SuspendControls();
    const auto resume = qScopeGuard([this] { Exposer()->ResumeControls(); });
    form->Created();
    form->GoModal(order);
}

void kvuiEditPurchaseOrderFormRegister()
{
    kvRegisterEditForm<TEditPurchaseOrderForm>(QStringLiteral("TQLboPurchaseOrder"));
    kvRegisterEditForm<TEditPOLineItemForm>(QStringLiteral("TQLboPOLineItem"));
}
