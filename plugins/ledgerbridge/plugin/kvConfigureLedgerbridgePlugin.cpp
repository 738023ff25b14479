/*
 * Lets the user pair list members with QuickBooks items and choose how document numbers are sent.
 * Settings are read when the wizard first shows; maps, QuickBooks items and members are read when
 * Next leaves the introduction. The map set in the shared QBMapManager is the working data: both
 * grids are rebuilt from it, and edits are written straight into it. Rows carry IDs, not pointers,
 * and each action looks its map up again. Storing happens only in CloseQuery, and only when the
 * default association has an item.
 */
#include "kvConfigureLedgerbridgePlugin.h"

#include "kvAssert.h"
#include "kvLedgerbridgeMaps.h"
#include "kvuiDialogService.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"
#include "kvuiModalResult.h"
#include "kvuiObjectBinding.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The role that holds what a row stands for, apart from its visible text: the member's ID on a
// member row, the full list name on a group row, and the QuickBooks list ID in the second column
// of an association.
constexpr int cIDRole = Qt::UserRole + 1;
// The longest group caption, in characters. Only the visible text is cut; the full list name stays
// under cIDRole.
constexpr int cGroupTextSize = 100;

// The "QuickBooksItem" column: a drop-down of "[Use Default]" (an empty
// list ID) and the QuickBooks items.
class TQBItemDelegate : public QStyledItemDelegate
{
public:
    // Keeps a pointer to the wizard's list, not a copy, so an editor opened after the items were
    // read again offers the new ones. The list must exist whenever an editor is made.
    TQBItemDelegate(const QList<TkvQBItemChoice>* aItems, QObject* aParent)
        : QStyledItemDelegate(aParent), fItems(aItems)
    {
    }
    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(aParent);
        combo->setObjectName(QStringLiteral("cbQBItem"));
        for (const TkvQBItemChoice& item : *fItems)
            combo->addItem(item.Name, item.ListID);
        return combo;
    }
    void setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const override
    {
        auto* combo = static_cast<QComboBox*>(aEditor);
        // findData gives -1 for an ID that is not in the list; max turns that into 0, the "[Use
        // Default]" entry.
        combo->setCurrentIndex(std::max(0, combo->findData(aIndex.data(cIDRole).toString())));
    }
    void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override
    {
        auto* combo = static_cast<QComboBox*>(aEditor);
        // The ID goes in before the text. Each change makes the model report dataChanged, and
        // AssociationEdited reads the ID on every report, so it finds the new one from the first
        // on.
        aModel->setData(aIndex, combo->currentData().toString(), cIDRole);
        aModel->setData(aIndex, combo->currentText(), Qt::DisplayRole);
    }

private:
    const QList<TkvQBItemChoice>* fItems;
};

// A group row is enabled but neither selectable nor editable, so it stays out of the member
// selection. It can still become the current row, which is why callers test for a parent.
QStandardItem* GroupRow(const QString& aListName)
{
    auto* group = new QStandardItem(aListName.left(cGroupTextSize));
    group->setFlags(Qt::ItemIsEnabled);
    QFont font = group->font();
    font.setBold(true);
    group->setFont(font);
    return group;
}

QTreeView* GroupedGrid(const char* aName, QStandardItemModel* aModel, QWidget* aParent)
{
    auto* grid = new QTreeView(aParent);
    grid->setObjectName(QLatin1String(aName));
    grid->setModel(aModel);
    grid->setRootIsDecorated(true);
    // Keeps the user from folding a group; expandAll still works from code and is called after
    // each rebuild.
    grid->setItemsExpandable(false);
    // The rows keep the order in which the refresh methods append them, by list and then by text.
    grid->setSortingEnabled(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->header()->setSectionsMovable(false);
    return grid;
}

} // namespace

