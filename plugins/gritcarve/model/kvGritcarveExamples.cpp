#include "kvGritcarveExamples.h"

#include "kvGritcarveModel.h"

namespace {

Currency Money(int aUnits)
{
    return Currency::FromUnits(aUnits);
}

void FillSheet(TkvpboTwoDimensionalItem* aSheet, const QString& aName, double aWidth, TQLUnit aWidthUnits,
               double aHeight, TQLUnit aHeightUnits, Currency aCost)
{
    aSheet->SetUniqueListName(aName);
    aSheet->Width()->SetMeasurement(aWidth, aWidthUnits);
    aSheet->Height()->SetMeasurement(aHeight, aHeightUnits);
    aSheet->SetCost(aCost);
}

// One quart covering 14,400 square inches.
void FillPaint(TkvpboLiquidItem* aPaint, const QString& aName, Currency aCost)
{
    aPaint->SetUniqueListName(aName);
    aPaint->Volume()->SetMeasurement(1, euQuarts);
    aPaint->Coverage()->SetMeasurement(14400, euSqInches);
    aPaint->SetCost(aCost);
}

// What both examples share: a 48 in wide sign, an hour of preparation, two
// coats of primer, the same tape, mask and primer.
void PrepareCommon(TkvpboGritcarveLineItem& aItem, double aQuantity, qint32 aSides, double aHeight)
{
    aItem.Settings()->SetBaseDesignTimeMin(15);
    aItem.SetUnits(euInches);
    aItem.SetWidth(48);
    aItem.SetHeight(aHeight);
    aItem.SetQuantity(aQuantity);
    aItem.SetSides(aSides);
    aItem.SetPrepTime(60);
    aItem.SetPrepTimeUnits(euMinutes);
    aItem.SetPrimerCoats(2);
    aItem.SetQDiscID(QString());
    FillSheet(aItem.TransferTape(), QStringLiteral("Googly"), 48, euInches, 3600, euInches, Money(300));
    FillSheet(aItem.SandblastMask(), QStringLiteral("Googly"), 18.75, euInches, 10, euYards, Money(115));
    FillPaint(aItem.Primer(), QStringLiteral("Googly!"), Money(10));
}

void PrepareSubstrate(TkvpboGritcarveLineItem& aItem, const QString& aName)
{
    FillSheet(aItem.Substrate(), aName, 12, euInches, 12, euInches, Money(16));
    aItem.SetSubstrateID(aItem.Substrate()->ListMemberID());
}

} // namespace

void PrepareGritcarveExample1(TkvpboGritcarveLineItem& aItem)
{
    PrepareCommon(aItem, 1, 2, 48);
    PrepareSubstrate(aItem, QStringLiteral("Redwood"));
    FillPaint(aItem.BGPaint(), QStringLiteral("Googly!"), Money(15));
    aItem.SetBGCoats(1);
    FillPaint(aItem.DecorativePaint(), QStringLiteral("Googly!"), Money(15));
    aItem.SetDecorativeCoats(1);
    aItem.SetDetailLevel(sbdlAverage);
}

void PrepareGritcarveExample2(TkvpboGritcarveLineItem& aItem)
{
    PrepareCommon(aItem, 1, 1, 60);
    PrepareSubstrate(aItem, QStringLiteral("SignFoam"));
    FillPaint(aItem.BGPaint(), QStringLiteral("Googly!"), Money(15));
    aItem.SetBGCoats(2);
    aItem.SetDecorativeCoats(0);
    FillSheet(aItem.Leaf(), QStringLiteral("Gold!"), 1, euFeet, 39, euFeet, Money(750));
    aItem.SetLeafCoverage(50);
}
