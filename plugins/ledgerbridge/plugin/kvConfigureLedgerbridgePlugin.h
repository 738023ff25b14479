#pragma once

// The configuration wizard of the QuickBooks link: after the connection
// test, the user associates the shop's mappable list members (those of the
// lists whose ID holds "AcctLink") with QuickBooks items, chooses the item
// of the default association and of each pricing plug-in, discount and
// sales tax, and how exported transactions are numbered. Closing stores the
// maps and the settings only when the default association has an item.

#include "kvBaseQBWizardForm.h"
#include "kvHelpContextIDs.h"
#include "kvLedgerbridgeModel.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QTreeView;
class TkvObjectBinding;
class TkvpboQBItemMap;

class TConfigureLedgerbridgePlugin : public TBaseQBWizardForm
{
    Q_OBJECT
public:
    explicit TConfigureLedgerbridgePlugin(QWidget* aParent = nullptr);
    ~TConfigureLedgerbridgePlugin() override;

    QString GetPluginID() override { return ConfigureLedgerbridgePluginID; }
    qint32 WizardHelpContext() const override { return kvHelpContextIDs::HC_ACCOUNTING_CONFIGURE; }
    void UpdateWizardButtons() override;
    bool CanGoNext() override;
    void CloseQuery(bool& CanClose) override;

    TkvpboQBSettings* Settings() const { return fQBSettings.Get(); }

    // One mappable list member.
    struct TMemberRow
    {
        QString UniqueListName;
        QString ListName;
        QString QuillaryID;
    };

protected:
    void FirstShown() override;
    void NextBtnClick() override;

private:
    QWidget* BuildItemMapPage();
    QWidget* BuildSettingsPage();
    void RetrieveQBItems();
    void PopulateAvailableQuillaryItemsMemoryTable();
    // Both grids from the maps; member maps whose member is gone are
    // dropped first.
    void RefreshGrids();
    void RefreshMembers();
    void RefreshAssociations();
    // The text of the "Quillary Item" column for a map.
    QString QuillaryItemText(const TkvpboQBItemMap* aMap) const;
    QString QBItemName(const QString& aListID) const;
    // The map of the association row that has the focus; nil for none or a
    // group row.
    TkvpboQBItemMap* FocusedMap() const;
    void AddMaps();
    void DeleteMap();
    void UseForAll();
    void AssociationEdited(const QModelIndex& aIndex);
    void ShowPrefixPanel();

    TObjectRef<TkvpboQBSettings> fQBSettings;
    TkvObjectBinding* fBinding = nullptr;
    QList<TMemberRow> fMembers;
    QList<TkvQBItemChoice> fQBItems;
    // Set once this wizard loaded the maps.
    bool fMapsLoaded = false;
    bool fRefreshing = false;

    QWidget* tsItemMap = nullptr;
    QWidget* tsAddlSettings = nullptr;
    QTreeView* grdMembers = nullptr;
    QTreeView* grdAssociations = nullptr;
    QStandardItemModel* fMemberModel = nullptr;
    QStandardItemModel* fAssociationModel = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* btnDelMap = nullptr;
    QMenu* pmAssociations = nullptr;
    QAction* actUseForAll = nullptr;
    QCheckBox* cbUseOwnNumbering = nullptr;
    QWidget* pnlPrefix = nullptr;
    QLineEdit* edPrefix = nullptr;
};
