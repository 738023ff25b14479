/*
 * Prices one line of a document's tree and works out its sales tax and cost breakdown for the
 * group above it. The state lives in attributes: a change passes through AttributeChanged, which
 * keeps the references in step with their Ids, and DoRecalculate then derives the unit price, the
 * discount and the total. A group takes its price from its children's totals, so children have to
 * be recalculated before their group, the order RecalculateTree follows. Sales tax is walked from
 * the children on request, or kept per group while a tree scope is open.
 */
#include "qlboLineItem.h"

#include "Attribute.h"
#include "Broker.h"
#include "PersistentModel.h"
#include "kvUtils.h"
#include "qlboDiscountLineItem.h"
#include "qlboHardNumbers.h"
#include "qlboHardNumbers2.h"
#include "qlboObjectList.h"
#include "qlboQuantityDiscount.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

#include <QScopeGuard>

#include <cmath>

namespace {

const QString kClass = QStringLiteral("TQLboLineItem");

// aAmount less aPercent percent, rounded once from the exact product (a
// factor of 1 - aPercent / 100 as a double can put a half on the wrong
// side).
Currency Less(Currency aAmount, double aPercent)
{
    // Taken as one percentage of what remains: 10 % off 12.50 is 90 % of it, 11.25.
    return aAmount.Percent(100.0L - aPercent);
}

// aPercent percent of a price each, rounded once to four decimals, halves
// to even. A price of whole ten-thousandths (entered, or summed from
// amounts) takes the money type's exact percentage, as a document's
// discount does: in binary floating point 2.5 % of 4772.75 falls short of
// the half. A price of more decimals (worked out by a plug-in) is not cut
// to four first: its product is taken in extended precision.
Currency PercentOfEach(double aEach, double aPercent)
{
    const Currency each = Currency::FromDouble(aEach);
    // The way through Currency and back tells the two cases apart. 4772.75 comes back equal, and
    // 2.5 % of it, 119.31875, becomes 119.3188; a third comes back as 0.3333, differs, and takes
    // the extended product.
    if (each.ToDouble() == aEach)
        return each.Percent(aPercent);
    return Currency::FromDouble(static_cast<long double>(aEach) * aPercent / 100.0L);
}

} // namespace

// The attributes are looked up by name once and the pointers kept, which also lets
// AttributeChanged tell them apart by comparing pointers.
TQLboLineItem::TQLboLineItem(const TClassMetadata* aClass)
    : TkvCountedBy(aClass)
    , fDescription(Attribute(QStringLiteral("Description")))
    , fQuantity(Attribute(QStringLiteral("Quantity")))
    , fEach(Attribute(QStringLiteral("Each")))
    , fNonDiscountedEachPrice(Attribute(QStringLiteral("NonDiscountedEachPrice")))
    , fTotal(Attribute(QStringLiteral("Total")))
    , fTaxable(Attribute(QStringLiteral("Taxable")))
    , fSalesTax(Attribute(QStringLiteral("SalesTax")))
    , fSTaxID(Attribute(QStringLiteral("STaxID")))
    , fQuantityDiscount(Attribute(QStringLiteral("QuantityDiscount")))
    , fQDiscID(Attribute(QStringLiteral("QDiscID")))
    , fApplyQuantityDiscount(Attribute(QStringLiteral("ApplyQuantityDiscount")))
    , fIsGroupItem(Attribute(QStringLiteral("IsGroupItem")))
    , fOverridden(Attribute(QStringLiteral("Overridden")))
    , fPrint(Attribute(QStringLiteral("Print")))
    , fIgnoreNonPrintingSubItems(Attribute(QStringLiteral("IgnoreNonPrintingSubItems")))
    , fPluginName(Attribute(QStringLiteral("PluginName")))
    , fLineItems(Attribute(QStringLiteral("LineItems")))
    , fHardNumbers(Attribute(QStringLiteral("HardNumbers")))
    , fIsDiscountLine(ClassName() == kvDiscountLineItemClassName)
{
}

