/*
 * Turns rows of the first generation's tables into typed settings objects that can be read through
 * interfaces. A class's LoadFrom copies the row's fields into members, and the getters return
 * those members unchanged. In the class templates, LoadFrom and ResetDefaults run the parent level
 * first and then handle their own members, so a value set further down the tree wins over the
 * parent's. TqProductionDefaults stands outside that tree as a part of the vinyl signs settings,
 * and TqPluginConfigurations gathers all the configurations behind pointers. References between
 * objects and nested parts are filled in by the reader, not by LoadFrom.
 */
#pragma once

// The first generation's settings of its pricing plug-ins: one record held
// all twelve configurations as parts; the importer reads three of them
// through the interfaces of kvQ1MachinesIntf.h. A new configuration has every
// value zero, empty or False; ResetDefaults restores the first generation's
// factory settings (the import never calls it).
//
// The classes follow the interfaces' tree: each level is a template over the
// interface it implements, so that one class answers its own interface and
// every parent's with one set of fields.

#include "fgTable.h"
#include "kvCurrency.h"
#include "kvQ1MachinesIntf.h"
#include "kvQ1Model.h"

#include <QString>

// Reads a field into aTarget when the record has it.
template <class T>
void kvQ1Read(const TFirstGenRecord& aRecord, const char* aField, T& aTarget)
{
    // T is deduced from the member passed in, so the member's type decides the conversion: a
    // qint32 such as MarketLevel is read with value<qint32>(), a double with value<double>().
    // Changing a member's type therefore changes how its column is read.
    if (aRecord.HasField(QLatin1String(aField)))
        aTarget = aRecord.Value(QLatin1String(aField)).template value<T>();
}

// Root of the tree. Every getter is marked override, so an Intf that does not declare one of them
// fails to compile instead of leaving a getter that the interface never reaches.
template <class Intf>
class TqPluginConfigurationT : public TkvInterfacedObject<Intf>
{
public:
    bool GetDontAskAboutConfiguration() override { return DontAskAboutConfiguration; }
    bool GetInitialConfigurationComplete() override { return InitialConfigurationComplete; }
    QString GetPluginName() override { return PluginName; }

    // Reads the fields the record has; fields it lacks keep their values.
    virtual void LoadFrom(const TFirstGenRecord& aRecord)
    {
        // The literals must match the column names of the stored tables. A mistyped name raises no
        // error: HasField is false and the member silently keeps its earlier value.
        kvQ1Read(aRecord, "DontAskAboutConfiguration", DontAskAboutConfiguration);
        kvQ1Read(aRecord, "InitialConfigurationComplete", InitialConfigurationComplete);
        kvQ1Read(aRecord, "PluginName", PluginName);
    }
    // Leaves PluginName alone; the levels that stand for a particular plug-in put their own name
    // in, as TqSSPluginConfigurationT does.
    virtual void ResetDefaults()
    {
        InitialConfigurationComplete = false;
        DontAskAboutConfiguration = false;
    }

    bool DontAskAboutConfiguration = false;
    bool InitialConfigurationComplete = false;
    QString PluginName;
};

// Adds the single tax flag. There is no ResetDefaults at this level, so a reset keeps
// ChargeSalesTax as it was unless a more derived class sets it.
template <class Intf>
class TqOneTaxT : public TqPluginConfigurationT<Intf>
{
public:
    bool GetChargeSalesTax() override { return ChargeSalesTax; }
    void LoadFrom(const TFirstGenRecord& aRecord) override
    {
        // The class qualifier is essential: LoadFrom is virtual, and a plain LoadFrom(aRecord)
        // would call the most derived override again and recurse without end. The same holds for
        // every qualified parent call below.
        TqPluginConfigurationT<Intf>::LoadFrom(aRecord);
        kvQ1Read(aRecord, "ChargeSalesTax", ChargeSalesTax);
    }

    bool ChargeSalesTax = false;
};

