/*
 * Holds a cost breakdown as a list of row objects in one attribute, beside a total that is set
 * separately. The breakdown's row methods pass straight to that attribute's list, and callers of
 * the contract interface reach the same rows through each row's ItemInterface. Neither the
 * breakdown nor its rows keep fields of their own: every value is looked up by attribute name when
 * it is used. Adding, replacing or removing rows leaves the total alone, so code that changes the
 * rows has to set it as well.
 */
#include "qlboHardNumbers2.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "qlboMeasure.h"

// ---- the breakdown

TQLboHardNumbers2::TQLboHardNumbers2(const TClassMetadata* aClass) : TkvCountedBy(aClass)
{
}

TAttribute* TQLboHardNumbers2::Items() const
{
    return Attribute(QStringLiteral("Items"));
}

int TQLboHardNumbers2::AddItem(TQLboHardNumbers2ItemData* aItem) { return Items()->Add(aItem); }
void TQLboHardNumbers2::InsertItem(int aIndex, TQLboHardNumbers2ItemData* aItem) { Items()->Insert(aIndex, aItem); }
void TQLboHardNumbers2::DeleteItem(int aIndex) { Items()->RemoveAt(aIndex); }

// Returns the index the row had before it was taken out, or a negative number, with the list
// unchanged, when it was not there.
int TQLboHardNumbers2::RemoveItem(TQLboHardNumbers2ItemData* aItem)
{
    const int index = IndexOfItem(aItem);
    if (index >= 0)
        Items()->RemoveAt(index);
    return index;
}

// A null row is answered with -1 without asking the list, which also makes RemoveItem of null do
// nothing.
int TQLboHardNumbers2::IndexOfItem(const TQLboHardNumbers2ItemData* aItem) const
{
    return aItem ? Items()->IndexOf(aItem) : -1;
}

void TQLboHardNumbers2::ClearItems() { Items()->Clear(); }

// Gives null when the object at the index is not a breakdown row.
TQLboHardNumbers2ItemData* TQLboHardNumbers2::GetItems(int aIndex) const
{
    return dynamic_cast<TQLboHardNumbers2ItemData*>(Items()->Item(aIndex));
}

void TQLboHardNumbers2::SetItems(int aIndex, TQLboHardNumbers2ItemData* aItem)
{
    // Held while it is taken out, in case it is the row at aIndex.
    const TObjectRef<TPersistentObject> keep(aItem);
    // Removing and then inserting at the same index leaves the other rows where they were: with
    // three rows and index 1, the last slips to 1 and returns to 2. For the last row the insert
    // index equals the shortened count.
    Items()->RemoveAt(aIndex);
    Items()->Insert(aIndex, aItem);
}

int TQLboHardNumbers2::ItemCount() const { return Items()->Count(); }
Currency TQLboHardNumbers2::Total() const { return Attribute(QStringLiteral("Total"))->AsCurrency(); }
void TQLboHardNumbers2::SetTotal(Currency aValue) { Attribute(QStringLiteral("Total"))->SetAsCurrency(aValue); }

TkvIntfPtr<IkvHardNumbers2Item> TQLboHardNumbers2::_GetItems(qint32 aIndex)
{
    TQLboHardNumbers2ItemData* row = GetItems(aIndex);
    // An entry that is no row comes out as an empty interface pointer, so callers have to test the
    // result.
    return TkvIntfPtr<IkvHardNumbers2Item>(row ? row->ItemInterface() : nullptr);
}

// ---- rows

TQLboHardNumbers2ItemData::TQLboHardNumbers2ItemData(const TClassMetadata* aClass) : TPersistentObject(aClass)
{
}

Currency TQLboHardNumbers2ItemData::Amount() const { return Attribute(QStringLiteral("Amount"))->AsCurrency(); }
void TQLboHardNumbers2ItemData::SetAmount(Currency aValue) { Attribute(QStringLiteral("Amount"))->SetAsCurrency(aValue); }
TkvHardNumbers2Category TQLboHardNumbers2ItemData::Category() const
{
    // The stored integer is cast without a range check, so a number outside the enumeration is
    // passed on as it is.
    return TkvHardNumbers2Category(Attribute(QStringLiteral("Category"))->AsInteger());
}
void TQLboHardNumbers2ItemData::SetCategory(TkvHardNumbers2Category aValue)
{
    Attribute(QStringLiteral("Category"))->SetAsInteger(aValue);
}
QString TQLboHardNumbers2ItemData::Description() const { return Value(QStringLiteral("Description")).toString(); }
void TQLboHardNumbers2ItemData::SetDescription(const QString& aValue) { SetValue(QStringLiteral("Description"), aValue); }
TkvHardNumbers2Column TQLboHardNumbers2ItemData::Column() const
{
    return TkvHardNumbers2Column(Attribute(QStringLiteral("Column"))->AsInteger());
}
void TQLboHardNumbers2ItemData::SetColumn(TkvHardNumbers2Column aValue)
{
    Attribute(QStringLiteral("Column"))->SetAsInteger(aValue);
}

TQLboMeasure* TQLboHardNumbers2MaterialItem::Measure() const
{
    // Null when the attribute holds no object or one of another class.
    return dynamic_cast<TQLboMeasure*>(Attribute(QStringLiteral("Measure"))->ValueObject());
}

double TQLboHardNumbers2LaborItem::GetMinutes() { return Attribute(QStringLiteral("Minutes"))->AsFloat(); }
// Sets the time alone; the row's amount is not worked out from it.
void TQLboHardNumbers2LaborItem::SetMinutes(double aValue) { Attribute(QStringLiteral("Minutes"))->SetAsFloat(aValue); }

void qlboHardNumbers2Register()
{
    // TQLboHardNumbers2ItemData gets no factory: its ItemInterface is pure virtual, so only the
    // three classes derived from it can be made.
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHardNumbers2"), MakeObjectFactory<TQLboHardNumbers2>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHardNumbers2Item"), MakeObjectFactory<TQLboHardNumbers2Item>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHardNumbers2MaterialItem"),
                                      MakeObjectFactory<TQLboHardNumbers2MaterialItem>());
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboHardNumbers2LaborItem"),
                                      MakeObjectFactory<TQLboHardNumbers2LaborItem>());
}
