/*
 * Sets up a material item whose defaults are the base's, with the list ID for retail items put in
 * last.
 */
#include "qlboPartItem.h"

#include "PersistentModel.h"

TQLboPartItem::TQLboPartItem(const TClassMetadata* aClass) : TQLboMaterialItemIntf(aClass)
{
}

void TQLboPartItem::InitializeDefaults()
{
    TQLboMaterialItem::InitializeDefaults();
    SetListID(QStringLiteral("RetailItems_AcctLink"));
}

void qlboPartItemRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboPartItem"), MakeObjectFactory<TQLboPartItem>());
}
