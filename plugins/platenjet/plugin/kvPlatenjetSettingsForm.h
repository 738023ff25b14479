#pragma once

// The settings of the flatbed plug-in: mounting minutes, default RIP time,
// trimming difficulty, laminator speed, the default materials, printer and
// speed, media setup, and how waste is charged.

#include "kvBasePluginSettingsForm.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class TkvpboPlatenjetSettings;

class TPlatenjetSettingsForm : public TBaseVinylSettingsForm
{
    Q_OBJECT
public:
    explicit TPlatenjetSettingsForm(QWidget* aParent = nullptr);

    TkvpboPlatenjetSettings* FBSettings() const;

protected:
    void PrepareExampleItems(TkvpboPluginLineItem* aItem1, TkvpboPluginLineItem* aItem2) override;
    void SettingsShown() override;
    void RefreshSettingsControls() override;

private:
    void DefaultPrinterChanged();
    void FillSpeeds();

    QSpinBox* edDefRipTime;
    TQ2Slider* slDefTrimDifficulty;
    QLineEdit* edLaminatorSpeed;
    TkvListLookup* cbDefPrepSolution;
    TkvListLookup* cbDefAdhesionPromoter;
    TkvListLookup* cbDefPrinter;
    QComboBox* cbDefSpeed;
    TkvListLookup* cbDefInk;
    TkvListLookup* cbDefMedia;
    QSpinBox* edDefSetup;
    QComboBox* cbDefWasteMethod;
    QLabel* lblDefWasteMarkup;
    QSpinBox* edDefWasteMarkup;
    QCheckBox* cbRoundTo2;
};
