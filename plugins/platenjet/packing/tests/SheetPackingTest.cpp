#include "Bin.h"
#include "BinPacker.h"
#include "BinPackingStrategies.h"
#include "BinPackingStrategy.h"
#include "MixedOrientationPackingStrategy.h"
#include "PackedBin.h"
#include "PackedBins.h"
#include "PackedPiece.h"
#include "PackingValidity.h"
#include "Piece.h"

#include <gtest/gtest.h>

namespace {

IPackedBinsPtr PackSheets(double aHeight, double aWidth, double aPieceHeight, double aPieceWidth, double aMargin,
                          int aQuantity, QString* aStrategyUsed = nullptr)
{
    TBinPacker packer;
    auto bin = std::make_shared<TBin>(aHeight, aWidth);
    auto piece = std::make_shared<TPiece>(aPieceHeight, aPieceWidth, aMargin);
    auto result = packer.Pack(bin, piece, aQuantity);
    if (aStrategyUsed)
        *aStrategyUsed = packer.GetNameOfStrategyUsed();
    if (result) {
        const QStringList problems = PackingValidity::CheckPackedBins(result.get(), *bin, *piece, aQuantity);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
    return result;
}

// A sheet and a print of the caller's own classes, whose sizes the packer
// can only read through their interfaces: here in tenths of the sizes
// given.
class TTenthsSheet final : public TBin
{
public:
    TTenthsSheet(double aLong, double aShort) : TBin(aShort, aLong) {}
    double GetShortDim() const override { return TBin::GetShortDim() / 10; }
    double GetLongDim() const override { return TBin::GetLongDim() / 10; }
};

class TTenthsPiece final : public TPiece
{
public:
    TTenthsPiece(double aHeight, double aWidth) : TPiece(aHeight, aWidth, 0) {}
    double GetLongDim() const override { return TPiece::GetLongDim() / 10; }
    double GetShortDim() const override { return TPiece::GetShortDim() / 10; }
    double GetLongMargin() const override { return GetLongDim(); }
    double GetShortMargin() const override { return GetShortDim(); }
};

} // namespace

TEST(SheetPacking, SidesAreSortedAndRaisedToTheMinimum)
{
    const TBin sheet(48, 96);
    EXPECT_EQ(sheet.GetLongDim(), 96);
    EXPECT_EQ(sheet.GetShortDim(), 48);
    const TBin tiny(0, -3);
    EXPECT_EQ(tiny.GetLongDim(), 0.1);
    EXPECT_EQ(tiny.GetShortDim(), 0.1);

    TPiece piece(5, 10, 0.25);
    EXPECT_EQ(piece.GetLongDim(), 10);
    EXPECT_EQ(piece.GetShortDim(), 5);
    EXPECT_EQ(piece.GetLongMargin(), 10.5);
    EXPECT_EQ(piece.GetShortMargin(), 5.5);
    piece.SetShortDim(0.01);
    piece.SetMargin(-0.125); // stored unchanged
    EXPECT_EQ(piece.GetShortDim(), 0.1);
    EXPECT_EQ(piece.GetMargin(), -0.125);
}

// Each row: the sheet and piece as the caller gives them, the quantity, and
// what the packing must come to. "B" marks layout B (standing rows first:
// the first piece stands), "A" layout A (lying columns first). The layouts
// are compared on their exact efficiencies.
TEST(SheetPacking, ChoosesTheLayoutWithFewerSheetsAndGivesTiesToRowsFirst)
{
    struct Case { double h, w, ph, pw, margin; int quantity; int sheets; int firstSheet; double efficiency; char layout; };
    const Case cases[] = {
        {96, 48, 10, 5, 0, 100, 2, 85, 54.25, 'B'},     // 9x9 + 4 against 4x19 + 9: 85 either way
        {48, 96, 5, 10, 0, 100, 2, 85, 54.25, 'B'},     // the same sheet given the other way round
        {96, 48, 12, 18, 0.125, 40, 3, 14, 62.5, 'B'},  // A holds 15, B 14: both need 3 sheets
        {96, 48, 10, 5, 0, 85, 1, 85, 92.23, 'B'},      // exactly one full sheet
        {96, 48, 10, 5, 0, 86, 2, 85, 46.65, 'B'},
        {10, 6, 4, 3, 0, 4, 1, 4, 80, 'A'},             // A holds 4 lying, B only 3
        {10, 6, 4, 3, 0, 5, 2, 3, 50, 'B'},             // 2 sheets either way: the tie goes to B
        {96, 48, 18, 24, 0, 1, 1, 1, 9.37, 'B'},        // 9.375 % reads 9.37: truncated, not rounded
        // A holds 190 a sheet, B 189: 197 sheets against 198, though both
        // read 1.96 % once truncated. Fewer sheets win.
        {98, 49, 1, 0.5, 2, 37272, 197, 190, 1.96, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "x" << c.w << " piece " << c.ph << "x" << c.pw << " m" << c.margin
                                        << " q" << c.quantity);
        QString used;
        const auto result = PackSheets(c.h, c.w, c.ph, c.pw, c.margin, c.quantity, &used);
        ASSERT_TRUE(result);
        EXPECT_EQ(used, QStringLiteral("Mixed Orientation Packing Strategy"));
        EXPECT_EQ(result->GetBinsRequired(), c.sheets);
        EXPECT_EQ(result->GetPackedBins(0)->NumPieces(), c.firstSheet);
        EXPECT_DOUBLE_EQ(result->GetEfficiencyPercent(), c.efficiency);
        EXPECT_EQ(result->GetPackedBins(0)->GetPackedPieces(0)->GetOrientation(),
                  c.layout == 'B' ? oVertical : oHorizontal);
    }
}

TEST(SheetPacking, PlacesPiecesFromTheBottomEdgeInTheOrderOfTheLayout)
{
    // Layout B on 96 x 48 with 10 x 5: four standing rows of 19 from the
    // bottom, then one lying row of 9 above them.
    const auto result = PackSheets(96, 48, 10, 5, 0, 86);
    ASSERT_TRUE(result);
    const auto first = result->GetPackedBins(0);
    auto at = [&first](int i) { return first->GetPackedPieces(i); };
    EXPECT_EQ(at(0)->GetLeft(), 0);
    EXPECT_EQ(at(0)->GetTop(), 38);
    EXPECT_EQ(at(18)->GetLeft(), 90);
    EXPECT_EQ(at(19)->GetTop(), 28);
    EXPECT_EQ(at(76)->GetOrientation(), oHorizontal);
    EXPECT_EQ(at(76)->GetLeft(), 0);
    EXPECT_EQ(at(76)->GetTop(), 3);
    EXPECT_EQ(at(84)->GetLeft(), 80);
    // The 86th piece alone on the second sheet, at the first place of the first group.
    const auto second = result->GetPackedBins(1);
    ASSERT_EQ(second->NumPieces(), 1);
    EXPECT_EQ(second->GetPackedPieces(0)->GetLeft(), 0);
    EXPECT_EQ(second->GetPackedPieces(0)->GetTop(), 38);
    EXPECT_EQ(second->GetLongDim(), 96);

    // Layout A: lying columns filled upwards from the bottom edge, then the
    // standing column in the length that is left.
    TMixedOrientationPackingStrategy strategy;
    const auto a = TMixedOrientationPackingStrategy::LayoutA(96, 48, 10, 5);
    EXPECT_EQ(a.Groups1, 9);
    EXPECT_EQ(a.PerGroup1, 9);
    EXPECT_EQ(a.Groups2, 1);
    EXPECT_EQ(a.PerGroup2, 4);
    const auto onlyA = strategy.Pack(std::make_shared<TBin>(10, 6), std::make_shared<TPiece>(4, 3, 0), 4);
    ASSERT_TRUE(onlyA);
    const auto sheetA = onlyA->GetPackedBins(0);
    EXPECT_EQ(sheetA->GetPackedPieces(0)->GetTop(), 3);
    EXPECT_EQ(sheetA->GetPackedPieces(1)->GetTop(), 0);
    EXPECT_EQ(sheetA->GetPackedPieces(2)->GetLeft(), 4);
}

TEST(SheetPacking, DecimalQuotientsDoNotLoseAPieceToBinaryFloatingPoint)
{
    // 1.2 / 0.4 is 2.9999999999999996 in doubles.
    const auto three = PackSheets(1.2, 0.4, 0.4, 0.4, 0, 3);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->GetBinsRequired(), 1);
    EXPECT_EQ(three->GetEfficiencyPercent(), 100);
    // The same through the margin: 0.3 + 2 x 0.05.
    const auto viaMargin = PackSheets(1.2, 0.4, 0.3, 0.3, 0.05, 3);
    ASSERT_TRUE(viaMargin);
    EXPECT_EQ(viaMargin->GetBinsRequired(), 1);
    // 57 / 100 x 10000 is 5699.999999999999: it must read 57.00.
    const auto fiftySeven = PackSheets(10, 10, 1, 1, 0, 57);
    ASSERT_TRUE(fiftySeven);
    EXPECT_EQ(fiftySeven->GetEfficiencyPercent(), 57.0);
    // Truncation itself stays: 9.375 reads 9.37 (above), 2/3 reads 66.66.
    const auto twoThirds = PackSheets(3, 1, 1, 1, 0, 2);
    ASSERT_TRUE(twoThirds);
    EXPECT_EQ(twoThirds->GetEfficiencyPercent(), 66.66);
}

