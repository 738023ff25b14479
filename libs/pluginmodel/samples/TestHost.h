/*
 * Answers the host interfaces from plain maps and public fields, so that a test can arrange data,
 * run plug-in code and inspect the outcome. A THostScope creates the host and publishes it in
 * HostServices; the list manager and the settings reached from there are the same object. Members
 * added with AddMember are found at once, those from CreateNewListMember after StoreMe, which goes
 * through Data.Host to Stored and is logged in StoreLog. Many calls with no state behind them do
 * nothing or return fixed values.
 */
#pragma once

// An in-memory host for the plug-in business objects: the plug-in object
// store keyed by plug-in ID and unique ID, named lists of members (labour
// rates, quantity discounts, sales taxes, two-dimensional items, plain
// members), the settings store and the system settings. It answers the
// real contract interfaces; it is a test fixture, not a product component.

#include "kvIntf.h"

#include <QMap>
#include <QPair>

#include <functional>

// Declared ahead because TTestMemberData points to the host, while the host in turn holds the
// members.
class TTestHost;

// What every test member keeps.
struct TTestMemberData
{
    QString ID;
    QString ListID;
    QString AcctLinkID;
    QString Description;
    QString PluginDataObject;
    QString UniqueListName;
    bool Active = true;
    bool Locked = false;
    // A plain pointer, since the host's Lists already hold the member and a counted one would
    // close a cycle. Null makes StoreMe do nothing.
    TTestHost* Host = nullptr;
};

// Intfs must supply IkvListMember, because StoreMe passes this object to Stored as one. The
// setters work straight on Data, so a change made through the interface shows there at once,
// stored or not.
template <class... Intfs>
class TTestMember : public TkvInterfacedObject<Intfs...>
{
public:
    TTestMemberData Data;

    QString GetID() override { return Data.ID; }
    void SetID(const QString& aValue) override { Data.ID = aValue; }
    void StoreMe() override;
    QString InstantClassName() override { return QStringLiteral("TTestMember"); }
    QString GetAcctLinkID() override { return Data.AcctLinkID; }
    bool GetActive() override { return Data.Active; }
    QDateTime GetCreatedDateTime() override { return {}; }
    QString GetDescription() override { return Data.Description; }
    QString GetListID() override { return Data.ListID; }
    bool GetLocked() override { return Data.Locked; }
    QDateTime GetModifiedDateTime() override { return {}; }
    QString GetPluginDataObject() override { return Data.PluginDataObject; }
    QString GetUniqueListName() override { return Data.UniqueListName; }
    void SetAcctLinkID(const QString& aValue) override { Data.AcctLinkID = aValue; }
    void SetActive(bool aValue) override { Data.Active = aValue; }
    void SetDescription(const QString& aValue) override { Data.Description = aValue; }
    void SetListID(const QString& aValue) override { Data.ListID = aValue; }
    void SetLocked(bool aValue) override { Data.Locked = aValue; }
    void SetPluginDataObject(const QString& aValue) override { Data.PluginDataObject = aValue; }
    void SetUniqueListName(const QString& aValue) override { Data.UniqueListName = aValue; }
};

// Used for list IDs that have no class of their own in CreateNewListMember.
class TTestCustomMember : public TTestMember<IkvCustom>
{
};

class TTestLaborRate : public TTestMember<IkvLaborRate>
{
public:
    // The one stored amount: base rate, minute rate and hourly rate are all answered from it.
    Currency PerMinute;
    Currency GetBaseRate() override { return PerMinute; }
    TQLBaseRateInterval Interval = briMinute;
    TQLBaseRateInterval GetBaseRateInterval() override { return Interval; }
    // False even for the design rate; AddLaborRates tells the two rates apart by member ID.
    bool GetIsDesignRate() override { return false; }
    // Derived on each call: 0.50 a minute gives 30.00 an hour.
    Currency GetRatePerHour() override { return PerMinute * qint64(60); }
    Currency GetRatePerMinute() override { return PerMinute; }
    void SetBaseRate(Currency aValue) override { PerMinute = aValue; }
    void SetBaseRateInterval(TQLBaseRateInterval aValue) override { Interval = aValue; }
    void SetIsDesignRate(bool) override {}
};

