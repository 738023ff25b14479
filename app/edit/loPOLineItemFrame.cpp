#include "loPOLineItemFrame.h"

#include "Attribute.h"
#include "Broker.h"
#include "AttributeMetadata.h"
#include "kvError.h"
#include "kvLists.h"
#include "kvObjectXML.h"
#include "kvSQLTunnelNexus.h"
#include "kvuiDialogService.h"
#include "kvuiDisplayFormats.h"
#include "kvuiFitToText.h"
#include "kvuiFormConventions.h"
#include "kvuiGuard.h"
#include "kvuiObjectSnapshot.h"
#include "kvuiValidators.h"
#include "loLineGridView.h"
#include "qlboMaterialItem.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboServices.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

QString TrPOFrame(const char* aText)
{
    return QCoreApplication::translate("TPOLineItemFrame", aText);
}

[[noreturn]] void POBeyondRange(const QString& aText)
{
    throw EkvError(TrPOFrame("%1 is beyond the range of amounts: a line's total can be at most %2.")
                       .arg(aText.trimmed(), kvFormatCurrency(QString::fromLatin1(kvMoneyDisplayFormat), Currency::Max())));
}

// The line's total for these values, or the refusal naming aText.
void CheckTotal(const Currency& aEach, qint64 aQuantity, const QString& aText)
{
    try {
        (void)(aEach * aQuantity);
    } catch (const EkvCurrencyError&) {
        POBeyondRange(aText);
    }
}

// Every item of the six item tables: Id, Class, VendorID, UniqueListName,
// ListID, Cost, PartNumber; ordered by name.
QString AllItemsQueryText()
{
    QStringList selects;
    for (const char* table : {"PartItems", "LiquidItems", "Garment", "OneDimensionalItems", "TwoDimensionalItems",
                              "ThreeDimensionalItems"})
        selects << QStringLiteral("SELECT Id,Class,VendorID,UniqueListName,ListID,Cost,PartNumber FROM %1")
                       .arg(QString::fromLatin1(table));
    return QStringLiteral("SELECT * FROM (%1) AllItems ORDER BY UniqueListName")
        .arg(selects.join(QStringLiteral(" UNION ")));
}

// Numbers in the grid are typed through the number validator.
class TPOLineItemsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* aParent, const QStyleOptionViewItem& aOption,
                          const QModelIndex& aIndex) const override
    {
        if (aIndex.column() != TPOLineItemsModel::QuantityColumn && aIndex.column() != TPOLineItemsModel::EachColumn)
            return QStyledItemDelegate::createEditor(aParent, aOption, aIndex);
        auto* edit = new QLineEdit(aParent);
        edit->setObjectName(QStringLiteral("NumberEditor"));
        edit->setValidator(new TkvNumberValidator(aIndex.column() == TPOLineItemsModel::QuantityColumn, edit));
        edit->setAlignment(Qt::AlignRight);
        return edit;
    }

    void setModelData(QWidget* aEditor, QAbstractItemModel* aModel, const QModelIndex& aIndex) const override
    {
        // An unchanged text writes nothing (and marks nothing changed).
        if (auto* edit = qobject_cast<QLineEdit*>(aEditor)) {
            if (edit->text() != aIndex.data(Qt::EditRole).toString())
                aModel->setData(aIndex, edit->text());
            return;
        }
        QStyledItemDelegate::setModelData(aEditor, aModel, aIndex);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* aOption, const QModelIndex& aIndex) const override
    {
        QStyledItemDelegate::initStyleOption(aOption, aIndex);
        if (aIndex.column() == TPOLineItemsModel::EachColumn || aIndex.column() == TPOLineItemsModel::TotalColumn)
            kvAmountCellOption(aOption);
    }
};

} // namespace

// ---------------------------------------------------------------------------

qint32 kvReadPOLineQuantity(const QString& aText, const Currency& aEach)
{
    const QString fault = kvTypedNumberFault(aText, "whole number");
    if (!fault.isEmpty())
        throw EkvError(fault);
    bool ok = false;
    const qint64 quantity = kvReadTypedNumber(aText).Plain.toLongLong(&ok);
    if (!ok || quantity > std::numeric_limits<qint32>::max() || quantity < std::numeric_limits<qint32>::min())
        POBeyondRange(aText);
    if (quantity <= 0)
        throw EkvError(TrPOFrame("The quantity must be more than 0."));
    CheckTotal(aEach, quantity, aText);
    return qint32(quantity);
}

