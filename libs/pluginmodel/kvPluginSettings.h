#pragma once

// The settings object of a pricing plug-in (kept by the host under the
// settings class name and "Plugin Settings") and the print speeds that
// printer members carry as extras.

#include "kvPluginObject.h"
#include "kvUnits.h"

// The unique ID under which the host keeps a plug-in's settings object.
inline constexpr char kvPluginSettingsUniqueID[] = "Plugin Settings";

// "ft²/hr" and "m²/hr".
QString _FtSqPerHr();
QString _MSqPerHr();

class TkvpboPluginSettings : public TkvpboPluginObject
{
    KV_PBO_BOOLEAN(ApplyQuantityDiscount)
    KV_PBO_INTEGER(BaseDesignTimeMin)
    KV_PBO_INTEGER(BaseProductionTimeMin)
    KV_PBO_BOOLEAN(ChargeSalesTax)
    KV_PBO_STRING(DefQDiscID)
    KV_PBO_STRING(DefSalesTaxID)
    KV_PBO_INTEGER(DefWasteMaterialMarkupPercentage)
    KV_PBO_BOOLEAN(InitialConfigComplete)
    KV_PBO_INTEGER(MarketLevel1)
    KV_PBO_INTEGER(MarketLevel2)
    KV_PBO_BOOLEAN(RoundTo2Places)
    KV_PBO_BOOLEAN(SortListsByCategory)

public:
    explicit TkvpboPluginSettings(const TClassMetadata* aClass);

    TkvWasteMarkupMethod DefWasteMaterialMarkupMethod() const;
    void SetDefWasteMaterialMarkupMethod(TkvWasteMarkupMethod aValue);
    // The mean of the two market-level settings, the remainder dropped.
    qint32 MarketLevel() const { return (MarketLevel1() + MarketLevel2()) / 2; }

protected:
    void InitializeDefaults() override;

private:
    TAttribute* const fDefWasteMaterialMarkupMethodAttr = Attr("DefWasteMaterialMarkupMethod");
};

class TkvpboVinylPluginSettings : public TkvpboPluginSettings
{
    KV_PBO_INTEGER(CutMinutes)
    KV_PBO_INTEGER(WeedMinutes)
    KV_PBO_INTEGER(MaskMinutes)
    KV_PBO_INTEGER(ApplyMinutes)
    KV_PBO_STRING(DefTransferTapeID)

public:
    // Square inches of one 4 ft x 8 ft sheet, the unit of the vinyl times.
    static constexpr double SheetSquareInches = 48.0 * 96.0;

    explicit TkvpboVinylPluginSettings(const TClassMetadata* aClass);

    double CutMinPerSqIn() const { return CutMinutes() / SheetSquareInches; }
    double WeedMinPerSqIn() const { return WeedMinutes() / SheetSquareInches; }
    double MaskMinPerSqIn() const { return MaskMinutes() / SheetSquareInches; }
    double ApplyMinPerSqIn() const { return ApplyMinutes() / SheetSquareInches; }
    double CutWeedMaskMinPerSqIn() const
    {
        return (CutMinutes() + WeedMinutes() + MaskMinutes()) / SheetSquareInches;
    }

protected:
    void InitializeDefaults() override;
};

class TkvpboResolution : public TkvpboPluginObject
{
    KV_PBO_INTEGER(HorzDPI)
    KV_PBO_INTEGER(VertDPI)

public:
    explicit TkvpboResolution(const TClassMetadata* aClass);
};

class IkvProductionSpeed;

class TkvpboPrintSpeed : public TkvpboPluginObject
{
    KV_PBO_STRING(Description)
    KV_PBO_FLOAT(Speed)

public:
    explicit TkvpboPrintSpeed(const TClassMetadata* aClass);

    // The part, created on first use.
    TkvpboResolution* Resolution() const;
    TQLUnit SqUnitsPerHr() const { return TQLUnit(fSqUnitsPerHrAttr->AsInteger()); }
    void SetSqUnitsPerHr(TQLUnit aValue) { fSqUnitsPerHrAttr->SetAsInteger(aValue); }
    // _FtSqPerHr for square feet, else _MSqPerHr. Writing: only the exact
    // text of _FtSqPerHr selects square feet, any other text square metres.
    QString SqUnitsPerHrStr() const;
    void SetSqUnitsPerHrStr(const QString& aValue);
    // Always empty.
    TkvIntfPtr<IkvProductionSpeed> ProductionSpeed() const { return {}; }

protected:
    void Initialize() override;

private:
    TAttribute* const fResolutionAttr = Attr("Resolution");
    TAttribute* const fSqUnitsPerHrAttr = Attr("SqUnitsPerHr");
};
