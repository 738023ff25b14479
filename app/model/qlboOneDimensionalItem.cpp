/*
 * Keeps a single measure in the Length attribute and answers for width, valid units and cost from
 * it. The width methods forward to the length ones, so setting either changes both.
 */
#include "qlboOneDimensionalItem.h"

#include "Attribute.h"
#include "PersistentModel.h"

// The attribute is looked up once here; the later accesses go through this pointer.
TQLboOneDimensionalItem::TQLboOneDimensionalItem(const TClassMetadata* aClass)
    : TQLboDimensionalItemIntf(aClass), fLength(Attribute(QStringLiteral("Length")))
{
}

TQLboDistanceMeasure* TQLboOneDimensionalItem::Length() const { return Distance(fLength); }
void TQLboOneDimensionalItem::SetLength(TQLboDistanceMeasure* aValue) { fLength->SetValueObject(aValue); }
TQLboDistanceMeasure* TQLboOneDimensionalItem::GetWidth() const { return Length(); }
void TQLboOneDimensionalItem::SetWidth(TQLboDistanceMeasure* aValue) { SetLength(aValue); }

void TQLboOneDimensionalItem::InitializeDefaults()
{
    TQLboDimensionalItem::InitializeDefaults();
    SetListID(QStringLiteral("OneDimensionalItems_AcctLink"));
}

TkvUnits TQLboOneDimensionalItem::ValidUnits()
{
    return Length()->ValidUnits();
}

double TQLboOneDimensionalItem::CostPer(TQLUnit aUnit)
{
    CheckUnit(aUnit);
    // The unit is checked first, then the cost is divided by the length: 30 for 10 feet gives 3
    // per foot.
    return CostFor(Length()->ValueAsUnit(aUnit));
}

void qlboOneDimensionalItemRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboOneDimensionalItem"),
                                      MakeObjectFactory<TQLboOneDimensionalItem>());
}
