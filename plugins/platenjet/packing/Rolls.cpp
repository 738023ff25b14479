#include "Rolls.h"

#include "PackedPiece.h"
#include "PackingArithmetic.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

using PackingArithmetic::AtLeast;
using PackingArithmetic::CountFits;
using PackingArithmetic::CountFitsUpTo;
using PackingArithmetic::Exceeds;

// --- TSleeveList -------------------------------------------------------------

void TSleeveList::Reset(const TPieceSizes& aSamplePiece, int aStanding, int aLying)
{
    fStanding = std::max(aStanding, 0);
    fLongMargin = aSamplePiece.LongMargin;
    fShortMargin = aSamplePiece.ShortMargin;
    fLongDim = aSamplePiece.LongDim;
    fShortDim = aSamplePiece.ShortDim;
    fQuantities.resize(qsizetype(fStanding) + std::max(aLying, 0));
    std::fill(fQuantities.begin(), fQuantities.end(), 0);
    fLastFilled = -1;
}

void TSleeveList::SetQuantity(int Index, int aValue)
{
    fQuantities[Index] = std::max(aValue, 0);
    if (fQuantities[Index] > 0)
        fLastFilled = std::max(fLastFilled, Index);
    else if (Index == fLastFilled)
        FindLastFilled();
}

void TSleeveList::FindLastFilled()
{
    int last = Count() - 1;
    while (last >= 0 && fQuantities[last] == 0)
        --last;
    fLastFilled = last;
}

double TSleeveList::Width() const
{
    // The rows of one orientation share their unit width, and a product
    // grows with its factor, so the widest row of each kind is its fullest;
    // rows after the last filled one are empty.
    const auto most = [this](int aFrom, int aTo) {
        int quantity = 0;
        for (int i = aFrom; i < aTo; ++i)
            quantity = std::max(quantity, fQuantities[i]);
        return quantity;
    };
    const int rows = fLastFilled + 1;
    const int standing = std::min(fStanding, rows);
    double width = 0;
    if (standing > 0)
        width = std::max(width, most(0, standing) * fShortMargin);
    if (rows > standing)
        width = std::max(width, most(standing, rows) * fLongMargin);
    return width;
}

// --- TPackedRoll -------------------------------------------------------------

double TPackedRoll::EfficiencyPercent() const
{
    if (Count() == 0)
        return 0;
    const auto first = GetPackedPieces(0);
    const double printArea = Count() * (first->GetLongDim() * first->GetShortDim());
    return PackingArithmetic::EfficiencyPercent(printArea, fHeight * FWidth);
}

// --- TRollPacker -------------------------------------------------------------

namespace {

// The piece's sizes, once the inputs of a roll packing are checked: throws
// EPackingError for a roll width that is no finite number, a piece the
// packers refuse (PackingArithmetic::CheckedSizes) and too many pieces.
TPieceSizes CheckedInputs(double aRollHeight, const IPiece* aSamplePiece, int aQuantity)
{
    PackingArithmetic::CheckRollHeight(aRollHeight);
    const TPieceSizes piece = PackingArithmetic::CheckedSizes(aSamplePiece);
    PackingArithmetic::CheckQuantity(aQuantity);
    return piece;
}

} // namespace

std::shared_ptr<IPackedRoll> TRollPacker::Pack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                               int aQuantity, bool /*aAllowOverflow*/)
{
    const TPieceSizes piece = CheckedInputs(aRollHeight, aSamplePiece.get(), aQuantity);
    const int quantity = std::max(aQuantity, 0);
    const double LM = piece.LongMargin;
    const double SM = piece.ShortMargin;

    if (Exceeds(LM, aRollHeight) && Exceeds(SM, aRollHeight)) {
        auto roll = NewRoll(true, quantity, piece);
        for (int k = 0; k < quantity; ++k)
            roll->Pieces().Place(0.0, k * LM, oHorizontal, piece);
        roll->SetHeight(SM);
        roll->SetWidth(quantity * LM);
        return roll;
    }

    std::shared_ptr<IPackedRoll> roll;
    if (fShortcutForFewPieces && quantity >= 1 && quantity <= cFewPieces && PackFew(aRollHeight, piece, quantity, roll))
        return roll;
    return PackAll(aRollHeight, piece, quantity);
}

std::shared_ptr<IPackedRoll> TRollPacker::PackAll(double aRollHeight, const TPieceSizes& aSamplePiece, int aQuantity)
{
    // Both layouts are planned; only the one kept is placed.
    const THorzStackPlan horz = PlanHorzStack(aRollHeight, aSamplePiece, aQuantity);
    TSleeveList rows;
    PlanVertFirst(aRollHeight, aSamplePiece, aQuantity, rows);
    const bool horzExists = horz.PerCol > 0;
    const bool vertExists = rows.Count() > 0;
    const double vertWidth = rows.Width();
    if (vertExists && (!horzExists || Exceeds(horz.Width, vertWidth)))
        return PlaceVertFirst(aRollHeight, rows, vertWidth, aSamplePiece);
    if (horzExists)
        return PlaceHorzStack(aRollHeight, horz, aSamplePiece, aQuantity);
    return nullptr;
}

