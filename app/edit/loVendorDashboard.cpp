/*
 * Shows the vendors in a grid and, for the selected one, its company details, the items bought
 * from it, its purchase orders, notes and attachments. A change of selection runs VendorChanged,
 * which stores the vendor in fVendor and refills everything that depends on it. The items grid is
 * filled by a query over six item tables, and the item commands load the real object from the ID
 * and class held in the current row. Commands that may alter the items fill that grid again
 * afterwards. UpdateFormState enables the commands from fVendor and the current item row.
 */
#include "loVendorDashboard.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "QLEditFormFactoryIntf.h"
#include "kvHelpContextIDs.h"
#include "kvListMemberRules.h"
#include "kvLists.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiFormConventions.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiMemTableModel.h"
#include "kvuiModalResult.h"
#include "kvuiPanes.h"
#include "kvuiSortFilterProxyModel.h"
#include "loCompanyInformationGroup.h"
#include "loContactPages.h"
#include "qlboErrors.h"
#include "qlboItem.h"
#include "qlboPurchaseOrder.h"
#include "qlboVendor.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Despite its name this is also the ID column of the items grid, where SelectedItem and
// SelectedItemID look it up.
const QString cVendorIdField = QStringLiteral("ID");
const QString cVendors = QStringLiteral("Vendors");
const QString cItems = QStringLiteral("Items");
const QString cPurchaseOrders = QStringLiteral("Purchase Orders");
const QString cVendorNotes = QStringLiteral("Vendor Notes");
// Stands for the category of lists that have none, so that they can share one map with the named
// categories in BuildNewItemMenu.
const QString cRoot = QStringLiteral("!Root");

} // namespace

// Builds one SELECT per item table and joins them with UNION. Each gets its own numbered
// parameter: PartItems asks for :VendorID1, ThreeDimensionalItems for :VendorID6. RefreshItems
// binds exactly these six names and reads the columns by position, so a table added here or a
// change of column order has to be followed there.
QString TVendorDashboard::ItemsQueryText()
{
    // Table names unquoted, as everywhere, so that both engines find them.
    const char* const tables[] = {"PartItems",           "LiquidItems",         "Garment",
                                  "OneDimensionalItems", "TwoDimensionalItems", "ThreeDimensionalItems"};
    QStringList selects;
    int n = 0;
    for (const char* table : tables)
        selects << QStringLiteral("SELECT Id,Class,VendorID,UniqueListName,ListID,Cost,PartNumber FROM %1\n"
                                  "WHERE VendorID=:VendorID%2")
                       .arg(QString::fromLatin1(table))
                       .arg(++n);
    return selects.join(QStringLiteral("\nUNION\n"));
}

