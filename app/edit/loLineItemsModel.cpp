/*
 * Presents the children of one root line as an editable, draggable table and writes typed or
 * dropped changes back into those lines. The table keeps no copy of the lines: rows are read from
 * the root at each call, so whoever changes the children elsewhere has to refresh it. An edit
 * passes from setData to WriteCell, which checks the text, writes it and puts the line back if the
 * write fails. A drop is decoded into a small record, then becomes a move within the root or a
 * copied line at the end. Such structural changes run inside a scope object that holds back
 * recalculation and, on leaving, works out the root first and its owner second.
 */
#include "loLineItemsModel.h"

#include "MemTable.h"
#include "kvDMSalesTaxFactory.h"
#include "kvError.h"
#include "kvObjectXML.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDisplayFormats.h"
#include "kvuiGuard.h"
#include "kvuiObjectSnapshot.h"
#include "qlboLineItem.h"
#include "qlboSalesTax.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QStyle>

#include <cmath>

namespace {

const QString cGroupTaxCaption = QStringLiteral("[GROUP]");
const char* const cDiscountFormat = "0.##%";

// Free functions have no tr() of their own, so the model's class name is passed as the context and
// their texts are translated together with it.
QString TrModel(const char* aText)
{
    return QCoreApplication::translate("TLineItemsModel", aText);
}

// The largest amount a line may come to, as a window writes it.
QString LargestAmount()
{
    return kvFormatCurrency(QString::fromLatin1(kvMoneyDisplayFormat), Currency::Max());
}

// Never returns, so callers can use it as the last step of a failed check without a return value
// after it.
[[noreturn]] void BeyondRange(const QString& aText)
{
    throw EkvError(TrModel("%1 is beyond the range of amounts: a line's total can be at most %2.")
                       .arg(aText.trimmed(), LargestAmount()));
}

// A typed number, or the reason it is none.
double TypedNumber(const QString& aText)
{
    const TkvTypedNumber typed = kvReadTypedNumber(aText);
    // Text that is empty, partial or no number at all stops here with a reason that fits its
    // state, before any conversion is tried.
    if (typed.State != TkvTypedState::Number)
        throw EkvError(kvTypedNumberFault(aText, "number"));
    bool ok = false;
    const double value = typed.Plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        BeyondRange(aText);
    return value;
}

// Whether a product of two numbers is an amount the money type can hold.
bool WithinMoneyRange(long double aValue)
{
    // The finite test also turns away NaN. The limit applies to both signs, so a large negative
    // amount is refused like a large positive one.
    return std::isfinite(double(aValue)) && std::fabs(aValue) <= Currency::Max().ToLongDouble();
}

// The first three lines of a description, an ellipsis after them when
// there are more.
QString ShownDescription(const QString& aText)
{
    // Line ends are unified first, so that no carriage return is left at the end of a shown line.
    // With "a", "b", "c", "d" on four lines the result is "a", "b", "c…"; exactly three lines come
    // back without an ellipsis.
    QStringList lines = QString(aText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    if (lines.size() <= 3)
        return lines.join(QLatin1Char('\n'));
    lines = lines.mid(0, 3);
    lines.last() += QChar(0x2026);
    return lines.join(QLatin1Char('\n'));
}

// The frame's own images: a group (a folder) and a line whose plug-in is
// not loaded (a question mark).
QIcon OwnImage(int aIndex)
{
    const QStyle* style = QApplication::style();
    return style->standardIcon(aIndex == 0 ? QStyle::SP_DirIcon : QStyle::SP_MessageBoxQuestion);
}

// Looks at the direct children only, not inside group lines, and gives null when the Id is not
// among them.
TQLboLineItem* FindChild(TQLboLineItem* aRoot, const QString& aId)
{
    for (int i = 0; i < aRoot->LineItemCount(); ++i)
        if (aRoot->GetLineItems(i)->Id() == aId)
            return aRoot->GetLineItems(i);
    return nullptr;
}

} // namespace

const QString TLineItemsModel::MimeType = QStringLiteral("application/x-quillary-lineitem");

// ---------------------------------------------------------------------------
// TLineItemsRecalculation

TLineItemsRecalculation::TLineItemsRecalculation(TQLboLineItem* aRoot)
    : fRoot(aRoot)
    , fOwner(aRoot ? dynamic_cast<TQLboObject*>(aRoot->Owner()) : nullptr)
    , fUncaught(std::uncaught_exceptions())
{
    // The earlier state of each switch is remembered. If recalculation was already off, for
    // instance inside another such scope, the destructor neither switches it on nor recalculates,
    // and leaves that to whoever switched it off.
    if (fRoot) {
        fRootWasOn = fRoot->CanRecalculate();
        fRoot->RecalculateOff();
    }
    if (fOwner) {
        fOwnerWasOn = fOwner->CanRecalculate();
        fOwner->RecalculateOff();
    }
}

// May throw on purpose: when the command itself succeeded, an error from the recalculation has to
// reach the caller. A destructor is noexcept by default, and such a throw would end the program.
// More uncaught exceptions than at construction mean that the scope is being left by a failing
// command.
TLineItemsRecalculation::~TLineItemsRecalculation() noexcept(false)
{
    // The switches go back whatever happens; a command that failed still
    // leaves the totals worked out from the lines as they are.
    const bool failing = std::uncaught_exceptions() > fUncaught;
    const auto recalculate = [this] {
        // The root's pass first, with its owner still off, so that the owner
        // runs once, on its own call.
        if (fRoot && fRootWasOn) {
            fRoot->RecalculateOn();
            fRoot->Recalculate();
        }
        if (fOwner && fOwnerWasOn) {
            fOwner->RecalculateOn();
            fOwner->Recalculate();
        }
    };
    // Covers a recalculation that throws. If the root's pass fails, the owner's part of the lambda
    // is never reached, and without this guard the owner would stay switched off.
    const auto switchOn = qScopeGuard([this] {
        if (fRoot && fRootWasOn)
            fRoot->RecalculateOn();
        if (fOwner && fOwnerWasOn)
            fOwner->RecalculateOn();
    });
    if (!failing) {
        recalculate();
        return;
    }
    // A second exception leaving a destructor during unwinding would terminate the program, so it
    // is swallowed here.
    try {
        recalculate();
    } catch (...) {
        // The command's own error is on its way to the user.
    }
}

// ---------------------------------------------------------------------------
// TDragLineItem

bool TDragLineItem::Decode(const QMimeData* aData, TDragLineItem& aItem)
{
    // False for missing data, another format, a truncated stream or an empty XML text. The fields
    // are read in the order in which WriteDragged writes them, so the two must be changed
    // together.
    if (!aData || !aData->hasFormat(TLineItemsModel::MimeType))
        return false;
    QByteArray bytes = aData->data(TLineItemsModel::MimeType);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> aItem.RootID >> aItem.LineID >> aItem.XML;
    return in.status() == QDataStream::Ok && !aItem.XML.isEmpty();
}

// ---------------------------------------------------------------------------
// TLineItemsModel

TLineItemsModel::TLineItemsModel(QObject* aParent)
    : TLineDragModel<QAbstractTableModel>(MimeType, aParent)
    , fSalesTaxes(std::make_unique<MemTable>())
{
}

// Defined here, where MemTable is a complete type, as the unique_ptr needs in order to delete it.
TLineItemsModel::~TLineItemsModel() = default;

// A null root is allowed and gives a table without rows. The change sits between the reset calls
// because views must drop every index into the old root's lines.
void TLineItemsModel::SetRoot(TQLboLineItem* aRoot)
{
    beginResetModel();
    fRoot = aRoot;
    endResetModel();
}

// Null for a row out of range or when there is no root, so callers can pass a row unchecked as
// long as they test the result.
TQLboLineItem* TLineItemsModel::LineAt(int aRow) const
{
    return fRoot && aRow >= 0 && aRow < fRoot->LineItemCount() ? fRoot->GetLineItems(aRow) : nullptr;
}

int TLineItemsModel::RowOf(const TQLboLineItem* aLine) const
{
    return fRoot ? fRoot->IndexOfLineItem(aLine) : -1;
}

// Without a factory the table stays as it is, possibly without any columns; data() therefore asks
// for the ID column before it searches.
void TLineItemsModel::LoadSalesTaxes()
{
    if (DMSalesTaxFactory)
        DMSalesTaxFactory->LoadMemTableWithSalesTaxes(*fSalesTaxes, true);
}

QStringList TLineItemsModel::SalesTaxNames() const
{
    QStringList names;
    for (qint32 row = 0; row < fSalesTaxes->RowCount(); ++row)
        names << fSalesTaxes->Value(row, QStringLiteral("UniqueListName")).toString();
    return names;
}

// The number tells the kind of image: -1 none, 0 a group, 1 a plug-in that is not loaded, and from
// 2 on the plug-in images shifted by two. A plug-in image 3 becomes 5 here, and ImageOf takes the
// two off again. Groups and discount lines are sorted out before the plug-in lookup, so they are
// not reported as missing a plug-in.
int TLineItemsModel::ImageIndexOf(const TQLboLineItem* aLine)
{
    if (!aLine)
        return -1;
    if (aLine->IsGroupItem())
        return 0;
    if (aLine->IsDiscountLine())
        return -1;
    const TkvVisualPluginDescriptor* descriptor =
        HydraHostDatamodule ? HydraHostDatamodule->GetDescriptor(aLine->PluginName()) : nullptr;
    if (!descriptor)
        return 1;
    return descriptor->ImageIndex() >= 0 ? descriptor->ImageIndex() + 2 : -1;
}

QIcon TLineItemsModel::ImageOf(int aImageIndex)
{
    if (aImageIndex < 0)
        return QIcon();
    if (aImageIndex < 2)
        return OwnImage(aImageIndex);
    return HydraHostDatamodule ? HydraHostDatamodule->VisualPluginImageList().Icon(aImageIndex - 2) : QIcon();
}

// Views ask for the decoration at each repaint, so an icon is looked up once per image index and
// kept until Refresh. An empty icon is kept in the same way.
QIcon TLineItemsModel::CachedImageOf(int aImageIndex) const
{
    auto found = fImages.constFind(aImageIndex);
    if (found == fImages.constEnd())
        found = fImages.insert(aImageIndex, ImageOf(aImageIndex));
    return *found;
}

// The reset makes attached views forget their current row and selection, so a caller that wants
// the focus kept has to set it again. The icons are dropped too, so that changed plug-in images
// are fetched anew.
void TLineItemsModel::Refresh()
{
    fImages.clear();
    beginResetModel();
    endResetModel();
}

void TLineItemsModel::RefreshRow(int aRow)
{
    if (aRow >= 0 && aRow < rowCount())
        emit dataChanged(index(aRow, 0), index(aRow, ColumnCount - 1));
}

// aTo is the index the line has after the move. In a list of five, moving 1 to 3 announces
// destination 4 to Qt, while the line is deleted at 1 and inserted at 3; moving 3 to 1 uses 1 for
// both. Equal or out-of-range rows are ignored, since beginMoveRows must not be called for a move
// that does nothing.
void TLineItemsModel::MoveRow(int aFrom, int aTo)
{
    const int count = rowCount();
    if (aFrom == aTo || aFrom < 0 || aTo < 0 || aFrom >= count || aTo >= count)
        return;
    // Qt's destination is the row the line goes before, counted before the
    // move.
    beginMoveRows(QModelIndex(), aFrom, aFrom, QModelIndex(), aTo > aFrom ? aTo + 1 : aTo);
    {
        // The reference holds the line while it is in neither place, between deletion and
        // insertion.
        const TObjectRef<TQLboLineItem> line(fRoot->GetLineItems(aFrom));
        // Every begin call needs its end call, even if the deletion or insertion throws. Being
        // declared before the batch, this guard runs after the batch has closed.
        const auto done = qScopeGuard([this] { endMoveRows(); });
        TQLboRecalculationBatch batch;
        fRoot->DeleteLineItem(aFrom);
        fRoot->InsertLineItem(aTo, line.Get());
    }
}

// The row is clamped, so rowCount() or anything larger appends and a negative row inserts at the
// top. A root must be set.
void TLineItemsModel::InsertLine(int aRow, TQLboLineItem* aLine)
{
    aRow = qBound(0, aRow, rowCount());
    beginInsertRows(QModelIndex(), aRow, aRow);
    const auto done = qScopeGuard([this] { endInsertRows(); });
    fRoot->InsertLineItem(aRow, aLine);
}

// Takes the line out of the root's list and does not recalculate by itself; the caller wraps it in
// a recalculation scope where totals matter.
void TLineItemsModel::RemoveRow(int aRow)
{
    if (aRow < 0 || aRow >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), aRow, aRow);
    const auto done = qScopeGuard([this] { endRemoveRows(); });
    fRoot->DeleteLineItem(aRow);
}