TEST(SheetPacking, NoLayoutNoQuantityAndBadPieces)
{
    // Too long for the sheet either way: no result.
    EXPECT_FALSE(PackSheets(96, 48, 100, 10, 0, 5));
    // A margin box too tall for the short side in both orientations.
    EXPECT_FALSE(PackSheets(96, 48, 50, 60, 0, 1));

    // No pieces: a result without sheets at 0 %; a negative count is none.
    for (int quantity : {0, -3}) {
        const auto none = PackSheets(96, 48, 10, 5, 0, quantity);
        ASSERT_TRUE(none) << quantity;
        EXPECT_EQ(none->GetBinsRequired(), 0);
        EXPECT_EQ(none->GetEfficiencyPercent(), 0);
    }

    // A margin box without positive size would divide by zero.
    TBinPacker packer;
    for (double margin : {-0.05, -1.0}) {
        EXPECT_THROW(packer.Pack(std::make_shared<TBin>(96, 48), std::make_shared<TPiece>(0, 5, margin), 10),
                     EPackingError) << margin;
    }
    EXPECT_THROW(packer.Pack(std::make_shared<TBin>(96, 48), nullptr, 10), EPackingError);
}

namespace {

// A strategy with a fixed answer: aSheets sheets of 10 x 10 holding
// aPieces 1 x 1 pieces in all.
class TFixedStrategy : public TBinPackingStrategy
{
public:
    TFixedStrategy(QString aName, int aSheets, int aPieces) : FName(std::move(aName)), FSheets(aSheets), FPieces(aPieces) {}
    QString GetName() const override { return FName; }

protected:
    std::shared_ptr<IPackedBins> InternalPack() override
    {
        if (FSheets == 0)
            return nullptr;
        auto result = std::make_shared<TPackedBins>();
        for (int s = 0; s < FSheets; ++s) {
            auto bin = std::make_shared<TPackedBin>(10, 10);
            for (int i = s; i < FPieces; i += FSheets)
                AddPiece(oHorizontal, *bin, i / FSheets % 10, i / FSheets / 10);
            result->AddBin(bin);
        }
        return result;
    }

private:
    QString FName;
    int FSheets, FPieces;
};

} // namespace

