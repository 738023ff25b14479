#include "PackingArithmetic.h"

#include "BinPacking_Intf.h"

#include <QCoreApplication>

namespace PackingArithmetic {

void ThrowNoPiece()
{
    throw EPackingError(QCoreApplication::translate("Packing", "No print was given to pack."));
}

void ThrowNoPieceBox(double aLongMargin, double aShortMargin)
{
    throw EPackingError(QCoreApplication::translate("Packing",
        "The print cannot be packed: its size with the margin (%1 x %2) is not a positive size.")
        .arg(aLongMargin).arg(aShortMargin));
}

} // namespace PackingArithmetic
