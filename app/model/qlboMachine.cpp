#include "qlboMachine.h"

#include "Attribute.h"
#include "Broker.h"
#include "PersistentModel.h"
#include "qlboServices.h"

TQLboMachine::TQLboMachine(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

TQLboLaborRate* TQLboMachine::LaborRate() const
{
    return dynamic_cast<TQLboLaborRate*>(Attribute(QStringLiteral("LaborRate"))->ValueObject());
}

void TQLboMachine::SetLaborRate(TQLboLaborRate* aValue)
{
    Attribute(QStringLiteral("LaborRate"))->SetValueObject(aValue);
}

// Only a new machine looks the built-in rate up; a loaded one keeps the
// rate it was stored with. The rate is retrieved, never created: without
// it (or without a database) the machine has none.
void TQLboMachine::AfterCreate()
{
    TQLboListMember::AfterCreate();
    TBroker* broker = qlBroker();
    if (!broker || !broker->IsConnected())
        return;
    const auto rate = TPersistentObject::Retrieve(QStringLiteral("TQLboLaborRate"),
                                                  QString::fromLatin1(kqlProductionLaborRateID), broker);
    SetLaborRate(dynamic_cast<TQLboLaborRate*>(rate.Get()));
}

void qlboMachineRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboMachine"), MakeObjectFactory<TQLboMachine>());
}
