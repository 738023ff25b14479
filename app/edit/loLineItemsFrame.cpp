#include "loLineItemsFrame.h"

#include "Broker.h"
#include "PersistentObject.h"
#include "kvError.h"
#include "kvSQLTunnelNexus.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiColumnCursor.h"
#include "kvuiDialogService.h"
#include "kvuiFitToText.h"
#include "kvuiGuard.h"
#include "kvuiMenuUtils.h"
#include "kvuiPluginHostForm.h"
#include "kvuiSpellCheckDialog.h"
#include "kvuiValidators.h"
#include "loEditLineItemGroupForm.h"
#include "loLineGridView.h"
#include "loLineItemsModel.h"
#include "loPluginListDisplayController.h"
#include "loSelectItemsToGroupForm.h"
#include "qlboCustomer.h"
#include "qlboFinDoc.h"
#include "qlboLineItem.h"
#include "qlboServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const cPluginIdProperty = "kvPluginID";

// The cell editors: several lines for a description, numbers through the
// number validator, the sales taxes in a combo that also takes a new name.
class TLineItemsDelegate : public QStyledItemDelegate
{
public:
    explicit TLineItemsDelegate(TLineItemsModel* aModel, QObject* aParent)
        : QStyledItemDelegate(aParent)
        , fModel(aModel)
    {
    }

    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& aOption,
                          const QModelIndex& aIndex) const override
    {
        switch (aIndex.column()) {
        case TLineItemsModel::DescriptionColumn: {
            auto* edit = new QPlainTextEdit(aParent);
            edit->setObjectName(QStringLiteral("DescriptionEditor"));
            edit->setTabChangesFocus(true);
            return edit;
        }
        case TLineItemsModel::TaxColumn: {
            auto* combo = new QComboBox(aParent);
            combo->setObjectName(QStringLiteral("TaxEditor"));
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(fModel->SalesTaxNames());
            return combo;
        }
        case TLineItemsModel::QuantityColumn:
        case TLineItemsModel::EachColumn:
        case TLineItemsModel::ExtendedColumn: {
            auto* edit = new QLineEdit(aParent);
            edit->setObjectName(QStringLiteral("NumberEditor"));
            edit->setValidator(new TkvNumberValidator(false, edit));
            edit->setAlignment(Qt::AlignRight);
            return edit;
        }
        default:
            return QStyledItemDelegate::createEditor(aParent, aOption, aIndex);
        }
    }

    void setEditorData(QWidget* aEditor, const QModelIndex& aIndex) const override
    {
        const QString text = aIndex.data(Qt::EditRole).toString();
        if (auto* edit = qobject_cast<QPlainTextEdit*>(aEditor)) {
            edit->setPlainText(text);
            edit->selectAll();
        } else if (auto* combo = qobject_cast<QComboBox*>(aEditor)) {
            combo->setCurrentText(aIndex.data(Qt::DisplayRole).toString());
        } else {
            QStyledItemDelegate::setEditorData(aEditor, aIndex);
        }
    }

    void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override
    {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(aEditor)) {
            if (edit->toPlainText() != aIndex.data(Qt::EditRole).toString())
                aModel->setData(aIndex, edit->toPlainText());
        } else if (auto* combo = qobject_cast<QComboBox*>(aEditor)) {
            if (combo->currentText() != aIndex.data(Qt::DisplayRole).toString())
                aModel->setData(aIndex, combo->currentText());
        } else if (auto* line = qobject_cast<QLineEdit*>(aEditor)) {
            if (line->text() != aIndex.data(Qt::EditRole).toString())
                aModel->setData(aIndex, line->text());
        } else {
            QStyledItemDelegate::setModelData(aEditor, aModel, aIndex);
        }
    }

    void updateEditorGeometry(QWidget* aEditor, const QStyleOptionViewItem& aOption,
                              const QModelIndex& aIndex) const override
    {
        QRect rect = aOption.rect;
        // A description gets room for three lines while it is edited.
        if (aIndex.column() == TLineItemsModel::DescriptionColumn)
            rect.setHeight(qMax(rect.height(), aEditor->fontMetrics().lineSpacing() * 3 + 8));
        aEditor->setGeometry(rect);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override
    {
        QStyledItemDelegate::initStyleOption(aOption, aIndex);
        if (aIndex.column() == TLineItemsModel::EachColumn || aIndex.column() == TLineItemsModel::ExtendedColumn)
            kvAmountCellOption(aOption);
    }

private:
    TLineItemsModel* fModel;
};

