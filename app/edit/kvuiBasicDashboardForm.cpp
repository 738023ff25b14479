/*
 * Gives dashboards a common frame: a caption, a list of members on the left, a pane on the right
 * for the derived form to fill, and commands on the focused member. BuildMemberPanes must run
 * before ShowMembers, which chains cached list, source, model, sorting proxy and grid. Row numbers
 * passed between the methods are rows of the proxy, as the user sees them. A changed focus reaches
 * the derived form through the callback given to ShowMembers. Commands fetch the member by the
 * focused row's ID, act on it, then move the focus by name.
 */
#include "kvuiBasicDashboardForm.h"

#include "QLEditFormFactoryIntf.h"
#include "kvListMemberRules.h"
#include "kvLists.h"
#include "kvuiCaptionPanel.h"
#include "kvuiFitToText.h"
#include "kvuiFormConventions.h"
#include "kvuiGridLayoutState.h"
#include "kvuiGuard.h"
#include "kvuiLinkLabel.h"
#include "kvuiListLookup.h"
#include "kvuiListModel.h"
#include "kvuiDialogService.h"
#include "kvuiModalResult.h"
#include "kvuiSortFilterProxyModel.h"
#include "qlboErrors.h"
#include "qlboListMember.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cID = QStringLiteral("ID");
const QString cActive = QStringLiteral("Active");
const QString cUniqueListName = QStringLiteral("UniqueListName");
constexpr int cActiveColumnWidth = 20;

// One opener shared by all dashboards; report links read it both when they are made and when they
// are clicked.
TBasicDashboardForm::TReportOpener gReportOpener;

} // namespace

TBasicDashboardForm::TBasicDashboardForm(QWidget* aParent)
    : TBasicChildForm(aParent)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* caption = new TkvCaptionPanel(MainPanel(), "lblTitle", QString(), QColor(0, 0, 128));
    lblTitle = caption->Caption();
    layout->addWidget(caption);
    fBody = new QWidget(MainPanel());
    fBody->setObjectName(QStringLiteral("Body"));
    layout->addWidget(fBody, 1);
}

TBasicDashboardForm::~TBasicDashboardForm()
{
    // The model and its source are members and die before the base class deletes the child
    // widgets. The grid and the proxy are therefore unhooked first, or they would outlive the
    // model they point to.
    if (fMemberGrid)
        fMemberGrid->setModel(nullptr);
    if (fProxy)
        fProxy->setSourceModel(nullptr);
}

