/*
 * Hands the shop record's metadata to its company base and registers its factory.
 */
#include "qlboShopInfo.h"

#include "PersistentModel.h"

TQLboShopInfo::TQLboShopInfo(const TClassMetadata* aClass) : TQLboCompanyIntf(aClass)
{
}

void qlboShopInfoRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboShopInfo"), MakeObjectFactory<TQLboShopInfo>());
}