// The first document above a line, through its owners.
TQLboFinDoc* DocumentOf(TQLboLineItem* aLine)
{
    for (TPersistentObject* o = aLine ? aLine->Owner() : nullptr; o; o = o->Owner())
        if (auto* doc = dynamic_cast<TQLboFinDoc*>(o))
            return doc;
    return nullptr;
}

// The object at the top of a line's owners: its document, or the line
// itself when it belongs to none.
TPersistentObject* TopOwner(TPersistentObject* aObject)
{
    while (aObject && aObject->Owner())
        aObject = aObject->Owner();
    return aObject;
}

QString TrFrame(const char* aText)
{
    return QCoreApplication::translate("TLineItemsFrame", aText);
}

bool gDeveloperControls = false;

} // namespace

TLineItemsFrame::TLineItemsFrame(QWidget* aParent)
    : QWidget(aParent)
    , fRowCommands({[this] { return FocusedRow(); }, [this] { return fModel->rowCount(); },
                    [this] { return FArchivedMode; },
                    [this](int aRow) {
                        // A deep copy with new Ids for the line and everything
                        // in it; it is stored with the document.
                        const TPersistentObjectRef copy = fModel->LineAt(aRow)->Clone();
                        TLineItemsRecalculation recalculation(fLineItem);
                        fModel->InsertLine(aRow, static_cast<TQLboLineItem*>(copy.Get()));
                    },
                    [this](int aRow) {
                        // Taken out of the document only: the document's
                        // store removes it.
                        TLineItemsRecalculation recalculation(fLineItem);
                        fModel->RemoveRow(aRow);
                    },
                    [this](int aFrom, int aTo) {
                        TLineItemsRecalculation recalculation(fLineItem);
                        fModel->MoveRow(aFrom, aTo);
                    },
                    [this](int aRow) { LinesChangedAt(aRow); }})
{
    setObjectName(QStringLiteral("LineItemsFrame"));
    fModel = new TLineItemsModel(this);

    fGrid = TLineGridView::NewGrid(this, "ItemsGrid", TrFrame("Line items"));
    fGrid->setModel(fModel);
    fGrid->setItemDelegate(new TLineItemsDelegate(fModel, fGrid));
    fGrid->setDragDropOverwriteMode(true);
    fGrid->setWordWrap(true);
    fGrid->setTextElideMode(Qt::ElideRight);
    fGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #666666; color: white; border: 1px solid #808080; "
                       "padding: 2px; }"));
    fGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int column : {int(TLineItemsModel::IDColumn), int(TLineItemsModel::OverriddenColumn),
                       int(TLineItemsModel::IsGroupItemColumn)})
        fGrid->setColumnHidden(column, true);
    QHeaderView* header = fGrid->horizontalHeader();
    header->setSectionResizeMode(TLineItemsModel::DescriptionColumn, QHeaderView::Stretch);
    fGrid->setColumnWidth(TLineItemsModel::ItemTypeColumn, 28);
    fGrid->setColumnWidth(TLineItemsModel::QuantityColumn, 60);
    fGrid->setColumnWidth(TLineItemsModel::TaxColumn, 120);
    for (int column : {int(TLineItemsModel::EachColumn), int(TLineItemsModel::ExtendedColumn)})
        kvFitAmountColumn(fGrid, column);
    new TkvColumnCursor(fGrid, TLineItemsModel::TaxColumn, kvCheckMarkCursor());
    kvFitColumnsToCaptions(header);

    // Commands.
    const auto command = [this](const char* aName, const QString& aText, void (TLineItemsFrame::*aHandler)()) {
        auto* action = new QAction(aText, this);
        action->setObjectName(QLatin1String(aName));
        connect(action, &QAction::triggered, this, kvGuarded([this, aHandler] { (this->*aHandler)(); }));
        return action;
    };
    acEditItem = command("acEditItem", TrFrame("Edit Item"), &TLineItemsFrame::acEditItemExecute);
    const TLineGridCommands::TActions rowActions = fRowCommands.MakeActions(this, fGrid);
    acCopyItem = rowActions.CopyItem;
    acDeleteItem = rowActions.DeleteItem;
    acMoveItemUp = rowActions.MoveItemUp;
    acMoveItemDown = rowActions.MoveItemDown;
    acUngroupLineItem = command("acUngroupLineItem", TrFrame("Ungroup Line Item..."),
                                &TLineItemsFrame::acUngroupLineItemExecute);
    acCreateLineItemGroup = command("acCreateLineItemGroup", TrFrame("Create line item group from existing items..."),
                                    &TLineItemsFrame::acCreateLineItemGroupExecute);

    // The Add menu.
    pmAddItems = new QMenu(this);
    pmAddItems->setObjectName(QStringLiteral("pmAddItems"));
    miLineItemGroup = pmAddItems->addAction(TrFrame("Line Item Group..."));
    miLineItemGroup->setObjectName(QStringLiteral("miLineItemGroup"));
    connect(miLineItemGroup, &QAction::triggered, this, kvGuarded([this] { LineItemGroup1Click(); }));
    miDiscountLineItem = pmAddItems->addAction(TrFrame("Discount Line Item..."));
    miDiscountLineItem->setObjectName(QStringLiteral("miDiscountLineItem"));
    connect(miDiscountLineItem, &QAction::triggered, this, kvGuarded([this] { miDiscountLineItemClick(); }));
    pmAddItems->addSeparator();
    fTemplatesMenu = pmAddItems->addMenu(TrFrame("Templates"));
    fTemplatesMenu->setObjectName(QStringLiteral("miTemplates"));
    fTemplatesMenu->menuAction()->setObjectName(QStringLiteral("miTemplatesMenu"));
    fPluginsSeparator = pmAddItems->addSeparator();
    btnAddItem = TLineGridView::AddItemButton(this, TrFrame("Add Item"), pmAddItems);
    // The templates and plug-ins offered are those stored as the menu opens:
    // a template saved, renamed or removed meanwhile (in this window, another
    // or at another station) shows as it now is.
    connect(pmAddItems, &QMenu::aboutToShow, this, kvGuarded([this] { BuildAddMenu(); }));
    QList<QWidget*> buttons{btnAddItem, TLineGridCommands::Button(this, "btnEditItem", acEditItem),
                            TLineGridCommands::Button(this, "btnCopyItem", acCopyItem),
                            TLineGridCommands::Button(this, "btnDeleteItem", acDeleteItem)};
    if (gDeveloperControls) {
        const auto button = [this](const char* aName, const QString& aText, void (TLineItemsFrame::*aHandler)()) {
            auto* b = new QPushButton(aText, this);
            b->setObjectName(QLatin1String(aName));
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, kvGuarded([this, aHandler] { (this->*aHandler)(); }));
            return b;
        };
        btnRF = button("btnRF", QStringLiteral("RF"), &TLineItemsFrame::RecalculateOwner);
        btnRL = button("btnRL", QStringLiteral("RL"), &TLineItemsFrame::RecalculateRoot);
        buttons << btnRF << btnRL;
        miShowPluginDataObjectXml = command("miShowPluginDataObjectXml",
                                            QStringLiteral("DEBUG: Show PluginDataObject XML"),
                                            &TLineItemsFrame::ShowPluginDataObjectXml);
    }
    TLineGridView::LayOut(this, buttons, fGrid);

    // A double click opens the line; a click on the focused cell, F2 or
    // typing edits the cell in place.
    connect(fGrid, &QTableView::doubleClicked, this, kvGuarded([this] { acEditItemExecute(); }));
    TLineGridView::Connect(
        fGrid, this, [this](const QPoint& aPosition) { ShowContextMenu(aPosition); },
        [this] { UpdateActionStates(); });
    connect(fModel, &TLineItemsModel::LineEdited, this, kvGuarded([this] { emit LinesChanged(); }));
    connect(fModel, &TLineItemsModel::LineDropped, this, kvGuarded([this](int aRow) { LinesChangedAt(aRow); }));

    BuildAddMenu();
    UpdateActionStates();
}