class TTestQuantityDiscount : public TTestMember<IkvQuantityDiscount>
{
public:
    // PerStep, Max and Pieces are returned as set, with no check or calculation; a caller has to
    // work out the discount from them.
    double PerStep = 0;
    double Max = 0;
    qint32 Pieces = 0;
    double DiscountPercentForQuantity(double) override { return -1; } // never asked
    double GetDiscountPerNumPieces() override { return PerStep; }
    double GetMaxDiscount() override { return Max; }
    qint32 GetNumPieces() override { return Pieces; }
    void SetDiscountPerNumPieces(double aValue) override { PerStep = aValue; }
    void SetMaxDiscount(double aValue) override { Max = aValue; }
    void SetNumPieces(qint32 aValue) override { Pieces = aValue; }
};

class TTestSalesTax : public TTestMember<IkvSalesTax>
{
public:
    // The only stored figure. The factor is derived from it: 8.25 percent reads as 0.0825, and
    // writing a factor of 0.5 stores 50.
    double Percent = 0;
    double GetFactor() override { return Percent / 100; }
    double GetPercentage() override { return Percent; }
    qint32 GetSalesTaxCount() override { return 0; }
    TkvIntfPtr<IkvSalesTax> _GetSalesTaxes(qint32) override { return {}; }
    TQLboSalesTaxType GetTaxType() override { return stRate; }
    void SetFactor(double aValue) override { Percent = aValue * 100; }
    void SetPercentage(double aValue) override { Percent = aValue; }
    void SetTaxType(TQLboSalesTaxType) override {}
};

class TTestMeasure : public TkvInterfacedObject<IkvMeasure>
{
public:
    double Value = 0;
    // The unit in which Value is counted; a new measure is 0 inches.
    TQLUnit Unit = euInches;
    bool GetAllowEnglish() override { return true; }
    bool GetAllowMetric() override { return true; }
    TQLUnit GetUnitType() override { return Unit; }
    TkvUnits GetValidUnits() override { return {}; }
    double GetValue() override { return Value; }
    // Converts on each call and leaves Value and Unit as they are.
    double ValueAsUnit(TQLUnit aUnit) override;
    void SetAllowEnglish(bool) override {}
    void SetAllowMetric(bool) override {}
    // Relabels without converting: a Value of 12 stays 12 in the new unit.
    void SetUnitType(TQLUnit aValue) override { Unit = aValue; }
    void SetValue(double aValue) override { Value = aValue; }
    void GetUnitNames(QStringList&) override {}
    void GetUnitAbbreviations(QStringList&) override {}
    void SetMeasurement(double aValue, TQLUnit aUnit) override
    {
        Value = aValue;
        Unit = aUnit;
    }
};

class TTestTwoDimItem : public TTestMember<IkvTwoDimensionalItem>
{
public:
    // Creates both measures, so GetWidth_ and GetHeight_ have an object to return even before a
    // test sets a size.
    TTestTwoDimItem();
    TkvIntfPtr<TTestMeasure> Width;
    TkvIntfPtr<TTestMeasure> Height;
    Currency TotalValue;
    Currency CostValue;

    Currency GetTotal() override { return TotalValue; }
    qint32 GetCXItemID() override { return 0; }
    void SetTotal(Currency aValue) override { TotalValue = aValue; }
    void SetCXItemID(qint32) override {}
    Currency GetCost() override { return CostValue; }
    QString GetPartNumber() override { return {}; }
    qint32 GetMarkupPercentage() override { return 0; }
    void SetCost(Currency aValue) override { CostValue = aValue; }
    void SetPartNumber(const QString&) override {}
    TkvUnits ValidUnits() override { return {}; }
    // Zero whatever CostValue holds; prices per unit are not worked out from the size.
    double CostPer(TQLUnit) override { return 0; }
    bool GetAutoEnterSize() override { return false; }
    void SetAutoEnterSize(bool) override {}
    double TotalPer(TQLUnit) override { return 0; }
    // Hands out the item's own measure, not a copy: a change made through the result changes the
    // item.
    TkvIntfPtr<IkvMeasure> GetHeight_() override { return Height.Get(); }
    TkvIntfPtr<IkvMeasure> GetWidth_() override { return Width.Get(); }
};