// ---- properties

QString TQLboLineItem::Description() const { return fDescription->AsString(); }
void TQLboLineItem::SetDescription(const QString& aValue) { fDescription->SetAsString(aValue); }
double TQLboLineItem::Quantity() const { return fQuantity->AsFloat(); }

void TQLboLineItem::SetQuantity(double aValue)
{
    fQuantity->SetAsFloat(aValue);
    // Tested on what the attribute gives back, not on aValue. SetTotal and AttributeChanged divide
    // by the quantity.
    if (fQuantity->AsFloat() == 0)
        fQuantity->SetAsFloat(1);
}

double TQLboLineItem::Each() const { return fEach->AsFloat(); }

void TQLboLineItem::SetEach(double aValue)
{
    fEach->SetAsFloat(aValue);
    // DoRecalculate leaves an overridden line's price alone, so the entered price is also the one
    // before discount. On a line with a discount rule in force, the next pass derives Each from
    // NonDiscountedEachPrice again, and a price set here alone is replaced.
    if (Overridden())
        fNonDiscountedEachPrice->SetAsFloat(aValue);
}

double TQLboLineItem::NonDiscountedEachPrice() const { return fNonDiscountedEachPrice->AsFloat(); }
void TQLboLineItem::SetNonDiscountedEachPrice(double aValue) { fNonDiscountedEachPrice->SetAsFloat(aValue); }
Currency TQLboLineItem::Total() const { return fTotal->AsCurrency(); }

void TQLboLineItem::SetTotal(Currency aValue)
{
    // One edit: the pass it asks for sees the new Each.
    TQLboRecalculationBatch batch;
    fTotal->SetAsCurrency(aValue);
    const double quantity = Quantity();
    // A total of 100 for a quantity of 3 gives an Each of 33.333..., kept as a double, so that the
    // next pass multiplies back to 100.00.
    if (quantity != 0)
        fEach->SetAsFloat(double(Total().ToLongDouble() / quantity));
}

bool TQLboLineItem::Taxable() const
{
    if (!IsGroupItem())
        return fTaxable->AsBoolean();
    // The children answer for themselves, so a nested group is searched to its full depth and the
    // group's own stored flag is not read.
    for (int i = 0; i < LineItemCount(); ++i)
        if (GetLineItems(i)->Taxable())
            return true;
    return false;
}

void TQLboLineItem::SetTaxable(bool aValue)
{
    if (!IsGroupItem())
        fTaxable->SetAsBoolean(aValue);
}

TQLboSalesTax* TQLboLineItem::SalesTax() const { return qlCast<TQLboSalesTax>(fSalesTax->ValueObject()); }

void TQLboLineItem::SetSalesTax(TQLboSalesTax* aTax)
{
    // The reference goes first: when the Id then changes, FollowIdChange finds the reference
    // already on that Id and does not retrieve the tax again.
    fSalesTax->SetValueObject(aTax);
    fSTaxID->SetAsString(aTax ? aTax->Id() : QString());
}

QString TQLboLineItem::STaxID() const { return fSTaxID->AsString(); }
void TQLboLineItem::SetSTaxID(const QString& aValue) { fSTaxID->SetAsString(aValue); }

TQLboQuantityDiscount* TQLboLineItem::QuantityDiscount() const
{
    return dynamic_cast<TQLboQuantityDiscount*>(fQuantityDiscount->ValueObject());
}

void TQLboLineItem::SetQuantityDiscount(TQLboQuantityDiscount* aRule)
{
    // The reference before the Id, for the same reason as in SetSalesTax.
    fQuantityDiscount->SetValueObject(aRule);
    fQDiscID->SetAsString(aRule ? aRule->Id() : QString());
}

