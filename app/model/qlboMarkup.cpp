#include "qlboMarkup.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "qlboMaterialItem.h"

TQLboMarkup::TQLboMarkup(const TClassMetadata* aClass)
    : TQLboObject(aClass), fPercentage(Attribute(QStringLiteral("Percentage")))
{
}

double TQLboMarkup::GetPercentage() const { return fPercentage->AsFloat(); }
void TQLboMarkup::SetPercentage(double aValue) { fPercentage->SetAsFloat(aValue); }
double TQLboMarkup::Factor() const { return 1 + GetPercentage() / 100; }
void TQLboMarkup::SetFactor(double aValue) { SetPercentage((aValue - 1) * 100); }

void TQLboMarkup::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    AddExportableAttribute(QStringLiteral("Percentage"));
}

void TQLboMarkup::AfterCreate()
{
    TQLboObject::AfterCreate();
    SetPercentage(100);
}

// The material that owns the markup learns of an edit before the change
// recalculates it, so that its total follows the new markup rather than
// the markup being worked back from the old total.
void TQLboMarkup::AttributeChanged(TAttribute* aAttribute)
{
    if (auto* material = dynamic_cast<TQLboMaterialItem*>(Owner()))
        material->MarkupEdited();
    TQLboObject::AttributeChanged(aAttribute);
}

void qlboMarkupRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboMarkup"), MakeObjectFactory<TQLboMarkup>());
}