TEST(SheetPacking, PackerKeepsFewestSheetsThenStrictlyBetterEfficiency)
{
    struct Case { const char* what; std::vector<std::tuple<const char*, int, int>> strategies; const char* kept; };
    const Case cases[] = {
        {"full tie: the earlier strategy", {{"first", 2, 100}, {"second", 2, 100}}, "first"},
        {"same sheets, better efficiency", {{"first", 2, 100}, {"second", 2, 120}}, "second"},
        {"fewer sheets beat efficiency", {{"first", 2, 150}, {"second", 1, 60}}, "second"},
        {"more sheets never win", {{"first", 1, 60}, {"second", 2, 190}}, "first"},
        {"no layout is skipped", {{"first", 0, 0}, {"second", 3, 10}}, "second"},
    };
    auto bin = std::make_shared<TBin>(10, 10);
    auto piece = std::make_shared<TPiece>(1, 1, 0);
    for (const Case& c : cases) {
        auto registry = std::make_shared<TBinPackingStrategies>();
        for (const auto& [name, sheets, pieces] : c.strategies)
            registry->RegisterBinPackingStrategy(std::make_shared<TFixedStrategy>(QString::fromLatin1(name), sheets, pieces));
        TBinPacker packer(registry);
        EXPECT_TRUE(packer.Pack(bin, piece, 1)) << c.what;
        EXPECT_EQ(packer.GetNameOfStrategyUsed(), QString::fromLatin1(c.kept)) << c.what;
    }

    // A strategy given runs alone, even when it finds no layout.
    TBinPacker packer(std::make_shared<TBinPackingStrategies>());
    EXPECT_FALSE(packer.Pack(bin, piece, 1)); // nothing registered
    EXPECT_FALSE(packer.Pack(bin, piece, 1, std::make_shared<TFixedStrategy>(QStringLiteral("none"), 0, 0)));
    EXPECT_EQ(packer.GetNameOfStrategyUsed(), QStringLiteral("none"));
}

