#include "qlboFinDoc.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvUtils.h"
#include "qlboCompany.h"
#include "qlboCustomer.h"
#include "qlboDiscount.h"
#include "qlboFileAttachment.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"
#include "qlboObjectList.h"
#include "qlboProofImage.h"
#include "qlboSalesperson.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"

#include <QScopeGuard>

namespace {

const QString kLineItem = QStringLiteral("LineItem");

// The address block of one side ("B" or "S").
void FetchAddress(const TQLboFinDoc& aDoc, const QString& aSide, QStringList& aStrings)
{
    const auto field = [&](const char* aName) { return aDoc.AddressField(aSide + QLatin1String(aName)); };
    aStrings = qlboAddressLines({field("Address1"), field("Address2"), field("City"), field("State"), field("Zip"),
                                 field("Country")},
                                TQLCountryPlacement::OwnLine);
}

// A tax less the document's discount, to cents. 1 - f in extended
// precision: in doubles, 1 - 0.925 lies further from 0.075 than the cent
// rounding tolerates.
Currency TaxLessDiscount(Currency aTax, double aDiscountPercent)
{
    return Currency::FromDouble(kvRoundTo2(aTax.ToLongDouble() * (1.0L - aDiscountPercent / 100.0L)));
}

} // namespace

TQLboFinDoc::TQLboFinDoc(const TClassMetadata* aClass)
    : TQLboBaseDoc(aClass)
    , fLineItem(Attribute(kLineItem))
    , fCustomer(Attribute(QStringLiteral("Customer")))
{
}

// ---- accessors

QString TQLboFinDoc::GetCustomerPO() const { return StringValue(QStringLiteral("CustomerPO")); }
Currency TQLboFinDoc::GetExpenses() const { return Attribute(QStringLiteral("Expenses"))->AsCurrency(); }
Currency TQLboFinDoc::GetProfits() const { return Attribute(QStringLiteral("Profits"))->AsCurrency(); }
TQLboTerms* TQLboFinDoc::GetTerms() const { return ObjectValue<TQLboTerms>(QStringLiteral("Terms")); }
void TQLboFinDoc::SetCustomerPO(const QString& aValue) { SetStringValue(QStringLiteral("CustomerPO"), aValue); }
void TQLboFinDoc::SetExpenses(Currency aValue) { Attribute(QStringLiteral("Expenses"))->SetAsCurrency(aValue); }
void TQLboFinDoc::SetProfits(Currency aValue) { Attribute(QStringLiteral("Profits"))->SetAsCurrency(aValue); }
void TQLboFinDoc::SetTerms(TQLboTerms* aValue) { SetObjectValue(QStringLiteral("Terms"), aValue); }

QString TQLboFinDoc::Number() const { return StringValue(QStringLiteral("Number")); }

void TQLboFinDoc::SetNumber(const QString& aValue)
{
    SetStringValue(QStringLiteral("Number"), aValue);
    SetIntValue(QStringLiteral("NumericNumber"), kvExtractNumbersFromString(aValue));
}

qint32 TQLboFinDoc::NumericNumber() const { return IntValue(QStringLiteral("NumericNumber")); }
QDateTime TQLboFinDoc::Date() const { return DateTimeValue(QStringLiteral("Date")); }
void TQLboFinDoc::SetDate(const QDateTime& aValue) { SetDateTimeValue(QStringLiteral("Date"), aValue); }
QString TQLboFinDoc::Description() const { return StringValue(QStringLiteral("Description")); }
void TQLboFinDoc::SetDescription(const QString& aValue) { SetStringValue(QStringLiteral("Description"), aValue); }
TQLboCustomer* TQLboFinDoc::Customer() const { return ObjectValue<TQLboCustomer>(QStringLiteral("Customer")); }
void TQLboFinDoc::SetCustomer(TQLboCustomer* aValue) { SetObjectValue(QStringLiteral("Customer"), aValue); }
TQLboSalesperson* TQLboFinDoc::Salesperson() const { return ObjectValue<TQLboSalesperson>(QStringLiteral("Salesperson")); }
void TQLboFinDoc::SetSalesperson(TQLboSalesperson* aValue) { SetObjectValue(QStringLiteral("Salesperson"), aValue); }
TQLboDiscount* TQLboFinDoc::Discount() const { return ObjectValue<TQLboDiscount>(QStringLiteral("Discount")); }
void TQLboFinDoc::SetDiscount(TQLboDiscount* aValue) { SetObjectValue(QStringLiteral("Discount"), aValue); }
bool TQLboFinDoc::TaxExempt() const { return BoolValue(QStringLiteral("TaxExempt")); }
void TQLboFinDoc::SetTaxExempt(bool aValue) { SetBoolValue(QStringLiteral("TaxExempt"), aValue); }
QString TQLboFinDoc::AddressField(const QString& aName) const { return StringValue(aName); }
void TQLboFinDoc::SetAddressField(const QString& aName, const QString& aValue) { SetStringValue(aName, aValue); }