// Page order is set by the AddPage calls: introduction 0, item map 1, settings 2. The settings
// page is last and so is the one that shows OK. The binding gets only its class here; its subject
// follows in FirstShown.
TConfigureLedgerbridgePlugin::TConfigureLedgerbridgePlugin(QWidget* aParent) : TBaseQBWizardForm(aParent)
{
    setObjectName(QStringLiteral("ConfigureLedgerbridgePlugin"));
    setWindowTitle(tr("Configure QuickBooks Link"));
    fBinding = new TkvObjectBinding(this);
    fBinding->SetSubjectClass(QStringLiteral("TkvpboQBSettings"));

    IntroductionLayout()->addSpacing(12);
    IntroductionLayout()->addWidget(kvQBWizardHeading(tr("Disclaimer:"), tsIntroduction));
    auto* disclaimer = new QPlainTextEdit(tsIntroduction);
    disclaimer->setObjectName(QStringLiteral("memDisclaimer"));
    disclaimer->setReadOnly(true);
    disclaimer->setPlainText(
        tr("QuickBooks is a product of another company and lies outside the support of this software. By using the "
           "export features you agree that the maker of this software is not liable for any change they make to "
           "your accounting data. Please review the licence agreement.\n\nBack up your accounting data before you "
           "import anything into your accounting software."));
    QPalette palette = disclaimer->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 225));
    disclaimer->setPalette(palette);
    IntroductionLayout()->addWidget(disclaimer, 1);

    tsItemMap = BuildItemMapPage();
    AddPage(tsItemMap, QStringLiteral("tsItemMap"), tr("Map Quillary Items with QuickBooks Items"));
    tsAddlSettings = BuildSettingsPage();
    AddPage(tsAddlSettings, QStringLiteral("tsAddlSettings"), tr("Additional Settings"));
    connect(pcWizard, &QStackedWidget::currentChanged, this, kvGuarded([this] {
                if (pcWizard->currentWidget() == tsAddlSettings)
                    ShowPrefixPanel();
            }));
    SetActivePageIndex(0);
    // The two grids need more room than the base's 609 x 397.
    SetDesignedClientSize(780, 440);
    setMinimumSize(780, 440);
}

TConfigureLedgerbridgePlugin::~TConfigureLedgerbridgePlugin()
{
    // The binding is a child object and is deleted after this class's members, so it is detached
    // from the settings before their reference is released.
    fBinding->SetSubject(nullptr);
}

QWidget* TConfigureLedgerbridgePlugin::BuildItemMapPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    auto* left = new QVBoxLayout;
    fMemberModel = new QStandardItemModel(this);
    grdMembers = GroupedGrid("grdMembers", fMemberModel, page);
    // Several members can be marked and added in one go, whereas the associations allow one row,
    // since the actions there work on a single focused map.
    grdMembers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdMembers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* membersLabel = new QLabel(tr("Quillary Item:"), page);
    membersLabel->setBuddy(grdMembers);
    left->addWidget(membersLabel);
    left->addWidget(grdMembers, 1);
    layout->addLayout(left, 2);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    cxButton1 = new QPushButton(QStringLiteral(">"), page);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setAutoDefault(false);
    btnDelMap = new QPushButton(QStringLiteral("<"), page);
    btnDelMap->setObjectName(QStringLiteral("btnDelMap"));
    btnDelMap->setAutoDefault(false);
    middle->addWidget(cxButton1);
    middle->addWidget(btnDelMap);
    middle->addStretch(1);
    layout->addLayout(middle);

    auto* right = new QVBoxLayout;
    fAssociationModel = new QStandardItemModel(this);
    fAssociationModel->setHorizontalHeaderLabels({tr("Quillary Item"), tr("QuickBooksItem")});
    grdAssociations = GroupedGrid("grdAssociations", fAssociationModel, page);
    grdAssociations->setSelectionMode(QAbstractItemView::SingleSelection);
    // The drop-down opens on any edit trigger, a plain click included. Only the second column of a
    // map row reacts, as the other cells lack the editable flag.
    grdAssociations->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grdAssociations->setItemDelegateForColumn(1, new TQBItemDelegate(&fQBItems, grdAssociations));
    grdAssociations->setContextMenuPolicy(Qt::CustomContextMenu);
    grdAssociations->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto* associationsLabel = new QLabel(tr("Created Associations:"), page);
    associationsLabel->setBuddy(grdAssociations);
    right->addWidget(associationsLabel);
    right->addWidget(grdAssociations, 1);
    right->addWidget(new QLabel(tr("*Use this QB Item for Default (blank) Associations."), page));
    layout->addLayout(right, 3);

    pmAssociations = new QMenu(this);
    pmAssociations->setObjectName(QStringLiteral("pmAssociations"));
    actUseForAll = pmAssociations->addAction(tr("All items of this type should use this QB Item"));
    actUseForAll->setObjectName(QStringLiteral("actUseForAll"));

    connect(cxButton1, &QPushButton::clicked, this, kvGuarded([this] { AddMaps(); }));
    connect(btnDelMap, &QPushButton::clicked, this, kvGuarded([this] { DeleteMap(); }));
    connect(actUseForAll, &QAction::triggered, this, kvGuarded([this] { UseForAll(); }));
    // The update comes first so that the menu's caption names the list of the row just clicked.
    // Group rows and empty space have no map and get no menu. The point is in viewport
    // coordinates, as a scroll area reports it.
    connect(grdAssociations, &QWidget::customContextMenuRequested, this, kvGuarded([this](const QPoint& aPoint) {
                UpdateWizardButtons();
                if (FocusedMap())
                    pmAssociations->popup(grdAssociations->viewport()->mapToGlobal(aPoint));
            }));
    // Carries a choice in the drop-down into the map at once; there is no separate step that
    // collects the grid's contents.
    connect(fAssociationModel, &QStandardItemModel::dataChanged, this,
            kvGuarded([this](const QModelIndex& aIndex) { AssociationEdited(aIndex); }));
    // The selection model was created when GroupedGrid set the model. Setting another model on the
    // grid would create a new one and leave these two connections behind.
    connect(grdMembers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            kvGuarded([this] { UpdateWizardButtons(); }));
    connect(grdAssociations->selectionModel(), &QItemSelectionModel::currentChanged, this,
            kvGuarded([this] { UpdateWizardButtons(); }));
    return page;
}

