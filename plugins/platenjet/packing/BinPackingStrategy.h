#pragma once

#include "BinPacking_Intf.h"
#include "PackedBin.h"

// Base of all sheet-packing strategies: keeps the sizes and quantity of the
// packing in progress. Neither the inputs nor the result are held after the
// packing: the caller owns them.
class TBinPackingStrategy : public virtual IBinPackingStrategy
{
public:
    QString GetName() const override = 0;
    // Stores the inputs and returns InternalPack's layout (null: the pieces
    // cannot be laid out on this sheet). Throws EPackingError for a missing
    // sheet or piece, sizes that are no finite numbers, a negative margin, a
    // margin box without size, and more than PackingArithmetic::cMaxQuantity
    // pieces.
    std::shared_ptr<IPackedBins> Pack(const std::shared_ptr<IBin>& aSampleBin,
                                      const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity) override;

protected:
    virtual std::shared_ptr<IPackedBins> InternalPack() = 0;

    // Places a copy of the sample piece on the sheet at (aLeft, aTop).
    void AddPiece(TbpOrientation aOrientation, TPackedBin& aPackedBin, double aLeft, double aTop)
    {
        aPackedBin.Pieces().Place(aTop, aLeft, aOrientation, FSampleSizes);
    }

    int FQuantity = 0;
    // The sizes of the sample sheet and piece, read once for the packing.
    double FBinLongDim = 0, FBinShortDim = 0;
    TPieceSizes FSampleSizes;
};
