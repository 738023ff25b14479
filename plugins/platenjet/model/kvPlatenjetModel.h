#pragma once

// The line item of flatbed digital printing and its settings: identical
// flat pieces printed with an ink on a print media, optionally laminated,
// masked, cleaned and primed. The media consumed follows from packing the
// pieces on sheets or along a roll.

#include "BinPacking_Intf.h"
#include "ClassMetadata.h"
#include "kvMaterialWrappers.h"
#include "kvPluginModel.h"

class TkvpboPlatenjetSettings : public TkvpboVinylPluginSettings
{
    KV_PBO_FLOAT(LaminatorSqFtPerMin)
    KV_PBO_STRING(DefPrintSpeedName)
    KV_PBO_STRING(DefInkID)
    KV_PBO_STRING(DefPrinterID)
    KV_PBO_STRING(DefPrintMediaID)
    KV_PBO_INTEGER(DefTrimDifficultyPercent)
    KV_PBO_STRING(DefAdhesionPromoterID)
    KV_PBO_STRING(DefPrepSolutionID)
    KV_PBO_INTEGER(DefRipTimeInMinutes)
    KV_PBO_CURRENCY(InkCostPerSqIn)
    KV_PBO_FLOAT(InkMarkupPercentage)
    KV_PBO_INTEGER(DefSetupMinPerPiece)
    KV_PBO_FLOAT(DefPrintMargin)

public:
    explicit TkvpboPlatenjetSettings(const TClassMetadata* aClass);

    TQLUnit DefPrintMarginUnits() const { return TQLUnit(fDefPrintMarginUnitsAttr->AsInteger()); }
    void SetDefPrintMarginUnits(TQLUnit aValue) { fDefPrintMarginUnitsAttr->SetAsInteger(aValue); }
    // The printer wrapper, pointed at DefPrinterID on every read.
    TkvpboPrinter* DefaultPrinter();

protected:
    void InitializeDefaults() override;

private:
    TAttribute* const fDefPrintMarginUnitsAttr = Attr("DefPrintMarginUnits");
    TAttribute* const fDefaultPrinterAttr = Attr("DefaultPrinter");
};

class TkvpboPlatenjetLineItem : public TkvpboPluginLineItem
{
    KV_PBO_FLOAT(Width)
    KV_PBO_FLOAT(Length)
    KV_PBO_BOOLEAN(DoubleSidedPrint)
    KV_PBO_BOOLEAN(DoubleSidedMount)
    KV_PBO_STRING(PrintSpeedName)
    KV_PBO_FLOAT(LaminatorSqFtPerMin)
    KV_PBO_INTEGER(TrimDifficultyPercent)
    KV_PBO_STRING(PrintMediaID)
    KV_PBO_STRING(TopLaminateID)
    KV_PBO_STRING(BottomLaminateID)
    KV_PBO_STRING(InkID)
    KV_PBO_STRING(PrinterID)
    KV_PBO_STRING(TransferTapeID)
    KV_PBO_INTEGER(InkCoveragePercent)
    KV_PBO_STRING(AdhesionPromoterID)
    KV_PBO_INTEGER(RipTimeInMinutes)
    KV_PBO_STRING(PrepSolutionID)
    KV_PBO_BOOLEAN(DoubleHitPrint)
    KV_PBO_INTEGER(SetupMinPerPiece)
    KV_PBO_FLOAT(PrintMargin)
    KV_PBO_BOOLEAN(MaterialSetupChargeForEachSheet)
    KV_PBO_BOOLEAN(WhiteUnderprint)

public:
    // Square inches of a 4 ft x 8 ft sheet and of a square foot and yard.
    static constexpr double SheetSqIn = 4608;
    static constexpr double SqFtSqIn = 144;
    static constexpr double SqYdSqIn = 1296;

    explicit TkvpboPlatenjetLineItem(const TClassMetadata* aClass);

    TQLUnit Units() const { return TQLUnit(fUnitsAttr->AsInteger()); }
    void SetUnits(TQLUnit aValue) { fUnitsAttr->SetAsInteger(aValue); }
    TkvpboPlatenjetSettings* FBSettings();

