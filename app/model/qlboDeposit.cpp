/*
 * A transaction that takes a placeholder number from HighDepositNumber on creation, before the
 * inherited AfterCreate runs, so that step already finds it.
 */
#include "qlboDeposit.h"

#include "PersistentModel.h"
#include "qlboServices.h"

TQLboDeposit::TQLboDeposit(const TClassMetadata* aClass) : TQLboTransactionIntf(aClass)
{
}

void TQLboDeposit::AfterCreate()
{
    SetNumber(qlPlaceholderNumber(QStringLiteral("HighDepositNumber")));
    TQLboTransactionIntf::AfterCreate();
}

void qlboDepositRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboDeposit"), MakeObjectFactory<TQLboDeposit>());
}
