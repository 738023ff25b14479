#pragma once

// A host for the module tests: answers IQLHostServices and records what the
// plug-in libraries register through it.

#include "kvIntf.h"

#include <QImage>

struct TRegisteredVisualPlugin
{
    QString Name;
    QString ID;
    TkvRootMenu RootMenu;
    QString Caption;
    bool HasMenuBitmap;
};

struct TRegisteredList
{
    QString Name;
    QString Plural;
    TkvListType Type;
    QString PluginID;
    qint32 HelpContext;
};

class TTestListManager : public TkvInterfacedObject<IQLListManager>
{
public:
    std::vector<TRegisteredList> Lists;

    void BrowseList(const QString&, bool) override {}
    void CloneListTable(const QString&, MemTable*, bool, const QStringList&) override {}
    bool AddListMember(const QString&, const QString&, bool) override { return false; }
    TkvIntfPtr<IkvListMember> CreateNewListMember(const QString&) override { return {}; }
    void DeleteListMemberByName(const QString&, const QString&) override {}
    void EditListMemberByName(const QString&, const QString&) override {}
    void GetIDs(const QString&, QStringList&, bool) override {}
    void GetUniqueListNames(const QString&, QStringList&, bool) override {}
    void GetRegisteredListNames(QStringList&, bool, bool) override {}
    qint32 ListCount() override { return qint32(Lists.size()); }
    QString ListNameForIndex(qint32 aIndex) override { return Lists.at(size_t(aIndex)).Name; }
    TkvListType ListTypeForIndex(qint32 aIndex) override { return Lists.at(size_t(aIndex)).Type; }
    QString ListSingularNameForID(const QString&) override { return {}; }
    QString ListPluralNameForID(const QString&) override { return {}; }
    QString ListIDForListName(const QString&) override { return {}; }
    void RegisterList(const QString& AListName, const QString&, const QString& APluralName, TkvListType AListType,
                      const QString&, const QString& aPluginID, const QImage&, bool, const QString&,
                      qint32 AHelpContext) override
    {
        Lists.push_back({AListName, APluralName, AListType, aPluginID, AHelpContext});
    }
    TkvIntfPtr<IkvListMember> RetrieveItemByID(const QString&, const QString&) override { return {}; }
    TkvIntfPtr<IkvListMember> RetrieveItemByAcctLinkID(const QString&, const QString&) override { return {}; }
    TkvIntfPtr<IkvListMember> RetrieveItemByName(const QString&, const QString&) override { return {}; }
    TkvIntfPtr<IQLStoreBatch> BeginStoreBatch() override { return {}; }
};

class TTestHostServices : public TkvInterfacedObject<IQLHostServices>
{
public:
    TTestHostServices() : FListManager(new TTestListManager) {}

    std::vector<TRegisteredVisualPlugin> VisualPlugins;
    TTestListManager* ListManager() { return static_cast<TTestListManager*>(FListManager.Get()); }

    TkvIntfPtr<IQLListManager> GetListManager() override { return FListManager; }
    void GetFinDocsAsMemTableForAcctLink(MemTable*) override {}
    void LoadMemTableWithSalesTaxes(MemTable*) override {}
    TkvIntfPtr<IQLSettings> GetSettings() override { return {}; }
    TkvIntfPtr<IkvTemplateManager> GetTemplateManager() override { return {}; }
    void GetValidOneDimensionalUnitAbbreviations(QStringList&) override {}
    void GetValidOneDimensionalUnitNames(QStringList&) override {}
    void GetValidTwoDimensionalUnitAbbreviations(QStringList&) override {}
    void GetValidTwoDimensionalUnitNames(QStringList&) override {}
    void GetValidThreeDimensionalUnitAbbreviations(QStringList&) override {}
    void GetValidThreeDimensionalUnitNames(QStringList&) override {}
    void GetValidTimeUnitNames(QStringList&) override {}
    TkvIntfPtr<IkvSystemSettings> GetSystemSettings() override { return {}; }
    QString GetPluginCaption(const QString& aPluginName) override
    {
        for (const auto& p : VisualPlugins)
            if (p.Name == aPluginName)
                return p.Caption;
        return {};
    }
    std::unique_ptr<MemTable> kvCreateQuery(const QString&, const QVariantMap&) override { return {}; }
    void kvExecuteQuery(const QString&, const QVariantMap&) override {}
    void GetRegisteredPricingPluginNames(QStringList&) override {}
    void GoToURL(const QString&) override {}
    void RegisterVisualPlugin(const QString& aPluginName, const QString& aPluginID, TkvRootMenu ARootMenu,
                              const QString& AMenuCaption, const QString&, const QImage& AMenuBitmap,
                              const QImage&) override
    {
        VisualPlugins.push_back({aPluginName, aPluginID, ARootMenu, AMenuCaption, !AMenuBitmap.isNull()});
    }
    TkvIntfPtr<IkvJob> RetrieveJobById(const QString&) override { return {}; }
    TkvIntfPtr<IkvEstimate> RetrieveEstimateById(const QString&) override { return {}; }
    TPersistentObject* RetrievePluginObject(const QString&, const QString&) override { return nullptr; }
    bool DeletePluginObject(const QString&, const QString&) override { return false; }
    void ShowMeModal(IHYVisualPlugin*) override {}
    void StorePluginObject(const QString&, const QString&, TPersistentObject*) override {}
    void ShowHardNumbers(IkvHardNumbers*) override {}
    TkvUserPermissionLevel UserPermissionLevel() override { return plAdmin; }

private:
    TkvIntfPtr<IQLListManager> FListManager;
};
