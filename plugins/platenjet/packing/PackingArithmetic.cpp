#include "PackingArithmetic.h"

#include "BinPacking_Intf.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

namespace PackingArithmetic {

void CheckPieceBox(const IPiece* aPiece)
{
    CheckedSizes(aPiece);
}

TPieceSizes CheckedSizes(const IPiece* aPiece)
{
    if (!aPiece)
        throw EPackingError(QCoreApplication::translate("Packing", "No print was given to pack."));
    // A plain TPiece is read without virtual calls: the most derived object
    // is then the TPiece itself.
    const TPieceSizes sizes = typeid(*aPiece) == typeid(TPiece)
                                  ? static_cast<const TPiece*>(dynamic_cast<const void*>(aPiece))->OwnSizes()
                                  : TPieceSizes(*aPiece);
    const double longMargin = sizes.LongMargin;
    const double shortMargin = sizes.ShortMargin;
    if (!(longMargin > 0) || !(shortMargin > 0) || !std::isfinite(longMargin) || !std::isfinite(shortMargin))
        throw EPackingError(QCoreApplication::translate("Packing",
            "The print cannot be packed: its size with the margin (%1 x %2) is not a positive size.")
            .arg(longMargin).arg(shortMargin));
    return sizes;
}

} // namespace PackingArithmetic