void TQLboFinDoc::SetBAddress2(const QString& aValue)
{
    SetStringValue(AddressField(QStringLiteral("BAddress1")).isEmpty() ? QStringLiteral("BAddress1")
                                                                        : QStringLiteral("BAddress2"),
                   aValue);
}

void TQLboFinDoc::SetSAddress2(const QString& aValue)
{
    SetStringValue(AddressField(QStringLiteral("SAddress1")).isEmpty() ? QStringLiteral("SAddress1")
                                                                        : QStringLiteral("SAddress2"),
                   aValue);
}

TQLboLineItem* TQLboFinDoc::LineItem() const { return ObjectValue<TQLboLineItem>(kLineItem); }
TPersistentObject* TQLboFinDoc::LineItemObject() const { return LineItem(); }
Currency TQLboFinDoc::Subtotal() const { return Attribute(QStringLiteral("Subtotal"))->AsCurrency(); }
Currency TQLboFinDoc::DiscountAmt() const { return Attribute(QStringLiteral("DiscountAmt"))->AsCurrency(); }
Currency TQLboFinDoc::SalesTaxAmount() const { return Attribute(QStringLiteral("SalesTaxAmount"))->AsCurrency(); }
Currency TQLboFinDoc::Total() const { return Attribute(QStringLiteral("Total"))->AsCurrency(); }
bool TQLboFinDoc::PrintCustomMessagesInFooter() const { return BoolValue(QStringLiteral("PrintCustomMessagesInFooter")); }
void TQLboFinDoc::SetPrintCustomMessagesInFooter(bool aValue)
{
    SetBoolValue(QStringLiteral("PrintCustomMessagesInFooter"), aValue);
}
QString TQLboFinDoc::CoverLetter() const { return StringValue(QStringLiteral("CoverLetter")); }
void TQLboFinDoc::SetCoverLetter(const QString& aValue) { SetStringValue(QStringLiteral("CoverLetter"), aValue); }
bool TQLboFinDoc::PrintCoverLetter() const { return BoolValue(QStringLiteral("PrintCoverLetter")); }
void TQLboFinDoc::SetPrintCoverLetter(bool aValue) { SetBoolValue(QStringLiteral("PrintCoverLetter"), aValue); }
QString TQLboFinDoc::ProductionNotes() const { return StringValue(QStringLiteral("ProductionNotes")); }
void TQLboFinDoc::SetProductionNotes(const QString& aValue) { SetStringValue(QStringLiteral("ProductionNotes"), aValue); }
QString TQLboFinDoc::FinDocID() const { return StringValue(QStringLiteral("FinDocID")); }
void TQLboFinDoc::SetFinDocID(const QString& aValue) { SetStringValue(QStringLiteral("FinDocID"), aValue); }
QString TQLboFinDoc::AcctLinkID() const { return StringValue(QStringLiteral("AcctLinkID")); }
void TQLboFinDoc::SetAcctLinkID(const QString& aValue) { SetStringValue(QStringLiteral("AcctLinkID"), aValue); }

void TQLboFinDoc::SetIgnoreNonPrintingLineItemsWhenRecalculating(bool aValue)
{
    FIgnoreNonPrintingLineItemsWhenRecalculating = aValue;
    LineItem()->SetIgnoreNonPrintingSubItems(aValue);
    Recalculate();
}

// ---- collections

