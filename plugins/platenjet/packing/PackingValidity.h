#pragma once

// Checks that a packing is sound: every margin box inside its sheet or roll,
// none overlapping another, every box the sample's size, and exactly the
// quantity asked placed. Shared by the tests and the packing benchmark, which
// also checks the layouts of other packers through TPlacedBox.

#include "BinPacking_Intf.h"

#include <QStringList>

#include <vector>

struct TPlacedBox
{
    int Bin = 0;       // the sheet the box lies on (0 on a roll)
    double Left = 0;   // x, along the sheet's long side or the roll's length
    double Top = 0;    // y, across
    double Width = 0;  // extent along x
    double Height = 0; // extent along y
};

namespace PackingValidity {

// aContainerWidth x aContainerHeight is the size of every sheet (or the
// roll's used length x its width across). Each box must measure
// aBoxLong x aBoxShort in one of the two orientations. Returns the problems
// found; an empty list means the packing is sound.
QStringList CheckBoxes(const std::vector<TPlacedBox>& aBoxes, double aContainerWidth, double aContainerHeight,
                       double aBoxLong, double aBoxShort, int aQuantity);

// The margin boxes of a sheet packing and of a roll packing.
std::vector<TPlacedBox> BoxesOf(const IPackedBins& aPackedBins);
std::vector<TPlacedBox> BoxesOf(const IPackedRoll& aPackedRoll);

// A sheet packing of aQuantity copies of aSamplePiece on sheets of
// aSampleBin's size.
QStringList CheckPackedBins(const IPackedBins* aPackedBins, const IBin& aSampleBin, const IPiece& aSamplePiece,
                            int aQuantity);
// A roll packing of aQuantity copies of aSamplePiece.
QStringList CheckPackedRoll(const IPackedRoll* aPackedRoll, const IPiece& aSamplePiece, int aQuantity);

} // namespace PackingValidity
