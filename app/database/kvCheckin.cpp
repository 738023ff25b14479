#include "kvCheckin.h"

#include "Broker.h"
#include "PersistentXML.h"
#include "qlboObject.h"

#include <QScopeGuard>

#include <cmath>

namespace {

class TApplying
{
public:
    TApplying(const TkvCheckinRecord& aItem, TBroker* aBroker, const TkvProgressCallback& aProgress)
        : fItem(aItem), fBroker(aBroker), fProgress(aProgress)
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
    // "%1 #%2 <text>" for estimates and jobs, "%1 %2 <text>" for the rest.
    void Say(const QString& aBefore, const QString& aAfter) const
    {
        if (!fProgress)
            return;
        fProgress(aBefore + fSingular + (fIsNumbered ? QStringLiteral(" #") : QStringLiteral(" ")) + fDetail + aAfter,
                  -1);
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
        incoming->Store();
    }

    void Modify()
    {
        auto stored = Existing();
        if (!stored) {
            Add(stored);
            return;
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
    bool fIsNumbered = false;
    QString fSingular;
    QString fDetail;
};

} // namespace

void TkvCheckin::Apply(const QList<TkvCheckinRecord>& aItems, TBroker* aBroker, const TkvProgressCallback& aProgress,
                       const std::function<void(qint32 aIndex)>& aBeforeItem)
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
        TApplying(item, broker, aProgress).Run();
        if (aProgress)
            aProgress(QStringLiteral("Processing %1...").arg(item.ObjectNameStr()),
                      qint32(std::lround(double(i) * 100 / count)));
    }
    broker->CommitTransaction();
    committed = true;
}

void TkvCheckin::MergeCheckinFile(const QString& aQLGFilePath, TBroker* aBroker, const TkvProgressCallback& aProgress)
{
    if (aProgress)
        aProgress(QStringLiteral("Extracting XML from QLG file..."), 0);
    const QString xml = TkvMergeFile::ExtractXML(aQLGFilePath);
    if (aProgress)
        aProgress(QStringLiteral("Validating Merge File..."), 0);
    const QList<TkvCheckinRecord> items = TkvMergeFile::ParseXML(xml);
    Apply(items, aBroker, aProgress);
    if (aProgress)
        aProgress(QStringLiteral("Done."), 100);
}
