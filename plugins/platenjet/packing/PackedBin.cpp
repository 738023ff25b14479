#include "PackedBin.h"

namespace {

// Compensated sum, so that thousands of equal areas add up to their product.
struct TKahanSum
{
    double Sum = 0;
    double Carry = 0;
    void Add(double aValue)
    {
        const double y = aValue - Carry;
        const double t = Sum + y;
        Carry = (t - Sum) - y;
        Sum = t;
    }
};

} // namespace

TPackedBin::TPackedBin(double aHeight, double aWidth)
    : TBin(aHeight, aWidth)
{
}

void TPackedBin::AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece)
{
    if (aPackedPiece)
        fAdded.push_back(std::move(aPackedPiece));
}

std::shared_ptr<IPackedPiece> TPackedBin::GetPackedPieces(int Index) const
{
    if (Index < 0 || Index >= NumPieces())
        return nullptr;
    if (Index < fStoreCount)
        return fStore.Share(fStoreFirst + Index);
    Index -= fStoreCount;
    if (Index < fInlineCount) // shares ownership with the sheet (none when the sheet is not shared)
        return std::shared_ptr<IPackedPiece>(weak_from_this().lock(), const_cast<TPackedPiece*>(&fInline[Index]));
    return fAdded[size_t(Index - fInlineCount)];
}

void TPackedBin::UseStore(const TPackedPieceStore& aStore, int aFirst, int aCount)
{
    fStore = aStore;
    fStoreFirst = aFirst;
    fStoreRoom = std::max(0, std::min(aCount, aStore.Capacity() - aFirst));
    fStoreCount = 0;
}

void TPackedBin::PlacePiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece)
{
    if (fAdded.empty()) {
        TPackedPiece* piece = nullptr;
        if (fStoreCount < fStoreRoom && fInlineCount == 0)
            piece = &fStore[fStoreFirst + fStoreCount++];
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

double TPackedBin::PrintArea() const
{
    TKahanSum sum;
    for (int i = 0; i < fStoreCount; ++i) {
        const TPackedPiece& piece = fStore[fStoreFirst + i];
        sum.Add(piece.GetLongDim() * piece.GetShortDim());
    }
    for (int i = 0; i < fInlineCount; ++i)
        sum.Add(fInline[i].GetLongDim() * fInline[i].GetShortDim());
    for (const auto& piece : fAdded)
        sum.Add(piece->GetLongDim() * piece->GetShortDim());
    return sum.Sum;
}
