#include "qlboMarkup.h"

#include "Attribute.h"
#include "DecimalRounding.h"
#include "PersistentModel.h"
#include "qlboErrors.h"
#include "qlboMaterialItem.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The percentage cut to a whole number (150 stays 150 even when a division
// left it a hair below); none beyond the 32-bit whole numbers the contract
// gives it as, or for no number.
std::optional<qint32> WholePercentageOf(double aValue)
{
    if (!std::isfinite(aValue))
        return std::nullopt;
    const long double whole = DecimalRoundDbl(aValue, 0, drRndDown);
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(whole);
}

bool PercentageInRange(double aValue)
{
    return WholePercentageOf(aValue).has_value();
}

QString PercentageOutOfRange(double aValue)
{
    return QStringLiteral("A markup of %1 % is beyond the range of markups, %2 % to %3 %.")
        .arg(aValue, 0, 'g', 17)
        .arg(std::numeric_limits<qint32>::min())
        .arg(std::numeric_limits<qint32>::max());
}

} // namespace

TQLboMarkup::TQLboMarkup(const TClassMetadata* aClass)
    : TQLboObject(aClass), fPercentage(Attribute(QStringLiteral("Percentage")))
{
}

double TQLboMarkup::GetPercentage() const { return fPercentage->AsFloat(); }
void TQLboMarkup::SetPercentage(double aValue)
{
    if (!PercentageInRange(aValue))
        throw ERangeError(PercentageOutOfRange(aValue));
    fPercentage->SetAsFloat(aValue);
}

qint32 TQLboMarkup::WholePercentage() const
{
    const double percentage = GetPercentage();
    const std::optional<qint32> whole = WholePercentageOf(percentage);
    if (!whole)
        throw ERangeError(PercentageOutOfRange(percentage));
    return *whole;
}

void TQLboMarkup::Validate()
{
    TQLboObject::Validate();
    AddValidationError(PercentageInRange(GetPercentage()), PercentageOutOfRange(GetPercentage()));
}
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