class TTestSystemSettings : public TkvInterfacedObject<IkvSystemSettings>
{
public:
    double ProfitLaborPercentage = 0;
    // Where StoreMe is logged, when set.
    QStringList* StoreLog = nullptr;
    QString GetID() override { return QStringLiteral("qSystem - System Settings"); }
    void SetID(const QString&) override {}
    void StoreMe() override
    {
        if (StoreLog)
            StoreLog->append(GetID());
    }
    QString InstantClassName() override { return QStringLiteral("TQLboSystemSettings"); }
    bool GetCheckedOut() override { return false; }
    qint32 GetDefaultUnits() override { return 0; }
    QString GetDefSalesTaxID() override { return QStringLiteral("Default Sales Tax"); }
    double GetProfitLaborPercentage() override { return ProfitLaborPercentage; }
    void SetProfitLaborPercentage(double aValue) override { ProfitLaborPercentage = aValue; }
};

class TTestHost : public TkvInterfacedObject<IQLHostServices, IQLListManager, IQLSettings>
{
public:
    TTestHost();

    // ---- what the tests arrange and inspect
    // Adds a stored member to a list and returns it.
    template <class T>
    T* AddMember(const QString& aListID, const QString& aID)
    {
        // The returned pointer is borrowed: Lists keeps the member, and adding the same ID again
        // replaces it there. Neither StoreLog nor CreatedMembers changes, so arranging data does
        // not disturb what a test counts.
        auto* member = new T;
        member->Data.ID = aID;
        member->Data.ListID = aListID;
        member->Data.Host = this;
        Lists[aListID][aID] = TkvIntfPtr<IkvListMember>(member);
        return member;
    }
    // The built-in design and production rates, per minute.
    void AddLaborRates(Currency aDesignPerMinute, Currency aProductionPerMinute);
    TTestQuantityDiscount* AddQuantityDiscount(const QString& aID, double aPerStep, qint32 aPieces, double aMax);
    void Stored(IkvListMember* aMember);

    // Keyed by list ID, then member ID, with live objects: a change to a retrieved member is
    // visible to the next caller even without StoreMe.
    QMap<QString, QMap<QString, TkvIntfPtr<IkvListMember>>> Lists;
    // Keyed by plug-in ID and unique ID, with XML text as the value, so an entry is a snapshot as
    // of its last StorePluginObject.
    QMap<QPair<QString, QString>, QString> PluginObjects;
    QMap<QString, QString> Settings;
    TkvIntfPtr<TTestSystemSettings> SystemSettings;
    // What UserPermissionLevel answers; a test changes it to run code as another kind of user.
    TkvUserPermissionLevel PermissionLevel = plAdmin;
    // The visual plug-ins registered, with their menus.
    QMap<QString, TkvRootMenu> RegisteredPlugins;
    // The Ids of the members and settings stored, in order.
    QStringList StoreLog;
    // Counts calls that find nothing too, so a test can see whether a caller asks again or keeps
    // its result.
    int RetrievePluginObjectCalls = 0;
    int RetrieveItemCalls = 0;
    int CreatedMembers = 0;

    // ---- IQLHostServices
    TkvIntfPtr<IQLListManager> GetListManager() override { return static_cast<IQLListManager*>(this); }
    void GetFinDocsAsMemTableForAcctLink(MemTable*) override {}
    void LoadMemTableWithSalesTaxes(MemTable*) override {}
    TkvIntfPtr<IQLSettings> GetSettings() override { return static_cast<IQLSettings*>(this); }
    TkvIntfPtr<IkvTemplateManager> GetTemplateManager() override { return {}; }
    void GetValidOneDimensionalUnitAbbreviations(QStringList&) override {}
    void GetValidOneDimensionalUnitNames(QStringList&) override {}
    void GetValidTwoDimensionalUnitAbbreviations(QStringList&) override {}
    void GetValidTwoDimensionalUnitNames(QStringList&) override {}
    void GetValidThreeDimensionalUnitAbbreviations(QStringList&) override {}
    void GetValidThreeDimensionalUnitNames(QStringList&) override {}
    void GetValidTimeUnitNames(QStringList&) override {}
    TkvIntfPtr<IkvSystemSettings> GetSystemSettings() override { return SystemSettings.Get(); }
    QString GetPluginCaption(const QString&) override { return {}; }
    std::unique_ptr<MemTable> kvCreateQuery(const QString&, const QVariantMap&) override { return {}; }
    void kvExecuteQuery(const QString&, const QVariantMap&) override {}
    void GetRegisteredPricingPluginNames(QStringList&) override {}
    void GoToURL(const QString&) override {}
    void RegisterVisualPlugin(const QString& aPluginName, const QString&, TkvRootMenu aRootMenu, const QString&,
                              const QString&, const QImage&, const QImage&) override
    {
        // A second registration under the same name replaces the menu of the first.
        RegisteredPlugins[aPluginName] = aRootMenu;
    }
    TkvIntfPtr<IkvJob> RetrieveJobById(const QString&) override { return {}; }
    TkvIntfPtr<IkvEstimate> RetrieveEstimateById(const QString&) override { return {}; }
    TPersistentObject* RetrievePluginObject(const QString& aPluginID, const QString& aUniqueID) override;
    bool DeletePluginObject(const QString& aPluginID, const QString& aUniqueID) override;
    void ShowMeModal(IHYVisualPlugin*) override {}
    void StorePluginObject(const QString& aPluginID, const QString& aUniqueID,
                           TPersistentObject* aPluginObject) override;
    void ShowHardNumbers(IkvHardNumbers*) override {}
    TkvUserPermissionLevel UserPermissionLevel() override { return PermissionLevel; }