QWidget* TConfigureLedgerbridgePlugin::BuildSettingsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(tr(" QuickBooks Numbering Systems "), page);
    auto* groupLayout = new QVBoxLayout(group);
    auto* explanation = new QLabel(
        tr("You have two possibilities for numbering systems with QuickBooks.  One is for transactions transferred to "
           "QuickBooks to automatically increment the QuickBooks number (as if you hit new invoice, estimate or cash "
           "sale in QuickBooks) - which will change the number from the one in Quillary.   The other option is to "
           "send the current Quillary number to QuickBooks, with an optional prefix to show that it came from "
           "Quillary."),
        group);
    explanation->setWordWrap(true);
    // Wrapped to the page's width, however long a word of it.
    explanation->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette grey = explanation->palette();
    grey.setColor(QPalette::WindowText, Qt::darkGray);
    explanation->setPalette(grey);
    groupLayout->addWidget(explanation);
    cbUseOwnNumbering = new QCheckBox(tr("I wish to send my own numbers to QuickBooks."), group);
    cbUseOwnNumbering->setObjectName(QStringLiteral("cbUseOwnNumbering"));
    groupLayout->addWidget(cbUseOwnNumbering);
    pnlPrefix = new QWidget(group);
    pnlPrefix->setObjectName(QStringLiteral("pnlPrefix"));
    auto* prefixLayout = new QHBoxLayout(pnlPrefix);
    prefixLayout->setContentsMargins(0, 0, 0, 0);
    auto* prefixLabel =
        new QLabel(tr("Enter a prefix to append to numbers sent to QB (blank out to just send the number)."), pnlPrefix);
    prefixLabel->setWordWrap(true);
    prefixLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    edPrefix = new QLineEdit(pnlPrefix);
    edPrefix->setObjectName(QStringLiteral("edPrefix"));
    // Limits typing to the length the settings class declares for the prefix.
    edPrefix->setMaxLength(TkvpboQBSettings::PrefixSize);
    edPrefix->setMaximumWidth(80);
    prefixLabel->setBuddy(edPrefix);
    prefixLayout->addWidget(prefixLabel, 1);
    prefixLayout->addWidget(edPrefix);
    groupLayout->addWidget(pnlPrefix);
    layout->addWidget(group);
    layout->addStretch(1);

    // The controls are tied to the settings by property name, so a renamed property must be
    // renamed here as well.
    fBinding->Bind(cbUseOwnNumbering, QStringLiteral("UseOwnNumbering"), TkvPostMode::AtOnce);
    fBinding->Bind(edPrefix, QStringLiteral("NumberingPrefix"), TkvPostMode::AtOnce);
    connect(cbUseOwnNumbering, &QCheckBox::toggled, this, kvGuarded([this] { ShowPrefixPanel(); }));
    return page;
}