// A valid parent has no rows, because the table is flat: the lines inside a group are not shown as
// children here.
int TLineItemsModel::rowCount(const QModelIndex& aParent) const
{
    return aParent.isValid() || !fRoot ? 0 : fRoot->LineItemCount();
}

int TLineItemsModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : ColumnCount;
}

// Display and edit values share one branch and differ for the item type, the description and a
// group's tax. The editor gets the full description, whereas the cell shows the shortened one;
// handing the shortened text to the editor would lose the rest on saving.
QVariant TLineItemsModel::data(const QModelIndex& aIndex, int aRole) const
{
    const TQLboLineItem* line = aIndex.isValid() ? LineAt(aIndex.row()) : nullptr;
    if (!line)
        return QVariant();
    const int column = aIndex.column();
    const bool group = line->IsGroupItem();
    const bool discount = line->IsDiscountLine();
    switch (aRole) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const bool edit = aRole == Qt::EditRole;
        switch (column) {
        case IDColumn: return line->Id();
        case OverriddenColumn: return line->Overridden();
        case IsGroupItemColumn: return group;
        case ItemTypeColumn: return edit ? QVariant(ImageIndexOf(line)) : QVariant();
        case QuantityColumn: return kvFormatFloat(QString(), line->Quantity());
        case DescriptionColumn: return edit ? line->Description() : ShownDescription(line->Description());
        case EachColumn:
            if (discount)
                return kvFormatFloat(QString::fromLatin1(cDiscountFormat), line->Each());
            return kvFormatFloat(QString::fromLatin1(kvMoneyDisplayFormat), line->Each());
        case ExtendedColumn: return kvFormatCurrency(QString::fromLatin1(kvMoneyDisplayFormat), line->Total());
        case TaxColumn: {
            if (group)
                return edit ? QVariant() : QVariant(cGroupTaxCaption);
            if (discount)
                return QVariant();
            // The loaded table is searched first. A tax that is not in it is taken from the line's
            // own tax object, so its name still shows; with neither, the cell reads as no tax.
            const QString id = line->STaxID();
            const qint32 row = fSalesTaxes->HasColumn(QStringLiteral("ID")) ? fSalesTaxes->Locate(QStringLiteral("ID"), id) : -1;
            if (row >= 0)
                return fSalesTaxes->Value(row, QStringLiteral("UniqueListName"));
            const TQLboSalesTax* tax = id.isEmpty() ? nullptr : line->SalesTax();
            return tax ? tax->UniqueListName() : TDMSalesTaxFactory::NoTaxCaption;
        }
        default: return QVariant();
        }
    }
    case Qt::DecorationRole:
        return column == ItemTypeColumn ? QVariant(CachedImageOf(ImageIndexOf(line))) : QVariant();
    case ImageIndexRole:
        return ImageIndexOf(line);
    case Qt::TextAlignmentRole:
        switch (column) {
        case QuantityColumn:
        case EachColumn:
        case ExtendedColumn: return QVariant(Qt::AlignRight | Qt::AlignTop);
        case ItemTypeColumn: return QVariant(Qt::AlignCenter);
        default: return QVariant(Qt::AlignLeft | Qt::AlignTop);
        }
    case Qt::ForegroundRole:
        // Blue marks a line with typed values. WriteCell does not set the mark on discount lines,
        // and they are left uncoloured here even if they carry it.
        if (line->Overridden() && !discount)
            return QBrush(QColor(Qt::blue));
        return QVariant();
    case Qt::BackgroundRole:
        if ((group && (column == TaxColumn || column == EachColumn || column == ExtendedColumn))
            || (discount && column == TaxColumn))
            return QBrush(QColor(0xC0, 0xC0, 0xC0));
        return QVariant();
    case Qt::ToolTipRole:
        if (column == ItemTypeColumn && ImageIndexOf(line) == 1)
            return TrModel("The plugin \"%1\" of this item is not installed.").arg(line->PluginName());
        return QVariant();
    default:
        return QVariant();
    }
}

