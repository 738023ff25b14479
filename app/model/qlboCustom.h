#pragma once

// A member of a custom list: a plain list member whose list was registered
// with the custom list type.

#include "qlboListMember.h"

class TQLboCustom : public TQLboListMemberIntf<TQLboListMember, IkvCustom>
{
public:
    explicit TQLboCustom(const TClassMetadata* aClass);
};

void qlboCustomRegister();
