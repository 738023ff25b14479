/*
 * Keeps a labour rate as an amount and the interval it is stated in, and works out the rate per
 * hour or per minute from the two at each reading. The derived figures are not stored, and they
 * are rounded to cents, so a conversion need not lead back to the same amount: 10.00 per hour
 * reads as 0.17 per minute.
 */
#include "qlboLaborRate.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvUtils.h"

TQLboLaborRate::TQLboLaborRate(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

Currency TQLboLaborRate::BaseRate() const { return Attribute(QStringLiteral("BaseRate"))->AsCurrency(); }
void TQLboLaborRate::SetBaseRate(Currency aValue) { Attribute(QStringLiteral("BaseRate"))->SetAsCurrency(aValue); }
TQLBaseRateInterval TQLboLaborRate::BaseRateInterval() const
{
    return TQLBaseRateInterval(IntValue(QStringLiteral("BaseRateInterval")));
}
void TQLboLaborRate::SetBaseRateInterval(TQLBaseRateInterval aValue)
{
    SetIntValue(QStringLiteral("BaseRateInterval"), aValue);
}
bool TQLboLaborRate::IsDesignRate() const { return BoolValue(QStringLiteral("IsDesignRate")); }
void TQLboLaborRate::SetIsDesignRate(bool aValue) { SetBoolValue(QStringLiteral("IsDesignRate"), aValue); }

Currency TQLboLaborRate::RatePerHour() const
{
    const Currency rate = BaseRate();
    if (BaseRateInterval() == briHour)
        return rate;
    // The product is rounded once: 0.3333 per minute gives 19.998, which reads as 20.00.
    return Currency::FromDouble(kvRoundTo2(rate.ToLongDouble() * 60));
}

void TQLboLaborRate::SetRatePerHour(Currency aValue)
{
    // On a rate per minute, 50.00 is stored as 0.8333; RatePerHour then finds 49.998 and its
    // rounding to cents gives 50.00 again.
    SetBaseRate(BaseRateInterval() == briHour ? aValue : aValue / 60.0L);
}

Currency TQLboLaborRate::RatePerMinute() const
{
    const Currency rate = BaseRate();
    if (BaseRateInterval() == briMinute)
        return rate;
    return Currency::FromDouble(kvRoundTo2(rate.ToLongDouble() / 60));
}

void TQLboLaborRate::SetRate(double aBaseRate, TQLBaseRateInterval aBaseRateInterval)
{
    SetBaseRate(Currency::FromDouble(aBaseRate));
    SetBaseRateInterval(aBaseRateInterval);
}

void TQLboLaborRate::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    // The derived rates depend on these two attributes and on nothing else.
    AddRecalcTriggers({QStringLiteral("BaseRate"), QStringLiteral("BaseRateInterval")});
    SetBaseRateInterval(briHour);
    SetListID(QStringLiteral("LaborRates_AcctLink"));
    SetIsDesignRate(false);
    AddExportableAttribute(QStringLiteral("BaseRate"));
}

void qlboLaborRateRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboLaborRate"), MakeObjectFactory<TQLboLaborRate>());
}
