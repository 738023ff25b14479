#include "PackedBin.h"

#include "PackedPiece.h"

TPackedBin::TPackedBin(double aHeight, double aWidth)
    : TBin(aHeight, aWidth)
{
}

TPackedBin::~TPackedBin() = default;

void TPackedBin::AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece)
{
    if (!aPackedPiece)
        return;
    fPieces.push_back(aPackedPiece.get());
    fAdded.push_back(std::move(aPackedPiece));
}

std::shared_ptr<IPackedPiece> TPackedBin::GetPackedPieces(int Index) const
{
    if (Index < 0 || Index >= int(fPieces.size()))
        return nullptr;
    // Shares ownership with the sheet (none when the sheet is not shared).
    return std::shared_ptr<IPackedPiece>(weak_from_this().lock(), fPieces[size_t(Index)]);
}

void TPackedBin::PlacePiece(double aTop, double aLeft, TbpOrientation aOrientation, const IPiece& aSamplePiece)
{
    if (fStore) {
        if (TPackedPiece* piece = fStore->Emplace(aTop, aLeft, aOrientation, aSamplePiece)) {
            fPieces.push_back(piece);
            return;
        }
    }
    AddPackedPiece(std::make_shared<TPackedPiece>(aTop, aLeft, aOrientation, aSamplePiece));
}

void TPackedBin::Reserve(int aCount)
{
    if (aCount > 0)
        fPieces.reserve(size_t(aCount));
}

double TPackedBin::PrintArea() const
{
    // Compensated sum, so that thousands of equal areas add up to their product.
    double sum = 0, carry = 0;
    for (const IPackedPiece* piece : fPieces) {
        const double y = piece->GetLongDim() * piece->GetShortDim() - carry;
        const double t = sum + y;
        carry = (t - sum) - y;
        sum = t;
    }
    return sum;
}