QLabel* TBasicDashboardForm::ValueLabel(QWidget* aParent, const char* aName)
{
    auto* label = new QLabel(aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QTableView* TBasicDashboardForm::ReadOnlyGrid(QWidget* aParent, const char* aName)
{
    auto* grid = new QTableView(aParent);
    grid->setObjectName(QString::fromLatin1(aName));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Returns the empty right-hand pane for the caller to lay out. The proxy made here has no source
// until ShowMembers gives it one.
QWidget* TBasicDashboardForm::BuildMemberPanes(const QString& aPlural, const QString& aGridName,
                                               const QList<QAction*>& aCommands, std::function<void()> aEdit)
{
    auto* body = new QHBoxLayout(Body());
    body->setContentsMargins(6, 6, 6, 6);
    auto* splitter = new QSplitter(Qt::Horizontal, Body());
    body->addWidget(splitter);

    auto* left = new QWidget(splitter);
    fMembersPane = left;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* toolBar = new QToolBar(left);
    toolBar->setObjectName(aPlural + QStringLiteral("ToolBar"));
    // One menu serves both the tool button and the grid's context menu, so the two offer the same
    // commands.
    auto* menu = new QMenu(aPlural, this);
    menu->setObjectName(aPlural + QStringLiteral("Menu"));
    for (QAction* a : aCommands)
        menu->addAction(a);
    UpdateStateOn(menu);
    auto* button = new QToolButton(toolBar);
    button->setObjectName(aPlural + QStringLiteral("Button"));
    button->setText(aPlural);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(button);
    leftLayout->addWidget(toolBar);
    fMemberGrid = ReadOnlyGrid(left, aGridName.toLatin1().constData());
    fMemberGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fMemberGrid, &QTableView::customContextMenuRequested, this, kvGuarded([this, menu](const QPoint& aPos) {
                // The position arrives in viewport coordinates; mapping it from the grid itself
                // would shift the menu by the header's height.
                menu->popup(fMemberGrid->viewport()->mapToGlobal(aPos));
            }));
    connect(fMemberGrid, &QTableView::doubleClicked, this, kvGuarded([edit = std::move(aEdit)] { edit(); }));
    leftLayout->addWidget(fMemberGrid, 1);
    fProxy = new TkvSortFilterProxyModel(this);

    auto* right = new QWidget(splitter);
    // Extra width is shared 1 to 3: of 400 additional pixels the list takes 100 and the right pane
    // 300.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    return right;
}

void TBasicDashboardForm::ShowMembers(const QString& aListName, const QString& aNameCaption,
                                      std::function<void()> aChanged)
{
    // A missing registry is treated like an unknown list and ends in the same exception.
    fMembers = kvgListRegistry ? kvgListRegistry->FindList(aListName) : nullptr;
    if (!fMembers)
        throw EQLboInvalidOperation(tr("The list %1 is not registered.").arg(aListName));
    fMembers->Refresh(false, 45);
    // The model works on a plain pointer to the source, so the source is made first and must live
    // as long as the model.
    fSource = std::make_unique<TkvCachedListSource>(fMembers);
    fModel = std::make_unique<TkvListModel>(fSource.get());
    fModel->SetColumnCaption(cUniqueListName, aNameCaption);
    fModel->SetColumnCaption(cActive, tr("Active"));
    fProxy->setSourceModel(fModel.get());
    // The flag, the proxy's filter and the hidden Active column have to agree; SetActiveOnly
    // changes the three together later.
    fActiveOnly = true;
    fProxy->SetActiveOnly(true, fModel->ColumnIndex(cActive));
    fMemberGrid->setModel(fProxy);
    fMemberGrid->setSortingEnabled(true);
    for (int c = 0; c < fModel->columnCount(); ++c)
        fMemberGrid->setColumnHidden(c, c != fModel->ColumnIndex(cUniqueListName));
    // Moves Active to the far left on screen only. Logical column numbers stay as they are, so
    // ColumnIndex remains right for the model, the proxy and the grid.
    fMemberGrid->horizontalHeader()->moveSection(
        fMemberGrid->horizontalHeader()->visualIndex(fModel->ColumnIndex(cActive)), 0);
    fMemberGrid->sortByColumn(fModel->ColumnIndex(cUniqueListName), Qt::AscendingOrder);
    kvFitGridToCaptions(fMemberGrid->horizontalHeader());
    // The name is the one column the user may hide: the key stays hidden
    // and showing inactive members shows Active.
    TkvGridLayoutState::Follow(fMemberGrid, FormStateSection(), {{cUniqueListName}});
    // A new focused member, however it came (keys, clicks, a delete).
    connect(fMemberGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            kvGuarded([changed = aChanged] { changed(); }));
    UpdateStateOn(fMemberGrid->selectionModel());
    // Comes after the connection, so focusing the first row already reports through aChanged. An
    // empty list has no row to focus and sends no signal, hence the direct call below.
    FocusRow(0);
    if (fProxy->rowCount() == 0)
        aChanged();
}

void TBasicDashboardForm::AddBelowMembers(QWidget* aPane)
{
    aPane->setParent(fMembersPane);
    // The cast relies on BuildMemberPanes having given this pane a vertical layout.
    static_cast<QVBoxLayout*>(fMembersPane->layout())->addWidget(aPane);
}

int TBasicDashboardForm::MemberRowCount() const
{
    return fProxy ? fProxy->rowCount() : 0;
}

void TBasicDashboardForm::SetActiveOnly(bool aValue)
{
    fActiveOnly = aValue;
    const int active = fModel->ColumnIndex(cActive);
    fProxy->SetActiveOnly(aValue, active);
    fMemberGrid->setColumnHidden(active, aValue);
    // A column just shown needs a usable width: a caption needing 48 pixels gives 48, one needing
    // 12 gives the minimum of 20.
    if (!aValue)
        fMemberGrid->setColumnWidth(active,
                                    qMax(cActiveColumnWidth, kvHeaderCaptionWidth(fMemberGrid->horizontalHeader(), active)));
    ApplyPermissions();
}

void TBasicDashboardForm::FocusRow(int aRow)
{
    // The model is tested first because the proxy may not exist before the panes are built. A row
    // out of range is ignored, so FocusRow(0) is harmless on an empty list.
    if (!fModel || aRow < 0 || aRow >= fProxy->rowCount())
        return;
    fMemberGrid->selectionModel()->setCurrentIndex(fProxy->index(aRow, fModel->ColumnIndex(cUniqueListName)),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString TBasicDashboardForm::MemberCell(int aRow, const QString& aColumn) const
{
    // With no focused row the callers pass -1 and get an empty string, which they treat as no
    // member.
    if (!fModel || aRow < 0 || aRow >= fProxy->rowCount())
        return {};
    return fProxy->index(aRow, fModel->ColumnIndex(aColumn)).data(Qt::EditRole).toString();
}

bool TBasicDashboardForm::LocateMember(const QString& aName)
{
    if (!fModel)
        return false;
    // The first shown row of that name, looked for in the list's own table
    // (tens of thousands of customers) rather than row by row through the
    // sorted view.
    const int name = fModel->ColumnIndex(cUniqueListName);
    // Smallest shown row so far. The model's order is not the sorted one: if the name stands in
    // model rows 4 and 9, shown as rows 7 and 3, the result is 3.
    int found = -1;
    for (int r = 0; r < fModel->rowCount(); ++r) {
        if (fModel->Value(r, name).toString() != aName)
            continue;
        // A member the filter hides maps to an invalid index, so an inactive member is not located
        // while only active ones are shown.
        const QModelIndex shown = fProxy->mapFromSource(fModel->index(r, name));
        if (shown.isValid() && (found < 0 || shown.row() < found))
            found = shown.row();
    }
    if (found < 0)
        return false;
    FocusRow(found);
    return true;
}

QString TBasicDashboardForm::SelectedMemberName() const
{
    return fMemberGrid ? MemberCell(fMemberGrid->currentIndex().row(), cUniqueListName) : QString();
}

QString TBasicDashboardForm::SelectedMemberId() const
{
    return fMemberGrid ? MemberCell(fMemberGrid->currentIndex().row(), cID) : QString();
}

QString TBasicDashboardForm::MemberNameAbove() const
{
    const int row = fMemberGrid ? fMemberGrid->currentIndex().row() : -1;
    // The first row has nothing above it and gives an empty name, as does having no focus.
    return row > 0 ? MemberCell(row - 1, cUniqueListName) : QString();
}

bool TBasicDashboardForm::HasReportOpener()
{
    return bool(gReportOpener);
}

void TBasicDashboardForm::SetReportOpener(TReportOpener aOpener)
{
    gReportOpener = std::move(aOpener);
}

QLabel* TBasicDashboardForm::Link(QWidget* aParent, const char* aName, const QString& aText,
                                  std::function<void()> aClick)
{
    return kvNewLinkLabel(aParent, aName, aText, std::move(aClick));
}

QLabel* TBasicDashboardForm::ReportLink(QWidget* aParent, const char* aName, const QString& aText,
                                        const QString& aReport, std::function<TObjectRef<TPersistentObject>()> aObject)
{
    // The object is asked for at the click, not when the link is made, so the report gets the
    // member focused at that moment. The local reference holds it while the opener runs.
    QLabel* link = Link(aParent, aName, aText, [aReport, aObject] {
        if (!gReportOpener)
            return;
        const TObjectRef<TPersistentObject> object = aObject();
        gReportOpener(aReport, object.Get());
    });
    // Decided once, here: an opener set later does not enable links that already exist, so it has
    // to be set before the dashboards are built.
    link->setEnabled(gReportOpener != nullptr);
    if (!gReportOpener)
        link->setToolTip(tr("Not available yet."));
    return link;
}

// --- the commands on the focused member

TObjectRef<TQLboListMember> TBasicDashboardForm::SelectedMemberAs(const QString& aClassName) const
{
    const QString id = SelectedMemberId();
    if (id.isEmpty())
        return {};
    auto object = TPersistentObject::Retrieve(aClassName, id);
    // An object of another class fails the cast and gives an empty reference, the same answer as
    // no focused member.
    return TObjectRef<TQLboListMember>(dynamic_cast<TQLboListMember*>(object.Get()));
}

void TBasicDashboardForm::NewMember(const QString& aClassName, const QString& aListName)
{
    auto object = TPersistentObject::Create(aClassName);
    auto* member = dynamic_cast<TQLboListMember*>(object.Get());
    if (!member || !EditFormFactory)
        return;
    // The list is set before the editor opens, so the editor sees which list the new member
    // belongs to.
    member->SetListID(aListName);
    // After anything but OK the focus stays where it was. If the filter hides the new member,
    // LocateMember finds nothing and the focus stays too.
    if (EditFormFactory->EditItem(member, false) == mrOk)
        LocateMember(member->UniqueListName());
}

void TBasicDashboardForm::CopyMember(const TQLboListMember* aMember)
{
    if (!aMember)
        return;
    const TObjectRef<TQLboListMember> copy = kvListMemberRules::CopyMember(aMember);
    LocateMember(copy->UniqueListName());
}

void TBasicDashboardForm::EditMember(TQLboListMember* aMember)
{
    if (aMember && EditFormFactory)
        EditFormFactory->EditItem(aMember, false);
}

// The refusals that hold for any member come first, then the user's confirmation, then the
// caller's own check, which supplies the text shown when it refuses. Nothing is changed until all
// have passed.
void TBasicDashboardForm::DeleteMember(TQLboListMember* aMember, const std::function<bool(QString&)>& aCanDelete)
{
    // The multi-user refusal comes before the question.
    kvListMemberRules::RequireSingleUserModeToDelete();
    if (kvListMemberRules::IsCheckedOutCopy())
        throw EQLboInvalidOperation(tr("List members cannot be deleted in a checked out copy of the database."));
    if (!aMember)
        return;
    if (DialogService->MessageDlg(tr("Permanently delete %1?").arg(aMember->UniqueListName()), mtWarning,
                                  mbOK | mbCancel) != mrOk)
        return;
    QString message;
    if (!aCanDelete(message)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return;
    }
    // Read before Dispose, while the member's row still tells which one stands above it. Deleting
    // row 5 focuses the name from row 4; deleting the first row, or losing that name from the
    // view, focuses row 0.
    const QString above = MemberNameAbove();
    aMember->Dispose();
    if (above.isEmpty() || !LocateMember(above))
        FocusRow(0);
}

// True means the status was toggled. A refusal has already been shown to the user, so callers need
// no message of their own.
bool TBasicDashboardForm::ToggleMemberStatus(TQLboListMember* aMember, const QString& aCheckedOutMessage)
{
    if (!aMember)
        return false;
    QString message;
    if (!kvListMemberRules::CanToggleStatus(aMember, message, aCheckedOutMessage)) {
        DialogService->MessageDlg(message, mtError, mbOK);
        return false;
    }
    kvListMemberRules::ToggleStatus(aMember, aCheckedOutMessage);
    return true;
}

void TBasicDashboardForm::AddStatusCommands(std::function<void()> aToggle)
{
    // The caption given here is a starting text; UpdateStatusCommands replaces it with one naming
    // the member.
    actMarkActive = AddCommand(QStringLiteral("actMarkActive"), tr("Mark Active"), std::move(aToggle));
    actShowInactive = AddCommand(QStringLiteral("actShowInactive"), tr("Show Inactive"),
                                 [this] { SetActiveOnly(!ActiveOnly()); });
}

void TBasicDashboardForm::UpdateStatusCommands(const TQLboListMember* aMember, const QString& aShowInactive,
                                               const QString& aHideInactive)
{
    // Needs AddStatusCommands to have run. The text tells what a click will do, so while inactive
    // members are hidden it offers to show them.
    actShowInactive->setText(ActiveOnly() ? aShowInactive : aHideInactive);
    actMarkActive->setVisible(aMember != nullptr);
    if (aMember) {
        // The member as its list holds it now: the object in hand does not
        // hear of a change made at another station.
        QString name = aMember->UniqueListName();
        bool active = aMember->Active();
        // Without a valid cached name, both name and status come from the object, so the two are
        // not mixed from different sources.
        if (const QVariant cached = fMembers ? fMembers->CachedValue(aMember->Id(), cUniqueListName) : QVariant();
            cached.isValid()) {
            name = cached.toString();
            active = fMembers->CachedValue(aMember->Id(), cActive).toBool();
        }
        name = kvMenuText(name);
        // The caption offers the opposite of the present state: an active member named Oak reads
        // "Make Oak inactive".
        actMarkActive->setText(active ? tr("Make %1 inactive").arg(name) : tr("Make %1 active").arg(name));
    }
}
