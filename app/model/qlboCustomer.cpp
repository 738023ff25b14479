/*
 * Stores a customer's document defaults as object references and its tax exemption as a flag, and
 * merges one customer into another. The merge keeps a fixed order: it refuses unfit customers,
 * gathers the other customer's documents by class, refuses if one in memory has unsaved changes,
 * then moves the rows and deletes or deactivates the other customer in one transaction. Documents
 * in memory are refreshed last. One map of class to document ids drives the check, the updates and
 * the refresh.
 */
#include "qlboCustomer.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "qlboErrors.h"
#include "qlboFinDoc.h"
#include "qlboServices.h"
#include "qlboDiscount.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboTerms.h"

#include <QSqlQuery>

#include <exception>

TQLboCustomer::TQLboCustomer(const TClassMetadata* aClass) : TQLboCompanyIntf(aClass)
{
}

TQLboSalesTax* TQLboCustomer::GetDefaultSalesTax() const
{
    return ObjectValue<TQLboSalesTax>(QStringLiteral("DefaultSalesTax"));
}
void TQLboCustomer::SetDefaultSalesTax(TQLboSalesTax* aValue)
{
    SetObjectValue(QStringLiteral("DefaultSalesTax"), aValue);
}
TQLboDiscount* TQLboCustomer::DefaultDiscount() const
{
    return ObjectValue<TQLboDiscount>(QStringLiteral("DefaultDiscount"));
}
void TQLboCustomer::SetDefaultDiscount(TQLboDiscount* aValue)
{
    SetObjectValue(QStringLiteral("DefaultDiscount"), aValue);
}
TQLboTerms* TQLboCustomer::DefaultEstimateTerms() const
{
    return ObjectValue<TQLboTerms>(QStringLiteral("DefaultEstimateTerms"));
}
void TQLboCustomer::SetDefaultEstimateTerms(TQLboTerms* aValue)
{
    SetObjectValue(QStringLiteral("DefaultEstimateTerms"), aValue);
}
TQLboTerms* TQLboCustomer::DefaultInvoiceTerms() const
{
    return ObjectValue<TQLboTerms>(QStringLiteral("DefaultInvoiceTerms"));
}
void TQLboCustomer::SetDefaultInvoiceTerms(TQLboTerms* aValue)
{
    SetObjectValue(QStringLiteral("DefaultInvoiceTerms"), aValue);
}
TQLboSalesperson* TQLboCustomer::DefaultSalesperson() const
{
    return ObjectValue<TQLboSalesperson>(QStringLiteral("DefaultSalesperson"));
}
void TQLboCustomer::SetDefaultSalesperson(TQLboSalesperson* aValue)
{
    SetObjectValue(QStringLiteral("DefaultSalesperson"), aValue);
}
bool TQLboCustomer::TaxExempt() const { return BoolValue(QStringLiteral("TaxExempt")); }
void TQLboCustomer::SetTaxExempt(bool aValue) { SetBoolValue(QStringLiteral("TaxExempt"), aValue); }

void TQLboCustomer::AfterCreate()
{
    TQLboCompany::AfterCreate();
    SetListID(QStringLiteral("Customers"));
}

void TQLboCustomer::InitializeDefaults()
{
    TQLboCompany::InitializeDefaults();
    AddExportableAttribute(QStringLiteral("TaxExempt"));
}

// Sums over the document classes: 3 of one class and 2 of another give 5, and an empty map gives
// 0. Archived documents that were kept are not counted.
int TQLboCustomerMerge::MovedCount() const
{
    int count = 0;
    for (int n : MovedDocuments)
        count += n;
    return count;
}