    // ---- IQLListManager
    void BrowseList(const QString&, bool) override {}
    void CloneListTable(const QString&, MemTable*, bool, const QStringList&) override {}
    bool AddListMember(const QString&, const QString&, bool) override { return false; }
    TkvIntfPtr<IkvListMember> CreateNewListMember(const QString& AListID) override;
    void DeleteListMemberByName(const QString&, const QString&) override {}
    void EditListMemberByName(const QString&, const QString&) override {}
    void GetIDs(const QString&, QStringList&, bool) override {}
    void GetUniqueListNames(const QString&, QStringList&, bool) override {}
    void GetRegisteredListNames(QStringList&, bool, bool) override {}
    // AddMember and Stored create a list on first use and so raise this count, while
    // RetrieveItemByID on an unknown list does not.
    qint32 ListCount() override { return qint32(Lists.size()); }
    QString ListNameForIndex(qint32) override { return {}; }
    TkvListType ListTypeForIndex(qint32) override { return ltUnknown; }
    QString ListSingularNameForID(const QString&) override { return {}; }
    QString ListPluralNameForID(const QString&) override { return {}; }
    // Names and IDs of lists are the same text here, so a name comes back as its own ID, whether
    // or not the list exists.
    QString ListIDForListName(const QString& AListName) override { return AListName; }
    void RegisterList(const QString&, const QString&, const QString&, TkvListType, const QString&, const QString&,
                      const QImage&, bool, const QString&, qint32) override
    {
    }
    TkvIntfPtr<IkvListMember> RetrieveItemByID(const QString& AListID, const QString& aListMemberID) override;
    // Empty even when a member has this link; in this host members are found by ID alone.
    TkvIntfPtr<IkvListMember> RetrieveItemByAcctLinkID(const QString&, const QString&) override { return {}; }
    TkvIntfPtr<IkvListMember> RetrieveItemByName(const QString&, const QString&) override { return {}; }
    // Callers get no batch and have to cope with an empty pointer; a member's StoreMe takes effect
    // at once.
    TkvIntfPtr<IQLStoreBatch> BeginStoreBatch() override { return {}; }

    // ---- IQLSettings
    void AddSetting(const QString& aName, const QString& aValue) override { Settings[aName] = aValue; }
    QString GetSettingValue(const QString& aName, const QString& aDefault) override
    {
        // An empty value that was stored is returned as such; aDefault stands in only for a
        // missing name.
        return Settings.value(aName, aDefault);
    }
    bool SettingExists(const QString& aName) override { return Settings.contains(aName); }
    void UpdateSetting(const QString& aName, const QString& aValue) override { Settings[aName] = aValue; }
};

// Defined down here because the body uses TTestHost, which must be complete at this point.
template <class... Intfs>
void TTestMember<Intfs...>::StoreMe()
{
    // Members get their host in AddMember and CreateNewListMember; one built by hand has none
    // until a test sets it.
    if (Data.Host)
        Data.Host->Stored(this);
}

// Installs a fresh host as HostServices for the life of the object.
class THostScope
{
public:
    THostScope();
    ~THostScope();
    TTestHost& operator*() const { return *fHost; }
    TTestHost* operator->() const { return fHost.Get(); }

private:
    // Held as the concrete class, so that a test can reach the maps and counters that the
    // interfaces do not show.
    TkvIntfPtr<TTestHost> fHost;
};
