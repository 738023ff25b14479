#pragma once

// The open list: one memory table of documents read by one SQL query, the
// selection, and the operations that keep the table in step with the
// database one row at a time (a row query for the document concerned), so
// that a list of thousands of documents is never read again after a change.
// TkvFinDocOpenList lists estimates and jobs, TkvPurchaseOrderOpenList
// purchase orders.
//
// The table holds the rows read so far, in the list's order (the sort
// column, the description, the Id): the database sorts and filters, a first
// page is read at once and further pages when a view asks for them. Rows
// change in place through the table model (TkvMemTableModel): a document
// stored again is read by its row query and put where the order puts it
// among the rows read (or left for a later page), so views keep their
// selection and scroll position, and the table stays the first rows of the
// database's order, which the next page continues.
//
// Every value reaches the SQL bound; identifiers come from the model,
// quoted by the broker where either engine reserves them.

#include "kvNewOpenListIntf.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

class QSqlQuery;
class TBroker;
class TQLboBaseDoc;

// The statement of a list or a row: its text, its bound values and the
// columns of the memory table, in the order the statement reads them.
struct TkvOpenListSql
{
    QString Sql;
    QVariantMap Params;
};

// Why the logged-in user may not run the operation now (an empty text when
// he may): archive and delete are refused in a checked-out copy, delete
// to a general user. The open lists' commands ask before they act, and so
// does the list itself.
QString kvOpenListRefusal(TkvOpenListOperation aOperation);

class TkvOpenList : public TkvInterfacedObject<IkvOpenList>
{
public:
    TkvOpenList();
    ~TkvOpenList() override;

    // IkvOpenList
    TkvMemTableModel* GetMemTable() override { return FMemTable.get(); }
    TkvOpenListFilter GetFilter() override { return fOpenListFilter; }
    QString GetFilterString() override { return fFilterString; }
    TkvIntfPtr<INewOpenListSelection> GetSelection() override { return FSelection; }
    qint32 GetItemCount() override;
    void RefreshList() override;
    void SelectItemByID(const QString& aClassName, const QString& aID) override;
    void SetFilter(TkvOpenListFilter aValue) override;
    void SetFilterString(const QString& aValue) override;
    void UpdateSelection(TkvOpenListOperation aOperation, const TClassMetadata* aDestClassForCopy) override;
    void UpdateSingleItem(const QString& aClassName, const QString& aID, TkvOpenListOperation aOperation,
                          const TClassMetadata* aDestClassForCopy) override;
    QAbstractItemModel* GetFilteredModel() override;
    void SetSort(const QString& aColumn, Qt::SortOrder aOrder) override;
    QString SortColumn() override { return fSortColumn; }
    Qt::SortOrder SortOrder() override { return fSortOrder; }
    void SetOwnerFilter(const QString& aOwnerID) override;
    void ClearOwnerFilter() override;

    // Rows read at once and by each further page.
    void SetPageSize(int aRows) { fPageSize = aRows; }
    bool CanFetchMore() const { return fLoaded && !fAllFetched; }
    void FetchMore();

    // The columns of the memory table, in order.
    virtual QStringList Columns() const = 0;
    // The broker the list reads (null: the open database's).
    void SetBroker(TBroker* aBroker) { fBroker = aBroker; }
    TBroker* Broker() const;

protected:
    // The fresh copy before it is stored.
    virtual void PrepareCopy(TPersistentObject* aDocument) {}
    virtual void ArchiveDocument(TPersistentObject* aDocument);
    virtual void CopyDocument(TPersistentObject* aDocument, const TClassMetadata* aDestClass);
    virtual void DeleteDocument(TPersistentObject* aDocument);
    // The whole list under the archive filter, its columns named as
    // Columns() names them.
    virtual TkvOpenListSql GetListSQL() = 0;
    // One document's row under the archive filter.
    virtual TkvOpenListSql GetRowSQL(const QString& aID) = 0;
    // The number of documents under the archive filter alone, without the
    // joins of the list (empty: counted over the list).
    virtual TkvOpenListSql GetCountSQL() { return {}; }

    // The archive condition of the filter on a column ("" for every
    // document), with its value bound as :Archived.
    QString ArchiveCondition(const QString& aColumn, QVariantMap& aParams);
    // The column of the document table that holds the owner's Id.
    virtual QString OwnerColumn() const = 0;
    // The archive and owner conditions on the document table of that alias,
    // joined by AND ("" when neither filters), their values bound.
    QString FilterConditions(const QString& aAlias, QVariantMap& aParams);
    // A table or column name as the SQL writes it.
    QString Ident(const QString& aName) const;
    QString TableOf(const QString& aClassName) const;

private:
    // The statement wrapped with the filter string's condition, and the
    // order and the rows after the last row read when asked.
    TkvOpenListSql Wrapped(TkvOpenListSql aSql, bool aOrdered, bool aAfterLastRead) const;
    // The columns of the list's order: the sort column, the description,
    // the Id.
    QList<QPair<QString, Qt::SortOrder>> SortKeys() const;
    QString SortValue(const QString& aColumn, const QString& aValue) const;
    QString OrderBy() const;
    QString AfterLastRead(QVariantMap& aParams) const;
    // <0, 0, >0 as the rows compare in the list's order (as OrderBy sorts).
    int CompareRows(const QVariantList& a, const QVariantList& b) const;
    int CompareValues(const QString& aColumn, const QVariant& a, const QVariant& b) const;
    // Where the values go among the rows read, leaving out row aSkip.
    int LowerBound(const QVariantList& aValues, int aSkip) const;
    // The values of a document read again: kept, moved, or left for a
    // later page; a document that has no row yet gets one when it belongs
    // among the rows read.
    void PlaceRow(const QVariantList& aValues);
    void RemoveRow(const QString& aID);
    QSqlQuery RowQuery(const QString& aID);
    // The query's current row in the table's column order, with dates,
    // Booleans and numbers read alike from both engines.
    QVariantList ReadRow(const QSqlQuery& aQuery) const;
    void DeleteByID(const QString& aClassName, const QString& aID);
    void ArchiveByID(const QString& aClassName, const QString& aID);
    void CopyByID(const QString& aClassName, const QString& aID, const TClassMetadata* aDestClass);

    std::unique_ptr<TkvMemTableModel> FMemTable;
    TkvOpenListFilter fOpenListFilter = olfNonArchivedOnly;
    QString fFilterString;
    QString fFilterColumn;
    QString fFilterValue;
    bool fOwnerFiltered = false;
    QString fOwnerID;
    QString fSortColumn;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
    int fPageSize = 200;
    bool fLoaded = false;
    bool fAllFetched = false;
    // The last row read, in the table's form: where the next page starts.
    QVariantList fLastRead;
    // The documents the filters let through; -1 until counted again.
    qint32 fTotal = -1;
    TkvIntfPtr<INewOpenListSelection> FSelection;
    TBroker* fBroker = nullptr;
};