TEST(SheetPacking, RegistryRefusesTheSameStrategyTwice)
{
    TBinPackingStrategies registry;
    auto strategy = std::make_shared<TMixedOrientationPackingStrategy>();
    EXPECT_EQ(registry.RegisterBinPackingStrategy(strategy), 0);
    EXPECT_EQ(registry.RegisterBinPackingStrategy(strategy), -1);
    EXPECT_EQ(registry.RegisterBinPackingStrategy(std::make_shared<TMixedOrientationPackingStrategy>()), 1);
    EXPECT_EQ(registry.GetCount(), 2);

    // The library registers its one strategy at start.
    ASSERT_TRUE(GlobalBinPackingStrategies());
    ASSERT_EQ(GlobalBinPackingStrategies()->GetCount(), 1);
    EXPECT_EQ(GlobalBinPackingStrategies()->GetBinPackingStrategies(0)->GetName(),
              QStringLiteral("Mixed Orientation Packing Strategy"));
}

TEST(SheetPacking, PlacedPiecesOutliveTheirPackingAndNoMore)
{
    // A sheet and a piece taken from a result stay whole once the result and
    // its strategy are let go, whether the piece lies on the first sheet or
    // a later one, among few pieces or many; once the last of them is let go
    // nothing of the packing is left.
    struct TCase { double PieceA, PieceB; int Quantity, Sheet, OnSheet; double Top; };
    for (const TCase& c : {TCase{10, 5, 1, 0, 1, 38}, TCase{10, 5, 100, 0, 85, 38}, TCase{10, 5, 100, 1, 15, 38},
                           TCase{90, 40, 3, 2, 1, 8}}) {
        SCOPED_TRACE(testing::Message() << c.Quantity << " on sheet " << c.Sheet);
        auto strategy = std::make_shared<TMixedOrientationPackingStrategy>();
        auto result = strategy->Pack(std::make_shared<TBin>(48, 96), std::make_shared<TPiece>(c.PieceA, c.PieceB, 0),
                                     c.Quantity);
        ASSERT_TRUE(result);
        auto sheet = result->GetPackedBins(c.Sheet);
        ASSERT_TRUE(sheet);
        auto piece = sheet->GetPackedPieces(0);
        // A sheet added from outside comes after those of the packing.
        const auto added = std::make_shared<TPackedBin>(10, 10);
        const int index = result->AddBin(added);
        EXPECT_EQ(index, result->GetCount() - 1);
        EXPECT_EQ(result->GetPackedBins(result->GetCount() - 1), added);

        const std::weak_ptr<IPackedBins> resultGone = result;
        const std::weak_ptr<IPackedBin> sheetGone = sheet;
        const std::weak_ptr<IPackedPiece> pieceGone = piece;
        result.reset();
        strategy.reset();
        EXPECT_TRUE(resultGone.expired());
        EXPECT_EQ(sheet->NumPieces(), c.OnSheet);
        sheet.reset();
        EXPECT_EQ(piece->GetTop(), c.Top);
        EXPECT_EQ(piece->GetLongDim(), c.PieceA);
        piece.reset();
        EXPECT_TRUE(sheetGone.expired());
        EXPECT_TRUE(pieceGone.expired());
    }
}

