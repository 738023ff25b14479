// Our sheet and roll packers side by side with two open packers on the same
// cases: stb_rect_pack (skyline, integer coordinates, no turning: run with
// every piece lying, every piece standing and a mixed list, keeping the
// best) and a MaxRects packer (best short side fit, turning allowed; on rolls
// also with the bottom-left rule, which keeps the length used short).
//
// Every packer is timed as its caller pays for it: the pack together with
// what the pricing code and the form read of the result. Of a sheet packing
// that is the sheet count, the efficiency and the pieces of the first sheet
// (which the form draws); of a roll, its length, width across, efficiency,
// overflow flag and every piece. Work a packer leaves to the first read is
// thus timed too, and the open packers' efficiency is worked out the way a
// caller would. stb is timed twice: the three orientations whose best is
// kept (what it takes to get that layout) and the one orientation that was
// kept, alone (what it would cost a caller who knew it in advance).
//
// Google Benchmark times a few named cases and what reading a result's
// efficiency costs; then a table of generated cases (sheets and rolls, piece
// sides 0.5 to 48 in steps of 0.5, margins 0 to 1/4, quantities 1, a full
// sheet, a full sheet and one, 100 and 1000) is packed by every packer,
// every layout is checked for soundness, and a summary (speed ratios first,
// then wins, ties and losses and the worst gaps) is printed; cases a
// reference packer cannot pack (overflow rolls among them) are counted
// apart, neither compared nor timed against ours. A case's times are medians
// of samples; close calls and apparent losses against MaxRects are timed
// again with more samples, the packers taking turns.
// The full table goes to a CSV file (--packing_csv=PATH, default
// packing_cases.csv).
// --packing_table=0 skips the table.

#include "Bin.h"
#include "BinPacker.h"
#include "MaxRectsPacker.h"
#include "MixedOrientationPackingStrategy.h"
#include "PackingArithmetic.h"
#include "PackingValidity.h"
#include "Piece.h"
#include "PlatenjetPacking.h"
#include "Rolls.h"
#include "StbPacking.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double cStbScale = 16; // 1/16 in: every side and margin of the cases is a whole number of these

// --- the packers, called alike ------------------------------------------------

struct TSheetSpec { std::string Label; double Long, Short; };
struct TPieceSpec { double A, B, Margin; };

struct TOutcome
{
    bool Fits = false;
    int Bins = 0;        // sheets used (sheet cases)
    int FirstBin = 0;    // pieces on the first sheet
    double Length = 0;   // roll used (roll cases)
    double Efficiency = 0;
    bool Sound = true;
    QString Problem;
    double Ns = 0;       // median time per pack and reads
};

double LongMargin(const TPieceSpec& p) { return std::max(p.A, p.B) + 2 * p.Margin; }
double ShortMargin(const TPieceSpec& p) { return std::min(p.A, p.B) + 2 * p.Margin; }
double PrintArea(const TPieceSpec& p) { return p.A * p.B; }

// The efficiency a caller works out for an open packer's layout.
double Eff(const TPieceSpec& p, int placed, double area)
{
    return PackingArithmetic::EfficiencyPercent(placed * PrintArea(p), area);
}

// Ours takes its sheet and print as objects, made once by the caller and
// not timed, as the open packers' sizes are not.
IBinPtr OursBin(const TSheetSpec& s) { return std::make_shared<TBin>(s.Short, s.Long); }
IPiecePtr OursPiece(const TPieceSpec& p) { return std::make_shared<TPiece>(p.A, p.B, p.Margin); }

IPackedBinsPtr OursSheet(const IBinPtr& aBin, const IPiecePtr& aPiece, int q)
{
    TBinPacker packer;
    return packer.Pack(aBin, aPiece, q);
}

IPackedRollPtr OursRoll(double roll, const IPiecePtr& aPiece, int q)
{
    return TRollPacker().Pack(roll, aPiece, q, true);
}

// What a caller reads of a result, summed into one number, so that the
// optimiser cannot leave a read out. A placed piece adds its corner and
// orientation (1 when it stands).
double ReadPiece(const IPackedPiece& aPiece)
{
    return aPiece.GetLeft() + aPiece.GetTop() + (aPiece.GetOrientation() == oVertical ? 1 : 0);
}

double ReadBox(const TPlacedBox& aBox)
{
    return aBox.Left + aBox.Top + (aBox.Height > aBox.Width ? 1 : 0);
}

// Of a sheet packing: the sheet count, the efficiency, the first sheet's pieces.
double ReadSheets(const IPackedBins* aResult)
{
    if (!aResult)
        return 0;
    double sum = aResult->GetBinsRequired() + aResult->GetEfficiencyPercent();
    if (aResult->GetCount() > 0) {
        const auto sheet = aResult->GetPackedBins(0);
        for (int i = 0, n = sheet->NumPieces(); i < n; ++i)
            sum += ReadPiece(*sheet->GetPackedPieces(i));
    }
    return sum;
}

// The same of an open packer's boxes, which come sheet by sheet.
double ReadSheets(const TSheetSpec& s, const TPieceSpec& p, int q, bool aFits, int aBins,
                  const std::vector<TPlacedBox>& aBoxes)
{
    if (!aFits)
        return 0;
    double sum = aBins + Eff(p, q, aBins * s.Long * s.Short);
    for (const TPlacedBox& box : aBoxes) {
        if (box.Bin != 0)
            break;
        sum += ReadBox(box);
    }
    return sum;
}

