// The purchase-order editor on an order of a few lines from a vendor of the
// sample database, and the editor of one of its lines with the vendor's
// items to choose from.
#include "GalleryWindows.h"

#include "GallerySample.h"

#include "NewObject.h"
#include "QuillaryEdit.h"
#include "kvLists.h"
#include "kvuiEditPOLineItemForm.h"
#include "kvuiEditPurchaseOrderForm.h"
#include "qlboPartItem.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboSalesTax.h"
#include "qlboVendor.h"

#include <QCoreApplication>

namespace {

TObjectRef<TQLboPartItem> Item(TQLboVendor* aVendor, const char* aName, const char* aPartNumber, const char* aCost)
{
    auto item = NewObject<TQLboPartItem>("TQLboPartItem");
    item->SetUniqueListName(QString::fromLatin1(aName));
    item->SetVendor(aVendor);
    item->SetPartNumber(QString::fromLatin1(aPartNumber));
    item->SetCost(Currency::Parse(QString::fromLatin1(aCost)));
    item->Store();
    return item;
}

void AddLine(TQLboPurchaseOrder* aOrder, TQLboPartItem* aItem, qint32 aQuantity, bool aTaxable)
{
    auto line = NewObject<TQLboPOLineItem>("TQLboPOLineItem");
    line->SetQuantity(aQuantity);
    line->SetDescription(aItem->UniqueListName());
    line->SetEach(aItem->Cost());
    line->SetPartNumber(aItem->PartNumber());
    line->SetItemClass(aItem->ClassName());
    line->SetItemID(aItem->Id());
    line->SetItemUNL(aItem->UniqueListName());
    line->SetTaxable(aTaxable);
    aOrder->AddLineItem(line.Get());
}

} // namespace

void TGalleryWindows::PurchaseOrderWindows()
{
    // The editors' services, as the program starts them (the windows before
    // this one stop them again).
    TkvStartup editing{QuillaryEditLibrary};
    TkvCachedList* vendors = fSample.List(QStringLiteral("Vendors"));
    vendors->Refresh(true);
    TObjectRef<TQLboVendor> vendor(
        dynamic_cast<TQLboVendor*>(vendors->RetrieveListMemberByName(QStringLiteral("Harbor Sign Supply")).Get()));
    if (!vendor) {
        vendor = NewObject<TQLboVendor>("TQLboVendor");
        vendor->SetUniqueListName(QStringLiteral("Harbor Sign Supply"));
        vendor->SetCompanyName(QStringLiteral("Harbor Sign Supply Co."));
        vendor->SetBAddress1(QStringLiteral("220 Wharf Street"));
        vendor->SetAccountNumber(QStringLiteral("RS-10442"));
        vendor->Store();
    }
    auto vinyl = Item(vendor.Get(), "Cast vinyl, white 30 in x 50 yd", "CV-3050W", "189.00");
    auto tape = Item(vendor.Get(), "Application tape 24 in", "AT-24", "42.75");
    auto grommets = Item(vendor.Get(), "Brass grommets #2 (box of 500)", "BG-2-500", "18.40");
    kvgListRegistry->RefreshAllLists(true);

    auto order = TQLboPurchaseOrder::Create(nullptr);
    order->SetNumber(QStringLiteral("2107"));
    order->SetVendor(vendor.Get());
    order->SetDescription(QStringLiteral("Ship with the next truck; call before delivery."));
    order->SetBillingAddress(QStringLiteral("Quillary Sign Shop\n14 Market Lane\n"));
    AddLine(order.Get(), vinyl.Get(), 2, true);
    AddLine(order.Get(), tape.Get(), 3, true);
    AddLine(order.Get(), grommets.Get(), 1, false);
    TkvCachedList* taxes = fSample.List(QStringLiteral("SalesTaxes"));
    taxes->Refresh(true);
    if (auto tax = taxes->RetrieveListMemberByName(QStringLiteral("State Tax")))
        order->SetSalesTax(dynamic_cast<TQLboSalesTax*>(tax.Get()));
    order->Recalculate();
    {
        TEditPurchaseOrderForm editor;
        editor.Created();
        editor.SeteObject(order.Get());
        editor.show();
        QCoreApplication::processEvents();
        editor.resize(editor.size().expandedTo(editor.minimumSizeHint()).expandedTo(editor.sizeHint()));
        Save(QStringLiteral("purchase-order-editor"), &editor);
    }
    {
        TEditPOLineItemForm editor;
        editor.Created();
        editor.SeteObject(order->GetLineItems(1));
        Save(QStringLiteral("purchase-order-line-editor"), &editor);
    }
}
