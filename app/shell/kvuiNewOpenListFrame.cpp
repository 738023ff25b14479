/*
 * Shows an open list in a table view and runs edit, copy, delete, archive and status commands on
 * the selected rows. Rows pass from the open list's filtered model through the display proxy fView
 * and the grouping proxy fGroups to the grid; a sort the grid asks for goes back to the open list.
 * The grid's selection is copied into the open list's own selection, which the commands act on and
 * which decides the menu entries shown. Events about stored or deleted documents update rows
 * unless FObjectEventHandlingActive is off. Initialize builds this chain and must run before any
 * command.
 */
#include "kvuiNewOpenListFrame.h"

#include "QLEditFormFactoryIntf.h"
#include "kvDMMuServerService.h"
#include "kvEvents.h"
#include "kvLists.h"
#include "kvUtils.h"
#include "kvuiBasicChildForm.h"
#include "kvuiDM_Assets.h"
#include "kvuiDialogService.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGroupRowsProxyModel.h"
#include "kvuiGuard.h"
#include "kvuiMemTableModel.h"
#include "kvuiMenuUtils.h"
#include "kvuiSortFilterProxyModel.h"
#include "qlboBaseDoc.h"
#include "qlboErrors.h"
#include "qlboJobStatusFlag.h"
#include "qlboListMember.h"
#include "qlboObject.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

int TkvOpenListViewModel::Column(const QString& aName) const
{
    return Table ? Table->ColumnIndex(aName) : -1;
}

// A column outside the table gives an empty name, which matches none of the names tested in data,
// so such a cell keeps its base-class value.
QString TkvOpenListViewModel::ColumnName(int aColumn) const
{
    return Table && aColumn >= 0 && aColumn < Table->columnCount() ? Table->Table().ColumnName(aColumn) : QString();
}

QVariant TkvOpenListViewModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation == Qt::Horizontal && aRole == Qt::DisplayRole) {
        const QString name = ColumnName(aSection);
        if (Captions.contains(name))
            return Captions.value(name);
    }
    // The class column shows a picture under no caption; its hint (and the
    // header's menu) says what the picture tells.
    if (aOrientation == Qt::Horizontal && aRole == Qt::ToolTipRole && ColumnName(aSection) == QLatin1String("Class"))
        return QCoreApplication::translate("TkvOpenListViewModel", "Type");
    return TkvSortFilterProxyModel::headerData(aSection, aOrientation, aRole);
}

// Only the display and decoration roles are rewritten. RawValueRole must pass through untouched,
// because the selection code reads Ids, class names and the archived mark through this proxy and
// needs the stored values, not the texts shown.
QVariant TkvOpenListViewModel::data(const QModelIndex& aIndex, int aRole) const
{
    if (!aIndex.isValid() || (aRole != Qt::DisplayRole && aRole != Qt::DecorationRole))
        return TkvSortFilterProxyModel::data(aIndex, aRole);
    const QString name = ColumnName(aIndex.column());
    const QVariant raw = TkvSortFilterProxyModel::data(aIndex, TkvMemTableModel::RawValueRole);
    if (name == QLatin1String("Class")) {
        if (aRole == Qt::DecorationRole)
            return DM_Assets ? DM_Assets->QLboClassImages.Icon(TDM_Assets::DocumentGlyphIndex(raw.toString()))
                             : QVariant();
        return TQLboObject::SingularNameOf(raw.toString());
    }
    if (aRole == Qt::DecorationRole)
        return TkvSortFilterProxyModel::data(aIndex, aRole);
    if (name == QLatin1String("Archived"))
        return raw.toBool() ? QStringLiteral("Archived") : QString();
    if (name == QLatin1String("Date") || name == QLatin1String("DueDate"))
        return kvFormatDate(raw.toDateTime().date());
    // Shows the text of the Number column in place of the numeric value, so a row whose Number is
    // "12-B" reads "12-B" here too. The nested call asks for RawValueRole and so leaves data at
    // its first test instead of recursing.
    if (name == QLatin1String("NumericNumber")) {
        const int number = Column(QStringLiteral("Number"));
        if (number >= 0)
            return index(aIndex.row(), number).data(TkvMemTableModel::RawValueRole);
    }
    return TkvSortFilterProxyModel::data(aIndex, aRole);
}