// Of a roll: its length, width across, efficiency, overflow flag and pieces.
double ReadRoll(const IPackedRoll* aRoll)
{
    if (!aRoll)
        return 0;
    double sum = aRoll->GetWidth() + aRoll->GetHeight() + aRoll->EfficiencyPercent() + aRoll->DidOverflow();
    for (int i = 0, n = aRoll->Count(); i < n; ++i)
        sum += ReadPiece(*aRoll->GetPackedPieces(i));
    return sum;
}

// The length an open packer's boxes use along the roll.
double LengthOf(const std::vector<TPlacedBox>& aBoxes)
{
    double length = 0;
    for (const TPlacedBox& box : aBoxes)
        length = std::max(length, box.Left + box.Width);
    return length;
}

double ReadRoll(double roll, const TPieceSpec& p, int q, bool aFits, const std::vector<TPlacedBox>& aBoxes)
{
    if (!aFits)
        return 0;
    const double length = LengthOf(aBoxes);
    double sum = length + roll + Eff(p, q, roll * length);
    for (const TPlacedBox& box : aBoxes)
        sum += ReadBox(box);
    return sum;
}

MaxRects::TResult MaxRectsSheet(const TSheetSpec& s, const TPieceSpec& p, int q)
{
    return MaxRects::Pack(s.Long, s.Short, LongMargin(p), ShortMargin(p), q);
}

// A roll is a bin as long as the pieces could ever need (all in one row).
double RollBound(const TPieceSpec& p, int q) { return std::max(q, 1) * LongMargin(p); }

MaxRects::TResult MaxRectsRoll(double roll, const TPieceSpec& p, int q,
                               MaxRects::TRule aRule = MaxRects::TRule::BestShortSideFit)
{
    return MaxRects::Pack(RollBound(p, q), roll, LongMargin(p), ShortMargin(p), q, aRule);
}

// stb with one list of orientations. Its skyline runs across its width:
// sheets lie with the long side across, rolls with their width across, so
// its y is the roll's length, turned here to our axes.
StbPacking::TResult StbOne(double w, double h, const TPieceSpec& p, int q, bool roll, StbPacking::TOrientations o)
{
    StbPacking::TResult r = roll ? StbPacking::Pack(w, h, ShortMargin(p), LongMargin(p), q, o, cStbScale)
                                 : StbPacking::Pack(w, h, LongMargin(p), ShortMargin(p), q, o, cStbScale);
    if (roll)
        for (TPlacedBox& b : r.Boxes) {
            std::swap(b.Left, b.Top);
            std::swap(b.Width, b.Height);
        }
    return r;
}

// The best of stb's three orientation lists; aKept tells which it was.
StbPacking::TResult StbBest(double w, double h, const TPieceSpec& p, int q, bool roll,
                            StbPacking::TOrientations* aKept = nullptr)
{
    StbPacking::TResult best;
    bool have = false;
    for (auto o : {StbPacking::AllLying, StbPacking::AllStanding, StbPacking::Mixed}) {
        StbPacking::TResult r = StbOne(w, h, p, q, roll, o);
        if (!r.Fits)
            continue;
        auto first = [](const StbPacking::TResult& x) {
            return int(std::count_if(x.Boxes.begin(), x.Boxes.end(), [](const TPlacedBox& b) { return b.Bin == 0; }));
        };
        const bool better = !have
            || (roll ? LengthOf(r.Boxes) < LengthOf(best.Boxes)
                     : (r.Bins < best.Bins || (r.Bins == best.Bins && first(r) > first(best))));
        if (better) {
            best = std::move(r);
            have = true;
            if (aKept)
                *aKept = o;
        }
    }
    if (!have)
        best.Fits = false;
    return best;
}

// --- what is timed: a pack and the caller's reads -------------------------------

double OursSheetRun(const IBinPtr& aBin, const IPiecePtr& aPiece, int q)
{
    return ReadSheets(OursSheet(aBin, aPiece, q).get());
}

double MaxRectsSheetRun(const TSheetSpec& s, const TPieceSpec& p, int q)
{
    const MaxRects::TResult r = MaxRectsSheet(s, p, q);
    return ReadSheets(s, p, q, r.Fits, r.Bins, r.Boxes);
}

double StbSheetRun(const TSheetSpec& s, const TPieceSpec& p, int q)
{
    const StbPacking::TResult r = StbBest(s.Long, s.Short, p, q, false);
    return ReadSheets(s, p, q, r.Fits, r.Bins, r.Boxes);
}

double StbOneSheetRun(const TSheetSpec& s, const TPieceSpec& p, int q, StbPacking::TOrientations o)
{
    const StbPacking::TResult r = StbOne(s.Long, s.Short, p, q, false, o);
    return ReadSheets(s, p, q, r.Fits, r.Bins, r.Boxes);
}

double OursRollRun(double roll, const IPiecePtr& aPiece, int q)
{
    return ReadRoll(OursRoll(roll, aPiece, q).get());
}

double MaxRectsRollRun(double roll, const TPieceSpec& p, int q, MaxRects::TRule aRule)
{
    const MaxRects::TResult r = MaxRectsRoll(roll, p, q, aRule);
    return ReadRoll(roll, p, q, r.Fits, r.Boxes);
}

double StbRollRun(double roll, const TPieceSpec& p, int q)
{
    const StbPacking::TResult r = StbBest(roll, RollBound(p, q), p, q, true);
    return ReadRoll(roll, p, q, r.Fits, r.Boxes);
}

double StbOneRollRun(double roll, const TPieceSpec& p, int q, StbPacking::TOrientations o)
{
    const StbPacking::TResult r = StbOne(roll, RollBound(p, q), p, q, true, o);
    return ReadRoll(roll, p, q, r.Fits, r.Boxes);
}