// The one place that decides what can be typed: a group takes quantity and description, a discount
// line description and Each, any other line also its extended amount and tax. Both flags() and
// WriteCell ask here, so a write that bypasses the view meets the same rules.
bool TLineItemsModel::CellEditable(const TQLboLineItem* aLine, int aColumn) const
{
    if (!aLine || fReadOnly)
        return false;
    const bool group = aLine->IsGroupItem();
    const bool discount = aLine->IsDiscountLine();
    switch (aColumn) {
    case QuantityColumn: return !discount;
    case DescriptionColumn: return true;
    case EachColumn: return !group;
    case ExtendedColumn: return !group && !discount;
    case TaxColumn: return !group && !discount;
    default: return false;
    }
}

Qt::ItemFlags TLineItemsModel::flags(const QModelIndex& aIndex) const
{
    // The invalid index stands for the empty area around the rows. It must accept drops, or
    // nothing could be dropped into an empty grid.
    if (!aIndex.isValid())
        return fReadOnly ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!fReadOnly)
        result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (CellEditable(LineAt(aIndex.row()), aIndex.column()))
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant TLineItemsModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
    if (aRole == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    if (aRole != Qt::DisplayRole)
        return QVariant();
    switch (aSection) {
    case IDColumn: return QStringLiteral("ID");
    case OverriddenColumn: return TrModel("Overridden");
    case IsGroupItemColumn: return TrModel("Group");
    case ItemTypeColumn: return QString();
    case QuantityColumn: return TrModel("Quan.");
    case DescriptionColumn: return TrModel("Description");
    case EachColumn: return TrModel("Each");
    case ExtendedColumn: return TrModel("Extended");
    case TaxColumn: return TrModel("Tax");
    default: return QVariant();
    }
}

