/*
 * Wraps a host list member in an object of the class the descendant names, then calls the
 * descendant's hook once both are held.
 */
#include "kvBaseListItemEditor.h"

#include "kvObjectXML.h"

TBaseListItemEditor::TBaseListItemEditor(QWidget* aParent)
    : TkvVisualPlugin(aParent)
{
    setObjectName(QStringLiteral("BaseListItemEditor"));
    SetDesignedClientSize(cDesignedWidth, cDesignedHeight);
}

void TBaseListItemEditor::EditListMember(IkvListMember* aListMember)
{
    fListMember = aListMember;
    fPluginListMember =
        kvObjectAs<TkvpboListMember>(TPersistentObject::Create(ListMemberClass()), "list member wrapper");
    fPluginListMember->SetListMember(aListMember);
    AfterEditListMember();
}

QString TBaseListItemEditor::PluginDataObject()
{
    // Empty until EditListMember has made a wrapper.
    return fPluginListMember ? kvInstantObjectToXML(fPluginListMember.Get()) : QString();
}
