#include "kvCheckin.h"

#include "Attribute.h"
#include "Broker.h"
#include "ClassMetadata.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "kvHighNumberManager.h"
#include "kvLists.h"
#include "qlboFinDoc.h"
#include "qlboLineItem.h"
#include "qlboObject.h"
#include "qlboServices.h"

#include <QHash>
#include <QScopeGuard>
#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace {

// What the items of one check-in share: statements prepared once, the
// numbers the file's documents keep, and the shop's records every incoming
// object looks up.
class TCheckinRun
{
public:
    explicit TCheckinRun(TBroker* aBroker) : fBroker(aBroker)
    {
        // Every line item made from the file looks up the shop's default
        // quantity discount; held here, it is read once.
        fHeld.push_back(TPersistentObject::Retrieve(QStringLiteral("TQLboQuantityDiscount"),
                                                    kvDefaultQuantityDiscountID, aBroker));
    }

    TBroker* Broker() const { return fBroker; }

    // The class of the row that holds the Id in any table; empty when none.
    QString ClassHoldingId(const QString& aId)
    {
        if (!fClassOfId) {
            QStringList tables, selects;
            for (const TClassMetadata* c : TPersistentModel::Live()->Classes())
                for (const TTableLayout& layout : c->Layout())
                    if (!tables.contains(layout.TableName, Qt::CaseInsensitive))
                        tables << layout.TableName;
            for (const QString& table : std::as_const(tables))
                selects << QStringLiteral("SELECT Class FROM %1 WHERE Id = ?").arg(fBroker->Identifier(table));
            fIdTables = qint32(tables.size());
            fClassOfId = fBroker->Prepare(selects.join(QStringLiteral(" UNION ALL ")));
        }
        TBrokerStatement& query = *fClassOfId;
        for (qint32 i = 0; i < fIdTables; ++i)
            query.Bind(i, aId);
        if (!query.Execute())
            throw EkvError(QStringLiteral("Cannot look up the Id %1: %2").arg(aId, query.ErrorText()));
        const QString holder = query.Next() ? query.Value(0).toString() : QString();
        query.Finish();
        return holder;
    }

    // Whether another document of the class holds the number.
    bool NumberTaken(const QString& aClassName, const QString& aNumber, const QString& aId)
    {
        if (!fNumberTaken)
            fNumberTaken = fBroker->Prepare(
                QStringLiteral("SELECT COUNT(*) FROM FinDocs WHERE Class = ? AND Number = ? AND Id <> ?"));
        TBrokerStatement& query = *fNumberTaken;
        query.Bind(0, aClassName);
        query.Bind(1, aNumber);
        query.Bind(2, aId);
        if (!query.Execute())
            throw EkvError(QStringLiteral("Cannot look up the number %1: %2").arg(aNumber, query.ErrorText()));
        const bool taken = query.Next() && query.Value(0).toLongLong() > 0;
        query.Finish();
        return taken;
    }

    // A number a document of the file keeps: the counter moves past it
    // before the next document takes a number of its own, and at the end.
    void KeepNumber(const QString& aCounter, const QString& aNumber)
    {
        const auto it = fKeptNumbers.find(aCounter);
        if (it == fKeptNumbers.end()
            || TkvHighNumberManager::CountingNumber(aNumber) > TkvHighNumberManager::CountingNumber(it.value()))
            fKeptNumbers.insert(aCounter, aNumber);
    }
    void MoveCountersPastKeptNumbers()
    {
        for (auto it = fKeptNumbers.cbegin(); it != fKeptNumbers.cend(); ++it)
            if (TkvHighNumberManager::CountingNumber(it.value())
                > TkvHighNumberManager::CountingNumber(kvgHighNumberManager->GetHighNumber(it.key())))
                kvgHighNumberManager->SetHighNumber(it.key(), it.value());
        fKeptNumbers.clear();
    }

private:
    TBroker* fBroker;
    std::unique_ptr<TBrokerStatement> fNumberTaken;
    std::unique_ptr<TBrokerStatement> fClassOfId;
    qint32 fIdTables = 0;
    QHash<QString, QString> fKeptNumbers;
    std::vector<TObjectRef<TPersistentObject>> fHeld;
};

// While a check-in runs, a new document's number shown before its store is
// the file's own: the counter is read once for each, not for every one.
class TPlaceholderNumbersReadOnce
{
public:
    TPlaceholderNumbersReadOnce() : fSaved(qlDBServices().PlaceholderNumber)
    {
        if (!fSaved)
            return;
        qlDBServices().PlaceholderNumber = [this](const QString& aCounter) {
            const auto it = fRead.constFind(aCounter);
            if (it != fRead.cend())
                return it.value();
            const QString number = fSaved(aCounter);
            fRead.insert(aCounter, number);
            return number;
        };
    }
    ~TPlaceholderNumbersReadOnce()
    {
        if (fSaved)
            qlDBServices().PlaceholderNumber = fSaved;
    }
    TPlaceholderNumbersReadOnce(const TPlaceholderNumbersReadOnce&) = delete;
    TPlaceholderNumbersReadOnce& operator=(const TPlaceholderNumbersReadOnce&) = delete;

private:
    std::function<QString(const QString&)> fSaved;
    QHash<QString, QString> fRead;
};

