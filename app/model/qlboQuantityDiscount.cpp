#include "qlboQuantityDiscount.h"

#include "PersistentModel.h"
#include "kvUtils.h"

#include <cmath>

TQLboQuantityDiscount::TQLboQuantityDiscount(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

qint32 TQLboQuantityDiscount::GetNumPieces() { return IntValue(QStringLiteral("NumPieces")); }
void TQLboQuantityDiscount::SetNumPieces(qint32 aValue) { SetIntValue(QStringLiteral("NumPieces"), aValue); }
double TQLboQuantityDiscount::GetDiscountPerNumPieces() { return FloatValue(QStringLiteral("DiscountPerNumPieces")); }
void TQLboQuantityDiscount::SetDiscountPerNumPieces(double aValue)
{
    SetFloatValue(QStringLiteral("DiscountPerNumPieces"), aValue);
}
double TQLboQuantityDiscount::GetMaxDiscount() { return FloatValue(QStringLiteral("MaxDiscount")); }
void TQLboQuantityDiscount::SetMaxDiscount(double aValue) { SetFloatValue(QStringLiteral("MaxDiscount"), aValue); }

void TQLboQuantityDiscount::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    SetListID(QStringLiteral("QuantityDiscounts"));
    SetNumPieces(5);
    SetDiscountPerNumPieces(5);
    SetMaxDiscount(25);
    for (const char* name : {"NumPieces", "DiscountPerNumPieces", "MaxDiscount"})
        AddExportableAttribute(QString::fromLatin1(name));
}

double TQLboQuantityDiscount::DiscountPercentForQuantity(double aQuantity)
{
    if (kvFloatCompare(aQuantity, 1, 0.0001) == 0)
        return 0;
    // No positive step size, no steps: like the plug-in rule, a discount
    // without pieces per step (or with a negative count) gives 0 %.
    const qint32 numPieces = GetNumPieces();
    if (numPieces <= 0)
        return 0;
    const double steps = std::trunc(std::trunc(aQuantity) / numPieces);
    const double d = GetDiscountPerNumPieces() * steps;
    const double ceiling = GetMaxDiscount();
    return ceiling >= d ? d : ceiling;
}

void qlboQuantityDiscountRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboQuantityDiscount"),
                                      MakeObjectFactory<TQLboQuantityDiscount>());
}