TLineItemsFrame::~TLineItemsFrame() = default;

void TLineItemsFrame::SetLineItem(TQLboLineItem* aLineItem)
{
    fLineItem = aLineItem;
    fModel->SetRoot(aLineItem);
    BuildAddMenu();
    LoadSalesTaxes();
    if (fModel->rowCount() > 0)
        FocusRow(0);
    UpdateActionStates();
}

void TLineItemsFrame::SetArchivedMode(bool aArchived)
{
    FArchivedMode = aArchived;
    UpdateActionStates();
}

void TLineItemsFrame::Refresh()
{
    const int row = FocusedRow();
    fModel->Refresh();
    FocusRow(qMin(row < 0 ? 0 : row, fModel->rowCount() - 1));
    UpdateActionStates();
}

void TLineItemsFrame::LoadSalesTaxes()
{
    fModel->LoadSalesTaxes();
}

void TLineItemsFrame::DisableAllControls()
{
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{btnAddItem, btnRF, btnRL})
        if (button)
            button->setEnabled(false);
    for (QAction* action : {acEditItem, acCopyItem, acDeleteItem, acMoveItemUp, acMoveItemDown, acUngroupLineItem,
                            acCreateLineItemGroup, miLineItemGroup, miDiscountLineItem})
        if (action)
            action->setEnabled(false);
    // The lines can still be looked through, but not changed or dragged.
    fModel->SetReadOnly(true);
    TLineGridView::SetEditable(fGrid, false);
}