// Times one call of f, or of a batch of aCalls calls, in ns per call.
template <class F>
std::function<double(int)> Sampler(F f)
{
    return [f](int aCalls) {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        for (int i = 0; i < aCalls; ++i)
            f();
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count()) / aCalls;
    };
}

// How one packer's time is sampled: a sample of a short call times a batch
// of calls, so that the clock's own cost and resolution do not weigh on it.
struct TSampling
{
    double Final = -1; // a slow case: its first time tells enough
    int Calls = 1;     // calls a sample times
    int Reps = 0;      // samples
};

// Warms aSample up and sizes its batches (about 5 us each); aMoreSamples
// multiplies the number of samples.
TSampling PlanSampling(const std::function<double(int)>& aSample, int aMoreSamples)
{
    TSampling sampling;
    const double first = aSample(1);
    if (first > 20e6) {
        sampling.Final = first;
        return sampling;
    }
    const double warm = first > 1e5 ? first : aSample(first > 5000 ? 2 : 16);
    sampling.Calls = std::clamp(int(5000 / std::max(warm, 1.0)), 1, 500);
    sampling.Reps = std::clamp(int(3e6 * aMoreSamples / std::max(warm * sampling.Calls, 1.0)), 5 * aMoreSamples,
                               41 * aMoreSamples);
    return sampling;
}

double Median(std::vector<double>& aTimes)
{
    std::nth_element(aTimes.begin(), aTimes.begin() + aTimes.size() / 2, aTimes.end());
    return aTimes[aTimes.size() / 2];
}

// The median time per call of each packer, each timed in a run of its own
// samples, so that it finds the caches and the heap as it leaves them: the
// heap is first trimmed, so that memory another packer freed at its top
// does not make the allocator hand memory back to the system (and fetch it
// again) on every call.
std::vector<double> MedianNs(const std::vector<std::function<double(int)>>& aSamplers)
{
    std::vector<double> result;
    for (const auto& sample : aSamplers) {
        malloc_trim(0);
        const TSampling sampling = PlanSampling(sample, 1);
        if (sampling.Final >= 0) {
            result.push_back(sampling.Final);
            continue;
        }
        std::vector<double> times;
        times.reserve(size_t(sampling.Reps));
        for (int r = 0; r < sampling.Reps; ++r)
            times.push_back(sample(sampling.Calls));
        result.push_back(Median(times));
    }
    return result;
}

// The same with the packers taking turns sample by sample, in an order that
// turns round every round, so that a machine that speeds up or slows down
// weighs on all of them alike. For close calls.
std::vector<double> TurnsMedianNs(const std::vector<std::function<double(int)>>& aSamplers, int aMoreSamples)
{
    malloc_trim(0);
    const size_t n = aSamplers.size();
    std::vector<TSampling> samplings;
    int rounds = 0;
    for (const auto& sample : aSamplers) {
        samplings.push_back(PlanSampling(sample, aMoreSamples));
        rounds = std::max(rounds, samplings.back().Reps);
    }
    std::vector<std::vector<double>> times(n);
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < n; ++k) {
            const size_t i = r % 2 == 0 ? k : n - 1 - k;
            if (r < samplings[i].Reps)
                times[i].push_back(aSamplers[i](samplings[i].Calls));
        }
    std::vector<double> result;
    for (size_t i = 0; i < n; ++i)
        result.push_back(samplings[i].Final >= 0 ? samplings[i].Final : Median(times[i]));
    return result;
}

// --- Google Benchmark: named cases --------------------------------------------

const TSheetSpec cSheets[] = {{"12x18", 18, 12},   {"18x24", 24, 18},   {"24x36", 36, 24},
                              {"48x96", 96, 48},   {"60x120", 120, 60}, {"1220x2440mm", 2440 / 25.4, 1220 / 25.4}};
const double cRolls[] = {24, 30, 54, 60, 64};
const double cMargins[] = {0, 1.0 / 16, 1.0 / 8, 1.0 / 4};

// Times aRun, which packs one case and reads what a caller reads.
template <class F>
void RegisterRun(const std::string& aName, F aRun)
{
    benchmark::RegisterBenchmark(aName.c_str(), [aRun](benchmark::State& st) {
        for (auto _ : st)
            benchmark::DoNotOptimize(aRun());
    })->Unit(benchmark::kMicrosecond);
}