// The base class is deliberately not called: reordering here would sort only the rows already
// read. Until OnSort is set, a sort request does nothing.
void TkvOpenListViewModel::sort(int aColumn, Qt::SortOrder aOrder)
{
    if (OnSort)
        OnSort(ColumnName(aColumn), aOrder);
}

// One instance for the whole program, created on the first call. Its functions are empty until
// assigned, so test them before calling.
TkvOpenListServices& kvOpenListServices()
{
    static TkvOpenListServices services;
    return services;
}

// Builds the grid and the menus but no list: CreateOpenList is pure virtual and cannot be reached
// from this constructor, so reading waits for Initialize.
TNewOpenListFrame::TNewOpenListFrame(QWidget* aParent)
    : QWidget(aParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FinDocView = new QTableView(this);
    FinDocView->setObjectName(QStringLiteral("FinDocView"));
    FinDocView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FinDocView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FinDocView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FinDocView->setSortingEnabled(true);
    FinDocView->setContextMenuPolicy(Qt::CustomContextMenu);
    FinDocView->verticalHeader()->hide();
    FinDocView->horizontalHeader()->setStretchLastSection(true);
    FinDocView->installEventFilter(this);
    kvShowGroupRows(FinDocView);
    layout->addWidget(FinDocView);

    pmOpenList = new QMenu(this);
    pmOpenList->setObjectName(QStringLiteral("pmOpenList"));
    AddFrameCommand(QStringLiteral("acEdit"), tr("&Edit..."), [this] { EditSelected(); });
    // A plain copy names no destination class. CopySelected is virtual, so a subclass's override
    // also serves this menu entry.
    AddFrameCommand(QStringLiteral("acCopy"), tr("&Copy"), [this] { CopySelected(nullptr); });
    AddFrameCommand(QStringLiteral("acDelete"), tr("&Delete..."), [this] { DeleteSelected(); });
    AddFrameCommand(QStringLiteral("acArchiveSelected"), tr("Archive Selected..."), [this] { ArchiveSelected(); });
    miArchives = pmOpenList->addMenu(tr("Archives"));
    miArchives->setObjectName(QStringLiteral("miArchives"));
    const auto filterCommand = [this](const char* aName, const QString& aText, TkvOpenListFilter aFilter) {
        auto* action = miArchives->addAction(aText);
        action->setObjectName(QString::fromLatin1(aName));
        connect(action, &QAction::triggered, this, kvGuarded([this, aFilter] { SetArchiveFilter(aFilter); }));
    };
    filterCommand("acHideArchives", tr("Hide Archives"), olfNonArchivedOnly);
    filterCommand("acShowArchivesOnly", tr("Show Archives Only"), olfArchivedOnly);
    filterCommand("acShowAllIncludingArchives", tr("Show All Including Archives"), olfAll);
    miTrackingStatus = pmOpenList->addMenu(tr("Tracking / Status"));
    miTrackingStatus->setObjectName(QStringLiteral("miTrackingStatus"));

    // The status flags stored as the menu opens: a flag added, renamed or
    // removed meanwhile (here or at another station) shows as it now is.
    connect(pmOpenList, &QMenu::aboutToShow, this, kvGuarded([this] {
                // Fill first: UpdateTasks hides the status branch when it is empty, so it must see
                // the new entries.
                FillJobStatusMenu();
                UpdateTasks();
            }));
    connect(FinDocView, &QWidget::customContextMenuRequested, this,
            kvGuarded([this](const QPoint& aAt) { pmOpenList->popup(FinDocView->viewport()->mapToGlobal(aAt)); }));
    connect(FinDocView, &QAbstractItemView::doubleClicked, this, kvGuarded([this] { EditSelected(); }));
}

// The observer goes before the members do. fOnItemsChanged is declared after it and would
// otherwise be destroyed while the observer still stood.
TNewOpenListFrame::~TNewOpenListFrame()
{
    fEventObserver.reset();
}

// Entries appear in the order of the calls. The action is a child of the frame, which is how
// Command finds it by object name.
QAction* TNewOpenListFrame::AddFrameCommand(const QString& aObjectName, const QString& aText,
                                            std::function<void()> aHandler)
{
    auto* action = new QAction(aText, this);
    action->setObjectName(aObjectName);
    connect(action, &QAction::triggered, this, kvGuarded([handler = std::move(aHandler)] { handler(); }));
    pmOpenList->addAction(action);
    return action;
}