std::shared_ptr<IPackedRoll> TRollPacker::PackEmHorzStack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                                          int aQuantity)
{
    const TPieceSizes piece = CheckedInputs(aRollHeight, aSamplePiece.get(), aQuantity);
    const int quantity = std::max(aQuantity, 0);
    const THorzStackPlan plan = PlanHorzStack(aRollHeight, piece, quantity);
    return plan.PerCol > 0 ? PlaceHorzStack(aRollHeight, plan, piece, quantity) : nullptr;
}

std::shared_ptr<IPackedRoll> TRollPacker::PackEmVertFirst(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                                          int aQuantity)
{
    const TPieceSizes piece = CheckedInputs(aRollHeight, aSamplePiece.get(), aQuantity);
    TSleeveList rows;
    PlanVertFirst(aRollHeight, piece, std::max(aQuantity, 0), rows);
    return rows.Count() > 0 ? PlaceVertFirst(aRollHeight, rows, rows.Width(), piece) : nullptr;
}

TRollPacker::THorzStackPlan TRollPacker::PlanHorzStack(double aRollHeight, const TPieceSizes& aSamplePiece, int aQuantity)
{
    THorzStackPlan plan;
    plan.PerCol = CountFits(aRollHeight, aSamplePiece.ShortMargin);
    if (plan.PerCol > 0) {
        // A started column counts whole.
        const int columns = aQuantity <= plan.PerCol ? (aQuantity > 0 ? 1 : 0)
                                                     : aQuantity / plan.PerCol + (aQuantity % plan.PerCol != 0 ? 1 : 0);
        plan.Width = columns * aSamplePiece.LongMargin;
    }
    return plan;
}

std::shared_ptr<IPackedRoll> TRollPacker::PlaceHorzStack(double aRollHeight, const THorzStackPlan& aPlan,
                                                         const TPieceSizes& aSamplePiece, int aQuantity)
{
    const double LM = aSamplePiece.LongMargin;
    const double SM = aSamplePiece.ShortMargin;
    auto roll = NewRoll(false, aQuantity, aSamplePiece);
    for (int placed = 0, column = 0; placed < aQuantity; ++column)
        for (int i = 1; i <= aPlan.PerCol && placed < aQuantity; ++i, ++placed)
            roll->Pieces().Place((i - 1) * SM, column * LM, oHorizontal, aSamplePiece);
    roll->SetHeight(aRollHeight);
    roll->SetWidth(aPlan.Width);
    return roll;
}

void TRollPacker::PlanVertFirst(double aRollHeight, const TPieceSizes& aSamplePiece, int aQuantity, TSleeveList& aRows)
{
    const double LM = aSamplePiece.LongMargin;
    const double SM = aSamplePiece.ShortMargin;
    // Rows past the first aQuantity + 2 never take a piece (see PackFew), so
    // a wide roll of few pieces makes no more rows than these.
    const int rowCap = aQuantity + 2;
    const int standing = std::min(CountFits(aRollHeight, LM), rowCap);
    if (standing == 0)
        return;
    const int lying = standing < rowCap ? std::min(CountFits(aRollHeight - standing * LM, SM), rowCap - standing) : 0;
    BalanceRows(aSamplePiece, aQuantity, standing, lying, aRows);
}

void TRollPacker::BalanceRows(const TPieceSizes& aSamplePiece, int aQuantity, int aStanding, int aLying,
                              TSleeveList& aRows)
{
    TSleeveList& rows = aRows;
    rows.Reset(aSamplePiece, aStanding, aLying);
    rows.SetQuantity(0, aQuantity);

    // Each move takes one piece off the first row, so this ends after at most
    // aQuantity moves.
    const int count = rows.Count();
    for (bool balancing = count >= 2; balancing;) {
        for (int c = 1; c < count; ++c) {
            const int target = rows.GetQuantity(0) == 0 ? -1 : FindSleeveForPiece(rows, c);
            if (target < 0) {
                balancing = false;
                break;
            }
            rows.MovePiece(0, target);
        }
    }
}

