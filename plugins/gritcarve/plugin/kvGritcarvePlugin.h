#pragma once

// The sandblasted-sign window: one line of identical signs priced from the
// substrate and its size, the mask and transfer tape, the preparation time,
// the primer, background and decorative paints with their coats and detail,
// and the leaf with its size over a share of the face, with a preview of
// the sign and its leafed share.

#include "kvBaseSubjectivesPricingPlugin.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class TkvQuantityBox;
class TSBSignsImageFrame;
class TkvpboGritcarveLineItem;
class TkvpboGritcarveSettings;

class TGritcarvePlugin : public TBaseSubjectivesPricingPlugin
{
    Q_OBJECT
public:
    explicit TGritcarvePlugin(QWidget* aParent = nullptr);
    ~TGritcarvePlugin() override;

    QString GetPluginID() override;
    QString GetCaption() override;
    bool HasDefaultData() override;
    QString GetDefaultData() override;
    void RefreshControls() override;

    TkvpboGritcarveLineItem* SBItem() const;
    TkvpboGritcarveSettings* SBSettings() const;
    TSBSignsImageFrame* Preview() const { return SBSignsImageFrame; }
    // Why the line cannot be priced as shown; empty when it can.
    QString PriceProblem() const;

protected:
    TkvpboPluginLineItemClass PluginLineItemClass() override;
    TBasePluginSettingsForm* CreateSettingsForm() override;
    void InitializePlugin() override;
    void ApplySettings() override;
    void RefreshFromItem() override;
    void ItemAttached() override;
    void DetachItem() override;
    bool ValidateBeforeOK() override;

private:
    QList<TkvListLookup*> Lookups() const;
    void FillUnitCombos();
    void SubstrateChanged();
    void UnitsChosen(const QString& aName);
    void PrepTimeUnitsChosen(const QString& aName);
    void DetailLevelChosen(int aIndex);
    void RefreshPreview();
    void RefreshProblem();

    TkvListLookup* cbSubstrate;
    TkvQuantityBox* edQuantity;
    QSpinBox* edSides;
    QDoubleSpinBox* edWidth;
    QDoubleSpinBox* edHeight;
    QComboBox* cbUnits;
    TSBSignsImageFrame* SBSignsImageFrame;
    TkvListLookup* cbTransferTape;
    TkvListLookup* cbSandblastMask;
    QDoubleSpinBox* edPrepTime;
    QComboBox* cbPrepTimeUnits;
    TkvListLookup* cbPrimer;
    QLabel* lblPrimerCoats;
    QSpinBox* edPrimerCoats;
    TkvListLookup* cbBGPaint;
    QLabel* lblBGCoats;
    QSpinBox* edBGCoats;
    TkvListLookup* cbDecorativePaint;
    QLabel* lblDecorativeCoats;
    QSpinBox* edDecorativeCoats;
    QLabel* lblDetailLevel;
    QComboBox* cbDetailLevel;
    TkvListLookup* cbLeaf;
    TQ2Slider* slCoverage;
    QLabel* lblSize;
    TkvListLookup* cbSize;
    QPlainTextEdit* memCopyAndColors;
    QLabel* lblProblem;
};
