#pragma once

// The pricing window the pricing plug-ins share: the plug-in's own page
// ("Plugin"), the "Upcharges" page, and on the right the five subjective
// sliders, the description, the design and production times, the price
// each and total, the sales tax and the quantity discount.

#include "kvBasePricingPlugin.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;
class TQ2Slider;
class TSalesTaxFrame;
class TkvListLookup;

class TBaseSubjectivesPricingPlugin : public TBasePricingPlugin
{
    Q_OBJECT
public:
    static constexpr int cDesignedWidth = 772;
    static constexpr int cDesignedHeight = 573;

    explicit TBaseSubjectivesPricingPlugin(QWidget* aParent = nullptr);
    ~TBaseSubjectivesPricingPlugin() override;

    void RefreshControls() override;
    void ApplyUserPermissionLevel(TkvUserPermissionLevel aLevel) override;

    // "Add": the chosen upcharge of the host's list applied to the item.
    void AddUpcharge();
    // "X" of a row, after the question.
    void DeleteUpcharge(int aRow);
    // "Design", "Production" or "Flat Amount"; the value with its unit.
    static QString UpchargeTypeText(TkvUpchargeType aType);
    static QString UpchargeValueText(TkvUpchargeType aType, double aValue);

    TQ2Slider* ArtworkSlider() const { return slArtworkComplexity; }
    TQ2Slider* DifficultySlider() const { return slGeneralDifficulty; }
    TQ2Slider* WorkloadSlider() const { return slShopWorkload; }
    TQ2Slider* MarketSlider() const { return slMarketLevel; }
    TQ2Slider* MarginSlider() const { return slMargin; }

protected:
    void InitializePlugin() override;
    void ApplySettings() override;
    void ItemAttached() override;
    void DetachItem() override;
    void AfterShow() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

    // The plug-in's own page, where it puts its controls.
    QWidget* PluginPage() const { return tsPlugin; }
    QTabWidget* PageControl() const { return fPageControl; }
    // The memo of the job's copy and colours in aParent, bound to the item.
    QPlainTextEdit* NewCopyAndColors(QWidget* aParent);
    // The same memo on a page of its own at aIndex, its tab captioned aTab.
    QPlainTextEdit* AddCopyAndColorsPage(int aIndex, const QString& aTab);

    QLabel* lblSFPrice;
    QLabel* lblTotal;
    QLineEdit* edEach;
    QLineEdit* edTotal;
    QCheckBox* cbAuto;
    QPlainTextEdit* edDescription;
    QCheckBox* cbOverridden;
    QCheckBox* cbQuantityDiscount;
    QCheckBox* cbRoundTo2;
    TSalesTaxFrame* SalesTaxFrame;
    TkvListLookup* cbUpchargeList;
    QPushButton* btnAddUpcharge;
    QTableWidget* grdUpcharges;

private:
    void RefreshUpcharges();
    void UpchargeEdited(int aRow, int aColumn);

    QTabWidget* fPageControl;
    QWidget* tsPlugin;
    QWidget* tsCommonTasks;
    QWidget* RightHandPanel;
    TQ2Slider* slArtworkComplexity;
    TQ2Slider* slGeneralDifficulty;
    TQ2Slider* slShopWorkload;
    TQ2Slider* slMarketLevel;
    TQ2Slider* slMargin;
    QGroupBox* gbTimes;
    QLabel* lblDesignTime;
    QLabel* lblProductionTime;
    QFrame* frDesignTime;
    QFrame* frProductionTime;
    bool fRefreshingUpcharges = false;
};
