#pragma once

// The browser of a named list: a grid of the list's members (active ones,
// or all), sorted by unique name, with the commands to create, edit, copy,
// delete, activate and deactivate members and to change the category of
// several at once. The grid follows the list's cache row by row: a member
// stored or deleted here, in an editor or at another station (through the
// server's relay) changes, joins or leaves its row while the selection and
// the scroll position stay.
//
// The commands' rules live in kvListMemberRules and are checked again by
// every handler, so a refusal holds whoever calls it.

#include "kvuiBasicBrowseListForm.h"
#include "kvuiListModel.h"
#include "kvTypes.h"

#include "PersistentObject.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QTableView;
class QToolBar;
class QToolButton;
class TBrowseListProxy;
class TkvGroupRowsProxyModel;
class TkvCachedList;
class TQLboCustomer;
class TQLboListMember;

// What the browser needs of windows the shell does not link; set when the
// program starts.
struct TkvBrowseListServices
{
    // Opens the merge-customers wizard modally on the customer to keep.
    std::function<void(TQLboCustomer* aCustomer)> MergeCustomers;
    // The list reports of a list type as "name=id" entries, the names
    // formatted with the list's singular name.
    std::function<QStringList(TkvListType aListType, const QString& aListNameSingular)> ListReports;
    // Previews (aPreview) or prints a list report for the list's members.
    std::function<void(qint32 aId, TkvCachedList* aList, bool aActiveOnly, bool aPreview)> RunListReport;
    // Asks for a label stock, then previews or prints the members' labels.
    std::function<void(TkvCachedList* aList, bool aActiveOnly, bool aPreview)> MailingLabels;
};
TkvBrowseListServices& kvBrowseListServices();

// A cached list as the grid's model reads it.
class TkvBrowseListSource : public IkvListSource
{
public:
    explicit TkvBrowseListSource(TkvCachedList* aList) : fList(aList) {}
    bool HoldsClass(const QString& aClassName) const override;
    MemTable Members() const override;
    QVariantList Member(const QString& aId) const override;

private:
    TkvCachedList* fList;
};

class TBrowseListsForm : public TBasicBrowseListForm
{
    Q_OBJECT
public:

    explicit TBrowseListsForm(QWidget* aParent = nullptr);
    ~TBrowseListsForm() override;

    bool ActiveOnly() const { return FActiveOnly; }
    QTableView* Grid() const { return DefaultListView; }
    TkvListModel* Model() const { return fModel.get(); }
    // The rows as the grid shows them: the members, and while grouped by
    // category a group row before each category.
    TkvGroupRowsProxyModel* GroupRows() const { return fGroups; }
    bool GroupedByCategory() const;
    // A selected grid row is a group row, not a member.
    bool SelectionHasGroupRows() const;
    // The status text: the number of members shown and the list's plural
    // name (group rows are not counted).
    QString RowCountText() const;

    // The selected rows' members' Ids, in selection order.
    QStringList SelectedIDs() const;
    QString SelectedUniqueListName() const;
    bool SelectedIsInactive() const;
    TObjectRef<TQLboListMember> SelectedListMember() const;
    // Selects the row of the member (and makes it current); false when it
    // is not shown.
    bool SelectMember(const QString& aId);

    bool CanAddMember(QString& aMessage) const;

    // The commands.
    void NewMember();
    void EditMember();
    void CopyMembers();
    void DeleteMembers();
    void ToggleStatus();
    void SetActiveOnly(bool aValue);
    void SetGroupByCategory(bool aValue);
    void ChangeCategory();
    void MergeCustomers();
    void UpdateTaskCaptions();
    // Fills the Reports menu with the list's reports and, for customers and
    // vendors, the mailing labels; hidden when there are none.
    void BuildReportsMenu();

    QMenu* TasksMenu() const { return fTasksMenu; }

    // Dragging: the selected member as a drag carries it (null when no
    // member is selected).
    QMimeData* DragMimeData() const;
    // A member of another list's browser may be dropped here.
    bool AcceptsDrop(const QMimeData* aData, const QObject* aSource) const;
    // The dropped member becomes a new member of this list, opened in its
    // editor; it is stored when the user saves it there.
    void DropMember(const TDragListMemberObject& aMember);

protected:
    QString GetFormCaption() override;
    void InitializeDefaults() override;
    void UpdateFormState() override;
    void SetPermissionLevel(TkvUserPermissionLevel aLevel) override;
    void FormClose() override;
    virtual void AfterDelete() {}
    virtual void AfterCreateColumns() {}

    // The model's column of a field (-1 when the list has none).
    int Column(const QString& aField) const;

private:
    // Shows the list's columns; returns the fields shown.
    QStringList BuildColumns();
    void CellClicked(const QModelIndex& aIndex);
    void CellDoubleClicked(const QModelIndex& aIndex);
    int SelectedRowCount() const;
    void RequireLevel(TkvUserPermissionLevel aLevel) const;
    void ShowRowCount();
    // Selects the first member's row (after a group row while grouped).
    void SelectFirstMember();

    bool FActiveOnly = true;
    std::unique_ptr<TkvBrowseListSource> fSource;
    std::unique_ptr<TkvListModel> fModel;
    TBrowseListProxy* fProxy;
    TkvGroupRowsProxyModel* fGroups;
    QTableView* DefaultListView;
    QToolBar* fToolBar;
    QToolButton* fTasksButton;
    QLabel* lblRowCount;
    QMenu* fTasksMenu;
    QMenu* fReportsMenu;
    QAction* actNew;
    QAction* actEdit;
    QAction* actCopy;
    QAction* actDelete;
    QAction* actMergeCustomers;
    QAction* actMarkActive;
    QAction* actShowInactive;
    QAction* actGroupByCategory;
    QAction* actChangeCategory;
    QAction* actPreviewListReports;
};
