#pragma once

// The stored objects of the QuickBooks link: which QuickBooks item stands for
// which list member, pricing plug-in, discount and sales tax (the ordered
// map set, with one "Default Association" for everything else), and how
// exported transactions are numbered. All are embedded classes that live as
// XML in the host's plug-in object store.

#include "ClassMetadata.h"
#include "kvPluginObject.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The wizards' plug-in IDs.
inline const QString ConfigureLedgerbridgePluginID = QStringLiteral("8622A6FF786D4F2C9F6C3D63A0FD39AE");
inline const QString LedgerbridgeCustomerImportPluginID = QStringLiteral("951FF25A646A4DAFBF68F821953C6DBE");
inline const QString ExportTransactionsToQBPluginID = QStringLiteral("9CE1AE45CBBE4E5C806C85C37798CF40");

// Where the host keeps the link's objects: the maps under a plug-in ID of
// their own, the settings under the configuration wizard's ID.
inline const QString QBItemMapsPluginID = QStringLiteral("B6C3FB4B10294A718675B9640B855FDA");
inline const QString QBItemMapsUniqueID = QStringLiteral("QBItemMaps");
inline const QString QBSettingsUniqueID = QStringLiteral("25F908251EAA42BA8C8C3ACE74D34746");

// The ListName (and, for the default, the QuillaryItemID) of the system maps.
inline const QString QBDefaultAssociation = QStringLiteral("Default Association");
inline const QString QBPricingPlugins = QStringLiteral("Pricing Plugins");

class TkvpboQBItemMap : public TkvpboPluginObject
{
    // The QuickBooks item's list ID; empty for "[Use Default]".
    KV_PBO_STRING(AcctLinkID)
    // The plural display name of the member's list, "Pricing Plugins" or
    // "Default Association".
    KV_PBO_STRING(ListName)
    // The member's ID, the pricing plug-in's name or "Default Association".
    KV_PBO_STRING(QuillaryItemID)

public:
    explicit TkvpboQBItemMap(const TClassMetadata* aClass);
    // A new map, not yet in any set.
    static TObjectRef<TkvpboQBItemMap> New(const QString& aQuillaryItemID, const QString& aListName,
                                           const QString& aAcctLinkID = QString());
};

class TkvpboQBItemMaps : public TkvpboPluginObject
{
public:
    explicit TkvpboQBItemMaps(const TClassMetadata* aClass);
    // A new empty set whose Id is "QBItemMaps".
    static TObjectRef<TkvpboQBItemMaps> New();

    int AddItemMap(TkvpboQBItemMap* aItemMap);
    void InsertItemMap(int aIndex, TkvpboQBItemMap* aItemMap);
    void DeleteItemMap(int aIndex);
    int RemoveItemMap(TkvpboQBItemMap* aItemMap);
    int IndexOfItemMap(const TkvpboQBItemMap* aItemMap) const;
    void ClearItemMaps();
    TkvpboQBItemMap* ItemMaps(int aIndex) const;
    void SetItemMaps(int aIndex, TkvpboQBItemMap* aItemMap);
    int ItemMapCount() const;

    // The first map (lowest index) whose QuillaryItemID is exactly aID.
    TkvpboQBItemMap* FindItemMap(const QString& aID) const;
    // The first map of that list whose QuillaryItemID is exactly aID: the
    // map of a sales tax or a discount.
    TkvpboQBItemMap* FindItemMap(const QString& aListName, const QString& aID) const;
    // The first "Default Association" map.
    TkvpboQBItemMap* DefaultMap() const;

    // The QuickBooks item of a document line. The first member map whose
    // member the line's plug-in data names decides; a map of such a member
    // without an item of its own ("[Use Default]") falls through to the map
    // of the line's pricing plug-in, and one without an item to the default
    // association. aSystemListNames are the display names of the lists whose
    // maps are no member maps (the sales taxes and the discounts); empty
    // when no map gives an item.
    QString ItemIDForLine(const QString& aPluginData, const QString& aPluginName,
                          const QStringList& aSystemListNames) const;

private:
    TAttribute* const fItemMapsAttr = Attr("ItemMaps");
};

class TkvpboQBSettings : public TkvpboPluginObject
{
    // Send the program's document number to QuickBooks.
    KV_PBO_BOOLEAN(UseOwnNumbering)
    // Put before that number; at most 5 characters.
    KV_PBO_STRING(NumberingPrefix)

public:
    static constexpr int PrefixSize = 5;
    explicit TkvpboQBSettings(const TClassMetadata* aClass);
    static TObjectRef<TkvpboQBSettings> New();

protected:
    void InitializeDefaults() override;
};

QByteArray LedgerbridgeModelXML();
// The class factories by class name.
QList<QPair<QString, TObjectFactory>> LedgerbridgeClassFactories();
// Registers the factories and merges the model into the live model (for
// tests; in the program the controller hands both to the host).
void LedgerbridgeModelRegister();
