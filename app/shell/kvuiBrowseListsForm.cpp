#include "kvuiBrowseListsForm.h"

#include "PersistentModel.h"
#include "QLEditFormFactoryIntf.h"
#include "kvHelpContextIDs.h"
#include "kvListMemberRules.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvUtils.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiFitToText.h"
#include "kvuiFormConventions.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGroupRowsProxyModel.h"
#include "kvuiGuard.h"
#include "kvCommandRegistry.h"
#include "kvuiSortFilterProxyModel.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"
#include "qlboFinDocRules.h"
#include "qlboListMember.h"
#include "qlboUser.h"

#include "Attribute.h"
#include "ClassMetadata.h"

#include <QAction>

#include <algorithm>
#include <QApplication>
#include <QColor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScopeGuard>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cID = QStringLiteral("ID");
const QString cClass = QStringLiteral("Class");
const QString cActive = QStringLiteral("Active");
const QString cCategory = QStringLiteral("Category");
const QString cUniqueListName = QStringLiteral("UniqueListName");
const QString cGroupByCategory = QStringLiteral("GroupByCategory");
const QString cPreviewListReports = QStringLiteral("PreviewListReports");
constexpr int cActiveColumnWidth = 20;

} // namespace

// The grid's rows: sorted and filtered, inactive members in grey italics,
// built-in records in maroon.
class TBrowseListProxy : public TkvSortFilterProxyModel
{
public:
    using TkvSortFilterProxyModel::TkvSortFilterProxyModel;
    int ActiveColumn = -1;
    int IDColumn = -1;

    QVariant data(const QModelIndex& aIndex, int aRole) const override
    {
        if (aRole != Qt::ForegroundRole && aRole != Qt::FontRole)
            return TkvSortFilterProxyModel::data(aIndex, aRole);
        const QModelIndex source = mapToSource(aIndex);
        const QAbstractItemModel* model = sourceModel();
        const bool builtIn =
            IDColumn >= 0 && kvObjectIsBaseSystemEntity(model->index(source.row(), IDColumn).data(Qt::EditRole).toString());
        const bool inactive = ActiveColumn >= 0 &&
                              !model->index(source.row(), ActiveColumn).data(TkvMemTableModel::RawValueRole).toBool();
        if (aRole == Qt::ForegroundRole) {
            if (builtIn)
                return QColor(128, 0, 0);
            if (inactive)
                return QColor(Qt::gray);
            return {};
        }
        if (inactive) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    }
};

namespace {

// The nearest class both are (null when they share none).
const TClassMetadata* CommonAncestor(const TClassMetadata* aLeft, const TClassMetadata* aRight)
{
    for (const TClassMetadata* c = aLeft; c && aRight; c = c->Parent())
        if (aRight->IsA(c))
            return c;
    return nullptr;
}

} // namespace

// The browser's grid: a drag starts when the mouse moves on with a member
// pressed; drops go to the browser.
class TBrowseListGrid : public QTableView
{
public:
    using QTableView::QTableView;
    std::function<QMimeData*()> DragData;
    std::function<bool(const QMimeData*, const QObject*)> Accepts;
    std::function<void(const QMimeData*)> Dropped;

protected:
    void mousePressEvent(QMouseEvent* aEvent) override
    {
        fPressed = aEvent->button() == Qt::LeftButton && indexAt(aEvent->position().toPoint()).isValid();
        fPressedAt = aEvent->position().toPoint();
        QTableView::mousePressEvent(aEvent);
    }
    void mouseMoveEvent(QMouseEvent* aEvent) override
    {
        if (fPressed && aEvent->buttons().testFlag(Qt::LeftButton) &&
            (aEvent->position().toPoint() - fPressedAt).manhattanLength() >= QApplication::startDragDistance()) {
            fPressed = false;
            if (QMimeData* data = DragData ? DragData() : nullptr) {
                auto* drag = new QDrag(this);
                drag->setMimeData(data);
                drag->exec(Qt::CopyAction);
                return;
            }
        }
        QTableView::mouseMoveEvent(aEvent);
    }
    void mouseReleaseEvent(QMouseEvent* aEvent) override
    {
        fPressed = false;
        QTableView::mouseReleaseEvent(aEvent);
    }
    void dragEnterEvent(QDragEnterEvent* aEvent) override { Answer(aEvent); }
    void dragMoveEvent(QDragMoveEvent* aEvent) override { Answer(aEvent); }
    void dropEvent(QDropEvent* aEvent) override
    {
        if (!Answer(aEvent))
            return;
        if (Dropped)
            Dropped(aEvent->mimeData());
    }

private:
    bool Answer(QDropEvent* aEvent)
    {
        const bool accept = Accepts && Accepts(aEvent->mimeData(), aEvent->source());
        if (accept) {
            aEvent->setDropAction(Qt::CopyAction);
            aEvent->accept();
        } else {
            aEvent->ignore();
        }
        return accept;
    }