QString TQLboLineItem::QDiscID() const { return fQDiscID->AsString(); }
void TQLboLineItem::SetQDiscID(const QString& aValue) { fQDiscID->SetAsString(aValue); }
bool TQLboLineItem::ApplyQuantityDiscount() const { return fApplyQuantityDiscount->AsBoolean(); }
void TQLboLineItem::SetApplyQuantityDiscount(bool aValue) { fApplyQuantityDiscount->SetAsBoolean(aValue); }
bool TQLboLineItem::IsGroupItem() const { return fIsGroupItem->AsBoolean(); }
void TQLboLineItem::SetIsGroupItem(bool aValue) { fIsGroupItem->SetAsBoolean(aValue); }
bool TQLboLineItem::Overridden() const { return fOverridden->AsBoolean(); }
void TQLboLineItem::SetOverridden(bool aValue) { fOverridden->SetAsBoolean(aValue); }
bool TQLboLineItem::Print() const { return fPrint->AsBoolean(); }
void TQLboLineItem::SetPrint(bool aValue) { fPrint->SetAsBoolean(aValue); }
bool TQLboLineItem::IgnoreNonPrintingSubItems() const { return fIgnoreNonPrintingSubItems->AsBoolean(); }
void TQLboLineItem::SetIgnoreNonPrintingSubItems(bool aValue) { fIgnoreNonPrintingSubItems->SetAsBoolean(aValue); }
QString TQLboLineItem::PluginName() const { return fPluginName->AsString(); }
void TQLboLineItem::SetPluginName(const QString& aValue) { fPluginName->SetAsString(aValue); }
QString TQLboLineItem::PluginDataObject() const { return StringValue(QStringLiteral("PluginDataObject")); }
void TQLboLineItem::SetPluginDataObject(const QString& aValue) { SetStringValue(QStringLiteral("PluginDataObject"), aValue); }
QString TQLboLineItem::CopyAndColors() const { return StringValue(QStringLiteral("CopyAndColors")); }
void TQLboLineItem::SetCopyAndColors(const QString& aValue) { SetStringValue(QStringLiteral("CopyAndColors"), aValue); }

TQLboHardNumbers* TQLboLineItem::HardNumbers() const { return qlCast<TQLboHardNumbers>(fHardNumbers->ValueObject()); }

TQLboHardNumbers2* TQLboLineItem::HardNumbers2() const
{
    // Looked up at each call, unlike the attributes kept by the constructor; null when the value
    // is not of this class.
    return dynamic_cast<TQLboHardNumbers2*>(Attribute(QStringLiteral("HardNumbers2"))->ValueObject());
}

// ---- children

int TQLboLineItem::AddLineItem(TQLboLineItem* aLineItem) { return fLineItems->Add(aLineItem); }
void TQLboLineItem::InsertLineItem(int aIndex, TQLboLineItem* aLineItem) { fLineItems->Insert(aIndex, aLineItem); }
void TQLboLineItem::DeleteLineItem(int aIndex) { fLineItems->RemoveAt(aIndex); }

int TQLboLineItem::RemoveLineItem(TQLboLineItem* aLineItem)
{
    const int index = IndexOfLineItem(aLineItem);
    if (index >= 0)
        fLineItems->RemoveAt(index);
    return index;
}

int TQLboLineItem::IndexOfLineItem(const TQLboLineItem* aLineItem) const
{
    // A null line counts as not found, so RemoveLineItem with null returns -1 and changes nothing.
    return aLineItem ? fLineItems->IndexOf(aLineItem) : -1;
}

void TQLboLineItem::ClearLineItems() { fLineItems->Clear(); }

void TQLboLineItem::ExchangeLineItemsAtIndexes(int aIndex1, int aIndex2)
{
    // One change for the tree: the two moves are one edit.
    TQLboRecalculationBatch batch;
    TQLboObjectList<TQLboLineItem>(fLineItems).Exchange(aIndex1, aIndex2);
}