// The search also covers nested children, so the entries of the Archives submenu are found. An
// unknown name gives null; UpdateActionsForSelection and ApplyRestrictions use the result
// untested, so the names they pass must match those given in the constructor.
QAction* TNewOpenListFrame::Command(const QString& aObjectName) const
{
    for (QAction* action : findChildren<QAction*>(aObjectName))
        return action;
    return nullptr;
}

// The meta-object gives the class of the actual frame: TFinDocOpenListFrame, if it declares
// Q_OBJECT, yields "Form States\FinDocOpenListFrameState". Renaming a frame class therefore loses
// the layouts kept under the old name.
QString TNewOpenListFrame::FormStateKey() const
{
    return QStringLiteral("Form States\\") + QString::fromLatin1(metaObject()->className()).mid(1) +
           QStringLiteral("State");
}

// Cuts as many characters as the section prefix has, so it is right only while that prefix and the
// one written in FormStateKey are equally long.
QString TNewOpenListFrame::SharedLayoutSection() const
{
    return FormStateKey().mid(TkvGridLayoutState::Section(QString()).size());
}

// The search climbs from the parent to the nearest child form, so the frame must already sit in
// its window when Initialize asks for the section.
QString TNewOpenListFrame::LayoutSection() const
{
    // Each window keeps its own columns: a column hidden in a dashboard,
    // where it says what the dashboard already shows, stays in the list
    // window. A frame outside any window keeps its kind's.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (const auto* form = qobject_cast<const TBasicChildForm*>(w))
            return form->FormStateSection();
    return SharedLayoutSection();
}

// Filters asked for earlier by FilterRows and FilterOwner are applied to the new list here.
// OnArchiveVisibilityChanged is emptied, so an owner has to set it after this call.
void TNewOpenListFrame::Initialize()
{
    OnArchiveVisibilityChanged = nullptr;
    fOpenList = CreateOpenList();
    if (!fFilterString.isEmpty())
        fOpenList->SetFilterString(fFilterString);
    if (fOwnerID)
        fOpenList->SetOwnerFilter(*fOwnerID);
    fEventObserver = std::make_unique<TkvEventObserver>([this](const TkvEvent& aEvent) { ObserveEvent(aEvent); });
    FObjectEventHandlingActive = true;
    FillJobStatusMenu();
    fOpenList->SetSort(InitialSortColumn(), Qt::AscendingOrder);
    // Filters and sort are already set, so this first read uses them.
    fOpenList->RefreshList();

    fView = new TkvOpenListViewModel(this);
    // Table comes before the source model and the grid, since captions and cell texts are looked
    // up through its column names.
    fView->Table = fOpenList->GetMemTable();
    fView->setSourceModel(fOpenList->GetFilteredModel());
    fView->OnSort = [this](const QString& aColumn, Qt::SortOrder aOrder) { fOpenList->SetSort(aColumn, aOrder); };
    fGroups = new TkvGroupRowsProxyModel(this);
    fGroups->setSourceModel(fView);
    // setModel gives the view a new selection model, so the selection signal can be connected only
    // after it; a connection made earlier would be to the wrong object.
    FinDocView->setModel(fGroups);
    connect(FinDocView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            kvGuarded([this] { GridSelectionChanged(); }));
    // The list's own table: a proxy tells of removed rows before the table
    // has lost them.
    QAbstractItemModel* table = fOpenList->GetMemTable();
    // fOnItemsChanged is tested as the signal arrives, so the handler may be set or replaced after
    // Initialize.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(table, signal, this, kvGuarded([this] {
                    if (fOnItemsChanged)
                        fOnItemsChanged();
                }));
    connect(table, &QAbstractItemModel::modelReset, this, kvGuarded([this] {
                if (fOnItemsChanged)
                    fOnItemsChanged();
            }));
    // These are the defaults. They come before the kept layout is applied, so that the user's own
    // choice of columns wins.
    SetUpColumns();
    SetColumnHidden(QStringLiteral("Id"), true);
    SetColumnHidden(QStringLiteral("Archived"), true);
    // The user's order, widths, shown columns and sort of the list in this
    // window; a window that has kept none starts from the layout that the
    // windows of the list once shared.
    TkvGridLayoutState::Follow(FinDocView, LayoutSection(), {OfferedColumns(), true, SharedLayoutSection()});
    SelectTopRow();
    // Selecting the top row already updates the commands through the selection signal, but an
    // empty list selects nothing and still needs its commands hidden.
    UpdateTasks();
}

