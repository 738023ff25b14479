#pragma once

// The interfaces through which the first-generation importer reads the old
// database's machines and plug-in configurations from the non-visual import
// plug-in, which answers IqQ1ImportFactory. Conventions as in kvIntf.h.

#include "kvInterface.h"

#include <QString>

class IqQ1ImportFactory;
class IqTPMachines;
class IqTPMachine;
class IqTPMachineDPI;
class IqInkjetMachines;
class IqInkjetMachine;
class IqInkjetPrintMode;
class IqProductionDefaults;
class IqPluginConfiguration;
class IqSSPluginConfiguration;
class IqSPGPluginConfiguration;
class IqEMBPluginConfiguration;

class IqQ1ImportFactory : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{AFAF59EE-F6DD-436D-84F4-A5E25687BFD7}")
    virtual TkvIntfPtr<IqTPMachines> TPMachines() = 0;
    virtual TkvIntfPtr<IqInkjetMachines> InkjetMachines() = 0;
    virtual TkvIntfPtr<IqSSPluginConfiguration> SSPluginConfiguration() = 0;
    virtual TkvIntfPtr<IqSPGPluginConfiguration> SPGPluginConfiguration() = 0;
    virtual TkvIntfPtr<IqEMBPluginConfiguration> EMBPluginConfiguration() = 0;
};

// The thermal printers.
class IqTPMachines : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{29E200D2-9F1F-47B4-B015-943C90FEB712}")
    virtual qint32 GetMachineCount() = 0;
    virtual TkvIntfPtr<IqTPMachine> GetMachines(qint32 aIndex) = 0;
};

class IqTPMachine : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{D3D0B1E0-C89D-4BD9-8915-F2510C28F279}")
    virtual qint32 GetDPICount() = 0;
    virtual TkvIntfPtr<IqTPMachineDPI> _GetDPIs(qint32 aIndex) = 0;
    virtual QString GetMachineName() = 0;
    virtual double GetMaxUsableMaterialWidth() = 0;
};

class IqTPMachineDPI : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{B47C2854-69B1-4AB0-BBB4-175516A93455}")
    virtual qint32 GetDPI() = 0;
    virtual double GetPrintSpeed() = 0;
    virtual QString GetPrintSpeedUnits() = 0;
    virtual void SetDPI(qint32 aValue) = 0;
    virtual void SetPrintSpeed(double aValue) = 0;
    virtual void SetPrintSpeedUnits(const QString& aValue) = 0;
};

// The inkjet machines. Has a GUID of its own: it once shared the one of
// IqTPMachines, which handed callers the wrong table of operations.
class IqInkjetMachines : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{F4AC1248-C971-41EA-96A2-2F0ACAC10EC2}")
    virtual qint32 GetMachineCount() = 0;
    virtual TkvIntfPtr<IqInkjetMachine> GetMachines(qint32 aIndex) = 0;
};

class IqInkjetMachine : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{2EF05949-5793-4361-9237-23828EA006FB}")
    virtual QString GetMachineName() = 0;
    virtual qint32 GetPrintModeCount() = 0;
    virtual TkvIntfPtr<IqInkjetPrintMode> _GetPrintModes(qint32 aIndex) = 0;
};

class IqInkjetPrintMode : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{C3038773-B342-4111-8A89-104BD5B3216D}")
    virtual QString GetDescription() = 0;
    virtual qint32 GetHResDPI() = 0;
    virtual double GetPrintSpeed() = 0;
    virtual QString GetPrintSpeedUnits() = 0;
    virtual qint32 GetVResDPI() = 0;
    virtual void SetDescription(const QString& aValue) = 0;
    virtual void SetHResDPI(qint32 aValue) = 0;
    virtual void SetPrintSpeed(double aValue) = 0;
    virtual void SetPrintSpeedUnits(const QString& aValue) = 0;
    virtual void SetVResDPI(qint32 aValue) = 0;
};

class IqProductionDefaults : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{4B77377A-490F-46DD-ABF2-42D316B742FA}")
    virtual qint32 GetCutWeedMaskPercent() = 0;
    virtual QString GetProductionSpeedString() = 0;
};

// ---------------------------------------------------------------------------
// The configuration tree

class IqPluginConfiguration : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{757E211B-D7B1-4E93-AB28-CC25C42A0305}")
    virtual bool GetDontAskAboutConfiguration() = 0;
    virtual bool GetInitialConfigurationComplete() = 0;
    virtual QString GetPluginName() = 0;
};

// Free-form items.
class IqFFPluginConfiguration : public IqPluginConfiguration
{
    KV_INTERFACE_ID(IqPluginConfiguration, "{D90A51DB-8628-4D03-85CB-1291D901704C}")
    virtual bool GetChargeSalesTaxForFlatRateItems() = 0;
    virtual bool GetChargeSalesTaxForHourlyRateItems() = 0;
};

class IqOneTaxPluginConfiguration : public IqPluginConfiguration
{
    KV_INTERFACE_ID(IqPluginConfiguration, "{F6E2B743-8BBE-48B0-A1A5-7DEBD4ADAB7D}")
    virtual bool GetChargeSalesTax() = 0;
};

// Linear and square items.
class IqLSPluginConfiguration : public IqOneTaxPluginConfiguration
{
    KV_INTERFACE_ID(IqOneTaxPluginConfiguration, "{F4EFE197-38FE-4362-A64D-94FF0FA66080}")
};

// Retail items.
class IqRIPluginConfiguration : public IqOneTaxPluginConfiguration
{
    KV_INTERFACE_ID(IqOneTaxPluginConfiguration, "{BB6F19BA-03DD-43A5-AB78-F568834F94AD}")
};

