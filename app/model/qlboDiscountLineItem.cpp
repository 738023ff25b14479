#include "qlboDiscountLineItem.h"

#include "Attribute.h"
#include "PersistentModel.h"

#include <QScopeGuard>

#include <cmath>

TQLboDiscountLineItem::TQLboDiscountLineItem(const TClassMetadata* aClass) : TQLboLineItem(aClass)
{
}

void TQLboDiscountLineItem::InitializeDefaults()
{
    TQLboLineItem::InitializeDefaults();
    fQuantity->SetAsFloat(1);
    SetEach(-10);
    SetDescription(QStringLiteral("Discount for all items above"));
    SetPluginName(kvDiscountLineItemClassName);
}

void TQLboDiscountLineItem::SetEach(double aValue)
{
    TQLboLineItem::SetEach(aValue);
    fEach->SetAsFloat(qBound(-100.0, Each(), 100.0));
}

void TQLboDiscountLineItem::SetQuantity(double)
{
}

void TQLboDiscountLineItem::SetTotal(Currency aValue)
{
    fTotal->SetAsCurrency(aValue);
}

void TQLboDiscountLineItem::DoRecalculate()
{
    fNonDiscountedEachPrice->SetAsFloat(Each());
    TPersistentObject* parent = Owner();
    if (!parent) {
        fTotal->SetAsCurrency(Currency());
        return;
    }
    parent->DisableChanges();
    const auto enable = qScopeGuard([parent] { parent->EnableChanges(); });
    Currency above;
    for (const TQLboLineItem* line : LinesAboveInSection())
        above += line->Total();
    const double each = Each();
    const Currency share = above.Percent(std::fabs(each));
    fTotal->SetAsCurrency(each < 0 ? -share : share);
}

void TQLboDiscountLineItem::FetchSalesTaxDetails(TQLSalesTaxDetails& aDetails, double, bool, double)
{
    aDetails.clear();
    TQLSalesTaxDetails scratch;
    for (TQLboLineItem* line : LinesAboveInSection()) {
        line->FetchSalesTaxDetails(scratch, Each() + 100, false, 1);
        for (const TQLSalesTaxDetail& d : std::as_const(scratch))
            qlAddSalesTaxDetail(aDetails, d.SalesTaxID, d.Amount);
    }
    for (TQLSalesTaxDetail& d : aDetails)
        d.Amount = -d.Amount;
}

Currency TQLboDiscountLineItem::GetSalesTaxAmt()
{
    TQLSalesTaxDetails details;
    FetchSalesTaxDetails(details, 0, false, 1);
    Currency sum;
    for (const TQLSalesTaxDetail& d : std::as_const(details))
        sum += d.Amount;
    return sum;
}

void qlboDiscountLineItemRegister()
{
    TPersistentModel::RegisterFactory(kvDiscountLineItemClassName, MakeObjectFactory<TQLboDiscountLineItem>());
}
