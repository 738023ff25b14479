#include "kvCheckin.h"

#include "Broker.h"
#include "PersistentXML.h"
#include "kvHighNumberManager.h"
#include "qlboFinDoc.h"
#include "qlboObject.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <cmath>

namespace {

class TApplying
{
public:
    TApplying(const TkvCheckinRecord& aItem, TBroker* aBroker, const TkvProgressCallback& aProgress,
              const TkvCheckinConflictResolver& aResolve)
        : fItem(aItem), fBroker(aBroker), fProgress(aProgress), fResolve(aResolve)
    {
        const QString upper = aItem.ClassName.toUpper();
        fIsNumbered = upper == QStringLiteral("TQLBOESTIMATE") || upper == QStringLiteral("TQLBOJOB");
        fSingular = TQLboObject::SingularNameOf(aItem.ClassName);
        fDetail = fIsNumbered ? aItem.ObjectNumberStr() : aItem.ObjectNameStr();
    }

    void Run()
    {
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
        QSqlQuery taken = fBroker->Execute(
            QStringLiteral("SELECT COUNT(*) FROM FinDocs WHERE Class = ? AND Number = ? AND Id <> ?"),
            {fItem.ClassName, number, fItem.ID});
        if (number.isEmpty() || (taken.next() && taken.value(0).toInt() > 0))
            return false;
        aDocument->SetAutoNumber(false);
        if (TkvHighNumberManager::NumericPortion(number)
            > TkvHighNumberManager::NumericPortion(kvgHighNumberManager->GetHighNumber(counter)))
            kvgHighNumberManager->SetHighNumber(counter, number);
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
        Say(QStringLiteral("Deleting "), QStringLiteral("..."));
        if (auto stored = Existing())
            stored->Dispose();
    }

    const TkvCheckinRecord& fItem;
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
    const qint32 count = qint32(aItems.size());
    for (qint32 i = 0; i < count; ++i) {
        if (aBeforeItem)
            aBeforeItem(i);
        const TkvCheckinRecord& item = aItems[i];
        TApplying(item, broker, aProgress, aResolve).Run();
        if (aProgress)
            aProgress(QStringLiteral("Processing %1...").arg(item.ObjectNameStr()),
                      qint32(std::lround(double(i) * 100 / count)));
    }
    broker->CommitTransaction();
    committed = true;
}

void TkvCheckin::MergeCheckinFile(const QString& aQLGFilePath, TBroker* aBroker, const TkvProgressCallback& aProgress,
                                  const TkvCheckinConflictResolver& aResolve)
{
    if (aProgress)
        aProgress(QStringLiteral("Extracting XML from QLG file..."), 0);
    const QString xml = TkvMergeFile::ExtractXML(aQLGFilePath);
    if (aProgress)
        aProgress(QStringLiteral("Validating Merge File..."), 0);
    const QList<TkvCheckinRecord> items = TkvMergeFile::ParseXML(xml);
    Apply(items, aBroker, aProgress, {}, aResolve);
    if (aProgress)
        aProgress(QStringLiteral("Done."), 100);
}
