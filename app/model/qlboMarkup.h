#pragma once

// The markup of a material: a percentage of its cost (100 % doubles it).

#include "qlboObject.h"

class TQLboMarkup : public TQLboObject
{
public:
    explicit TQLboMarkup(const TClassMetadata* aClass);

    virtual double GetPercentage() const;
    // A percentage whose whole part is beyond the 32-bit whole numbers (or
    // no number) raises ERangeError and changes nothing.
    virtual void SetPercentage(double aValue);
    // The percentage truncated to a whole number; one beyond the range
    // (written to the attribute directly) raises ERangeError.
    qint32 WholePercentage() const;
    // 1 + Percentage / 100; writing f sets Percentage to (f - 1) x 100.
    double Factor() const;
    void SetFactor(double aValue);

protected:
    void AfterCreate() override;
    void Validate() override;
    void AttributeChanged(TAttribute* aAttribute) override;
    void InitializeDefaults() override;

private:
    TAttribute* const fPercentage;
};

void qlboMarkupRegister();