void RegisterNamedBenchmarks()
{
    struct TSheetBench { const char* name; TSheetSpec sheet; TPieceSpec piece; int q; };
    static const TSheetBench sheetCases[] = {
        {"96x48_10x5_q100", cSheets[3], {10, 5, 0}, 100},
        {"96x48_12x18_m0.125_q40", cSheets[3], {12, 18, 0.125}, 40},
        {"96x48_10x5_q1", cSheets[3], {10, 5, 0}, 1},
        {"96x48_1x1_q10000", cSheets[3], {1, 1, 0}, 10000},
        {"120x60_2x3_m1/16_q10000", cSheets[4], {2, 3, 1.0 / 16}, 10000},
        {"36x24_16.5x24.5_m0.25_q1000", cSheets[2], {16.5, 24.5, 0.25}, 1000},
    };
    for (const TSheetBench& c : sheetCases) {
        const std::string name = c.name;
        StbPacking::TOrientations kept = StbPacking::AllLying;
        StbBest(c.sheet.Long, c.sheet.Short, c.piece, c.q, false, &kept);
        RegisterRun("sheet/ours/" + name,
                    [c, bin = OursBin(c.sheet), piece = OursPiece(c.piece)] { return OursSheetRun(bin, piece, c.q); });
        RegisterRun("sheet/maxrects/" + name, [c] { return MaxRectsSheetRun(c.sheet, c.piece, c.q); });
        RegisterRun("sheet/stb3/" + name, [c] { return StbSheetRun(c.sheet, c.piece, c.q); });
        RegisterRun("sheet/stb1/" + name, [c, kept] { return StbOneSheetRun(c.sheet, c.piece, c.q, kept); });
    }
    struct TRollBench { const char* name; double roll; TPieceSpec piece; int q; };
    static const TRollBench rollCases[] = {
        {"54_10x5_q1", 54, {10, 5, 0}, 1},
        {"64_24x0.5_q1", 64, {24, 0.5, 0}, 1},
        {"54_10x5_q7", 54, {10, 5, 0}, 7},
        {"54_50x30_q4", 54, {50, 30, 0}, 4},
        {"54_10x5_q10000", 54, {10, 5, 0}, 10000},
        {"64_2x3_m1/16_q10000", 64, {2, 3, 1.0 / 16}, 10000},
    };
    for (const TRollBench& c : rollCases) {
        const std::string name = c.name;
        StbPacking::TOrientations kept = StbPacking::AllLying;
        StbBest(c.roll, RollBound(c.piece, c.q), c.piece, c.q, true, &kept);
        RegisterRun("roll/ours/" + name, [c, piece = OursPiece(c.piece)] { return OursRollRun(c.roll, piece, c.q); });
        RegisterRun("roll/maxrects/" + name,
                    [c] { return MaxRectsRollRun(c.roll, c.piece, c.q, MaxRects::TRule::BestShortSideFit); });
        RegisterRun("roll/maxrects-bl/" + name,
                    [c] { return MaxRectsRollRun(c.roll, c.piece, c.q, MaxRects::TRule::BottomLeft); });
        RegisterRun("roll/stb3/" + name, [c] { return StbRollRun(c.roll, c.piece, c.q); });
        RegisterRun("roll/stb1/" + name, [c, kept] { return StbOneRollRun(c.roll, c.piece, c.q, kept); });
    }

    // What reading a result's efficiency costs: it grows with the pieces
    // placed, never with the room left on a sheet (a 2440 x 1220 mm sheet
    // holds 297,680,000 prints of 0.1 x 0.1 mm). "pack+efficiency" times a
    // pack and its first read; "efficiency" one more read of a held result.
    struct TReadBench { const char* name; TSheetSpec sheet; TPieceSpec piece; int q; };
    static const TReadBench readCases[] = {
        {"96x48_0.1x0.1_q10", cSheets[3], {0.1, 0.1, 0}, 10},
        {"2440x1220mm_0.1x0.1mm_q10", {"2440x1220mm", 2440, 1220}, {0.1, 0.1, 0}, 10},
        {"2440x1220mm_0.1x0.1mm_q10000", {"2440x1220mm", 2440, 1220}, {0.1, 0.1, 0}, 10000},
    };
    for (const TReadBench& c : readCases) {
        const std::string name = c.name;
        RegisterRun("read/pack+efficiency/" + name, [bin = OursBin(c.sheet), piece = OursPiece(c.piece), q = c.q] {
            return OursSheet(bin, piece, q)->GetEfficiencyPercent();
        });
        RegisterRun("read/efficiency/" + name,
                    [result = OursSheet(OursBin(c.sheet), OursPiece(c.piece), c.q)] { return result->GetEfficiencyPercent(); });
    }
}

// --- the table of cases ---------------------------------------------------------

struct TCase
{
    bool Roll = false;
    bool Named = false;
    std::string Container;
    TSheetSpec Sheet;
    double RollWidth = 0;
    TPieceSpec Piece;
    int Quantity = 0;
};

struct TRow
{
    TCase Case;
    int Bound = 0; // floor(L x S / (LM x SM)) for sheets
    TOutcome Ours, MaxRectsOut, Stb;
    TOutcome MaxRectsBl; // rolls only: MaxRects with the bottom-left rule
    double StbOneNs = 0; // stb with only the orientation list it kept
};

// The outcome's soundness from a layout check's problems.
void Judge(TOutcome& aOutcome, const QStringList& aProblems)
{
    aOutcome.Sound = aProblems.isEmpty();
    aOutcome.Problem = aProblems.value(0);
}

// How a case is timed: each packer in a run of its own, or, for a close
// call, with four times the samples and the packers taking turns.
enum class TTiming { Runs, CloseCall };

std::vector<double> Times(const std::vector<std::function<double(int)>>& aSamplers, TTiming aTiming)
{
    return aTiming == TTiming::CloseCall ? TurnsMedianNs(aSamplers, 4) : MedianNs(aSamplers);
}

