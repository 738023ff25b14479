/*
 * Offers the members of one host list in a combo box keyed by ID, with a button to open the list
 * itself. Fill and FillWith store a function that fetches the members, FillFrom puts its table
 * into the box, and Refill fetches again after browsing, after a name is added or when a member is
 * reported stored or disposed. With a bound object, RefreshFromObject carries the attribute to the
 * box and KeyChosen carries the user's choice back. fShowing marks the changes made by the code
 * itself, which must not be written to the object.
 */
#include "kvListLookup.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvEvents.h"
#include "kvIntf.h"
#include "kvListTypes.h"
#include "kvPluginObject.h"
#include "kvuiGuard.h"
#include "kvuiLookupCombo.h"
#include "kvuiMemTableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <numeric>

TkvListLookup::TkvListLookup(const QString& aListName, QWidget* aParent)
    : QWidget(aParent)
    , fListName(aListName)
{
    setObjectName(QStringLiteral("lookup") + aListName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    fCombo = new TkvLookupCombo(this);
    fCombo->setObjectName(QStringLiteral("cb") + aListName);
    fCombo->setMinimumContentsLength(14);
    fCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fEditButton = new QToolButton(this);
    fEditButton->setObjectName(QStringLiteral("btnEdit") + aListName);
    fEditButton->setText(QStringLiteral("..."));
    fEditButton->setToolTip(tr("Edit list"));
    layout->addWidget(fCombo, 1);
    layout->addWidget(fEditButton);
    // Giving the focus to the lookup gives it to the box, so callers can treat the pair as one
    // field.
    setFocusProxy(fCombo);
    setMinimumWidth(sizeHint().width());
    fModel = new TkvMemTableModel(this);
    connect(fEditButton, &QToolButton::clicked, this, kvGuarded([this] { Browse(); }));
    connect(fCombo, &TkvLookupCombo::KeyChanged, this, kvGuarded([this](const QString& aKey) { KeyChosen(aKey); }));
    connect(fCombo, &TkvLookupCombo::NotInList, this,
            kvGuarded([this](const QString& aText) { NameNotInList(aText); }));
}

// The observer added by SetBinding captures this lookup, so it must be removed before the lookup
// goes; the bound object may live longer.
TkvListLookup::~TkvListLookup()
{
    SetBinding(nullptr, QString());
}

// aKeepIDs name members to offer even when they are inactive. Without a host the function yields
// an empty table, and the box is empty but usable.
void TkvListLookup::Fill(IQLHostServices* aServices, const QStringList& aKeepIDs)
{
    fServices = aServices;
    fKeepIDs = aKeepIDs;
    fMembers = [this](const QStringList& aKeep) {
        MemTable table;
        if (fServices)
            fServices->GetListManager()->CloneListTable(fListName, &table, true, aKeep);
        return table;
    };
    FollowList();
    FillFrom(fMembers(fKeepIDs));
}

// The caller's function is not told which IDs to keep, so it must itself return a member that has
// to stay listed.
void TkvListLookup::FillWith(IQLHostServices* aServices, TMembers aMembers)
{
    fServices = aServices;
    fKeepIDs.clear();
    fMembers = [members = std::move(aMembers)](const QStringList&) { return members(); };
    FollowList();
    FillFrom(fMembers({}));
}

void TkvListLookup::Refill()
{
    // Cleared before the fetch, so that an event arriving from here on can schedule another
    // refill.
    fRefillPending = false;
    if (!fMembers)
        return;
    // The member shown, and the one the bound object names, stay in the box
    // even when they were made inactive meanwhile.
    QStringList keep = fKeepIDs;
    // If fKeepIDs holds A while the box shows B and the object also names B, the members are
    // fetched with A and B, each once.
    QStringList chosen{Key()};
    if (fObject)
        if (const TAttribute* attribute = fObject->Attribute(fAttribute))
            chosen << attribute->AsString();
    for (const QString& id : chosen)
        if (!id.isEmpty() && !keep.contains(id))
            keep << id;
    FillFrom(fMembers(keep));
}

void TkvListLookup::Browse()
{
    if (!fServices)
        return;
    fServices->GetListManager()->BrowseList(fListName, true);
    // What was added, renamed or made inactive there is offered at once.
    Refill();
}

// Run at each fill but creates one observer at most. If there is no dispatcher yet, a later fill
// tries again.
void TkvListLookup::FollowList()
{
    if (fListObserver || !kvEventDispatcher)
        return;
    fListObserver = std::make_unique<TkvEventObserver>([this](const TkvEvent& aEvent) { ObserveEvent(aEvent); });
    fListObserver->ObserveOnly({kvecObjectStored, kvecObjectDisposed});
}

void TkvListLookup::ObserveEvent(const TkvEvent& aEvent)
{
    // One fill for a whole batch of members stored, once the list's own
    // cache has heard of them all.
    if (fRefillPending || !HoldsClass(aEvent.InstantObjectInfo().InstantClassName))
        return;
    fRefillPending = true;
    // With this as its context the timer is dropped if the lookup is destroyed first. Further
    // events are ignored until Refill clears the flag.
    QTimer::singleShot(0, this, kvGuarded([this] { Refill(); }));
}

// The list's member class is looked up once and remembered, even when the list is not found; the
// answer is then false from that point on. IsA lets members of derived classes count too.
bool TkvListLookup::HoldsClass(const QString& aClassName)
{
    if (aClassName.isEmpty() || !fServices)
        return false;
    if (!fMemberClassKnown) {
        const auto lists = fServices->GetListManager();
        for (qint32 i = 0; i < lists->ListCount(); ++i)
            if (lists->ListNameForIndex(i) == fListName) {
                fMemberClass = kvListMemberClassName(lists->ListTypeForIndex(i));
                break;
            }
        fMemberClassKnown = true;
    }
    return !fMemberClass.isEmpty() && TPersistentModel::Live()->IsA(aClassName, fMemberClass);
}

namespace {

// aTable's rows ordered by category, then by name, in any letter case.
MemTable ByCategory(const MemTable& aTable)
{
    const qint32 category = aTable.ColumnIndex(QStringLiteral("Category"));
    const qint32 name = aTable.ColumnIndex(QStringLiteral("UniqueListName"));
    std::vector<qint32> rows(size_t(aTable.RowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    // Sorts row numbers and copies the rows afterwards. Category "b" with Ann, "A" with Zed and
    // "a" with bob come out as bob, Zed, Ann, since "A" and "a" are one category. Rows equal in
    // both columns keep their order. Both columns must exist, which FillFrom sees to first.
    std::stable_sort(rows.begin(), rows.end(), [&](qint32 a, qint32 b) {
        const int byCategory = QString::compare(aTable.Value(a, category).toString(),
                                                aTable.Value(b, category).toString(), Qt::CaseInsensitive);
        if (byCategory != 0)
            return byCategory < 0;
        return QString::compare(aTable.Value(a, name).toString(), aTable.Value(b, name).toString(),
                                Qt::CaseInsensitive) < 0;
    });
    MemTable sorted;
    for (qint32 c = 0; c < aTable.ColumnCount(); ++c)
        sorted.AddColumn(aTable.ColumnAt(c).Name, aTable.ColumnAt(c).Type);
    for (qint32 row : rows)
        sorted.AppendRow(aTable.RowValues(row));
    return sorted;
}

} // namespace

// Drops empty IDs, so callers can pass attributes that may not be set.
QStringList TkvListLookup::KeepIDs(std::initializer_list<QString> aIDs)
{
    QStringList ids;
    for (const QString& id : aIDs)
        if (!id.isEmpty())
            ids << id;
    return ids;
}

void TkvListLookup::SortByCategory()
{
    if (fByCategory)
        return;
    fByCategory = true;
    auto* view = new QTreeView(fCombo);
    view->setObjectName(QStringLiteral("categoryView"));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setStretchLastSection(true);
    fCombo->setView(view);
    // Hands over a copy, because FillFrom assigns to fTable while it still reads its argument.
    // This sorts members already shown; later fills sort through fByCategory.
    FillFrom(MemTable(fTable));
}

void TkvListLookup::FitToMembers()
{
    // The lookup's own minimum width is adjusted in FillFrom, so this takes full effect with the
    // next fill.
    fFitsMembers = true;
    // Never narrower than its minimum length, as wide as its longest item.
    fCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void TkvListLookup::FillFrom(const MemTable& aTable)
{
    // Replacing the list can change the box's key. The flag keeps such a change from reaching the
    // bound object as if the user had chosen it.
    const QScopedValueRollback showing(fShowing, true);
    fTable = aTable;
    // An empty list still has the columns the box shows and keys on.
    for (const QString& column :
         {QStringLiteral("ID"), QStringLiteral("UniqueListName"), QStringLiteral("Category")})
        if (!fTable.HasColumn(column))
            fTable.AddColumn(column, QMetaType::fromType<QString>());
    if (fByCategory)
        fTable = ByCategory(fTable);
    fModel->SetTable(fTable, QStringLiteral("ID"));
    fModel->SetColumnCaption(QStringLiteral("UniqueListName"), tr("Name"));
    fModel->SetColumnCaption(QStringLiteral("Category"), tr("Category"));
    fCombo->SetList(fModel, fModel->ColumnIndex(QStringLiteral("UniqueListName")),
                    fModel->ColumnIndex(QStringLiteral("ID")));
    // The cast succeeds once SortByCategory has put its tree in; the combo box's standard list has
    // no columns to arrange.
    if (auto* view = qobject_cast<QTreeView*>(fCombo->view())) {
        // Name, then category; the other columns stay out of sight.
        const int name = fModel->ColumnIndex(QStringLiteral("UniqueListName"));
        const int category = fModel->ColumnIndex(QStringLiteral("Category"));
        for (int c = 0; c < fModel->columnCount(); ++c)
            view->setColumnHidden(c, c != name && c != category);
        // moveSection works on visual positions, so each column's present position is looked up
        // just before it is moved.
        view->header()->moveSection(view->header()->visualIndex(name), 0);
        view->header()->moveSection(view->header()->visualIndex(category), 1);
    }
    if (fFitsMembers)
        setMinimumWidth(sizeHint().width());
    // Comes last, because the object's key can be shown only once its member is in the box.
    RefreshFromObject();
}

void TkvListLookup::SetBinding(TPersistentObject* aObject, const QString& aAttributeName)
{
    // The observer number belongs to the old object, so it is removed before fObject changes.
    // Passing null just unbinds: the box keeps the key it shows.
    if (fObject && fObserver)
        fObject->RemoveChangeObserver(fObserver);
    fObserver = 0;
    fObject = aObject;
    fAttribute = aAttributeName;
    if (fObject)
        fObserver = fObject->AddChangeObserver([this](TPersistentObject*) { RefreshFromObject(); });
    RefreshFromObject();
}

void TkvListLookup::RefreshFromObject()
{
    if (!fObject)
        return;
    const TAttribute* attribute = fObject->Attribute(fAttribute);
    const QString key = attribute ? attribute->AsString() : QString();
    // Ends the round trip: KeyChosen sets the attribute, the object's observer calls back here,
    // and the box already has that key. A missing attribute counts as an empty key.
    if (fCombo->Key() == key)
        return;
    const QScopedValueRollback showing(fShowing, true);
    fCombo->SetKey(key);
}

QString TkvListLookup::Key() const
{
    return fCombo->Key();
}

// Does not raise fShowing, so a KeyChanged that results is handled like the user's choice and
// written to the bound object.
void TkvListLookup::SetKey(const QString& aKey)
{
    fCombo->SetKey(aKey);
}

QString TkvListLookup::Text() const
{
    return fCombo->currentText();
}

void TkvListLookup::KeyChosen(const QString& aKey)
{
    if (fShowing)
        return;
    // The attribute is written before KeyChanged is emitted, so listeners find the object up to
    // date. An equal value is not set again, which spares the object's observers a needless call.
    if (fObject)
        if (TAttribute* attribute = fObject->Attribute(fAttribute))
            if (attribute->AsString() != aKey)
                attribute->SetAsString(aKey);
    emit KeyChanged(aKey);
}

void TkvListLookup::NameNotInList(const QString& aText)
{
    const bool added = fServices && fServices->GetListManager()->AddListMember(fListName, aText, false);
    if (added) {
        // The new member must be in the box before its name is committed below, so that the name
        // can be matched to a key. If no fill has happened yet, Fill sets up the fetch and keeps
        // the current key.
        if (fMembers)
            Refill();
        else
            Fill(fServices, KeepIDs({Key()}));
        fCombo->setEditText(aText);
        fCombo->Commit();
        return;
    }
    fCombo->Revert();
    // The focus is set once control is back in the event loop, so a focus change under way cannot
    // take it away again. The box is the timer's context, so nothing runs if it is gone.
    QTimer::singleShot(0, fCombo, [combo = fCombo] { combo->setFocus(); });
}

TkvListLookup* TkvListLookup::Named(const QString& aListName, const QString& aComboName, QWidget* aParent)
{
    auto* lookup = new TkvListLookup(aListName, aParent);
    lookup->fCombo->setObjectName(aComboName);
    // A leading "cb" is dropped: "cbInk" gives "lookupInk", and so does "Ink". Only the object
    // names change; the members still come from aListName.
    lookup->setObjectName(QStringLiteral("lookup") +
                          (aComboName.startsWith(QStringLiteral("cb")) ? aComboName.mid(2) : aComboName));
    return lookup;
}
