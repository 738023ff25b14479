#pragma once

// The vehicle-wrap pricing window: a vehicle chosen from the shop's list,
// how much of each of its surfaces is wrapped (with or without windows),
// the pre-production and production materials, printer and speed, and the
// job's difficulty, priced as the user goes.

#include "kvBaseSubjectivesPricingPlugin.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TkvQuantityBox;
class TQ2Slider;
class TkvListLookup;
class TkvpboAutofoilLineItem;
class TkvpboAutofoilSettings;

class TAutofoilPlugin : public TBaseSubjectivesPricingPlugin
{
    Q_OBJECT
public:
    explicit TAutofoilPlugin(QWidget* aParent = nullptr);
    ~TAutofoilPlugin() override;

    QString GetPluginID() override;
    QString GetCaption() override;
    bool HasDefaultData() override;
    QString GetDefaultData() override;
    void RefreshControls() override;

    TkvpboAutofoilLineItem* VWItem() const;
    TkvpboAutofoilSettings* VWSettings() const;
    // Every coverage to aPercent; "Full" also covers the three windows.
    void SetAllCoverages(int aPercent);

protected:
    TkvpboPluginLineItemClass PluginLineItemClass() override;
    TBasePluginSettingsForm* CreateSettingsForm() override;
    void InitializePlugin() override;
    void ApplySettings() override;
    void BeforeAttachItem() override;
    void AfterAttachItem() override;
    void ItemAttached() override;
    void DetachItem() override;
    bool ValidateBeforeOK() override;

private:
    void VehicleChanged();
    void PrinterChanged();
    void FillPrintModes();
    void DifficultyChosen();
    void CleaningUnitsChosen(int aIndex);
    QList<TkvListLookup*> Lookups() const;

    bool fItemBeingAttachedToExposer = false;
    bool fRefreshing = false;

    QGroupBox* gbVehicle;
    TkvListLookup* cbVehicle;
    TkvQuantityBox* edQuan1;
    QLabel* lblProblem;
    QList<QWidget*> fDifficultyControls;
    QComboBox* cbCompoundCurves;
    QComboBox* cbCorrugation;
    QComboBox* cbRivets;
    QGroupBox* gbPanels;
    TQ2Slider* DSSlider;
    TQ2Slider* PSSlider;
    TQ2Slider* RearSlider;
    TQ2Slider* HoodSlider;
    TQ2Slider* RoofSlider;
    QCheckBox* cbDSWindows;
    QCheckBox* cbPSWindows;
    QCheckBox* cbRearWindows;
    QGroupBox* gbPreProduction;
    TkvListLookup* cbPrepSolution;
    TkvListLookup* cbLiquidAdhesive;
    QLineEdit* edCleaningTime;
    QComboBox* cbCleaningTimeUnits;
    QGroupBox* gbProduction;
    TkvListLookup* cbPrinters;
    QComboBox* cbPrintMode;
    TkvListLookup* cbInks;
    TkvListLookup* cbPanelMedia;
    TkvListLookup* cbWindowMedia;
    TkvListLookup* cbPanelLaminate;
    TkvListLookup* cbWindowLaminate;
    TkvListLookup* cbTransferTape;
    QLineEdit* edLaminatorSpeed;
    QPlainTextEdit* memCopyAndColors;
};