// Loads the stored settings and shows them. The maps are not touched here; they wait until the
// connection has been tested.
void TConfigureLedgerbridgePlugin::FirstShown()
{
    SetActivePageIndex(0);
    IQLHostServices* host = GetHostServices();
    if (host) {
        // The host hands over the one reference it returns.
        fQBSettings = kvObjectAs<TkvpboQBSettings>(
            TPersistentObjectRef::Adopt(host->RetrievePluginObject(ConfigureLedgerbridgePluginID, QBSettingsUniqueID)),
            "QuickBooks settings");
    }
    // Without a host, or with nothing stored, the wizard works on a new object with its defaults:
    // own numbering off and the prefix QLT.
    if (!fQBSettings)
        fQBSettings = TkvpboQBSettings::New();
    fBinding->SetSubject(fQBSettings.Get());
    fBinding->RefreshControls();
    // The check box reports toggled only when its state changes, so the panel is set here for the
    // case where the loaded value equals the one already shown.
    ShowPrefixPanel();
    UpdateWizardButtons();
}

void TConfigureLedgerbridgePlugin::ShowPrefixPanel()
{
    pnlPrefix->setVisible(cbUseOwnNumbering->isChecked());
}

// Adds the item map page to the pages that can be left with Next. The settings page is the last
// and shows no Next.
bool TConfigureLedgerbridgePlugin::CanGoNext()
{
    return pcWizard->currentWidget() == tsItemMap || TBaseQBWizardForm::CanGoNext();
}

void TConfigureLedgerbridgePlugin::NextBtnClick()
{
    // Raises when the connection test fails, which skips everything below. It does not change the
    // page, so the tests that follow still see the page the click came from.
    TBaseQBWizardForm::NextBtnClick();
    if (pcWizard->currentWidget() == tsIntroduction) {
        kvAssert(QBMapManager, QStringLiteral("The QuickBooks map manager has not started"));
        QBMapManager->Initialize(GetHostServices());
        // From here on CloseQuery takes the maps as loaded by this run and may store them.
        fMapsLoaded = true;
        // Items and members are read before the grids are filled: RefreshAssociations takes the
        // item names from fQBItems, and RefreshMembers takes its rows from fMembers.
        RetrieveQBItems();
        PopulateAvailableQuillaryItemsMemoryTable();
        SetActivePageIndex(pcWizard->indexOf(tsItemMap));
        RefreshGrids();
    } else if (pcWizard->currentWidget() == tsItemMap) {
        SetActivePageIndex(pcWizard->indexOf(tsAddlSettings));
    }
}

void TConfigureLedgerbridgePlugin::RetrieveQBItems()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        HideStatus();
        QApplication::restoreOverrideCursor();
    });
    ShowStatus(tr("Retrieving QuickBooks items (patience)..."));
    // Read into a local list first; if the request raises, the list in use keeps its former
    // contents.
    const QList<TkvQBItemChoice> items = Session()->ActiveItems();
    ShowStatus(tr("Preparing list of items..."));
    fQBItems.clear();
    // The entry with the empty ID must stay first, since the editor falls back to index 0. It also
    // gives a map without an item its text, through QBItemName.
    fQBItems.append({QString(), tr("[Use Default]")});
    fQBItems.append(items);
}

