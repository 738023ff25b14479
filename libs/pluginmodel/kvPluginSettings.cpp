/*
 * Fills new settings objects and print speeds with their starting values, and maps stored integers
 * to enum values and unit texts. The settings classes do this in InitializeDefaults, which
 * AfterCreate runs with Initializing set, so Recalculate does nothing meanwhile; the print speed
 * does it in Initialize. Each override calls its base first, so the values of the derived class
 * win.
 */
#include "kvPluginSettings.h"

#include "kvIntf.h"

QString _FtSqPerHr()
{
    return QString::fromUtf8("ft\u00B2/hr");
}

QString _MSqPerHr()
{
    return QString::fromUtf8("m\u00B2/hr");
}

// ---------------------------------------------------------------- settings

TkvpboPluginSettings::TkvpboPluginSettings(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

TkvWasteMarkupMethod TkvpboPluginSettings::DefWasteMaterialMarkupMethod() const
{
    // The stored ordinal is cast with no range check, and renumbering the enumeration would change
    // the meaning of saved settings.
    return TkvWasteMarkupMethod(fDefWasteMaterialMarkupMethodAttr->AsInteger());
}

void TkvpboPluginSettings::SetDefWasteMaterialMarkupMethod(TkvWasteMarkupMethod aValue)
{
    fDefWasteMaterialMarkupMethodAttr->SetAsInteger(aValue);
}

void TkvpboPluginSettings::InitializeDefaults()
{
    TkvpboPluginObject::InitializeDefaults();
    SetApplyQuantityDiscount(true);
    SetBaseDesignTimeMin(0);
    SetBaseProductionTimeMin(0);
    SetChargeSalesTax(true);
    SetDefQDiscID(QStringLiteral("qSystem - Default QuanDisc"));
    SetDefSalesTaxID(QStringLiteral("Default Sales Tax"));
    SetDefWasteMaterialMarkupMethod(wmSameAsMedia);
    SetDefWasteMaterialMarkupPercentage(100);
    SetInitialConfigComplete(false);
    // Two levels of 50 give MarketLevel() = (50 + 50) / 2 = 50, at which
    // kvCalcMarketLevelAdjustment returns zero in either range.
    SetMarketLevel1(50);
    SetMarketLevel2(50);
    SetRoundTo2Places(false);
    SetSortListsByCategory(false);
}

TkvpboVinylPluginSettings::TkvpboVinylPluginSettings(const TClassMetadata* aClass) : TkvpboPluginSettings(aClass) {}

void TkvpboVinylPluginSettings::InitializeDefaults()
{
    TkvpboPluginSettings::InitializeDefaults();
    // Minutes for one sheet of 48 x 96 = 4608 square inches: 25 + 20 + 15 = 60 minutes make
    // CutWeedMaskMinPerSqIn about 0.013.
    SetCutMinutes(25);
    SetWeedMinutes(20);
    SetMaskMinutes(15);
    SetApplyMinutes(30);
    SetDefTransferTapeID(QStringLiteral("Default Transfer Tape"));
    SetBaseDesignTimeMin(0);
    SetBaseProductionTimeMin(0);
}

// ------------------------------------------------------------ print speeds

TkvpboResolution::TkvpboResolution(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

TkvpboPrintSpeed::TkvpboPrintSpeed(const TClassMetadata* aClass) : TkvpboPluginObject(aClass) {}

void TkvpboPrintSpeed::Initialize()
{
    TkvpboPluginObject::Initialize();
    SetDescription(QStringLiteral("New print speed"));
    SetSpeed(1);
    SetSqUnitsPerHr(euSqFeet);
    // The resolution part is made on first use with its own defaults
    // (1200 x 1200).
}

TkvpboResolution* TkvpboPrintSpeed::Resolution() const
{
    return dynamic_cast<TkvpboResolution*>(fResolutionAttr->ValueObject());
}

QString TkvpboPrintSpeed::SqUnitsPerHrStr() const
{
    // A stored unit other than the two reads as square metres, so writing its text back stores
    // euSqMeters.
    return SqUnitsPerHr() == euSqFeet ? _FtSqPerHr() : _MSqPerHr();
}

void TkvpboPrintSpeed::SetSqUnitsPerHrStr(const QString& aValue)
{
    SetSqUnitsPerHr(aValue == _FtSqPerHr() ? euSqFeet : euSqMeters);
}
