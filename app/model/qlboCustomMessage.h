#pragma once

// A custom message: its unique list name is the title, its description the
// text.

#include "qlboListMember.h"

class TQLboCustomMessage : public TQLboListMemberIntf<TQLboListMember, IkvListMember>
{
public:
    explicit TQLboCustomMessage(const TClassMetadata* aClass);

protected:
    void InitializeDefaults() override;
};

void qlboCustomMessageRegister();
