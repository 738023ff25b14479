/*
 * Tries the packing checker on hand-made boxes, sound and faulty, then uses it to judge what
 * TBinPacker and TRollPacker return over a table of sizes. The second test is only as strong as
 * the first: a fault the checker overlooks would pass there too.
 */
#include "Bin.h"
#include "BinPacker.h"
#include "PackingValidity.h"
#include "MixedOrientationPackingStrategy.h"
#include "Piece.h"
#include "Rolls.h"

#include <gtest/gtest.h>

TEST(PackingValidity, FindsBoxesOutsideOverlappingMissingOrMisSized)
{
    // A box reads sheet, left, top, width, height. The third one is turned to 5 x 10 and ends
    // exactly at the bottom edge (5 + 10 = 15).
    const std::vector<TPlacedBox> sound = {{0, 0, 0, 10, 5}, {0, 10, 0, 10, 5}, {0, 0, 5, 5, 10}, {1, 0, 0, 10, 5}};
    EXPECT_TRUE(PackingValidity::CheckBoxes(sound, 20, 15, 10, 5, 4).isEmpty());

    struct Case { const char* fault; TPlacedBox extra; int quantity; };
    // Quantity 5 matches the four sound boxes plus the extra one, so only the extra box's place or
    // size can be reported. The last case turns this round: its box lies well, but five boxes
    // stand against four asked.
    const Case cases[] = {
        {"outside the right edge", {0, 15, 10, 10, 5}, 5},
        {"above the top edge", {1, 10, -0.5, 10, 5}, 5},
        {"overlaps its neighbour", {0, 9, 1, 10, 5}, 5},
        {"on the same spot on the same sheet", {1, 0, 0, 10, 5}, 5},
        {"wrong size", {1, 10, 5, 10, 6}, 5},
        {"one box more than asked", {1, 10, 5, 10, 5}, 4},
    };
    for (const Case& c : cases) {
        auto boxes = sound;
        boxes.push_back(c.extra);
        EXPECT_FALSE(PackingValidity::CheckBoxes(boxes, 20, 15, 10, 5, c.quantity).isEmpty()) << c.fault;
    }
    // Boxes touching edge to edge, within the slack of decimal sums, are sound.
    const std::vector<TPlacedBox> decimal = {{0, 0, 0, 0.4, 0.4}, {0, 0.4, 0, 0.4, 0.4}, {0, 0.8, 1.2 - 3 * 0.4, 0.4, 0.4}};
    // In doubles 0.8 + 0.4 and 3 * 0.4 both come out just above 1.2, so the third box passes the
    // right and top edges by a rounding error.
    EXPECT_TRUE(PackingValidity::CheckBoxes(decimal, 1.2, 0.4, 0.4, 0.4, 3).isEmpty());
}

// Sheet and roll packings over a generated table of sizes, margins and
// quantities are always sound.
TEST(PackingValidity, GeneratedSheetAndRollPackingsAreSound)
{
    const std::pair<double, double> sheets[] = {{12, 18}, {18, 24}, {24, 36}, {48, 96}, {60, 120},
                                                {1220 / 25.4, 2440 / 25.4}, {0.4, 1.2}};
    const double rolls[] = {24, 30, 54, 60, 64, 1.2};
    const double margins[] = {0, 1.0 / 16, 0.125, 0.25, 0.05};
    const double sides[] = {0.4, 0.5, 1, 2.5, 3.5, 7, 11.5, 17, 23.5, 30, 47.5, 48};
    int packed = 0;
    for (const double a : sides) {
        for (const double b : sides) {
            if (b < a)
                continue;
            for (const double margin : margins) {
                const auto piece = std::make_shared<TPiece>(a, b, margin);
                for (const auto& [h, w] : sheets) {
                    const auto bin = std::make_shared<TBin>(h, w);
                    // A full sheet of the layout the packer keeps.
                    using TStrategy = TMixedOrientationPackingStrategy;
                    const double L = bin->GetLongDim(), S = bin->GetShortDim();
                    const double LM = piece->GetLongMargin(), SM = piece->GetShortMargin();
                    const int most = std::max(TStrategy::LayoutA(L, S, LM, SM).PerSheet(),
                                              TStrategy::LayoutB(L, S, LM, SM).PerSheet());
                    // Zero means the piece fits neither way and Pack gives null, which the lines
                    // below would dereference.
                    if (most == 0) {
                        EXPECT_FALSE(TBinPacker().Pack(bin, piece, 1));
                        continue;
                    }
                    TBinPacker packer;
                    const int perSheet = packer.Pack(bin, piece, most)->GetPackedBins(0)->NumPieces();
                    // Full sheets of tiny prints are left to the benchmark's table.
                    const int full = std::min(perSheet, 2000);
                    // The pair full and full + 1 straddles the step to a second sheet, as 40 and
                    // 41 do when a sheet holds 40; above the cap of 2000 both stay on one sheet.
                    for (const int quantity : {1, full, full + 1, 100, 1000}) {
                        const auto result = packer.Pack(bin, piece, quantity);
                        ASSERT_TRUE(result);
                        const QStringList problems = PackingValidity::CheckPackedBins(result.get(), *bin, *piece, quantity);
                        ASSERT_TRUE(problems.isEmpty()) << a << "x" << b << " m" << margin << " on " << h << "x" << w
                                                        << " q" << quantity << ": " << problems.join(QLatin1String("; ")).toStdString();
                        ++packed;
                    }
                }
                // Rolls are tried even for pieces that fit no sheet. A piece too wide for the roll
                // still gives a result, marked as overflowing, so null is a failure here.
                for (const double roll : rolls) {
                    for (const int quantity : {1, 7, 100, 1000}) {
                        const auto result = TRollPacker().Pack(roll, piece, quantity, true);
                        ASSERT_TRUE(result);
                        const QStringList problems = PackingValidity::CheckPackedRoll(result.get(), *piece, quantity);
                        ASSERT_TRUE(problems.isEmpty()) << a << "x" << b << " m" << margin << " on roll " << roll
                                                        << " q" << quantity << ": " << problems.join(QLatin1String("; ")).toStdString();
                    }
                }
            }
        }
    }
    // Guards against a table in which each sheet was skipped and nothing was checked.
    EXPECT_GT(packed, 0);
}
