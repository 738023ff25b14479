#include "kvAutofoilExamples.h"

#include "kvAutofoilModel.h"

namespace {

const QString Googly = QStringLiteral("Googly");

// Each fills the wrapper's new member and answers its ID.
QString FillSheet(TkvpboTwoDimensionalItem* aSheet, double aWidth, TQLUnit aWidthUnits, double aLength,
                  TQLUnit aLengthUnits, int aCost)
{
    aSheet->SetUniqueListName(Googly);
    aSheet->Width()->SetMeasurement(aWidth, aWidthUnits);
    aSheet->Height()->SetMeasurement(aLength, aLengthUnits);
    aSheet->SetCost(Currency::FromUnits(aCost));
    return aSheet->ListMemberID();
}

QString FillVehicle(TkvpboVehicle* aVehicle, const QString& aName, double aLength, double aHeight, double aWidth,
                    TkvBodyStyle aStyle)
{
    aVehicle->SetUniqueListName(aName);
    aVehicle->SetUnits(euInches);
    aVehicle->SetLength(aLength);
    aVehicle->SetHeight(aHeight);
    aVehicle->SetWidth(aWidth);
    aVehicle->SetBodyStyle(aStyle);
    aVehicle->UpdateDimensionsForBodyStyle();
    return aVehicle->ListMemberID();
}

// What both examples share: full panels on both sides, hood and rear,
// medium curves, the panel media and laminate, tape, a printer with one
// 720 dpi speed of 39 sq ft an hour, the ink and an hour of cleaning.
void PrepareCommon(TkvpboAutofoilLineItem& aItem, qint32 aArtwork)
{
    aItem.Settings()->SetBaseDesignTimeMin(15);
    aItem.SetQuantity(1);
    aItem.SetQDiscID(QString());
    aItem.SetDS_CovPercent(100);
    aItem.SetPS_CovPercent(100);
    aItem.SetHood_CovPercent(100);
    aItem.SetRear_CovPercent(100);
    aItem.SetCompoundCurves(ccMedium);
    aItem.SetCleaningTime(1);
    aItem.SetCleaningTimeUnits(euHours);
    aItem.Subjectives()->SetArtworkComplexity(aArtwork);
    aItem.SetPanelMediaID(FillSheet(aItem.PanelMedia(), 48, euInches, 150, euFeet, 595));
    aItem.SetPanelLaminateID(FillSheet(aItem.PanelLaminate(), 54, euInches, 150, euFeet, 529));
    aItem.SetTransferTapeID(FillSheet(aItem.TransferTape(), 48, euInches, 3600, euInches, 300));

    TkvpboPrinter* printer = aItem.Printer();
    printer->SetUniqueListName(Googly);
    printer->ClearPrintSpeeds();
    auto speed = kvObjectAs<TkvpboPrintSpeed>(TPersistentObject::Create(QStringLiteral("TkvpboPrintSpeed")),
                                              "print speed");
    speed->SetDescription(QStringLiteral("1"));
    speed->SetSpeed(39);
    speed->SetSqUnitsPerHr(euSqFeet);
    speed->Resolution()->SetHorzDPI(720);
    speed->Resolution()->SetVertDPI(720);
    printer->AddPrintSpeed(speed.Get());
    aItem.SetPrinterID(printer->ListMemberID());
    aItem.SetPrintSpeedName(QStringLiteral("1"));

    TkvpboLiquidItem* ink = aItem.Ink();
    ink->SetUniqueListName(Googly);
    ink->Coverage()->SetMeasurement(100, euSqFeet);
    ink->Volume()->SetMeasurement(1000, euMilliliters);
    ink->SetCost(Currency::FromUnits(295));
    aItem.SetInkID(ink->ListMemberID());
}

} // namespace

void PrepareAutofoilExample1(TkvpboAutofoilLineItem& aItem)
{
    aItem.SetVehicleID(FillVehicle(aItem.Vehicle(), QStringLiteral("Honda CR-V"), 170, 54, 68, bsWagon));
    PrepareCommon(aItem, 19);
    aItem.SetRoof_CovPercent(0);
    aItem.SetDS_IncludeWindows(false);
    aItem.SetPS_IncludeWindows(false);
    aItem.SetRear_IncludeWindows(false);
}

void PrepareAutofoilExample2(TkvpboAutofoilLineItem& aItem)
{
    aItem.SetVehicleID(
        FillVehicle(aItem.Vehicle(), QStringLiteral("Ford F-150 Extended Cab"), 207, 56, 76, bsPickup));
    PrepareCommon(aItem, 28);
    aItem.SetRoof_CovPercent(100);
    aItem.SetDS_IncludeWindows(true);
    aItem.SetPS_IncludeWindows(true);
    aItem.SetRear_IncludeWindows(true);
    aItem.SetWindowMediaID(FillSheet(aItem.WindowMedia(), 54, euInches, 100, euFeet, 786));
    aItem.SetWindowLaminateID(FillSheet(aItem.WindowLaminate(), 54, euInches, 164, euFeet, 484));
}
