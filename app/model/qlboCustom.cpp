/*
 * Adds only the IkvCustom interface and a registered factory to the plain list member.
 */
#include "qlboCustom.h"

#include "PersistentModel.h"

TQLboCustom::TQLboCustom(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

void qlboCustomRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCustom"), MakeObjectFactory<TQLboCustom>());
}
