#include "kvuiEditPOLineItemForm.h"

#include "Broker.h"
#include "MemTable.h"
#include "kvError.h"
#include "kvHelpContextIDs.h"
#include "kvSQLTunnelNexus.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiLookupCombo.h"
#include "kvuiGuard.h"
#include "kvuiMemTableModel.h"
#include "kvuiObjectBinding.h"
#include "loPOLineItemFrame.h"
#include "qlboMaterialItem.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboVendor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>

namespace {

// The items of one vendor in the six item tables, each SELECT with its own
// parameter: Id, Class, VendorID, UniqueListName, ListID, Cost, PartNumber;
// ordered by name.
QString VendorItemsQueryText()
{
    QStringList selects;
    int n = 0;
    for (const char* table : {"PartItems", "LiquidItems", "Garment", "OneDimensionalItems", "TwoDimensionalItems",
                              "ThreeDimensionalItems"})
        selects << QStringLiteral("SELECT Id,Class,VendorID,UniqueListName,ListID,Cost,PartNumber FROM %1 "
                                  "WHERE VendorID=:VendorID%2")
                       .arg(QString::fromLatin1(table))
                       .arg(++n);
    return QStringLiteral("SELECT * FROM (%1) VendorItems ORDER BY UniqueListName")
        .arg(selects.join(QStringLiteral(" UNION ")));
}

} // namespace

TEditPOLineItemForm::TEditPOLineItemForm(QWidget* aParent)
    : TBasicEditObjectForm(aParent)
{
    SetHelpContext(kvHelpContextIDs::HC_PO_LINE_ITEM);
    Exposer()->SetSubjectClass(QStringLiteral("TQLboPOLineItem"));
    lblItems = new QLabel(MainPanel());
    lblItems->setObjectName(QStringLiteral("lblItems"));
    cbItemList = new TkvLookupCombo(MainPanel());
    cbItemList->setObjectName(QStringLiteral("cbItemList"));
    cbItemList->setMinimumWidth(260);
    lblItems->setBuddy(cbItemList);
    mtblItems = new TkvMemTableModel(this);
    edQuantity = new QLineEdit(MainPanel());
    edQuantity->setObjectName(QStringLiteral("edQuantity"));
    edEach = new QLineEdit(MainPanel());
    edEach->setObjectName(QStringLiteral("edEach"));
    lblTotal = new QLabel(MainPanel());
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    edPartNumber = new QLineEdit(MainPanel());
    edPartNumber->setObjectName(QStringLiteral("edPartNumber"));
    DescriptionMemo = new QPlainTextEdit(MainPanel());
    DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
    DescriptionMemo->setTabChangesFocus(true);
    DescriptionMemo->setMinimumHeight(80);
    cbTaxable = new QCheckBox(tr("Taxable"), MainPanel());
    cbTaxable->setObjectName(QStringLiteral("cbTaxable"));

    ContentLayout()->addWidget(lblItems);
    ContentLayout()->addWidget(cbItemList);
    auto* form = new QFormLayout;
    form->addRow(tr("Quantity:"), edQuantity);
    form->addRow(tr("Each:"), edEach);
    form->addRow(tr("Total:"), lblTotal);
    form->addRow(tr("Part Number:"), edPartNumber);
    form->addRow(tr("Description:"), DescriptionMemo);
    form->addRow(QString(), cbTaxable);
    ContentLayout()->addLayout(form);

    const QString money = QString::fromLatin1(kvMoneyDisplayFormat);
    TkvObjectBinding* x = Exposer();
    x->Bind(edQuantity, QStringLiteral("Quantity"));
    x->Bind(edEach, QStringLiteral("Each"), TkvPostMode::OnApply, money);
    x->Bind(lblTotal, QStringLiteral("Total"), TkvPostMode::OnApply, money);
    x->Bind(edPartNumber, QStringLiteral("PartNumber"));
    x->Bind(DescriptionMemo, QStringLiteral("Description"));
    x->Bind(cbTaxable, QStringLiteral("Taxable"));
    connect(cbItemList, &TkvLookupCombo::KeyChanged, this,
            kvGuarded([this] { cbItemListPropertiesEditValueChanged(); }));
    // A name that is no item of the vendor's is put back.
    connect(cbItemList, &TkvLookupCombo::NotInList, this, [this] { cbItemList->Revert(); });
    SetDesignSize(420, 360);
}

