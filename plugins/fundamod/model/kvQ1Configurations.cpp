#include "kvQ1Configurations.h"

#include "DecimalRounding.h"

#include <cmath>

// --- free form

void TqFFPluginConfiguration::LoadFrom(const TFirstGenRecord& aRecord)
{
    TqPluginConfigurationT::LoadFrom(aRecord);
    kvQ1Read(aRecord, "ChargeSalesTaxForFlatRateItems", ChargeSalesTaxForFlatRateItems);
    kvQ1Read(aRecord, "ChargeSalesTaxForHourlyRateItems", ChargeSalesTaxForHourlyRateItems);
}

void TqFFPluginConfiguration::ResetDefaults()
{
    TqPluginConfigurationT::ResetDefaults();
    PluginName = QStringLiteral("Free Form");
    ChargeSalesTaxForFlatRateItems = true;
    ChargeSalesTaxForHourlyRateItems = false;
}

// --- screen-printed garments

void TqSPGPluginConfiguration::LoadFrom(const TFirstGenRecord& aRecord)
{
    TqSSPluginConfigurationT::LoadFrom(aRecord);
    kvQ1Read(aRecord, "DefaultFlashCureSeconds", DefaultFlashCureSeconds);
}

void TqSPGPluginConfiguration::ResetDefaults()
{
    TqSSPluginConfigurationT::ResetDefaults();
    PluginName = QStringLiteral("Screen Printed Garments");
    DefaultFlashCureSeconds = 15;
    DefaultMinPerPull = 0.75;
    ScreenSetupCharge = 25;
}

// --- embroidery

void TqEMBPluginConfiguration::LoadFrom(const TFirstGenRecord& aRecord)
{
    TqSubjectivesT::LoadFrom(aRecord);
    kvQ1Read(aRecord, "ColorChangeSeconds", ColorChangeSeconds);
    kvQ1Read(aRecord, "DigitizingBaseStitches", DigitizingBaseStitches);
    kvQ1Read(aRecord, "DigitizingChargeForBaseStitches", DigitizingChargeForBaseStitches);
    kvQ1Read(aRecord, "DigitizingChargePer1000Stitches", DigitizingChargePer1000Stitches);
    kvQ1Read(aRecord, "NumHeads", NumHeads);
    kvQ1Read(aRecord, "RejectRatePercent", RejectRatePercent);
    kvQ1Read(aRecord, "ReloadSecsPerPiece", ReloadSecsPerPiece);
    kvQ1Read(aRecord, "StitchesPerMinute", StitchesPerMinute);
    kvQ1Read(aRecord, "ThreadbreakSeconds", ThreadbreakSeconds);
    kvQ1Read(aRecord, "ThreadbreaksPer10000Stitches", ThreadbreaksPer10000Stitches);
}

void TqEMBPluginConfiguration::ResetDefaults()
{
    TqSubjectivesT::ResetDefaults();
    PluginName = QStringLiteral("Embroidered Items");
    ChargeSalesTax = true;
    BaseProductionMinutes = 5;
    RejectRatePercent = 1.5;
    StitchesPerMinute = 700;
    ReloadSecsPerPiece = 45;
    NumHeads = 4;
    ThreadbreaksPer10000Stitches = 8;
    ThreadbreakSeconds = 35;
    ColorChangeSeconds = 8;
    MarketLevel = 50;
    DigitizingChargePer1000Stitches = 6;
    DigitizingChargeForBaseStitches = 100;
    DigitizingBaseStitches = 6000;
}

// --- production defaults

void TqProductionDefaults::LoadFrom(const TFirstGenRecord& aRecord)
{
    kvQ1Read(aRecord, "CutWeedMaskPercent", CutWeedMaskPercent);
    kvQ1Read(aRecord, "ProductionSpeedString", ProductionSpeedString);
}

