#pragma once

// The second, row-based form of a line's cost breakdown: described amounts,
// each in a column (expenses or profits) and a category. The program stores
// and retrieves it with its line; the rows come from the pricing plug-ins.

#include "PersistentObject.h"
#include "kvIntf.h"

class TAttribute;
class TQLboHardNumbers2ItemData;
class TQLboMeasure;

class TQLboHardNumbers2 : public TkvCountedBy<TPersistentObject, IkvHardNumbers2>
{
public:
    explicit TQLboHardNumbers2(const TClassMetadata* aClass);

    int AddItem(TQLboHardNumbers2ItemData* aItem);
    void InsertItem(int aIndex, TQLboHardNumbers2ItemData* aItem);
    void DeleteItem(int aIndex);
    int RemoveItem(TQLboHardNumbers2ItemData* aItem);
    int IndexOfItem(const TQLboHardNumbers2ItemData* aItem) const;
    void ClearItems();
    TQLboHardNumbers2ItemData* GetItems(int aIndex) const;
    void SetItems(int aIndex, TQLboHardNumbers2ItemData* aItem);
    int ItemCount() const;
    // Stored as given; nothing computes it.
    Currency Total() const;
    void SetTotal(Currency aValue);

    // IkvHardNumbers2
    qint32 GetItemCount() override { return ItemCount(); }
    TkvIntfPtr<IkvHardNumbers2Item> _GetItems(qint32 aIndex) override;
    Currency GetTotal() override { return Total(); }

private:
    TAttribute* Items() const;
};

// What every row holds: an amount, its column and category, a description.
class TQLboHardNumbers2ItemData : public TPersistentObject
{
public:
    explicit TQLboHardNumbers2ItemData(const TClassMetadata* aClass);

    Currency Amount() const;
    void SetAmount(Currency aValue);
    TkvHardNumbers2Category Category() const;
    void SetCategory(TkvHardNumbers2Category aValue);
    QString Description() const;
    void SetDescription(const QString& aValue);
    TkvHardNumbers2Column Column() const;
    void SetColumn(TkvHardNumbers2Column aValue);

    // The row as the contract sees it (no reference added).
    virtual IkvHardNumbers2Item* ItemInterface() = 0;
};

// A row class joined to its contract interface (IkvHardNumbers2Item or one
// derived from it).
template <class TIntf>
class TQLboHardNumbers2ItemIntf : public TkvCountedBy<TQLboHardNumbers2ItemData, TIntf>
{
    using TBase = TkvCountedBy<TQLboHardNumbers2ItemData, TIntf>;

public:
    using TBase::TBase;

    IkvHardNumbers2Item* ItemInterface() override { return static_cast<TIntf*>(this); }
    Currency GetAmount() override { return this->Amount(); }
    TkvHardNumbers2Category GetCategory() override { return this->Category(); }
    QString GetDescription() override { return this->Description(); }
    TkvHardNumbers2Column GetColumn() override { return this->Column(); }
    void SetAmount(Currency aValue) override { TQLboHardNumbers2ItemData::SetAmount(aValue); }
    void SetCategory(TkvHardNumbers2Category aValue) override { TQLboHardNumbers2ItemData::SetCategory(aValue); }
    void SetDescription(const QString& aValue) override { TQLboHardNumbers2ItemData::SetDescription(aValue); }
    void SetColumn(TkvHardNumbers2Column aValue) override { TQLboHardNumbers2ItemData::SetColumn(aValue); }
};

class TQLboHardNumbers2Item : public TQLboHardNumbers2ItemIntf<IkvHardNumbers2Item>
{
public:
    using TQLboHardNumbers2ItemIntf::TQLboHardNumbers2ItemIntf;
};

class TQLboHardNumbers2MaterialItem : public TQLboHardNumbers2ItemIntf<IkvHardNumbers2MaterialItem>
{
public:
    using TQLboHardNumbers2ItemIntf::TQLboHardNumbers2ItemIntf;
    // The measure of the material, a part of the row.
    TQLboMeasure* Measure() const;
};

class TQLboHardNumbers2LaborItem : public TQLboHardNumbers2ItemIntf<IkvHardNumbers2LaborItem>
{
public:
    using TQLboHardNumbers2ItemIntf::TQLboHardNumbers2ItemIntf;
    double GetMinutes() override;
    void SetMinutes(double aValue) override;
};

// Registers the breakdown and its three row classes.
void qlboHardNumbers2Register();
