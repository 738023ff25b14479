#pragma once

// The base of the plug-ins that edit a list member's extra data on the
// "Additional Details" page of the host's member editor. It keeps the host
// member and the plug-in's wrapper of it (whose XML the host stores in the
// member's PluginDataObject on OK); descendants show the wrapper.

#include "kvPlugin.h"
#include "kvPluginModel.h"

class TBaseListItemEditor : public TkvVisualPlugin
{
    Q_OBJECT
public:
    static constexpr int cDesignedWidth = 294;
    static constexpr int cDesignedHeight = 242;

    explicit TBaseListItemEditor(QWidget* aParent = nullptr);

    bool GetTransparent() override { return true; }

    // ---- the editor contract
    void EditListMember(IkvListMember* aListMember);
    virtual void OKButtonClicked() {}
    virtual void CancelButtonClicked() {}
    // The wrapper as XML.
    QString PluginDataObject();
    virtual bool ValidateListMember() { return true; }

    TkvpboListMember* PluginListMember() const { return fPluginListMember.Get(); }
    IkvListMember* ListMember() const { return fListMember.Get(); }

protected:
    virtual TkvpboListMemberClass ListMemberClass() = 0;
    virtual void AfterEditListMember() {}

private:
    TkvIntfPtr<IkvListMember> fListMember;
    TObjectRef<TkvpboListMember> fPluginListMember;
};
