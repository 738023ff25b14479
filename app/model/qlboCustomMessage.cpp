/*
 * A list member with no attributes of its own, put in the CustomMessages list once the inherited
 * defaults are set.
 */
#include "qlboCustomMessage.h"

#include "PersistentModel.h"

TQLboCustomMessage::TQLboCustomMessage(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

void TQLboCustomMessage::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    SetListID(QStringLiteral("CustomMessages"));
}

void qlboCustomMessageRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCustomMessage"), MakeObjectFactory<TQLboCustomMessage>());
}