void TLineItemsFrame::UpdateActionStates()
{
    if (FArchivedMode || !fLineItem) {
        DisableAllControls();
        return;
    }
    fModel->SetReadOnly(false);
    TLineGridView::SetEditable(fGrid, true);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{btnAddItem, btnRF, btnRL})
        if (button)
            button->setEnabled(true);
    const TQLboLineItem* focused = FocusedLineItem();
    const bool one = focused && fGrid->selectionModel()->hasSelection();
    acEditItem->setEnabled(one);
    acMoveItemUp->setEnabled(one);
    acMoveItemDown->setEnabled(one);
    acCopyItem->setEnabled(one);
    acDeleteItem->setEnabled(one);
    acUngroupLineItem->setEnabled(one && focused->IsGroupItem());
    acCreateLineItemGroup->setEnabled(fLineItem->LineItemCount() > 0);
    if (miLineItemGroup)
        miLineItemGroup->setEnabled(true);
    if (miDiscountLineItem)
        miDiscountLineItem->setEnabled(fLineItem->LineItemCount() > 0);
}

int TLineItemsFrame::FocusedRow() const
{
    const int count = fModel->rowCount();
    if (count == 0)
        return -1;
    const int row = fGrid->currentIndex().row();
    return row < 0 ? -1 : qMin(row, count - 1);
}

TQLboLineItem* TLineItemsFrame::FocusedLineItem() const
{
    return fModel->LineAt(FocusedRow());
}

void TLineItemsFrame::FocusRow(int aRow)
{
    if (aRow < 0 || aRow >= fModel->rowCount()) {
        UpdateActionStates();
        return;
    }
    const int column = qMax(int(TLineItemsModel::QuantityColumn), fGrid->currentIndex().column());
    fGrid->setCurrentIndex(fModel->index(aRow, column));
    fGrid->selectRow(aRow);
    UpdateActionStates();
}

bool TLineItemsFrame::SpellCheckLineItems()
{
    if (FArchivedMode || !fModel)
        return true;
    for (int row = 0; row < fModel->rowCount(); ++row) {
        const QModelIndex cell = fModel->index(row, TLineItemsModel::DescriptionColumn);
        if (!(fModel->flags(cell) & Qt::ItemIsEditable))
            continue;
        const QString before = cell.data(Qt::EditRole).toString();
        QTextDocument text;
        text.setPlainText(before);
        FocusRow(row);
        const bool goOn = kvSpellCheckDocument(&text, kvSpellChecker(), window());
        // Words changed before a cancel stay changed.
        if (text.toPlainText() != before)
            fModel->setData(cell, text.toPlainText(), Qt::EditRole);
        if (!goOn)
            return false;
    }
    return true;
}