// Packs and times one case.
TRow RunCase(const TCase& c, TTiming aTiming = TTiming::Runs)
{
    TRow row;
    row.Case = c;
    const TPieceSpec& p = c.Piece;
    const int q = c.Quantity;
    StbPacking::TOrientations kept = StbPacking::AllLying;
    if (!c.Roll) {
        const TSheetSpec& s = c.Sheet;
        const double sheetArea = s.Long * s.Short;
        row.Bound = int(PackingArithmetic::TruncTolerant(sheetArea / (LongMargin(p) * ShortMargin(p))));
        const IBinPtr bin = OursBin(s);
        const IPiecePtr piece = OursPiece(p);
        if (const auto ours = OursSheet(bin, piece, q)) {
            row.Ours.Fits = true;
            row.Ours.Bins = ours->GetBinsRequired();
            row.Ours.FirstBin = ours->GetCount() ? ours->GetPackedBins(0)->NumPieces() : 0;
            row.Ours.Efficiency = ours->GetEfficiencyPercent();
            Judge(row.Ours, PackingValidity::CheckPackedBins(ours.get(), TBin(s.Short, s.Long),
                                                             TPiece(p.A, p.B, p.Margin), q));
        }

        auto fill = [&](TOutcome& out, bool fits, int bins, const std::vector<TPlacedBox>& boxes) {
            out.Fits = fits;
            if (!fits)
                return;
            out.Bins = bins;
            out.FirstBin = int(std::count_if(boxes.begin(), boxes.end(), [](const TPlacedBox& b) { return b.Bin == 0; }));
            out.Efficiency = Eff(p, q, bins * sheetArea);
            Judge(out, PackingValidity::CheckBoxes(boxes, s.Long, s.Short, LongMargin(p), ShortMargin(p), q));
        };
        const MaxRects::TResult mr = MaxRectsSheet(s, p, q);
        fill(row.MaxRectsOut, mr.Fits, mr.Bins, mr.Boxes);
        const StbPacking::TResult stb = StbBest(s.Long, s.Short, p, q, false, &kept);
        fill(row.Stb, stb.Fits, stb.Bins, stb.Boxes);
        const std::vector<double> ns =
            Times({Sampler([&] { benchmark::DoNotOptimize(OursSheetRun(bin, piece, q)); }),
                   Sampler([&] { benchmark::DoNotOptimize(MaxRectsSheetRun(s, p, q)); }),
                   Sampler([&] { benchmark::DoNotOptimize(StbSheetRun(s, p, q)); }),
                   Sampler([&] { benchmark::DoNotOptimize(StbOneSheetRun(s, p, q, kept)); })},
                  aTiming);
        row.Ours.Ns = ns[0];
        row.MaxRectsOut.Ns = ns[1];
        row.Stb.Ns = ns[2];
        row.StbOneNs = ns[3];
    } else {
        const double roll = c.RollWidth;
        const IPiecePtr piece = OursPiece(p);
        if (const auto ours = OursRoll(roll, piece, q)) {
            row.Ours.Fits = !ours->DidOverflow();
            row.Ours.Length = ours->GetWidth();
            row.Ours.Efficiency = ours->EfficiencyPercent();
            Judge(row.Ours, PackingValidity::CheckPackedRoll(ours.get(), TPiece(p.A, p.B, p.Margin), q));
        }
        const auto oursSampler = Sampler([&] { benchmark::DoNotOptimize(OursRollRun(roll, piece, q)); });
        if (!row.Ours.Fits) { // the overflow roll: no open packer lays out what does not fit across
            row.Ours.Ns = MedianNs({oursSampler})[0];
            return row;
        }
        auto fill = [&](TOutcome& out, bool fits, const std::vector<TPlacedBox>& boxes) {
            out.Fits = fits;
            if (!fits)
                return;
            out.Length = LengthOf(boxes);
            out.Efficiency = Eff(p, q, roll * out.Length);
            Judge(out, PackingValidity::CheckBoxes(boxes, out.Length, roll, LongMargin(p), ShortMargin(p), q));
        };
        const MaxRects::TResult mr = MaxRectsRoll(roll, p, q);
        fill(row.MaxRectsOut, mr.Fits, mr.Boxes);
        const MaxRects::TResult bl = MaxRectsRoll(roll, p, q, MaxRects::TRule::BottomLeft);
        fill(row.MaxRectsBl, bl.Fits, bl.Boxes);
        const StbPacking::TResult stb = StbBest(roll, RollBound(p, q), p, q, true, &kept);
        fill(row.Stb, stb.Fits, stb.Boxes);
        const std::vector<double> ns =
            Times({oursSampler,
                   Sampler([&] { benchmark::DoNotOptimize(MaxRectsRollRun(roll, p, q, MaxRects::TRule::BestShortSideFit)); }),
                   Sampler([&] { benchmark::DoNotOptimize(MaxRectsRollRun(roll, p, q, MaxRects::TRule::BottomLeft)); }),
                   Sampler([&] { benchmark::DoNotOptimize(StbRollRun(roll, p, q)); }),
                   Sampler([&] { benchmark::DoNotOptimize(StbOneRollRun(roll, p, q, kept)); })},
                  aTiming);
        row.Ours.Ns = ns[0];
        row.MaxRectsOut.Ns = ns[1];
        row.MaxRectsBl.Ns = ns[2];
        row.Stb.Ns = ns[3];
        row.StbOneNs = ns[4];
    }
    return row;
}

std::string PieceLabel(const TPieceSpec& p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%gx%g m%g", p.A, p.B, p.Margin);
    return text;
}

// The quantities a case is packed for: 1, 100, 1000, and when aFull pieces
// fill the sheet (or one column across the roll), aFull and aFull + 1; in
// ascending order without repeats.
std::vector<int> Quantities(int aFull)
{
    std::vector<int> qs = {1, 100, 1000};
    if (aFull > 0)
        qs.insert(qs.end(), {aFull, aFull + 1});
    std::sort(qs.begin(), qs.end());
    qs.erase(std::unique(qs.begin(), qs.end()), qs.end());
    return qs;
}

