#pragma once

// The test plug-in's line item: its materials are two amounts and its
// minutes are added to the settings' base minutes.

#include "kvPluginModel.h"

#include <functional>

class TTestLineItem : public TkvpboPluginLineItem
{
    KV_PBO_CURRENCY(MatCost)
    KV_PBO_CURRENCY(MatTotal)
    KV_PBO_FLOAT(DesignMinutes)
    KV_PBO_FLOAT(ProductionMinutes)

public:
    explicit TTestLineItem(const TClassMetadata* aClass) : TkvpboPluginLineItem(aClass) {}

    // Runs when the quantity is read, when set.
    std::function<void(double&)> QuantityCorrection;
    // Changes the description from inside the calculation, when set.
    QString DescriptionDuringCalc;
    int Calculations = 0;

    void Calc_Materials(Currency& aCost, Currency& aTotal) override
    {
        ++Calculations;
        aCost = MatCost();
        aTotal = MatTotal();
        if (!DescriptionDuringCalc.isEmpty())
            SetDescription(DescriptionDuringCalc);
    }
    double Calc_DesignTimeMinutes() override { return TkvpboPluginLineItem::Calc_DesignTimeMinutes() + DesignMinutes(); }
    double Calc_TotalProductionMinutes() override
    {
        return TkvpboPluginLineItem::Calc_TotalProductionMinutes() + ProductionMinutes();
    }
    QString GetAutoDescriptionText() override { return QStringLiteral("%1 signs").arg(Quantity()); }
    void InternalSetQuantity(double& aQuantity) override
    {
        if (QuantityCorrection)
            QuantityCorrection(aQuantity);
    }
    // The settings class the line names.
    QString SettingsClass = QStringLiteral("TTestPluginSettings");
    TkvpboPluginSettingsClass PluginSettingsClass() const override { return SettingsClass; }
};

// A line that also charges the cost of its media, a wrapper held as a part.
class TTestMediaLine : public TTestLineItem
{
public:
    explicit TTestMediaLine(const TClassMetadata* aClass) : TTestLineItem(aClass) {}

    TkvpboTwoDimensionalItem* Media() const
    {
        return dynamic_cast<TkvpboTwoDimensionalItem*>(fMediaAttr->ValueObject());
    }
    void Calc_Materials(Currency& aCost, Currency& aTotal) override
    {
        TTestLineItem::Calc_Materials(aCost, aTotal);
        if (!Media()->ListMemberID().isEmpty()) {
            aCost += Media()->Cost();
            aTotal += Media()->Cost();
        }
    }

private:
    TAttribute* const fMediaAttr = Attr("Media");
};

class TTestVinyl : public TkvpboVinyl
{
    KV_PBO_STRING(Finish)

public:
    explicit TTestVinyl(const TClassMetadata* aClass) : TkvpboVinyl(aClass) {}
};

// Adds the test classes to the live model and registers their C++ classes.
void RegisterTestClasses();