void TLineItemsFrame::LinesChangedAt(int aFocusRow)
{
    FocusRow(aFocusRow);
    emit LinesChanged();
}

// ---- the Add menu

void TLineItemsFrame::BuildAddMenu()
{
    // What follows the plug-ins' separator, and the Templates submenu, are
    // read again; the fixed entries stay.
    const QList<QAction*> entries = pmAddItems->actions();
    for (qsizetype i = entries.indexOf(fPluginsSeparator) + 1; i < entries.size(); ++i)
        delete entries.at(i);
    for (QAction* root : fTemplatesMenu->actions())
        delete root->menu();
    fTemplatesMenu->clear();

    // Templates come from the database, when one is open.
    const TBroker* broker = qlBroker();
    const bool database = kvgSqlTunnel && broker && broker->IsConnected();
    if (database)
        AddTemplateMenuItems(QString::fromLatin1(kvGroupPseudoPluginID), -1);
    if (HydraHostDatamodule) {
        const TkvVisualPluginDescriptorList& descriptors = HydraHostDatamodule->VisualPluginDescriptors();
        for (qint32 i = 0; i < descriptors.Count(); ++i) {
            const TkvVisualPluginDescriptor* d = descriptors.GetItem(i);
            if (d->RootMenu() != kvrmQuickQuote)
                continue;
            if (PluginListDisplayController && !PluginListDisplayController->ShouldShowPluginInLists(d->ID()))
                continue;
            QAction* entry = pmAddItems->addAction(d->Caption());
            entry->setObjectName(QStringLiteral("miPlugin_%1").arg(d->PluginName()));
            entry->setData(i);
            if (d->ImageIndex() >= 0)
                entry->setIcon(HydraHostDatamodule->VisualPluginImageList().Icon(d->ImageIndex()));
            connect(entry, &QAction::triggered, this, kvGuarded([this, i] { AddItemFromPlugin(i); }));
            if (database)
                AddTemplateMenuItems(d->ID(), i);
        }
    }
    // A plug-in's branch exists only while it has templates; without any,
    // "Templates" is greyed.
    fTemplatesMenu->menuAction()->setEnabled(!fTemplatesMenu->isEmpty());
    UpdateActionStates();
}

QMenu* TLineItemsFrame::FindOrAddTemplateRootMenu(const QString& aPluginID, const QString& aCaption)
{
    for (QAction* action : fTemplatesMenu->actions())
        if (action->menu() && action->menu()->property(cPluginIdProperty).toString() == aPluginID)
            return action->menu();
    QMenu* root = fTemplatesMenu->addMenu(aCaption);
    root->setProperty(cPluginIdProperty, aPluginID);
    return root;
}

void TLineItemsFrame::AddTemplateMenuItems(const QString& aPluginID, int aDescriptorIndex)
{
    const bool group = aPluginID == QLatin1String(kvGroupPseudoPluginID);
    QString caption;
    if (group) {
        caption = TrFrame("Line Item Group");
    } else {
        const TkvVisualPluginDescriptor* d =
            HydraHostDatamodule ? HydraHostDatamodule->GetDescriptorById(aPluginID) : nullptr;
        if (!d)
            return;
        caption = d->Caption();
    }
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(
        QStringLiteral("SELECT ID,TemplateName from Templates where PluginID=:PluginID ORDER BY TemplateName"),
        {{QStringLiteral("PluginID"), aPluginID}});
    const auto close = qScopeGuard([&q] { q.finish(); });
    while (q.next()) {
        const QString name = q.value(1).toString();
        QMenu* root = FindOrAddTemplateRootMenu(aPluginID, caption);
        QAction* item = kvAddNameEntry(root, name);
        if (group)
            connect(item, &QAction::triggered, this, kvGuarded([this, item] { LineItemGroup1Click(kvEntryName(item)); }));
        else
            connect(item, &QAction::triggered, this, kvGuarded([this, item, aDescriptorIndex] {
                        AddItemFromPlugin(aDescriptorIndex, kvEntryName(item));
                    }));
    }
}

// ---- the commands