std::vector<TCase> BuildCases()
{
    std::vector<TCase> cases;
    auto sheetCase = [&cases](const TSheetSpec& s, const TPieceSpec& p, int q, bool named) {
        TCase c;
        c.Container = s.Label;
        c.Sheet = s;
        c.Piece = p;
        c.Quantity = q;
        c.Named = named;
        cases.push_back(c);
    };
    auto rollCase = [&cases](double roll, const TPieceSpec& p, int q, bool named) {
        TCase c;
        c.Roll = true;
        c.Container = "roll " + std::to_string(int(roll));
        c.RollWidth = roll;
        c.Piece = p;
        c.Quantity = q;
        c.Named = named;
        cases.push_back(c);
    };

    // The cases the packers' behaviour is known by.
    const TSheetSpec sheet96x48 = cSheets[3];
    sheetCase(sheet96x48, {10, 5, 0}, 100, true);
    sheetCase({"48x96 given turned", 96, 48}, {5, 10, 0}, 100, true);
    sheetCase(sheet96x48, {12, 18, 0.125}, 40, true);
    sheetCase(sheet96x48, {100, 10, 0}, 5, true);
    sheetCase(sheet96x48, {10, 5, 0}, 85, true);
    sheetCase(sheet96x48, {10, 5, 0}, 86, true);
    sheetCase(sheet96x48, {18, 24, 0}, 1, true);
    sheetCase(sheet96x48, {1, 1, 0}, 10000, true);
    sheetCase(cSheets[4], {2, 3, 1.0 / 16}, 10000, true);
    rollCase(54, {10, 5, 0}, 7, true);
    rollCase(54, {50, 30, 0}, 4, true);
    rollCase(54, {10, 5, 0}, 1, true);
    rollCase(60, {70, 80, 0}, 3, true);
    rollCase(54, {10, 5, 0}, 10000, true);
    rollCase(64, {2, 3, 1.0 / 16}, 10000, true);

    // Every side from 0.5 to 48 in steps of 0.5 appears once, paired at random.
    std::vector<double> sides;
    for (int i = 1; i <= 96; ++i)
        sides.push_back(i * 0.5);
    std::mt19937 random(20261214);
    std::shuffle(sides.begin(), sides.end(), random);
    std::vector<std::pair<double, double>> pairs;
    for (size_t i = 0; i + 1 < sides.size(); i += 2)
        pairs.emplace_back(sides[i], sides[i + 1]);

    for (const auto& [a, b] : pairs) {
        for (const double margin : cMargins) {
            const TPieceSpec p{a, b, margin};
            for (const TSheetSpec& s : cSheets) {
                const auto la = TMixedOrientationPackingStrategy::LayoutA(s.Long, s.Short, LongMargin(p), ShortMargin(p));
                const auto lb = TMixedOrientationPackingStrategy::LayoutB(s.Long, s.Short, LongMargin(p), ShortMargin(p));
                const int perSheet = std::max(la.Exists() ? la.PerSheet() : 0, lb.Exists() ? lb.PerSheet() : 0);
                for (const int q : Quantities(perSheet))
                    sheetCase(s, p, q, false);
            }
            for (const double roll : cRolls) {
                for (const int q : Quantities(PackingArithmetic::CountFits(roll, ShortMargin(p))))
                    rollCase(roll, p, q, false);
            }
        }
    }
    return cases;
}

struct TTally
{
    int Wins = 0, Ties = 0, Losses = 0;
    double WorstLoss = 0; // sheets more, or roll length more in per cent
    std::string WorstLossCase;
    std::vector<double> SpeedRatios; // their time / our time
    double SlowestRatio = 1e300;
    std::string SlowestCase;
    int Slower = 0;
    // Cases where ours is slower, by quantity: 1, 2-99, 100-999, 1000 and more.
    int SlowerBy[4] = {0, 0, 0, 0};
    int Unsound = 0;
    // Cases ours packs (an overflow roll included) and the reference cannot:
    // it gives up at once, which is no layout and so no speed to compare.
    int CouldNotPack = 0;
    int WorstGap = -1;
    std::string WorstGapCase;
};

std::string Describe(const TRow& r)
{
    return r.Case.Container + " " + PieceLabel(r.Case.Piece) + " q" + std::to_string(r.Case.Quantity);
}

int QuantityClass(int q)
{
    return q <= 1 ? 0 : q < 100 ? 1 : q < 1000 ? 2 : 3;
}

// Adds one case to the tally against a reference whose pack and reads took
// aTheirNs.
void Compare(const TRow& r, const TOutcome& theirs, double aTheirNs, TTally& t)
{
    if (!r.Ours.Fits)
        return;
    if (!theirs.Fits) {
        ++t.CouldNotPack;
        return;
    }
    if (!theirs.Sound)
        ++t.Unsound;
    double loss;
    if (r.Case.Roll) {
        const double slack = 1e-9 * std::max(1.0, theirs.Length);
        loss = r.Ours.Length > theirs.Length + slack ? (r.Ours.Length - theirs.Length) / theirs.Length * 100
             : r.Ours.Length < theirs.Length - slack ? -1 : 0;
    } else {
        loss = r.Ours.Bins - theirs.Bins;
    }
    if (loss < 0)
        ++t.Wins;
    else if (loss == 0)
        ++t.Ties;
    else
        ++t.Losses;
    if (loss > t.WorstLoss) {
        t.WorstLoss = loss;
        t.WorstLossCase = Describe(r);
    }
    const double ratio = aTheirNs / std::max(r.Ours.Ns, 1.0);
    t.SpeedRatios.push_back(ratio);
    if (ratio < t.SlowestRatio) {
        t.SlowestRatio = ratio;
        t.SlowestCase = Describe(r);
    }
    if (ratio < 1) {
        ++t.Slower;
        ++t.SlowerBy[QuantityClass(r.Case.Quantity)];
    }
    if (!r.Case.Roll && theirs.Bins >= 2 && r.Bound - theirs.FirstBin > t.WorstGap) {
        t.WorstGap = r.Bound - theirs.FirstBin;
        t.WorstGapCase = Describe(r);
    }
}