    // The material wrappers, made on first use with their lists.
    TkvpboLiquidItem* Ink();
    TkvpboLiquidItem* AdhesionPromoter();
    TkvpboLiquidItem* PrepSolution();
    TkvpboTwoDimensionalItem* TopLaminate();
    TkvpboTwoDimensionalItem* BottomLaminate();
    TkvpboTwoDimensionalItem* PrintMedia();
    TkvpboTwoDimensionalItem* TransferTape();
    TkvpboPrinter* Printer();
    // The printer's print speed named PrintSpeedName; null when none.
    TkvpboPrintSpeed* PrintSpeed();

    // Whether a material is chosen: an ID is kept and its member has a name.
    bool InkChosen();
    bool AdhesionPromoterChosen();
    bool PrepSolutionChosen();
    bool TopLaminateChosen();
    bool BottomLaminateChosen();
    bool PrintMediaChosen();
    bool TransferTapeChosen();
    bool PrinterChosen();

    // Packing. The media is a sheet when its short side, three times, is at
    // least its long side; else a roll.
    bool PrintMediaIsSheet();
    void PackMaterial();
    void EnsurePacked();
    const IPackedBinsPtr& PackedBins() const { return fPackedBins; }
    const IPackedRollPtr& PackedRoll() const { return fPackedRoll; }
    // Why the print's size cannot be priced (a side that is not a positive
    // number); empty when it can.
    QString SizeProblem() const;
    // Why the last packing gave no result although a media is chosen;
    // empty when it packed (or there was nothing to pack).
    const QString& PackingProblem() const { return fPackingProblem; }
    // The media's sides in Units (height, width as stored with the member).
    double MediaHeightInUnits();
    double MediaWidthInUnits();

    // Square inches.
    double MaterialArea();
    double WastePercent();
    double UsedMaterialArea();
    double WasteMaterialArea();
    double PrintArea();
    double InkArea();

    // Amounts, each product rounded to four decimals as it is formed.
    Currency PrintMediaCost();
    Currency PrintMediaTotal();
    Currency TopLaminateCost();
    Currency TopLaminateTotal();
    Currency BottomLaminateCost();
    Currency BottomLaminateTotal();
    Currency InkCost();
    Currency InkTotal();
    Currency AdhesionPromoterCost();
    Currency AdhesionPromoterTotal();
    Currency PrepSolutionCost();
    Currency PrepSolutionTotal();
    Currency TransferTapeCost();
    Currency TransferTapeTotal();

    // Minutes.
    double PrintSpeedPerMinute();
    double PrintingMinutes();
    double PrintMaskingMinutes();
    double PrepSolutionMinutes();
    double AdhesionPromoterMinutes();
    double TopLaminatingMinutes();
    double BottomLaminatingMinutes();
    double TrimmingMinutes();
    double SetupMinutes();

    // Milliliters, for the job manifest.
    double InkMilliliters();
    double AdhesionPromoterMilliliters();
    double PrepSolutionMilliliters();

    void Calc_Materials(Currency& aCost, Currency& aTotal) override;
    double Calc_TotalProductionMinutes() override;
    Currency Calc_ProductionLabor() override;
    QString GetAutoDescriptionText() override;
    TkvpboPluginSettingsClass PluginSettingsClass() const override;
    QString InternalGetWorkOrderDetailsXML() override;
    QString InternalGetJobManifestDetailsXML() override;
    void UpdateHarnessedItems() override;
    bool Final_Total_Per_SF(Currency& aFinalTotal) override;

protected:
    void InitializeDefaults() override;

private:
    enum TWrapper { wInk, wAdhesion, wPrep, wTopLam, wBottomLam, wMedia, wTape, wPrinter, wCount };
    // The waste markup percentage of a material by the line's method.
    double WasteMarkup(qint32 aOwnMarkup);
    // Square inches of aValue given in the square unit of Units.
    double SqInFromUnits(double aValue);

    TAttribute* const fUnitsAttr = Attr("Units");
    TkvMaterialWrappers fWrappers;
    IPackedBinsPtr fPackedBins;
    IPackedRollPtr fPackedRoll;
    QString fPackingProblem;
    bool fPackAttempted = false;
};

// The model text of the plug-in's classes (its Qt resource).
QByteArray PlatenjetModelXML();
// Adds the plug-in's classes to the live model with their C++ classes, for
// programs that link the model directly (the tests); the plug-in library
// hands both to the host instead.
void PlatenjetModelRegister();
// The C++ factory of each class.
TObjectFactory PlatenjetLineItemFactory();
TObjectFactory PlatenjetSettingsFactory();