TQLboLineItem* TQLboLineItem::GetLineItems(int aIndex) const
{
    // The cast is unchecked: whatever goes into LineItems must be a line.
    return static_cast<TQLboLineItem*>(fLineItems->Item(aIndex));
}

void TQLboLineItem::SetLineItems(int aIndex, TQLboLineItem* aLineItem)
{
    // Holds a reference across the swap. If aLineItem is the very line at aIndex, the list may own
    // the last reference to it, and RemoveAt could free it before it is put back.
    const TObjectRef<TQLboLineItem> keep(aLineItem);
    TQLboRecalculationBatch batch;
    fLineItems->RemoveAt(aIndex);
    fLineItems->Insert(aIndex, aLineItem);
}

int TQLboLineItem::LineItemCount() const { return fLineItems->Count(); }

TQLboLineItem* TQLboLineItem::ParentLineItem() const
{
    // An owner of another class gives null, so such a line counts as a root.
    return dynamic_cast<TQLboLineItem*>(Owner());
}

bool TQLboLineItem::IsDiscountLine() const
{
    return fIsDiscountLine;
}

std::vector<TQLboLineItem*> TQLboLineItem::LinesAboveInSection() const
{
    std::vector<TQLboLineItem*> lines;
    const TQLboLineItem* parent = ParentLineItem();
    if (!parent)
        return lines;
    // For the children A, discount, B, C and then this line, the result is C, B. A discount line
    // directly above leaves it empty.
    for (int i = parent->IndexOfLineItem(this) - 1; i >= 0; --i) {
        TQLboLineItem* sibling = parent->GetLineItems(i);
        if (sibling->IsDiscountLine())
            break;
        lines.push_back(sibling);
    }
    return lines;
}

// ---- tax

double TQLboLineItem::QuantityDiscountPercent() const
{
    TQLboQuantityDiscount* rule = QuantityDiscount();
    return rule ? rule->DiscountPercentForQuantity(Quantity()) : 0.0;
}

Currency TQLboLineItem::GroupTaxFrom(Currency aChildrenTax) const
{
    // A children's tax of 1.25, a quantity of 4 and a 10 % discount give 5.00, then 4.50.
    // FetchSalesTaxShares puts each share through this same method, so a change to the order or
    // the rounding here moves both results together.
    Currency amount = aChildrenTax * Quantity();
    if (!QDiscID().isEmpty() && ApplyQuantityDiscount())
        amount = Less(amount, QuantityDiscountPercent());
    return amount;
}

namespace {

// The tree scopes open on this thread, and the generation of the
// outermost: a group's kept tax is good inside the scope it was worked out
// in only. A document's objects live on one thread.
thread_local int gTreeTaxScopes = 0;
// Raised before the first scope takes effect, so 0 does not name an open scope and can mark a
// group that has no kept tax.
thread_local quint64 gTreeTaxGeneration = 0;

} // namespace

TQLboLineItem::TTreeTaxScope::TTreeTaxScope()
{
    // Scopes may nest. Only the outermost starts a new generation, so inner ones go on using the
    // taxes already kept.
    if (gTreeTaxScopes++ == 0)
        ++gTreeTaxGeneration;
}

TQLboLineItem::TTreeTaxScope::~TTreeTaxScope()
{
    // Ending the generation makes the kept taxes stale at once, with no need to visit the groups
    // that hold them.
    if (--gTreeTaxScopes == 0)
        ++gTreeTaxGeneration;
}

Currency TQLboLineItem::GetSalesTaxAmt()
{
    if (!IsGroupItem()) {
        // A line with no tax Id, or with no tax object behind it, has a tax of zero.
        TQLboSalesTax* tax = STaxID().isEmpty() ? nullptr : SalesTax();
        return tax ? tax->TaxTotalFor(Total().ToDouble()) : Currency();
    }
    // The kept figure needs all three: an open scope, the generation it was worked out in, and no
    // change to the group since its last pass. Otherwise the children are walked afresh.
    if (gTreeTaxScopes > 0 && fKeptTaxGeneration == gTreeTaxGeneration && !ChangedSinceRecalculation())
        return fKeptTax;
    return WalkGroupSalesTax();
}