Currency kvReadPOLineEach(const QString& aText, qint32 aQuantity)
{
    const QString fault = kvTypedNumberFault(aText, "amount");
    if (!fault.isEmpty())
        throw EkvError(fault);
    const std::optional<Currency> each = Currency::FromString(kvReadTypedNumber(aText).Plain);
    if (!each)
        POBeyondRange(aText);
    CheckTotal(*each, aQuantity, aText);
    return *each;
}

TAddItemMenuItem::TAddItemMenuItem(const QString& aCaption, const QString& aInstantClass, const QString& aInstantID,
                                   QObject* aParent)
    : QAction(aCaption, aParent)
    , FInstantClass(aInstantClass)
    , FInstantID(aInstantID)
{
}

const QString TDragPOLineItemObject::MimeType = QStringLiteral("application/x-quillary-polineitem");

bool TDragPOLineItemObject::Decode(const QMimeData* aData, TDragPOLineItemObject& aItem)
{
    if (!aData || !aData->hasFormat(MimeType))
        return false;
    QByteArray bytes = aData->data(MimeType);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> aItem.OrderID >> aItem.XML;
    return in.status() == QDataStream::Ok && !aItem.XML.isEmpty();
}

// ---------------------------------------------------------------------------
// TPOLineItemsModel

TPOLineItemsModel::TPOLineItemsModel(QObject* aParent)
    : TLineDragModel<TkvPartsTableModel>(TDragPOLineItemObject::MimeType, aParent)
{
    SetColumns({
        {QStringLiteral("Quantity"), TrPOFrame("Quan."), QString(), true},
        {QStringLiteral("PartNumber"), TrPOFrame("Part Number"), QString(), true},
        {QStringLiteral("Description"), TrPOFrame("Description"), QString(), true},
        {QStringLiteral("Each"), TrPOFrame("Each"), QString::fromLatin1(kvMoneyDisplayFormat), true},
        {QStringLiteral("Total"), TrPOFrame("Total"), QString::fromLatin1(kvMoneyDisplayFormat), false},
        {QStringLiteral("Taxable"), TrPOFrame("Taxable"), QString(), true},
    });
}

TQLboPurchaseOrder* TPOLineItemsModel::Order() const
{
    return dynamic_cast<TQLboPurchaseOrder*>(Owner());
}

TQLboPOLineItem* TPOLineItemsModel::LineAt(int aRow) const
{
    return dynamic_cast<TQLboPOLineItem*>(Item(aRow));
}

void TPOLineItemsModel::WriteCell(int aRow, int aColumn, const QString& aText)
{
    TQLboPOLineItem* line = LineAt(aRow);
    if (!line || !(flags(index(aRow, aColumn)) & Qt::ItemIsEditable))
        return;
    switch (aColumn) {
    case QuantityColumn: line->SetQuantity(kvReadPOLineQuantity(aText, line->Each())); break;
    case EachColumn: line->SetEach(kvReadPOLineEach(aText, line->Quantity())); break;
    case PartNumberColumn: {
        const int size = line->Attribute(QStringLiteral("PartNumber"))->Metadata()->Size();
        if (size > 0 && aText.size() > size)
            throw EkvError(TrPOFrame("The text is longer than %1 characters.").arg(size));
        line->SetPartNumber(aText);
        break;
    }
    case DescriptionColumn: line->SetDescription(aText); break;
    default: break;
    }
}

bool TPOLineItemsModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole)
{
    if (!aIndex.isValid())
        return false;
    bool written = false;
    if (aIndex.column() == TaxableColumn) {
        // Ticked or cleared, the order's totals follow at once.
        written = TkvPartsTableModel::setData(aIndex, aValue, aRole);
    } else {
        if (aRole != Qt::EditRole || !(flags(aIndex) & Qt::ItemIsEditable))
            return false;
        written = kvRunGuarded([&] { WriteCell(aIndex.row(), aIndex.column(), aValue.toString()); });
        RefreshRow(aIndex.row());
    }
    if (written)
        emit LineEdited(aIndex.row());
    return written;
}

