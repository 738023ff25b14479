#pragma once

// Payment terms, offered on estimates or on invoices.

#include "qlboListMember.h"

class TQLboTerms : public TQLboListMemberIntf<TQLboListMember, IkvTerms>
{
public:
    explicit TQLboTerms(const TClassMetadata* aClass);
    TQLTermsType GetTermsType() override;
    void SetTermsType(TQLTermsType aValue) override;

protected:
    void AfterCreate() override;
};

void qlboTermsRegister();
