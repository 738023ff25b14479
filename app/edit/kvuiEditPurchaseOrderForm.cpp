#include "kvuiEditPurchaseOrderForm.h"

#include "MemTable.h"
#include "frmDocumentReports.h"
#include "kvDMSalesTaxFactory.h"
#include "kvError.h"
#include "kvLists.h"
#include "kvuiDateEdit.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiEditFinDocForm.h"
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
#include "qlboRecentDocuments.h"
#include "qlboSalesTax.h"
#include "qlboVendor.h"

#include <QApplication>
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
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QLabel* OrderMoneyLabel(const char* aName, QWidget* aParent)
{
    auto* label = new QLabel(aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    return label;
}

QPlainTextEdit* Memo(const char* aName, QWidget* aParent)
{
    auto* memo = new QPlainTextEdit(aParent);
    memo->setObjectName(QString::fromLatin1(aName));
    memo->setTabChangesFocus(true);
    return memo;
}

} // namespace

TEditPurchaseOrderForm::TEditPurchaseOrderForm(QWidget* aParent)
    : TBasicEditForm(aParent)
{
    SetHelpContext(1370);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboPurchaseOrder"));
    QWidget* panel = MainPanel();

    EJCaptionLabel = new QLabel(tr("Purchase Order"), panel);
    EJCaptionLabel->setObjectName(QStringLiteral("EJCaptionLabel"));
    QFont big = EJCaptionLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    EJCaptionLabel->setFont(big);

    const auto combo = [&](const char* aName) {
        auto* c = new TkvLookupCombo(panel);
        c->setObjectName(QString::fromLatin1(aName));
        c->setMinimumWidth(180);
        return c;
    };
    cbVendor = combo("cbVendor");
    TermsCombo = combo("TermsCombo");
    DiscountCombo = combo("DiscountCombo");
    StatusCombo = combo("StatusCombo");
    cbSalesTax = combo("cbSalesTax");
    NumberEdit = new QLineEdit(panel);
    NumberEdit->setObjectName(QStringLiteral("NumberEdit"));
    DateEdit = new TkvDateEdit(panel);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    AccountNumberEdit = new QLineEdit(panel);
    AccountNumberEdit->setObjectName(QStringLiteral("AccountNumberEdit"));

    auto* header = new QGridLayout;
    const auto caption = [&](const QString& aText, QWidget* aBuddy) {
        auto* l = new QLabel(aText, panel);
        l->setBuddy(aBuddy);
        return l;
    };
    const auto comboRow = [&](int aRow, int aColumn, const QString& aCaption, TkvLookupCombo* aCombo, int aButton,
                              const QString& aList) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QStringLiteral("ListEditButton%1").arg(aButton));
        button->setText(QStringLiteral("..."));
        button->setToolTip(tr("Edit list"));
        connect(button, &QToolButton::clicked, this, kvGuarded([this, aList] { BrowseList(aList); }));
        auto* row = new QHBoxLayout;
        row->addWidget(aCombo, 1);
        row->addWidget(button);
        header->addWidget(caption(aCaption, aCombo), aRow, aColumn);
        header->addLayout(row, aRow, aColumn + 1);
    };
    comboRow(0, 0, tr("Vendor:"), cbVendor, 1, QStringLiteral("Vendors"));
    comboRow(1, 0, tr("Terms:"), TermsCombo, 3, QStringLiteral("Terms"));
    comboRow(2, 0, tr("Discount:"), DiscountCombo, 4, QStringLiteral("Discounts"));
    comboRow(3, 0, tr("Status:"), StatusCombo, 5, QStringLiteral("JobStatusFlags"));
    header->addWidget(caption(tr("PO Number:"), NumberEdit), 0, 2);
    header->addWidget(NumberEdit, 0, 3);
    header->addWidget(caption(tr("Date:"), DateEdit), 1, 2);
    header->addWidget(DateEdit, 1, 3);
    header->addWidget(caption(tr("Your Account #:"), AccountNumberEdit), 2, 2);
    header->addWidget(AccountNumberEdit, 2, 3);
    comboRow(3, 2, tr("Sales Tax:"), cbSalesTax, 2, QStringLiteral("SalesTaxes"));
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);

    // The three addresses and the notes, side by side.
    auto* vendorBox = new QGroupBox(tr("Vendor Address"), panel);
    vendorBox->setObjectName(QStringLiteral("gbVendorAddress"));
    VendorAddressMemo = Memo("VendorAddressMemo", vendorBox);
    auto* vendorLayout = new QVBoxLayout(vendorBox);
    vendorLayout->addWidget(VendorAddressMemo);
    pcAddresses = new QTabWidget(panel);
    pcAddresses->setObjectName(QStringLiteral("pcAddresses"));
    BillToMemo = Memo("BillToMemo", nullptr);
    ShipToMemo = Memo("ShipToMemo", nullptr);
    pcAddresses->addTab(BillToMemo, tr("Bill To"));
    pcAddresses->addTab(ShipToMemo, tr("Ship To"));
    auto* notesBox = new QGroupBox(tr("Notes / Instructions:"), panel);
    notesBox->setObjectName(QStringLiteral("gbNotes"));
    NotesMemo = Memo("NotesMemo", notesBox);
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

    SubtotalLabel = OrderMoneyLabel("SubtotalLabel", panel);
    DiscountLabel = OrderMoneyLabel("DiscountLabel", panel);
    TaxLabel = OrderMoneyLabel("TaxLabel", panel);
    TotalLabel = OrderMoneyLabel("TotalLabel", panel);
    QFont bold = TotalLabel->font();
    bold.setBold(true);
    TotalLabel->setFont(bold);
    auto* totals = new QFormLayout;
    totals->setLabelAlignment(Qt::AlignRight);
    totals->addRow(tr("Subtotal:"), SubtotalLabel);
    totals->addRow(tr("Discount:"), DiscountLabel);
    totals->addRow(tr("Sales Tax:"), TaxLabel);
    totals->addRow(tr("Total:"), TotalLabel);

    SaveButton = new QPushButton(tr("Save"), panel);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setDefault(true);
    PrintButton = new QPushButton(tr("Print..."), panel);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    PrintButton->setAutoDefault(false);
    CloseButton = new QPushButton(tr("Close"), panel);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setAutoDefault(false);
    connect(SaveButton, &QPushButton::clicked, this, kvGuarded([this] { SaveButtonClick(); }));
    connect(PrintButton, &QPushButton::clicked, this, kvGuarded([this] { PrintButtonClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(CloseButton);
    buttons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(buttons);
    bottom->addStretch();
    bottom->addLayout(totals);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(EJCaptionLabel);
    layout->addLayout(header);
    layout->addLayout(texts);
    layout->addWidget(POLineItemFrame1, 1);
    layout->addLayout(bottom);

    // The vendor and the sales tax are applied by hand (the order takes the
    // vendor's address); the other look-ups are bound. Terms, discounts and
    // status flags are offered whether active or not.
    fVendorLookup = new TkvListLookup(this, cbVendor, QStringLiteral("Vendors"), false);
    fTermsLookup = new TkvListLookup(this, TermsCombo, QStringLiteral("Terms"), true);
    fDiscountLookup = new TkvListLookup(this, DiscountCombo, QStringLiteral("Discounts"), false);
    fStatusLookup = new TkvListLookup(this, StatusCombo, QStringLiteral("JobStatusFlags"), true);
    mtblSalesTaxes = new TkvMemTableModel(this);
    LoadSalesTaxes();
    connect(cbVendor, &TkvLookupCombo::KeyChanged, this, kvGuarded([this] { VendorChanged(); }));
    connect(cbSalesTax, &TkvLookupCombo::KeyChanged, this, kvGuarded([this] { SalesTaxChanged(); }));
    connect(cbSalesTax, &TkvLookupCombo::NotInList, this,
            kvGuarded([this](const QString& aText) { SalesTaxNotInList(aText); }));

    TkvObjectBinding* x = Exposer();
    x->Bind(NumberEdit, QStringLiteral("Number"));
    x->Bind(DateEdit, QStringLiteral("Date"));
    x->Bind(TermsCombo, QStringLiteral("Terms"));
    x->Bind(DiscountCombo, QStringLiteral("Discount"), TkvPostMode::AtOnce);
    x->Bind(StatusCombo, QStringLiteral("Status"), TkvPostMode::AtOnce);
    x->Bind(AccountNumberEdit, QStringLiteral("AccountNumber"));
    x->Bind(NotesMemo, QStringLiteral("Description"));
    x->Bind(VendorAddressMemo, QStringLiteral("VendorAddress"));
    x->Bind(BillToMemo, QStringLiteral("BillingAddress"));
    x->Bind(ShipToMemo, QStringLiteral("ShippingAddress"));
    const QString money = QString::fromLatin1(kvMoneyDisplayFormat);
    x->Bind(SubtotalLabel, QStringLiteral("Subtotal"), TkvPostMode::OnApply, money);
    x->Bind(DiscountLabel, QStringLiteral("DiscountAmount"), TkvPostMode::OnApply, money);
    x->Bind(TaxLabel, QStringLiteral("SalesTaxAmount"), TkvPostMode::OnApply, money);
    x->Bind(TotalLabel, QStringLiteral("Total"), TkvPostMode::OnApply, money);
    connect(x, &TkvObjectBinding::Changed, this, kvGuarded([this] { UpdateButtonStates(); }));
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
    TBasicEditForm::InitializeDefaults();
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
    EJCaptionLabel->setText(EJCaptionLabel->text() + tr(" - Archived"));
    Exposer()->SetReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{SaveButton, DiscountCombo, TermsCombo, pcAddresses,
                                                      VendorAddressMemo, BillToMemo, ShipToMemo, DateEdit, NumberEdit,
                                                      cbVendor})
        w->setEnabled(false);
    POLineItemFrame1->SetReadOnly(true);
}

void TEditPurchaseOrderForm::AfterShow()
{
    TBasicEditForm::AfterShow();
    TQLboPurchaseOrder* order = PurchaseOrder();
    if (!order)
        return;
    if (!order->IsPersistent()) {
        fPurchaseOrderIsNew = true;
        if (cbVendor->isEnabled())
            cbVendor->setFocus(Qt::OtherFocusReason);
    } else {
        POLineItemFrame1->Grid()->setFocus(Qt::OtherFocusReason);
        RememberOrder();
    }
}

void TEditPurchaseOrderForm::RememberOrder()
{
    TQLboPurchaseOrder* order = PurchaseOrder();
    const auto& remember = qlRememberRecentDocument();
    if (!order || !remember)
        return;
    const TQLboVendor* vendor = order->Vendor();
    remember(order->ClassName(), order->Id(), order->Number(), vendor ? vendor->UniqueListName() : QString(),
             order->Description());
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
    if (const auto& browser = TEditFinDocForm::ListBrowser())
        browser(aListName, !IsModeless());
    if (aListName == QLatin1String("SalesTaxes")) {
        LoadSalesTaxes();
        ShowSalesTax();
    }
}

bool TEditPurchaseOrderForm::SaveOrder()
{
    TQLboPurchaseOrder* order = PurchaseOrder();
    if (!order || Exposer()->ReadOnly())
        return false;
    if (!PostObject())
        return false;
    TBasicEditForm::SaveFormData();
    // Only a stored order goes on the recent documents, with the number
    // its store gave it.
    if (fPurchaseOrderIsNew) {
        fPurchaseOrderIsNew = false;
        RememberOrder();
    }
    ApplyFormCaption();
    UpdateButtonStates();
    return true;
}

void TEditPurchaseOrderForm::SaveFormData()
{
    SaveOrder();
}

void TEditPurchaseOrderForm::SaveButtonClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    SaveOrder();
}