#define QL_FINDOC_LIST(aName, aPlural, aType)                                                                     \
    int TQLboFinDoc::Add##aName(aType* a) { return TQLboObjectList<aType>(Attribute(QStringLiteral(aPlural))).Add(a); } \
    void TQLboFinDoc::Insert##aName(int i, aType* a)                                                               \
    {                                                                                                             \
        TQLboObjectList<aType>(Attribute(QStringLiteral(aPlural))).Insert(i, a);                                   \
    }                                                                                                             \
    void TQLboFinDoc::Delete##aName(int i) { TQLboObjectList<aType>(Attribute(QStringLiteral(aPlural))).Delete(i); } \
    int TQLboFinDoc::Remove##aName(aType* a)                                                                      \
    {                                                                                                             \
        return TQLboObjectList<aType>(Attribute(QStringLiteral(aPlural))).Remove(a);                               \
    }                                                                                                             \
    int TQLboFinDoc::IndexOf##aName(const aType* a) const                                                         \
    {                                                                                                             \
        return TQLboObjectList<aType>(Attribute(QStringLiteral(aPlural))).IndexOf(a);                              \
    }                                                                                                             \
    void TQLboFinDoc::Clear##aName##s() { TQLboObjectList<aType>(Attribute(QStringLiteral(aPlural))).Clear(); }     \
    aType* TQLboFinDoc::Get##aName##s(int i) const                                                                \
    {                                                                                                             \
        return TQLboObjectList<aType>(Attribute(QStringLiteral(aPlural))).Get(i);                                  \
    }                                                                                                             \
    void TQLboFinDoc::Set##aName##s(int i, aType* a)                                                              \
    {                                                                                                             \
        TQLboObjectList<aType>(Attribute(QStringLiteral(aPlural))).Set(i, a);                                      \
    }                                                                                                             \
    int TQLboFinDoc::aName##Count() const { return Attribute(QStringLiteral(aPlural))->Count(); }

QL_FINDOC_LIST(CustomMessage, "CustomMessages", TQLboFinDocCustomMessage)
QL_FINDOC_LIST(FileAttachment, "FileAttachments", TQLboFileAttachment)
QL_FINDOC_LIST(ProofImage, "ProofImages", TQLboProofImage)

#undef QL_FINDOC_LIST

void TQLboFinDoc::ExchangeLineItemsAtIndexes(int aIndex1, int aIndex2)
{
    LineItem()->ExchangeLineItemsAtIndexes(aIndex1, aIndex2);
}

void TQLboFinDoc::FetchBAddress(QStringList& aStrings) const
{
    FetchAddress(*this, QStringLiteral("B"), aStrings);
}

void TQLboFinDoc::FetchSAddress(QStringList& aStrings) const
{
    FetchAddress(*this, QStringLiteral("S"), aStrings);
}

// ---- tax details

double TQLboFinDoc::DiscountPercentage() const
{
    const TQLboDiscount* discount = Discount();
    return discount ? discount->Percentage() : 0.0;
}

void TQLboFinDoc::FetchSalesTaxDetails(TQLSalesTaxDetails& aDetails, bool aIgnoreNonPrintingLineItems)
{
    aDetails.clear();
    if (TaxExempt())
        return;
    const double p = DiscountPercentage();
    TQLSalesTaxDetails shares;
    LineItem()->FetchSalesTaxShares(shares, aIgnoreNonPrintingLineItems);
    if (shares.isEmpty())
        return;
    Currency tax, sum;
    for (const TQLSalesTaxDetail& share : std::as_const(shares)) {
        tax += share.Amount;
        aDetails.append({share.SalesTaxID, TaxLessDiscount(share.Amount, p)});
        sum += aDetails.last().Amount;
    }
    // Each line is rounded on its own, so the lines may miss the tax by a
    // cent or so: the last line takes it, unless that would put it on the
    // other side of zero than the tax (a line of 0.00 cannot give a cent).
    const Currency total = TaxLessDiscount(tax, p);
    const Currency rest = total - sum;
    if (rest.IsZero())
        return;
    const auto sign = [](Currency aAmount) { return (aAmount > Currency()) - (aAmount < Currency()); };
    TQLSalesTaxDetail* taker = &aDetails.last();
    if (!total.IsZero() && sign(taker->Amount + rest) == -sign(total))
        for (TQLSalesTaxDetail& d : aDetails)
            if (qAbs(d.Amount.Raw()) > qAbs(taker->Amount.Raw()))
                taker = &d;
    taker->Amount += rest;
}

void TQLboFinDoc::FetchSalesTaxDetails(QStringList& aStrings, bool aIgnoreNonPrintingLineItems)
{
    TQLSalesTaxDetails details;
    FetchSalesTaxDetails(details, aIgnoreNonPrintingLineItems);
    aStrings.clear();
    for (const TQLSalesTaxDetail& d : std::as_const(details))
        aStrings << qlSalesTaxDetailText(d);
}