template <class Intf>
class TqSubjectivesT : public TqOneTaxT<Intf>
{
public:
    double GetBaseProductionMinutes() override { return BaseProductionMinutes; }
    qint32 GetDefaultArtComplexity() override { return DefaultArtComplexity; }
    qint32 GetMarketLevel() override { return MarketLevel; }
    void LoadFrom(const TFirstGenRecord& aRecord) override
    {
        TqOneTaxT<Intf>::LoadFrom(aRecord);
        kvQ1Read(aRecord, "BaseProductionMinutes", BaseProductionMinutes);
        kvQ1Read(aRecord, "DefaultArtComplexity", DefaultArtComplexity);
        kvQ1Read(aRecord, "MarketLevel", MarketLevel);
    }
    // BaseProductionMinutes is not part of the reset at this level and keeps its present value.
    void ResetDefaults() override
    {
        TqOneTaxT<Intf>::ResetDefaults();
        MarketLevel = 50;
        DefaultArtComplexity = 3;
    }
    // The member is a double, so the division keeps fractions: 90 minutes give 1.5 hours.
    double BaseProductionHours() const { return BaseProductionMinutes / 60; }

    double BaseProductionMinutes = 0;
    qint32 DefaultArtComplexity = 0;
    qint32 MarketLevel = 0;
};

// Level shared by vinyl signs, window graphics and RTA, which all add a default coverage to the
// subjective settings.
template <class Intf>
class TqVinylT : public TqSubjectivesT<Intf>
{
public:
    qint32 GetDefaultVinylCoverage() override { return DefaultVinylCoverage; }
    void LoadFrom(const TFirstGenRecord& aRecord) override
    {
        TqSubjectivesT<Intf>::LoadFrom(aRecord);
        kvQ1Read(aRecord, "DefaultVinylCoverage", DefaultVinylCoverage);
    }
    void ResetDefaults() override
    {
        TqSubjectivesT<Intf>::ResetDefaults();
        // The base class depends on Intf, so its members are not found by plain name lookup inside
        // the template; this-> delays the lookup until Intf is known. Members declared in the same
        // class, such as DefaultVinylCoverage, need no prefix.
        this->DefaultArtComplexity = 3;
        DefaultVinylCoverage = 85;
    }

    qint32 DefaultVinylCoverage = 0;
};

// Holds what TqSSPluginConfiguration and TqSPGPluginConfiguration have in common. The factory name
// set in its ResetDefaults is that of the first; the second has an override of its own.
template <class Intf>
class TqSSPluginConfigurationT : public TqSubjectivesT<Intf>
{
public:
    double GetDefaultMinPerPull() override { return DefaultMinPerPull; }
    double GetScreenSetupCharge() override { return ScreenSetupCharge; }
    void LoadFrom(const TFirstGenRecord& aRecord) override
    {
        TqSubjectivesT<Intf>::LoadFrom(aRecord);
        kvQ1Read(aRecord, "DefaultMinPerPull", DefaultMinPerPull);
        kvQ1Read(aRecord, "ScreenSetupCharge", ScreenSetupCharge);
    }
    void ResetDefaults() override
    {
        // Has to come before the assignments: the parents also write to inherited members, and
        // running them last would overwrite what this level chose.
        TqSubjectivesT<Intf>::ResetDefaults();
        this->PluginName = QStringLiteral("Screen Printed Signs");
        this->ChargeSalesTax = true;
        DefaultMinPerPull = 0.75;
        ScreenSetupCharge = 25;
        this->MarketLevel = 50;
    }

    double DefaultMinPerPull = 0;
    double ScreenSetupCharge = 0;
};

// Derives straight from the root, not from TqOneTaxT, because tax is decided separately for
// flat-rate and hourly items and there is no single ChargeSalesTax.
class TqFFPluginConfiguration final : public TqPluginConfigurationT<IqFFPluginConfiguration>
{
public:
    bool GetChargeSalesTaxForFlatRateItems() override { return ChargeSalesTaxForFlatRateItems; }
    bool GetChargeSalesTaxForHourlyRateItems() override { return ChargeSalesTaxForHourlyRateItems; }
    void LoadFrom(const TFirstGenRecord& aRecord) override;
    void ResetDefaults() override;

    bool ChargeSalesTaxForFlatRateItems = false;
    bool ChargeSalesTaxForHourlyRateItems = false;
};