class TApplying
{
public:
    TApplying(const TkvCheckinRecord& aItem, TCheckinRun& aRun, const TkvProgressCallback& aProgress,
              const TkvCheckinConflictResolver& aResolve)
        : fItem(aItem), fRun(aRun), fBroker(aRun.Broker()), fProgress(aProgress), fResolve(aResolve)
    {
        const QString upper = aItem.ClassName.toUpper();
        fIsNumbered = upper == QStringLiteral("TQLBOESTIMATE") || upper == QStringLiteral("TQLBOJOB");
        fSingular = TQLboObject::SingularNameOf(aItem.ClassName);
        fDetail = fIsNumbered ? aItem.ObjectNumberStr() : aItem.ObjectNameStr();
    }

    void Run()
    {
        // Ids are unique across the database: an item under the Id of a row
        // of another class would leave two rows with one Id.
        const QString holder = fRun.ClassHoldingId(fItem.ID);
        if (!holder.isEmpty() && holder.compare(fItem.ClassName, Qt::CaseInsensitive) != 0)
            throw EkvMergeFileError(QStringLiteral("The merge item %1 %2 has the Id of a %3 of this database; the "
                                                   "merge file is refused.")
                                        .arg(fItem.ClassName, fItem.ID, holder));
        switch (fItem.Operation) {
        case atAdd:
            Add(Existing());
            break;
        case atModify:
            Modify();
            break;
        case atDelete:
            Delete();
            break;
        default:
            break;
        }
    }

private:
    // "Estimate #1042", "Customer Acme Signs".
    QString Description() const
    {
        return fSingular + (fIsNumbered ? QStringLiteral(" #") : QStringLiteral(" ")) + fDetail;
    }

    void Say(const QString& aBefore, const QString& aAfter) const
    {
        if (fProgress)
            fProgress(aBefore + Description() + aAfter, -1);
    }

    TObjectRef<TPersistentObject> Existing() const
    {
        return TPersistentObject::Retrieve(fItem.ClassName, fItem.ID, fBroker);
    }

    TObjectRef<TPersistentObject> Incoming() const
    {
        auto incoming = TPersistentXML::ObjectFromXML(fItem.ObjectStr);
        if (!incoming || incoming->ClassName() != fItem.ClassName || incoming->Id() != fItem.ID)
            throw EkvMergeFileError(QStringLiteral("The merge item %1 %2 does not carry that object.")
                                        .arg(fItem.ClassName, fItem.ID));
        return incoming;
    }

    void Add(const TObjectRef<TPersistentObject>& aExisting)
    {
        if (aExisting) {
            Say(QString(), QStringLiteral(" already found, skipping..."));
            return;
        }
        Say(QStringLiteral("Adding "), QStringLiteral("..."));
        auto incoming = Incoming();
        incoming->SetBroker(fBroker);
        auto* document = dynamic_cast<TQLboFinDoc*>(incoming.Get());
        const bool renumbered = document && !KeepNumber(document);
        // A document that numbers itself takes the counter's next number:
        // the numbers kept so far are behind the counter first.
        if (renumbered)
            fRun.MoveCountersPastKeptNumbers();
        incoming->Store();
        if (renumbered && fProgress)
            fProgress(QStringLiteral("%1 #%2 was taken at the shop: the document is %1 #%3 now.")
                          .arg(fSingular, fDetail, document->Number()),
                      -1);
    }

    // An estimate or job from the copy keeps the number it was given there
    // while the shop has no document of that number, and the shop's counter
    // moves past it; a number the shop gave meanwhile is not given twice:
    // the document then takes the shop's next number as it is stored.
    bool KeepNumber(TQLboFinDoc* aDocument) const
    {
        const QString counter = fItem.ClassName.toUpper() == QStringLiteral("TQLBOESTIMATE") ? QStringLiteral("HighEstimateNumber")
            : fItem.ClassName.toUpper() == QStringLiteral("TQLBOJOB")                      ? QStringLiteral("HighJobNumber")
                                                                                           : QString();
        if (counter.isEmpty() || !aDocument->AutoNumber() || !kvgHighNumberManager)
            return true;
        const QString number = aDocument->Number();
        if (number.isEmpty() || fRun.NumberTaken(fItem.ClassName, number, fItem.ID))
            return false;
        aDocument->SetAutoNumber(false);
        fRun.KeepNumber(counter, number);
        return true;
    }

