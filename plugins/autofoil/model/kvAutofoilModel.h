#pragma once

// The vehicle-wrap line item and its settings: one vehicle (or several of
// the same), the share of each of its five surfaces that is covered, the
// windows covered too, and the media, laminates, tape, ink, printer,
// liquids, cleaning time and difficulty of the job. From these come the
// areas to print, the materials, the production minutes and the labour.

#include "ClassMetadata.h"
#include "kvAutofoilVehicle.h"
#include "kvMaterialWrappers.h"
#include "kvPluginModel.h"

class TkvpboAutofoilSettings : public TkvpboVinylPluginSettings
{
    KV_PBO_FLOAT(BaseInkMLPerSqM)
    KV_PBO_FLOAT(AddlInkMLPerDPI)
    KV_PBO_FLOAT(MediaWastePercent)
    KV_PBO_FLOAT(LaminateWastePercent)
    KV_PBO_FLOAT(LaminatorSqFtPerMin)
    KV_PBO_FLOAT(DefCleaningTime)
    KV_PBO_ENUM(TkvTimeUnit, DefCleaningUnits)
    KV_PBO_STRING(DefPrinterID)
    KV_PBO_STRING(DefPrintSpeedName)
    KV_PBO_STRING(DefInkID)
    KV_PBO_STRING(DefPanelMediaID)
    KV_PBO_STRING(DefWindowMediaID)
    KV_PBO_STRING(DefPanelLaminateID)
    KV_PBO_STRING(DefWindowLaminateID)
    KV_PBO_STRING(DefPrepSolutionID)
    KV_PBO_STRING(DefLiquidAdhesiveID)

public:
    explicit TkvpboAutofoilSettings(const TClassMetadata* aClass);

    // The printer wrapper, pointed at DefPrinterID on every read.
    TkvpboPrinter* DefaultPrinter();

protected:
    void InitializeDefaults() override;

private:
    TAttribute* const fDefaultPrinterAttr = Attr("DefaultPrinter");
};

class TkvpboAutofoilLineItem : public TkvpboPluginLineItem
{
    KV_PBO_STRING(VehicleID)
    KV_PBO_INTEGER(DS_CovPercent)
    KV_PBO_INTEGER(PS_CovPercent)
    KV_PBO_INTEGER(Rear_CovPercent)
    KV_PBO_INTEGER(Hood_CovPercent)
    KV_PBO_INTEGER(Roof_CovPercent)
    KV_PBO_BOOLEAN(DS_IncludeWindows)
    KV_PBO_BOOLEAN(PS_IncludeWindows)
    KV_PBO_BOOLEAN(Rear_IncludeWindows)
    KV_PBO_STRING(PanelMediaID)
    KV_PBO_STRING(WindowMediaID)
    KV_PBO_STRING(PanelLaminateID)
    KV_PBO_STRING(WindowLaminateID)
    KV_PBO_STRING(TransferTapeID)
    KV_PBO_STRING(InkID)
    KV_PBO_STRING(PrinterID)
    KV_PBO_STRING(PrintSpeedName)
    KV_PBO_STRING(PrepSolutionID)
    KV_PBO_STRING(LiquidAdhesiveID)
    KV_PBO_FLOAT(CleaningTime)
    KV_PBO_ENUM(TkvTimeUnit, CleaningTimeUnits)
    KV_PBO_FLOAT(LaminatorSqFtPerMin)
    KV_PBO_ENUM(TkvRivets, Rivets)
    KV_PBO_ENUM(TkvCorrugation, Corrugation)
    KV_PBO_ENUM(TkvCompoundCurves, CompoundCurves)

public:
    explicit TkvpboAutofoilLineItem(const TClassMetadata* aClass);

    TkvpboAutofoilSettings* VWSettings();

    // The wrappers of the referenced list members.
    TkvpboVehicle* Vehicle();
    TkvpboLiquidItem* PrepSolution();
    TkvpboLiquidItem* LiquidAdhesive();
    TkvpboLiquidItem* Ink();
    TkvpboTwoDimensionalItem* PanelMedia();
    TkvpboTwoDimensionalItem* WindowMedia();
    TkvpboTwoDimensionalItem* PanelLaminate();
    TkvpboTwoDimensionalItem* WindowLaminate();
    TkvpboTwoDimensionalItem* TransferTape();
    TkvpboPrinter* Printer();
    // The printer's print speed named PrintSpeedName; null when none.
    TkvpboPrintSpeed* PrintSpeed();

    // Whether a member is chosen: an ID is kept and its member has a name.
    bool VehicleChosen();
    bool PrepSolutionChosen();
    bool LiquidAdhesiveChosen();
    bool InkChosen();
    bool PanelMediaChosen();
    bool WindowMediaChosen();
    bool PanelLaminateChosen();
    bool WindowLaminateChosen();
    bool TransferTapeChosen();
    bool PrinterChosen();

    // Whole square inches for all vehicles of the line.
    qint32 CoveredPanelSqIn(bool aByCoverage);
    qint32 PanelArea() { return CoveredPanelSqIn(true); }
    qint32 FullPanelArea() { return CoveredPanelSqIn(false); }
    qint32 CoveredWindowSqIn();
    qint32 WindowArea() { return CoveredWindowSqIn(); }

    // Amounts of material: square inches, and millilitres of ink.
    double InkMLPerSqIn();
    double InkML();
    qint32 PanelMediaSqIn();
    qint32 PanelLaminateSqIn();
    qint32 WindowMediaSqIn();
    qint32 WindowLaminateSqIn();
    qint32 TransferTapeSqIn();

    // The minute terms, each written to the variables channel.
    double CleaningMinutes();
    double ApplyAdhesiveMinutes();
    double PrintingMinutes();
    double LaminatingMinutes();
    double MaskingMinutes();
    double ApplicationMinutes();

    void Calc_Materials(Currency& aCost, Currency& aTotal) override;
    double Calc_TotalProductionMinutes() override;
    QString GetAutoDescriptionText() override;
    Currency Calc_ProductionLabor() override;
    TkvpboPluginSettingsClass PluginSettingsClass() const override;
    QString InternalGetWorkOrderDetailsXML() override;
    QString InternalGetJobManifestDetailsXML() override;
    void UpdateHarnessedItems() override;
    bool Final_Total_Per_SF(Currency& aFinalTotal) override;

protected:
    void InitializeDefaults() override;

private:
    enum TWrapper {
        wVehicle, wPrep, wAdhesive, wInk, wPanelMedia, wWindowMedia, wPanelLam, wWindowLam, wTape, wPrinter
    };
    struct TSurface
    {
        qint32 Coverage;
        qint32 PanelSqIn;
    };
    qint32 Quantified(double aSqIn);
    // Amount plus its waste share, rounded to a whole square inch.
    static qint32 WithWaste(qint32 aSqIn, double aWastePercent);

    TkvMaterialWrappers fWrappers;
};

// The model text of the plug-in's classes (its Qt resource).
QByteArray AutofoilModelXML();
// Adds the plug-in's classes to the live model with their C++ classes, for
// programs that link the model directly (the tests); the plug-in library
// hands both to the host instead.
void AutofoilModelRegister();
TObjectFactory AutofoilVehicleFactory();
TObjectFactory AutofoilLineItemFactory();
TObjectFactory AutofoilSettingsFactory();