Currency TQLboLineItem::WalkGroupSalesTax()
{
    const bool printingOnly = IgnoreNonPrintingSubItems();
    const int count = LineItemCount();
    // A discount line's tax is a share of the tax of the lines above it: the
    // lines of a section that ends with one give their shares per sales tax
    // (which sum to their tax), gathered for it on the way, so that each
    // line's tax is worked out once.
    int lastDiscount = -1;
    // Searches from the end for the last discount line. Lines after it belong to no discounted
    // section, so they need only their tax and no shares; without a discount line, that holds for
    // all of them.
    for (int i = count - 1; i >= 0 && lastDiscount < 0; --i)
        if (GetLineItems(i)->IsDiscountLine())
            lastDiscount = i;
    TQLSalesTaxDetails section;
    Currency sum;
    // With the children A, B, discount, C, the first two add their shares to the section, the
    // discount line works on those and empties it, and C is asked for its tax alone.
    for (int i = 0; i < count; ++i) {
        TQLboLineItem* child = GetLineItems(i);
        Currency amount;
        if (child->IsDiscountLine()) {
            const auto* discount = qlCast<TQLboDiscountLineItem>(child);
            amount = discount ? discount->SalesTaxAmtOf(section) : child->GetSalesTaxAmt();
            section.clear();
        } else if (i < lastDiscount) {
            amount = child->AddSalesTaxShares(section);
        } else {
            amount = child->GetSalesTaxAmt();
        }
        // A line that does not print has still given its shares to its section by now; only the
        // group's sum leaves it out.
        if (!printingOnly || child->Print())
            sum += amount;
    }
    return GroupTaxFrom(sum);
}

Currency TQLboLineItem::GetSalesTaxAmtOld()
{
    if (!IsGroupItem())
        return GetSalesTaxAmt();
    Currency sum;
    // The children answer through GetSalesTaxAmt, so the earlier rule applies to this group only
    // and not to groups inside it.
    for (int i = 0; i < LineItemCount(); ++i)
        sum += GetLineItems(i)->GetSalesTaxAmt();
    // For a quantity of 2 and a children's tax of 5.00, a group without a rule Id gives 5.00 here,
    // where GetSalesTaxAmt gives 10.00.
    if (QDiscID().isEmpty())
        return sum;
    return Less(sum * Quantity(), QuantityDiscountPercent());
}

void TQLboLineItem::FetchSalesTaxShares(TQLSalesTaxDetails& aShares, bool aPrintingOnly)
{
    aShares.clear();
    if (!IsGroupItem()) {
        if (TQLboSalesTax* tax = STaxID().isEmpty() ? nullptr : SalesTax())
            aShares = tax->TaxSharesFor(Total().ToDouble());
        return;
    }
    // The argument reaches one level only: the call for each child below leaves it false, so
    // deeper lines are left out only where their own group has IgnoreNonPrintingSubItems set.
    const bool printingOnly = aPrintingOnly || IgnoreNonPrintingSubItems();
    Currency childrenTax;
    TQLSalesTaxDetails child;
    for (int i = 0; i < LineItemCount(); ++i) {
        TQLboLineItem* line = GetLineItems(i);
        if (printingOnly && !line->Print())
            continue;
        line->FetchSalesTaxShares(child);
        // Merges the child's shares by tax and sums them on the way; the unscaled sum is needed
        // again for the remainder at the end.
        childrenTax += qlAddSalesTaxDetails(aShares, child);
    }
    // Without shares there is nothing to scale, and no largest entry to take the remainder.
    if (aShares.isEmpty())
        return;
    Currency sum;
    qsizetype largest = 0;
    for (qsizetype i = 0; i < aShares.size(); ++i) {
        TQLSalesTaxDetail& d = aShares[i];
        d.Amount = GroupTaxFrom(d.Amount);
        sum += d.Amount;
        // Compared without the sign, so that a negative share can be the largest too; of equal
        // ones the first is kept.
        if (qAbs(d.Amount.Raw()) > qAbs(aShares[largest].Amount.Raw()))
            largest = i;
    }
    // Three shares of 0.3333 less 10 % round to 0.3000 each, 0.9000 together, while the group's
    // tax is 0.9999 less 10 %, or 0.8999. The first share takes the difference of -0.0001, and the
    // shares add up to the group's tax.
    aShares[largest].Amount += GroupTaxFrom(childrenTax) - sum;
}

