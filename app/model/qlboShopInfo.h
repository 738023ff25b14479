#pragma once

// The shop's own company record: name, addresses, phones, e-mail, web site
// and contact. The system settings own it; it belongs to no list.

#include "qlboCompany.h"

class TQLboShopInfo : public TQLboCompanyIntf<TQLboCompany, IkvCompany>
{
public:
    explicit TQLboShopInfo(const TClassMetadata* aClass);
};

void qlboShopInfoRegister();