    bool fPressed = false;
    QPoint fPressedAt;
};

bool TkvBrowseListSource::HoldsClass(const QString& aClassName) const
{
    return TPersistentModel::Live()->IsA(aClassName, fList->InstantObjectClassName());
}

MemTable TkvBrowseListSource::Members() const
{
    if (!fList->IsLoaded())
        fList->Refresh(true);
    return *fList->CreateDataSet();
}

QVariantList TkvBrowseListSource::Member(const QString& aId) const
{
    if (fList->CachedValue(aId, cID).isNull())
        return {};
    QVariantList values;
    for (const QString& column : fList->CacheColumns())
        values << fList->CachedValue(aId, column);
    return values;
}

TBrowseListsForm::TBrowseListsForm(QWidget* aParent)
    : TBasicBrowseListForm(aParent)
{
    SetHelpContext(kvHelpContextIDs::HC_BROWSE_LISTS);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(4, 4, 4, 4);
    fToolBar = new QToolBar(MainPanel());
    fToolBar->setObjectName(QStringLiteral("ToolBar"));
    layout->addWidget(fToolBar);
    auto* grid = new TBrowseListGrid(MainPanel());
    DefaultListView = grid;
    DefaultListView->setObjectName(QStringLiteral("DefaultListView"));
    DefaultListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DefaultListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DefaultListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DefaultListView->setSortingEnabled(true);
    DefaultListView->verticalHeader()->hide();
    DefaultListView->horizontalHeader()->setStretchLastSection(true);
    DefaultListView->horizontalHeader()->setMinimumSectionSize(cActiveColumnWidth);
    DefaultListView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(DefaultListView, 1);
    DefaultListView->setAcceptDrops(true);
    DefaultListView->viewport()->setAcceptDrops(true);
    grid->DragData = [this] { return DragMimeData(); };
    grid->Accepts = [this](const QMimeData* aData, const QObject* aSource) { return AcceptsDrop(aData, aSource); };
    grid->Dropped = kvGuarded([this](const QMimeData* aData) {
        if (const auto member = TDragListMemberObject::FromMimeData(aData))
            DropMember(*member);
    });
    fProxy = new TBrowseListProxy(this);
    fGroups = new TkvGroupRowsProxyModel(this);
    kvShowGroupRows(DefaultListView);
    setMinimumSize(420, 320);

    actNew = AddCommand(QStringLiteral("actNew"), tr("&New..."), [this] { NewMember(); }, QKeySequence(tr("Ctrl+N")));
    actEdit = AddCommand(QStringLiteral("actEdit"), tr("&Edit..."), [this] { EditMember(); },
                         QKeySequence(tr("Ctrl+E")));
    actCopy = AddCommand(QStringLiteral("actCopy"), tr("&Copy"), [this] { CopyMembers(); });
    actDelete = AddCommand(QStringLiteral("actDelete"), tr("&Delete..."), [this] { DeleteMembers(); },
                           QKeySequence(tr("Ctrl+D")));
    actMergeCustomers = AddCommand(QStringLiteral("actMergeCustomers"), tr("Merge Customer Records..."),
                                   [this] { MergeCustomers(); });
    actMarkActive = AddCommand(QStringLiteral("actMarkActive"), tr("Mark Active"), [this] { ToggleStatus(); });
    actShowInactive = AddCommand(QStringLiteral("actShowInactive"), tr("Show Inactive"),
                                 [this] { SetActiveOnly(!FActiveOnly); });
    actGroupByCategory = AddCommand(QStringLiteral("actGroupByCategory"), tr("Group by Category"), [this] {
        SetGroupByCategory(actGroupByCategory->isChecked());
    });
    actGroupByCategory->setCheckable(true);
    actChangeCategory = AddCommand(QStringLiteral("actChangeCategory"), tr("Change category of selected item(s)..."),
                                   [this] { ChangeCategory(); });
    actPreviewListReports = AddCommand(QStringLiteral("actPreviewListReports"), tr("Preview List Reports"), [this] {
        if (RegGate)
            RegGate->RegCU()->WriteBool(QString(), cPreviewListReports, actPreviewListReports->isChecked());
    });
    actPreviewListReports->setCheckable(true);
    actPreviewListReports->setChecked(true);

    fTasksMenu = new QMenu(tr("Tasks"), this);
    fTasksMenu->setObjectName(QStringLiteral("TasksMenu"));
    for (QAction* a : {actNew, actEdit, actCopy, actDelete})
        fTasksMenu->addAction(a);
    fTasksMenu->addSeparator();
    for (QAction* a : {actMergeCustomers, actMarkActive, actShowInactive, actGroupByCategory, actChangeCategory})
        fTasksMenu->addAction(a);
    fTasksMenu->addSeparator();
    fReportsMenu = fTasksMenu->addMenu(tr("Reports"));
    fReportsMenu->setObjectName(QStringLiteral("ReportsMenu"));
    fReportsMenu->addAction(actPreviewListReports);
    fReportsMenu->menuAction()->setVisible(false);
    connect(fTasksMenu, &QMenu::aboutToShow, this, kvGuarded([this] { UpdateTaskCaptions(); }));
    UpdateStateOn(fTasksMenu);

    fTasksButton = new QToolButton(fToolBar);
    fTasksButton->setObjectName(QStringLiteral("TasksButton"));
    fTasksButton->setText(tr("Tasks"));
    fTasksButton->setMenu(fTasksMenu);
    fTasksButton->setPopupMode(QToolButton::InstantPopup);
    fToolBar->addWidget(fTasksButton);
    fToolBar->addAction(actNew);
    fToolBar->addAction(actEdit);
    fToolBar->addAction(actDelete);
    auto* spacer = new QWidget(fToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fToolBar->addWidget(spacer);
    lblRowCount = new QLabel(fToolBar);
    lblRowCount->setObjectName(QStringLiteral("lblRowCount"));
    fToolBar->addWidget(lblRowCount);

    connect(DefaultListView, &QTableView::customContextMenuRequested, this, kvGuarded([this](const QPoint& aPos) {
        fTasksMenu->popup(DefaultListView->viewport()->mapToGlobal(aPos));
    }));
    connect(DefaultListView, &QTableView::clicked, this, kvGuarded([this](const QModelIndex& i) { CellClicked(i); }));
    connect(DefaultListView, &QTableView::doubleClicked, this,
            kvGuarded([this](const QModelIndex& i) { CellDoubleClicked(i); }));
}

TBrowseListsForm::~TBrowseListsForm()
{
    // The view lets go of the models before they go.
    DefaultListView->setModel(nullptr);
    fGroups->setSourceModel(nullptr);
    fProxy->setSourceModel(nullptr);
}

QString TBrowseListsForm::GetFormCaption()
{
    return fCachedList ? fCachedList->DisplayNamePlural() : TBasicBrowseListForm::GetFormCaption();
}

int TBrowseListsForm::Column(const QString& aField) const
{
    return fModel ? fModel->ColumnIndex(aField) : -1;
}

void TBrowseListsForm::InitializeDefaults()
{
    TBasicBrowseListForm::InitializeDefaults();
    if (!fCachedList)
        throw EQLboInvalidOperation(tr("The list %1 is not registered.").arg(fListName));
    FActiveOnly = true;
    fCachedList->Refresh(false, 45);
    fSource = std::make_unique<TkvBrowseListSource>(fCachedList);
    fModel = std::make_unique<TkvListModel>(fSource.get());
    fProxy->setSourceModel(fModel.get());
    fProxy->ActiveColumn = Column(cActive);
    fProxy->IDColumn = Column(cID);
    fProxy->SetActiveOnly(true, Column(cActive));
    fGroups->setSourceModel(fProxy);
    DefaultListView->setModel(fGroups);
    // The user hides and shows the list's columns and the category; the
    // keys stay hidden and "Show Inactive" shows and hides Active.
    QStringList offered = BuildColumns();
    if (Column(cCategory) >= 0)
        offered << fModel->Table().ColumnName(Column(cCategory));
    AfterCreateColumns();
    UpdateStateOn(DefaultListView->selectionModel());
    UpdateStateOn(fGroups);
    connect(fProxy, &QAbstractItemModel::rowsInserted, this, [this] { ShowRowCount(); });
    connect(fProxy, &QAbstractItemModel::rowsRemoved, this, [this] { ShowRowCount(); });
    connect(fProxy, &QAbstractItemModel::modelReset, this, [this] { ShowRowCount(); });
    connect(fProxy, &QAbstractItemModel::layoutChanged, this, [this] { ShowRowCount(); });

    DefaultListView->sortByColumn(Column(cUniqueListName), Qt::AscendingOrder);
    // Column widths fit the contents of the first 25 rows.
    DefaultListView->horizontalHeader()->setResizeContentsPrecision(25);
    for (int c = 0; c < fGroups->columnCount(); ++c)
        if (!DefaultListView->isColumnHidden(c))
            DefaultListView->resizeColumnToContents(c);
    TkvGridLayoutState::Follow(DefaultListView, FormStateSection(), {offered});

    bool group = RegGate && RegGate->RegCU()->ReadBool(QStringLiteral("Form States\\") + FormStateSection(),
                                                        cGroupByCategory, false);
    if (!fCachedList->HasAtLeastOneCategory())
        group = false;
    actGroupByCategory->setChecked(group);
    SetGroupByCategory(group);

    actPreviewListReports->setChecked(!RegGate || RegGate->RegCU()->ReadBool(QString(), cPreviewListReports, true));
    fTasksMenu->setTitle(kvMenuText(fCachedList->DisplayNamePlural()));
    fTasksButton->setText(kvMenuText(fCachedList->DisplayNamePlural()));
    ShowRowCount();
    SelectFirstMember();
    ApplyFormCaption();
    ApplyPermissions();
}

QStringList TBrowseListsForm::BuildColumns()
{
    for (int c = 0; c < fModel->columnCount(); ++c)
        DefaultListView->setColumnHidden(c, true);
    QStringList shown;
    const auto show = [this, &shown](const QString& aField, const QString& aCaption) {
        const int c = Column(aField);
        if (c < 0)
            return;
        shown << fModel->Table().ColumnName(c);
        fModel->SetColumnCaption(aField, aCaption);
        DefaultListView->setColumnHidden(c, false);
        // Display fields keep the order of the list's map.
        QHeaderView* header = DefaultListView->horizontalHeader();
        const int last = header->count() - 1;
        header->moveSection(header->visualIndex(c), last);
    };
    fModel->SetColumnCaption(cActive, tr("Active"));
    fModel->SetColumnCaption(cCategory, tr("Category"));
    show(cUniqueListName, fCachedList->DisplayNameSingular());
    for (const TkvDisplayFieldMap& map : fCachedList->DisplayFieldMapArray()) {
        if (map.FieldName == cUniqueListName) {
            fModel->SetColumnCaption(cUniqueListName, map.DisplayName);
            continue;
        }
        CSMisc.Send(QStringLiteral("ValueType for Display Field ") + map.DisplayName,
                    QVariant(fModel->Table().RowCount() > 0 && Column(map.FieldName) >= 0
                                 ? QString::fromLatin1(fModel->Value(0, Column(map.FieldName)).typeName())
                                 : QString()));
        show(map.FieldName, map.DisplayName);
    }
    // The Active column comes first while it is shown.
    const int active = Column(cActive);
    if (active >= 0) {
        QHeaderView* header = DefaultListView->horizontalHeader();
        header->moveSection(header->visualIndex(active), 0);
    }
    return shown;
}

QString TBrowseListsForm::RowCountText() const
{
    const int rows = fProxy->rowCount();
    const QString noun = !fCachedList ? QString()
                         : rows == 1  ? fCachedList->DisplayNameSingular()
                                      : fCachedList->DisplayNamePlural();
    return QStringLiteral("%1 %2").arg(rows).arg(noun);
}

void TBrowseListsForm::ShowRowCount()
{
    lblRowCount->setText(RowCountText());
}

int TBrowseListsForm::SelectedRowCount() const
{
    const QItemSelectionModel* selection = DefaultListView->selectionModel();
    if (!selection)
        return 0;
    const QModelIndexList rows = selection->selectedRows();
    return int(std::count_if(rows.begin(), rows.end(), [this](const QModelIndex& i) {
        return !fGroups->IsGroupRow(i.row());
    }));
}

bool TBrowseListsForm::SelectionHasGroupRows() const
{
    const QItemSelectionModel* selection = DefaultListView->selectionModel();
    if (!selection)
        return false;
    const QModelIndexList rows = selection->selectedRows();
    return std::any_of(rows.begin(), rows.end(), [this](const QModelIndex& i) { return fGroups->IsGroupRow(i.row()); });
}

bool TBrowseListsForm::GroupedByCategory() const
{
    return fGroups->GroupColumn() >= 0;
}

void TBrowseListsForm::SelectFirstMember()
{
    for (int r = 0; r < fGroups->rowCount(); ++r)
        if (!fGroups->IsGroupRow(r)) {
            DefaultListView->selectRow(r);
            return;
        }
}

QStringList TBrowseListsForm::SelectedIDs() const
{
    QStringList ids;
    const QItemSelectionModel* selection = DefaultListView->selectionModel();
    if (!selection || !fModel)
        return ids;
    QModelIndexList rows = selection->selectedRows(Column(cID));
    // In the grid's order, top to bottom.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        if (!fGroups->IsGroupRow(row.row()))
            ids << row.data(Qt::EditRole).toString();
    return ids;
}

QString TBrowseListsForm::SelectedUniqueListName() const
{
    const QStringList ids = SelectedIDs();
    return ids.isEmpty() ? QString() : fCachedList->CachedValue(ids.first(), cUniqueListName).toString();
}

bool TBrowseListsForm::SelectedIsInactive() const
{
    const QStringList ids = SelectedIDs();
    return !ids.isEmpty() && !fCachedList->CachedValue(ids.first(), cActive).toBool();
}

TObjectRef<TQLboListMember> TBrowseListsForm::SelectedListMember() const
{
    const QStringList ids = SelectedIDs();
    return ids.isEmpty() ? TObjectRef<TQLboListMember>() : fCachedList->RetrieveListMemberByID(ids.first());
}

bool TBrowseListsForm::SelectMember(const QString& aId)
{
    const int row = fModel ? fModel->KeyRow(aId) : -1;
    if (row < 0)
        return false;
    const QModelIndex index =
        fGroups->mapFromSource(fProxy->mapFromSource(fModel->index(row, Column(cUniqueListName))));
    if (!index.isValid())
        return false;
    DefaultListView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

TkvBrowseListServices& kvBrowseListServices()
{
    static TkvBrowseListServices services;
    return services;
}

void TBrowseListsForm::MergeCustomers()
{
    RequireLevel(plManager);
    if (fListName != QLatin1String("Customers") || SelectedRowCount() != 1 || !kvBrowseListServices().MergeCustomers)
        return;
    TObjectRef<TQLboListMember> member = SelectedListMember();
    if (auto* customer = dynamic_cast<TQLboCustomer*>(member.Get()))
        kvBrowseListServices().MergeCustomers(customer);
}

void TBrowseListsForm::RequireLevel(TkvUserPermissionLevel aLevel) const
{
    const auto level = LoggedInPermissionLevel();
    if (level && *level < aLevel)
        throw EQLboInvalidOperation(TkvCommandRegistry::NoPermissionMessage());
}

bool TBrowseListsForm::CanAddMember(QString& aMessage) const
{
    if (fCachedList->ListType() == ltUser) {
        TSessionManager* manager = TSessionManager::AccessInstance(0);
        if (manager && !manager->AdminUserHasAPassword()) {
            aMessage = tr("Admin user must have a password defined before new users can be added.  Please double "
                          "click on the Admin user to edit it and create a password.  Then you can add a new user.");
            return false;
        }
    }
    return true;
}

void TBrowseListsForm::NewMember()
{
    QString message;
    if (!CanAddMember(message)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return;
    }
    TObjectRef<TPersistentObject> object = TPersistentObject::Create(fCachedList->InstantObjectClassName());
    auto* member = dynamic_cast<TQLboListMember*>(object.Get());
    if (!member)
        return;
    CSMisc.Send(QStringLiteral("New List Member"), QVariant(member->ClassName()));
    member->SetListID(fListName);
    if (EditFormFactory)
        EditFormFactory->EditItem(member, false);
}

void TBrowseListsForm::EditMember()
{
    RequireLevel(plManager);
    if (SelectedRowCount() != 1)
        return;
    TObjectRef<TQLboListMember> member = fCachedList->RetrieveListMemberByName(SelectedUniqueListName());
    if (member && EditFormFactory)
        EditFormFactory->EditItem(member.Get(), IsModeless());
}

void TBrowseListsForm::CopyMembers()
{
    RequireLevel(plManager);
    QList<TObjectRef<TQLboListMember>> members;
    for (const QString& id : SelectedIDs())
        if (auto member = fCachedList->RetrieveListMemberByID(id))
            members << member;
    QString firstCopy;
    for (const TObjectRef<TQLboListMember>& member : members) {
        const TObjectRef<TQLboListMember> copy = kvListMemberRules::CopyMember(member.Get());
        if (firstCopy.isEmpty())
            firstCopy = copy->Id();
    }
    DefaultListView->setFocus(Qt::OtherFocusReason);
    if (!firstCopy.isEmpty() && SelectMember(firstCopy))
        DefaultListView->scrollTo(DefaultListView->currentIndex(), QAbstractItemView::PositionAtTop);
}

void TBrowseListsForm::DeleteMembers()
{
    RequireLevel(plManager);
    const QStringList ids = SelectedIDs();
    if (ids.isEmpty())
        return;
    const QModelIndexList selected = DefaultListView->selectionModel()->selectedRows();
    int firstRow = selected.first().row();
    for (const QModelIndex& i : selected)
        firstRow = qMin(firstRow, i.row());
    const QString question = ids.size() < 2 ? tr("Permanently delete %1?").arg(SelectedUniqueListName())
                                            : tr("Permanently delete selected items?");
    if (DialogService->MessageDlg(question, mtWarning, mbOK | mbCancel) != mrOk)
        return;
    if (kvListMemberRules::IsCheckedOutCopy())
        throw EQLboInvalidOperation(tr("List members cannot be deleted in a checked out copy of the database."));
    kvListMemberRules::RequireSingleUserModeToDelete();
    QList<TObjectRef<TQLboListMember>> members;
    for (const QString& id : ids)
        if (auto member = fCachedList->RetrieveListMemberByID(id))
            members << member;
    kvListMemberRules::DeleteMembers(members);
    const int rows = fGroups->rowCount();
    if (rows > 0) {
        int row = qMin(firstRow, rows - 1);
        // A member's row rather than its group's.
        if (fGroups->IsGroupRow(row))
            row = row + 1 < rows ? row + 1 : row - 1;
        if (row >= 0)
            DefaultListView->selectRow(row);
    }
    AfterDelete();
}

void TBrowseListsForm::ToggleStatus()
{
    RequireLevel(plManager);
    TObjectRef<TQLboListMember> member = SelectedListMember();
    if (!member)
        return;
    QString message;
    if (!kvListMemberRules::CanToggleStatus(member.Get(), message)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return;
    }
    kvListMemberRules::ToggleStatus(member.Get());
}

void TBrowseListsForm::SetActiveOnly(bool aValue)
{
    FActiveOnly = aValue;
    fProxy->SetActiveOnly(aValue, Column(cActive));
    const int active = Column(cActive);
    if (active >= 0) {
        DefaultListView->setColumnHidden(active, aValue);
        if (!aValue)
            DefaultListView->setColumnWidth(
                active, qMax(cActiveColumnWidth, kvHeaderCaptionWidth(DefaultListView->horizontalHeader(), active)));
    }
    ShowRowCount();
    ApplyPermissions();
}

void TBrowseListsForm::SetGroupByCategory(bool aValue)
{
    // Grouped: a group row before each category's members, which keep the
    // grid's sort among themselves.
    const int category = Column(cCategory);
    fGroups->SetGroupColumn(aValue ? category : -1, tr("Category"));
    ShowRowCount();
}

void TBrowseListsForm::ChangeCategory()
{
    RequireLevel(plManager);
    QString category;
    if (!DialogService->InputQuery(tr("Change category"), tr("New category for selected items"), category))
        return;
    DefaultListView->setEnabled(false);
    const auto enable = qScopeGuard([this] { DefaultListView->setEnabled(true); });
    for (const QString& id : SelectedIDs()) {
        if (auto member = fCachedList->RetrieveListMemberByID(id)) {
            member->SetCategory(category);
            member->Store();
        }
    }
}

void TBrowseListsForm::CellClicked(const QModelIndex& aIndex)
{
    const int active = Column(cActive);
    if (active < 0 || aIndex.column() != active || !actMarkActive->isVisible())
        return;
    ToggleStatus();
}

void TBrowseListsForm::CellDoubleClicked(const QModelIndex& aIndex)
{
    if (aIndex.column() == Column(cActive))
        return;
    if (SelectedRowCount() == 1 && actEdit->isVisible())
        EditMember();
}

QMimeData* TBrowseListsForm::DragMimeData() const
{
    const QStringList ids = SelectedIDs();
    if (ids.isEmpty() || !fCachedList)
        return nullptr;
    TDragListMemberObject member;
    member.ClassName = fCachedList->CachedValue(ids.first(), cClass).toString();
    if (member.ClassName.isEmpty())
        member.ClassName = fCachedList->InstantObjectClassName();
    member.Id = ids.first();
    member.ListName = fListName;
    return member.ToMimeData();
}

bool TBrowseListsForm::AcceptsDrop(const QMimeData* aData, const QObject* aSource) const
{
    // Not from this browser's own grid, nor from another browser of this list.
    const auto member = TDragListMemberObject::FromMimeData(aData);
    return member && fCachedList && aSource != DefaultListView && member->ListName != fListName;
}

void TBrowseListsForm::DropMember(const TDragListMemberObject& aMember)
{
    TObjectRef<TPersistentObject> incoming = TPersistentObject::Retrieve(aMember.ClassName, aMember.Id);
    if (!incoming)
        throw EQLboInvalidOperation(tr("The dragged item no longer exists."));
    TObjectRef<TPersistentObject> object = TPersistentObject::Create(fCachedList->InstantObjectClassName());
    auto* clone = dynamic_cast<TQLboListMember*>(object.Get());
    if (!clone)
        return;
    // The attributes the two classes share; a new Id, this list.
    qlCopySharedValues(clone, *incoming);
    clone->SetListID(fListName);
    const TClassMetadata* common = CommonAncestor(clone->ClassMetadata(), incoming->ClassMetadata());
    CSVars.Send(QStringLiteral("Drag/Drop Incoming Object"), QVariant(incoming->ClassName() + QLatin1Char(' ') + incoming->Id()));
    CSVars.Send(QStringLiteral("Drag/Drop New Object"), QVariant(clone->ClassName() + QLatin1Char(' ') + clone->Id()));
    CSVars.Send(QStringLiteral("Drag/Drop Common Ancestor Class"), QVariant(common ? common->Name() : QString()));
    if (EditFormFactory)
        EditFormFactory->EditItem(clone, true);
}

void TBrowseListsForm::UpdateTaskCaptions()
{
    const QString plural = fCachedList ? kvMenuText(fCachedList->DisplayNamePlural().toLower()) : QString();
    actShowInactive->setText(FActiveOnly ? tr("Show inactive %1").arg(plural) : tr("Hide inactive %1").arg(plural));
    const QString name = kvMenuText(SelectedUniqueListName());
    if (!name.isEmpty())
        actMarkActive->setText(SelectedIsInactive() ? tr("Make %1 active").arg(name)
                                                    : tr("Make %1 inactive").arg(name));
    BuildReportsMenu();
}

void TBrowseListsForm::BuildReportsMenu()
{
    for (QAction* action : fReportsMenu->actions())
        if (action != actPreviewListReports) {
            fReportsMenu->removeAction(action);
            action->deleteLater();
        }
    const TkvBrowseListServices& services = kvBrowseListServices();
    QStringList entries;
    if (fCachedList && services.ListReports)
        entries = services.ListReports(fCachedList->ListType(), fCachedList->DisplayNameSingular());
    const bool labels =
        fCachedList && services.MailingLabels && TkvCachedList::HasMailingLabels(fCachedList->ListType());
    QAction* first = actPreviewListReports;
    auto add = [&](const QString& aText, const QString& aName, std::function<void()> aRun) {
        auto* action = new QAction(aText, fReportsMenu);
        action->setObjectName(aName);
        fReportsMenu->insertAction(first, action);
        connect(action, &QAction::triggered, this, kvGuarded(std::move(aRun)));
    };
    for (const QString& entry : entries) {
        const qint32 id = entry.section(QLatin1Char('='), -1).toInt();
        add(kvMenuText(entry.section(QLatin1Char('='), 0, -2)), QStringLiteral("ListReport%1").arg(id), [this, id] {
            kvBrowseListServices().RunListReport(id, fCachedList, FActiveOnly, actPreviewListReports->isChecked());
        });
    }
    if (labels)
        add(tr("Mailing Labels..."), QStringLiteral("actMailingLabels"), [this] {
            kvBrowseListServices().MailingLabels(fCachedList, FActiveOnly, actPreviewListReports->isChecked());
        });
    if (!entries.isEmpty() || labels)
        fReportsMenu->insertSeparator(first);
    fReportsMenu->menuAction()->setVisible(!entries.isEmpty() || labels);
}

void TBrowseListsForm::UpdateFormState()
{
    if (!fModel)
        return;
    const bool selected = SelectedRowCount() > 0;
    actEdit->setEnabled(selected);
    actCopy->setEnabled(selected);
    actDelete->setEnabled(selected);
    actMarkActive->setVisible(selected);
    actChangeCategory->setEnabled(selected);
    actMergeCustomers->setVisible(fListName == QLatin1String("Customers") && kvBrowseListServices().MergeCustomers);
    actMergeCustomers->setEnabled(SelectedRowCount() == 1);
    // Also without a logged-in level: a checked-out copy deletes nothing.
    actDelete->setVisible(!kvListMemberRules::IsCheckedOutCopy());
    UpdateTaskCaptions();
}

void TBrowseListsForm::SetPermissionLevel(TkvUserPermissionLevel aLevel)
{
    const bool general = aLevel == plGeneralUser;
    for (QAction* a : {actEdit, actDelete, actCopy, actChangeCategory})
        a->setVisible(!general);
    if (general)
        actMergeCustomers->setVisible(false);
    if (general)
        actMarkActive->setVisible(false);
    if (kvListMemberRules::IsCheckedOutCopy())
        actDelete->setVisible(false);
}

void TBrowseListsForm::FormClose()
{
    TBasicBrowseListForm::FormClose();
    if (RegGate && fModel)
        RegGate->RegCU()->WriteBool(QStringLiteral("Form States\\") + FormStateSection(), cGroupByCategory,
                                    actGroupByCategory->isChecked());
}
