/*
 * Keeps the kind of document a status flag is for as an integer attribute and starts a new flag as
 * a job flag.
 */
#include "qlboJobStatusFlag.h"

#include "PersistentModel.h"

TQLboJobStatusFlag::TQLboJobStatusFlag(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

TJobStatusFlagType TQLboJobStatusFlag::StatusFlagType() const
{
    return TJobStatusFlagType(IntValue(QStringLiteral("StatusFlagType")));
}

void TQLboJobStatusFlag::SetStatusFlagType(TJobStatusFlagType aValue)
{
    SetIntValue(QStringLiteral("StatusFlagType"), aValue);
}

void TQLboJobStatusFlag::InitializeDefaults()
{
    // Runs before the two settings below, so that the list and type chosen here stand.
    TQLboListMember::InitializeDefaults();
    SetListID(QStringLiteral("JobStatusFlags"));
    SetStatusFlagType(sftJob);
}

void qlboJobStatusFlagRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboJobStatusFlag"), MakeObjectFactory<TQLboJobStatusFlag>());
}