TVendorDashboard::TVendorDashboard(QWidget* aParent)
    : TBasicDashboardForm(aParent)
{
    setWindowTitle(tr("Vendor Dashboard"));
    TitleLabel()->setText(tr("Vendor Dashboard"));
    SetHelpContext(kvHelpContextIDs::HC_VENDOR);
    // Opens whole inside the main window's workspace on a small laptop's
    // screen; its grids scroll.
    setMinimumSize(860, 500);

    // The actions are created before the panes, buttons and menus below, which take them as
    // pointers.
    actNewVendor = AddCommand(QStringLiteral("actNewVendor"), tr("New Vendor..."), [this] { NewVendor(); },
                              QKeySequence(tr("Ctrl+N")));
    actCopyVendor = AddCommand(QStringLiteral("actCopyVendor"), tr("Copy Vendor..."), [this] { CopyVendor(); });
    actEditVendor = AddCommand(QStringLiteral("actEditVendor"), tr("Edit Vendor..."), [this] { EditVendor(); },
                               QKeySequence(tr("Ctrl+E")));
    actDeleteVendor = AddCommand(QStringLiteral("actDeleteVendor"), tr("Delete Vendor..."), [this] { DeleteVendor(); },
                                 QKeySequence(tr("Ctrl+D")));
    actCreatePurchaseOrder = AddCommand(QStringLiteral("actCreatePurchaseOrder"), tr("Create Purchase Order..."),
                                        [this] { CreatePurchaseOrder(); });
    AddStatusCommands([this] { ToggleStatus(); });
    actEditItem = AddCommand(QStringLiteral("actEditItem"), tr("Edit Selected Item..."), [this] { EditItem(); });
    actCopyItem = AddCommand(QStringLiteral("actCopyItem"), tr("Copy Selected Item..."), [this] {
        // The grid is filled again whatever CopyMember did, so a cancelled copy costs a query but
        // a finished one shows at once.
        if (auto item = SelectedItem()) {
            kvListMemberRules::CopyMember(item.Get());
            RefreshItems();
        }
    });
    actDeleteItem = AddCommand(QStringLiteral("actDeleteItem"), tr("Delete Selected Item..."), [this] { DeleteItem(); });

    QWidget* right = BuildMemberPanes(cVendors, QStringLiteral("VendorView"),
                                      {actNewVendor, actCopyVendor, actEditVendor, actDeleteVendor,
                                       actCreatePurchaseOrder, actMarkActive, actShowInactive},
                                      [this] { EditVendor(); });
    VendorView = MemberGrid();

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    fInformation = new TCompanyInformationGroup(tr("Vendor Information"), tr("Reports For This Vendor:"), false, right);
    fInformation->setObjectName(QStringLiteral("grpVendorInformation"));
    lblAccountNumber = fInformation->AddValue("lblAccountNumber", tr("Account #:"));
    btnEditVendor = fInformation->AddEditButton("btnEditVendor", tr("Edit Vendor..."), actEditVendor);
    // The vendor is fetched inside the lambda, when the link asks for it, so the report follows
    // the selection instead of the vendor present at construction.
    fInformation->AddReportLink(ReportLink(fInformation, "lnkMaterialsByVendor", cMaterialsByVendorCaption,
                                           cMaterialsByVendorCaption,
                                           [this] { return TObjectRef<TPersistentObject>(SelectedVendor()); }));
    rightLayout->addWidget(fInformation);

    fPages = new TContactPages(right);
    auto* items = new QWidget(fPages);
    auto* itemsLayout = new QVBoxLayout(items);
    itemsLayout->setContentsMargins(2, 2, 2, 2);
    auto* itemsBar = new QToolBar(items);
    itemsBar->setObjectName(QStringLiteral("ItemsToolBar"));
    auto* itemsMenu = new QMenu(tr("Items"), this);
    itemsMenu->setObjectName(QStringLiteral("ItemsMenu"));
    fNewMenu = itemsMenu->addMenu(tr("New"));
    fNewMenu->setObjectName(QStringLiteral("NewItemMenu"));
    for (QAction* a : {actEditItem, actCopyItem, actDeleteItem})
        itemsMenu->addAction(a);
    UpdateStateOn(itemsMenu);
    auto* itemsButton = new QToolButton(itemsBar);
    itemsButton->setObjectName(QStringLiteral("ItemsButton"));
    itemsButton->setText(tr("Items"));
    itemsButton->setMenu(itemsMenu);
    itemsButton->setPopupMode(QToolButton::InstantPopup);
    itemsBar->addWidget(itemsButton);
    itemsLayout->addWidget(itemsBar);
    ItemsView = ReadOnlyGrid(items, "ItemsView");
    ItemsView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ItemsView, &QTableView::customContextMenuRequested, this,
            kvGuarded([this, itemsMenu](const QPoint& aPos) {
                itemsMenu->popup(ItemsView->viewport()->mapToGlobal(aPos));
            }));
    connect(ItemsView, &QTableView::doubleClicked, this, kvGuarded([this] { EditItem(); }));
    fItems = new TkvMemTableModel(this);
    ItemsView->setModel(fItems);
    // Must follow setModel: a view gets its selection model only when a model is set, and a later
    // setModel would replace it and leave this connection on the old one.
    UpdateStateOn(ItemsView->selectionModel());
    itemsLayout->addWidget(ItemsView, 1);
    // The count is a callback, read anew when the captions are updated, so the tab shows the
    // current number of rows.
    fPages->AddCountedPage(items, cItems, [this] { return fItems->rowCount(); });

    // The vendor's orders: the open list of purchase orders with its
    // commands, narrowed to the vendor.
    const TContactPages::TDocumentPage orders = fPages->AddDocumentPage(
        kvPurchaseOrderOpenListPane, cPurchaseOrders, tr("Purchase Orders"),
        {"PurchaseOrdersToolBar", "PurchaseOrdersButton", "PurchaseOrderOpenListFrame1"},
        [this](const QString&) { CreatePurchaseOrder(); });
    PurchaseOrderOpenListFrame1 = orders.Frame;
    fOrderList = orders.List;
    fPages->AddNotesAndAttachments(cVendorNotes);
    rightLayout->addWidget(fPages, 1);
}