double TqProductionDefaults::SeedHours() const
{
    const QString number = ProductionSpeedString.section(QLatin1Char(' '), 0, 0);
    static const QStringList known = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2"),
                                      QStringLiteral("2.5"), QStringLiteral("3")};
    return known.contains(number) ? number.toDouble() : 0;
}

// --- vinyl and painted signs

TqVSPluginConfiguration::TqVSPluginConfiguration() : ProductionDefaults(new TqProductionDefaults) {}

void TqVSPluginConfiguration::LoadFrom(const TFirstGenRecord& aRecord)
{
    TqVinylT::LoadFrom(aRecord);
    kvQ1Read(aRecord, "BackgroundCoats", BackgroundCoats);
    kvQ1Read(aRecord, "BackgroundMinCharge", BackgroundMinCharge);
    kvQ1Read(aRecord, "BackgroundPaintContainer", BackgroundPaintContainer);
    kvQ1Read(aRecord, "BackgroundPaintCost", BackgroundPaintCost);
    kvQ1Read(aRecord, "BackgroundPaintCoverageSF", BackgroundPaintCoverageSF);
    kvQ1Read(aRecord, "BackgroundPaintMarkup", BackgroundPaintMarkup);
    kvQ1Read(aRecord, "TransferTapeCost", TransferTapeCost);
    kvQ1Read(aRecord, "TransferTapeHeightInches", TransferTapeHeightInches);
    kvQ1Read(aRecord, "TransferTapeMarkup", TransferTapeMarkup);
    kvQ1Read(aRecord, "TransferTapeWidthInches", TransferTapeWidthInches);
}

void TqVSPluginConfiguration::ResetDefaults()
{
    ResetDefaults(false);
}

void TqVSPluginConfiguration::ResetDefaults(bool aUseMM)
{
    TqVinylT::ResetDefaults();
    PluginName = QStringLiteral("Vinyl && Painted Signs");
    ChargeSalesTax = true;
    MarketLevel = 50;
    BaseProductionMinutes = 5;
    TransferTapeHeightInches = aUseMM ? 1219 : 48;
    TransferTapeWidthInches = aUseMM ? 91440 : 3600;
    TransferTapeCost = 110;
    TransferTapeMarkup = 100;
    ProductionDefaults->ProductionSpeedString = QStringLiteral("1.5 Hours");
    ProductionDefaults->CutWeedMaskPercent = 60;
    BackgroundMinCharge = 10;
    BackgroundCoats = 2;
    BackgroundPaintContainer = QStringLiteral("Quart");
    BackgroundPaintCost = 14;
    BackgroundPaintCoverageSF = 500;
    BackgroundPaintMarkup = 100;
}

Currency TqVSPluginConfiguration::TransferTapeInchCost(bool aUseMM) const
{
    double width = TransferTapeWidthInches;
    double height = TransferTapeHeightInches;
    if (aUseMM) {
        width /= 25.4;
        height /= 25.4;
    }
    const long double area = DecimalRoundDbl(width * height, 0, drHalfEven);
    return Currency::FromDouble(static_cast<long double>(TransferTapeCost) / area);
}

Currency TqVSPluginConfiguration::TransferTapeInchPrice(bool aUseMM) const
{
    return TransferTapeInchCost(aUseMM) * (1 + static_cast<long double>(TransferTapeMarkup) / 100);
}

// --- window graphics

void TqWGPluginConfiguration::LoadFrom(const TFirstGenRecord& aRecord)
{
    TqVinylT::LoadFrom(aRecord);
    kvQ1Read(aRecord, "CleaningCharge", CleaningCharge);
    kvQ1Read(aRecord, "TripChargeMethod", TripChargeMethod);
    kvQ1Read(aRecord, "TripChargeMinTripCharge", TripChargeMinTripCharge);
    kvQ1Read(aRecord, "TripChargePricePerMile", TripChargePricePerMile);
}

void TqWGPluginConfiguration::ResetDefaults()
{
    ResetDefaults(false);
}