double MedianRatio(const TTally& t)
{
    std::vector<double> ratios = t.SpeedRatios;
    if (ratios.empty())
        return 0;
    return Median(ratios);
}

// One line of the headline: how much longer the reference takes than ours.
void PrintSpeed(const char* aAgainst, const char* aKind, const TTally& t)
{
    std::printf("  %-15s %-6s  median %6.1fx  lowest %5.2fx  ours slower in %4d of %4zu (by quantity 1: %d, "
                "2-99: %d, 100-999: %d, 1000+: %d)  lowest: %s\n",
                aAgainst, aKind, MedianRatio(t), t.SlowestRatio, t.Slower, t.SpeedRatios.size(), t.SlowerBy[0],
                t.SlowerBy[1], t.SlowerBy[2], t.SlowerBy[3], t.SlowestCase.c_str());
}

// The layouts against the reference's.
void PrintLayouts(const char* aAgainst, const char* aKind, const TTally& t)
{
    std::printf("  %-15s %-6s  wins %5d  ties %5d  losses %4d   worst loss %-8s %s; their unsound layouts %d\n",
                aAgainst, aKind, t.Wins, t.Ties, t.Losses,
                t.Losses ? (std::to_string(t.WorstLoss).substr(0, 6) + (std::strcmp(aKind, "rolls") ? " sh" : " %")).c_str()
                         : "-",
                t.Losses ? t.WorstLossCase.c_str() : "", t.Unsound);
    std::printf("  %-15s %-6s  reference could not pack %d cases that ours packs (not counted as wins, ties, losses "
                "or in the speed figures)\n",
                aAgainst, aKind, t.CouldNotPack);
    if (t.WorstGap >= 0)
        std::printf("  %-15s %-6s  worst gap of a full sheet to the area bound: %d (%s)\n", aAgainst, aKind, t.WorstGap,
                    t.WorstGapCase.c_str());
}

