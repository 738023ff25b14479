/*
 * Keeps an amount of work as whole seconds and converts hours and minutes to and from that one
 * value. Two rates can be held side by side, the item's own and one referenced from the list, and
 * UseCustomRate decides which of them LaborRate returns.
 */
#include "qlboLaborItem.h"

#include "Attribute.h"
#include "DecimalRounding.h"
#include "PersistentModel.h"
#include "qlboErrors.h"

#include <limits>

TQLboLaborItem::TQLboLaborItem(const TClassMetadata* aClass) : TQLboListItemIntf(aClass)
{
}

TQLBaseRateInterval TQLboLaborItem::GetBaseRateInterval()
{
    return TQLBaseRateInterval(IntValue(QStringLiteral("BaseRateInterval")));
}
void TQLboLaborItem::SetBaseRateInterval(TQLBaseRateInterval aValue)
{
    SetIntValue(QStringLiteral("BaseRateInterval"), aValue);
}
TQLboLaborRate* TQLboLaborItem::GetCustomLaborRate() const
{
    // The cast is unchecked, unlike that of the referenced rate, so this attribute must hold a
    // labour rate or nothing.
    return static_cast<TQLboLaborRate*>(Attribute(QStringLiteral("CustomLaborRate"))->ValueObject());
}
void TQLboLaborItem::SetCustomLaborRate(TQLboLaborRate* aValue)
{
    Attribute(QStringLiteral("CustomLaborRate"))->SetValueObject(aValue);
}
TQLboLaborRate* TQLboLaborItem::GetReferencedLaborRate() const
{
    return dynamic_cast<TQLboLaborRate*>(Attribute(QStringLiteral("ReferencedLaborRate"))->ValueObject());
}
void TQLboLaborItem::SetReferencedLaborRate(TQLboLaborRate* aValue)
{
    Attribute(QStringLiteral("ReferencedLaborRate"))->SetValueObject(aValue);
}
qint32 TQLboLaborItem::Seconds() const { return IntValue(QStringLiteral("Seconds")); }
void TQLboLaborItem::SetSeconds(qint32 aValue) { SetIntValue(QStringLiteral("Seconds"), aValue); }
bool TQLboLaborItem::UseCustomRate() const { return BoolValue(QStringLiteral("UseCustomRate")); }
void TQLboLaborItem::SetUseCustomRate(bool aValue) { SetBoolValue(QStringLiteral("UseCustomRate"), aValue); }

// In whole ten-thousandths, so that 3600 seconds are exactly 1 hour.
double TQLboLaborItem::SecondsAs(qint64 aPerUnit) const
{
    // Multiplied in 64 bits, because from 214,749 seconds (about 60 hours) the product no longer
    // fits in 32. The integer division does the cutting: 100 seconds as minutes are 1,000,000 / 60
    // = 16666, so 1.6666.
    return double(qint64(Seconds()) * 10000 / aPerUnit) / 10000;
}

// A product within binary error below a whole second counts as that second.
void TQLboLaborItem::SetSecondsFrom(double aValue, qint64 aPerUnit)
{
    // 0.29 hours x 3600 can come out just below 1044 in binary, and a plain cut would then lose a
    // second.
    const long double seconds =
        DecimalRound(static_cast<long double>(aValue) * aPerUnit, 0, DecimalRoundingDblMaxRelErr, drRndDown);
    // Also refuses what is not a number.
    if (!(seconds >= std::numeric_limits<qint32>::min() && seconds <= std::numeric_limits<qint32>::max()))
        throw EQLboError(QStringLiteral("The time of %1 is too long for a labour item").arg(aValue));
    // Converted only after the range check, since casting a value that does not fit is undefined.
    // The upper limit is about 596,523 hours.
    SetSeconds(qint32(seconds));
}

double TQLboLaborItem::GetHours() { return SecondsAs(3600); }
double TQLboLaborItem::GetMinutes() { return SecondsAs(60); }
// Writing back what GetHours returned can lose time: 1000 seconds read as 0.2777 hours, which are
// stored as 999 seconds.
void TQLboLaborItem::SetHours(double aValue) { SetSecondsFrom(aValue, 3600); }
void TQLboLaborItem::SetMinutes(double aValue) { SetSecondsFrom(aValue, 60); }

TQLboLaborRate* TQLboLaborItem::LaborRate() const
{
    return UseCustomRate() ? GetCustomLaborRate() : GetReferencedLaborRate();
}

void TQLboLaborItem::SetLaborRate(TQLboLaborRate* aValue)
{
    // A list rate switches the custom rate off; null switches it on and clears the reference. The
    // custom rate object itself is left as it was.
    SetUseCustomRate(aValue == nullptr);
    SetReferencedLaborRate(aValue);
}

void TQLboLaborItem::_SetLaborRate(IkvLaborRate* aValue)
{
    SetLaborRate(dynamic_cast<TQLboLaborRate*>(aValue));
}

void TQLboLaborItem::InitializeDefaults()
{
    TQLboItem::InitializeDefaults();
    // Hours and minutes need no triggers of their own, as both setters end in Seconds.
    AddRecalcTriggers({QStringLiteral("BaseRateInterval"), QStringLiteral("CustomLaborRate"),
                       QStringLiteral("ReferencedLaborRate"), QStringLiteral("Seconds")});
    SetHours(1);
    SetUseCustomRate(true);
    SetListID(QStringLiteral("LaborItems_AcctLink"));
}

void qlboLaborItemRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboLaborItem"), MakeObjectFactory<TQLboLaborItem>());
}