void TConfigureLedgerbridgePlugin::PopulateAvailableQuillaryItemsMemoryTable()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The status calls below process events, so the grid is disabled while its data is being
    // replaced; the scope guard enables it again on errors too.
    grdMembers->setEnabled(false);
    const auto restore = qScopeGuard([this] {
        grdMembers->setEnabled(true);
        HideStatus();
        QApplication::restoreOverrideCursor();
    });
    ShowStatus(tr("Retrieving Quillary items (patience)..."));
    fMembers.clear();
    const auto lists = GetHostServices()->GetListManager();
    QStringList names;
    lists->GetRegisteredListNames(names, true, true);
    for (const QString& name : names) {
        const QString listID = lists->ListIDForListName(name);
        // Only lists whose ID contains "AcctLink" take part; the others are skipped before their
        // members are fetched.
        if (!listID.contains(QLatin1String("AcctLink")))
            continue;
        ShowStatus(tr("Retrieving %1...").arg(name));
        QStringList pairs;
        lists->GetUniqueListNames(listID, pairs, true);
        for (const QString& pair : pairs) {
            // Splitting at the last equals sign keeps earlier ones in the first part: "A=B=17"
            // gives "A=B" and "17". Without any sign the index is -1, and both parts are the whole
            // text.
            const int equals = pair.lastIndexOf(QLatin1Char('='));
            fMembers.append({pair.left(equals), name, pair.mid(equals + 1)});
        }
    }
}

// Call this after a map is added or removed. The set is tidied first because both grids are built
// from it, and the buttons come last because they depend on the rows.
void TConfigureLedgerbridgePlugin::RefreshGrids()
{
    if (QBMapManager->ItemMaps())
        QBMapManager->DropMapsWithoutMember();
    RefreshMembers();
    RefreshAssociations();
    UpdateWizardButtons();
}