void TLineItemsFrame::AddItemFromPlugin(int aDescriptorIndex, const QString& aTemplateName)
{
    if (!fLineItem || FArchivedMode || !HydraHostDatamodule)
        return;
    const TkvVisualPluginDescriptor* d = HydraHostDatamodule->VisualPluginDescriptors().GetItem(aDescriptorIndex);
    if (!d)
        return;
    QString salesTaxID;
    if (const TQLboFinDoc* doc = DocumentOf(fLineItem))
        if (const TQLboCustomer* customer = doc->Customer())
            if (const TQLboSalesTax* tax = customer->DefaultSalesTax())
                salesTaxID = tax->Id();
    int added = -1;
    // A window the user leaves without a change leaves the document as it
    // was, its changed mark too: the recalculation after it finds every
    // value as it was.
    TChangedMarkGuard keepMarks(TopOwner(fLineItem));
    {
        TLineItemsRecalculation recalculation(fLineItem);
        setEnabled(false);
        const auto enable = qScopeGuard([this] { setEnabled(true); });
        auto* host = new TPricingPluginHostForm;
        const TObjectRef<TQLboLineItem> line = host->GoNew(d->PluginName(), salesTaxID, aTemplateName);
        if (line) {
            added = fModel->rowCount();
            fModel->InsertLine(added, line.Get());
            LoadSalesTaxes();
        }
    }
    if (added >= 0)
        LinesChangedAt(added);
}

void TLineItemsFrame::LineItemGroup1Click(const QString& aTemplateName)
{
    if (!fLineItem || FArchivedMode)
        return;
    auto object = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
    TObjectRef<TQLboLineItem> group(dynamic_cast<TQLboLineItem*>(object.Get()));
    group->SetIsGroupItem(true);
    group->SetDescription(TrFrame("Line Item Group"));
    int row = -1;
    // A new group cancelled leaves the document as it was, its mark too.
    TChangedMarkGuard keepMarks(TopOwner(fLineItem));
    {
        TLineItemsRecalculation recalculation(fLineItem);
        row = fModel->rowCount();
        fModel->InsertLine(row, group.Get());
        bool kept = false;
        // Anything but OK (an error too) takes the new group out again.
        const auto removeUnlessKept = qScopeGuard([&] {
            if (!kept)
                fModel->RemoveRow(fModel->RowOf(group.Get()));
        });
        TEditLineItemGroupForm editor(window());
        kept = editor.GoModal(group.Get(), aTemplateName) == mrOk;
    }
    if (fModel->RowOf(group.Get()) >= 0)
        LinesChangedAt(fModel->RowOf(group.Get()));
    else
        Refresh();
}

void TLineItemsFrame::miDiscountLineItemClick()
{
    if (!fLineItem || FArchivedMode || fLineItem->LineItemCount() == 0)
        return;
    auto object = TPersistentObject::Create(QStringLiteral("TQLboDiscountLineItem"));
    auto* discount = dynamic_cast<TQLboLineItem*>(object.Get());
    if (!discount)
        throw EkvError(TrFrame("The discount line item class is missing."));
    const int row = fModel->rowCount();
    {
        TLineItemsRecalculation recalculation(fLineItem);
        fModel->InsertLine(row, discount);
    }
    LinesChangedAt(row);
}

void TLineItemsFrame::acEditItemExecute()
{
    TQLboLineItem* line = FocusedLineItem();
    if (!line || FArchivedMode || line->IsDiscountLine())
        return;
    const int row = FocusedRow();
    const TObjectRef<TQLboLineItem> keep(line);
    if (!line->IsGroupItem() && !(HydraHostDatamodule && HydraHostDatamodule->PluginIsRegistered(line->PluginName()))) {
        DialogService->ShowMessage(TrFrame("This item was priced by the plugin \"%1\", which is not installed, so it "
                                      "cannot be opened.  The item stays on the document as it is.")
                                       .arg(line->PluginName()));
        return;
    }
    bool changed = false;
    // A line's window left with Cancel leaves the document as it was, its
    // changed mark too.
    TChangedMarkGuard keepMarks(TopOwner(fLineItem));
    {
        TLineItemsRecalculation recalculation(fLineItem);
        setEnabled(false);
        const auto enable = qScopeGuard([this] {
            setEnabled(true);
            LoadSalesTaxes();
        });
        if (line->IsGroupItem()) {
            TEditLineItemGroupForm editor(window());
            changed = editor.GoModal(line, QString()) == mrOk;
        } else {
            changed = (new TPricingPluginHostForm)->GoEdit(line);
        }
    }
    fModel->RefreshRow(row);
    if (changed)
        LinesChangedAt(row);
}