void TNewOpenListFrame::SetUpColumns() {}

QStringList TNewOpenListFrame::OfferedColumns() const
{
    // Not the key, nor Archived, which the archive filter shows and hides.
    QStringList columns = fOpenList->GetMemTable()->ColumnNames();
    columns.removeAll(QStringLiteral("Id"));
    columns.removeAll(QStringLiteral("Archived"));
    return columns;
}

int TNewOpenListFrame::ColumnOf(const QString& aName) const
{
    return fView ? fView->Column(aName) : -1;
}

void TNewOpenListFrame::SetColumnHidden(const QString& aName, bool aHidden)
{
    const int column = ColumnOf(aName);
    if (column >= 0)
        FinDocView->setColumnHidden(column, aHidden);
}

// Counts the rows of fView, below the grouping proxy, so group rows are left out. Grid row numbers
// include them and must be compared with fGroups->rowCount() instead.
int TNewOpenListFrame::RowCount() const
{
    return fView ? fView->rowCount() : 0;
}

// With one group row above the first document, row 0 is passed over and row 1 selected. The loop
// needs no end test because at least one document row is known to exist.
void TNewOpenListFrame::SelectTopRow()
{
    if (RowCount() == 0)
        return;
    // The first document (below its group row while grouped).
    int row = 0;
    while (fGroups->IsGroupRow(row))
        ++row;
    FinDocView->selectRow(row);
    FinDocView->scrollToTop();
}

bool TNewOpenListFrame::SelectionHasGroupRows() const
{
    if (!fGroups || !FinDocView->selectionModel())
        return false;
    const QModelIndexList rows = FinDocView->selectionModel()->selectedRows();
    return std::any_of(rows.begin(), rows.end(), [this](const QModelIndex& i) { return fGroups->IsGroupRow(i.row()); });
}

QStringList TNewOpenListFrame::SelectedIds() const
{
    QStringList ids;
    if (!fView || !FinDocView->selectionModel())
        return ids;
    QModelIndexList rows = FinDocView->selectionModel()->selectedRows(ColumnOf(QStringLiteral("Id")));
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        if (!fGroups->IsGroupRow(index.row()))
            ids << index.data(TkvMemTableModel::RawValueRole).toString();
    return ids;
}

