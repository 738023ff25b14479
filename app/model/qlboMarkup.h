#pragma once

// The markup of a material: a percentage of its cost (100 % doubles it).

#include "qlboObject.h"

class TQLboMarkup : public TQLboObject
{
public:
    explicit TQLboMarkup(const TClassMetadata* aClass);

    virtual double GetPercentage() const;
    virtual void SetPercentage(double aValue);
    // 1 + Percentage / 100; writing f sets Percentage to (f - 1) x 100.
    double Factor() const;
    void SetFactor(double aValue);

protected:
    void AfterCreate() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    void InitializeDefaults() override;

private:
    TAttribute* const fPercentage;
};

void qlboMarkupRegister();
