#pragma once

// A part: a retail item sold as it is bought.

#include "qlboMaterialItem.h"

class TQLboPartItem : public TQLboMaterialItemIntf<TQLboMaterialItem, IkvPartItem>
{
public:
    explicit TQLboPartItem(const TClassMetadata* aClass);

protected:
    void InitializeDefaults() override;
};

void qlboPartItemRegister();