void RunTable(const std::string& aCsvPath)
{
    const auto started = std::chrono::steady_clock::now();
    const std::vector<TCase> cases = BuildCases();
    std::vector<TRow> rows;
    rows.reserve(cases.size());
    for (const TCase& c : cases)
        rows.push_back(RunCase(c));
    // Every case that ours does not win by a clear margin against a MaxRects
    // packer (a speed ratio below 1.25: close calls either way and apparent
    // losses) is timed again with four times the samples, the packers taking
    // turns, so that a loss is never reported on the strength of one
    // disturbed run.
    int rechecked = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TRow& r = rows[i];
        if (!r.Ours.Fits)
            continue;
        const double ours = std::max(r.Ours.Ns, 1.0);
        const bool close = (r.MaxRectsOut.Fits && r.MaxRectsOut.Ns / ours < 1.25)
            || (r.MaxRectsBl.Fits && r.MaxRectsBl.Ns / ours < 1.25);
        if (close) {
            rows[i] = RunCase(cases[i], TTiming::CloseCall);
            ++rechecked;
        }
    }

    if (FILE* csv = std::fopen(aCsvPath.c_str(), "w")) {
        std::fprintf(csv, "kind,container,piece,quantity,area_bound,"
                          "ours_fits,ours_first_sheet,ours_sheets,ours_eff,ours_gap,ours_length,ours_ns,"
                          "maxrects_fits,maxrects_first_sheet,maxrects_sheets,maxrects_eff,maxrects_gap,maxrects_length,maxrects_ns,"
                          "stb_fits,stb_first_sheet,stb_sheets,stb_eff,stb_gap,stb_length,stb_ns,"
                          "maxrectsbl_fits,maxrectsbl_length,maxrectsbl_eff,maxrectsbl_ns,stb1_ns\n");
        for (const TRow& r : rows) {
            std::fprintf(csv, "%s,%s,%s,%d,%d", r.Case.Roll ? "roll" : "sheet", r.Case.Container.c_str(),
                         PieceLabel(r.Case.Piece).c_str(), r.Case.Quantity, r.Bound);
            for (const TOutcome* o : {&r.Ours, &r.MaxRectsOut, &r.Stb})
                std::fprintf(csv, ",%d,%d,%d,%.2f,%d,%.4f,%.0f", o->Fits, o->FirstBin, o->Bins, o->Efficiency,
                             (!r.Case.Roll && o->Bins >= 2) ? r.Bound - o->FirstBin : -1, o->Length, o->Ns);
            std::fprintf(csv, ",%d,%.4f,%.2f,%.0f,%.0f\n", r.MaxRectsBl.Fits, r.MaxRectsBl.Length,
                         r.MaxRectsBl.Efficiency, r.MaxRectsBl.Ns, r.StbOneNs);
        }
        std::fclose(csv);
    }

    std::printf("\nNamed cases (sheets: pieces on sheet 1 / sheets / efficiency %%; rolls: length / efficiency %%; "
                "median time of the pack and the reads)\n");
    std::printf("  %-34s %-26s %-26s %-26s %-24s %s\n", "case", "ours", "maxrects", "stb (best of 3)", "maxrects-bl",
                "stb (kept one)");
    for (const TRow& r : rows) {
        if (!r.Case.Named)
            continue;
        auto cell = [&r](const TOutcome& o) {
            char text[64];
            if (!o.Fits)
                std::snprintf(text, sizeof text, "%s", r.Case.Roll && &o == &r.Ours ? "overflow roll" : "no fit");
            else if (r.Case.Roll)
                std::snprintf(text, sizeof text, "%g / %.2f / %.2fus", o.Length, o.Efficiency, o.Ns / 1000);
            else
                std::snprintf(text, sizeof text, "%d / %d / %.2f / %.2fus", o.FirstBin, o.Bins, o.Efficiency, o.Ns / 1000);
            return std::string(text);
        };
        std::printf("  %-34s %-26s %-26s %-26s %-24s %.2fus\n", Describe(r).c_str(), cell(r.Ours).c_str(),
                    cell(r.MaxRectsOut).c_str(), cell(r.Stb).c_str(), r.Case.Roll ? cell(r.MaxRectsBl).c_str() : "-",
                    r.StbOneNs / 1000);
    }

    TTally sheetMr, sheetStb, sheetStbOne, rollMr, rollMrBl, rollStb, rollStbOne;
    int unsoundOurs = 0, sheetCases = 0, rollCases = 0, noFit = 0, overflow = 0, oursWorstGap = -1;
    std::string oursWorstGapCase;
    double oursSheet10k = 0, oursRoll10k = 0;
    for (const TRow& r : rows) {
        if (!r.Ours.Sound) {
            ++unsoundOurs;
            std::printf("  UNSOUND: %s: %s\n", Describe(r).c_str(), qPrintable(r.Ours.Problem));
        }
        if (r.Case.Quantity == 10000)
            (r.Case.Roll ? oursRoll10k : oursSheet10k) = std::max(r.Case.Roll ? oursRoll10k : oursSheet10k, r.Ours.Ns);
        if (!r.Case.Roll) {
            if (!r.Ours.Fits) {
                ++noFit;
                continue;
            }
            ++sheetCases;
            if (r.Ours.Bins >= 2 && r.Bound - r.Ours.FirstBin > oursWorstGap) {
                oursWorstGap = r.Bound - r.Ours.FirstBin;
                oursWorstGapCase = Describe(r);
            }
            Compare(r, r.MaxRectsOut, r.MaxRectsOut.Ns, sheetMr);
            Compare(r, r.Stb, r.Stb.Ns, sheetStb);
            Compare(r, r.Stb, r.StbOneNs, sheetStbOne);
        } else {
            if (!r.Ours.Fits) {
                // Ours builds the overflow roll; no open packer lays out a
                // piece wider than the roll.
                ++overflow;
                for (TTally* t : {&rollMr, &rollMrBl, &rollStb, &rollStbOne})
                    ++t->CouldNotPack;
                continue;
            }
            ++rollCases;
            Compare(r, r.MaxRectsOut, r.MaxRectsOut.Ns, rollMr);
            Compare(r, r.MaxRectsBl, r.MaxRectsBl.Ns, rollMrBl);
            Compare(r, r.Stb, r.Stb.Ns, rollStb);
            Compare(r, r.Stb, r.StbOneNs, rollStbOne);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("\nSummary over %zu generated and named cases (%d sheet cases packed, %d that fit no sheet; "
                "%d roll cases, %d overflow rolls), %.0f s; full table in %s\n",
                rows.size(), sheetCases, noFit, rollCases, overflow, seconds, aCsvPath.c_str());
    std::printf("\nSpeed: their time / ours, each the pack and the caller's reads (> 1: ours faster), over the cases "
                "both pack\n");
    PrintSpeed("maxrects", "sheets", sheetMr);
    PrintSpeed("stb best of 3", "sheets", sheetStb);
    PrintSpeed("stb kept one", "sheets", sheetStbOne);
    PrintSpeed("maxrects", "rolls", rollMr);
    PrintSpeed("maxrects-bl", "rolls", rollMrBl);
    PrintSpeed("stb best of 3", "rolls", rollStb);
    PrintSpeed("stb kept one", "rolls", rollStbOne);
    std::printf("  (%d close calls against a maxrects packer, a speed ratio below 1.25, timed again with four times "
                "the samples, taking turns)\n",
                rechecked);
    std::printf("\nLayouts (win = ours uses fewer sheets / less roll)\n");
    std::printf("  ours: unsound layouts %d; worst gap of a full sheet to the area bound %d (%s)\n", unsoundOurs,
                oursWorstGap, oursWorstGapCase.c_str());
    std::printf("  ours: 10,000 pieces: sheets %.3f ms, roll %.3f ms (median of the pack and the reads, slowest of "
                "the 10,000-piece cases)\n",
                oursSheet10k / 1e6, oursRoll10k / 1e6);
    PrintLayouts("maxrects", "sheets", sheetMr);
    PrintLayouts("maxrects", "rolls", rollMr);
    PrintLayouts("maxrects-bl", "rolls", rollMrBl);
    PrintLayouts("stb", "sheets", sheetStb);
    PrintLayouts("stb", "rolls", rollStb);
}

} // namespace

int main(int argc, char** argv)
{
    std::string csvPath = "packing_cases.csv";
    bool table = true;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--packing_csv=", 14) == 0)
            csvPath = argv[i] + 14;
        else if (std::strncmp(argv[i], "--packing_table=", 16) == 0)
            table = std::strcmp(argv[i] + 16, "0") != 0;
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());

    PlatenjetPackingInitialize();
    RegisterNamedBenchmarks();
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    if (table)
        RunTable(csvPath);
    benchmark::Shutdown();
    PlatenjetPackingFinalize();
    return 0;
}
