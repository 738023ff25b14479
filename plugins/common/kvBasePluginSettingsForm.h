#pragma once

// The settings dialog of a pricing plug-in: the market level set against
// two example prices, the base design and production minutes, the default
// quantity discount and sales tax, and the sorting of drop-down lists. It
// edits the live settings object; whether the edits are kept is the
// caller's decision on the dialog's result ("Save Settings" is 1, "Cancel"
// 2, and Cancel puts the settings back as they were).

#include "kvPluginModel.h"
#include "kvuiBasicChildForm.h"

class QFormLayout;
class QGridLayout;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QCheckBox;
class QVBoxLayout;
class TQ2Slider;
class TSalesTaxFrame;
class TkvListLookup;
class TkvObjectBinding;

class TBasePluginSettingsForm : public TBasicChildForm
{
    Q_OBJECT
public:
    static constexpr int cDesignedWidth = 641;
    static constexpr int cDesignedHeight = 461;

    explicit TBasePluginSettingsForm(QWidget* aParent = nullptr);
    ~TBasePluginSettingsForm() override;

    // Shows the dialog modally on the settings; its modal result.
    int GoModal(const QString& aPluginName, TkvpboPluginSettings* aSettingsObject,
                const TkvpboPluginLineItemClass& aPluginLineItemClass, IQLHostServices* aHostServices);
    using TBasicChildForm::GoModal;
    // Everything GoModal does before it shows the dialog (the gallery and
    // tests show it themselves).
    void Prepare(const QString& aPluginName, TkvpboPluginSettings* aSettingsObject,
                 const TkvpboPluginLineItemClass& aPluginLineItemClass, IQLHostServices* aHostServices);

    TkvpboPluginSettings* SettingsObject() const { return fSettings.Get(); }
    TkvpboPluginLineItem* MarketLevelItem1() const { return fMarketLevelItem1.Get(); }
    TkvpboPluginLineItem* MarketLevelItem2() const { return fMarketLevelItem2.Get(); }
    IQLHostServices* HostServices() const { return fHostServices.Get(); }
    bool FormInitializing() const { return FInitializing; }

    // The example price at a market level.
    virtual Currency ExamplePriceAtLevel1(TkvpboPluginLineItem* aItem, int aLevel);
    virtual Currency ExamplePriceAtLevel2(TkvpboPluginLineItem* aItem, int aLevel);
    // Reprices both examples into their labels.
    void RefreshExamplePrices();

protected:
    // Each plug-in fills its two example items.
    virtual void PrepareExampleItems(TkvpboPluginLineItem* aItem1, TkvpboPluginLineItem* aItem2) {}
    virtual void RefreshSettingsControls() {}
    virtual void ApplySettingsPermissionLevel(TkvUserPermissionLevel aLevel) {}
    // Runs when the dialog is shown, after the base's preparation.
    virtual void SettingsShown() {}
    // Where descendants add their groups: the right-hand column.
    QVBoxLayout* ColumnLayout() const { return fColumn; }
    QVBoxLayout* LeftColumnLayout() const { return fLeftColumn; }
    // A further column on the right.
    QVBoxLayout* AddColumn();
    TkvObjectBinding* Exposer() const { return fExposer; }
    QLabel* lblExample1;
    QLabel* lblExample2;
    TQ2Slider* Slider1;
    TQ2Slider* Slider2;
    QLabel* mlbl1;
    QLabel* mlbl2;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    QSpinBox* edDesignTime;
    QSpinBox* edProductionTime;
    TkvListLookup* cbQuantityDiscount;
    QCheckBox* cbApplyQD;
    TSalesTaxFrame* SalesTaxFrame;
    QCheckBox* cbSortByCategory;
    QLabel* lblCaption;

    void done(int aResult) override;
    void AfterShow() override;
    // A setting changed since the dialog was shown, or an edit waits.
    bool HoldsChanges() override;

private:
    void Shown();

    TObjectRef<TkvpboPluginSettings> fSettings;
    TObjectRef<TkvpboPluginLineItem> fMarketLevelItem1;
    TObjectRef<TkvpboPluginLineItem> fMarketLevelItem2;
    TkvIntfPtr<IQLHostServices> fHostServices;
    TkvObjectBinding* fExposer;
    QVBoxLayout* fLeftColumn;
    QVBoxLayout* fColumn;
    QHBoxLayout* fColumns;
    bool FInitializing = false;
    // The value stamp of the program when the dialog was shown.
    quint64 fShownStamp = 0;
};

// The settings dialog of plug-ins that apply vinyl or prints: adds the
// production minutes of a 4 ft x 8 ft sign and the default transfer tape.
class TBaseVinylSettingsForm : public TBasePluginSettingsForm
{
    Q_OBJECT
public:
    explicit TBaseVinylSettingsForm(QWidget* aParent = nullptr);

protected:
    void SettingsShown() override;
    QGroupBox* VinylGroup() const { return fVinylGroup; }
    QLabel* VinylText() const { return fVinylText; }
    QFormLayout* VinylTimes() const { return fVinylTimes; }
    // The group as prints use it: "Inkjet Print Mounting Time" explained
    // by aExplanation, with only the applying and masking minutes.
    void ShowInkjetPrintMounting(const QString& aExplanation);
    QSpinBox* edCut;
    QSpinBox* edWeed;
    QSpinBox* edApply;
    QSpinBox* edMask;
    TkvListLookup* cbTransferTape;

private:
    QGroupBox* fVinylGroup;
    QLabel* fVinylText;
    QFormLayout* fVinylTimes;
};