    void Modify()
    {
        auto stored = Existing();
        if (!stored) {
            Add(stored);
            return;
        }
        if (fItem.BaseUpdateCount >= 0 && stored->UpdateCount() != fItem.BaseUpdateCount) {
            const TkvCheckinConflict conflict{fItem.ClassName, fItem.ID, Description()};
            if (!fResolve || !fResolve(conflict)) {
                Say(QStringLiteral("Keeping the shop's version of "),
                    QStringLiteral(": it was changed at the shop after the check-out..."));
                return;
            }
            Say(QStringLiteral("Replacing the shop's changes to "), QStringLiteral("..."));
        }
        Say(QStringLiteral("Merging "), QStringLiteral("..."));
        auto incoming = Incoming();
        stored->Assign(*incoming);
        stored->Store();
    }

    void Delete()
    {
        const auto stored = Existing();
        // A delete carries no object: the shop's own names it.
        if (stored && fDetail.isEmpty()) {
            const TAttribute* detail = stored->FindAttribute(fIsNumbered ? QStringLiteral("Number") : QStringLiteral("UniqueListName"));
            if (detail)
                fDetail = detail->Value().toString();
        }
        if (stored && fItem.BaseUpdateCount >= 0 && stored->UpdateCount() != fItem.BaseUpdateCount) {
            Say(QStringLiteral("Skipping the deletion of "),
                QStringLiteral(": it was changed at the shop after the check-out..."));
            return;
        }
        Say(QStringLiteral("Deleting "), QStringLiteral("..."));
        if (stored)
            stored->Dispose();
    }

    const TkvCheckinRecord& fItem;
    TCheckinRun& fRun;
    TBroker* fBroker;
    const TkvProgressCallback& fProgress;
    const TkvCheckinConflictResolver& fResolve;
    bool fIsNumbered = false;
    QString fSingular;
    QString fDetail;
};

} // namespace

void TkvCheckin::Apply(const QList<TkvCheckinRecord>& aItems, TBroker* aBroker, const TkvProgressCallback& aProgress,
                       const std::function<void(qint32 aIndex)>& aBeforeItem, const TkvCheckinConflictResolver& aResolve)
{
    TBroker* broker = aBroker ? aBroker : TBroker::Default();
    if (!broker)
        throw EkvError(QStringLiteral("No database is open."));
    // The cached lists would read their changed members again after every
    // store (all of them, while the check-in is younger than their window)
    // and would keep members of a check-in that is rolled back: they wait,
    // and read the database once the check-in is through.
    const bool autoRefresh = kvgListRegistry && kvgListRegistry->AutoRefresh();
    if (autoRefresh)
        kvgListRegistry->SetAutoRefresh(false);
    const auto lists = qScopeGuard([autoRefresh] {
        if (autoRefresh && kvgListRegistry)
            kvgListRegistry->SetAutoRefresh(true);
    });
    broker->BeginTransaction();
    bool committed = false;
    auto rollback = qScopeGuard([&] {
        if (committed || !broker->InTransaction())
            return;
        try {
            broker->RollbackTransaction();
        } catch (...) {
            // The error that stopped the check-in is the one to report.
        }
    });
    const TPlaceholderNumbersReadOnce placeholders;
    TCheckinRun run(broker);
    const qint32 count = qint32(aItems.size());
    for (qint32 i = 0; i < count; ++i) {
        if (aBeforeItem)
            aBeforeItem(i);
        const TkvCheckinRecord& item = aItems[i];
        TApplying(item, run, aProgress, aResolve).Run();
        if (aProgress)
            aProgress(QStringLiteral("Processing %1...").arg(item.ObjectNameStr()),
                      qint32(std::lround(double(i) * 100 / count)));
    }
    if (kvgHighNumberManager)
        run.MoveCountersPastKeptNumbers();
    broker->CommitTransaction();
    committed = true;
    if (autoRefresh && kvgListRegistry) {
        for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
            TkvCachedList* list = kvgListRegistry->Lists(i);
            if (!list->IsLoaded())
                continue;
            try {
                list->Refresh(true);
            } catch (const EkvError&) {
                // The check-in stands; the list reads everything next time.
                list->SetMarkedForRefreshment(true);
            }
        }
    }
}

void TkvCheckin::MergeCheckinFile(const QString& aQLGFilePath, TBroker* aBroker, const TkvProgressCallback& aProgress,
                                  const TkvCheckinConflictResolver& aResolve)
{
    if (aProgress)
        aProgress(QStringLiteral("Extracting XML from QLG file..."), 0);
    const QByteArray xml = TkvMergeFile::ExtractUtf8(aQLGFilePath);
    if (aProgress)
        aProgress(QStringLiteral("Validating Merge File..."), 0);
    const QList<TkvCheckinRecord> items = TkvMergeFile::ParseUtf8(xml);
    Apply(items, aBroker, aProgress, {}, aResolve);
    if (aProgress)
        aProgress(QStringLiteral("Done."), 100);
}
