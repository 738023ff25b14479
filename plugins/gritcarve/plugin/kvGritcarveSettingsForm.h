#pragma once

// The settings of the sandblasted-sign plug-in: the minutes to mask and
// blast a 4 ft x 8 ft sign, to size and leaf a capital M, the default
// paints, leaf, size and mask, and the bases' groups.

#include "kvBasePluginSettingsForm.h"

class QDoubleSpinBox;
class TkvpboGritcarveSettings;

class TGritcarveSettingsForm : public TBaseVinylSettingsForm
{
    Q_OBJECT
public:
    explicit TGritcarveSettingsForm(QWidget* aParent = nullptr);

    TkvpboGritcarveSettings* SBSettings() const;

protected:
    void PrepareExampleItems(TkvpboPluginLineItem* aItem1, TkvpboPluginLineItem* aItem2) override;
    void SettingsShown() override;

private:
    QSpinBox* edBlasting;
    QDoubleSpinBox* edSizeAndLeaf;
    TkvListLookup* cbDefPrimer;
    TkvListLookup* cbDefDecorativePaint;
    TkvListLookup* cbDefBackgroundPaint;
    TkvListLookup* cbDefLeaf;
    TkvListLookup* cbDefSize;
    TkvListLookup* cbDefMask;
    QCheckBox* cbRoundTo2;
};
