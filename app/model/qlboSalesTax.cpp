/*
 * Computes sales tax for a single rate or for a group, whose members may be groups themselves.
 * Group calculations walk the members recursively, and one static set shared by all sales taxes
 * keeps a walk from entering a group it is already inside. A group's percentage is derived from
 * its members and written to its own attribute when read, while its tax amounts are summed from
 * the members' rounded amounts and not taken from that percentage. The free functions merge, add
 * up and print the breakdown lines.
 */
#include "qlboSalesTax.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvUtils.h"

#include <QSet>

namespace {

const QString kPercentage = QStringLiteral("Percentage");
const QString kTaxType = QStringLiteral("TaxType");

// The groups being walked: a group met again inside itself contributes
// nothing, so a cycle of groups cannot recurse without end.
QSet<const TQLboSalesTax*>& Walking()
{
    // A plain static set without a lock, so tax calculations have to stay on one thread at a time.
    static QSet<const TQLboSalesTax*> walking;
    return walking;
}

// Marks a tax as being walked for as long as the guard lives. Only the guard that inserted the tax
// removes it, so an inner guard that finds it present leaves the outer mark alone. Removal in the
// destructor also covers early returns and exceptions.
struct TWalkGuard
{
    const TQLboSalesTax* Tax;
    bool Entered;
    explicit TWalkGuard(const TQLboSalesTax* aTax) : Tax(aTax), Entered(!Walking().contains(aTax))
    {
        if (Entered)
            Walking().insert(aTax);
    }
    ~TWalkGuard()
    {
        if (Entered)
            Walking().remove(Tax);
    }
};

} // namespace

TQLboSalesTax::TQLboSalesTax(const TClassMetadata* aClass)
    : TQLboListMemberIntf(aClass)
    , fTaxType(Attribute(kTaxType))
    , fPercentage(Attribute(kPercentage))
{
}

void TQLboSalesTax::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    fTaxType->SetAsInteger(stRate);
    fPercentage->SetAsFloat(0);
    SetListID(QStringLiteral("SalesTaxes"));
    AddExportableAttribute(kPercentage);
}

TAttribute* TQLboSalesTax::Members() const
{
    return Attribute(QStringLiteral("SalesTaxes"));
}

TQLboSalesTaxType TQLboSalesTax::TaxType() const
{
    return TQLboSalesTaxType(fTaxType->AsInteger());
}

void TQLboSalesTax::SetTaxType(TQLboSalesTaxType aValue)
{
    // Without a change nothing happens, so setting stRate on a tax that is a rate already does not
    // touch its member list.
    if (aValue == TaxType())
        return;
    fTaxType->SetAsInteger(aValue);
    if (aValue == stRate)
        ClearSalesTaxes();
}

// Adds up the members' percentages, so 6 and 1 give 7. A member that is a group recomputes and
// stores its own percentage on the way.
double TQLboSalesTax::CombinedPercentage()
{
    TWalkGuard guard(this);
    if (!guard.Entered)
        return 0;
    double sum = 0;
    for (int i = 0; i < SalesTaxCount(); ++i)
        if (TQLboSalesTax* member = GetSalesTaxes(i))
            sum += member->Percentage();
    return sum;
}

double TQLboSalesTax::Percentage()
{
    if (TaxType() == stGroup) {
        // Leaving here keeps the 0 of a nested call from being stored as this group's percentage.
        if (Walking().contains(this))
            return 0;
        fPercentage->SetAsFloat(CombinedPercentage());
    }
    return fPercentage->AsFloat();
}

void TQLboSalesTax::SetPercentage(double aValue)
{
    fPercentage->SetAsFloat(TaxType() == stGroup ? CombinedPercentage() : aValue);
}

void TQLboSalesTax::SetFactor(double aValue)
{
    // A factor of 0.0825 is stored as 8.25. On a group it lasts until Percentage() next stores the
    // combined value.
    fPercentage->SetAsFloat(aValue * 100.0);
}