// ---- life cycle and recalculation

void TQLboFinDoc::InitializeDefaults()
{
    TQLboBaseDoc::InitializeDefaults();
    AddRecalcTriggers({QStringLiteral("Discount"), QStringLiteral("Subtotal"), kLineItem, QStringLiteral("Total"),
                       QStringLiteral("SalesTaxAmount"), QStringLiteral("DiscountAmt"), QStringLiteral("TaxExempt")});
    SetFinDocID(QString());
    FIgnoreNonPrintingLineItemsWhenRecalculating = false;
    SetTaxExempt(!SystemSettings || !SystemSettings->DefaultSalesTax());
}

void TQLboFinDoc::AfterCreate()
{
    SetDate(qlServerNow());
    LineItem()->SetIsGroupItem(true);
    FAutoNumber = true;
    TQLboBaseDoc::AfterCreate();
}

void TQLboFinDoc::AttributeChanged(TAttribute* aAttribute)
{
    TQLboBaseDoc::AttributeChanged(aAttribute);
    if (aAttribute != fCustomer)
        return;
    if (TQLboCustomer* customer = Customer())
        if (TQLboSalesperson* salesperson = customer->DefaultSalesperson())
            SetSalesperson(salesperson);
}

void TQLboFinDoc::OwnedObjectChanged(TPersistentObject* aPart)
{
    TQLboBaseDoc::OwnedObjectChanged(aPart);
    // The root line is the part held by the LineItem attribute.
    if (aPart && aPart->Owner() == this && aPart->OwnerAttribute() == fLineItem)
        AskRecalculation();
}

void TQLboFinDoc::Validate()
{
    TQLboBaseDoc::Validate();
    AddValidationError(Attribute(QStringLiteral("Customer"))->HasValueObject(), QStringLiteral("Customer must be selected"));
}

void TQLboFinDoc::DoRecalculate()
{
    TQLboLineItem* root = LineItem();
    // The root line first, when a change of it has not been through a pass
    // yet (a change below it has brought it up to date already).
    if (root->ChangedSinceRecalculation())
        root->Recalculate();
    const double percent = DiscountPercentage();
    const Currency subtotal = root->Total();
    const Currency discount = subtotal.Percent(percent);
    Attribute(QStringLiteral("Subtotal"))->SetAsCurrency(subtotal);
    Attribute(QStringLiteral("DiscountAmt"))->SetAsCurrency(discount);
    {
        // The root line's breakdown carries the discount; this is no change
        // the root line must recalculate for.
        root->DisableChanges();
        const auto enable = qScopeGuard([root] { root->EnableChanges(); });
        root->HardNumbers()->SetJobDiscount(-discount);
    }
    const Currency tax = TaxExempt() ? Currency() : TaxLessDiscount(root->GetSalesTaxAmt(), percent);
    Attribute(QStringLiteral("SalesTaxAmount"))->SetAsCurrency(tax);
    const auto cents = [](Currency aAmount) { return Currency::FromDouble(kvRoundTo2(aAmount.ToLongDouble())); };
    Attribute(QStringLiteral("Total"))->SetAsCurrency(cents(subtotal) + cents(tax) - cents(discount));
}

void TQLboFinDoc::RecalculateAll()
{
    // Out of the batch: the document's pass, when the batch closes, takes
    // the groups' taxes their passes worked out.
    const TQLboLineItem::TTreeTaxScope taxes;
    TQLboRecalculationBatch batch;
    LineItem()->RecalculateTree();
    AskRecalculation();
}

// Inside the store's transaction: when the store rolls back, so does the
// counter, and the document (still new, still numbering itself) takes the
// number again at its next store.
void TQLboFinDoc::TakeReliableNumber(const QString& aCounter)
{
    if (FAutoNumber && IsNew())
        SetNumber(qlReliableNumber(aCounter));
}

void TQLboFinDoc::AfterCommitTransaction()
{
    TQLboBaseDoc::AfterCommitTransaction();
    FAutoNumber = false;
}

void qlboFinDocRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboFinDoc"),
                                      MakeObjectFactory<TQLboFinDocIntf<TQLboFinDoc, IkvFinDoc>>());
}