TVendorDashboard::~TVendorDashboard() = default;

// ShowMembers comes last because it is handed VendorChanged, which fills the items grid and the
// pages; the menu, the grid layout and the document pages have to be ready before that can run.
void TVendorDashboard::InitializeDefaults()
{
    TBasicDashboardForm::InitializeDefaults();
    BuildNewItemMenu();
    // These are the visible columns as RefreshItems names them; renaming one there means renaming
    // it here.
    TkvGridLayoutState::Follow(ItemsView, FormStateSection(),
                               {{QStringLiteral("Name"), QStringLiteral("Part Number"), QStringLiteral("Cost")}});
    fPages->InitializeDocuments();
    ShowMembers(cVendors, tr("Vendor"), [this] { VendorChanged(); });
}

bool TVendorDashboard::LocateVendor(const QString& aName)
{
    return LocateMember(aName);
}

QString TVendorDashboard::SelectedVendorName() const
{
    return SelectedMemberName();
}

TObjectRef<TQLboVendor> TVendorDashboard::SelectedVendor() const
{
    return SelectedMemberAs(QStringLiteral("TQLboVendor"));
}

// Brings the whole right side in line with the selection. fVendor is set first because
// RefreshItems and UpdateFormState read it. Without a selection the vendor is null, the account
// number is blank and the items grid stays empty.
void TVendorDashboard::VendorChanged()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, an exception from the query included. Qt stacks
    // override cursors, so each set needs its own restore.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    fVendor = SelectedVendor();
    TQLboVendor* vendor = fVendor.Get();
    fInformation->ShowCompany(vendor);
    lblAccountNumber->setText(vendor ? vendor->AccountNumber() : QString());
    fPages->SetOwner(vendor);
    RefreshItems();
    UpdateTabCaptions();
    // The selection model tells the commands before it tells this slot.
    ApplyPermissions();
}

// Fills the items grid again for fVendor. The columns are added even without a vendor or a
// database, so that lookups by column name keep working on an empty grid. The current row is not
// remembered: after each refresh the first item is current again.
void TVendorDashboard::RefreshItems()
{
    MemTable table;
    for (const char* column : {"ID", "ListID", "Class", "Name", "Part Number", "Cost"})
        table.AddColumn(QString::fromLatin1(column));
    if (fVendor && kvgSqlTunnel) {
        QVariantMap params;
        // One binding for each of the six SELECTs, all with the same vendor Id.
        for (int n = 1; n <= 6; ++n)
            params.insert(QStringLiteral("VendorID%1").arg(n), fVendor->Id());
        QSqlQuery q = kvgSqlTunnel->kvCreateQuery(ItemsQueryText(), params);
        while (q.next())
            table.AppendRow({q.value(0).toString(), q.value(4).toString(), q.value(1).toString(), q.value(3).toString(),
                             q.value(6).toString(), QVariant::fromValue(TBroker::ReadMoney(q.value(5)))});
    }
    fItems->SetTable(std::move(table));
    fItems->SetColumnFormat(QStringLiteral("Cost"), QString::fromLatin1(kvMoneyDisplayFormat));
    // Hidden rather than left out: SelectedItem needs the ID and the class of a row to load its
    // object.
    for (const char* hidden : {"ID", "ListID", "Class"})
        ItemsView->setColumnHidden(fItems->ColumnIndex(QString::fromLatin1(hidden)), true);
    if (fItems->rowCount() > 0) {
        // The current cell goes into a visible column; making a row current also gives the item
        // commands something to work on.
        ItemsView->setCurrentIndex(fItems->index(0, fItems->ColumnIndex(QStringLiteral("Name"))));
        ItemsView->scrollToTop();
    }
    UpdateTabCaptions();
}

int TVendorDashboard::ItemCount() const
{
    return fItems->rowCount();
}

void TVendorDashboard::UpdateTabCaptions()
{
    fPages->UpdateCaptions();
}

QTabWidget* TVendorDashboard::Pages() const
{
    return fPages;
}