Currency TQLboSalesTax::TaxTotalFor(double aTotal)
{
    if (TaxType() != stGroup)
        return Currency::FromDouble(kvRoundTo4(Factor() * aTotal));
    TWalkGuard guard(this);
    Currency sum;
    if (!guard.Entered)
        return sum;
    for (int i = 0; i < SalesTaxCount(); ++i)
        if (TQLboSalesTax* member = GetSalesTaxes(i))
            sum = sum + Currency::FromDouble(kvRoundTo2(member->TaxTotalFor(aTotal).ToLongDouble()));
    return sum;
}

// Flattens nested groups into lines for the single rates. A rate reached through more than one
// group gets one line with the summed amount.
TQLSalesTaxDetails TQLboSalesTax::TaxSharesFor(double aTotal)
{
    TQLSalesTaxDetails shares;
    if (TaxType() != stGroup) {
        shares.append({Id(), TaxTotalFor(aTotal)});
        return shares;
    }
    TWalkGuard guard(this);
    if (!guard.Entered)
        return shares;
    for (int i = 0; i < SalesTaxCount(); ++i) {
        TQLboSalesTax* member = GetSalesTaxes(i);
        if (!member)
            continue;
        const TQLSalesTaxDetails memberShares = member->TaxSharesFor(aTotal);
        // Each share is rounded before it is merged, as TaxTotalFor does. A 6 percent tax met
        // twice on 10.40 gives 0.62 + 0.62 = 1.24; merging first would give 1.248 and so 1.25.
        for (const TQLSalesTaxDetail& d : memberShares)
            qlAddSalesTaxDetail(shares, d.SalesTaxID, Currency::FromDouble(kvRoundTo2(d.Amount.ToLongDouble())));
    }
    return shares;
}

// The returned amount covers only what this call adds, not what aShares held before.
Currency TQLboSalesTax::AddTaxSharesFor(TQLSalesTaxDetails& aShares, double aTotal)
{
    if (TaxType() != stGroup) {
        const Currency amount = TaxTotalFor(aTotal);
        qlAddSalesTaxDetail(aShares, Id(), amount);
        return amount;
    }
    return qlAddSalesTaxDetails(aShares, TaxSharesFor(aTotal));
}

// Unlike TaxSharesFor, this does not merge by Id: a rate reached through two subgroups gets a line
// for each.
void TQLboSalesTax::FetchAmountsForTotal(TQLSalesTaxDetails& aDetails, double aTotal, double aDiscountPercent)
{
    aDetails.clear();
    if (TaxType() == stGroup) {
        TWalkGuard guard(this);
        if (!guard.Entered)
            return;
        for (int i = 0; i < SalesTaxCount(); ++i) {
            if (TQLboSalesTax* member = GetSalesTaxes(i)) {
                // Each member needs a list of its own, because the call clears the list it is
                // given; passing aDetails would lose the earlier members' lines.
                TQLSalesTaxDetails lines;
                member->FetchAmountsForTotal(lines, aTotal, aDiscountPercent);
                aDetails.append(lines);
            }
        }
        return;
    }
    // In extended precision: 1 - 0.925 in doubles is further from 0.075 than
    // the rounding tolerates.
    const long double remaining = 1.0L - aDiscountPercent / 100.0L;
    // For 6 percent on 200 less 10 percent this is 0.06 x 200 x 0.9 = 10.80.
    aDetails.append({Id(), Currency::FromDouble(kvRoundTo2(static_cast<long double>(Factor()) * aTotal * remaining))});
}

void TQLboSalesTax::FetchAmountsForTotal(QStringList& aStrings, double aTotal, double aDiscountPercent)
{
    TQLSalesTaxDetails details;
    FetchAmountsForTotal(details, aTotal, aDiscountPercent);
    aStrings.clear();
    for (const TQLSalesTaxDetail& d : std::as_const(details))
        aStrings.append(qlSalesTaxDetailText(d));
}

