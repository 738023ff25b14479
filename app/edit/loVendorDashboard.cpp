#include "loVendorDashboard.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "QLEditFormFactoryIntf.h"
#include "kvListMemberRules.h"
#include "kvLists.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvUtils.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGuard.h"
#include "kvuiListLookup.h"
#include "kvuiMemTableModel.h"
#include "kvuiModalResult.h"
#include "kvuiPanes.h"
#include "kvuiSortFilterProxyModel.h"
#include "loFileAttachmentsFrame.h"
#include "loNotesFrame.h"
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

const QString cVendorIdField = QStringLiteral("ID");
const QString cVendors = QStringLiteral("Vendors");
const QString cItems = QStringLiteral("Items");
const QString cPurchaseOrders = QStringLiteral("Purchase Orders");
const QString cVendorNotes = QStringLiteral("Vendor Notes");
const QString cVendorFileAttachments = QStringLiteral("File Attachments");
const QString cRoot = QStringLiteral("!Root");

} // namespace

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
    SetHelpContext(1530);
    setMinimumSize(860, 560);

    actNewVendor = AddCommand(QStringLiteral("actNewVendor"), tr("New Vendor..."), [this] { NewVendor(); },
                              QKeySequence(tr("Ctrl+N")));
    actCopyVendor = AddCommand(QStringLiteral("actCopyVendor"), tr("Copy Vendor..."), [this] { CopyVendor(); });
    actEditVendor = AddCommand(QStringLiteral("actEditVendor"), tr("Edit Vendor..."), [this] { EditVendor(); },
                               QKeySequence(tr("Ctrl+E")));
    actDeleteVendor = AddCommand(QStringLiteral("actDeleteVendor"), tr("Delete Vendor..."), [this] { DeleteVendor(); },
                                 QKeySequence(tr("Ctrl+D")));
    actCreatePurchaseOrder = AddCommand(QStringLiteral("actCreatePurchaseOrder"), tr("Create Purchase Order..."),
                                        [this] { CreatePurchaseOrder(); });
    actMarkActive = AddCommand(QStringLiteral("actMarkActive"), tr("Mark Active"), [this] { ToggleStatus(); });
    actShowInactive = AddCommand(QStringLiteral("actShowInactive"), tr("Show Inactive"),
                                 [this] { SetActiveOnly(!ActiveOnly()); });
    actEditItem = AddCommand(QStringLiteral("actEditItem"), tr("Edit Selected Item..."), [this] { EditItem(); });
    actCopyItem = AddCommand(QStringLiteral("actCopyItem"), tr("Copy Selected Item..."), [this] {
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
    auto* info = new QGroupBox(tr("Vendor Information"), right);
    info->setObjectName(QStringLiteral("grpVendorInformation"));
    const TInformationLayout layout = InformationLayout(info, tr("Reports For This Vendor:"));
    QFormLayout* form = layout.Form;
    lblDisplayName = ValueLabel(info, "lblDisplayName");
    lblCompany = ValueLabel(info, "lblCompany");
    lblContact = ValueLabel(info, "lblContact");
    lblPhone = ValueLabel(info, "lblPhone");
    lblFax = ValueLabel(info, "lblFax");
    lblEmail = ValueLabel(info, "lblEmail");
    lblAccountNumber = ValueLabel(info, "lblAccountNumber");
    form->addRow(tr("Display Name:"), lblDisplayName);
    form->addRow(tr("Company:"), lblCompany);
    form->addRow(tr("Contact:"), lblContact);
    form->addRow(tr("Phone:"), lblPhone);
    form->addRow(tr("Fax:"), lblFax);
    form->addRow(tr("Email:"), lblEmail);
    form->addRow(tr("Account #:"), lblAccountNumber);
    btnEditVendor = new QPushButton(tr("Edit Vendor..."), info);
    btnEditVendor->setObjectName(QStringLiteral("btnEditVendor"));
    btnEditVendor->setAutoDefault(false);
    connect(btnEditVendor, &QPushButton::clicked, actEditVendor, &QAction::trigger);
    form->addRow(QString(), btnEditVendor);
    layout.Reports->insertWidget(layout.Reports->count() - 1,
                                 ReportLink(info, "lnkMaterialsByVendor", cMaterialsByVendorCaption,
                                            cMaterialsByVendorCaption,
                                            [this] { return TObjectRef<TPersistentObject>(SelectedVendor()); }));
    rightLayout->addWidget(info);

    fPages = new QTabWidget(right);
    fPages->setObjectName(QStringLiteral("Pages"));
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
    UpdateStateOn(ItemsView->selectionModel());
    itemsLayout->addWidget(ItemsView, 1);
    fPages->addTab(items, cItems);

    auto* orders = new QWidget(fPages);
    auto* ordersLayout = new QVBoxLayout(orders);
    ordersLayout->setContentsMargins(2, 2, 2, 2);
    auto* ordersBar = new QToolBar(orders);
    ordersBar->setObjectName(QStringLiteral("PurchaseOrdersToolBar"));
    // The vendor's orders: the open list of purchase orders with its
    // commands, narrowed to the vendor.
    PurchaseOrderOpenListFrame1 = kvCreatePane(kvPurchaseOrderOpenListPane, orders);
    fOrderList = dynamic_cast<IkvDocumentListPane*>(PurchaseOrderOpenListFrame1);
    if (!PurchaseOrderOpenListFrame1)
        PurchaseOrderOpenListFrame1 = new QWidget(orders);
    PurchaseOrderOpenListFrame1->setObjectName(QStringLiteral("PurchaseOrderOpenListFrame1"));
    auto* ordersButton = new QToolButton(ordersBar);
    ordersButton->setObjectName(QStringLiteral("PurchaseOrdersButton"));
    ordersButton->setText(tr("Purchase Orders"));
    ordersButton->setPopupMode(QToolButton::InstantPopup);
    if (fOrderList) {
        ordersButton->setMenu(fOrderList->TasksMenu());
        fOrderList->EmbedIn([this](const QString&) { CreatePurchaseOrder(); });
        fOrderList->SetOnItemsChanged([this] { UpdateTabCaptions(); });
    }
    ordersButton->setEnabled(fOrderList != nullptr);
    ordersBar->addWidget(ordersButton);
    actShowArchives = new QAction(tr("Show Archives"), this);
    actShowArchives->setObjectName(QStringLiteral("actShowArchives"));
    actShowArchives->setCheckable(true);
    actShowArchives->setEnabled(fOrderList != nullptr);
    connect(actShowArchives, &QAction::toggled, this, kvGuarded([this](bool aShow) {
                if (fOrderList)
                    fOrderList->SetShowArchives(aShow);
            }));
    ordersBar->addAction(actShowArchives);
    ordersLayout->addWidget(ordersBar);
    ordersLayout->addWidget(PurchaseOrderOpenListFrame1, 1);
    fPages->addTab(orders, cPurchaseOrders);

    NotesFrame = new TContactNotesFrame(fPages);
    NotesFrame->setObjectName(QStringLiteral("NotesFrame"));
    fPages->addTab(NotesFrame, cVendorNotes);
    FileAttachmentsFrame1 = new TFileAttachmentsFrame(fPages);
    FileAttachmentsFrame1->setObjectName(QStringLiteral("FileAttachmentsFrame1"));
    fPages->addTab(FileAttachmentsFrame1, cVendorFileAttachments);
    connect(NotesFrame, &TContactNotesFrame::NotesChanged, this, kvGuarded([this] { UpdateTabCaptions(); }));
    connect(FileAttachmentsFrame1, &TFileAttachmentsFrame::AttachmentsChanged, this,
            kvGuarded([this] { UpdateTabCaptions(); }));
    rightLayout->addWidget(fPages, 1);
}

TVendorDashboard::~TVendorDashboard() = default;

void TVendorDashboard::InitializeDefaults()
{
    TBasicDashboardForm::InitializeDefaults();
    BuildNewItemMenu();
    TkvGridLayoutState::Follow(ItemsView, FormStateSection());
    if (fOrderList) {
        // No vendor's orders until one is focused.
        fOrderList->FilterOwner(QString());
        fOrderList->InitializeList();
    }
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
    const QString id = SelectedMemberId();
    if (id.isEmpty())
        return {};
    auto object = TPersistentObject::Retrieve(QStringLiteral("TQLboVendor"), id);
    return TObjectRef<TQLboVendor>(dynamic_cast<TQLboVendor*>(object.Get()));
}

void TVendorDashboard::VendorChanged()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    fVendor = SelectedVendor();
    TQLboVendor* vendor = fVendor.Get();
    lblDisplayName->setText(vendor ? vendor->UniqueListName() : QString());
    lblCompany->setText(vendor ? vendor->CompanyName() : QString());
    lblContact->setText(vendor ? vendor->ContactName() : QString());
    lblPhone->setText(vendor ? vendor->Phone1() : QString());
    lblFax->setText(vendor ? vendor->Fax() : QString());
    lblEmail->setText(vendor ? vendor->Email() : QString());
    lblAccountNumber->setText(vendor ? vendor->AccountNumber() : QString());
    NotesFrame->SetOwner(vendor);
    NotesFrame->Initialize(vendor ? vendor->UniqueListName() : QString());
    FileAttachmentsFrame1->SetOwner(vendor);
    RefreshItems();
    if (fOrderList) {
        fOrderList->FilterOwner(vendor ? vendor->Id() : QString());
        fOrderList->SelectTopRow();
    }
    UpdateTabCaptions();
    // The selection model tells the commands before it tells this slot.
    ApplyPermissions();
}

