#pragma once

// Interfaces of the sheet and roll packers. Every object is reference counted
// and handed around through its interface (std::shared_ptr); a null pointer
// stands for "no result".

#include "kvError.h"

#include <QString>

#include <memory>
#include <stdexcept>

enum TbpOrientation {
    oHorizontal, // long side along x (the sheet's long side, the roll's length)
    oVertical    // long side along y
};

// Raised when the inputs of a packing cannot be laid out at all, for instance
// a piece whose margin box has no positive size.
class EPackingError : public EkvError
{
public:
    using EkvError::EkvError;
};

class IBin
{
public:
    virtual ~IBin() = default;
    virtual double GetShortDim() const = 0;
    virtual double GetLongDim() const = 0;
    virtual void SetShortDim(double aValue) = 0;
    virtual void SetLongDim(double aValue) = 0;
};

class IPiece
{
public:
    virtual ~IPiece() = default;
    virtual double GetLongDim() const = 0;
    virtual double GetLongMargin() const = 0;
    virtual double GetMargin() const = 0;
    virtual double GetShortDim() const = 0;
    virtual double GetShortMargin() const = 0;
    virtual void SetLongDim(double aValue) = 0;
    virtual void SetMargin(double aValue) = 0;
    virtual void SetShortDim(double aValue) = 0;
};

class IPackedPiece : public virtual IPiece
{
public:
    virtual TbpOrientation GetOrientation() const = 0;
    virtual double GetTop() const = 0;
    virtual double GetLeft() const = 0;
    virtual void SetOrientation(TbpOrientation aValue) = 0;
    virtual void SetTop(double aValue) = 0;
    virtual void SetLeft(double aValue) = 0;
};

class IPackedBin : public virtual IBin
{
public:
    virtual void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) = 0;
    virtual std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const = 0;
    virtual int NumPieces() const = 0;
};

class IPackedBins
{
public:
    virtual ~IPackedBins() = default;
    virtual int AddBin(std::shared_ptr<IPackedBin> aPackedBin) = 0;
    virtual int GetBinsRequired() const = 0;
    virtual int GetCount() const = 0;
    virtual double GetEfficiencyPercent() const = 0;
    virtual std::shared_ptr<IPackedBin> GetPackedBins(int Index) const = 0;
};

class IBinPackingStrategy
{
public:
    virtual ~IBinPackingStrategy() = default;
    virtual QString GetName() const = 0;
    virtual std::shared_ptr<IPackedBins> Pack(const std::shared_ptr<IBin>& aSampleBin,
                                              const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity) = 0;
};

// Marks the strategies that may turn pieces; adds no operations.
class IVerticalPackingStrategy : public virtual IBinPackingStrategy
{
};

class IBinPackingStrategies
{
public:
    virtual ~IBinPackingStrategies() = default;
    // The strategy at Index, held by the registry; a null pointer out of range.
    virtual const std::shared_ptr<IBinPackingStrategy>& GetBinPackingStrategies(int Index) const = 0;
    virtual int GetCount() const = 0;
    virtual int RegisterBinPackingStrategy(std::shared_ptr<IBinPackingStrategy> aBinPackingStrategy) = 0;
    virtual void SetBinPackingStrategies(int Index, std::shared_ptr<IBinPackingStrategy> Value) = 0;
};

class IBinPacker
{
public:
    virtual ~IBinPacker() = default;
    virtual QString GetNameOfStrategyUsed() const = 0;
    virtual std::shared_ptr<IPackedBins> Pack(const std::shared_ptr<IBin>& aSampleBin,
                                              const std::shared_ptr<IPiece>& aSamplePiece, int aQuantity,
                                              const std::shared_ptr<IBinPackingStrategy>& aStrategy = nullptr) = 0;
};

// A row of pieces of one orientation laid side by side along a roll.
class ISleeve
{
public:
    virtual ~ISleeve() = default;
    virtual double GetHeight() const = 0;
    virtual TbpOrientation GetOrientation() const = 0;
    virtual int GetQuantity() const = 0;
    virtual std::shared_ptr<IPiece> GetSamplePiece() const = 0;
    virtual double GetWidth() const = 0;
    virtual double PieceWidth() const = 0;
    virtual void SetOrientation(TbpOrientation aValue) = 0;
    virtual void SetQuantity(int aValue) = 0;
    virtual int Decrement(int aCount) = 0;
    virtual int Increment(int aCount) = 0;
};

class IPackedRoll
{
public:
    virtual ~IPackedRoll() = default;
    virtual void AddPackedPiece(std::shared_ptr<IPackedPiece> aPackedPiece) = 0;
    virtual int Count() const = 0;
    virtual bool DidOverflow() const = 0;
    virtual double EfficiencyPercent() const = 0;
    virtual double GetHeight() const = 0;
    virtual std::shared_ptr<IPackedPiece> GetPackedPieces(int Index) const = 0;
    virtual double GetWidth() const = 0;
    virtual void SetHeight(double aValue) = 0;
    virtual void SetPackedPieces(int Index, std::shared_ptr<IPackedPiece> Value) = 0;
    virtual void SetWidth(double aValue) = 0;
};

class IRollPacker
{
public:
    virtual ~IRollPacker() = default;
    virtual std::shared_ptr<IPackedRoll> Pack(double aRollHeight, const std::shared_ptr<IPiece>& aSamplePiece,
                                              int aQuantity, bool aAllowOverflow) = 0;
};

using IBinPtr = std::shared_ptr<IBin>;
using IPiecePtr = std::shared_ptr<IPiece>;
using IPackedPiecePtr = std::shared_ptr<IPackedPiece>;
using IPackedBinPtr = std::shared_ptr<IPackedBin>;
using IPackedBinsPtr = std::shared_ptr<IPackedBins>;
using IBinPackingStrategyPtr = std::shared_ptr<IBinPackingStrategy>;
using IBinPackingStrategiesPtr = std::shared_ptr<IBinPackingStrategies>;
using ISleevePtr = std::shared_ptr<ISleeve>;
using IPackedRollPtr = std::shared_ptr<IPackedRoll>;
