#pragma once

// The windows a visual plug-in is shown in. TPluginHostForm creates the
// plug-in by name, sizes itself to the plug-in's wish, shows the plug-in's
// window inside its own main panel and opens modally or as a child window.
// TPricingPluginHostForm hands a pricing plug-in one line item to edit,
// learns from the plug-in's OK and Cancel how the edit ended, puts an
// existing line back as it was whenever the edit ends without OK (Cancel,
// Escape, the window's close box): its values and its parts, the same
// objects with the same Ids, and offers the plug-in's default data the
// first time it is used.
//
// The host window's help is the plug-in's: it takes over the plug-in
// window's help-context number and follows it as the plug-in changes it
// (a wizard page by page), so F1 anywhere in the plug-in opens its page.
//
// A host window serves one plug-in and one edit, and frees itself when it
// closes. The plug-in's window is taken off the host window before that,
// and the plug-in is released to the module manager.

#include "PersistentObject.h"
#include "kvIntf.h"
#include "kvuiBasicChildForm.h"

#include <memory>

class TQLboLineItem;
class TkvObjectSnapshot;
struct TkvPluginDescriptor;

class TPluginHostForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TPluginHostForm(QWidget* aParent = nullptr);
    ~TPluginHostForm() override;

    // CreatePlugin, PreparePlugin, ShowPlugin.
    virtual void Go(const QString& aPluginName);

    IkvVisualPlugin* Plugin() const { return fPlugin.Get(); }
    const TkvPluginDescriptor* PluginDescriptor() const { return fPluginDescriptor; }

protected:
    // Between creating and showing the plug-in; nothing here.
    virtual void PreparePlugin() {}
    // Releases the current plug-in and creates the named one.
    void CreatePlugin(const QString& aName);
    // Sizes the window, shows the plug-in inside it, and opens modally
    // (returning when the window closed) or as a child window.
    void ShowPlugin();
    // Takes the plug-in off the window and lets go of it.
    void ReleasePlugin();

    QString GetFormCaption() override;
    // Each plug-in's window keeps its own size and place.
    QString FormStateSubject() const override;
    bool CloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

    TkvIntfPtr<IkvVisualPlugin> fPlugin;
    const TkvPluginDescriptor* fPluginDescriptor = nullptr;
};

class TPricingPluginHostForm : public TPluginHostForm
{
    Q_OBJECT
public:
    explicit TPricingPluginHostForm(QWidget* aParent = nullptr);
    ~TPricingPluginHostForm() override;

    // A new line item priced by the named plug-in; null when the user did
    // not end with OK. The window frees itself.
    TObjectRef<TQLboLineItem> GoNew(const QString& aPluginName, const QString& aSalesTaxID,
                                    const QString& aTemplateName);
    // Edits an existing line item in the plug-in named by its PluginName;
    // true when the user ended with OK. Cancel leaves the line as it was.
    // The window frees itself.
    bool GoEdit(TQLboLineItem* aLineItem);

    IkvPricingPlugin* PricingPlugin() const;
    // The first use of a plug-in in a database: offers, imports and marks
    // its default data once.
    void ImportPluginDefaultData();

protected:
    void PreparePlugin() override;

private:
    void HookPlugin();
    void PluginOKClicked();
    void PluginCancelClicked();

    TObjectRef<TQLboLineItem> fLineItem;
    // The existing line as it was before the edit; none for a new line.
    std::unique_ptr<TkvObjectSnapshot> fRollbackLineItem;
    bool fOKButtonWasClicked = false;
};