void TConfigureLedgerbridgePlugin::RefreshMembers()
{
    fMemberModel->clear();
    // Clearing the model drops the header labels too, so they are set on each refresh.
    fMemberModel->setHorizontalHeaderLabels({tr("Quillary Item")});
    QList<TMemberRow> shown;
    for (const TMemberRow& row : std::as_const(fMembers)) {
        // A member that has a map is left out here and appears among the associations instead;
        // deleting its map brings it back.
        if (!QBMapManager->FindMapByQuillaryID(row.QuillaryID))
            shown.append(row);
    }
    // The loop below starts a group whenever the list name changes, so rows of one list must be
    // adjacent or the list would get several groups.
    std::stable_sort(shown.begin(), shown.end(), [](const TMemberRow& a, const TMemberRow& b) {
        const int byList = QString::localeAwareCompare(a.ListName, b.ListName);
        return byList != 0 ? byList < 0 : QString::localeAwareCompare(a.UniqueListName, b.UniqueListName) < 0;
    });
    QStandardItem* group = nullptr;
    for (const TMemberRow& row : std::as_const(shown)) {
        // Compares the full name under cIDRole, not the caption: two lists that differ only after
        // the 100th character still get groups of their own.
        if (!group || group->data(cIDRole).toString() != row.ListName) {
            group = GroupRow(row.ListName);
            group->setData(row.ListName, cIDRole);
            fMemberModel->appendRow(group);
        }
        auto* item = new QStandardItem(row.UniqueListName);
        item->setData(row.QuillaryID, cIDRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        group->appendRow(item);
    }
    grdMembers->expandAll();
}

// Chooses the text by the map's list: a pricing plug-in shows its caption without mnemonics, the
// default association shows its own name, and a list member shows its unique name. A member that
// cannot be retrieved shows its ID, so the row is never left without a source for its text.
QString TConfigureLedgerbridgePlugin::QuillaryItemText(const TkvpboQBItemMap* aMap) const
{
    const QString listName = aMap->ListName();
    if (listName == QBPricingPlugins) {
        return kvWithoutMnemonics(GetHostServices()->GetPluginCaption(aMap->QuillaryItemID()));
    }
    if (listName == QBDefaultAssociation)
        return QBDefaultAssociation;
    const auto member = GetHostServices()->GetListManager()->RetrieveItemByID(
        QBMapManager->ListIDForListName(listName), aMap->QuillaryItemID());
    return member ? member->GetUniqueListName() : aMap->QuillaryItemID();
}

// An ID missing from the items read, such as that of an item no longer active, is shown as it is.
// The empty ID finds "[Use Default]".
QString TConfigureLedgerbridgePlugin::QBItemName(const QString& aListID) const
{
    for (const TkvQBItemChoice& item : fQBItems) {
        if (item.ListID == aListID)
            return item.Name;
    }
    return aListID;
}

void TConfigureLedgerbridgePlugin::RefreshAssociations()
{
    // The row that had the focus keeps it, unless its map just went.
    const QModelIndex current = grdAssociations->currentIndex();
    // Taken from the first column, because the focus may be on the QuickBooks cell, whose cIDRole
    // holds the other ID. A group row has no parent and gives an empty text.
    const QString focusedID =
        current.parent().isValid() ? current.siblingAtColumn(0).data(cIDRole).toString() : QString();
    // Removing rows moves the current index and so calls UpdateWizardButtons, while a row may
    // still stand for a map that was just deleted; FocusedMap would then fail its assertion. The
    // flag makes the buttons act as if nothing had the focus. It is still set when the focus is
    // restored below, so callers update the buttons afterwards.
    fRefreshing = true;
    const auto done = qScopeGuard([this] { fRefreshing = false; });
    // Removes the rows only; the header labels set in BuildItemMapPage remain.
    fAssociationModel->removeRows(0, fAssociationModel->rowCount());
    const TkvpboQBItemMaps* maps = QBMapManager->ItemMaps();
    if (!maps)
        return;
    struct TRow
    {
        QString ListName;
        QString Text;
        const TkvpboQBItemMap* Map;
    };
    // The rows borrow their maps from the set, which must not change until the loop below is done.
    QList<TRow> rows;
    for (int i = 0; i < maps->ItemMapCount(); ++i) {
        const TkvpboQBItemMap* map = maps->ItemMaps(i);
        rows.append({map->ListName(), QuillaryItemText(map), map});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        const int byList = QString::localeAwareCompare(a.ListName, b.ListName);
        return byList != 0 ? byList < 0 : QString::localeAwareCompare(a.Text, b.Text) < 0;
    });
    QStandardItem* group = nullptr;
    QModelIndex focus;
    for (const TRow& row : std::as_const(rows)) {
        if (!group || group->data(cIDRole).toString() != row.ListName) {
            group = GroupRow(row.ListName);
            group->setData(row.ListName, cIDRole);
            // Fills the second column of the group row with a cell that is not editable, so no
            // drop-down opens there.
            auto* blank = new QStandardItem;
            blank->setFlags(Qt::ItemIsEnabled);
            fAssociationModel->appendRow({group, blank});
        }
        auto* name = new QStandardItem(row.Text);
        name->setData(row.Map->QuillaryItemID(), cIDRole);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        name->setForeground(QColor(Qt::darkGray));
        auto* item = new QStandardItem(QBItemName(row.Map->AcctLinkID()));
        item->setData(row.Map->AcctLinkID(), cIDRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        group->appendRow({name, item});
        if (row.Map->QuillaryItemID() == focusedID)
            focus = name->index();
    }
    grdAssociations->expandAll();
    // When the map that had the focus is gone, no row matches and no current row is set here.
    if (focus.isValid())
        grdAssociations->setCurrentIndex(focus);
}

// Gives null when there is no current row, when it is a group row, or when there is no map
// manager. A row whose ID has no map means that grid and set have drifted apart, and that is
// asserted.
TkvpboQBItemMap* TConfigureLedgerbridgePlugin::FocusedMap() const
{
    const QModelIndex current = grdAssociations->currentIndex();
    if (!current.isValid() || !current.parent().isValid() || !QBMapManager)
        return nullptr;
    const QString id = current.siblingAtColumn(0).data(cIDRole).toString();
    TkvpboQBItemMap* map = QBMapManager->FindMapByQuillaryID(id);
    kvAssert(map, QStringLiteral("The association of %1 is not among the maps").arg(id));
    return map;
}

void TConfigureLedgerbridgePlugin::UpdateWizardButtons()
{
    TBaseQBWizardForm::UpdateWizardButtons();
    if (!cxButton1)
        return; // still building
    cxButton1->setEnabled(grdMembers->selectionModel()->hasSelection());
    const TkvpboQBItemMap* focused = fRefreshing ? nullptr : FocusedMap();
    // System maps cannot be deleted; DeleteMap tests the same condition again for itself.
    btnDelMap->setEnabled(focused && !QBMapManager->IsSystemMap(focused));
    actUseForAll->setEnabled(focused);
    actUseForAll->setText(focused ? tr("All %1 should use this QB Item").arg(focused->ListName())
                                  : tr("All items of this type should use this QB Item"));
}

void TConfigureLedgerbridgePlugin::AddMaps()
{
    const QModelIndexList selected = grdMembers->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected) {
        if (!index.parent().isValid())
            continue;
        // The parent row supplies the full list name from cIDRole, not the shortened caption. The
        // loop changes only the map set, so the selected indexes stay valid until RefreshGrids
        // clears the model.
        QBMapManager->ItemMaps()->AddItemMap(
            TkvpboQBItemMap::New(index.data(cIDRole).toString(), index.parent().data(cIDRole).toString()).Get());
    }
    RefreshGrids();
}