int TQLboSalesTax::AddSalesTax(TQLboSalesTax* aTax)
{
    return Members()->Add(aTax);
}

void TQLboSalesTax::InsertSalesTax(int aIndex, TQLboSalesTax* aTax)
{
    Members()->Insert(aIndex, aTax);
}

void TQLboSalesTax::DeleteSalesTax(int aIndex)
{
    Members()->RemoveAt(aIndex);
}

// Returns the position the tax had; a negative result means it was not a member and nothing was
// removed.
int TQLboSalesTax::RemoveSalesTax(TQLboSalesTax* aTax)
{
    const int index = IndexOfSalesTax(aTax);
    if (index >= 0)
        Members()->RemoveAt(index);
    return index;
}

int TQLboSalesTax::IndexOfSalesTax(TQLboSalesTax* aTax) const
{
    return Members()->IndexOf(aTax);
}

void TQLboSalesTax::ClearSalesTaxes()
{
    Members()->Clear();
}

TQLboSalesTax* TQLboSalesTax::GetSalesTaxes(int aIndex) const
{
    // A member that is not a TQLboSalesTax comes back as null, which is why the loops above test
    // each one.
    return dynamic_cast<TQLboSalesTax*>(Members()->Item(aIndex));
}

void TQLboSalesTax::SetSalesTaxes(int aIndex, TQLboSalesTax* aTax)
{
    TAttribute* members = Members();
    // Removal has to come first: inserting first would push the old member to aIndex + 1, and the
    // removal would then take out the new one.
    members->RemoveAt(aIndex);
    members->Insert(aIndex, aTax);
}

int TQLboSalesTax::SalesTaxCount() const
{
    return Members()->Count();
}

TkvIntfPtr<IkvSalesTax> TQLboSalesTax::_GetSalesTaxes(qint32 aIndex)
{
    return TkvIntfPtr<IkvSalesTax>(GetSalesTaxes(aIndex));
}

void qlAddSalesTaxDetail(TQLSalesTaxDetails& aDetails, const QString& aSalesTaxID, Currency aAmount)
{
    for (TQLSalesTaxDetail& d : aDetails)
        if (d.SalesTaxID == aSalesTaxID) {
            d.Amount += aAmount;
            return;
        }
    aDetails.append({aSalesTaxID, aAmount});
}

Currency qlAddSalesTaxDetails(TQLSalesTaxDetails& aDetails, const TQLSalesTaxDetails& aMore)
{
    for (const TQLSalesTaxDetail& d : aMore)
        qlAddSalesTaxDetail(aDetails, d.SalesTaxID, d.Amount);
    // Sums aMore alone, so amounts already in aDetails do not count.
    return qlSalesTaxDetailsSum(aMore);
}

Currency qlSalesTaxDetailsSum(const TQLSalesTaxDetails& aDetails)
{
    Currency sum;
    for (const TQLSalesTaxDetail& d : aDetails)
        sum += d.Amount;
    return sum;
}

QString qlSalesTaxDetailText(const TQLSalesTaxDetail& aDetail)
{
    // The exact amount, its trailing zeros (and a bare point) dropped.
    QString amount = aDetail.Amount.ToString(4);
    // The decimal point stops this loop, so zeros of the whole part survive: "10.0000" becomes
    // "10." here and "10" below.
    while (amount.endsWith(QLatin1Char('0')))
        amount.chop(1);
    if (amount.endsWith(QLatin1Char('.')))
        amount.chop(1);
    return aDetail.SalesTaxID + QLatin1Char('=') + amount;
}

void qlboSalesTaxRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboSalesTax"), MakeObjectFactory<TQLboSalesTax>());
    TQLboObject::RegisterPluralName(QStringLiteral("TQLboSalesTax"), QStringLiteral("Sales Taxes"));
}
