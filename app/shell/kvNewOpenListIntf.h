#pragma once

// The lists of open documents (estimates and jobs; purchase orders): one
// row per document, read by SQL rather than by loading the documents, the
// documents the user selected, and the operations the lists offer. A list
// follows the database one row at a time: a stored, archived, copied or
// deleted document changes its own row only, never the whole table.

#include "PersistentObject.h"
#include "kvInterface.h"

#include <QString>
#include <qnamespace.h>

class QAbstractItemModel;
class TClassMetadata;
class TkvMemTableModel;

enum TkvOpenListFilter : int {
    olfAll = 0,             // every document
    olfNonArchivedOnly = 1, // documents not archived (the default)
    olfArchivedOnly = 2,    // archived documents only
};

enum TkvOpenListOperation : int {
    oloDelete = 0,
    oloUpdate = 1,
    oloArchive = 2,
    oloCopy = 3,
    oloAdd = 4,
};

// One selected document.
class INewOpenListItemRef : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{196E0B9E-B40F-4DAC-A9A4-FB89AC475677}")
    virtual QString GetInstantClassName() = 0;
    virtual QString GetID() = 0;
    // The persistent class of that name; null when there is none.
    virtual const TClassMetadata* GetInstantClass() = 0;
};

// The selected documents of one list, in the order they were added.
// While frozen, nothing changes it.
class INewOpenListSelection : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{2355F024-ED70-4D1E-9380-45AA27C0405C}")
    virtual qint32 GetCount() = 0;
    virtual bool GetFrozen() = 0;
    virtual void SetFrozen(bool aValue) = 0;
    virtual TkvIntfPtr<INewOpenListItemRef> GetItemRefs(qint32 aIndex) = 0;
    // The document itself, read from the database; null when it is gone.
    virtual TObjectRef<TPersistentObject> GetItems(qint32 aIndex) = 0;
    virtual void AddSelectionItem(const QString& aID, const QString& aClassName) = 0;
    virtual void Clear() = 0;
    virtual void Copy(INewOpenListSelection* aOpenListSelection) = 0;
};

class IkvOpenList : public IInterface
{
    KV_INTERFACE_ID(IInterface, "{DE170E18-C0F0-4D4E-8CD3-566430793B27}")
    // The rows read so far, in the list's order, keyed by "Id": a first
    // page, then further pages as a view asks for them (canFetchMore).
    virtual TkvMemTableModel* GetMemTable() = 0;
    virtual TkvOpenListFilter GetFilter() = 0;
    // "Column=Value": only rows whose column shows exactly that text; empty:
    // every row.
    virtual QString GetFilterString() = 0;
    virtual TkvIntfPtr<INewOpenListSelection> GetSelection() = 0;
    // The documents the filters let through, read or not.
    virtual qint32 GetItemCount() = 0;
    // Reads the list again from its first page.
    virtual void RefreshList() = 0;
    virtual void SelectItemByID(const QString& aClassName, const QString& aID) = 0;
    // Stores the filter and reads the list again.
    virtual void SetFilter(TkvOpenListFilter aValue) = 0;
    virtual void SetFilterString(const QString& aValue) = 0;
    // Runs the operation for every selected document, in selection order.
    virtual void UpdateSelection(TkvOpenListOperation aOperation, const TClassMetadata* aDestClassForCopy) = 0;
    virtual void UpdateSingleItem(const QString& aClassName, const QString& aID, TkvOpenListOperation aOperation,
                                  const TClassMetadata* aDestClassForCopy) = 0;
    // The rows as the filters show them (over GetMemTable).
    virtual QAbstractItemModel* GetFilteredModel() = 0;
    // The order of the rows: a column (empty: none), then the description
    // and the Id; a change reads the list again once it has been read.
    virtual void SetSort(const QString& aColumn, Qt::SortOrder aOrder) = 0;
    virtual QString SortColumn() = 0;
    virtual Qt::SortOrder SortOrder() = 0;
    // Only the documents of one customer (estimates and jobs) or vendor
    // (purchase orders), by its Id, which the database finds through its
    // index; an empty Id lets none through. Reads the list again once it
    // has been read.
    virtual void SetOwnerFilter(const QString& aOwnerID) = 0;
    // Every owner's documents again.
    virtual void ClearOwnerFilter() = 0;
};