// Each select call adds to the selection, hence the clearing first. Ids whose rows are not in the
// grid are passed over, and GridSelectionChanged carries the result into the open list.
void TNewOpenListFrame::SelectIds(const QStringList& aIds)
{
    FinDocView->clearSelection();
    const int idColumn = ColumnOf(QStringLiteral("Id"));
    for (int r = 0; r < fGroups->rowCount(); ++r)
        if (!fGroups->IsGroupRow(r) &&
            aIds.contains(fGroups->index(r, idColumn).data(TkvMemTableModel::RawValueRole).toString()))
            FinDocView->selectionModel()->select(fGroups->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Rebuilds the open list's selection from nothing on each change, rather than applying
// differences. The commands read this copy, so a grid selection that bypassed this slot would
// leave them acting on old rows.
void TNewOpenListFrame::GridSelectionChanged()
{
    const auto selection = fOpenList->GetSelection();
    selection->Clear();
    const int idColumn = ColumnOf(QStringLiteral("Id"));
    const int classColumn = ColumnOf(QStringLiteral("Class"));
    QModelIndexList rows = FinDocView->selectionModel()->selectedRows(idColumn);
    // selectedRows promises no order; sorting by row makes the commands take the documents from
    // top to bottom.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        if (!fGroups->IsGroupRow(index.row()))
            selection->AddSelectionItem(
                index.data(TkvMemTableModel::RawValueRole).toString(),
                index.siblingAtColumn(classColumn).data(TkvMemTableModel::RawValueRole).toString());
    UpdateTasks();
}

TObjectRef<TPersistentObject> TNewOpenListFrame::SingleSelectedDocument(bool aHourglass)
{
    const auto selection = fOpenList->GetSelection();
    if (selection->GetCount() != 1)
        return {};
    if (aHourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor after the document has been read, and also when reading throws;
    // otherwise the wait cursor would stay.
    const auto restore = qScopeGuard([aHourglass] {
        if (aHourglass)
            QApplication::restoreOverrideCursor();
    });
    return selection->GetItems(0);
}

// False for an empty selection. Under the filter without archives the rows need no check; under
// the other filters one archived row among several is enough to refuse them all.
bool TNewOpenListFrame::CanArchiveSelection()
{
    if (fOpenList->GetSelection()->GetCount() == 0)
        return false;
    if (fOpenList->GetFilter() == olfNonArchivedOnly)
        return true;
    const int archived = ColumnOf(QStringLiteral("Archived"));
    const QModelIndexList rows = FinDocView->selectionModel()->selectedRows(archived);
    return std::none_of(rows.begin(), rows.end(),
                        [](const QModelIndex& i) { return i.data(TkvMemTableModel::RawValueRole).toBool(); });
}

// Gives the row below, at the end the row above, and -1 when there is no other: of 5 rows, 2 gives
// 3 and 4 gives 3, while row 0 of 1 gives -1.
int TNewOpenListFrame::NextRowIndex(int a, int aRowCount)
{
    if (a < aRowCount - 1)
        return a + 1;
    if (a > 0)
        return a - 1;
    return -1;
}

// The order is fixed: the first step shows commands by selection, the second only hides. Reversed,
// a refused command would be shown again.
void TNewOpenListFrame::UpdateTasks()
{
    if (!fOpenList)
        return;
    UpdateActionsForSelection();
    ApplyRestrictions();
}

// With nothing selected all of these hide, with one document Edit can show, and with three Edit
// hides while Delete and Copy stay. A group row in the selection hides them all, even if documents
// are selected beside it.
void TNewOpenListFrame::UpdateActionsForSelection()
{
    const qint32 count = fOpenList->GetSelection()->GetCount();
    if (SelectionHasGroupRows()) {
        for (const char* name : {"acArchiveSelected", "acDelete", "acEdit", "acCopy"})
            Command(QString::fromLatin1(name))->setVisible(false);
        miTrackingStatus->menuAction()->setVisible(false);
        return;
    }
    Command(QStringLiteral("acArchiveSelected"))->setVisible(CanArchiveSelection());
    Command(QStringLiteral("acDelete"))->setVisible(count > 0);
    Command(QStringLiteral("acCopy"))->setVisible(count > 0);
    Command(QStringLiteral("acEdit"))->setVisible(count == 1);
    // Without any flag the branch would open on nothing.
    miTrackingStatus->menuAction()->setVisible(count > 0 && !miTrackingStatus->isEmpty());
}

void TNewOpenListFrame::ApplyRestrictions()
{
    if (!kvOpenListRefusal(oloArchive).isEmpty())
        Command(QStringLiteral("acArchiveSelected"))->setVisible(false);
    if (!kvOpenListRefusal(oloDelete).isEmpty())
        Command(QStringLiteral("acDelete"))->setVisible(false);
}

// Clearing comes first, so without the flag list the menu ends up empty and
// UpdateActionsForSelection hides it.
void TNewOpenListFrame::FillJobStatusMenu()
{
    miTrackingStatus->clear();
    TkvCachedList* flags = kvgListRegistry ? kvgListRegistry->FindList(QStringLiteral("JobStatusFlags")) : nullptr;
    if (!flags)
        return;
    QStringList names;
    flags->GetUniqueListNames(names, true, false);
    for (const QString& name : names) {
        QAction* entry = kvAddNameEntry(miTrackingStatus, name);
        connect(entry, &QAction::triggered, this, kvGuarded([this, entry] { ChangeStatus(kvEntryName(entry)); }));
    }
}

void TNewOpenListFrame::ChangeStatus(const QString& aFlagName)
{
    TkvCachedList* flags = kvgListRegistry->FindList(QStringLiteral("JobStatusFlags"));
    TObjectRef<TQLboListMember> member = flags ? flags->RetrieveListMemberByName(aFlagName) : TObjectRef<TQLboListMember>();
    auto* flag = dynamic_cast<TQLboJobStatusFlag*>(member.Get());
    if (!flag)
        throw EQLboError(QStringLiteral("Failed to load Job Status Flag from database"));
    const auto selection = fOpenList->GetSelection();
    // Stored documents announce themselves, and their rows follow.
    QList<TObjectRef<TPersistentObject>> documents;
    // The documents are collected before any is stored: storing can move or remove rows, which
    // changes the selection, and an index into it would then skip documents or run past its end.
    for (qint32 i = 0; i < selection->GetCount(); ++i)
        if (auto document = selection->GetItems(i))
            documents << document;
    for (const auto& document : documents) {
        if (auto* doc = dynamic_cast<TQLboBaseDoc*>(document.Get())) {
            doc->SetStatus(flag);
            doc->StoreMe();
        }
    }
}

// Also runs on a double click. With a group row clicked, or with several documents selected, the
// reference is null, the cast gives null and nothing opens.
void TNewOpenListFrame::EditSelected()
{
    TObjectRef<TPersistentObject> document = SingleSelectedDocument(true);
    auto* object = dynamic_cast<TQLboObject*>(document.Get());
    if (object && EditFormFactory)
        EditFormFactory->EditItem(object, true);
}

// One document is copied without asking; from two on the user confirms, as in "Copy 3 items?". Any
// answer but OK leaves everything as it was.
void TNewOpenListFrame::CopySelected(const TClassMetadata* aDestClass)
{
    const qint32 count = fOpenList->GetSelection()->GetCount();
    if (count == 0)
        return;
    if (count > 1) {
        TkvPrompt prompt;
        prompt.Text = QStringLiteral("Copy %1 items?").arg(count);
        prompt.Type = mtConfirmation;
        prompt.Buttons = mbOK | mbCancel;
        prompt.Window = TkvMessageWindow::Program;
        if (DialogService->Ask(prompt).ModalResult != mrOk)
            return;
    }
    // Events are ignored while the list applies its own update; the guard turns them on again even
    // if the copy throws, else the grid would stop following changes.
    FObjectEventHandlingActive = false;
    const auto on = qScopeGuard([this] { FObjectEventHandlingActive = true; });
    fOpenList->UpdateSelection(oloCopy, aDestClass);
}

// Refusal, empty selection and the user's answer are checked in that order, because the Delete key
// gets here without the menu and its hidden entries.
void TNewOpenListFrame::DeleteSelected()
{
    const QString refusal = kvOpenListRefusal(oloDelete);
    if (!refusal.isEmpty()) {
        DialogService->ShowError(refusal);
        return;
    }
    if (fOpenList->GetSelection()->GetCount() == 0)
        return;
    if (DialogService->MessageDlg(QStringLiteral("Do you really want to delete the selected item(s)?"),
                                  mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    FObjectEventHandlingActive = false;
    const auto on = qScopeGuard([this] { FObjectEventHandlingActive = true; });
    // The topmost visible row, or -1 when the grid shows none; it is kept so that the view can
    // return to the same place afterwards.
    const int top = FinDocView->rowAt(0);
    const QModelIndexList rows = FinDocView->selectionModel()->selectedRows();
    int a = fGroups->rowCount();
    for (const QModelIndex& index : rows)
        a = std::min(a, index.row());
    // Finds the row to select afterwards, starting from the topmost selected one. Deleting row 2
    // of 5 gives 3, set back to 2 because the next row moves up; deleting row 4 of 5 gives 3;
    // deleting the only row gives -1.
    int c = NextRowIndex(a, fGroups->rowCount());
    if (a < c)
        c = a; // the following row moves up into a's place
    fOpenList->UpdateSelection(oloDelete, nullptr);
    // Counted again because rows have gone, and the noted positions may now lie past the end.
    const int shown = fGroups->rowCount();
    if (c != -1 && c < shown) {
        // A document's row rather than its group's.
        if (fGroups->IsGroupRow(c))
            c = c + 1 < shown ? c + 1 : c - 1;
        FinDocView->clearSelection();
        if (c >= 0)
            FinDocView->selectRow(c);
        if (top >= 0 && top < shown)
            FinDocView->scrollTo(fGroups->index(top, 0), QAbstractItemView::PositionAtTop);
    }
}

void TNewOpenListFrame::ArchiveSelected()
{
    const QString refusal = kvOpenListRefusal(oloArchive);
    if (!refusal.isEmpty()) {
        DialogService->ShowError(refusal);
        return;
    }
    // Checked here as well as in the menu, and silently: an empty selection, or one holding an
    // archived document, simply does nothing.
    if (!CanArchiveSelection())
        return;
    if (DialogService->MessageDlg(QStringLiteral("Are you sure you want to archive these item(s)?  Once archived, "
                                                 "items can be copied to create a new item, but cannot be un-archived."),
                                  mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    // Event handling stays on: each archived document's row follows its
    // commit (and leaves a list of documents not archived).
    fOpenList->UpdateSelection(oloArchive, nullptr);
}

// The Archived column is hidden only while no archived documents are listed. The callback comes
// last, so its receiver sees the new filter and column already in place.
void TNewOpenListFrame::SetArchiveFilter(TkvOpenListFilter aFilter)
{
    fOpenList->SetFilter(aFilter);
    SetColumnHidden(QStringLiteral("Archived"), aFilter == olfNonArchivedOnly);
    if (OnArchiveVisibilityChanged)
        OnArchiveVisibilityChanged();
}

// A restored link is handled before the class test, since it concerns the whole list and not one
// document. Other events touch a single row, and only for classes this frame handles.
void TNewOpenListFrame::ObserveEvent(const TkvEvent& aEvent)
{
    if (!FObjectEventHandlingActive || !fOpenList)
        return;
    // What the other stations did while the server was away never came.
    if (aEvent.Code() == kvecServerLinkRestored) {
        fOpenList->RefreshList();
        return;
    }
    const TkvInstantObjectInfo& info = aEvent.InstantObjectInfo();
    if (!HandlesClass(info.InstantClassName) || info.InstantID.isEmpty())
        return;
    if (aEvent.Code() == kvecTransactionCommitted) {
        fOpenList->UpdateSingleItem(info.InstantClassName, info.InstantID, oloUpdate, nullptr);
    } else if (aEvent.Code() == kvecObjectDisposed) {
        // Disposals sent by this session are passed over, while commits are followed whoever sent
        // them. Without the server service the own ID is empty.
        const QByteArray own = DMMuServerService ? DMMuServerService->SessionID() : QByteArray();
        // Its row query finds nothing now: the row goes, and the count.
        if (aEvent.SenderID() != own)
            fOpenList->UpdateSingleItem(info.InstantClassName, info.InstantID, oloUpdate, nullptr);
    }
}

// Keeps the filter as "Column=Value" and hands it on at once if the list exists; otherwise
// Initialize applies it. A second call replaces the first, so filters do not add up.
void TNewOpenListFrame::FilterRows(const QString& aColumn, const QString& aValue)
{
    fFilterString = aColumn + QLatin1Char('=') + aValue;
    if (fOpenList)
        fOpenList->SetFilterString(fFilterString);
}

void TNewOpenListFrame::FilterOwner(const QString& aOwnerID)
{
    // Being optional, this tells an owner never asked for from one given as an empty ID;
    // Initialize applies the latter too.
    fOwnerID = aOwnerID;
    if (fOpenList)
        fOpenList->SetOwnerFilter(aOwnerID);
}

int TNewOpenListFrame::ItemCount()
{
    return fOpenList ? fOpenList->GetItemCount() : 0;
}

int TNewOpenListFrame::SelectedCount()
{
    return fOpenList ? fOpenList->GetSelection()->GetCount() : 0;
}

// Before Initialize the call has no effect and is not remembered, unlike the row and owner
// filters.
void TNewOpenListFrame::SetShowArchives(bool aShow)
{
    if (!fOpenList)
        return;
    SetArchiveFilter(aShow ? olfAll : olfNonArchivedOnly);
}

// The Archives submenu stays hidden from here on, as UpdateActionsForSelection leaves it alone;
// the embedding window switches archives through SetShowArchives.
void TNewOpenListFrame::EmbedIn(std::function<void(const QString& aClassName)> aNewDocument)
{
    fNewDocument = std::move(aNewDocument);
    miArchives->menuAction()->setVisible(false);
}

// Acts on the release of the Delete key and consumes it; other events go on to the grid. Qt calls
// this directly rather than through a guarded slot, so the guard is put around the command here.
bool TNewOpenListFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FinDocView && aEvent->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Delete) {
        kvRunGuarded([this] { DeleteSelected(); });
        return true;
    }
    return QWidget::eventFilter(aWatched, aEvent);
}
