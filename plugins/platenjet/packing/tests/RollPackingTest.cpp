#include "PackingValidity.h"
#include "Piece.h"
#include "Rolls.h"
#include "Sleeve.h"

#include <gtest/gtest.h>

#include <map>

namespace {

IPackedRollPtr PackRoll(double aRoll, double aPieceHeight, double aPieceWidth, double aMargin, int aQuantity)
{
    auto piece = std::make_shared<TPiece>(aPieceHeight, aPieceWidth, aMargin);
    auto roll = TRollPacker().Pack(aRoll, piece, aQuantity, true);
    if (roll) {
        const QStringList problems = PackingValidity::CheckPackedRoll(roll.get(), *piece, aQuantity);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
    return roll;
}

// Pieces per row, keyed by the row's distance from the roll's top edge.
std::map<double, int> PiecesByTop(const IPackedRoll& aRoll)
{
    std::map<double, int> rows;
    for (int i = 0; i < aRoll.Count(); ++i)
        ++rows[aRoll.GetPackedPieces(i)->GetTop()];
    return rows;
}

} // namespace

TEST(RollPacking, ChoosesTheShorterLayoutAndGivesTiesToTheColumns)
{
    struct Case { double roll, ph, pw, margin; int quantity; double length; double efficiency; TbpOrientation first; };
    const Case cases[] = {
        {54, 10, 5, 0, 7, 10, 64.81, oHorizontal},  // 10 = 10: the columns
        {54, 50, 30, 0, 4, 120, 92.59, oVertical},  // one standing row against 200 of columns
        {54, 10, 5, 0, 1, 5, 18.51, oVertical},     // the piece moves to the second row
        {54, 10, 5, 0, 0, 0, 0, oHorizontal},       // nothing to place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "roll " << c.roll << " piece " << c.ph << "x" << c.pw << " q" << c.quantity);
        const auto roll = PackRoll(c.roll, c.ph, c.pw, c.margin, c.quantity);
        ASSERT_TRUE(roll);
        EXPECT_FALSE(roll->DidOverflow());
        EXPECT_EQ(roll->GetHeight(), c.roll);
        EXPECT_DOUBLE_EQ(roll->GetWidth(), c.length);
        EXPECT_DOUBLE_EQ(roll->EfficiencyPercent(), c.efficiency);
        if (c.quantity > 0) {
            EXPECT_EQ(roll->GetPackedPieces(0)->GetOrientation(), c.first);
        }
    }
    // The single piece lies in the second standing row, 10 from the top.
    EXPECT_EQ(PackRoll(54, 10, 5, 0, 1)->GetPackedPieces(0)->GetTop(), 10);
}

TEST(RollPacking, RowsFirstBalancesPiecesAcrossTheRows)
{
    TRollPacker packer;
    // Five standing rows of 10 x 5 on a 54 roll, seven pieces: 0, 2, 2, 2, 1.
    const auto rows = packer.PackEmVertFirst(54, std::make_shared<TPiece>(10, 5, 0), 7);
    ASSERT_TRUE(rows);
    EXPECT_EQ(PiecesByTop(*rows), (std::map<double, int>{{10, 2}, {20, 2}, {30, 2}, {40, 1}}));
    EXPECT_EQ(rows->GetWidth(), 10);
    // Column by column: the first piece of each row, then the second ones.
    EXPECT_EQ(rows->GetPackedPieces(0)->GetTop(), 10);
    EXPECT_EQ(rows->GetPackedPieces(3)->GetTop(), 40);
    EXPECT_EQ(rows->GetPackedPieces(4)->GetLeft(), 5);

    // A row is compared on the bare print, not its margin box: on a 10 roll a
    // 4 x 2 print with margin 1 makes one standing row (6 high, 4 long per
    // piece) and one lying row (4 high, 6 long). The lying row takes the
    // piece, as 0 + 4 does not exceed 4, and the layout becomes 6 long; on
    // margin boxes (0 + 6 > 4) the piece would have stayed standing, 4 long.
    const auto piece = std::make_shared<TPiece>(4, 2, 1);
    const auto mixed = packer.PackEmVertFirst(10, piece, 1);
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->Count(), 1);
    EXPECT_EQ(mixed->GetPackedPieces(0)->GetOrientation(), oHorizontal);
    EXPECT_EQ(mixed->GetPackedPieces(0)->GetTop(), 6);
    EXPECT_EQ(mixed->GetWidth(), 6);
    // The columns need 6 as well: the tie goes to them.
    const auto chosen = packer.Pack(10, piece, 1, true);
    EXPECT_EQ(chosen->GetWidth(), 6);
    EXPECT_EQ(chosen->GetPackedPieces(0)->GetTop(), 0);

    // Each layout is absent when its piece does not fit across.
    EXPECT_FALSE(packer.PackEmVertFirst(54, std::make_shared<TPiece>(60, 5, 0), 3));
    EXPECT_FALSE(packer.PackEmHorzStack(54, std::make_shared<TPiece>(60, 55, 0), 3));
    const auto onlyLying = PackRoll(54, 60, 50, 0, 3);
    ASSERT_TRUE(onlyLying);
    EXPECT_EQ(onlyLying->GetPackedPieces(0)->GetOrientation(), oHorizontal);
    EXPECT_EQ(onlyLying->GetWidth(), 180);
}

