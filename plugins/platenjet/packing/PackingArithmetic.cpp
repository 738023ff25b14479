#include "PackingArithmetic.h"

#include "BinPacking_Intf.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>

namespace PackingArithmetic {

void CheckPieceBox(const IPiece* aPiece)
{
    CheckedSizes(aPiece);
}

TPieceSizes CheckedSizes(const IPiece* aPiece)
{
    if (!aPiece)
        throw EPackingError(QCoreApplication::translate("Packing", "No print was given to pack."));
    const TPieceSizes sizes(*aPiece);
    const double longMargin = sizes.LongMargin;
    const double shortMargin = sizes.ShortMargin;
    if (!(longMargin > 0) || !(shortMargin > 0) || !std::isfinite(longMargin) || !std::isfinite(shortMargin))
        throw EPackingError(QCoreApplication::translate("Packing",
            "The print cannot be packed: its size with the margin (%1 x %2) is not a positive size.")
            .arg(longMargin).arg(shortMargin));
    return sizes;
}

} // namespace PackingArithmetic