bool TLineItemsModel::setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole)
{
    if (aRole != Qt::EditRole || !(flags(aIndex) & Qt::ItemIsEditable))
        return false;
    // The row is refreshed whether or not the write succeeded, so after a refused value the cell
    // shows the stored one again. LineEdited is sent for a successful write only.
    const bool written = kvRunGuarded([&] { WriteCell(aIndex.row(), aIndex.column(), aValue.toString()); });
    RefreshRow(aIndex.row());
    if (written)
        emit LineEdited(aIndex.row());
    return written;
}

void TLineItemsModel::WriteCell(int aRow, int aColumn, const QString& aText)
{
    // LineAt may give null here; CellEditable answers false for that, so no separate test is
    // needed.
    TQLboLineItem* line = LineAt(aRow);
    if (!CellEditable(line, aColumn))
        return;
    if (aColumn == DescriptionColumn) {
        line->SetDescription(aText);
        return;
    }
    if (aColumn == TaxColumn) {
        WriteTax(line, aText);
        return;
    }
    // Checked before anything changes: a value the line's total could not
    // hold is refused with the reason.
    const bool discount = line->IsDiscountLine();
    double number = 0;
    Currency amount;
    if (aColumn == ExtendedColumn) {
        // Called for its error alone: text that is no number gets the proper reason. The amount is
        // then parsed directly as currency and not taken from the double, which avoids binary
        // rounding of the cents.
        TypedNumber(aText);
        const auto typed = kvParseDisplayCurrency(aText);
        if (!typed)
            BeyondRange(aText);
        amount = *typed;
    } else {
        number = TypedNumber(aText);
        if (!WithinMoneyRange(number))
            BeyondRange(aText);
        // The typed number is multiplied by the stored other factor. With Each at 2.50 and 4 typed
        // as the quantity, 10 is tested against the limit. For a discount line the product is not
        // tested, as its Each is a percentage.
        const long double total = aColumn == QuantityColumn ? static_cast<long double>(number) * line->Each()
                                                            : static_cast<long double>(number) * line->Quantity();
        if (!discount && !WithinMoneyRange(total))
            BeyondRange(aText);
    }
    // Zero and negative quantities are refused before the snapshot is taken, so nothing has to be
    // undone.
    if (aColumn == QuantityColumn && number <= 0)
        throw EkvError(TrModel("The quantity must be more than 0."));

    // A write that still fails further up (a group's or the document's sum)
    // leaves the line as it was.
    TkvObjectSnapshot before(line);
    bool written = false;
    // Runs on each way out of the method. Putting the line back is not enough, since sums above it
    // may already include the new value, so the whole tree is worked out again from the restored
    // line.
    const auto restore = qScopeGuard([&] {
        if (written)
            return;
        before.Restore();
        try {
            fRoot->RecalculateTree();
        } catch (...) {
            // The write's own error is on its way to the user.
        }
    });
    {
        TQLboRecalculationBatch batch;
        // Marked first, so that the line's pass keeps the typed value.
        if (!discount)
            line->SetOverridden(true);
        switch (aColumn) {
        case QuantityColumn: line->SetQuantity(number); break;
        case EachColumn: line->SetEach(number); break;
        case ExtendedColumn: line->SetTotal(amount); break;
        default: break;
        }
    }
    // Set after the batch's block has ended, so that a failure while the batch closes still counts
    // as a failed write and is rolled back.
    written = true;
}