void TqWGPluginConfiguration::ResetDefaults(bool aUseMM)
{
    TqVinylT::ResetDefaults();
    PluginName = QStringLiteral("Window Graphics");
    ChargeSalesTax = false;
    MarketLevel = 50;
    BaseProductionMinutes = 5;
    TripChargeMethod = aUseMM ? QStringLiteral("By Kilometer") : QStringLiteral("By Mile");
    TripChargeMinTripCharge = 25;
    TripChargePricePerMile = 1.5;
    CleaningCharge = 20;
}

// --- ready-to-apply graphics

void TqRTAPluginConfiguration::ResetDefaults()
{
    TqVinylT::ResetDefaults();
    PluginName = QStringLiteral("Ready-To-Apply Graphics");
    ChargeSalesTax = true;
    MarketLevel = 50;
    BaseProductionMinutes = 5;
}

// --- thermal printing

void TqTPPluginConfiguration::LoadFrom(const TFirstGenRecord& aRecord)
{
    TqSubjectivesT::LoadFrom(aRecord);
    kvQ1Read(aRecord, "InstallPrintsByDefault", InstallPrintsByDefault);
}

void TqTPPluginConfiguration::ResetDefaults()
{
    TqSubjectivesT::ResetDefaults();
    PluginName = QStringLiteral("Thermal Printing");
    ChargeSalesTax = true;
    MarketLevel = 50;
    InstallPrintsByDefault = false;
    BaseProductionMinutes = 12;
}

// --- wide-format inkjet prints

void TqInkjetPluginConfiguration::LoadFrom(const TFirstGenRecord& aRecord)
{
    TqSubjectivesT::LoadFrom(aRecord);
    kvQ1Read(aRecord, "AddlInkMLPer100DPI", AddlInkMLPer100DPI);
    kvQ1Read(aRecord, "BaseInkMlPerSqM", BaseInkMlPerSqM);
    kvQ1Read(aRecord, "DefaultInk", DefaultInk);
    kvQ1Read(aRecord, "DefaultMachine", DefaultMachine);
    kvQ1Read(aRecord, "DefaultMedia", DefaultMedia);
    kvQ1Read(aRecord, "DefaultPrintMode", DefaultPrintMode);
    kvQ1Read(aRecord, "DefaultTrimLevel", DefaultTrimLevel);
    kvQ1Read(aRecord, "WasteFactorLamPercent", WasteFactorLamPercent);
    kvQ1Read(aRecord, "WasteFactorMediaPercent", WasteFactorMediaPercent);
}

void TqInkjetPluginConfiguration::ResetDefaults()
{
    TqSubjectivesT::ResetDefaults();
    PluginName = QStringLiteral("Wide Format Inkjet Prints");
    ChargeSalesTax = true;
    BaseProductionMinutes = 5;
    BaseInkMlPerSqM = 1.34;
    AddlInkMLPer100DPI = 0.0092;
    DefaultInk.clear();
    DefaultMedia.clear();
    DefaultMachine.clear();
    DefaultPrintMode.clear();
    DefaultTrimLevel = 1;
    WasteFactorMediaPercent = 5;
    WasteFactorLamPercent = 5;
}

// --- the record of all configurations

TqPluginConfigurations::TqPluginConfigurations()
    : EMB(new TqEMBPluginConfiguration), FreeForm(new TqFFPluginConfiguration),
      Inkjet(new TqInkjetPluginConfiguration), LineSquare(new TqLSPluginConfiguration),
      RepeatLabor(new TqRLPluginConfiguration), RetailItems(new TqRIPluginConfiguration),
      RTA(new TqRTAPluginConfiguration), ScreenPrintedSigns(new TqSSPluginConfiguration),
      SPG(new TqSPGPluginConfiguration), ThermalPrinting(new TqTPPluginConfiguration),
      VinylSigns(new TqVSPluginConfiguration), WindowGraphics(new TqWGPluginConfiguration)
{
}
