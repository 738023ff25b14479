// Sizes and quantities a packing cannot honour are refused with
// EPackingError, never packed as some other size or left to run out of
// memory; sizes that are merely large are packed.

#include "Bin.h"
#include "BinPacker.h"
#include "PackingArithmetic.h"
#include "PackingValidity.h"
#include "Piece.h"
#include "Rolls.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

constexpr double cNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double cInf = std::numeric_limits<double>::infinity();

struct TSizes
{
    const char* What;
    double SheetA, SheetB; // SheetA is also the roll's width across
    double PieceA, PieceB, Margin;
    int Quantity;
    bool SheetOnly = false; // the fault lies in SheetB, which a roll has not
};

} // namespace

TEST(PackingRefusals, BadSizesAndQuantitiesAreRefusedBySheetsAndRolls)
{
    const TSizes cases[] = {
        {"negative margin", 96, 48, 10, 5, -1, 10},
        {"negative margin on a large print", 96, 48, 40, 30, -0.125, 1},
        {"NaN print side", 96, 48, cNaN, 5, 0, 10},
        {"infinite print side", 96, 48, 10, cInf, 0, 10},
        {"print side minus infinity", 96, 48, -cInf, 5, 0, 10},
        {"NaN margin", 96, 48, 10, 5, cNaN, 10},
        {"infinite margin", 96, 48, 10, 5, cInf, 10},
        {"NaN sheet or roll", cNaN, 48, 10, 5, 0, 10},
        {"infinite sheet or roll", cInf, 48, 10, 5, 0, 10},
        {"NaN other side of the sheet", 96, cNaN, 10, 5, 0, 10, true},
        {"infinite other side of the sheet", 96, cInf, 10, 5, 0, 10, true},
        {"one more than the most pieces", 96, 48, 10, 5, 0, PackingArithmetic::cMaxQuantity + 1},
        {"absurd quantity", 96, 48, 10, 5, 0, INT_MAX},
    };
    for (const TSizes& c : cases) {
        SCOPED_TRACE(c.What);
        const auto piece = std::make_shared<TPiece>(c.PieceA, c.PieceB, c.Margin);
        TBinPacker packer;
        EXPECT_THROW(packer.Pack(std::make_shared<TBin>(c.SheetA, c.SheetB), piece, c.Quantity), EPackingError);
        if (c.SheetOnly)
            continue;
        TRollPacker rolls;
        EXPECT_THROW(rolls.Pack(c.SheetA, piece, c.Quantity, true), EPackingError);
        EXPECT_THROW(rolls.PackEmHorzStack(c.SheetA, piece, c.Quantity), EPackingError);
        EXPECT_THROW(rolls.PackEmVertFirst(c.SheetA, piece, c.Quantity), EPackingError);
    }
}

TEST(PackingRefusals, NonFiniteSidesAreKeptForThePackerToRefuse)
{
    // A side below the minimum is raised to it; NaN is no size at all.
    const TBin sheet(cNaN, 48);
    EXPECT_EQ(sheet.GetLongDim(), 48);
    EXPECT_TRUE(std::isnan(sheet.GetShortDim()));
    TPiece piece(10, 5, 0);
    piece.SetShortDim(cInf);
    EXPECT_EQ(piece.GetShortDim(), cInf);
    piece.SetShortDim(-cInf);
    EXPECT_EQ(piece.GetShortDim(), -cInf);
}

TEST(PackingRefusals, HugeSheetsAndRollsPackWithoutOverflowingTheirCounts)
{
    // A sheet that holds more than INT_MAX pieces holds them all on one.
    for (const double side : {1e300, 1e12}) {
        TBinPacker packer;
        const auto result = packer.Pack(std::make_shared<TBin>(side, side), std::make_shared<TPiece>(10, 5, 0), 100);
        ASSERT_TRUE(result) << side;
        EXPECT_EQ(result->GetBinsRequired(), 1) << side;
        EXPECT_EQ(result->GetPackedBins(0)->NumPieces(), 100) << side;
    }

    // A roll a billion units wide takes a handful of 0.1 prints in rows of
    // its own without setting up a row for each of the ten billion that
    // would fit across.
    const auto piece = std::make_shared<TPiece>(0.1, 0.1, 0);
    TRollPacker packer;
    for (const int quantity : {1, 5, 1000}) {
        const auto roll = packer.Pack(1e9, piece, quantity, true);
        ASSERT_TRUE(roll);
        EXPECT_FALSE(roll->DidOverflow());
        const QStringList problems = PackingValidity::CheckPackedRoll(roll.get(), *piece, quantity);
        EXPECT_TRUE(problems.isEmpty()) << quantity << ": " << problems.join(QLatin1String("; ")).toStdString();
        const auto rows = packer.PackEmVertFirst(1e9, piece, quantity);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->Count(), quantity);
    }
}
