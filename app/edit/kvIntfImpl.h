#pragma once

// The host's side of the plug-in contract: the host services every plug-in
// reaches through its module controller, the list manager over the list
// registry and the template manager over the stored templates.
//
// Operations that open a window go through the slots of TkvHostWindows,
// which the window layer fills; an empty slot answers as a window closed
// without a choice would. What the services need of the plug-in host
// module (its visual plug-ins and its module manager) they reach through
// TkvHostModuleLink; without one there are no plug-ins.

#include "PersistentObject.h"
#include "kvIntf.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TkvModuleManager;
class TQLboListMember;
class TQLboUser;

// The windows the host services open.
struct TkvHostWindows
{
    // Opens the list browser on a list, modal or modeless. Empty: nothing opens.
    std::function<void(const QString& aListName, bool aModal)> BrowseList;
    // The "Item Not In List" question for a member name of a list; true when
    // it ended with OK (the member was added). Empty: false.
    std::function<bool(const QString& aListName, const QString& aMemberName, bool aQuickAddOK)> ItemNotInList;
    // Opens a member in its editor, modeless. Empty: nothing opens.
    std::function<void(TQLboListMember* aMember)> EditListMember;
    // Shows the "Hard Numbers" dialog modally on the figures. Empty: nothing.
    std::function<void(IkvHardNumbers* aHardNumbers)> ShowHardNumbers;
    // Shows the "Manage Templates" window modally for one plug-in. Empty: nothing.
    std::function<void(const QString& aPluginID, IkvTemplateManager* aManager)> ManageTemplates;
};

// What the host services ask of the plug-in host module.
class TkvHostModuleLink
{
public:
    virtual ~TkvHostModuleLink() = default;
    // Records a visual plug-in of a library being loaded.
    virtual void RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID, TkvRootMenu ARootMenu,
                                      const QString& AMenuCaption, const QString& ACategory,
                                      const QImage& AMenuBitmap, const QImage& aCategoryBitmap) = 0;
    // The menu caption of the registered visual plug-in; empty when none.
    virtual QString PluginCaption(const QString& aPluginName) = 0;
    // The module manager that loaded the libraries; null before loading.
    virtual TkvModuleManager* ModuleManager() = 0;
};

// The named lists of the list registry, by list name. Look-ups refresh the
// list's cache first; ids and names come in name order without regard to
// case. A list name that is not registered is an assertion failure, except
// for the caption look-ups, which answer empty.
class TIQLListManager : public TkvInterfacedObject<IQLListManager>
{
public:
    explicit TIQLListManager(std::shared_ptr<TkvHostWindows> aWindows);

    void BrowseList(const QString& AListID, bool aModal) override;
    void CloneListTable(const QString& AListID, MemTable* aTable, bool aActiveOnly, const QStringList& aIDs) override;
    bool AddListMember(const QString& AListID, const QString& AUniqueListMemberName, bool AQuickAddOK) override;
    TkvIntfPtr<IkvListMember> CreateNewListMember(const QString& AListID) override;
    void DeleteListMemberByName(const QString& AListID, const QString& AUniqueListMemberName) override;
    void EditListMemberByName(const QString& AListID, const QString& AUniqueListMemberName) override;
    void GetIDs(const QString& AListID, QStringList& aStrings, bool aWithNames) override;
    void GetUniqueListNames(const QString& AListID, QStringList& aStrings, bool aWithIDs) override;
    void GetRegisteredListNames(QStringList& aStrings, bool APluralNames, bool AItemsOnly) override;
    qint32 ListCount() override;
    QString ListNameForIndex(qint32 aIndex) override;
    TkvListType ListTypeForIndex(qint32 aIndex) override;
    QString ListSingularNameForID(const QString& AListID) override;
    QString ListPluralNameForID(const QString& AListID) override;
    QString ListIDForListName(const QString& AListName) override;
    void RegisterList(const QString& AListName, const QString& ASingularName, const QString& APluralName,
                      TkvListType AListType, const QString& ACategory, const QString& aPluginID, const QImage& AGlyph,
                      bool AShowInItemsMenu, const QString& AEditorPluginName, qint32 AHelpContext) override;
    TkvIntfPtr<IkvListMember> RetrieveItemByID(const QString& AListID, const QString& aListMemberID) override;
    TkvIntfPtr<IkvListMember> RetrieveItemByAcctLinkID(const QString& AListID, const QString& aAcctLinkID) override;
    TkvIntfPtr<IkvListMember> RetrieveItemByName(const QString& AListID,
                                                 const QString& AUniqueListMemberName) override;
    TkvIntfPtr<IQLStoreBatch> BeginStoreBatch() override;

private:
    TObjectRef<TQLboListMember> RetrieveMemberOrFail(const QString& AListID, const QString& AUniqueListMemberName);

    std::shared_ptr<TkvHostWindows> FWindows;
};