void TVendorDashboard::RefreshItems()
{
    MemTable table;
    for (const char* column : {"ID", "ListID", "Class", "Name", "Part Number", "Cost"})
        table.AddColumn(QString::fromLatin1(column));
    if (fVendor && kvgSqlTunnel) {
        QVariantMap params;
        for (int n = 1; n <= 6; ++n)
            params.insert(QStringLiteral("VendorID%1").arg(n), fVendor->Id());
        QSqlQuery q = kvgSqlTunnel->kvCreateQuery(ItemsQueryText(), params);
        while (q.next())
            table.AppendRow({q.value(0).toString(), q.value(4).toString(), q.value(1).toString(), q.value(3).toString(),
                             q.value(6).toString(), QVariant::fromValue(TBroker::ReadMoney(q.value(5)))});
    }
    fItems->SetTable(std::move(table));
    fItems->SetColumnFormat(QStringLiteral("Cost"), QString::fromLatin1(kvMoneyDisplayFormat));
    for (const char* hidden : {"ID", "ListID", "Class"})
        ItemsView->setColumnHidden(fItems->ColumnIndex(QString::fromLatin1(hidden)), true);
    if (fItems->rowCount() > 0) {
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
    const auto caption = [](const QString& aName, int aCount) {
        return aCount > 0 ? QStringLiteral("%1 (%2)").arg(aName).arg(aCount) : aName;
    };
    fPages->setTabText(0, caption(cItems, fItems->rowCount()));
    fPages->setTabText(1, caption(cPurchaseOrders, fOrderList ? fOrderList->ItemCount() : 0));
    fPages->setTabText(2, caption(cVendorNotes, NotesFrame->NoteCount()));
    fPages->setTabText(3, caption(cVendorFileAttachments, FileAttachmentsFrame1->AttachmentCount()));
}

QString TVendorDashboard::SelectedItemID() const
{
    const QModelIndex current = ItemsView->currentIndex();
    if (!current.isValid())
        return {};
    return fItems->Value(current.row(), fItems->ColumnIndex(cVendorIdField)).toString();
}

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
    auto object = TPersistentObject::Create(QStringLiteral("TQLboVendor"));
    auto* vendor = dynamic_cast<TQLboVendor*>(object.Get());
    if (!vendor || !EditFormFactory)
        return;
    vendor->SetListID(cVendors);
    if (EditFormFactory->EditItem(vendor, false) == mrOk)
        LocateVendor(vendor->UniqueListName());
}