// Retail items, repeat labour and linear / square items: a name and the tax.
template <class Intf>
class TqOneTaxPluginConfiguration final : public TqOneTaxT<Intf>
{
public:
    void ResetDefaults() override
    {
        TqOneTaxT<Intf>::ResetDefaults();
        // The branch is chosen at compile time from the interface type. The last branch takes
        // every interface that is not one of the first two, so another interface added to this
        // template would get the linear / square name and tax unless it has a branch of its own.
        if constexpr (std::is_same_v<Intf, IqRIPluginConfiguration>) {
            this->PluginName = QStringLiteral("Retail Items");
            this->ChargeSalesTax = true;
        } else if constexpr (std::is_same_v<Intf, IqRLPluginConfiguration>) {
            this->PluginName = QStringLiteral("Repeat Labor");
            this->ChargeSalesTax = false;
        } else {
            this->PluginName = QStringLiteral("Linear / Square Items");
            this->ChargeSalesTax = true;
        }
    }
};
using TqRIPluginConfiguration = TqOneTaxPluginConfiguration<IqRIPluginConfiguration>;
using TqRLPluginConfiguration = TqOneTaxPluginConfiguration<IqRLPluginConfiguration>;
using TqLSPluginConfiguration = TqOneTaxPluginConfiguration<IqLSPluginConfiguration>;

// Needs no members: fields, loading and factory values all come from the template. The class gives
// the reader a concrete type to create.
class TqSSPluginConfiguration final : public TqSSPluginConfigurationT<IqSSPluginConfiguration>
{
public:
};

// Adds the flash cure time to the shared screen printing settings. It is the one value among these
// configurations with an overriding setter, so a caller holding just the interface can change it.
class TqSPGPluginConfiguration final : public TqSSPluginConfigurationT<IqSPGPluginConfiguration>
{
public:
    qint32 GetDefaultFlashCureSeconds() override { return DefaultFlashCureSeconds; }
    void SetDefaultFlashCureSeconds(qint32 aValue) override { DefaultFlashCureSeconds = aValue; }
    void LoadFrom(const TFirstGenRecord& aRecord) override;
    void ResetDefaults() override;

    qint32 DefaultFlashCureSeconds = 0;
};

// Rates and times are kept in the units their names give, with no conversion in the getters.
// Members of type qint32 hold whole numbers only, so a thread break rate of 1.5 per 10000 stitches
// cannot be represented, while RejectRatePercent may have a fraction.
class TqEMBPluginConfiguration final : public TqSubjectivesT<IqEMBPluginConfiguration>
{
public:
    qint32 GetColorChangeSeconds() override { return ColorChangeSeconds; }
    qint32 GetNumHeads() override { return NumHeads; }
    qint32 GetDigitizingBaseStitches() override { return DigitizingBaseStitches; }
    double GetDigitizingChargeForBaseStitches() override { return DigitizingChargeForBaseStitches; }
    double GetRejectRatePercent() override { return RejectRatePercent; }
    double GetDigitizingChargePer1000Stitches() override { return DigitizingChargePer1000Stitches; }
    qint32 GetThreadbreaksPer10000Stitches() override { return ThreadbreaksPer10000Stitches; }
    qint32 GetThreadbreakSeconds() override { return ThreadbreakSeconds; }
    qint32 GetStitchesPerMinute() override { return StitchesPerMinute; }
    qint32 GetReloadSecsPerPiece() override { return ReloadSecsPerPiece; }
    void LoadFrom(const TFirstGenRecord& aRecord) override;
    void ResetDefaults() override;

    qint32 ColorChangeSeconds = 0;
    qint32 DigitizingBaseStitches = 0;
    double DigitizingChargeForBaseStitches = 0;
    double DigitizingChargePer1000Stitches = 0;
    qint32 NumHeads = 0;
    double RejectRatePercent = 0;
    qint32 ReloadSecsPerPiece = 0;
    qint32 StitchesPerMinute = 0;
    qint32 ThreadbreakSeconds = 0;
    qint32 ThreadbreaksPer10000Stitches = 0;
};

// Splits the time for a sheet into two shares, cut/weed/mask and apply. Only the first percentage
// is stored and the other is derived, so the two add up to 100 at any time. Its LoadFrom is not
// virtual, as the class has no configuration base.
class TqProductionDefaults final : public TkvInterfacedObject<IqProductionDefaults>
{
public:
    // Square inches of a 4 ft x 8 ft sheet, the unit of the production speed.
    static constexpr double SheetSquareInches = 4608;

    qint32 GetCutWeedMaskPercent() override { return CutWeedMaskPercent; }
    QString GetProductionSpeedString() override { return ProductionSpeedString; }
    void LoadFrom(const TFirstGenRecord& aRecord);

