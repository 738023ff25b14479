/*
 * Turns materials, minutes, labour rates and upcharges into the each price and total of a line,
 * and splits the result into expense and profit. A change to an attribute or an owned part asks
 * for a recalculation, and InternalRecalculate then runs the whole path: materials, labour,
 * upcharges, subjective adjustments, quantity discount, rounding. The virtual Calc_ methods feed
 * it, and the base times and labour rates come from settings and rate objects that the line
 * fetches once and keeps. Each step also writes its share to a breakdown object when one is set,
 * and that object derives its profit and expense figures on request. Quantity() must supply every
 * divisor, since it replaces a value near zero by 1.
 */
#include "kvPluginLineItem.h"

#include "PersistenceError.h"
#include "kvPluginListMembers.h"
#include "kvPluginSettings.h"
#include "kvPluginUtils.h"
#include "kvQ1WorkOrderDetailsXML.h"
#include "kvPricingRules.h"
#include "kvXMLUtils.h"
#include "kvuiDMCodeSite.h"

namespace {

// These three texts are lookup keys into the host's lists. If one does not match the host's data,
// FetchLaborRate comes back empty and the line is priced without labour.
const QString kLaborRatesList = QStringLiteral("LaborRates_AcctLink");
const QString kDesignLaborRateID = QStringLiteral("qSystem - Design Labor Rate");
const QString kProductionLaborRateID = QStringLiteral("qSystem - Production Labor Rate");

[[noreturn]] void FailAssertion(const QString& aMessage)
{
    throw EkvAssertionFailed(aMessage, QLatin1String(kvPluginModelUnit));
}

// The member of the host's labour-rate list with that ID; empty when the
// host has none.
TkvIntfPtr<IkvLaborRate> FetchLaborRate(const QString& aID)
{
    // Without a host, a list manager or a matching member the result is just empty, and the caller
    // decides whether that is an error.
    if (!HostServices)
        return {};
    auto manager = HostServices->GetListManager();
    if (!manager)
        return {};
    auto member = manager->RetrieveItemByID(kLaborRatesList, aID);
    if (!member)
        return {};
    // A member that exists but does not answer IkvLaborRate is a failure and not a missing rate,
    // so wrong data is not mistaken for absent data.
    auto rate = kvQuery<IkvLaborRate>(member);
    if (!rate)
        FailAssertion(QStringLiteral("The list member %1 is not a labor rate").arg(aID));
    return rate;
}

} // namespace

// ------------------------------------------------------------ subjectives