Qt::ItemFlags TPOLineItemsModel::flags(const QModelIndex& aIndex) const
{
    if (!aIndex.isValid())
        return ReadOnly() ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = TkvPartsTableModel::flags(aIndex) | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!ReadOnly())
        result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return result;
}

bool TPOLineItemsModel::WriteDragged(int aRow, QDataStream& aOut) const
{
    const TQLboPOLineItem* line = LineAt(aRow);
    const TQLboPurchaseOrder* order = Order();
    if (!line || !order)
        return false;
    aOut << order->Id() << kvInstantObjectToXML(line);
    return true;
}

bool TPOLineItemsModel::canDropMimeData(const QMimeData* aData, Qt::DropAction aAction, int, int,
                                        const QModelIndex&) const
{
    if (ReadOnly() || !Order() || !TakesDropAction(aAction))
        return false;
    TDragPOLineItemObject item;
    return TDragPOLineItemObject::Decode(aData, item) && item.OrderID != Order()->Id();
}

bool TPOLineItemsModel::dropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                                     const QModelIndex& aParent)
{
    if (!canDropMimeData(aData, aAction, aRow, aColumn, aParent))
        return false;
    TDragPOLineItemObject item;
    TDragPOLineItemObject::Decode(aData, item);
    int row = -1;
    const bool dropped = kvRunGuarded([&] {
        const TPersistentObjectRef read = kvXMLToInstantObject(item.XML);
        auto* source = dynamic_cast<TQLboPOLineItem*>(read.Get());
        if (!source)
            throw EkvError(TrPOFrame("The dragged item is not a purchase order line."));
        // A copy with an Id of its own: the other order keeps its line.
        const TPersistentObjectRef copy = source->Clone();
        row = Add(copy.Get());
    });
    if (dropped)
        emit LineDropped(row);
    return dropped;
}

// ---------------------------------------------------------------------------
// TPOLineItemFrame

TPOLineItemFrame::TPOLineItemFrame(QWidget* aParent)
    : QWidget(aParent)
    , fRowCommands({[this] { return FocusedRow(); }, [this] { return fModel->rowCount(); }, [this] { return fReadOnly; },
                    [this](int aRow) {
                        // A copy with an Id of its own, stored with the order.
                        const TPersistentObjectRef copy = fModel->LineAt(aRow)->Clone();
                        fModel->Insert(aRow, copy.Get());
                    },
                    // Out of the order only: the order's store removes it.
                    [this](int aRow) { fModel->Remove(aRow); },
                    [this](int aFrom, int aTo) { fModel->Exchange(aFrom, aTo); },
                    [this](int aRow) { LinesChangedAt(aRow); }})
{
    setObjectName(QStringLiteral("POLineItemFrame"));
    fModel = new TPOLineItemsModel(this);
    LineItemGrid = TLineGridView::NewGrid(this, "LineItemGrid", TrPOFrame("Order lines"));
    fModel->AttachView(LineItemGrid);
    LineItemGrid->setItemDelegate(new TPOLineItemsDelegate(LineItemGrid));
    QHeaderView* header = LineItemGrid->horizontalHeader();
    header->setSectionResizeMode(TPOLineItemsModel::DescriptionColumn, QHeaderView::Stretch);
    LineItemGrid->setColumnWidth(TPOLineItemsModel::QuantityColumn, 60);
    LineItemGrid->setColumnWidth(TPOLineItemsModel::PartNumberColumn, 110);
    LineItemGrid->setColumnWidth(TPOLineItemsModel::TaxableColumn, 60);
    for (int column : {int(TPOLineItemsModel::EachColumn), int(TPOLineItemsModel::TotalColumn)})
        kvFitAmountColumn(LineItemGrid, column);
    kvFitColumnsToCaptions(header);

    const TLineGridCommands::TActions rowActions = fRowCommands.MakeActions(this, LineItemGrid);
    acMoveItemUp = rowActions.MoveItemUp;
    acMoveItemDown = rowActions.MoveItemDown;
    acCopyItem = rowActions.CopyItem;
    acDeleteItem = rowActions.DeleteItem;

    pmAddItem = new QMenu(this);
    pmAddItem->setObjectName(QStringLiteral("pmAddItem"));
    miAddBlankItem = pmAddItem->addAction(TrPOFrame("Add Blank Item..."));
    miAddBlankItem->setObjectName(QStringLiteral("miAddBlankItem"));
    connect(miAddBlankItem, &QAction::triggered, this, kvGuarded([this] { AddBlankItem(); }));
    pmAddItem->addSeparator();
    btnAddItem = TLineGridView::AddItemButton(this, TrPOFrame("Add Item"), pmAddItem);
    // The items stored as the menu opens: one added, renamed or removed
    // meanwhile (here or at another station) shows as it now is.
    connect(pmAddItem, &QMenu::aboutToShow, this, kvGuarded([this] { FillAddItemsMenu(); }));
    btnCopyItem = TLineGridCommands::Button(this, "btnCopyItem", acCopyItem);
    btnDeleteItem = TLineGridCommands::Button(this, "btnDeleteItem", acDeleteItem);
    TLineGridView::LayOut(this, {btnAddItem, btnCopyItem, btnDeleteItem}, LineItemGrid);

    TLineGridView::Connect(
        LineItemGrid, this, [this](const QPoint& aPosition) { ShowContextMenu(aPosition); },
        [this] { UpdateActionStates(); });
    connect(fModel, &TPOLineItemsModel::LineEdited, this, kvGuarded([this] { emit LinesChanged(); }));
    connect(fModel, &TPOLineItemsModel::LineDropped, this, kvGuarded([this](int aRow) { LinesChangedAt(aRow); }));
    UpdateActionStates();
}