    // The hours per sheet before the first blank: "1", "1.5", "2", "2.5" or
    // "3"; anything else is 0.
    double SeedHours() const;
    // With "2" as the speed this is 2 / 4608, about 0.000434 hours per square inch. Unrecognised
    // text gives 0 hours, and the divisor is a constant, so the result is then simply 0.
    double HoursPerInch() const { return SeedHours() / SheetSquareInches; }
    // Dividing by 100.0 keeps the arithmetic in floating point; with an integer 100 a share of 60
    // would become 0. At speed "2" and 60 percent the result is about 0.00026 hours.
    double CWMHoursPerInch() const { return CutWeedMaskPercent / 100.0 * HoursPerInch(); }
    // The counterpart of CWMHoursPerInch: at speed "2" and 60 percent for the other share, 40
    // percent remain, about 0.00017 hours. Apart from rounding, the two results add up to
    // HoursPerInch.
    double ApplyHoursPerInch() const { return ApplyPercent() / 100.0 * HoursPerInch(); }
    qint32 ApplyPercent() const { return 100 - CutWeedMaskPercent; }
    // Writes the complement to the one stored member: setting 30 stores 70, and ApplyPercent then
    // returns 30 again.
    void SetApplyPercent(qint32 aValue) { CutWeedMaskPercent = 100 - aValue; }

    qint32 CutWeedMaskPercent = 0;
    // Kept as the stored text; SeedHours interprets it at each call, so a change here takes effect
    // at once in all the hour calculations.
    QString ProductionSpeedString;
};

// Besides its plain values it owns a nested part, ProductionDefaults, whose row lies in another
// table. LoadFrom receives only this configuration's row, so the reader loads the nested part in a
// separate step.
class TqVSPluginConfiguration final : public TqVinylT<IqVSPluginConfiguration>
{
public:
    // Has to leave ProductionDefaults pointing to an object, since the reader dereferences it
    // without a check.
    TqVSPluginConfiguration();

    qint32 GetBackgroundCoats() override { return BackgroundCoats; }
    qint32 GetTransferTapeHeightInches() override { return TransferTapeHeightInches; }
    double GetBackgroundMinCharge() override { return BackgroundMinCharge; }
    QString GetBackgroundPaintContainer() override { return BackgroundPaintContainer; }
    double GetBackgroundPaintCost() override { return BackgroundPaintCost; }
    double GetTransferTapeCost() override { return TransferTapeCost; }
    qint32 GetBackgroundPaintCoverageSF() override { return BackgroundPaintCoverageSF; }
    qint32 GetBackgroundPaintMarkup() override { return BackgroundPaintMarkup; }
    qint32 GetTransferTapeMarkup() override { return TransferTapeMarkup; }
    qint32 GetTransferTapeWidthInches() override { return TransferTapeWidthInches; }
    // Hands out the held object, not a copy, so the caller sees later changes to it.
    TkvIntfPtr<IqProductionDefaults> Get_ProductionDefaults() override { return ProductionDefaults; }
    void LoadFrom(const TFirstGenRecord& aRecord) override;
    // The factory settings; the tape in millimetres when aUseMM (the first
    // generation's "UseMM" flag at the time of the call).
    void ResetDefaults() override;
    void ResetDefaults(bool aUseMM);

    // The roll's cost per square inch, to four decimals: the area is width
    // x height to the nearest whole square inch, each dimension divided by
    // 25.4 first when aUseMM.
    Currency TransferTapeInchCost(bool aUseMM) const;
    Currency TransferTapeInchPrice(bool aUseMM) const;

    qint32 BackgroundCoats = 0;
    double BackgroundMinCharge = 0;
    QString BackgroundPaintContainer;
    double BackgroundPaintCost = 0;
    qint32 BackgroundPaintCoverageSF = 0;
    qint32 BackgroundPaintMarkup = 0;
    TkvIntfPtr<TqProductionDefaults> ProductionDefaults;
    double TransferTapeCost = 0;
    // The height and width carry no unit of their own: in a metric setup they hold millimetres in
    // spite of their names. Callers must pass the matching aUseMM to the tape calculations, where
    // 610 would then count as about 24.02 inches.
    qint32 TransferTapeHeightInches = 0;
    qint32 TransferTapeMarkup = 0;
    qint32 TransferTapeWidthInches = 0;
};

