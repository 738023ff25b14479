#pragma once

// The window every pricing plug-in derives from. It turns the host's line
// item into the plug-in's own line item, lets the user edit that item (which
// prices itself on every change) and writes the result back into the host's
// item on OK. The same machinery re-prices a stored line without showing
// the window and describes it for the work order and the job manifest. It
// also keeps the plug-in's settings, asks once whether to configure them,
// and keeps the line-item templates.

#include "kvPlugin.h"
#include "kvPluginModel.h"

#include <QStringList>

class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TBasePluginSettingsForm;
class TkvListLookup;
class TkvObjectBinding;
class MemTable;

class TBasePricingPlugin : public TkvVisualPlugin
{
    Q_OBJECT
public:
    // Designed client size of the bare window.
    static constexpr int cDesignedWidth = 526;
    static constexpr int cDesignedHeight = 351;

    explicit TBasePricingPlugin(QWidget* aParent = nullptr);
    ~TBasePricingPlugin() override;

    bool GetAlwaysModal() override { return true; }
    bool GetTransparent() override { return false; }

    // ---- the pricing contract
    void EditLineItem(IkvLineItem* aLineItem, bool aIsNew, const QString& aTemplateName);
    void RecalculateLineItem(IkvLineItem* aLineItem);
    QString GetWorkOrderDetailsXML(IkvLineItem* aLineItem);
    QString GetJobManifestDetailsXML(IkvLineItem* aLineItem);
    bool GetIsNew() const { return FIsNew; }
    virtual bool HasDefaultData() { return false; }
    virtual QString GetDefaultData() { return QString(); }

    TkvpboPluginLineItem* PluginItem() const { return fPluginItem.Get(); }
    TkvpboPluginSettings* Settings() const { return fPluginItem ? fPluginItem->Settings() : nullptr; }
    bool Initializing() const { return FInitializing; }
    bool IsNewItem() const { return FIsNewItem; }
    bool CurrentlyLoadingTemplate() const { return FCurrentlyLoadingTemplate; }
    TkvObjectBinding* Exposer() const { return fExposer; }

    void ShowHardNumbers();
    void StoreSettings();
    // The configuration: the settings dialog, and on OK the settings stored
    // and applied to the open item.
    void Configure();
    // Loads the named template into the item (keeping its ID and tax).
    void LoadTemplate(const QString& aName);
    void SaveAsTemplate();
    void ManageTemplates();
    void RefreshTemplatesMenu();
    const QStringList& TemplateNames() const { return fTemplateNames; }
    QMenu* TemplatesMenu() const { return pmTemplates; }
    // The OK and Cancel buttons' work.
    void ClickOK();
    void ClickCancel();

    // The caption from GetCaption.
    virtual QString GetCaption() { return QStringLiteral("Override GetCaption"); }

signals:
    // The plug-in item changed and was priced again.
    void ItemRecalculated();

protected:
    // ---- hooks, in the order the host's edit runs them
    virtual void InitializePlugin();
    virtual void BeforeAttachItem() {}
    virtual void AfterAttachItem() { ItemAttached(); }
    virtual void ItemAttached() {}
    // Loads what the exposer does not show from the item.
    virtual void RefreshFromItem() {}
    virtual void DetachItem();
    virtual void DeferredInitialize() {}
    virtual void AfterShow() {}
    virtual void BeginTemplateLoad() { FCurrentlyLoadingTemplate = true; }
    virtual void EndTemplateLoad() { FCurrentlyLoadingTemplate = false; }
    virtual TkvpboPluginLineItemClass PluginLineItemClass() = 0;
    // A new settings dialog of the plug-in.
    virtual TBasePluginSettingsForm* CreateSettingsForm() = 0;
    virtual void ApplySettings();
    virtual void AssignIncomingLineItemValuesToPluginItem();
    virtual void ItemAttributeChanged();
    // Whether OK may write the item back; a plug-in shows why not.
    virtual bool ValidateBeforeOK() { return true; }
    void ClearMemTable(MemTable& aTable);
    // A look-up listing its members by category, names and categories shown.
    void SetupLookupComboBox(TkvListLookup* aLookup);
    // SetupLookupComboBox for each of aLookups when the settings ask for the
    // lists by category.
    void SetupLookupsWhenSortedByCategory(std::initializer_list<TkvListLookup*> aLookups);

    void AssignPluginItemValuesToLineItem();
    // The incoming host item.
    IkvLineItem* IncomingLineItem() const { return fIncomingLineItem.Get(); }
    bool FirstApplicationOfSettings() const { return FFirstApplicationOfSettings; }

    // Where descendants put their controls, between the caption panel and
    // the buttons.
    QVBoxLayout* ClientLayout() const { return fClientLayout; }
    QLabel* CaptionLabel() const { return lblCaption; }

    void showEvent(QShowEvent* aEvent) override;
    void hideEvent(QHideEvent* aEvent) override;
    // Escape is Cancel, once the changes made in the window may go.
    void keyPressEvent(QKeyEvent* aEvent) override;
    // The user changed the item since the window set it up, or an edit
    // waits.
    bool HoldsChanges() const;

private:
    void RegisterPluginList();
    void AskForInitialConfiguration();
    void ClearTemplatesMenu();
    void AddTemplateMenuItem(const QString& aName, int aPosition);
    void BindItem();
    void WatchItem();
    void LogItem(const QString& aTitle);

    bool FCurrentlyLoadingTemplate = false;
    bool FFirstApplicationOfSettings = false;
    TkvIntfPtr<IkvLineItem> fIncomingLineItem;
    bool FInitializing = true;
    bool FIsNew = false;
    bool FIsNewItem = false;
    QStringList fTemplateNames;
    TObjectRef<TkvpboPluginLineItem> fPluginItem;
    int fItemObserver = 0;
    // The program's value stamp once the item was set up and priced.
    quint64 fSetUpStamp = 0;

    QLabel* lblIcon;
    QLabel* lblCaption;
    QToolButton* btnTemplates;
    QMenu* pmTemplates;
    QToolButton* btnConfigure;
    QPushButton* btnXML;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    QVBoxLayout* fClientLayout;
    TkvObjectBinding* fExposer;
    QTimer* Timer;
    QTimer* AfterShowTimer;
};