TPOLineItemFrame::~TPOLineItemFrame() = default;

void TPOLineItemFrame::Initialize(TQLboPurchaseOrder* aPurchaseOrder)
{
    fPurchaseOrder = aPurchaseOrder;
    fModel->SetContainer(aPurchaseOrder, QStringLiteral("LineItems"));
    FillAddItemsMenu();
    if (fModel->rowCount() > 0)
        FocusRow(0);
    UpdateActionStates();
}

void TPOLineItemFrame::FillAddItemsMenu()
{
    // Everything after "Add Blank Item..." and its separator goes.
    const QList<QAction*> entries = pmAddItem->actions();
    for (int i = 2; i < entries.size(); ++i)
        pmAddItem->removeAction(entries.at(i));
    for (QMenu* menu : std::as_const(fCategoryList))
        menu->deleteLater();
    fCategoryList.clear();

    const TBroker* broker = qlBroker();
    if (!kvgSqlTunnel || !broker || !broker->IsConnected())
        return;
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(AllItemsQueryText());
    const auto close = qScopeGuard([&q] { q.finish(); });
    while (q.next()) {
        const QString id = q.value(0).toString();
        const QString cls = q.value(1).toString();
        const QString name = q.value(3).toString();
        const QString listID = q.value(4).toString();
        // An item of a list that is not registered (its plug-in is gone) is
        // still offered, under a category of its own.
        const TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(listID) : nullptr;
        const QString caption = list ? list->DisplayNamePlural() : TrPOFrame("Other Items");
        QMenu*& menu = fCategoryList[caption];
        if (!menu) {
            menu = new QMenu(kvMenuText(caption), pmAddItem);
            menu->setObjectName(QStringLiteral("miCategory_%1").arg(caption));
        }
        auto* entry = new TAddItemMenuItem(kvMenuText(name), cls, id, menu);
        connect(entry, &QAction::triggered, this,
                kvGuarded([this, entry] { AddItem(entry->InstantClass(), entry->InstantID()); }));
        menu->addAction(entry);
    }
    // The map keeps its captions in order.
    for (QMenu* menu : std::as_const(fCategoryList))
        pmAddItem->addMenu(menu);
}

QStringList TPOLineItemFrame::CategoryCaptions() const
{
    QStringList captions;
    for (QAction* action : pmAddItem->actions())
        if (action->menu())
            captions << kvWithoutMnemonics(action->text());
    return captions;
}