// The same choice as Pack's full way, with shorter lists. q pieces need the
// columns' count only up to q. Balancing moves the pieces off the first row
// one at a time, each to a row at most one past the last filled one, or to
// a row past those that takes a piece while empty, which no row does when
// both sides of the print are longer than the slack. Then the first q moves
// look at the first q + 2 rows only, the same whichever rows follow, and
// balancing ends by the (q + 1)th: the rows past q + 2 are left out. The
// count of lying rows needs the exact count of standing ones before them,
// which it has whenever lying rows are among the first q + 2.
bool TRollPacker::PackFew(double aRollHeight, const TPieceSizes& aSamplePiece, int aQuantity,
                          std::shared_ptr<IPackedRoll>& aResult)
{
    const int q = aQuantity;
    const double LM = aSamplePiece.LongMargin;
    const double SM = aSamplePiece.ShortMargin;
    if (!std::isfinite(aRollHeight) || AtLeast(0, aSamplePiece.ShortDim) || AtLeast(0, aSamplePiece.LongDim))
        return false;
    if (q == 1) {
        PackOne(aRollHeight, aSamplePiece, aResult);
        return true;
    }
    THorzStackPlan horz;
    horz.PerCol = CountFitsUpTo(aRollHeight, SM, q);
    const int rowCap = q + 2;
    const int standing = CountFitsUpTo(aRollHeight, LM, rowCap);
    const int lying = standing > 0 && standing < rowCap ? CountFitsUpTo(aRollHeight - standing * LM, SM, rowCap - standing) : 0;
    if (horz.PerCol > 0)
        horz.Width = (q <= horz.PerCol ? 1 : q / horz.PerCol + (q % horz.PerCol != 0 ? 1 : 0)) * LM;

    TSleeveList rows;
    if (standing > 0)
        BalanceRows(aSamplePiece, q, standing, lying, rows);
    const double vertWidth = rows.Width();
    if (rows.Count() > 0 && (horz.PerCol == 0 || Exceeds(horz.Width, vertWidth)))
        aResult = PlaceVertFirst(aRollHeight, rows, vertWidth, aSamplePiece);
    else if (horz.PerCol > 0)
        aResult = PlaceHorzStack(aRollHeight, horz, aSamplePiece, q);
    return true;
}

// PackFew for one piece, the rows worked out by hand: balancing looks at the
// second row only, whose one test is whether the piece's side along the roll
// fits beside the first row's margin box; the piece moves there when it
// does, and stays in the first row otherwise.
void TRollPacker::PackOne(double aRollHeight, const TPieceSizes& aSamplePiece, std::shared_ptr<IPackedRoll>& aResult)
{
    const double LM = aSamplePiece.LongMargin;
    const double SM = aSamplePiece.ShortMargin;
    const int perCol = CountFitsUpTo(aRollHeight, SM, 1);
    const int standing = CountFitsUpTo(aRollHeight, LM, 2);
    const int lying = standing == 1 ? CountFitsUpTo(aRollHeight - LM, SM, 1) : 0;
    bool vert = false;
    bool secondRow = false;
    bool secondStands = standing >= 2;
    double vertWidth = 0;
    if (standing > 0) {
        secondRow = (secondStands || lying > 0)
                    && AtLeast(SM, secondStands ? aSamplePiece.ShortDim : aSamplePiece.LongDim);
        vertWidth = !secondRow || secondStands ? SM : LM;
        vert = perCol == 0 || Exceeds(LM, vertWidth);
    }
    if (vert) {
        auto roll = NewRoll(false, 1, aSamplePiece);
        roll->Pieces().Place(secondRow ? LM : 0.0, 0.0, !secondRow || secondStands ? oVertical : oHorizontal, aSamplePiece);
        roll->SetHeight(aRollHeight);
        roll->SetWidth(vertWidth);
        aResult = std::move(roll);
    } else if (perCol > 0) {
        auto roll = NewRoll(false, 1, aSamplePiece);
        roll->Pieces().Place(0.0, 0.0, oHorizontal, aSamplePiece);
        roll->SetHeight(aRollHeight);
        roll->SetWidth(LM);
        aResult = std::move(roll);
    }
}

int TRollPacker::FindSleeveForPiece(const TSleeveList& aRows, int aStart)
{
    const int count = aRows.Count();
    if (count < 2)
        return -1;
    // The test adds the bare print, not its margin box.
    auto fits = [&aRows](int i) { return AtLeast(aRows.GetWidth(i - 1), aRows.GetWidth(i) + aRows.PieceWidth(i)); };
    // Past the row after the last filled one, a row and the one before it
    // are both empty, so the test depends on the row's orientation only:
    // those rows are judged once per orientation, not one by one.
    const int firstEmptyPair = std::max(aRows.LastFilled() + 2, 1);
    const int standing = aRows.Standing();
    auto first = [&](int aFrom, int aTo) {
        const int scanTo = std::min(aTo, firstEmptyPair);
        for (int i = aFrom; i < scanTo; ++i)
            if (fits(i))
                return i;
        const int from = std::max(aFrom, firstEmptyPair);
        if (from < aTo && from < standing && AtLeast(0, aRows.PieceWidth(from)))
            return from;
        const int lying = std::max(from, standing);
        if (lying < aTo && AtLeast(0, aRows.PieceWidth(lying)))
            return lying;
        return -1;
    };
    const int found = first(std::max(aStart, 1), count);
    return found >= 0 ? found : first(1, std::min(aStart, count));
}

