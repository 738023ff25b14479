/*
 * Stores the kind of terms as an integer attribute; a new record starts as estimate terms in the
 * "Terms" list, so invoice terms need a SetTermsType call after creation.
 */
#include "qlboTerms.h"

#include "PersistentModel.h"

TQLboTerms::TQLboTerms(const TClassMetadata* aClass) : TQLboListMemberIntf(aClass)
{
}

TQLTermsType TQLboTerms::GetTermsType()
{
    return TQLTermsType(IntValue(QStringLiteral("TermsType")));
}

void TQLboTerms::SetTermsType(TQLTermsType aValue)
{
    SetIntValue(QStringLiteral("TermsType"), aValue);
}

void TQLboTerms::AfterCreate()
{
    TQLboListMember::AfterCreate();
    SetTermsType(ttEstimateTerms);
    SetListID(QStringLiteral("Terms"));
}

void qlboTermsRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboTerms"), MakeObjectFactory<TQLboTerms>());
}