// Reads the ID from the grid alone, without loading the object, which keeps it cheap enough for
// UpdateFormState.
QString TVendorDashboard::SelectedItemID() const
{
    const QModelIndex current = ItemsView->currentIndex();
    if (!current.isValid())
        return {};
    return fItems->Value(current.row(), fItems->ColumnIndex(cVendorIdField)).toString();
}

// Loads the item of the current row. The result is null when no row is current, the ID is empty,
// the model does not know the class or the object is no list member, so callers have to test it.
TObjectRef<TQLboListMember> TVendorDashboard::SelectedItem() const
{
    const QModelIndex current = ItemsView->currentIndex();
    if (!current.isValid())
        return {};
    const QString id = fItems->Value(current.row(), fItems->ColumnIndex(cVendorIdField)).toString();
    const QString className = fItems->Value(current.row(), fItems->ColumnIndex(QStringLiteral("Class"))).toString();
    if (id.isEmpty() || !TPersistentModel::Live()->FindClass(className))
        return {};
    auto object = TPersistentObject::Retrieve(className, id);
    return TObjectRef<TQLboListMember>(dynamic_cast<TQLboListMember*>(object.Get()));
}

// Judges by the rows already in the items grid instead of asking the database, so the grid has to
// be showing the items of the vendor in question. A single row is enough to refuse.
bool TVendorDashboard::CanDeleteVendor(TQLboVendor* aVendor, QString& aMessage) const
{
    Q_UNUSED(aVendor);
    if (fItems->rowCount() > 0) {
        aMessage = tr("Cannot delete Vendors that have referenced items.");
        return false;
    }
    return true;
}

bool TVendorDashboard::CanDeleteItem(TQLboListMember* aItem, QString& aMessage) const
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    return kvListMemberRules::CanDeleteMember(aItem, aMessage);
}

void TVendorDashboard::NewVendor()
{
    NewMember(QStringLiteral("TQLboVendor"), cVendors);
}

void TVendorDashboard::CopyVendor()
{
    // The temporary reference lives until the end of the statement, so the object stays held while
    // CopyMember runs. Without a selection null is passed on.
    CopyMember(SelectedVendor().Get());
}

void TVendorDashboard::EditVendor()
{
    EditMember(SelectedVendor().Get());
}

void TVendorDashboard::DeleteVendor()
{
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    // The lambda captures the local reference by reference, so it may be called only until
    // DeleteMember returns. Both the deletion and its check thus work on the same object.
    DeleteMember(vendor.Get(), [this, &vendor](QString& aMessage) { return CanDeleteVendor(vendor.Get(), aMessage); });
}

void TVendorDashboard::CreatePurchaseOrder()
{
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (!vendor || !EditFormFactory)
        return;
    TObjectRef<TQLboPurchaseOrder> order = TQLboPurchaseOrder::Create(LoggedInUser());
    // The vendor is set before the editor opens, so the user starts on an order that already
    // belongs to the selected vendor.
    order->SetVendor(vendor.Get());
    EditFormFactory->EditItem(order.Get(), true);
}

void TVendorDashboard::ToggleStatus()
{
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (!ToggleMemberStatus(vendor.Get(),
                            tr("Cannot deactivate vendors while using a checked out copy of the database.")))
        return;
    // The object just toggled replaces the one held since the selection changed, because
    // UpdateFormState sets the status commands from fVendor and would otherwise go by the earlier
    // object.
    fVendor = vendor;
    ApplyPermissions();
}

void TVendorDashboard::EditItem()
{
    TObjectRef<TQLboListMember> item = SelectedItem();
    if (!item || !EditFormFactory)
        return;
    EditFormFactory->EditItem(item.Get(), false);
    // Runs whatever the editor returned, unlike NewItem, which refreshes only after mrOk.
    RefreshItems();
}

// Asks first and checks second: the check may take long enough to need a wait cursor, so it is
// made only once the user has agreed. A refused check shows its reason and leaves the item alone.
void TVendorDashboard::DeleteItem()
{
    TObjectRef<TQLboListMember> item = SelectedItem();
    if (!item)
        return;
    if (DialogService->MessageDlg(tr("Permanently delete %1?").arg(item->UniqueListName()), mtWarning,
                                  mbOK | mbCancel) != mrOk)
        return;
    QString message;
    if (!CanDeleteItem(item.Get(), message)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return;
    }
    item->Dispose();
    RefreshItems();
}

