/*
 * Builds the translated messages for input that a packing refuses and throws them as
 * EPackingError. The inline checks in the header decide when to call these functions and rely on
 * them never returning, since they go on to use the values they have checked.
 */
#include "PackingArithmetic.h"

#include "BinPacking_Intf.h"

#include <QCoreApplication>

namespace PackingArithmetic {

void ThrowNoPiece()
{
    throw EPackingError(QCoreApplication::translate("Packing", "No print was given to pack."));
}

void ThrowPieceNotFinite(double aLongDim, double aShortDim, double aMargin)
{
    // CheckedSizes tests this before the margin's sign, because a NaN margin would pass a
    // comparison with 0.
    throw EPackingError(QCoreApplication::translate("Packing",
        "The print cannot be packed: its sizes (%1 x %2, margin %3) must be finite numbers.")
        .arg(aLongDim).arg(aShortDim).arg(aMargin));
}

void ThrowNegativeMargin(double aMargin)
{
    throw EPackingError(QCoreApplication::translate("Packing",
        "The print cannot be packed: its margin (%1) is negative.").arg(aMargin));
}

void ThrowNoPieceBox(double aLongMargin, double aShortMargin)
{
    // Finite sides can still end here, when a margin box side is not above 0 or overflows to
    // infinity.
    throw EPackingError(QCoreApplication::translate("Packing",
        "The print cannot be packed: its size with the margin (%1 x %2) is not a positive size.")
        .arg(aLongMargin).arg(aShortMargin));
}

void ThrowNoSheet()
{
    throw EPackingError(QCoreApplication::translate("Packing", "No sheet was given to pack on."));
}

void ThrowSheetNotFinite(double aLongDim, double aShortDim)
{
    throw EPackingError(QCoreApplication::translate("Packing",
        "The prints cannot be packed: the sheet's sizes (%1 x %2) must be finite numbers.")
        .arg(aLongDim).arg(aShortDim));
}

void ThrowRollNotFinite(double aRollHeight)
{
    throw EPackingError(QCoreApplication::translate("Packing",
        "The prints cannot be packed: the roll's width (%1) must be a finite number.").arg(aRollHeight));
}

void ThrowTooManyPieces(int aQuantity)
{
    // The limit itself is accepted: 1000000 prints pass and 1000001 are refused.
    throw EPackingError(QCoreApplication::translate("Packing",
        "%1 prints cannot be packed at once: at most %2 can.").arg(aQuantity).arg(cMaxQuantity));
}

} // namespace PackingArithmetic
