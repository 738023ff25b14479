#pragma once

// The deposit a job holds: a transaction numbered from the deposit counter
// when it is made (the counter's next number; it takes no reliable number).

#include "qlboTransaction.h"

class TQLboDeposit : public TQLboTransactionIntf<TQLboTransaction, IkvDeposit>
{
public:
    explicit TQLboDeposit(const TClassMetadata* aClass);

protected:
    void AfterCreate() override;
};

void qlboDepositRegister();