class TqWGPluginConfiguration final : public TqVinylT<IqWGPluginConfiguration>
{
public:
    double GetCleaningCharge() override { return CleaningCharge; }
    QString GetTripChargeMethod() override { return TripChargeMethod; }
    double GetTripChargeMinTripCharge() override { return TripChargeMinTripCharge; }
    double GetTripChargePricePerMile() override { return TripChargePricePerMile; }
    void LoadFrom(const TFirstGenRecord& aRecord) override;
    void ResetDefaults() override;
    // Not virtual, so it can be called only through the concrete class; a call through a base
    // reference reaches the form without a parameter.
    void ResetDefaults(bool aUseMM);

    double CleaningCharge = 0;
    QString TripChargeMethod;
    double TripChargeMinTripCharge = 0;
    double TripChargePricePerMile = 0;
};

// Has no fields of its own, so the inherited LoadFrom reads the entire row and only the factory
// values differ.
class TqRTAPluginConfiguration final : public TqVinylT<IqRTAPluginConfiguration>
{
public:
    void ResetDefaults() override;
};

class TqTPPluginConfiguration final : public TqSubjectivesT<IqTPPluginConfiguration>
{
public:
    bool GetInstallPrintsByDefault() override { return InstallPrintsByDefault; }
    // The referenced printer, nil when none.
    TkvIntfPtr<IqTPMachine> Get_DefaultMachine() override { return DefaultMachine; }
    // Reads the values; the reference (the field "DefaultMachine", the Id of
    // a printer) is resolved by the reader.
    void LoadFrom(const TFirstGenRecord& aRecord) override;
    void ResetDefaults() override;

    bool InstallPrintsByDefault = false;
    // Assigned by the reader after LoadFrom. The printer is built afresh from its row, so it is a
    // different object from the one with the same Id in the list of TPMachines.
    TkvIntfPtr<TqTPMachine> DefaultMachine;
};

// DefaultMachine, DefaultInk and DefaultMedia are plain text here, unlike the printer pointer of
// the thermal printing part, and the reader does not look them up in other tables.
class TqInkjetPluginConfiguration final : public TqSubjectivesT<IqInkjetPluginConfiguration>
{
public:
    double GetAddlInkMLPer100DPI() override { return AddlInkMLPer100DPI; }
    double GetBaseInkMlPerSqM() override { return BaseInkMlPerSqM; }
    QString GetDefaultInk() override { return DefaultInk; }
    QString GetDefaultMachine() override { return DefaultMachine; }
    qint32 GetDefaultTrimLevel() override { return DefaultTrimLevel; }
    QString GetDefaultPrintMode() override { return DefaultPrintMode; }
    QString GetDefaultMedia() override { return DefaultMedia; }
    double GetWasteFactorMediaPercent() override { return WasteFactorMediaPercent; }
    double GetWasteFactorLamPercent() override { return WasteFactorLamPercent; }
    void LoadFrom(const TFirstGenRecord& aRecord) override;
    void ResetDefaults() override;

    double AddlInkMLPer100DPI = 0;
    double BaseInkMlPerSqM = 0;
    QString DefaultInk;
    QString DefaultMachine;
    QString DefaultMedia;
    QString DefaultPrintMode;
    qint32 DefaultTrimLevel = 0;
    double WasteFactorLamPercent = 0;
    double WasteFactorMediaPercent = 0;
};

// The record that held all twelve configurations as parts. A new record
// holds twelve new configurations, every value zero, empty or False.
class TqPluginConfigurations
{
public:
    // Every pointer must be set here: the reader loads into the existing parts and dereferences
    // them unchecked.
    TqPluginConfigurations();

    // The parts are held by pointer, so a copy of the record shares its configurations with the
    // original; a change made through one shows in the other.
    TkvIntfPtr<TqEMBPluginConfiguration> EMB;
    TkvIntfPtr<TqFFPluginConfiguration> FreeForm;
    TkvIntfPtr<TqInkjetPluginConfiguration> Inkjet;
    TkvIntfPtr<TqLSPluginConfiguration> LineSquare;
    TkvIntfPtr<TqRLPluginConfiguration> RepeatLabor;
    TkvIntfPtr<TqRIPluginConfiguration> RetailItems;
    TkvIntfPtr<TqRTAPluginConfiguration> RTA;
    TkvIntfPtr<TqSSPluginConfiguration> ScreenPrintedSigns;
    TkvIntfPtr<TqSPGPluginConfiguration> SPG;
    TkvIntfPtr<TqTPPluginConfiguration> ThermalPrinting;
    TkvIntfPtr<TqVSPluginConfiguration> VinylSigns;
    TkvIntfPtr<TqWGPluginConfiguration> WindowGraphics;
};