TEST(SheetPacking, SheetsAndPrintsOfOtherClassesAreReadThroughTheirInterfaces)
{
    TBinPacker packer;
    const auto result = packer.Pack(std::make_shared<TTenthsSheet>(960, 480), std::make_shared<TTenthsPiece>(100, 50), 100);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetBinsRequired(), 2);
    EXPECT_EQ(result->GetPackedBins(0)->NumPieces(), 85);
    EXPECT_DOUBLE_EQ(result->GetPackedBins(0)->GetLongDim(), 96);
    EXPECT_DOUBLE_EQ(result->GetPackedBins(0)->GetPackedPieces(0)->GetLongDim(), 10);
    EXPECT_DOUBLE_EQ(result->GetEfficiencyPercent(), 54.25);
}

TEST(SheetPacking, SheetsNeededRoundUpAtEveryMultiple)
{
    TMixedOrientationPackingStrategy::TLayout layout;
    layout.Groups1 = 5;
    layout.PerGroup1 = 17; // 85 a sheet
    const std::pair<int, int> cases85[] = {{0, 0},   {1, 1},   {85, 1},  {86, 2},   {170, 2},
                                           {171, 3}, {255, 3}, {256, 4}, {8500, 100}, {8501, 101}};
    for (const auto& [quantity, sheets] : cases85)
        EXPECT_EQ(TMixedOrientationPackingStrategy::SheetsFor(layout, quantity), sheets) << quantity;
    layout.Groups1 = layout.PerGroup1 = 1; // one a sheet
    for (const int quantity : {1, 2, 3, 4, 1000})
        EXPECT_EQ(TMixedOrientationPackingStrategy::SheetsFor(layout, quantity), quantity);
}

TEST(SheetPacking, EfficiencyCountsThePiecesAsTheyAre)
{
    // Every piece is placed; the efficiency sums equal areas to their
    // product, and reading the sheets changes nothing of it.
    struct TCase { double SheetA, SheetB, PieceA, PieceB, Margin; int Quantity; double Efficiency; };
    const TCase cases[] = {{48, 96, 10, 5, 0, 1, 1.08},         {48, 96, 10, 5, 0, 85, 92.23},
                           {48, 96, 10, 5, 0, 100, 54.25},      {48, 96, 1, 1, 0, 10000, 72.33},
                           {60, 120, 2, 3, 1.0 / 16, 10000, 83.33}, {24, 36, 9.5, 6.5, 0.25, 1000, 71.46},
                           {48, 96, 0.1, 0.1, 0, 10, 0.00}};
    for (const TCase& c : cases) {
        TBinPacker packer;
        const auto result = packer.Pack(std::make_shared<TBin>(c.SheetA, c.SheetB),
                                        std::make_shared<TPiece>(c.PieceA, c.PieceB, c.Margin), c.Quantity);
        ASSERT_TRUE(result);
        EXPECT_DOUBLE_EQ(result->GetEfficiencyPercent(), c.Efficiency) << c.Quantity;
        int pieces = 0;
        for (int i = 0; i < result->GetCount(); ++i)
            pieces += result->GetPackedBins(i)->NumPieces();
        EXPECT_EQ(pieces, c.Quantity);
        EXPECT_DOUBLE_EQ(result->GetEfficiencyPercent(), c.Efficiency) << c.Quantity;
    }

    // A piece added to a sheet counts, and so does a placed piece changed
    // through its interface.
    TBinPacker packer;
    const auto result = packer.Pack(std::make_shared<TBin>(48, 96), std::make_shared<TPiece>(10, 5, 0), 100);
    result->GetPackedBins(1)->AddPackedPiece(std::make_shared<TPackedPiece>(0, 0, oHorizontal, TPiece(10, 5, 0)));
    EXPECT_DOUBLE_EQ(result->GetEfficiencyPercent(), 54.79); // 101 x 50 over 2 x 4608
    result->GetPackedBins(0)->GetPackedPieces(0)->SetLongDim(20);
    EXPECT_DOUBLE_EQ(result->GetEfficiencyPercent(), 55.33); // 100 x 50 + 100 over 2 x 4608
}