Currency TQLboLineItem::AddSalesTaxShares(TQLSalesTaxDetails& aShares)
{
    if (!IsGroupItem()) {
        TQLboSalesTax* tax = STaxID().isEmpty() ? nullptr : SalesTax();
        return tax ? tax->AddTaxSharesFor(aShares, Total().ToDouble()) : Currency();
    }
    // A group needs a list of its own: FetchSalesTaxShares clears and scales the list it is given,
    // which would destroy what other lines have already added to aShares.
    TQLSalesTaxDetails mine;
    FetchSalesTaxShares(mine);
    return qlAddSalesTaxDetails(aShares, mine);
}

void TQLboLineItem::FetchSalesTaxDetails(TQLSalesTaxDetails& aDetails, double aDiscountPercent,
                                         bool aIgnoreNonPrintingLineItems, double aForceQuantity)
{
    aDetails.clear();
    if (aIgnoreNonPrintingLineItems && !Print())
        return;
    FetchSalesTaxShares(aDetails, aIgnoreNonPrintingLineItems);
    // Each share is multiplied and discounted on its own, and no remainder is handed out here, so
    // the sum can differ by ten-thousandths from the same steps applied to the whole tax.
    for (TQLSalesTaxDetail& d : aDetails)
        d.Amount = Less(d.Amount * aForceQuantity, aDiscountPercent);
}

TkvIntfPtr<IkvHardNumbers> TQLboLineItem::_GetHardNumbers()
{
    return TkvIntfPtr<IkvHardNumbers>(HardNumbers());
}

TkvIntfPtr<IkvLineItem> TQLboLineItem::_GetLineItems(qint32 aIndex)
{
    return TkvIntfPtr<IkvLineItem>(GetLineItems(aIndex));
}

// ---- life cycle and recalculation

void TQLboLineItem::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    AddRecalcTriggers({QStringLiteral("ApplyQuantityDiscount"), QStringLiteral("Each"), QStringLiteral("IsGroupItem"),
                       QStringLiteral("LineItems"), QStringLiteral("Overridden"), QStringLiteral("QDiscID"),
                       QStringLiteral("Quantity"), QStringLiteral("QuantityDiscount"), QStringLiteral("SalesTax"),
                       QStringLiteral("STaxID"), QStringLiteral("Taxable"), QStringLiteral("Total")});
    fTaxable->SetAsBoolean(true);
    fQuantity->SetAsFloat(1);
    fIsGroupItem->SetAsBoolean(false);
    fPrint->SetAsBoolean(true);
    fIgnoreNonPrintingSubItems->SetAsBoolean(false);
    fApplyQuantityDiscount->SetAsBoolean(true);
    // Without system settings, or without a default tax in them, a new line starts with no sales
    // tax and an empty Id.
    TQLboSalesTax* tax = SystemSettings ? SystemSettings->DefaultSalesTax() : nullptr;
    fSalesTax->SetValueObject(tax);
    fSTaxID->SetAsString(tax ? tax->Id() : QString());
}

void TQLboLineItem::AfterCreate()
{
    // Only the Id is given; the rule itself is looked up by FollowIdChange, which clears the Id
    // again when it finds no such rule.
    SetQDiscID(kvDefaultQuantityDiscountID);
    TQLboObject::AfterCreate();
}

