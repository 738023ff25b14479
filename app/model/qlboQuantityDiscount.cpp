/*
 * Holds the three numbers of a stepped quantity discount as attributes and hands them, together
 * with a quantity, to kvQuantityDiscountPercent, which does the arithmetic. No result is kept, so
 * a changed attribute counts from the next call on.
 */
#include "qlboQuantityDiscount.h"

#include "PersistentModel.h"
#include "kvPricingRules.h"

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
    // A new record gives 5 percent for every 5 pieces; the ceiling of 25 percent is five such
    // steps, reached at 25 pieces.
    SetNumPieces(5);
    SetDiscountPerNumPieces(5);
    SetMaxDiscount(25);
    // These texts must stay the same as the attribute names the accessors above use.
    for (const char* name : {"NumPieces", "DiscountPerNumPieces", "MaxDiscount"})
        AddExportableAttribute(QString::fromLatin1(name));
}

double TQLboQuantityDiscount::DiscountPercentForQuantity(double aQuantity)
{
    return kvQuantityDiscountPercent(aQuantity, GetNumPieces(), GetDiscountPerNumPieces(), GetMaxDiscount());
}

void qlboQuantityDiscountRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboQuantityDiscount"),
                                      MakeObjectFactory<TQLboQuantityDiscount>());
}