// The line-item templates of each plug-in, one record per plug-in ID and name.
class TIkvTemplateManager : public TkvInterfacedObject<IkvTemplateManager>
{
public:
    explicit TIkvTemplateManager(std::shared_ptr<TkvHostWindows> aWindows);

    // Asks before it replaces a template stored before, unless aQuiet; false
    // when the user declined.
    bool SaveTemplate(const QString& aPluginID, const QString& aTemplateName, const QString& aTemplateData,
                      bool aQuiet) override;
    void LoadTemplate(const QString& aPluginID, const QString& aTemplateName, QString& aTemplateData) override;
    // The template must exist, and no other template of the plug-in may
    // have the new name; sends 1002.
    void RenameTemplate(const QString& aPluginID, const QString& aTemplateName, const QString& aNewName) override;
    // Nothing when there is none; else sends 1007.
    void DeleteTemplate(const QString& aPluginID, const QString& aTemplateName) override;
    // Sorted without regard to case.
    void GetTemplateNames(const QString& aPluginID, QStringList& aStrings) override;
    void ManageTemplates(const QString& aPluginID) override;

private:
    std::shared_ptr<TkvHostWindows> FWindows;
};

class TIQLHostServices : public TkvInterfacedObject<IQLHostServices>
{
public:
    // The logged-in user, null when nobody is logged in.
    using TLoggedInUserSource = std::function<TQLboUser*()>;

    explicit TIQLHostServices(TkvHostModuleLink* aHostModule = nullptr);
    ~TIQLHostServices() override;

    // The windows the services open; the window layer fills the slots.
    TkvHostWindows& Windows() { return *FWindows; }
    void SetHostModule(TkvHostModuleLink* aHostModule) { FHostModule = aHostModule; }
    // Where the permission level is read from: the session manager's
    // logged-in user unless another source is set.
    void SetLoggedInUserSource(TLoggedInUserSource aSource) { FLoggedInUser = std::move(aSource); }

    TkvIntfPtr<IQLListManager> GetListManager() override { return FListManager; }
    void GetFinDocsAsMemTableForAcctLink(MemTable* AkbmMemTablePointer) override;
    void LoadMemTableWithSalesTaxes(MemTable* AkbmMemTablePointer) override;
    TkvIntfPtr<IQLSettings> GetSettings() override;
    TkvIntfPtr<IkvTemplateManager> GetTemplateManager() override { return FTemplateManager; }
    void GetValidOneDimensionalUnitAbbreviations(QStringList& aStrings) override;
    void GetValidOneDimensionalUnitNames(QStringList& aStrings) override;
    void GetValidTwoDimensionalUnitAbbreviations(QStringList& aStrings) override;
    void GetValidTwoDimensionalUnitNames(QStringList& aStrings) override;
    void GetValidThreeDimensionalUnitAbbreviations(QStringList& aStrings) override;
    void GetValidThreeDimensionalUnitNames(QStringList& aStrings) override;
    // Always "Hours", "Minutes", "Seconds".
    void GetValidTimeUnitNames(QStringList& aStrings) override;
    TkvIntfPtr<IkvSystemSettings> GetSystemSettings() override;
    QString GetPluginCaption(const QString& aPluginName) override;
    std::unique_ptr<MemTable> kvCreateQuery(const QString& ASQL, const QVariantMap& AParams) override;
    void kvExecuteQuery(const QString& ASQL, const QVariantMap& AParams) override;
    void GetRegisteredPricingPluginNames(QStringList& aStrings) override;
    void GoToURL(const QString& aUrl) override;
    void RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID, TkvRootMenu ARootMenu,
                              const QString& AMenuCaption, const QString& ACategory, const QImage& AMenuBitmap,
                              const QImage& aCategoryBitmap) override;
    TkvIntfPtr<IkvJob> RetrieveJobById(const QString& aId) override;
    TkvIntfPtr<IkvEstimate> RetrieveEstimateById(const QString& aId) override;
    TPersistentObject* RetrievePluginObject(const QString& aPluginID, const QString& aUniqueID) override;
    bool DeletePluginObject(const QString& aPluginID, const QString& aUniqueID) override;
    void ShowMeModal(IHYVisualPlugin* aPlugin) override;
    void StorePluginObject(const QString& aPluginID, const QString& aUniqueID,
                           TPersistentObject* aPluginObject) override;
    void ShowHardNumbers(IkvHardNumbers* aHardNumbers) override;
    // The logged-in user's level; the lowest when nobody is logged in.
    TkvUserPermissionLevel UserPermissionLevel() override;

private:
    std::shared_ptr<TkvHostWindows> FWindows;
    TkvIntfPtr<IQLListManager> FListManager;
    TkvIntfPtr<IkvTemplateManager> FTemplateManager;
    TkvHostModuleLink* FHostModule;
    TLoggedInUserSource FLoggedInUser;
};