void TLineItemsFrame::acCopyItemExecute()
{
    fRowCommands.CopyFocused();
}

void TLineItemsFrame::acDeleteItemExecute()
{
    fRowCommands.DeleteFocused();
}

void TLineItemsFrame::acMoveItemUpExecute()
{
    fRowCommands.MoveFocusedUp();
}

void TLineItemsFrame::acMoveItemDownExecute()
{
    fRowCommands.MoveFocusedDown();
}

void TLineItemsFrame::acUngroupLineItemExecute()
{
    TQLboLineItem* group = FocusedLineItem();
    if (!group || !group->IsGroupItem() || FArchivedMode)
        return;
    const int count = group->LineItemCount();
    if (DialogService->MessageDlg(
            TrFrame("Performing this operation will take the %1 items in this group, remove them from the group and "
               "insert them in the list of items on the quote where the group is now.  Proceed?")
                .arg(count),
            mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    const TObjectRef<TQLboLineItem> keep(group);
    const int row = fModel->RowOf(group);
    {
        TLineItemsRecalculation recalculation(fLineItem);
        // From the last child to the first, each at the group's place: the
        // children keep their order and stand where the group stood.
        for (int i = count - 1; i >= 0; --i) {
            const TPersistentObjectRef copy = group->GetLineItems(i)->Clone();
            fModel->InsertLine(row, static_cast<TQLboLineItem*>(copy.Get()));
        }
        fModel->RemoveRow(fModel->RowOf(group));
    }
    LinesChangedAt(row);
}

void TLineItemsFrame::acCreateLineItemGroupExecute()
{
    if (!fLineItem || FArchivedMode || fLineItem->LineItemCount() == 0)
        return;
    int result = mrCancel;
    {
        TLineItemsRecalculation recalculation(fLineItem);
        const auto refresh = qScopeGuard([this] { fModel->Refresh(); });
        TSelectItemsToGroupForm form(window());
        result = form.GoModal(fLineItem);
    }
    if (result == mrOk)
        LinesChangedAt(fModel->rowCount() - 1);
    else
        Refresh();
}

void TLineItemsFrame::ShowContextMenu(const QPoint& aPosition)
{
    UpdateActionStates();
    QList<QAction*> actions{acMoveItemUp, acMoveItemDown, nullptr,   acEditItem,
                            acCopyItem,   acDeleteItem,   nullptr,   acCreateLineItemGroup};
    const TQLboLineItem* focused = FocusedLineItem();
    if (focused && focused->IsGroupItem())
        actions << acUngroupLineItem;
    if (miShowPluginDataObjectXml) {
        miShowPluginDataObjectXml->setEnabled(focused != nullptr);
        actions << nullptr << miShowPluginDataObjectXml;
    }
    TLineGridView::PopupMenu(this, fGrid, aPosition, actions);
}

void TLineItemsFrame::SetDeveloperControls(bool aOn)
{
    gDeveloperControls = aOn;
}

bool TLineItemsFrame::DeveloperControls()
{
    return gDeveloperControls;
}

void TLineItemsFrame::RecalculateOwner()
{
    RecalculateByHand(fLineItem ? dynamic_cast<TQLboObject*>(fLineItem->Owner()) : nullptr);
}

void TLineItemsFrame::RecalculateRoot()
{
    RecalculateByHand(fLineItem);
}

void TLineItemsFrame::RecalculateByHand(TQLboObject* aObject)
{
    if (!aObject)
        return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        aObject->Recalculate();
    }
    Refresh();
    emit LinesChanged();
}

void TLineItemsFrame::ShowPluginDataObjectXml()
{
    if (const TQLboLineItem* line = FocusedLineItem())
        DialogService->MessageDlg(line->PluginDataObject(), mtInformation, mbOK);
}
