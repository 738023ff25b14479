#include "BinPackingStrategy.h"

#include "Bin.h"
#include "PackingArithmetic.h"

#include <QCoreApplication>

std::shared_ptr<IPackedBins> TBinPackingStrategy::Pack(const std::shared_ptr<IBin>& aSampleBin,
                                                       const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity)
{
    if (!aSampleBin)
        throw EPackingError(QCoreApplication::translate("Packing", "No sheet was given to pack on."));
    FSampleSizes = PackingArithmetic::CheckedSizes(aSamplePiece.get());
    if (const TBin* const plain = ExactlyOf<TBin>(aSampleBin.get())) {
        FBinLongDim = plain->OwnLongDim();
        FBinShortDim = plain->OwnShortDim();
    } else {
        FBinLongDim = aSampleBin->GetLongDim();
        FBinShortDim = aSampleBin->GetShortDim();
    }
    FQuantity = aQuantity;
    return InternalPack();
}
