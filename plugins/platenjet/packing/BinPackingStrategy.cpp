#include "BinPackingStrategy.h"

#include "PackedBin.h"
#include "PackedPiece.h"
#include "PackingArithmetic.h"

#include <QCoreApplication>

std::shared_ptr<IPackedBins> TBinPackingStrategy::Pack(const std::shared_ptr<IBin>& aSampleBin,
                                                       const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity)
{
    if (!aSampleBin)
        throw EPackingError(QCoreApplication::translate("Packing", "No sheet was given to pack on."));
    PackingArithmetic::CheckPieceBox(aSamplePiece.get());
    FSampleBin = aSampleBin;
    FSamplePiece = aSamplePiece;
    FQuantity = aQuantity;
    FPackedBins = InternalPack();
    return FPackedBins;
}

void TBinPackingStrategy::AddPiece(TbpOrientation aOrientation, TPackedBin& aPackedBin, double aLeft, double aTop)
{
    aPackedBin.PlacePiece(aTop, aLeft, aOrientation, *FSamplePiece);
}