void TPOLineItemFrame::SetReadOnly(bool aReadOnly)
{
    fReadOnly = aReadOnly;
    fModel->SetReadOnly(aReadOnly);
    TLineGridView::SetEditable(LineItemGrid, !aReadOnly);
    LineItemGrid->setEnabled(!aReadOnly);
    UpdateActionStates();
}

void TPOLineItemFrame::UpdateActionStates()
{
    const bool editable = fPurchaseOrder && !fReadOnly;
    btnAddItem->setEnabled(editable);
    const bool one = editable && LineItemGrid->selectionModel()->selectedRows().size() == 1 && FocusedLineItem();
    for (QAction* action : {acMoveItemUp, acMoveItemDown, acCopyItem, acDeleteItem})
        action->setEnabled(one);
    btnCopyItem->setEnabled(one);
    btnDeleteItem->setEnabled(one);
}

void TPOLineItemFrame::Refresh()
{
    const int row = FocusedRow();
    fModel->Refresh();
    FocusRow(qMin(row < 0 ? 0 : row, fModel->rowCount() - 1));
}

int TPOLineItemFrame::FocusedRow() const
{
    const int row = LineItemGrid->currentIndex().row();
    return row >= 0 && row < fModel->rowCount() ? row : -1;
}

TQLboPOLineItem* TPOLineItemFrame::FocusedLineItem() const
{
    return fModel->LineAt(FocusedRow());
}

void TPOLineItemFrame::FocusRow(int aRow)
{
    if (aRow >= 0 && aRow < fModel->rowCount()) {
        LineItemGrid->setCurrentIndex(fModel->index(aRow, qMax(0, LineItemGrid->currentIndex().column())));
        LineItemGrid->selectRow(aRow);
    }
    UpdateActionStates();
}

void TPOLineItemFrame::LinesChangedAt(int aRow)
{
    FocusRow(aRow);
    emit LinesChanged();
}

void TPOLineItemFrame::AppendLine(TQLboPOLineItem* aLine)
{
    const int row = fModel->Add(aLine);
    LinesChangedAt(row);
}

void TPOLineItemFrame::AddBlankItem()
{
    if (!fPurchaseOrder || fReadOnly)
        return;
    auto object = TPersistentObject::Create(QStringLiteral("TQLboPOLineItem"));
    auto* line = dynamic_cast<TQLboPOLineItem*>(object.Get());
    line->SetQuantity(1);
    line->SetEach(Currency());
    line->SetTaxable(false);
    AppendLine(line);
}

void TPOLineItemFrame::AddItem(const QString& aInstantClass, const QString& aInstantID)
{
    if (!fPurchaseOrder || fReadOnly)
        return;
    const auto stored = TPersistentObject::Retrieve(aInstantClass, aInstantID);
    const auto* item = dynamic_cast<const TQLboMaterialItem*>(stored.Get());
    if (!item)
        throw EkvError(TrPOFrame("This item was deleted at another station since the menu was built."));
    auto object = TPersistentObject::Create(QStringLiteral("TQLboPOLineItem"));
    auto* line = dynamic_cast<TQLboPOLineItem*>(object.Get());
    line->SetQuantity(1);
    line->SetDescription(item->UniqueListName());
    line->SetEach(item->Cost());
    line->SetItemClass(item->ClassName());
    line->SetItemID(item->Id());
    line->SetItemUNL(item->UniqueListName());
    line->SetPartNumber(item->PartNumber());
    AppendLine(line);
}

void TPOLineItemFrame::acCopyItemExecute()
{
    fRowCommands.CopyFocused();
}

void TPOLineItemFrame::acDeleteItemExecute()
{
    fRowCommands.DeleteFocused();
}

void TPOLineItemFrame::acMoveItemUpExecute()
{
    fRowCommands.MoveFocusedUp();
}

void TPOLineItemFrame::acMoveItemDownExecute()
{
    fRowCommands.MoveFocusedDown();
}

void TPOLineItemFrame::ShowContextMenu(const QPoint& aPosition)
{
    UpdateActionStates();
    TLineGridView::PopupMenu(this, LineItemGrid, aPosition,
                             {acMoveItemUp, acMoveItemDown, nullptr, acCopyItem, acDeleteItem});
}