void TConfigureLedgerbridgePlugin::DeleteMap()
{
    const TkvpboQBItemMap* map = FocusedMap();
    if (!map || QBMapManager->IsSystemMap(map))
        return;
    // The map must not be used after this call. RefreshGrids then shows its member on the left
    // again if it is among those read.
    QBMapManager->DeleteItemMapByQuillaryID(map->QuillaryItemID());
    RefreshGrids();
}

void TConfigureLedgerbridgePlugin::UseForAll()
{
    const TkvpboQBItemMap* focused = FocusedMap();
    if (!focused)
        return;
    // List name and item are copied out before the loop writes to the maps, the focused one among
    // them. An empty item is spread like any other: with "[Use Default]" on the focused row, the
    // whole list goes back to the default.
    const QString listName = focused->ListName();
    const QString item = focused->AcctLinkID();
    TkvpboQBItemMaps* maps = QBMapManager->ItemMaps();
    for (int i = 0; i < maps->ItemMapCount(); ++i) {
        if (maps->ItemMaps(i)->ListName() == listName)
            maps->ItemMaps(i)->SetAcctLinkID(item);
    }
    // Only items changed, not which members have maps, so the member grid needs no rebuild.
    RefreshAssociations();
    UpdateWizardButtons();
}

void TConfigureLedgerbridgePlugin::AssociationEdited(const QModelIndex& aIndex)
{
    // Lets through only the QuickBooks cell of a map row, and nothing while the grid is being
    // rebuilt.
    if (fRefreshing || aIndex.column() != 1 || !aIndex.parent().isValid())
        return;
    const QString id = aIndex.siblingAtColumn(0).data(cIDRole).toString();
    TkvpboQBItemMap* map = QBMapManager->FindMapByQuillaryID(id);
    kvAssert(map, QStringLiteral("The association of %1 is not among the maps").arg(id));
    // Changes the map in memory only; CloseQuery stores it.
    map->SetAcctLinkID(aIndex.data(cIDRole).toString());
}

// Decides on closing and stores on the way out. The base is asked first, and its refusal stands
// with nothing stored.
void TConfigureLedgerbridgePlugin::CloseQuery(bool& CanClose)
{
    TBaseQBWizardForm::CloseQuery(CanClose);
    if (!CanClose)
        return;
    // Nothing to keep unless this run loaded the maps and they hold a
    // default association.
    const TkvpboQBItemMap* defaultMap = fMapsLoaded && QBMapManager ? QBMapManager->DefaultMap() : nullptr;
    if (!defaultMap)
        return;
    // A blank map falls back to the default association, so maps are stored only when that one
    // names an item.
    if (!defaultMap->AcctLinkID().isEmpty()) {
        grdAssociations->closePersistentEditor(grdAssociations->currentIndex());
        // Brings what the controls hold into the settings object before it is handed to the host.
        fBinding->ApplyChanges();
        QBMapManager->StoreMaps();
        GetHostServices()->StorePluginObject(ConfigureLedgerbridgePluginID, QBSettingsUniqueID, fQBSettings.Get());
        return;
    }
    // OK leaves CanClose true and returns before anything is stored. Any other answer keeps the
    // wizard open on the page where the default association can be set.
    if (DialogService->MessageDlg(tr("You must set the default association before closing.  Do you wish to exit "
                                     "without completing configuration of the QuickBooks link?"),
                                  mtConfirmation, mbOK | mbCancel) == mrOk)
        return;
    CanClose = false;
    SetActivePageIndex(pcWizard->indexOf(tsItemMap));
}