void TVendorDashboard::CopyVendor()
{
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (!vendor)
        return;
    const TObjectRef<TQLboListMember> copy = kvListMemberRules::CopyMember(vendor.Get());
    LocateVendor(copy->UniqueListName());
}

void TVendorDashboard::EditVendor()
{
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (vendor && EditFormFactory)
        EditFormFactory->EditItem(vendor.Get(), false);
}

void TVendorDashboard::DeleteVendor()
{
    kvListMemberRules::RequireSingleUserModeToDelete();
    if (kvListMemberRules::IsCheckedOutCopy())
        throw EQLboInvalidOperation(tr("List members cannot be deleted in a checked out copy of the database."));
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (!vendor)
        return;
    if (DialogService->MessageDlg(tr("Permanently delete %1?").arg(vendor->UniqueListName()), mtWarning,
                                  mbOK | mbCancel) != mrOk)
        return;
    QString message;
    if (!CanDeleteVendor(vendor.Get(), message)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return;
    }
    const QString above = MemberNameAbove();
    vendor->Dispose();
    if (above.isEmpty() || !LocateVendor(above))
        FocusRow(0);
}

void TVendorDashboard::CreatePurchaseOrder()
{
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (!vendor || !EditFormFactory)
        return;
    TObjectRef<TQLboPurchaseOrder> order = TQLboPurchaseOrder::Create(LoggedInUser());
    order->SetVendor(vendor.Get());
    EditFormFactory->EditItem(order.Get(), true);
}

