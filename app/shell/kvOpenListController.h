#pragma once

// The open list: one memory table of documents read by one SQL query, the
// selection, and the operations that keep the table in step with the
// database one row at a time (a row query for the document concerned), so
// that a list of thousands of documents is never read again after a change.
// TkvFinDocOpenList lists estimates and jobs, TkvPurchaseOrderOpenList
// purchase orders.
//
// Rows change in place through the table model (TkvMemTableModel): views
// over it keep their selection and scroll position.
//
// Every value reaches the SQL bound; identifiers come from the model,
// quoted by the broker where either engine reserves them.

#include "kvNewOpenListIntf.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

class QSortFilterProxyModel;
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
    // The whole list under the current filter.
    virtual TkvOpenListSql GetListSQL() = 0;
    // One document's row under the current filter.
    virtual TkvOpenListSql GetRowSQL(const QString& aID) = 0;

    // The archive condition of the filter on a column ("" for every
    // document), with its value bound as :Archived.
    QString ArchiveCondition(const QString& aColumn, QVariantMap& aParams);
    // A table or column name as the SQL writes it.
    QString Ident(const QString& aName) const;
    QString TableOf(const QString& aClassName) const;

private:
    QSqlQuery RowQuery(const QString& aID);
    // The query's current row in the table's column order, with dates,
    // Booleans and numbers read alike from both engines.
    QVariantList ReadRow(const QSqlQuery& aQuery) const;
    void DeleteByID(const QString& aClassName, const QString& aID);
    void ArchiveByID(const QString& aClassName, const QString& aID);
    void CopyByID(const QString& aClassName, const QString& aID, const TClassMetadata* aDestClass);

    std::unique_ptr<TkvMemTableModel> FMemTable;
    std::unique_ptr<QSortFilterProxyModel> fFiltered;
    TkvOpenListFilter fOpenListFilter = olfNonArchivedOnly;
    QString fFilterString;
    TkvIntfPtr<INewOpenListSelection> FSelection;
    TBroker* fBroker = nullptr;
};
