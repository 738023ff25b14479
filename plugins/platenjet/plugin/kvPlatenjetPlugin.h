/*
 * Declares a pricing window that edits one line item through its controls and shows the result of
 * its packing. The base class drives it through the protected overrides: a line is attached, its
 * values are shown, edits are written back, and the line is detached again. RefreshControls is the
 * common point where the line's state reaches the screen, and fRefreshing guards it against being
 * entered again from the changes it makes.
 */
#pragma once

// The flatbed digital printing window: one line of identical prints priced
// from its sizes, printer, ink, media, laminates and finishing, with a
// preview of the print and the layout of the prints on the media.

#include "kvBaseSubjectivesPricingPlugin.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QSpinBox;
class QStackedWidget;
class QTimer;
class TBinPackerRenderFrame;
class TInkjetPrintImageFrame;
class TRollPackerRenderFrame;
class TkvpboPlatenjetLineItem;
class TkvpboPlatenjetSettings;

class TPlatenjetPlugin : public TBaseSubjectivesPricingPlugin
{
    Q_OBJECT
public:
    explicit TPlatenjetPlugin(QWidget* aParent = nullptr);
    ~TPlatenjetPlugin() override;

    QString GetPluginID() override;
    QString GetCaption() override;
    bool HasDefaultData() override;
    QString GetDefaultData() override;
    void RefreshControls() override;

    // Both casts give null when the object is missing or of another class; test the result where
    // that can happen.
    TkvpboPlatenjetLineItem* FBItem() const;
    TkvpboPlatenjetSettings* FBSettings() const;
    // The media label's text: the sheet or roll size, or what to do.
    QString MediaSizeText();

protected:
    TkvpboPluginLineItemClass PluginLineItemClass() override;
    TBasePluginSettingsForm* CreateSettingsForm() override;
    void InitializePlugin() override;
    void ApplySettings() override;
    void RefreshFromItem() override;
    void ItemAttached() override;
    void DetachItem() override;
    bool ValidateBeforeOK() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void PrinterChanged();
    void FillPrintModes();
    void UnitsChosen(const QString& aName);
    void WasteMethodChosen(int aIndex);
    // Requires an attached line; callers set fRefreshing first.
    void RefreshWastePage();
    void PrintScreen();
    void FillLookups();

    QLineEdit* edQuantity;
    QLineEdit* edWidth;
    QLineEdit* edLength;
    QComboBox* cbUnits;
    class TkvListLookup* cbPrinter;
    QComboBox* cbPrintMode;
    TkvListLookup* cbInk;
    QCheckBox* cbDoubleSided;
    class TQ2Slider* slCoverage;
    QCheckBox* cbDoubleHit;
    QCheckBox* cbWhiteBase;
    QSpinBox* edSetup;
    QCheckBox* cbPerSheet;
    QLineEdit* edPrintMargin;
    TInkjetPrintImageFrame* PrintImage;
    TkvListLookup* cbMedia;
    QLabel* lblPrintMediaDescription;
    QLabel* lblWillNotFit;
    TkvListLookup* cbTransferTape;
    QSpinBox* edRipTime;
    TkvListLookup* cbPrepSolution;
    TkvListLookup* cbAdhesionPromoter;
    TQ2Slider* slTrimDifficulty;
    QLabel* lblTrimMin;
    TkvListLookup* cbTopLaminate;
    TkvListLookup* cbBottomLaminate;
    QLineEdit* edLaminatorSpeed;
    // Groups hidden while the media lookup is empty; the media group is left out.
    QList<QGroupBox*> fMediaGroups;
    QStackedWidget* pgRollSheet;
    QWidget* tsSheet;
    QWidget* tsRoll;
    QWidget* tsNone;
    QLabel* lblSheet;
    QLabel* lblRoll;
    QLabel* lblMatWaste;
    TBinPackerRenderFrame* SheetRenderer;
    TRollPackerRenderFrame* RollRenderer;
    QGroupBox* gbWaste;
    QComboBox* cbWasteMaterialChargeMethod;
    QSpinBox* edWasteMarkup;
    QLabel* lblWasteMarkup;
    QPushButton* btnPrintScreen;
    QPlainTextEdit* memCopyAndColors;
    QWidget* tsWaste;
    // Single-shot delay between opening the waste tab and refreshing it.
    QTimer* UpdateMWTimer;
    // True while controls are being filled from the line; RefreshControls and eventFilter then
    // leave them alone.
    bool fRefreshing = false;
};
