#pragma once

#include "BinPacking_Intf.h"
#include "PackedBin.h"

// Base of all sheet-packing strategies: keeps the inputs of the packing in
// progress and its last result.
class TBinPackingStrategy : public virtual IBinPackingStrategy
{
public:
    QString GetName() const override = 0;
    // Stores the inputs and returns InternalPack's layout (null: the pieces
    // cannot be laid out on this sheet). Throws EPackingError for a piece
    // whose margin box has no size.
    std::shared_ptr<IPackedBins> Pack(const std::shared_ptr<IBin>& aSampleBin,
                                      const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity) override;

    std::shared_ptr<IPackedBins> PackedBins() const { return FPackedBins; }

protected:
    virtual std::shared_ptr<IPackedBins> InternalPack() = 0;

    // Places a copy of the sample piece on the sheet at (aLeft, aTop).
    void AddPiece(TbpOrientation aOrientation, TPackedBin& aPackedBin, double aLeft, double aTop)
    {
        aPackedBin.PlacePiece(aTop, aLeft, aOrientation, FSampleSizes);
    }

    std::shared_ptr<IPackedBins> FPackedBins;
    int FQuantity = 0;
    std::shared_ptr<IBin> FSampleBin;
    std::shared_ptr<IPiece> FSamplePiece;
    // The sizes of the sample sheet and piece, read once for the packing.
    double FBinLongDim = 0, FBinShortDim = 0;
    TPieceSizes FSampleSizes;
};
