/*
 * Checks the inputs and copies them into the fields, then lets the derived strategy lay out the
 * pieces.
 */
#include "BinPackingStrategy.h"

#include "PackingArithmetic.h"

std::shared_ptr<IPackedBins> TBinPackingStrategy::Pack(const std::shared_ptr<IBin>& aSampleBin,
                                                       const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity)
{
    const PackingArithmetic::TSheetSides sheet = PackingArithmetic::CheckedSides(aSampleBin.get());
    FSampleSizes = PackingArithmetic::CheckedSizes(aSamplePiece.get());
    PackingArithmetic::CheckQuantity(aQuantity);
    // Each call overwrites these fields, so a strategy object can run only one packing at a time.
    FBinLongDim = sheet.LongDim;
    FBinShortDim = sheet.ShortDim;
    FQuantity = aQuantity;
    return InternalPack();
}