TkvpboSubjectives::TkvpboSubjectives(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

// With these values the artwork, difficulty, margin and workload steps change nothing: 0 points
// add no minutes, a margin of 100 gives (100 - 100) / 50 = 0, and a workload of 50 gives (50 - 50)
// / 200 = 0.
void TkvpboSubjectives::InitializeDefaults()
{
    TkvpboPluginObject::InitializeDefaults();
    SetArtworkComplexity(0);
    SetGeneralDifficultyLevel(0);
    SetMargin(100);
    SetMarketLevel(50);
    SetShopWorkload(50);
}

TkvpboHarnessedUpcharge::TkvpboHarnessedUpcharge(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

// ------------------------------------------------------------ hard numbers

TkvpboHardNumbers::TkvpboHardNumbers(const TClassMetadata* aClass) : TkvCountedBy(aClass) {}

double TkvpboHardNumbers::ProfitLaborPercent() const
{
    if (!HostServices)
        return 0;
    auto settings = HostServices->GetSystemSettings();
    return settings ? settings->GetProfitLaborPercentage() : 0.0;
}

// The four labour shares are computed at each call from the stored labour and the host's current
// percentage. A changed host setting therefore moves profit and expense without a recalculation of
// the line.
Currency TkvpboHardNumbers::ProfitDesignLabor()
{
    return kvLaborProfitShare(GetDesignLabor(), ProfitLaborPercent());
}

Currency TkvpboHardNumbers::ProfitProductionLabor()
{
    return kvLaborProfitShare(GetProductionLabor(), ProfitLaborPercent());
}

Currency TkvpboHardNumbers::OverheadDesignLabor()
{
    return kvLaborOverhead(GetDesignLabor(), ProfitLaborPercent());
}

Currency TkvpboHardNumbers::OverheadProductionLabor()
{
    return kvLaborOverhead(GetProductionLabor(), ProfitLaborPercent());
}

// Only the overhead part of labour counts as expense; the rest appears in ProfitAmount. Material
// markup is likewise left to the profit side.
Currency TkvpboHardNumbers::ExpenseAmount()
{
    return GetMaterialCost() + OverheadDesignLabor() + OverheadProductionLabor();
}

// The terms are summed with their stored signs. InternalRecalculate stores the quantity discount
// as a negative amount, so adding it here lowers the profit; storing it positive would raise the
// profit instead.
Currency TkvpboHardNumbers::ProfitAmount()
{
    return GetMaterialMarkup() + ProfitDesignLabor() + ProfitProductionLabor() + GetQuantityDiscount()
         + GetMarketLevelAdjustment() + GetShopWorkloadAdjustment() + GetOverriddenPriceAdjustment()
         + GetMarginAdjustment() + GetJobDiscount();
}

qint32 TkvpboHardNumbers::ProfitPercentage()
{
    return kvProfitPercentage(ProfitAmount(), ExpenseAmount());
}

// ----------------------------------------------------------- calculator

TkvpboLineItemCalculator::TkvpboLineItemCalculator(const TClassMetadata* aClass) : TPersistentObject(aClass) {}

// Null when the attribute holds no object or one of another class.
TkvpboSubjectives* TkvpboLineItemCalculator::Subjectives() const
{
    return dynamic_cast<TkvpboSubjectives*>(Attribute(QStringLiteral("Subjectives"))->ValueObject());
}

// ------------------------------------------------------------ line item

TkvpboPluginLineItem::TkvpboPluginLineItem(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

// Defined here because the header only forward-declares the classes held by the TObjectRef
// members, while this file includes their full definitions.
TkvpboPluginLineItem::~TkvpboPluginLineItem() = default;

void TkvpboPluginLineItem::InitializeDefaults()
{
    TkvpboPluginObject::InitializeDefaults();
    SetAutoDescription(true);
    SetTaxable(true);
    SetDescription(QString());
    // Each, quantity and total are written straight to their attributes. SetEach and SetTotal
    // would derive one value from another through Quantity(), which calls the plug-in's correction
    // hook.
    fEachAttr->SetAsFloat(0);
    fQuantityAttr->SetAsFloat(1);
    fTotalAttr->SetAsCurrency(Currency());
    SetRoundTo2Places(false);
    fDescriptionTextOnLastRecalc.clear();
    // Dropping the kept rates makes the next DesignRate or ProductionRate call ask the host again.
    // The kept settings object is not dropped here.
    fHardNumbers = nullptr;
    fDesignRate = nullptr;
    fProductionRate = nullptr;
    SetApplyQuantityDiscount(true);
    // UpdateHarnessedItems and the discount step use these two wrappers without a null test, so
    // they must be in place before the line is recalculated.
    fQuantityDiscount = kvObjectAs<TkvpboQuantityDiscount>(
        TPersistentObject::Create(QStringLiteral("TkvpboQuantityDiscount")), "TkvpboQuantityDiscount");
    fSalesTax = kvObjectAs<TkvpboSalesTax>(TPersistentObject::Create(QStringLiteral("TkvpboSalesTax")),
                                           "TkvpboSalesTax");
    // Read once and kept, so a later change of the host setting does not reach a line already
    // initialized. Only the exact text "1" turns it on; without a host or settings it stays off.
    fUseV1MarketLevelRange = false;
    if (HostServices)
        if (auto settings = HostServices->GetSettings())
            fUseV1MarketLevelRange = settings->GetSettingValue(QStringLiteral("UseV1MarketLevelRange"),
                                                               QStringLiteral("0"))
                                  == QLatin1String("1");
}

double TkvpboPluginLineItem::Quantity()
{
    double quantity = fQuantityAttr->AsFloat();
    // The plug-in's correction runs before the zero test, so a correction that yields 0 also ends
    // up as 1. Callers divide by the result and rely on this order. Reading the quantity thus
    // writes the attribute too, which keeps the stored value equal to the one used for pricing.
    InternalSetQuantity(quantity);
    if (kvFloatCompare(quantity, 0, 0.0001) == 0)
        quantity = 1;
    fQuantityAttr->SetAsFloat(quantity);
    return quantity;
}

// Only an exact 0 is replaced here, and the plug-in's correction is not applied. A value such as
// 0.00005 is stored as given and becomes 1 at the next Quantity() call.
void TkvpboPluginLineItem::SetQuantity(double aValue)
{
    fQuantityAttr->SetAsFloat(aValue == 0 ? 1.0 : aValue);
}

void TkvpboPluginLineItem::SetEach(double aValue)
{
    fEachAttr->SetAsFloat(aValue);
    // The each price keeps its decimals and only the total is rounded: 0.3333 x 3 = 0.9999 gives a
    // total of 1.00.
    fTotalAttr->SetAsCurrency(Currency::FromDouble(kvRoundTo2(static_cast<long double>(aValue) * Quantity())));
}

void TkvpboPluginLineItem::SetTotal(Currency aValue)
{
    const Currency total = kvRoundToCentsHalfEven(aValue);
    fTotalAttr->SetAsCurrency(total);
    // Each is written to its attribute and not through SetEach, which would compute the total
    // again and overwrite the amount just stored. A total of 10.00 for 3 pieces gives an each
    // price of 3.3333..., unrounded.
    fEachAttr->SetAsFloat(static_cast<double>(total.ToLongDouble() / Quantity()));
}

TkvWasteMarkupMethod TkvpboPluginLineItem::WasteMaterialMarkupMethod() const
{
    return TkvWasteMarkupMethod(fWasteMaterialMarkupMethodAttr->AsInteger());
}

void TkvpboPluginLineItem::SetWasteMaterialMarkupMethod(TkvWasteMarkupMethod aValue)
{
    fWasteMaterialMarkupMethodAttr->SetAsInteger(aValue);
}

// The percentage follows the stored method. The integer is cast without a range check, so a value
// outside the two handled methods falls to the default and gives 0.
qint32 TkvpboPluginLineItem::WasteMarkupPercentage()
{
    switch (WasteMaterialMarkupMethod()) {
    case wmSameAsMedia:
        return InternalGetMediaMarkupPercentage();
    case wmCustomMarkup:
        return CustomWasteMarkupPercentage();
    default:
        return 0;
    }
}

TkvpboSubjectives* TkvpboPluginLineItem::Subjectives() const
{
    return dynamic_cast<TkvpboSubjectives*>(fSubjectivesAttr->ValueObject());
}

int TkvpboPluginLineItem::AddUpcharge(TkvpboHarnessedUpcharge* aUpcharge)
{
    return fUpchargesAttr->Add(aUpcharge);
}

void TkvpboPluginLineItem::InsertUpcharge(int aIndex, TkvpboHarnessedUpcharge* aUpcharge)
{
    fUpchargesAttr->Insert(aIndex, aUpcharge);
}

void TkvpboPluginLineItem::DeleteUpcharge(int aIndex)
{
    fUpchargesAttr->RemoveAt(aIndex);
}

// Returns the index the upcharge had before removal, or a negative value, with the list unchanged,
// when it is null or not in the list. Later upcharges move down by one, so indexes held by a
// caller no longer fit.
int TkvpboPluginLineItem::RemoveUpcharge(TkvpboHarnessedUpcharge* aUpcharge)
{
    const int index = IndexOfUpcharge(aUpcharge);
    if (index >= 0)
        fUpchargesAttr->RemoveAt(index);
    return index;
}

int TkvpboPluginLineItem::IndexOfUpcharge(TkvpboHarnessedUpcharge* aUpcharge) const
{
    return aUpcharge ? fUpchargesAttr->IndexOf(aUpcharge) : -1;
}

void TkvpboPluginLineItem::ClearUpcharges()
{
    fUpchargesAttr->Clear();
}

// Gives null for an entry that is not a TkvpboHarnessedUpcharge, so callers that walk the list
// have to test the result.
TkvpboHarnessedUpcharge* TkvpboPluginLineItem::Upcharges(int aIndex) const
{
    return dynamic_cast<TkvpboHarnessedUpcharge*>(fUpchargesAttr->Item(aIndex));
}

void TkvpboPluginLineItem::SetUpcharges(int aIndex, TkvpboHarnessedUpcharge* aUpcharge)
{
    ReplaceListItem(fUpchargesAttr, aIndex, aUpcharge);
}

TkvpboQuantityDiscount* TkvpboPluginLineItem::QuantityDiscount() const
{
    return fQuantityDiscount.Get();
}

TkvpboSalesTax* TkvpboPluginLineItem::SalesTax() const
{
    return fSalesTax.Get();
}

// Tries the kept object, then the host's stored settings for the class, then a new object. It
// either returns an object or throws, so callers use the result without a null test. Nothing in
// this class clears the kept object, so a line stays with the settings it first obtained.
TkvpboPluginSettings* TkvpboPluginLineItem::Settings()
{
    if (fSettings)
        return fSettings.Get();
    const TkvpboPluginSettingsClass settingsClass = PluginSettingsClass();
    if (settingsClass.isEmpty())
        FailAssertion(QStringLiteral("Assertion failure: the line item %1 names no settings class").arg(ClassName()));
    TPersistentObjectRef settings;
    if (HostServices)
        settings = TPersistentObjectRef::Adopt(
            HostServices->RetrievePluginObject(settingsClass, QLatin1String(kvPluginSettingsUniqueID)));
    if (!settings) {
        // A settings class the model does not hold gives no settings at all.
        try {
            settings = TPersistentObject::Create(settingsClass);
        } catch (const EPersistenceError& e) {
            FailAssertion(QStringLiteral("Assertion failure: no settings of the class %1 can be made (%2)")
                              .arg(settingsClass, e.Message()));
        }
    }
    fSettings = kvObjectAs<TkvpboPluginSettings>(settings, "TkvpboPluginSettings");
    if (!fSettings)
        FailAssertion(QStringLiteral("Assertion failure"));
    return fSettings.Get();
}

// Only a rate that was found is kept. While the host has none, each call asks again, so a rate
// added later is picked up at the next recalculation.
TkvIntfPtr<IkvLaborRate> TkvpboPluginLineItem::DesignRate()
{
    if (!fDesignRate)
        fDesignRate = FetchLaborRate(kDesignLaborRateID);
    return fDesignRate;
}

TkvIntfPtr<IkvLaborRate> TkvpboPluginLineItem::ProductionRate()
{
    if (!fProductionRate)
        fProductionRate = FetchLaborRate(kProductionLaborRateID);
    return fProductionRate;
}

// Sums in floating point, for upcharges that count as minutes or percentages. Entries of another
// class or type are skipped, and an empty list gives 0.
double TkvpboPluginLineItem::SumOfUpchargeTotals(TkvUpchargeType aType) const
{
    double sum = 0;
    const int count = fUpchargesAttr->Count();
    for (int i = 0; i < count; ++i)
        if (const auto* upcharge = dynamic_cast<const TkvpboHarnessedUpcharge*>(fUpchargesAttr->Item(i));
            upcharge && upcharge->UpchargeType() == aType)
            sum += upcharge->Total();
    return sum;
}

// The money counterpart of SumOfUpchargeTotals. Each value x quantity becomes Currency before it
// is added, so rounding happens per upcharge and not once on the sum.
Currency TkvpboPluginLineItem::SumOfUpcharges(TkvUpchargeType aType) const
{
    Currency sum;
    const int count = fUpchargesAttr->Count();
    for (int i = 0; i < count; ++i)
        if (const auto* upcharge = dynamic_cast<const TkvpboHarnessedUpcharge*>(fUpchargesAttr->Item(i));
            upcharge && upcharge->UpchargeType() == aType)
            sum += Currency::FromDouble(static_cast<long double>(upcharge->Value()) * upcharge->Quantity());
    return sum;
}

// ---- minutes and displays

double TkvpboPluginLineItem::Calc_DesignTimeMinutes()
{
    return Settings()->BaseDesignTimeMin();
}

double TkvpboPluginLineItem::Calc_TotalProductionMinutes()
{
    return Settings()->BaseProductionTimeMin();
}

void TkvpboPluginLineItem::ArtworkComplexityAdjustment(double& aMinutes)
{
    aMinutes += Subjectives()->ArtworkComplexity() * 600 / 100.0;
}

void TkvpboPluginLineItem::GeneralDifficultyLevelAdjustment(double& aMinutes)
{
    // The addition is proportional to the minutes reached so far, so it has to come after the
    // upcharges. With 60 minutes and level 2 it adds 2 x 60 / 10 = 12 and gives 72.
    aMinutes += Subjectives()->GeneralDifficultyLevel() * aMinutes / 10.0;
}

// The order matters: minute upcharges are scaled by the percentage upcharges, while the minutes
// for artwork complexity are added afterwards and are not scaled. A base of 30, 10 extra minutes
// and 25 % give 50; a complexity of 2 adds 12 and makes 62.
double TkvpboPluginLineItem::DesignTimeMinutes()
{
    double minutes = Calc_DesignTimeMinutes();
    minutes += SumOfUpchargeTotals(utDesignMin);
    // (1 + S / 100) written so that whole percentages stay exact.
    minutes = minutes * (100.0 + SumOfUpchargeTotals(utDesignPercent)) / 100.0;
    ArtworkComplexityAdjustment(minutes);
    return minutes;
}

// Here the last step scales everything before it. A base of 40, 10 extra minutes and 20 % give 60;
// a difficulty of 1 raises that to 66.
double TkvpboPluginLineItem::ProductionTimeMinutes()
{
    double minutes = Calc_TotalProductionMinutes();
    minutes += SumOfUpchargeTotals(utProductionMin);
    minutes = minutes * (100.0 + SumOfUpchargeTotals(utProductionPercent)) / 100.0;
    GeneralDifficultyLevelAdjustment(minutes);
    return minutes;
}

QString TkvpboPluginLineItem::DesignTimeDisplay()
{
    return kvMinutesToTimeDisplay(DesignTimeMinutes());
}

QString TkvpboPluginLineItem::ProductionTimeDisplay()
{
    if (Initializing())
        return QString();
    return kvMinutesToTimeDisplay(ProductionTimeMinutes());
}

// ---- labour, upcharges, adjustments

Currency TkvpboPluginLineItem::Calc_DesignLabor()
{
    // A missing rate throws here. InternalRecalculate catches that and prices without labour, but
    // other callers have to handle it themselves.
    auto rate = DesignRate();
    if (!rate)
        FailAssertion(QStringLiteral("The labor rate %1 is missing").arg(kDesignLaborRateID));
    const Currency perMinute = rate->GetRatePerMinute();
    return perMinute * static_cast<long double>(DesignTimeMinutes());
}

Currency TkvpboPluginLineItem::Calc_ProductionLabor()
{
    auto rate = ProductionRate();
    if (!rate)
        FailAssertion(QStringLiteral("The labor rate %1 is missing").arg(kProductionLaborRateID));
    const Currency perMinute = rate->GetRatePerMinute();
    return perMinute * static_cast<long double>(ProductionTimeMinutes());
}

Currency TkvpboPluginLineItem::Calc_DollarAmountUpcharges()
{
    return SumOfUpcharges(utDollarAmount);
}

// An override must set both amounts: aCost is what the material costs and aTotal what is charged
// for it. InternalRecalculate records the difference as material markup.
void TkvpboPluginLineItem::Calc_Materials(Currency& aCost, Currency& aTotal)
{
    aCost = Currency();
    aTotal = Currency();
}

Currency TkvpboPluginLineItem::ShopWorkloadAdjustment(Currency aAmount)
{
    // To cents of A x ((W - 50) / 2 + 100) / 100 - A, that is A x (W - 50)
    // / 200, rounded once from the exact value.
    const qint64 workload = Subjectives()->ShopWorkload();
    // With an amount of 200.00 and a workload of 70 this is 200.00 x 20 / 200 = 20.00. A workload
    // below 50 gives a negative adjustment.
    return aAmount.MulDivToCents(workload - 50, 200);
}

Currency TkvpboPluginLineItem::MarketLevelAdjustment(Currency aAmount)
{
    return kvCalcMarketLevelAdjustment(Subjectives()->MarketLevel(), aAmount, fUseV1MarketLevelRange);
}

Currency TkvpboPluginLineItem::MarginAdjustment(Currency aAmount)
{
    // To cents of ((100 - M) / 50 + 1) x A - A, that is A x (100 - M) / 50,
    // rounded once from the exact value.
    const qint64 margin = Subjectives()->Margin();
    // With an amount of 100.00 and a margin of 75 this is 100.00 x 25 / 50 = 50.00. A lower margin
    // value therefore raises the price: 100 leaves it as it is and 0 triples it.
    return aAmount.MulDivToCents(100 - margin, 50);
}

void TkvpboPluginLineItem::UpdateHarnessedItems()
{
    fQuantityDiscount->SetListMemberID(QDiscID());
    fSalesTax->SetListMemberID(SalesTaxID());
}

bool TkvpboPluginLineItem::Final_Total_Per_SF(Currency& aFinalTotal)
{
    aFinalTotal = Currency();
    return false;
}

// ---- the price

void TkvpboPluginLineItem::InternalRecalculate()
{
    TkvpboPluginObject::InternalRecalculate();
    fDescriptionTextOnLastRecalc = Description();
    // The wrappers take over the current IDs before pricing; otherwise the discount step below
    // could still use the percentage of a previously chosen discount.
    UpdateHarnessedItems();
    // The result is dropped on purpose. Missing settings have to fail here, outside the try block,
    // because the same failure inside the labour calculation could be taken for a missing rate and
    // price the line without labour.
    Settings();

    // Null when no breakdown is set. The price comes out the same either way; only the recording
    // is skipped.
    IkvHardNumbers* hardNumbers = fHardNumbers.Get();

    Currency matCost;
    Currency matTotal;
    Calc_Materials(matCost, matTotal);
    // Both amounts are rounded before the markup is taken, so cost plus markup equals the charged
    // amount to the cent. A cost of 12.345 and a total of 18.505 become 12.34 and 18.50, with a
    // markup of 6.16.
    matCost = kvRoundToCentsHalfEven(matCost);
    matTotal = kvRoundToCentsHalfEven(matTotal);
    if (hardNumbers)
        hardNumbers->SetMaterialMarkup(matTotal - matCost);

    // A missing labour rate prices the line without labour.
    Currency desLabor;
    Currency prodLabor;
    try {
        desLabor = kvRoundToCentsHalfEven(Calc_DesignLabor());
        prodLabor = kvRoundToCentsHalfEven(Calc_ProductionLabor());
    } catch (const EkvError& e) {
        // Both are cleared because design labour may already be set when production labour fails.
        // Labour is priced in full or not at all.
        desLabor = Currency();
        prodLabor = Currency();
        if (CSErrors.IsEnabled())
            CSErrors.Send(QStringLiteral("Labor not priced: %1").arg(e.Message()));
    }
    if (hardNumbers) {
        hardNumbers->SetDesignLabor(desLabor);
        hardNumbers->SetProductionLabor(prodLabor);
    }

    const Currency dollarUpcharges = Calc_DollarAmountUpcharges();
    Currency localTotal = desLabor + prodLabor + matTotal + dollarUpcharges;
    if (hardNumbers)
        hardNumbers->SetMiscAdjustments(dollarUpcharges);

    // Each adjustment is taken from the total that includes the ones before it, so the order
    // changes the price. With 200.00, a workload of 70, no market adjustment and a margin of 75,
    // the total goes to 220.00 and then 330.00.
    const Currency shopWorkloadAdj = ShopWorkloadAdjustment(localTotal);
    localTotal += shopWorkloadAdj;
    const Currency marketLevelAdj = MarketLevelAdjustment(localTotal);
    localTotal += marketLevelAdj;
    const Currency marginAdj = MarginAdjustment(localTotal);
    localTotal += marginAdj;

    // Keeps the total as it was before the each price is rounded, so that the rounding difference
    // can be recorded further down.
    Currency unroundedTotal = localTotal;
    const double quantity = Quantity();
    if (Overridden()) {
        // An overridden line keeps its entered each price. The total computed so far stays in
        // localTotal, as the amount the override is measured against.
        SetNonDiscountedEachPrice(Each());
    } else {
        SetNonDiscountedEachPrice(static_cast<double>(localTotal.ToLongDouble() / quantity));
        // The total is rebuilt from the rounded each price so that the two agree. With 100.00 for
        // 3 pieces, 33.3333 becomes 33.33 and the total 99.99.
        if (RoundTo2Places()) {
            // The each price in whole cents is an exact amount; the quantity
            // times it is rounded once (80.00625 is 80.0062).
            localTotal = Currency::FromDouble(kvRoundTo2(NonDiscountedEachPrice())) * quantity;
        } else {
            localTotal = Currency::FromDouble(static_cast<long double>(quantity) * NonDiscountedEachPrice());
        }
    }

    Currency qDiscAmt;
    // A discount needs a chosen ID and a quantity above 1 by more than the tolerance, so a single
    // piece gets none.
    if (ApplyQuantityDiscount() && !QDiscID().isEmpty() && kvFloatCompare(quantity, 1, 0.0001) > 0) {
        const double percent = fQuantityDiscount->DiscountPercentForQuantity(quantity);
        // P / 100 x LocalTotal: to cents the way kvRoundTo2 rounds, or from
        // the exact values to four decimals.
        qDiscAmt = RoundTo2Places()
            ? Currency::FromDouble(kvRoundTo2(localTotal.ToLongDouble() * percent / 100))
            : localTotal.Percent(percent);
        // The discount comes off both totals, which leaves their difference as the rounding of the
        // each price alone.
        localTotal -= qDiscAmt;
        unroundedTotal -= qDiscAmt;
    }

    if (hardNumbers) {
        hardNumbers->SetShopWorkloadAdjustment(shopWorkloadAdj);
        hardNumbers->SetMaterialCost(matCost);
        hardNumbers->SetMarginAdjustment(marginAdj);
        hardNumbers->SetMarketLevelAdjustment(marketLevelAdj);
        hardNumbers->SetQuantityDiscount(-qDiscAmt);
        // Adds the rounding difference to the dollar upcharges stored earlier in this run, for
        // instance 99.99 - 100.00 = -0.01. That earlier call replaces the old value; without it
        // the differences would pile up with each recalculation.
        hardNumbers->SetMiscAdjustments(hardNumbers->GetMiscAdjustments() + (localTotal - unroundedTotal));
    }

    if (Overridden()) {
        // SetTotal also writes the each price back as total / quantity. An entered 3.333 for 3
        // pieces gives 9.999, a total of 10.00 and then an each price of 3.3333...
        SetTotal(Currency::FromDouble(static_cast<long double>(quantity) * Each()));
    } else {
        const long double each = localTotal.ToLongDouble() / quantity;
        // SetEach derives the total from the rounded each price. With 100.00 for 3 pieces and four
        // decimals, 33.3333 x 3 = 99.9999 is stored as 100.00.
        SetEach(static_cast<double>(RoundTo2Places() ? kvRoundTo2(each) : kvRoundTo4(each)));
    }

    // For an overridden line this is the gap between the entered and the computed price: 3 pieces
    // at 40.00 against 100.00 give 20.00. For other lines it holds whatever the final rounding
    // left over.
    const Currency overrideAdj = Total() - localTotal;
    if (hardNumbers)
        hardNumbers->SetOverriddenPriceAdjustment(overrideAdj);

    if (AutoDescription()) {
        if (Description() != fDescriptionTextOnLastRecalc) {
            SetAutoDescription(false);
        } else {
            const QString text = GetAutoDescriptionText();
            SetDescription(text);
            fDescriptionTextOnLastRecalc = text;
        }
    }

    if (CSVars.IsEnabled())
        CSVars.Send(QStringLiteral("Recalculated Line Item"), QVariant(ClassName() + QLatin1Char(' ') + Id()));
}

void TkvpboPluginLineItem::AttributeChanged(TAttribute* aAttribute)
{
    TkvpboPluginObject::AttributeChanged(aAttribute);
    if (CSVars.IsEnabled())
        CSVars.Send(QStringLiteral("Attribute Changed"), QVariant(aAttribute->Name()));
    Recalculate();
}

void TkvpboPluginLineItem::OwnedObjectChanged(TPersistentObject* aPart)
{
    TkvpboPluginObject::OwnedObjectChanged(aPart);
    // Changes inside an owned part are reported here and not through AttributeChanged, so both
    // handlers have to ask for the recalculation.
    Recalculate();
}

// ---- detail XML

void TkvpboPluginLineItem::AddWorkOrderXMLItem(QString& aXML, const QString& aDescr, const QVariant& aValue)
{
    AddDetailLine(aXML, aDescr, aValue);
}

void TkvpboPluginLineItem::AddJobManifestXMLItem(QString& aXML, const QString& aID, const QString& aListName,
                                                 const QString& aDescription, const QString& aQuantity)
{
    kvXMLAddStartTag(aXML, QStringLiteral("Item"));
    aXML += kvXMLMakeTag(QStringLiteral("ID"), aID);
    aXML += kvXMLMakeTag(QStringLiteral("ListName"), aListName);
    aXML += kvXMLMakeTag(QStringLiteral("Description"), aDescription);
    aXML += kvXMLMakeTag(QStringLiteral("Quantity"), aQuantity);
    kvXMLAddEndTag(aXML, QStringLiteral("Item"));
}

QString TkvpboPluginLineItem::InternalGetWorkOrderUpchargesDetailsXML()
{
    QString xml;
    for (int i = 0; i < UpchargeCount(); ++i) {
        // The separator line comes before each upcharge, the first included.
        AddWorkOrderXMLItem(xml, QLatin1String(kvWorkOrderDetailNewLine), QString());
        const TkvpboHarnessedUpcharge* upcharge = Upcharges(i);
        // Numbers start at 1 while indexes start at 0. An entry that is not an upcharge still gets
        // its line, with an empty description, so the numbers keep matching positions in the list.
        AddWorkOrderXMLItem(xml, QStringLiteral("Upcharge %1").arg(i + 1),
                            upcharge ? upcharge->Description() : QString());
    }
    return xml;
}
