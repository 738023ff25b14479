#include "Rolls.h"

#include "PackedPiece.h"
#include "PackingArithmetic.h"
#include "Sleeve.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

using PackingArithmetic::AtLeast;
using PackingArithmetic::CountFits;
using PackingArithmetic::Exceeds;

// --- TSleeveList -------------------------------------------------------------

double TSleeveList::Width() const
{
    double width = 0;
    for (const TSleeve& sleeve : fSleeves)
        width = std::max(width, sleeve.GetWidth());
    return width;
}

// --- TPackedRoll -------------------------------------------------------------

TPackedRoll::TPackedRoll(bool aDidOverflow)
    : fDidOverflow(aDidOverflow)
{
}

void TPackedRoll::AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece)
{
    if (aPackedPiece)
        fAdded.push_back(std::move(aPackedPiece));
}

void TPackedRoll::PlacePiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece)
{
    if (fAdded.empty()) {
        TPackedPiece* piece = nullptr;
        if (fStoreCount < fStore.Capacity() && fInlineCount == 0)
            piece = &fStore[fStoreCount++];
        else if (fInlineCount < cInline) {
            fInline[fInlineCount++].Place(aTop, aLeft, aOrientation, aSamplePiece);
            return;
        }
        if (piece) {
            piece->SetTop(aTop);
            piece->SetLeft(aLeft);
            piece->SetOrientation(aOrientation);
            return;
        }
    }
    AddPackedPiece(std::make_shared<TPackedPiece>(aTop, aLeft, aOrientation, aSamplePiece));
}

double TPackedRoll::EfficiencyPercent() const
{
    if (Count() == 0)
        return 0;
    const auto first = GetPackedPieces(0);
    return PackingArithmetic::EfficiencyPercent(Count() * (first->GetLongDim() * first->GetShortDim()),
                                                fHeight * FWidth);
}

std::shared_ptr<IPackedPiece> TPackedRoll::GetPackedPieces(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    if (Index < fStoreCount)
        return fStore.Share(Index);
    Index -= fStoreCount;
    if (Index < fInlineCount) // shares ownership with the roll (none when the roll is not shared)
        return std::shared_ptr<IPackedPiece>(weak_from_this().lock(), const_cast<TPackedPiece*>(&fInline[Index]));
    return fAdded[size_t(Index - fInlineCount)];
}

void TPackedRoll::SetPackedPieces(int Index, std::shared_ptr<IPackedPiece> Value)
{
    if (Index < 0 || Index >= Count() || !Value)
        return;
    if (Index < fStoreCount)
        Unstore();
    fAdded[size_t(Index)] = std::move(Value);
}

void TPackedRoll::Unstore()
{
    std::vector<std::shared_ptr<IPackedPiece>> all;
    all.reserve(size_t(Count()));
    for (int i = 0; i < fStoreCount; ++i)
        all.push_back(fStore.Share(i));
    for (int i = 0; i < fInlineCount; ++i) // copies: the roll's own slots are reused no more
        all.push_back(std::make_shared<TPackedPiece>(fInline[i]));
    all.insert(all.end(), fAdded.begin(), fAdded.end());
    fAdded = std::move(all);
    fStoreCount = 0;
    fInlineCount = 0;
    fStore = TPackedPieceStore();
}

// --- TRollPacker -------------------------------------------------------------

std::shared_ptr<IPackedRoll> TRollPacker::Pack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                               int aQuantity, bool /*aAllowOverflow*/)
{
    PackingArithmetic::CheckPieceBox(aSamplePiece.get());
    const int quantity = std::max(aQuantity, 0);
    const double LM = aSamplePiece->GetLongMargin();
    const double SM = aSamplePiece->GetShortMargin();

    if (Exceeds(LM, aRollHeight) && Exceeds(SM, aRollHeight)) {
        auto roll = NewRoll(true, quantity, *aSamplePiece);
        for (int k = 0; k < quantity; ++k)
            roll->PlacePiece(0.0, k * LM, oHorizontal, *aSamplePiece);
        roll->SetHeight(SM);
        roll->SetWidth(quantity * LM);
        return roll;
    }

    // Both layouts are planned; only the one kept is placed.
    const THorzStackPlan horz = PlanHorzStack(aRollHeight, *aSamplePiece, quantity);
    const TSleeveList rows = PlanVertFirst(aRollHeight, aSamplePiece, quantity);
    const bool horzExists = horz.PerCol > 0;
    const bool vertExists = rows.Count() > 0;
    const double vertWidth = rows.Width();
    if (vertExists && (!horzExists || Exceeds(horz.Width, vertWidth)))
        return PlaceVertFirst(aRollHeight, rows, vertWidth, *aSamplePiece);
    if (horzExists)
        return PlaceHorzStack(aRollHeight, horz, *aSamplePiece, quantity);
    return nullptr;
}

std::shared_ptr<IPackedRoll> TRollPacker::PackEmHorzStack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                                          int aQuantity)
{
    PackingArithmetic::CheckPieceBox(aSamplePiece.get());
    const int quantity = std::max(aQuantity, 0);
    const THorzStackPlan plan = PlanHorzStack(aRollHeight, *aSamplePiece, quantity);
    return plan.PerCol > 0 ? PlaceHorzStack(aRollHeight, plan, *aSamplePiece, quantity) : nullptr;
}

std::shared_ptr<IPackedRoll> TRollPacker::PackEmVertFirst(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                                          int aQuantity)
{
    PackingArithmetic::CheckPieceBox(aSamplePiece.get());
    const TSleeveList rows = PlanVertFirst(aRollHeight, aSamplePiece, std::max(aQuantity, 0));
    return rows.Count() > 0 ? PlaceVertFirst(aRollHeight, rows, rows.Width(), *aSamplePiece) : nullptr;
}

