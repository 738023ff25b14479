#include "PackingArithmetic.h"

#include "BinPacking_Intf.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>

namespace PackingArithmetic {

void CheckPieceBox(const IPiece* aPiece)
{
    if (!aPiece)
        throw EPackingError(QCoreApplication::translate("Packing", "No print was given to pack."));
    const double longMargin = aPiece->GetLongMargin();
    const double shortMargin = aPiece->GetShortMargin();
    if (!(longMargin > 0) || !(shortMargin > 0) || !std::isfinite(longMargin) || !std::isfinite(shortMargin))
        throw EPackingError(QCoreApplication::translate("Packing",
            "The print cannot be packed: its size with the margin (%1 x %2) is not a positive size.")
            .arg(aPiece->GetLongMargin()).arg(aPiece->GetShortMargin()));
}

} // namespace PackingArithmetic