bool TQLboLineItem::FollowIdChange(TAttribute* aIdAttribute, TAttribute* aReference, const QString& aClassName)
{
    const QString id = aIdAttribute->AsString();
    if (id.isEmpty()) {
        aReference->SetValueObject(nullptr);
        return false;
    }
    if (aReference->ReferenceId() == id)
        return true;
    TObjectRef<TPersistentObject> found;
    // The line's own broker comes first, then the shared one. Without a connection nothing is
    // retrieved, and the Id is cleared just as for an unknown one.
    TBroker* broker = Broker() ? Broker() : qlBroker();
    if (broker && broker->IsConnected())
        found = TPersistentObject::Retrieve(aClassName, id, broker);
    // Clearing the Id is itself a change of that attribute, and the branch for an empty Id above
    // then drops the old reference.
    if (found)
        aReference->SetValueObject(found.Get());
    else
        aIdAttribute->SetAsString(QString());
    return false;
}

void TQLboLineItem::AttributeChanged(TAttribute* aAttribute)
{
    // An overridden line takes its total as given and adapts the price: 90.00 for a quantity of 4
    // sets Each to 22.50, which the next pass multiplies back to 90.00. Recalculation is off
    // meanwhile because Each is a trigger too, and the guard switches it on again even if the
    // write throws.
    if (aAttribute == fTotal && Overridden()) {
        // Switched on afterwards, whatever the switch was before.
        TQLboObject::RecalculateOff();
        const auto on = qScopeGuard([this] { TQLboObject::RecalculateOn(); });
        const double quantity = Quantity();
        if (quantity != 0)
            fEach->SetAsFloat(double(Total().ToLongDouble() / quantity));
    }
    if (aAttribute == fQDiscID && FollowIdChange(fQDiscID, fQuantityDiscount, QStringLiteral("TQLboQuantityDiscount")))
        return;
    if (aAttribute == fSTaxID && FollowIdChange(fSTaxID, fSalesTax, QStringLiteral("TQLboSalesTax")))
        return;
    TQLboObject::AttributeChanged(aAttribute);
}

void TQLboLineItem::BeforeStore()
{
    fIgnoreNonPrintingSubItems->SetAsBoolean(false);
    TQLboObject::BeforeStore();
}

void TQLboLineItem::DoRecalculate()
{
    const int count = LineItemCount();
    // Discount lines come first because their totals enter the sum below. The other children are
    // taken as they stand and must be up to date by now.
    for (int i = 0; i < count; ++i) {
        TQLboLineItem* child = GetLineItems(i);
        if (child->IsDiscountLine())
            child->Recalculate();
    }
    // An overridden group keeps its entered price, whatever its children add up to.
    if (IsGroupItem() && !Overridden()) {
        const bool printingOnly = IgnoreNonPrintingSubItems();
        Currency sum;
        for (int i = 0; i < count; ++i) {
            TQLboLineItem* child = GetLineItems(i);
            if (!printingOnly || child->Print())
                sum += child->Total();
        }
        // Children's totals of 10.00 and 5.50 give 15.50. Both prices are set, so the discount
        // below starts from the full sum and not from the result of an earlier pass.
        fEach->SetAsFloat(sum.ToDouble());
        fNonDiscountedEachPrice->SetAsFloat(sum.ToDouble());
    }
    // Done before the discount step, so that a free-form line loses its rule first and keeps the
    // price it has.
    if (PluginName() == kvFreeFormPluginName) {
        fApplyQuantityDiscount->SetAsBoolean(false);
        fQuantityDiscount->SetValueObject(nullptr);
        fQDiscID->SetAsString(QString());
    }
    if (ApplyQuantityDiscount() && !Overridden()) {
        if (TQLboQuantityDiscount* rule = QuantityDiscount()) {
            const double nonDiscounted = NonDiscountedEachPrice();
            // Starts from the price before discount, so repeated passes do not discount twice:
            // 20.00 at 5 % gives a discount of 1.00 and an Each of 19.00 every time.
            const Currency discount = PercentOfEach(nonDiscounted, rule->DiscountPercentForQuantity(Quantity()));
            fEach->SetAsFloat(nonDiscounted - discount.ToDouble());
        }
    }
    // The product is taken in extended precision and rounded to cents once: 3 times 33.333...
    // gives 100.00. Each itself stays unrounded.
    fTotal->SetAsCurrency(Currency::FromDouble(kvRoundTo2(static_cast<long double>(Quantity()) * Each())));
    if (IsGroupItem()) {
        RebuildGroupHardNumbers();
        // Disowns the earlier tax first, so that it is not used if no scope is open or the walk
        // does not finish. The walk comes last because the group's tax depends on the quantity
        // discount settled above.
        fKeptTaxGeneration = 0;
        if (gTreeTaxScopes > 0) {
            fKeptTax = WalkGroupSalesTax();
            fKeptTaxGeneration = gTreeTaxGeneration;
        }
    }
}

