#pragma once

// The lines of a purchase order: a grid over the order's "LineItems" (the
// quantity, part number, description and price are typed in the grid, the
// taxable mark is ticked there), an Add menu that adds a blank line or one
// line of any item of the item lists, grouped by list, and the commands
// that copy, delete and move lines. A line dragged from another order's
// grid is appended here as a copy; the other order keeps its line.
//
// Every command leaves storing to the order: what the frame takes out of
// the order is removed from the database when the order is saved.

#include "kvuiPartsTableModel.h"
#include "loLineDragModel.h"
#include "loLineGridCommands.h"

#include "PersistentObject.h"
#include "kvCurrency.h"

#include <QAction>
#include <QMap>
#include <QWidget>

class QMenu;
class QMimeData;
class QPushButton;
class QTableView;
class QToolButton;
class TQLboPOLineItem;
class TQLboPurchaseOrder;

// The checks of a line's typed quantity and price: the text must be a
// number of its kind, the quantity more than 0, and the line's total an
// amount the money type can hold. Each raises EkvError with the reason.
qint32 kvReadPOLineQuantity(const QString& aText, const Currency& aEach);
Currency kvReadPOLineEach(const QString& aText, qint32 aQuantity);

// An entry of the Add menu: the item's model class and Id.
class TAddItemMenuItem : public QAction
{
    Q_OBJECT
public:
    TAddItemMenuItem(const QString& aCaption, const QString& aInstantClass, const QString& aInstantID,
                     QObject* aParent);
    const QString& InstantClass() const { return FInstantClass; }
    const QString& InstantID() const { return FInstantID; }

private:
    QString FInstantClass;
    QString FInstantID;
};

// What a dragged order line travels as: the order it came from and the
// line as XML.
struct TDragPOLineItemObject
{
    static const QString MimeType;
    QString OrderID;
    QString XML;
    static bool Decode(const QMimeData* aData, TDragPOLineItemObject& aItem);
};

class TPOLineItemsModel : public TLineDragModel<TkvPartsTableModel>
{
    Q_OBJECT
public:
    enum TColumn { QuantityColumn, PartNumberColumn, DescriptionColumn, EachColumn, TotalColumn, TaxableColumn };

    explicit TPOLineItemsModel(QObject* aParent = nullptr);

    TQLboPurchaseOrder* Order() const;
    TQLboPOLineItem* LineAt(int aRow) const;

    // The typed quantity and price are checked first (see above); a value
    // refused is said to the user and the line keeps its value.
    bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole = Qt::EditRole) override;
    // Without a view: raises EkvError with the reason for a refused text.
    void WriteCell(int aRow, int aColumn, const QString& aText);

    // Only lines of another order are taken, appended at the end.
    bool canDropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                         const QModelIndex& aParent) const override;
    bool dropMimeData(const QMimeData* aData, Qt::DropAction aAction, int aRow, int aColumn,
                      const QModelIndex& aParent) override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

signals:
    // A line's value was changed in the grid (the order recalculated).
    void LineEdited(int aRow);
    // A line dragged from another order was appended at aRow.
    void LineDropped(int aRow);

protected:
    bool WriteDragged(int aRow, QDataStream& aOut) const override;
};

class TPOLineItemFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TPOLineItemFrame(QWidget* aParent = nullptr);
    ~TPOLineItemFrame() override;

    // Binds the frame to the order (not owned), builds the Add menu and
    // updates the commands.
    void Initialize(TQLboPurchaseOrder* aPurchaseOrder);
    TQLboPurchaseOrder* PurchaseOrder() const { return fPurchaseOrder; }

    // Rebuilds the item submenus of the Add menu from the item lists.
    void FillAddItemsMenu();
    // The category submenus of the Add menu, in menu order.
    QStringList CategoryCaptions() const;

    // No command, no edit, no drop (an archived order).
    void SetReadOnly(bool aReadOnly);
    bool ReadOnly() const { return fReadOnly; }
    void UpdateActionStates();
    // Shows the lines again after they changed outside the frame.
    void Refresh();

    // The line at the focused row; null when no row is focused.
    TQLboPOLineItem* FocusedLineItem() const;
    int FocusedRow() const;
    void FocusRow(int aRow);

    TPOLineItemsModel* Model() const { return fModel; }
    QTableView* Grid() const { return LineItemGrid; }
    QMenu* AddMenu() const { return pmAddItem; }

    // The commands, as the buttons and menus run them.
    void AddBlankItem();
    void AddItem(const QString& aInstantClass, const QString& aInstantID);
    void acCopyItemExecute();
    void acDeleteItemExecute();
    void acMoveItemUpExecute();
    void acMoveItemDownExecute();

signals:
    // A command or an edit in the grid changed the lines.
    void LinesChanged();

private:
    void AppendLine(TQLboPOLineItem* aLine);
    void LinesChangedAt(int aRow);
    void ShowContextMenu(const QPoint& aPosition);

    TQLboPurchaseOrder* fPurchaseOrder = nullptr;
    // Category caption -> its submenu, kept in caption order.
    QMap<QString, QMenu*> fCategoryList;
    bool fReadOnly = false;
    TPOLineItemsModel* fModel;
    QTableView* LineItemGrid;
    TLineGridCommands fRowCommands;
    QToolButton* btnAddItem;
    QPushButton* btnCopyItem;
    QPushButton* btnDeleteItem;
    QMenu* pmAddItem;
    QAction* miAddBlankItem;
    QAction* acMoveItemUp;
    QAction* acMoveItemDown;
    QAction* acCopyItem;
    QAction* acDeleteItem;
};
