#pragma once

// A table over the items of a container attribute of a business object (a
// document's line items, a company's notes): one row per item, one column
// per attribute path of the item. Rows are added, inserted, removed and
// exchanged through the model, which changes the container and tells its
// views row by row. The model keeps a current row, which follows the item
// it was on.

#include "PersistentObject.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class QAbstractItemView;
class TAttribute;

struct TkvColumn
{
    QString Path;
    QString Caption;
    QString Format;
    bool Editable = false;
};

class TkvPartsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TkvPartsTableModel(QObject* aParent = nullptr);
    ~TkvPartsTableModel() override;

    // The container (holding a reference to its owner); resets the model.
    void SetContainer(TPersistentObject* aOwner, const QString& aAttributeName);
    void SetColumns(const QList<TkvColumn>& aColumns);
    TPersistentObject* Owner() const { return fOwner.Get(); }
    TAttribute* Container() const { return fContainer; }

    TPersistentObject* Item(int aRow) const;
    int RowOf(const TPersistentObject* aItem) const;

    // Each of these changes the container; the new item becomes current.
    int Add(TPersistentObject* aItem);
    void Insert(int aRow, TPersistentObject* aItem);
    void Remove(int aRow);
    // Swaps two rows; the current row stays with its item.
    void Exchange(int aRow1, int aRow2);

    int CurrentRow() const { return fCurrentRow; }
    void SetCurrentRow(int aRow);
    // Keeps a view's current row and the model's in step.
    void AttachView(QAbstractItemView* aView);

    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool aReadOnly) { fReadOnly = aReadOnly; }

    // Shows an item again after its values changed elsewhere.
    void RefreshRow(int aRow);
    // Shows the whole container again (after it changed elsewhere).
    void Refresh();

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& aIndex, const QVariant& aValue, int aRole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;

signals:
    void CurrentRowChanged(int aRow);

private:
    TAttribute* CellAttribute(const QModelIndex& aIndex) const;

    TPersistentObjectRef fOwner;
    TAttribute* fContainer = nullptr;
    QList<TkvColumn> fColumns;
    int fCurrentRow = -1;
    bool fReadOnly = false;
};
