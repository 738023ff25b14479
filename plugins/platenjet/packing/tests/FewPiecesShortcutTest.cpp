// A packing of one piece takes a shortcut in the sheet strategy, and
// packings of one to three pieces one in the roll packer; it must reach
// exactly what the full way reaches.

#include "Bin.h"
#include "MixedOrientationPackingStrategy.h"
#include "PackingArithmetic.h"
#include "Piece.h"
#include "Rolls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sides with decimal quotients (0.4, 1.2, 3.6), halves and whole sizes, so
// that pieces fit exactly, fit one way only or fit no way at all.
const double cSides[] = {0.1, 0.4, 0.5, 1, 1.2, 2.4, 3, 3.6, 5, 10, 12, 17.5, 24, 36, 48, 54, 96};
const double cMargins[] = {0, 0.0625, 0.1, 0.25};
// Rolls also of widths that hold one standing row of a small piece with a
// wide margin and one lying row under it, where the lying row takes the
// piece.
const double cRolls[] = {0.1, 0.4, 0.5, 1, 1.2, 1.5, 1.6, 1.9, 2.4, 3, 3.6, 5, 10, 12, 17.5, 24, 36, 48, 54, 96};

std::string PieceText(const IPackedPiece& p)
{
    std::ostringstream s;
    s.precision(17);
    s << p.GetTop() << ',' << p.GetLeft() << ',' << int(p.GetOrientation()) << ',' << p.GetLongDim() << ','
      << p.GetShortDim() << ',' << p.GetMargin() << ',' << p.GetLongMargin() << ',' << p.GetShortMargin();
    return s.str();
}

// Everything a caller can read of a sheet packing, as text.
std::string Describe(const IPackedBins* aBins)
{
    if (!aBins)
        return "none";
    std::ostringstream s;
    s.precision(17);
    s << aBins->GetBinsRequired() << ' ' << aBins->GetCount() << ' ' << aBins->GetEfficiencyPercent();
    for (int b = 0; b < aBins->GetCount(); ++b) {
        const auto bin = aBins->GetPackedBins(b);
        s << " | " << bin->GetLongDim() << 'x' << bin->GetShortDim() << ':' << bin->NumPieces();
        for (int i = 0; i < bin->NumPieces(); ++i)
            s << " [" << PieceText(*bin->GetPackedPieces(i)) << ']';
    }
    return s.str();
}

// Everything a caller can read of a roll packing, as text.
std::string Describe(const IPackedRoll* aRoll)
{
    if (!aRoll)
        return "none";
    std::ostringstream s;
    s.precision(17);
    s << aRoll->DidOverflow() << ' ' << aRoll->GetHeight() << ' ' << aRoll->GetWidth() << ' '
      << aRoll->EfficiencyPercent() << ' ' << aRoll->Count();
    for (int i = 0; i < aRoll->Count(); ++i)
        s << " [" << PieceText(*aRoll->GetPackedPieces(i)) << ']';
    return s.str();
}

} // namespace

// Counts taken by comparison give the count the full layouts work out, the
// exact fits (decided the exact way) among them.
TEST(FewPiecesShortcut, CountsByComparisonAgreeWithTheFullCounts)
{
    using PackingArithmetic::CountFits;
    using PackingArithmetic::CountFitsTimes;
    using PackingArithmetic::CountFitsUpTo;
    using PackingArithmetic::TExactCount;
    for (const double num : cSides)
        for (const double den : cSides)
            for (const double margin : cMargins)
                for (int cap = 1; cap <= 5; ++cap) {
                    const double d = den + 2 * margin;
                    EXPECT_EQ(CountFitsUpTo(num, d, cap), std::min(CountFits(num, d), cap))
                        << num << " / " << d << " up to " << cap;
                    EXPECT_EQ(CountFitsUpTo(num, d, cap, TExactCount::ByReciprocal),
                              std::min(CountFitsTimes(num, 1 / d), cap))
                        << num << " x 1/" << d << " up to " << cap;
                }

    EXPECT_EQ(CountFitsUpTo(10, 3, 5), 3);
    EXPECT_EQ(CountFitsUpTo(1.2, 0.4, 2), 2);
    EXPECT_EQ(CountFitsUpTo(1.2, 0.4, 3), 3); // 1.2 / 0.4 needs the slack
    EXPECT_EQ(CountFitsUpTo(1.2, 0.4, 3, TExactCount::ByReciprocal), 3);
    EXPECT_EQ(CountFitsUpTo(0, 1, 3), 0);
    EXPECT_EQ(CountFitsUpTo(-2, 1, 3), 0);
    EXPECT_EQ(CountFitsUpTo(std::numeric_limits<double>::quiet_NaN(), 1, 3), 0);
    EXPECT_EQ(CountFitsUpTo(std::numeric_limits<double>::infinity(), 1, 3), 3);
}

TEST(FewPiecesShortcut, SheetPackingsOfOnePieceEqualTheFullWay)
{
    TMixedOrientationPackingStrategy fast;
    TMixedOrientationPackingStrategy full;
    full.SetShortcutForOnePiece(false);
    int packed = 0;
    for (const double sheetA : cSides)
        for (const double sheetB : cSides) {
            if (sheetB < sheetA)
                continue;
            const auto bin = std::make_shared<TBin>(sheetA, sheetB);
            for (const double pieceA : cSides)
                for (const double pieceB : cSides) {
                    if (pieceB < pieceA)
                        continue;
                    for (const double margin : cMargins) {
                        const auto piece = std::make_shared<TPiece>(pieceA, pieceB, margin);
                        const auto expected = full.Pack(bin, piece, 1);
                        packed += expected ? 1 : 0;
                        ASSERT_EQ(Describe(fast.Pack(bin, piece, 1).get()), Describe(expected.get()))
                            << "sheet " << sheetA << "x" << sheetB << ", piece " << pieceA << "x" << pieceB
                            << " margin " << margin;
                    }
                }
        }
    EXPECT_GT(packed, 0);
}

TEST(FewPiecesShortcut, RollPackingsOfOneToThreePiecesEqualTheFullWay)
{
    TRollPacker fast;
    TRollPacker full;
    full.SetShortcutForFewPieces(false);
    int overflowing = 0;
    for (const double roll : cRolls)
        for (const double pieceA : cSides)
            for (const double pieceB : cSides) {
                if (pieceB < pieceA)
                    continue;
                for (const double margin : cMargins) {
                    const auto piece = std::make_shared<TPiece>(pieceA, pieceB, margin);
                    for (int q = 1; q <= TRollPacker::cFewPieces; ++q) {
                        const auto expected = full.Pack(roll, piece, q, true);
                        overflowing += expected && expected->DidOverflow() ? 1 : 0;
                        ASSERT_EQ(Describe(fast.Pack(roll, piece, q, true).get()), Describe(expected.get()))
                            << "roll " << roll << ", piece " << pieceA << "x" << pieceB << " margin " << margin
                            << ", " << q << " pieces";
                    }
                }
            }
    EXPECT_GT(overflowing, 0);
}