TQLboCustomerMerge TQLboCustomer::MergeOtherCustomer(TQLboCustomer* aCustomer, bool aIncludeArchives)
{
    // Ids are compared as well as pointers, because two objects can stand for the same stored
    // customer; merging it with itself would end by deleting or deactivating it.
    if (!aCustomer || aCustomer == this || aCustomer->Id() == Id())
        throw EQLboInvalidOperation(QStringLiteral("A customer can only be merged with another customer"));
    // The move is done in SQL by customer id, so both customers must already have stored rows.
    if (IsNew() || aCustomer->IsNew())
        throw EQLboInvalidOperation(QStringLiteral("Only stored customers can be merged"));
    TBroker* broker = Broker() ? Broker() : qlBroker();
    const QString docs = broker->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")));

    // The documents of the other customer, by class.
    QMap<QString, QStringList> moving;
    TQLboCustomerMerge result;
    {
        // The enclosing block destroys the query, and with it the open result, before the checks
        // and the transaction begin.
        QSqlQuery q = broker->Execute(
            QStringLiteral("SELECT Id, Class, Archived FROM %1 WHERE CustomerId = ?").arg(docs), {aCustomer->Id()});
        while (q.next()) {
            // A NULL in Archived reads as false here, so such a document is moved; the update
            // below matches this with its IS NULL condition.
            if (!aIncludeArchives && q.value(2).toBool())
                ++result.ArchivedDocumentsKept;
            else
                moving[q.value(1).toString()] << q.value(0).toString();
        }
    }

    // Documents in memory are read again after the move: one with changes
    // not yet stored would lose them, so it must be stored or closed first.
    for (auto it = moving.cbegin(); it != moving.cend(); ++it)
        for (const QString& id : it.value())
            if (TPersistentObject* live = broker->FindLiveObject(it.key(), id); live && live->IsChanged()) {
                // The message shows the document's number when the object is a TQLboFinDoc, and
                // its id otherwise.
                const auto* doc = dynamic_cast<const TQLboFinDoc*>(live);
                throw EQLboInvalidOperation(
                    QStringLiteral("The document %1 has changes that are not saved yet: save or close it before "
                                   "merging the customers")
                        .arg(doc ? doc->Number() : id));
            }

    // A merge that fails leaves the other customer as it was in memory too.
    const bool wasActive = aCustomer->Active();
    // The count on entry tells a failure of this merge from an exception already in flight: with 1
    // at entry, the guard restores the flag only if it sees 2 or more.
    const int uncaught = std::uncaught_exceptions();
    const auto restore = qScopeGuard([&] {
        if (std::uncaught_exceptions() > uncaught && aCustomer->Active() != wasActive)
            aCustomer->SetActive(wasActive);
    });
    qlInTransaction(broker, [&] {
        // Only the customer of each document changes: what others change
        // in the documents meanwhile is not overwritten.
        QString sql = QStringLiteral("UPDATE %1 SET CustomerClass = ?, CustomerId = ?, UpdateCount = UpdateCount + 1 "
                                     "WHERE CustomerId = ? AND Class = ?")
                          .arg(docs);
        // Repeats the filter used while gathering, so the archived documents counted as kept stay
        // with the other customer.
        if (!aIncludeArchives)
            sql += QStringLiteral(" AND (Archived = ? OR Archived IS NULL)");
        for (auto it = moving.cbegin(); it != moving.cend(); ++it) {
            // The values follow the question marks in order: new customer class, new id, old id,
            // document class, and last the archive flag if that condition was added.
            QVariantList params{ClassName(), Id(), aCustomer->Id(), it.key()};
            if (!aIncludeArchives)
                params << broker->BindBoolean(false);
            QSqlQuery q = broker->Execute(sql, params);
            // Takes the rows really updated, which can differ from the ids gathered if documents
            // were added or moved in between.
            result.MovedDocuments[it.key()] = q.numRowsAffected();
        }
        if (aIncludeArchives) {
            // Comes after the updates, when the gathered documents no longer refer to this
            // customer.
            aCustomer->Dispose(TConflictAction::Ignore);
            result.OtherCustomerDeleted = true;
        } else {
            // What another station stored in it meanwhile is not written
            // over: a conflict stops the merge.
            aCustomer->SetActive(false);
            aCustomer->Store();
        }
        return true;
    });

    // Done after the transaction, so the objects read the moved rows; a document that is not in
    // memory needs nothing.
    for (auto it = moving.cbegin(); it != moving.cend(); ++it)
        for (const QString& id : it.value())
            if (TPersistentObject* live = broker->FindLiveObject(it.key(), id))
                live->Refresh();
    return result;
}

void qlboCustomerRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCustomer"), MakeObjectFactory<TQLboCustomer>());
}
