/*
 * Fills a line item handed in by the caller with the inputs of two sample signs. Both entry points
 * start with the shared settings, sizes and materials, then add the substrate, paints or leaf that
 * set them apart. A material is written into the line's own wrapper, and the ID that comes back is
 * stored on the line, which is what ties the two together. Nothing here recalculates, so that is
 * left to the caller.
 */
#include "kvGritcarveExamples.h"

#include "kvGritcarveModel.h"

namespace {

Currency Money(int aUnits)
{
    return Currency::FromUnits(aUnits);
}

// Each fills the wrapper's new member and answers its ID.
QString FillSheet(TkvpboTwoDimensionalItem* aSheet, const QString& aName, double aWidth, TQLUnit aWidthUnits,
                  double aHeight, TQLUnit aHeightUnits, Currency aCost)
{
    aSheet->SetUniqueListName(aName);
    aSheet->Width()->SetMeasurement(aWidth, aWidthUnits);
    aSheet->Height()->SetMeasurement(aHeight, aHeightUnits);
    aSheet->SetCost(aCost);
    return aSheet->ListMemberID();
}

// One quart covering 14,400 square inches.
QString FillPaint(TkvpboLiquidItem* aPaint, const QString& aName, Currency aCost)
{
    aPaint->SetUniqueListName(aName);
    aPaint->Volume()->SetMeasurement(1, euQuarts);
    aPaint->Coverage()->SetMeasurement(14400, euSqInches);
    aPaint->SetCost(aCost);
    return aPaint->ListMemberID();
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
    aItem.SetTransferTapeID(
        FillSheet(aItem.TransferTape(), QStringLiteral("Googly"), 48, euInches, 3600, euInches, Money(300)));
    // The sides may use different units: 18.75 in by 10 yd is 18.75 x 360 = 6750 sq in for 115.
    aItem.SetSandblastMaskID(
        FillSheet(aItem.SandblastMask(), QStringLiteral("Googly"), 18.75, euInches, 10, euYards, Money(115)));
    aItem.SetPrimerID(FillPaint(aItem.Primer(), QStringLiteral("Googly!"), Money(10)));
}

void PrepareSubstrate(TkvpboGritcarveLineItem& aItem, const QString& aName)
{
    // One square foot costs 16, so the 2304 sq in face of the first example takes 2304 / 144 x 16
    // = 256 of substrate.
    aItem.SetSubstrateID(FillSheet(aItem.Substrate(), aName, 12, euInches, 12, euInches, Money(16)));
}

} // namespace

void PrepareGritcarveExample1(TkvpboGritcarveLineItem& aItem)
{
    PrepareCommon(aItem, 1, 2, 48);
    PrepareSubstrate(aItem, QStringLiteral("Redwood"));
    aItem.SetBGPaintID(FillPaint(aItem.BGPaint(), QStringLiteral("Googly!"), Money(15)));
    aItem.SetBGCoats(1);
    aItem.SetDecorativePaintID(FillPaint(aItem.DecorativePaint(), QStringLiteral("Googly!"), Money(15)));
    aItem.SetDecorativeCoats(1);
    aItem.SetDetailLevel(sbdlAverage);
}

void PrepareGritcarveExample2(TkvpboGritcarveLineItem& aItem)
{
    PrepareCommon(aItem, 1, 1, 60);
    PrepareSubstrate(aItem, QStringLiteral("SignFoam"));
    aItem.SetBGPaintID(FillPaint(aItem.BGPaint(), QStringLiteral("Googly!"), Money(15)));
    aItem.SetBGCoats(2);
    // No decorative paint ID is set here either, so on a new line the detail level has no effect
    // on the minutes.
    aItem.SetDecorativeCoats(0);
    // No size is chosen with the leaf. Leafing time is still counted, because it depends on the
    // leaf alone.
    aItem.SetLeafID(FillSheet(aItem.Leaf(), QStringLiteral("Gold!"), 1, euFeet, 39, euFeet, Money(750)));
    aItem.SetLeafCoverage(50);
}
