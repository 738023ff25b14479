#pragma once

// The grid of an open list with the commands that fit the selection: edit,
// copy, delete, archive, the archive filters and the tracking status. The
// estimates-and-jobs and purchase-order windows embed it, and so do the
// dashboards, filtered to one customer or vendor. It keeps its grid in step
// with documents stored and deleted elsewhere, at this station or at
// another (through the event relay), one row at a time.
//
// Every refusal (archive and delete in a checked-out copy, delete to a
// general user) is checked again by the command itself, not only by
// hiding it.

#include "kvNewOpenListIntf.h"
#include "kvOpenListController.h"
#include "kvuiPanes.h"
#include "kvuiSortFilterProxyModel.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QItemSelection;
class QMenu;
class QTableView;
class TkvEvent;
class TkvEventObserver;
class TkvGroupRowsProxyModel;

// The grid's rows as the user reads them: the class as its image and name,
// the archived mark as text, dates without their time, the numeric number
// as the document's number text. The open list sorts them (the database
// does, page by page): a sort the view asks for goes to OnSort.
class TkvOpenListViewModel : public TkvSortFilterProxyModel
{
public:
    using TkvSortFilterProxyModel::TkvSortFilterProxyModel;

    // Captions by column name.
    QHash<QString, QString> Captions;
    // The table under the proxies, which keep its columns.
    const TkvMemTableModel* Table = nullptr;

    int Column(const QString& aName) const;
    QString ColumnName(int aColumn) const;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;
    void sort(int aColumn, Qt::SortOrder aOrder) override;

    std::function<void(const QString& aColumn, Qt::SortOrder aOrder)> OnSort;
};

// What the lists need of the parts of the program that print and time
// jobs, which the shell does not link; set when the program starts.
struct TkvOpenListServices
{
    // Opens the print dialog of a report ("Estimate", "Invoice",
    // "WorkOrder", "PackingSlip", "PurchaseOrder") on a document.
    std::function<void(const QString& aReport, TPersistentObject* aDocument)> Print;
    // The job timer of a job: started (true) or its timesheet (false).
    std::function<void(const QString& aJobID, bool aStart)> ShowJobTimer;
};
TkvOpenListServices& kvOpenListServices();

class TNewOpenListFrame : public QWidget, public IkvDocumentListPane
{
    Q_OBJECT
public:
    explicit TNewOpenListFrame(QWidget* aParent = nullptr);
    ~TNewOpenListFrame() override;

    // The owner calls it once before the frame is used: the list is read
    // with the default filter (documents not archived).
    virtual void Initialize();

    IkvOpenList* OpenList() const { return fOpenList.Get(); }
    QTableView* Grid() const { return FinDocView; }
    QMenu* PopupMenu() const { return pmOpenList; }
    // The command of that object name (acEdit, acDelete...).
    QAction* Command(const QString& aObjectName) const;
    // The documents the grid shows (group rows are not documents).
    int RowCount() const;
    // The grid's rows with the group rows, as the view shows them.
    TkvGroupRowsProxyModel* GroupRows() const { return fGroups; }
    // The settings key of the list's kind: "Form States\" + the class name
    // without its first letter + "State", where the grid's layout was kept
    // for every window that showed the list (a frame outside any window
    // still keeps it there).
    QString FormStateKey() const;

    void SelectTopRow() override;
    void FillJobStatusMenu();
    // The one selected document, read from the database; null unless
    // exactly one is selected.
    TObjectRef<TPersistentObject> SingleSelectedDocument(bool aHourglass);
    // A selected grid row is a group row rather than a document.
    bool SelectionHasGroupRows() const;
    bool CanArchiveSelection();
    static int NextRowIndex(int a, int aRowCount);
    void UpdateTasks();
    // Selects the grid rows of these Ids (nothing else).
    void SelectIds(const QStringList& aIds);

    // The commands; each checks its refusals again.
    void EditSelected();
    virtual void CopySelected(const TClassMetadata* aDestClass);
    void DeleteSelected();
    void ArchiveSelected();
    void SetArchiveFilter(TkvOpenListFilter aFilter);
    void ChangeStatus(const QString& aFlagName);

    std::function<void()> OnArchiveVisibilityChanged;
    bool ObjectEventHandlingActive() const { return FObjectEventHandlingActive; }

    // IkvDocumentListPane: the frame inside a dashboard.
    void InitializeList() override { Initialize(); }
    void FilterRows(const QString& aColumn, const QString& aValue) override;
    void FilterOwner(const QString& aOwnerID) override;
    int ItemCount() override;
    int SelectedCount() override;
    QMenu* TasksMenu() override { return pmOpenList; }
    void SetShowArchives(bool aShow) override;
    void EmbedIn(std::function<void(const QString& aClassName)> aNewDocument) override;
    void SetOnItemsChanged(std::function<void()> aChanged) override { fOnItemsChanged = std::move(aChanged); }

protected:
    virtual TkvIntfPtr<IkvOpenList> CreateOpenList() = 0;
    // The column the rows are sorted by at first.
    virtual QString InitialSortColumn() const { return QString(); }
    virtual void ApplyRestrictions();
    virtual void UpdateActionsForSelection();
    virtual bool HandlesClass(const QString& aClassName) const = 0;
    // The grid's columns: captions, hidden columns, the sort.
    virtual void SetUpColumns();
    // The columns the user hides and shows through the grid's header.
    virtual QStringList OfferedColumns() const;
    // The grid layout's section below "Form States": the section of the
    // window the frame is in, else the kind's (SharedLayoutSection).
    QString LayoutSection() const;
    QString SharedLayoutSection() const;
    QAction* AddFrameCommand(const QString& aObjectName, const QString& aText, std::function<void()> aHandler);
    void ObserveEvent(const TkvEvent& aEvent);
    int ColumnOf(const QString& aName) const;
    void SetColumnHidden(const QString& aName, bool aHidden);
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

    TkvIntfPtr<IkvOpenList> fOpenList;
    QTableView* FinDocView = nullptr;
    QMenu* pmOpenList = nullptr;
    QMenu* miArchives = nullptr;
    QMenu* miTrackingStatus = nullptr;
    TkvOpenListViewModel* fView = nullptr;
    TkvGroupRowsProxyModel* fGroups = nullptr;
    bool FObjectEventHandlingActive = false;
    // The embedding window's handler of the "New ..." commands; empty when
    // the frame creates the documents itself.
    std::function<void(const QString& aClassName)> fNewDocument;

private:
    void GridSelectionChanged();
    QStringList SelectedIds() const;
    std::unique_ptr<TkvEventObserver> fEventObserver;
    std::function<void()> fOnItemsChanged;
    // The row and owner filters asked for before the list was read.
    QString fFilterString;
    std::optional<QString> fOwnerID;
};