TQLboPOLineItem* TEditPOLineItemForm::LineItem() const
{
    return dynamic_cast<TQLboPOLineItem*>(eObject());
}

QString TEditPOLineItemForm::GetFormCaption()
{
    return tr("Purchase Order Line Item");
}

void TEditPOLineItemForm::InitializeDefaults()
{
    TBasicEditObjectForm::InitializeDefaults();
    const TQLboPOLineItem* line = LineItem();
    const auto* order = line ? dynamic_cast<const TQLboPurchaseOrder*>(line->Owner()) : nullptr;
    const TQLboVendor* vendor = order ? order->Vendor() : nullptr;
    MemTable items;
    for (const char* column : {"ID", "Class", "UniqueListName", "Cost", "PartNumber"})
        items.AddColumn(QString::fromLatin1(column));
    if (vendor && kvgSqlTunnel) {
        QVariantMap params;
        for (int n = 1; n <= 6; ++n)
            params.insert(QStringLiteral("VendorID%1").arg(n), vendor->Id());
        QSqlQuery q = kvgSqlTunnel->kvCreateQuery(VendorItemsQueryText(), params);
        while (q.next())
            items.AppendRow({q.value(0).toString(), q.value(1).toString(), q.value(3).toString(),
                             QVariant::fromValue(TBroker::ReadMoney(q.value(5))), q.value(6).toString()});
        q.finish();
    }
    mtblItems->SetTable(std::move(items));
    cbItemList->SetList(mtblItems, mtblItems->ColumnIndex(QStringLiteral("UniqueListName")),
                        mtblItems->ColumnIndex(QStringLiteral("ID")), mtblItems->ColumnIndex(QStringLiteral("Class")));
    if (vendor) {
        lblItems->setText(tr("Items Purchased From ") + vendor->UniqueListName());
        cbItemList->SetKey(line->ItemID());
    } else {
        lblItems->setText(tr("No items to display - select a vendor for PO first."));
        cbItemList->setEnabled(false);
    }
}

void TEditPOLineItemForm::cbItemListPropertiesEditValueChanged()
{
    TQLboPOLineItem* line = LineItem();
    const QString id = cbItemList->Key();
    if (!line || Initializing() || id.isEmpty() || Exposer()->ReadOnly())
        return;
    const auto stored = TPersistentObject::Retrieve(cbItemList->KeyClass(), id);
    const auto* item = dynamic_cast<const TQLboMaterialItem*>(stored.Get());
    if (!item)
        throw EkvError(tr("This item was deleted at another station since the window was opened."));
    // Checked before anything changes: the line's total must stay an amount.
    kvReadPOLineQuantity(QString::number(line->Quantity()), item->Cost());
    TQLboRecalculationBatch batch;
    line->SetDescription(item->UniqueListName());
    line->SetEach(item->Cost());
    line->SetPartNumber(item->PartNumber());
    // The line orders the item it now describes.
    line->SetItemClass(item->ClassName());
    line->SetItemID(item->Id());
    line->SetItemUNL(item->UniqueListName());
}

bool TEditPOLineItemForm::CheckTypedValues()
{
    QLineEdit* control = edEach;
    try {
        const QString eachText = edEach->text();
        const Currency each = eachText.trimmed().isEmpty() ? Currency() : kvReadPOLineEach(eachText, 1);
        control = edQuantity;
        kvReadPOLineQuantity(edQuantity->text(), each);
        return true;
    } catch (const EkvError& e) {
        MarkInvalid(control, true, e.Message());
        FocusControl(control);
        DialogService->ShowError(e.Message());
        FocusControl(control);
        return false;
    }
}

void TEditPOLineItemForm::OKButtonClick()
{
    if (Exposer()->ReadOnly() || CheckTypedValues())
        TBasicEditObjectForm::OKButtonClick();
}