// An empty text or the no-tax caption clears the tax. Other names are compared without regard to
// case, and the first match wins. Throughout, the line is touched only once the outcome is known,
// so an abandoned entry leaves its tax as it was.
void TLineItemsModel::WriteTax(TQLboLineItem* aLine, const QString& aText)
{
    const QString name = aText.trimmed();
    if (name.isEmpty() || name.compare(TDMSalesTaxFactory::NoTaxCaption, Qt::CaseInsensitive) == 0) {
        aLine->SetSTaxID(QString());
        return;
    }
    const auto find = [this, &name]() -> qint32 {
        for (qint32 row = 0; row < fSalesTaxes->RowCount(); ++row)
            if (fSalesTaxes->Value(row, QStringLiteral("UniqueListName")).toString().compare(name, Qt::CaseInsensitive)
                == 0)
                return row;
        return -1;
    };
    qint32 row = find();
    if (row < 0) {
        // A name that is no sales tax yet: the user may add it.
        std::function<bool(const QString&, const QString&, bool)> notInList;
        if (HydraHostDatamodule)
            notInList = HydraHostDatamodule->HostWindows().ItemNotInList;
        // Without a host callback, or when the callback answers false, the edit is given up.
        if (!notInList || !notInList(QStringLiteral("SalesTaxes"), name, false))
            throw EkvSilentAbort();
        // The new tax is not in the loaded table yet, so the table is read again and the name
        // looked up a second time to find its row.
        LoadSalesTaxes();
        row = find();
        if (row < 0)
            throw EkvSilentAbort();
    }
    aLine->SetSTaxID(fSalesTaxes->Value(row, QStringLiteral("ID")).toString());
}