TRollPacker::THorzStackPlan TRollPacker::PlanHorzStack(double aRollHeight, const IPiece& aSamplePiece, int aQuantity)
{
    THorzStackPlan plan;
    plan.PerCol = CountFits(aRollHeight, aSamplePiece.GetShortMargin());
    if (plan.PerCol > 0) {
        // A started column counts whole.
        const int columns = aQuantity <= plan.PerCol ? (aQuantity > 0 ? 1 : 0)
                                                     : aQuantity / plan.PerCol + (aQuantity % plan.PerCol != 0 ? 1 : 0);
        plan.Width = columns * aSamplePiece.GetLongMargin();
    }
    return plan;
}

std::shared_ptr<IPackedRoll> TRollPacker::PlaceHorzStack(double aRollHeight, const THorzStackPlan& aPlan,
                                                         const IPiece& aSamplePiece, int aQuantity)
{
    const double LM = aSamplePiece.GetLongMargin();
    const double SM = aSamplePiece.GetShortMargin();
    auto roll = NewRoll(false, aQuantity, aSamplePiece);
    for (int placed = 0, column = 0; placed < aQuantity; ++column)
        for (int i = 1; i <= aPlan.PerCol && placed < aQuantity; ++i, ++placed)
            roll->PlacePiece((i - 1) * SM, column * LM, oHorizontal, aSamplePiece);
    roll->SetHeight(aRollHeight);
    roll->SetWidth(aPlan.Width);
    return roll;
}

TSleeveList TRollPacker::PlanVertFirst(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity)
{
    TSleeveList rows;
    const double LM = aSamplePiece->GetLongMargin();
    const double SM = aSamplePiece->GetShortMargin();
    const int standing = CountFits(aRollHeight, LM);
    if (standing == 0)
        return rows;
    const int lying = CountFits(aRollHeight - standing * LM, SM);
    // The rows live only during this call, while the caller holds the piece:
    // they refer to it without sharing its ownership.
    const std::shared_ptr<IPiece> piece(std::shared_ptr<IPiece>(), aSamplePiece.get());
    rows.Reserve(standing + lying);
    const TSleeve standingRow(piece, 0, oVertical);
    const TSleeve lyingRow(piece, 0, oHorizontal);
    for (int i = 0; i < standing; ++i)
        rows.AddSleeve(standingRow);
    for (int i = 0; i < lying; ++i)
        rows.AddSleeve(lyingRow);
    TSleeve* first = rows.FirstSleeve();
    first->SetQuantity(aQuantity);

    // Each move takes one piece off the first row, so this ends after at most
    // aQuantity moves.
    const int count = rows.Count();
    for (bool balancing = count >= 2; balancing;) {
        for (int c = 1; c < count; ++c) {
            const int target = FindSleeveForPiece(rows, c);
            if (target < 0 || first->GetQuantity() == 0) {
                balancing = false;
                break;
            }
            first->Decrement(1);
            rows.GetSleeves(target).Increment(1);
        }
    }
    return rows;
}

int TRollPacker::FindSleeveForPiece(const TSleeveList& aRows, int aStart)
{
    const int count = aRows.Count();
    if (count < 2)
        return -1;
    // The test adds the bare print, not its margin box.
    auto fits = [&aRows](int i) {
        const TSleeve& row = aRows.GetSleeves(i);
        return AtLeast(aRows.GetSleeves(i - 1).GetWidth(), row.GetWidth() + row.PieceWidth());
    };
    for (int i = std::max(aStart, 1); i < count; ++i)
        if (fits(i))
            return i;
    for (int i = 1; i < aStart && i < count; ++i)
        if (fits(i))
            return i;
    return -1;
}

std::shared_ptr<IPackedRoll> TRollPacker::PlaceVertFirst(double aRollHeight, const TSleeveList& aRows,
                                                         double aWidth, const IPiece& aSamplePiece)
{
    // Only rows holding pieces take part; each keeps its distance from the
    // top edge, which counts the empty rows above it too.
    struct TRow { const TSleeve* Sleeve; double Top; };
    std::vector<TRow> filled;
    int total = 0;
    double top = 0;
    for (int i = 0; i < aRows.Count(); ++i) {
        const TSleeve& row = aRows.GetSleeves(i);
        if (row.GetQuantity() > 0) {
            filled.push_back({&row, top});
            total += row.GetQuantity();
        }
        top += row.GetHeight();
    }
    auto roll = NewRoll(false, total, aSamplePiece);
    for (int j = 0; !filled.empty(); ++j) {
        // Column j: one piece for every row holding more than j.
        for (const TRow& row : filled)
            roll->PlacePiece(row.Top, j * row.Sleeve->UnitWidth(), row.Sleeve->GetOrientation(), aSamplePiece);
        filled.erase(std::remove_if(filled.begin(), filled.end(),
                                    [j](const TRow& row) { return row.Sleeve->GetQuantity() <= j + 1; }),
                     filled.end());
    }
    roll->SetHeight(aRollHeight);
    roll->SetWidth(aWidth);
    return roll;
}

std::shared_ptr<TPackedRoll> TRollPacker::NewRoll(bool aDidOverflow, int aQuantity, const IPiece& aSamplePiece)
{
    auto roll = std::make_shared<TPackedRoll>(aDidOverflow);
    if (aQuantity > TPackedRoll::cInline)
        roll->UseStore(TPackedPieceStore(aQuantity, aSamplePiece));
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
