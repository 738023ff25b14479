#pragma once

// The base of the dashboards: a child window with a navy caption panel
// at the top carrying the dashboard's title, and below it the members of
// one cached list (customers, vendors) down the left, with a tool-bar
// button and a pop-up menu of the list's commands, beside a pane that the
// dashboard fills for the member focused.

#include "kvuiBasicChildForm.h"

#include "PersistentObject.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTableView;
class TkvCachedList;
class TkvCachedListSource;
class TkvListModel;
class TkvSortFilterProxyModel;
class TQLboListMember;

class TBasicDashboardForm : public TBasicChildForm
{
    Q_OBJECT
public:
    explicit TBasicDashboardForm(QWidget* aParent = nullptr);
    ~TBasicDashboardForm() override;

    QLabel* TitleLabel() const { return lblTitle; }
    // The panel below the caption that a dashboard fills.
    QWidget* Body() const { return fBody; }

    // Opens a registered report (by its caption) for a customer or vendor;
    // the program hands it in, as the reports stand beside the editors.
    using TReportOpener = std::function<void(const QString& aCaption, TPersistentObject* aObject)>;
    static void SetReportOpener(TReportOpener aOpener);
    static bool HasReportOpener();

    // Focuses the member row at that place in the grid.
    void FocusRow(int aRow);
    bool ActiveOnly() const { return fActiveOnly; }
    // Shows inactive members too (with their Active column) or not.
    void SetActiveOnly(bool aValue);

    // A label of a value (object name aName) that can be selected.
    static QLabel* ValueLabel(QWidget* aParent, const char* aName);

protected:
    // The body: on the left a tool bar with the button aPlural (object names
    // aPlural + "ToolBar", "Menu", "Button") opening aCommands, and the
    // members' grid aGridName with the same menu as its pop-up menu and
    // aEdit on a double click; returns the pane on the right.
    QWidget* BuildMemberPanes(const QString& aPlural, const QString& aGridName, const QList<QAction*>& aCommands,
                              std::function<void()> aEdit);
    // Shows the members of the cached list aListName (active ones only at
    // first), sorted by their name captioned aNameCaption, the grid's
    // layout kept; aChanged runs for every newly focused member.
    void ShowMembers(const QString& aListName, const QString& aNameCaption, std::function<void()> aChanged);
    QTableView* MemberGrid() const { return fMemberGrid; }
    // A pane put under the members' grid.
    void AddBelowMembers(QWidget* aPane);
    int MemberRowCount() const;
    // Focuses the row of that unique name; false when it is not shown.
    bool LocateMember(const QString& aName);
    QString SelectedMemberName() const;
    QString SelectedMemberId() const;
    // The name in the row above the focused one (empty for the first).
    QString MemberNameAbove() const;

    // A link (object name aName) that runs aClick; a report link is
    // disabled while no report opener is handed in.
    QLabel* Link(QWidget* aParent, const char* aName, const QString& aText, std::function<void()> aClick);
    QLabel* ReportLink(QWidget* aParent, const char* aName, const QString& aText, const QString& aReport,
                       std::function<TObjectRef<TPersistentObject>()> aObject);
    static QTableView* ReadOnlyGrid(QWidget* aParent, const char* aName);

    // The commands on the focused member, the same for every list: the
    // dashboard runs them with the member of its own class.
    // The focused member, read from the database; null when none.
    TObjectRef<TQLboListMember> SelectedMemberAs(const QString& aClassName) const;
    // A new member of the list aListName, edited, and focused once stored.
    void NewMember(const QString& aClassName, const QString& aListName);
    // A stored copy of the member, focused.
    void CopyMember(const TQLboListMember* aMember);
    void EditMember(TQLboListMember* aMember);
    // Refused in multi-user mode and in a checked-out copy before the
    // question; asks, then deletes unless aCanDelete refuses (saying why),
    // and focuses the row above.
    void DeleteMember(TQLboListMember* aMember, const std::function<bool(QString& aMessage)>& aCanDelete);
    // Makes the member inactive or active again; false (with an error
    // shown) when its rules refuse, aCheckedOutMessage for a checked-out
    // copy.
    bool ToggleMemberStatus(TQLboListMember* aMember, const QString& aCheckedOutMessage);
    // The commands that toggle the focused member's status (running
    // aToggle) and show inactive members, made in the order of the list's
    // menu.
    void AddStatusCommands(std::function<void()> aToggle);
    // Their captions for the member focused (null: none), aShowInactive and
    // aHideInactive naming the list's members.
    void UpdateStatusCommands(const TQLboListMember* aMember, const QString& aShowInactive,
                              const QString& aHideInactive);
    QAction* actMarkActive = nullptr;
    QAction* actShowInactive = nullptr;

private:
    QString MemberCell(int aRow, const QString& aColumn) const;

    QLabel* lblTitle;
    QWidget* fBody;
    QTableView* fMemberGrid = nullptr;
    QWidget* fMembersPane = nullptr;
    bool fActiveOnly = true;
    TkvCachedList* fMembers = nullptr;
    std::unique_ptr<TkvCachedListSource> fSource;
    std::unique_ptr<TkvListModel> fModel;
    TkvSortFilterProxyModel* fProxy = nullptr;
};