void TVendorDashboard::ToggleStatus()
{
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (!vendor)
        return;
    const QString checkedOut = tr("Cannot deactivate vendors while using a checked out copy of the database.");
    QString message;
    if (!kvListMemberRules::CanToggleStatus(vendor.Get(), message, checkedOut)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return;
    }
    kvListMemberRules::ToggleStatus(vendor.Get(), checkedOut);
    fVendor = vendor;
    ApplyPermissions();
}

void TVendorDashboard::SetActiveOnly(bool aValue)
{
    SetMembersActiveOnly(aValue);
    ApplyPermissions();
}

void TVendorDashboard::EditItem()
{
    TObjectRef<TQLboListMember> item = SelectedItem();
    if (!item || !EditFormFactory)
        return;
    EditFormFactory->EditItem(item.Get(), false);
    RefreshItems();
}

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

void TVendorDashboard::NewItem(const QString& aListDisplayName)
{
    TkvCachedList* list =
        kvgListRegistry ? kvgListRegistry->FindListByDisplayName(kvRemoveEllipsis(aListDisplayName)) : nullptr;
    TObjectRef<TQLboVendor> vendor = SelectedVendor();
    if (!list || !vendor || !EditFormFactory)
        return;
    auto object = TPersistentObject::Create(list->InstantObjectClassName());
    auto* item = dynamic_cast<TQLboItem*>(object.Get());
    if (!item)
        return;
    item->SetListID(list->ListName());
    item->SetVendor(vendor.Get());
    if (EditFormFactory->EditItem(item, false) == mrOk)
        RefreshItems();
}

void TVendorDashboard::BuildNewItemMenu()
{
    fNewMenu->clear();
    if (!kvgListRegistry)
        return;
    // Category -> the plural names of its material lists shown in the items
    // menu, sorted without regard to letter case.
    QMap<QString, QStringList> byCategory;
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
    const auto addButtons = [this](QMenu* aMenu, QStringList aNames) {
        std::sort(aNames.begin(), aNames.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (const QString& name : aNames) {
            QAction* action = aMenu->addAction(kvAddEllipsis(name));
            action->setObjectName(QStringLiteral("actNew_") + name);
            connect(action, &QAction::triggered, this, kvGuarded([this, name] { NewItem(name); }));
        }
    };
    // The lists without a category first, then one sub-menu per category.
    if (byCategory.contains(cRoot.toLower()))
        addButtons(fNewMenu, byCategory.value(cRoot.toLower()));
    for (auto it = byCategory.constBegin(); it != byCategory.constEnd(); ++it) {
        if (it.key() == cRoot.toLower())
            continue;
        QMenu* sub = fNewMenu->addMenu(categoryCaption.value(it.key()));
        addButtons(sub, it.value());
    }
}

void TVendorDashboard::UpdateFormState()
{
    actShowInactive->setText(ActiveOnly() ? tr("Show inactive vendors") : tr("Hide inactive vendors"));
    const bool selected = bool(fVendor);
    actMarkActive->setVisible(selected);
    actCopyVendor->setEnabled(selected);
    actEditVendor->setEnabled(selected);
    actDeleteVendor->setEnabled(selected);
    actCreatePurchaseOrder->setEnabled(selected);
    fNewMenu->setEnabled(selected);
    btnEditVendor->setEnabled(selected);
    if (selected) {
        const QString name = DoubleAmpersands(fVendor->UniqueListName());
        actMarkActive->setText(fVendor->Active() ? tr("Make %1 inactive").arg(name) : tr("Make %1 active").arg(name));
    }
    const bool item = !SelectedItemID().isEmpty();
    actEditItem->setEnabled(item);
    actCopyItem->setEnabled(item);
    actDeleteItem->setEnabled(item);
}
