#pragma once

// The base window of every plug-in (TkvVisualPlugin) and the adapters that
// make a plug-in window answer the contract's plug-in interfaces. A window
// class derives from TkvVisualPlugin (or a base built on it); its library
// registers the adapter around it with its controller, for example
//     AddPluginFactory<TkvPricingPluginInstance<TMyPricingForm>>("MyPlugin");
// so the window classes stay plain Qt classes and the interfaces are
// answered in one place.

#include "kvEvents.h"
#include "kvIntf.h"

#include <QWidget>

#include <memory>

class TkvVisualPlugin : public QWidget
{
    Q_OBJECT
public:
    explicit TkvVisualPlugin(QWidget* aParent = nullptr);
    ~TkvVisualPlugin() override;

    // 32 upper-case hexadecimal digits, fixed per plug-in.
    virtual QString GetPluginID() = 0;
    // Asks the close-query handler when one is set; else closing is allowed.
    virtual void CloseQuery(bool& CanClose);
    virtual bool GetAlwaysModal() { return true; }
    // Whether the window is drawn without a background of its own.
    virtual bool GetTransparent() { return true; }
    // Every event of the shared event bus, for the window's whole life.
    virtual void HandleEvent(const TkvEvent& aEvent) {}
    // Runs right after the host's services were taken over.
    virtual void HostServicesAssigned() {}
    virtual void RefreshControls() {}
    virtual void ApplyUserPermissionLevel(TkvUserPermissionLevel aLevel) {}
    virtual void EditListItem(IkvListItem* aListItem, bool aModeless) {}

    // The client size the window was designed for; host windows size
    // themselves to it, whatever size the window has since.
    qint32 DesiredClientHeight() const { return fDesiredClientHeight; }
    qint32 DesiredClientWidth() const { return fDesiredClientWidth; }
    bool Transparent() const { return fTransparent; }

    // The window's help-context number, kept as its "HelpContext" property:
    // the window that hosts it takes the number over (and follows it when
    // it changes), so F1 anywhere in the plug-in opens its page. ShowHelp
    // is what the plug-in's own Help button does.
    qint32 HelpContext() const;
    void SetHelpContext(qint32 aContext);
    void ShowHelp() const;

    // The host's services; empty until a host is assigned.
    IQLHostServices* GetHostServices() const { return fHostServices.Get(); }
    // RefreshControls, then ApplyUserPermissionLevel with the user's level.
    void ApplyHostState();

    TkvNotifyEvent GetOnClickOK() const { return fOnClickOK; }
    TkvNotifyEvent GetOnClickCancel() const { return fOnClickCancel; }
    void SetOnClickOK(const TkvNotifyEvent& aValue) { fOnClickOK = aValue; }
    void SetOnClickCancel(const TkvNotifyEvent& aValue) { fOnClickCancel = aValue; }
    // A handler that decides CloseQuery; none by default.
    std::function<void(bool& CanClose)> OnCloseQuery;

    // What the adapters forward to.
    void AssignHost(IInterface* aHost);
    IInterface* HostInterface() const { return fHost.Get(); }
    void ShowParentedIn(QWidget* aParent);

protected:
    // Records the designed client size; each window calls it once when it
    // has built itself.
    void SetDesignedClientSize(qint32 aWidth, qint32 aHeight);
    // The designed size taken from the controls: what they need at the
    // user's font, never less than aAtLeast, and the window's least size.
    void FitDesignedClientSize(const QSize& aAtLeast);
    // The same again once the controls' contents are in (look-ups filled);
    // nothing when the window never fitted its size.
    void RefitDesignedClientSize();
    // Fires the host's OK or Cancel handler when one is installed.
    void FireOK();
    void FireCancel();
    // The first show puts Tab in layout order, as in every window.
    void showEvent(QShowEvent* aEvent) override;

private:
    TkvNotifyEvent fOnClickOK;
    TkvNotifyEvent fOnClickCancel;
    std::unique_ptr<TkvEventObserver> fEventObserver;
    bool fTransparent = true;
    TkvIntfPtr<IInterface> fHost;
    TkvIntfPtr<IQLHostServices> fHostServices;
    qint32 fDesiredClientHeight = 0;
    qint32 fDesiredClientWidth = 0;
    QSize fFittedAtLeast;
    bool fConventionsApplied = false;
};

// Answers Intf (IkvVisualPlugin or one derived from it) for the window
// class TForm. The window is held by its owner, never counted.
template <class TForm, class Intf = IkvVisualPlugin>
class TkvVisualPluginInstance : public TForm, public TkvOwnedInterfaces<Intf>
{
public:
    using TForm::TForm;

    void SetHost(IInterface* aHost) override { TForm::AssignHost(aHost); }
    IInterface* GetHost() override { return TForm::HostInterface(); }
    QWidget* GetForm() override { return this; }
    void ShowParented(QWidget* aParent) override { TForm::ShowParentedIn(aParent); }
    void Hide() override { QWidget::hide(); }
    void Show() override { QWidget::show(); }
    QString GetPluginID() override { return TForm::GetPluginID(); }
    void CloseQuery(bool& CanClose) override { TForm::CloseQuery(CanClose); }
    bool GetAlwaysModal() override { return TForm::GetAlwaysModal(); }
    qint32 GetDesiredClientHeight() override { return TForm::DesiredClientHeight(); }
    qint32 GetDesiredClientWidth() override { return TForm::DesiredClientWidth(); }
    TkvNotifyEvent GetOnClickOK() override { return TForm::GetOnClickOK(); }
    TkvNotifyEvent GetOnClickCancel() override { return TForm::GetOnClickCancel(); }
    void SetOnClickOK(const TkvNotifyEvent& aValue) override { TForm::SetOnClickOK(aValue); }
    void SetOnClickCancel(const TkvNotifyEvent& aValue) override { TForm::SetOnClickCancel(aValue); }
};

// A pricing window (a TBasePricingPlugin descendant) as IkvPricingPlugin.
template <class TForm>
class TkvPricingPluginInstance final : public TkvVisualPluginInstance<TForm, IkvPricingPlugin>
{
public:
    void EditLineItem(IkvLineItem* aLineItem, bool aIsNew, const QString& aTemplateName) override
    {
        TForm::EditLineItem(aLineItem, aIsNew, aTemplateName);
    }
    void RecalculateLineItem(IkvLineItem* aLineItem) override { TForm::RecalculateLineItem(aLineItem); }
    QString GetWorkOrderDetailsXML(IkvLineItem* aLineItem) override { return TForm::GetWorkOrderDetailsXML(aLineItem); }
    QString GetJobManifestDetailsXML(IkvLineItem* aLineItem) override
    {
        return TForm::GetJobManifestDetailsXML(aLineItem);
    }
    bool GetIsNew() override { return TForm::GetIsNew(); }
    bool HasDefaultData() override { return TForm::HasDefaultData(); }
    QString GetDefaultData() override { return TForm::GetDefaultData(); }
};

// A list-member editor (a TBaseListItemEditor descendant) as
// IkvListMemberEditorPlugin.
template <class TForm>
class TkvListMemberEditorInstance final : public TkvVisualPluginInstance<TForm, IkvListMemberEditorPlugin>
{
public:
    void EditListMember(IkvListMember* aListMember) override { TForm::EditListMember(aListMember); }
    void OKButtonClicked() override { TForm::OKButtonClicked(); }
    void CancelButtonClicked() override { TForm::CancelButtonClicked(); }
    QString PluginDataObject() override { return TForm::PluginDataObject(); }
    bool ValidateListMember() override { return TForm::ValidateListMember(); }
};
