#pragma once

// The settings of the vehicle-wrap plug-in: the default printer, mode and
// ink, the default media and laminates for panels and windows, the ink
// usage curve, waste, laminator speed and the pre-production defaults,
// with a wagon and a pickup priced as examples.

#include "kvBasePluginSettingsForm.h"

class QComboBox;
class QLineEdit;
class TkvpboAutofoilSettings;

class TAutofoilSettings : public TBaseVinylSettingsForm
{
    Q_OBJECT
public:
    explicit TAutofoilSettings(QWidget* aParent = nullptr);

    TkvpboAutofoilSettings* VWSettings() const;

protected:
    void PrepareExampleItems(TkvpboPluginLineItem* aItem1, TkvpboPluginLineItem* aItem2) override;
    void SettingsShown() override;

private:
    void DefaultPrinterChanged();
    void FillSpeeds();

    TkvListLookup* cbDefPrinter;
    QComboBox* cbDefPrintMode;
    TkvListLookup* cbDefInk;
    TkvListLookup* cbDefPanelMedia;
    TkvListLookup* cbDefPanelLaminate;
    TkvListLookup* cbDefWindowMedia;
    TkvListLookup* cbDefWindowLaminate;
    QLineEdit* edBaseInk;
    QLineEdit* edAddlInk;
    QLineEdit* edMediaWaste;
    QLineEdit* edLaminateWaste;
    QLineEdit* edLaminatorSpeed;
    TkvListLookup* cbDefPrepSolution;
    TkvListLookup* cbDefLiquidAdhesive;
    QLineEdit* edDefCleaningTime;
    QComboBox* cbCleaningTimeUnits;
    QCheckBox* cbRoundTo2;
};