std::shared_ptr<IPackedRoll> TRollPacker::PlaceVertFirst(double aRollHeight, const TSleeveList& aRows,
                                                         double aWidth, const TPieceSizes& aSamplePiece)
{
    const int last = aRows.LastFilled();
    if (last == 0) {
        // One row, at the top edge: its pieces side by side.
        const int count = aRows.GetQuantity(0);
        const double unit = aRows.UnitWidth(0);
        const TbpOrientation orientation = aRows.GetOrientation(0);
        auto roll = NewRoll(false, count, aSamplePiece);
        for (int j = 0; j < count; ++j)
            roll->Pieces().Place(0.0, j * unit, orientation, aSamplePiece);
        roll->SetHeight(aRollHeight);
        roll->SetWidth(aWidth);
        return roll;
    }
    // Only rows holding pieces take part; each keeps its distance from the
    // top edge, which counts the empty rows above it too.
    struct TRow { int Index; double Top; };
    QVarLengthArray<TRow, 64> filled(std::max(last + 1, 0));
    int rows = 0;
    int total = 0;
    double top = 0;
    for (int i = 0; i <= last; ++i) {
        if (aRows.GetQuantity(i) > 0) {
            filled[rows++] = {i, top};
            total += aRows.GetQuantity(i);
        }
        top += aRows.GetHeight(i);
    }
    auto roll = NewRoll(false, total, aSamplePiece);
    for (int j = 0; rows > 0; ++j) {
        // Column j: one piece for every row holding more than j; then the
        // rows that hold more than j + 1 stay.
        int staying = 0;
        for (int r = 0; r < rows; ++r) {
            const TRow row = filled[r];
            roll->Pieces().Place(row.Top, j * aRows.UnitWidth(row.Index), aRows.GetOrientation(row.Index), aSamplePiece);
            if (aRows.GetQuantity(row.Index) > j + 1)
                filled[staying++] = row;
        }
        rows = staying;
    }
    roll->SetHeight(aRollHeight);
    roll->SetWidth(aWidth);
    return roll;
}

// --- TPackedRollRenderer -----------------------------------------------------

void TPackedRollRenderer::Render(const IPackedRoll* aPackedRoll, QImage& aBitmap, int aWidth, int aHeight)
{
    if (!aPackedRoll || aWidth <= 0 || aHeight <= 0)
        return;
    fCanvasMaxWidth = aWidth;
    const double rollHeight = aPackedRoll->GetHeight();
    SetDimFactorH(rollHeight > 0 ? (aHeight - 10) / rollHeight : 0);
    SetDimFactorW(DimFactorH());

    aBitmap = QImage(aWidth, aHeight, QImage::Format_RGB32);
    aBitmap.fill(QColor(0x80, 0x80, 0x80));
    {
        QPainter painter(&aBitmap);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(BinPen());
        // The roll's start, top and bottom edges.
        const QPoint corners[] = {{aWidth - 10, aHeight - 6}, {5, aHeight - 6}, {5, 5}, {aWidth - 10, 5}};
        painter.drawPolyline(corners, 4);
        // The torn right edge.
        const int step = aHeight / 40;
        QPoint at(aWidth - 10, 5);
        for (int i = 0; i < 20; ++i) {
            const QPoint right(aWidth - 6, at.y() + step);
            painter.drawLine(at, right);
            const QPoint back(aWidth - 10, right.y() + step);
            painter.drawLine(right, back);
            at = back;
        }
        painter.drawLine(at, QPoint(aWidth - 10, aHeight - 6));
    }
    ScanLineFloodFill(aBitmap, QPoint(8, 8), BinBrush().color());

    QPainter painter(&aBitmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0, n = aPackedRoll->Count(); i < n; ++i) {
        const auto piece = aPackedRoll->GetPackedPieces(i);
        const int twoMargins = PixelsW(2 * piece->GetMargin());
        const QRect print = PrintRect(*piece).translated(5, 5);
        if (print.left() + print.width() < aWidth - twoMargins - 10)
            DrawRectangle(painter, print, PiecePen(), PieceBrush());
        const QRect box = MarginRect(*piece).translated(5, 5);
        if (box.left() + box.width() < aWidth - 10)
            DrawRectangle(painter, box, MarginPen(), MarginBrush());
    }
}
