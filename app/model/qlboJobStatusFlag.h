/*
 * Declares a list member that carries one of three flag types.
 */
#pragma once

// A status flag of jobs, estimates or purchase orders.

#include "qlboListMember.h"

// These numbers go into the attribute as they are, so renumbering them would change the meaning of
// flags already stored.
enum TJobStatusFlagType : int {
    sftJob = 0,
    sftEstimate = 1,
    sftPurchaseOrder = 2,
};

class TQLboJobStatusFlag : public TQLboListMemberIntf<TQLboListMember, IkvJobStatusFlag>
{
public:
    explicit TQLboJobStatusFlag(const TClassMetadata* aClass);
    TJobStatusFlagType StatusFlagType() const;
    void SetStatusFlagType(TJobStatusFlagType aValue);

protected:
    void InitializeDefaults() override;
};

void qlboJobStatusFlagRegister();