TEST(RollPacking, OverflowsWhenThePieceFitsNeitherWay)
{
    for (bool allowOverflow : {true, false}) { // the flag does not matter
        const auto roll = TRollPacker().Pack(60, std::make_shared<TPiece>(70, 80, 0), 3, allowOverflow);
        ASSERT_TRUE(roll);
        EXPECT_TRUE(roll->DidOverflow());
        EXPECT_EQ(roll->GetHeight(), 70);
        EXPECT_EQ(roll->GetWidth(), 240);
        EXPECT_EQ(roll->EfficiencyPercent(), 100);
        ASSERT_EQ(roll->Count(), 3);
        EXPECT_EQ(roll->GetPackedPieces(2)->GetLeft(), 160);
        EXPECT_EQ(roll->GetPackedPieces(2)->GetTop(), 0);
    }
    // Margins count: a 50 x 50 print with 6 margin does not fit a 60 roll.
    const auto withMargin = PackRoll(60, 50, 50, 6, 2);
    ASSERT_TRUE(withMargin);
    EXPECT_TRUE(withMargin->DidOverflow());
    EXPECT_EQ(withMargin->GetWidth(), 124);
}

TEST(RollPacking, DecimalLengthsAndBadPieces)
{
    // 1.2 / 0.4 must hold three across, so three pieces need one column.
    const auto roll = PackRoll(1.2, 0.4, 0.4, 0, 3);
    ASSERT_TRUE(roll);
    EXPECT_NEAR(roll->GetWidth(), 0.4, 1e-12);
    EXPECT_EQ(roll->EfficiencyPercent(), 100);
    // 57 % exactly reads 57.00: 57 pieces of 1 x 1 on a roll 10 across and 10 long.
    const auto fiftySeven = PackRoll(10, 1, 1, 0, 57);
    ASSERT_TRUE(fiftySeven);
    ASSERT_EQ(fiftySeven->GetWidth(), 6);
    fiftySeven->SetWidth(10);
    EXPECT_EQ(fiftySeven->EfficiencyPercent(), 57.0);

    TRollPacker packer;
    EXPECT_THROW(packer.Pack(54, std::make_shared<TPiece>(5, 0, -0.05), 3, true), EPackingError);
    EXPECT_THROW(packer.Pack(54, std::make_shared<TPiece>(5, 5, -10), 3, true), EPackingError);
    EXPECT_THROW(packer.PackEmVertFirst(54, nullptr, 3), EPackingError);
    // A negative count places nothing.
    const auto none = PackRoll(54, 10, 5, 0, -4);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(none->GetWidth(), 0);
}

TEST(RollPacking, SleeveCountsNeverGoNegative)
{
    const auto piece = std::make_shared<TPiece>(10, 5, 0.5);
    TSleeve standing(piece, -2, oVertical);
    EXPECT_EQ(standing.GetQuantity(), 0);
    EXPECT_EQ(standing.Increment(3), 3);
    EXPECT_EQ(standing.Decrement(5), 0);
    standing.SetQuantity(2);
    EXPECT_EQ(standing.GetHeight(), 11);
    EXPECT_EQ(standing.GetWidth(), 12);
    EXPECT_EQ(standing.PieceWidth(), 5);
    const TSleeve lying(piece, 2, oHorizontal);
    EXPECT_EQ(lying.GetHeight(), 6);
    EXPECT_EQ(lying.GetWidth(), 22);
    EXPECT_EQ(lying.PieceWidth(), 10);
}

TEST(RollPacking, PiecesCanBeReplacedAddedAndOutliveTheRoll)
{
    for (const int quantity : {1, 3, 20, 1000}) {
        SCOPED_TRACE(quantity);
        auto roll = TRollPacker().Pack(54, std::make_shared<TPiece>(10, 5, 0), quantity, true);
        ASSERT_TRUE(roll);
        const double efficiency = roll->EfficiencyPercent();
        EXPECT_GT(efficiency, 0);
        const auto first = roll->GetPackedPieces(0);
        const double firstTop = first->GetTop();
        auto other = std::make_shared<TPackedPiece>(1, 2, oVertical, TPiece(3, 4, 0));
        roll->SetPackedPieces(quantity, other); // out of range: nothing
        if (quantity > 1) {
            roll->SetPackedPieces(1, other);
            EXPECT_EQ(roll->GetPackedPieces(1), other);
        }
        EXPECT_EQ(roll->Count(), quantity);
        EXPECT_EQ(roll->GetPackedPieces(0), first);
        EXPECT_EQ(roll->GetPackedPieces(quantity - 1)->GetLongDim(), 10);

        // A piece added comes after the packing's own.
        auto added = std::make_shared<TPackedPiece>(1, 2, oVertical, TPiece(3, 4, 0));
        roll->AddPackedPiece(added);
        EXPECT_EQ(roll->Count(), quantity + 1);
        EXPECT_EQ(roll->GetPackedPieces(quantity), added);

        roll.reset();
        EXPECT_EQ(first->GetTop(), firstTop);
        EXPECT_EQ(first->GetLongDim(), 10);
    }
}