void TEditPurchaseOrderForm::CloseButtonClick()
{
    done(mrCancel);
}

void TEditPurchaseOrderForm::CancelFormData()
{
    TBasicEditForm::CancelFormData();
    Exposer()->CancelChanges();
    POLineItemFrame1->Refresh();
    ShowSalesTax();
    UpdateButtonStates();
}

bool TEditPurchaseOrderForm::CloseQuery()
{
    if (!(FormDataHasChanged() || Exposer()->IsModified()) || Exposer()->ReadOnly())
        return true;
    const int answer = DialogService->MessageDlg(tr("Would you like to save before closing?"), mtConfirmation,
                                                 mbYes | mbNo | mbCancel);
    if (answer == mrYes)
        return SaveOrder();
    if (answer == mrNo) {
        CancelFormData();
        return true;
    }
    return false;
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

void TEditPurchaseOrderForm::FormDataChanged()
{
    TBasicEditForm::FormDataChanged();
    UpdateButtonStates();
}

void TEditPurchaseOrderForm::UpdateFormState()
{
    TBasicEditForm::UpdateFormState();
    UpdateButtonStates();
}

void TEditPurchaseOrderForm::UpdateButtonStates()
{
    const TQLboPurchaseOrder* order = PurchaseOrder();
    SaveButton->setEnabled(order && !Exposer()->ReadOnly() && (FormDataHasChanged() || Exposer()->IsModified()));
}

void kvuiEditPurchaseOrderFormRegister()
{
    kvRegisterEditForm<TEditPurchaseOrderForm>(QStringLiteral("TQLboPurchaseOrder"));
    kvRegisterEditForm<TEditPOLineItemForm>(QStringLiteral("TQLboPOLineItem"));
}
