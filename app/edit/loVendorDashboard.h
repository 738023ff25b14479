#pragma once

// The vendor dashboard: the vendors on the left (active ones, or all); for
// the one chosen, its contact data, the price-list items bought from it
// (materials, liquids, parts, garments and the one-, two- and
// three-dimensional items), its purchase orders, notes and file
// attachments. It carries the vendor commands, creates purchase orders and
// new items already tied to the vendor, and edits and deletes its items.

#include "kvuiBasicDashboardForm.h"

#include "PersistentObject.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class TCompanyInformationGroup;
class TContactPages;
class IkvDocumentListPane;
class TkvMemTableModel;
class TQLboListMember;
class TQLboVendor;

class TVendorDashboard : public TBasicDashboardForm
{
    Q_OBJECT
public:
    explicit TVendorDashboard(QWidget* aParent = nullptr);
    ~TVendorDashboard() override;

    // The items query: one select per item table, joined by UNION, each
    // with its own vendor parameter (:VendorID1 to :VendorID6).
    static QString ItemsQueryText();

    TObjectRef<TQLboVendor> SelectedVendor() const;
    QString SelectedVendorName() const;
    bool LocateVendor(const QString& aName);

    QString SelectedItemID() const;
    TObjectRef<TQLboListMember> SelectedItem() const;
    int ItemCount() const;

    bool CanDeleteVendor(TQLboVendor* aVendor, QString& aMessage) const;
    bool CanDeleteItem(TQLboListMember* aItem, QString& aMessage) const;

    QTableView* VendorGrid() const { return VendorView; }
    QTableView* ItemsGrid() const { return ItemsView; }
    QTabWidget* Pages() const;
    QMenu* NewItemMenu() const { return fNewMenu; }
    // The vendor's purchase orders; null when the program has no open list.
    IkvDocumentListPane* OrderList() const { return fOrderList; }
    QWidget* OrderListPane() const { return PurchaseOrderOpenListFrame1; }

    // The commands.
    void NewVendor();
    void CopyVendor();
    void EditVendor();
    void DeleteVendor();
    void CreatePurchaseOrder();
    void ToggleStatus();
    void EditItem();
    void DeleteItem();
    // A new item of the list of that display name, tied to the vendor.
    void NewItem(const QString& aListDisplayName);
    void RefreshItems();
    void UpdateTabCaptions();
    void BuildNewItemMenu();

protected:
    void InitializeDefaults() override;
    void UpdateFormState() override;

private:
    void VendorChanged();

    TObjectRef<TQLboVendor> fVendor;

    QTableView* VendorView;
    TCompanyInformationGroup* fInformation;
    QLabel* lblAccountNumber;
    QPushButton* btnEditVendor;
    TContactPages* fPages;
    QTableView* ItemsView;
    TkvMemTableModel* fItems;
    // The open list of the vendor's orders (a plain widget when the program
    // has none).
    QWidget* PurchaseOrderOpenListFrame1;
    IkvDocumentListPane* fOrderList = nullptr;
    QMenu* fNewMenu;

    QAction* actNewVendor;
    QAction* actCopyVendor;
    QAction* actEditVendor;
    QAction* actDeleteVendor;
    QAction* actCreatePurchaseOrder;
    QAction* actEditItem;
    QAction* actCopyItem;
    QAction* actDeleteItem;
};
