#pragma once

// The table behind the line-items grid: one row per child of a root line
// (a document's root line or a group line), and the rules of the grid's
// cells. A group line shows "[GROUP]" for its tax and takes neither a price
// nor a total; a discount line shows its Each as a percentage and takes
// neither a quantity, a total nor a tax. Typing a quantity, price or total
// marks a plain line overridden, so that a later pricing pass keeps it.
//
// Rows are dragged as the line's XML with the root and line they came
// from: dropped on another row of the same root the line moves there;
// dropped on another root's grid a copy with new Ids is appended.
//
// TLineItemsRecalculation brackets a command that changes several lines:
// the root and its owner stop recalculating meanwhile and recalculate once
// at the end, whichever way the command ends.

#include "PersistentObject.h"
#include "loLineDragModel.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

#include <memory>

class QMimeData;

class MemTable;
class TQLboLineItem;
class TQLboObject;

// Off on the root line and its owner (the document, or the group line the
// root belongs to) for the life of the scope; then each switched back to
// what it was and, when that is on, recalculated once: the root first, then
// its owner.
class TLineItemsRecalculation
{
public:
    explicit TLineItemsRecalculation(TQLboLineItem* aRoot);
    ~TLineItemsRecalculation() noexcept(false);
    TLineItemsRecalculation(const TLineItemsRecalculation&) = delete;
    TLineItemsRecalculation& operator=(const TLineItemsRecalculation&) = delete;

private:
    TObjectRef<TQLboLineItem> fRoot;
    TObjectRef<TQLboObject> fOwner;
    bool fRootWasOn = false;
    bool fOwnerWasOn = false;
    int fUncaught = 0;
};

class TLineItemsModel : public TLineDragModel<QAbstractTableModel>
{
    Q_OBJECT
public:
    enum TColumn {
        IDColumn,
        OverriddenColumn,
        IsGroupItemColumn,
        ItemTypeColumn,
        QuantityColumn,
        DescriptionColumn,
        EachColumn,
        ExtendedColumn,
        TaxColumn,
        ColumnCount
    };
    // The image of the row's kind (see ImageIndexOf), for the item-type
    // column.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    // The MIME type of a dragged line.
    static const QString MimeType;

    explicit TLineItemsModel(QObject* aParent = nullptr);
    ~TLineItemsModel() override;

    // The root whose children are the rows (held); null: no rows.
    void SetRoot(TQLboLineItem* aRoot);
    TQLboLineItem* Root() const { return fRoot.Get(); }
    TQLboLineItem* LineAt(int aRow) const;
    int RowOf(const TQLboLineItem* aLine) const;

    // No cell takes an edit, no drop is taken.
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool aReadOnly) { fReadOnly = aReadOnly; }

    // The sales taxes the tax column offers (ID, UniqueListName), with the
    // "[No Tax]" row of an empty ID.
    void LoadSalesTaxes();
    const MemTable& SalesTaxes() const { return *fSalesTaxes; }
    QStringList SalesTaxNames() const;

    // The image of a line's kind: 0 a group, -1 a discount line, the
    // plug-in's menu image + 2 for a line of a loaded plug-in (-1 when it
    // has none), 1 for a line whose plug-in is not loaded.
    static int ImageIndexOf(const TQLboLineItem* aLine);
    // The frame's two images (a group, a plug-in that is not loaded)
    // followed by the plug-ins' menu images.
    static QIcon ImageOf(int aImageIndex);
    // ImageOf kept per model: a fresh icon each time the grid paints would
    // decode or convert its image again for every row.
    QIcon CachedImageOf(int aImageIndex) const;

    // The whole grid read again.
    void Refresh();
    // One row shown again.
    void RefreshRow(int aRow);

    // Moves a line within the root (the rows between shift).
    void MoveRow(int aFrom, int aTo);
    // Inserts and removes through the model so that views follow.
    void InsertLine(int aRow, TQLboLineItem* aLine);
    void RemoveRow(int aRow);

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    // Raises nothing: a value refused is said to the user through the
    // guard, and the line keeps its value.
    bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;

    bool canDropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                         const QModelIndex& aParent) const override;
    bool dropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                      const QModelIndex& aParent) override;

    // The cell rules, also for a caller that writes without a view: raises
    // EkvError with the reason when the text is no value of the cell.
    void WriteCell(int aRow, int aColumn, const QString& aText);
    bool CellEditable(const TQLboLineItem* aLine, int aColumn) const;

signals:
    // A value of a line was changed in the grid (the lines above it and the
    // document recalculated).
    void LineEdited(int aRow);
    // A drop moved or added a line; aRow is its row now.
    void LineDropped(int aRow);

protected:
    bool WriteDragged(int aRow, QDataStream& aOut) const override;

private:
    // The row the drop lands on: the row under the mouse, or the end.
    int DropRow(int aRow, const QModelIndex& aParent) const;
    void WriteTax(TQLboLineItem* aLine, const QString& aText);

    TObjectRef<TQLboLineItem> fRoot;
    std::unique_ptr<MemTable> fSalesTaxes;
    mutable QHash<int, QIcon> fImages;
    bool fReadOnly = false;
};

// The text a dragged line travels as: the root's Id, the line's Id and the
// line as XML.
struct TDragLineItem
{
    QString RootID;
    QString LineID;
    QString XML;
    static bool Decode(const QMimeData* aData, TDragLineItem& aItem);
};