// Repeat labor.
class IqRLPluginConfiguration : public IqOneTaxPluginConfiguration
{
    KV_INTERFACE_ID(IqOneTaxPluginConfiguration, "{131836FC-2699-493A-A61A-D962413AEEDA}")
};

class IqSubjectivesPluginConfiguration : public IqOneTaxPluginConfiguration
{
    KV_INTERFACE_ID(IqOneTaxPluginConfiguration, "{E84F9CC3-1D73-47AC-86D2-4A959499AB6B}")
    virtual double GetBaseProductionMinutes() = 0;
    virtual qint32 GetDefaultArtComplexity() = 0;
    virtual qint32 GetMarketLevel() = 0;
};

class IqVinylPluginConfiguration : public IqSubjectivesPluginConfiguration
{
    KV_INTERFACE_ID(IqSubjectivesPluginConfiguration, "{2B131F31-763A-40F9-A0E5-CE5D7BFF02CF}")
    virtual qint32 GetDefaultVinylCoverage() = 0;
};

// Ready-to-apply graphics.
class IqRTAPluginConfiguration : public IqVinylPluginConfiguration
{
    KV_INTERFACE_ID(IqVinylPluginConfiguration, "{05704248-C8BE-4AAB-B61A-9E5125C00E48}")
};

// Vinyl and painted signs.
class IqVSPluginConfiguration : public IqVinylPluginConfiguration
{
    KV_INTERFACE_ID(IqVinylPluginConfiguration, "{67AC3780-B3E5-45F0-8020-1D9574704975}")
    virtual qint32 GetBackgroundCoats() = 0;
    virtual qint32 GetTransferTapeHeightInches() = 0;
    virtual double GetBackgroundMinCharge() = 0;
    virtual QString GetBackgroundPaintContainer() = 0;
    virtual double GetBackgroundPaintCost() = 0;
    virtual double GetTransferTapeCost() = 0;
    virtual qint32 GetBackgroundPaintCoverageSF() = 0;
    virtual qint32 GetBackgroundPaintMarkup() = 0;
    virtual qint32 GetTransferTapeMarkup() = 0;
    virtual qint32 GetTransferTapeWidthInches() = 0;
    virtual TkvIntfPtr<IqProductionDefaults> Get_ProductionDefaults() = 0;
};

// Window graphics.
class IqWGPluginConfiguration : public IqVinylPluginConfiguration
{
    KV_INTERFACE_ID(IqVinylPluginConfiguration, "{90FD1A3E-40C2-4BEE-B156-08B053823B04}")
    virtual double GetCleaningCharge() = 0;
    virtual QString GetTripChargeMethod() = 0;
    virtual double GetTripChargeMinTripCharge() = 0;
    virtual double GetTripChargePricePerMile() = 0;
};

// Thermal printing.
class IqTPPluginConfiguration : public IqSubjectivesPluginConfiguration
{
    KV_INTERFACE_ID(IqSubjectivesPluginConfiguration, "{F3E7E1E2-037C-4546-8F4C-31E415CF1FC8}")
    virtual bool GetInstallPrintsByDefault() = 0;
    virtual TkvIntfPtr<IqTPMachine> Get_DefaultMachine() = 0;
};

// Wide-format inkjet printing.
class IqInkjetPluginConfiguration : public IqSubjectivesPluginConfiguration
{
    KV_INTERFACE_ID(IqSubjectivesPluginConfiguration, "{9178D4F9-DA95-4107-8096-2B0E10EAEFB9}")
    virtual double GetAddlInkMLPer100DPI() = 0;
    virtual double GetBaseInkMlPerSqM() = 0;
    virtual QString GetDefaultInk() = 0;
    virtual QString GetDefaultMachine() = 0;
    virtual qint32 GetDefaultTrimLevel() = 0;
    virtual QString GetDefaultPrintMode() = 0;
    virtual QString GetDefaultMedia() = 0;
    virtual double GetWasteFactorMediaPercent() = 0;
    virtual double GetWasteFactorLamPercent() = 0;
};

// Screen-printed signs.
class IqSSPluginConfiguration : public IqSubjectivesPluginConfiguration
{
    KV_INTERFACE_ID(IqSubjectivesPluginConfiguration, "{27E0BCE5-1DE7-4D4B-A7C0-BFED015931EA}")
    virtual double GetDefaultMinPerPull() = 0;
    virtual double GetScreenSetupCharge() = 0;
};

// Screen-printed garments.
class IqSPGPluginConfiguration : public IqSSPluginConfiguration
{
    KV_INTERFACE_ID(IqSSPluginConfiguration, "{E2220CAF-66E7-461D-9347-45FB3785C561}")
    virtual qint32 GetDefaultFlashCureSeconds() = 0;
    virtual void SetDefaultFlashCureSeconds(qint32 aValue) = 0;
};

// Embroidery.
class IqEMBPluginConfiguration : public IqSubjectivesPluginConfiguration
{
    KV_INTERFACE_ID(IqSubjectivesPluginConfiguration, "{AD544A95-28BE-4B35-A47C-FA8C77930BB4}")
    virtual qint32 GetColorChangeSeconds() = 0;
    virtual qint32 GetNumHeads() = 0;
    virtual qint32 GetDigitizingBaseStitches() = 0;
    virtual double GetDigitizingChargeForBaseStitches() = 0;
    virtual double GetRejectRatePercent() = 0;
    virtual double GetDigitizingChargePer1000Stitches() = 0;
    virtual qint32 GetThreadbreaksPer10000Stitches() = 0;
    virtual qint32 GetThreadbreakSeconds() = 0;
    virtual qint32 GetStitchesPerMinute() = 0;
    virtual qint32 GetReloadSecsPerPiece() = 0;
};