// Creates an item in the list with the given display name, for the selected vendor. Nothing
// happens when the list is not found, no vendor is selected, there is no editor or the list's
// class is not a kind of TQLboItem.
void TVendorDashboard::NewItem(const QString& aListDisplayName)
{
    TkvCachedList* list =
        kvgListRegistry ? kvgListRegistry->FindListByDisplayName(aListDisplayName) : nullptr;
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (!list || !vendor || !EditFormFactory)
        return;
    auto object = TPersistentObject::Create(list->InstantObjectClassName());
    // Only a plain pointer into the object; the reference above has to stay in scope until the
    // editor has returned.
    auto* item = dynamic_cast<TQLboItem*>(object.Get());
    if (!item)
        return;
    item->SetListID(list->ListName());
    // RefreshItems selects by VendorID, so the new item appears in this vendor's grid only because
    // the vendor is set here.
    item->SetVendor(vendor.Get());
    if (EditFormFactory->EditItem(item, false) == mrOk)
        RefreshItems();
}

// Builds the New menu from the registered lists: only lists of material items count, grouped by
// category. Clearing first lets it run again without doubling the entries.
void TVendorDashboard::BuildNewItemMenu()
{
    fNewMenu->clear();
    if (!kvgListRegistry)
        return;
    // Category -> the plural names of its material lists shown in the items
    // menu, sorted without regard to letter case.
    QMap<QString, QStringList> byCategory;
    // Lower-case key -> the category as written. "Doors" and "doors" share one key and so one
    // sub-menu, captioned with the spelling of the list read last.
    QMap<QString, QString> categoryCaption;
    const TPersistentModel* model = TPersistentModel::Live();
    for (int i = 0; i < kvgListRegistry->ListCount(); ++i) {
        TkvCachedList* list = kvgListRegistry->Lists(i);
        if (!model->IsA(list->InstantObjectClassName(), QStringLiteral("TQLboMaterialItem")))
            continue;
        const QString category = list->Category().isEmpty() ? cRoot : list->Category();
        const QString key = category.toLower();
        categoryCaption.insert(key, category);
        QStringList& names = byCategory[key];
        if (list->ShowInItemsMenu() && !names.contains(list->DisplayNamePlural()))
            names << list->DisplayNamePlural();
    }
    // The names come by value, so sorting changes only this copy and not the map.
    const auto addButtons = [this](QMenu* aMenu, QStringList aNames) {
        std::sort(aNames.begin(), aNames.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (const QString& name : aNames) {
            QAction* action = aMenu->addAction(kvMenuText(kvAddEllipsis(name)));
            action->setObjectName(QStringLiteral("actNew_") + name);
            // The name is captured by value because the action is triggered long after the loop
            // has ended. NewItem uses it to find the list again.
            connect(action, &QAction::triggered, this, kvGuarded([this, name] { NewItem(name); }));
        }
    };
    // The lists without a category first, then one sub-menu per category.
    if (byCategory.contains(cRoot.toLower()))
        addButtons(fNewMenu, byCategory.value(cRoot.toLower()));
    // QMap runs in key order, so the sub-menus come out sorted by their lower-case names. The root
    // entry is skipped, its lists being in the menu already.
    for (auto it = byCategory.constBegin(); it != byCategory.constEnd(); ++it) {
        if (it.key() == cRoot.toLower())
            continue;
        QMenu* sub = fNewMenu->addMenu(kvMenuText(categoryCaption.value(it.key())));
        addButtons(sub, it.value());
    }
}

// The vendor commands follow fVendor and the item commands the current grid row. The New menu
// counts with the vendor commands, since a new item needs a vendor but no existing item.
void TVendorDashboard::UpdateFormState()
{
    UpdateStatusCommands(fVendor.Get(), tr("Show inactive vendors"), tr("Hide inactive vendors"));
    const bool selected = bool(fVendor);
    actCopyVendor->setEnabled(selected);
    actEditVendor->setEnabled(selected);
    actDeleteVendor->setEnabled(selected);
    actCreatePurchaseOrder->setEnabled(selected);
    fNewMenu->setEnabled(selected);
    btnEditVendor->setEnabled(selected);
    const bool item = !SelectedItemID().isEmpty();
    actEditItem->setEnabled(item);
    actCopyItem->setEnabled(item);
    actDeleteItem->setEnabled(item);
}