// The children's breakdowns summed (printing or not), times the group's
// quantity; the document discount the group carries stays.
void TQLboLineItem::RebuildGroupHardNumbers()
{
    TQLboHardNumbers* mine = HardNumbers();
    // Saved first, since SetAmounts replaces the whole set and the children's sum would otherwise
    // take its place.
    const Currency jobDiscount = mine->GetJobDiscount();
    // A copy, because it is scaled by the quantity below while the sum kept for later passes must
    // stay unscaled. A cost of 12.50 in a group of 2 becomes 25.00 here and stays 12.50 there.
    TQLboHardNumbers::TAmounts sum = ChildrenHardNumbers();
    const double quantity = Quantity();
    if (kvFloatCompare(quantity, 1, 0.0001) != 0)
        for (Currency& a : sum)
            a = a * quantity;
    sum[TQLboHardNumbers::hnJobDiscount] = jobDiscount;
    mine->SetAmounts(sum);
}

const TQLboHardNumbers::TAmounts& TQLboLineItem::ChildrenHardNumbers()
{
    const int count = LineItemCount();
    if (!fChildrenSum)
        fChildrenSum = std::make_unique<TChildrenSum>();
    TChildrenSum& kept = *fChildrenSum;
    // The kept sum serves again if the number of children is the same and none carries a later
    // stamp than the sum. A new record has a count of -1, so the first call always adds up.
    bool same = kept.Count == count;
    for (int i = 0; i < count && same; ++i)
        same = GetLineItems(i)->ValueStamp() <= kept.Stamp;
    if (same)
        return kept.Amounts;
    // Taken before the children are read: anything that changes during the reading gets a later
    // stamp, and the next call sums again.
    kept.Stamp = TPersistentObject::LatestValueStamp();
    kept.Count = count;
    kept.Amounts = {};
    for (int i = 0; i < count; ++i) {
        const TQLboHardNumbers::TAmounts child = GetLineItems(i)->HardNumbers()->Amounts();
        for (size_t k = 0; k < child.size(); ++k)
            kept.Amounts[k] += child[k];
    }
    return kept.Amounts;
}

// Each line once, a group (which recalculates its discount lines) right
// after its children, while they are at hand; the passes their changes ask
// of the group answered by then.
void TQLboLineItem::RecalculateTree()
{
    TQLboRecalculationBatch batch;
    if (!IsGroupItem()) {
        // A discount line is left to its group, whose pass recalculates it when the lines above it
        // are done. Called directly on a discount line, this does nothing.
        if (!IsDiscountLine())
            Recalculate();
        return;
    }
    for (int i = 0; i < LineItemCount(); ++i)
        GetLineItems(i)->RecalculateTree();
    Recalculate();
}

void qlboLineItemRegister()
{
    TPersistentModel::RegisterFactory(kClass, MakeObjectFactory<TQLboLineItem>());
}