// ---- dragging

bool TLineItemsModel::WriteDragged(int aRow, QDataStream& aOut) const
{
    const TQLboLineItem* line = LineAt(aRow);
    if (!line)
        return false;
    // The root's Id lets the receiving grid tell a move within the same root from a copy, and the
    // XML lets it build the line without access to the source grid.
    aOut << fRoot->Id() << line->Id() << kvInstantObjectToXML(line);
    return true;
}

// A drop onto a row arrives as a valid parent and means that row; a drop between rows arrives as
// aRow. A drop on the empty area has neither and gives -1.
int TLineItemsModel::DropRow(int aRow, const QModelIndex& aParent) const
{
    if (aParent.isValid())
        return aParent.row();
    return aRow >= 0 ? aRow : -1;
}

bool TLineItemsModel::canDropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int,
                                      const QModelIndex& aParent) const
{
    if (fReadOnly || !fRoot || !TakesDropAction(aAction))
        return false;
    TDragLineItem item;
    if (!TDragLineItem::Decode(aData, item))
        return false;
    // A line from another root is accepted anywhere, because dropMimeData appends it at the end
    // whatever the position.
    if (item.RootID != fRoot->Id())
        return true;
    // A line of this root only over another row.
    const TQLboLineItem* line = FindChild(fRoot.Get(), item.LineID);
    const int target = DropRow(aRow, aParent);
    // Refuses the line's own row, the empty area and the place after the last row, so MoveRow is
    // given an index that exists.
    return line && target >= 0 && target < rowCount() && target != RowOf(line);
}

bool TLineItemsModel::dropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                                   const QModelIndex& aParent)
{
    if (!canDropMimeData(aData, aAction, aRow, aColumn, aParent))
        return false;
    TDragLineItem item;
    TDragLineItem::Decode(aData, item);
    return kvRunGuarded([&] {
        if (item.RootID == fRoot->Id()) {
            const int to = DropRow(aRow, aParent);
            {
                // The inner block ends the scope, and with it the recalculation, before
                // LineDropped is sent, so receivers see finished totals. The copying branch below
                // does the same.
                TLineItemsRecalculation recalculation(fRoot.Get());
                MoveRow(RowOf(FindChild(fRoot.Get(), item.LineID)), to);
            }
            emit LineDropped(to);
            return;
        }
        // A copy with new Ids: the other document keeps its line.
        const TPersistentObjectRef read = kvXMLToInstantObject(item.XML);
        // The XML can describe some other kind of object; this is checked before the root is
        // changed.
        auto* source = dynamic_cast<TQLboLineItem*>(read.Get());
        if (!source)
            throw EkvError(TrModel("The dragged item is not a line item."));
        const TPersistentObjectRef copy = source->Clone();
        {
            TLineItemsRecalculation recalculation(fRoot.Get());
            InsertLine(rowCount(), static_cast<TQLboLineItem*>(copy.Get()));
        }
        emit LineDropped(rowCount() - 1);
    });
}
