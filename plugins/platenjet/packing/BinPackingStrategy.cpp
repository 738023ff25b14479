#include "BinPackingStrategy.h"

#include "Bin.h"
#include "PackingArithmetic.h"

#include <QCoreApplication>

#include <typeinfo>

std::shared_ptr<IPackedBins> TBinPackingStrategy::Pack(const std::shared_ptr<IBin>& aSampleBin,
                                                       const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity)
{
    if (!aSampleBin)
        throw EPackingError(QCoreApplication::translate("Packing", "No sheet was given to pack on."));
    FSampleSizes = PackingArithmetic::CheckedSizes(aSamplePiece.get());
    // A plain TBin is read without virtual calls: the most derived object
    // is then the TBin itself.
    if (typeid(*aSampleBin) == typeid(TBin)) {
        const auto* bin = static_cast<const TBin*>(dynamic_cast<const void*>(aSampleBin.get()));
        FBinLongDim = bin->OwnLongDim();
        FBinShortDim = bin->OwnShortDim();
    } else {
        FBinLongDim = aSampleBin->GetLongDim();
        FBinShortDim = aSampleBin->GetShortDim();
    }
    FQuantity = aQuantity;
    return InternalPack();
}
