/*
 * Holds two repairs over the FinDocs table, both built alike: read the documents into memory,
 * close the query, then go through them one by one, change what is wrong, log it and report
 * progress. Neither opens a transaction of its own, and an empty table gives 0 without a progress
 * call.
 */
#include "kvHealthCheckRepairs.h"

#include "Broker.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <vector>

namespace {

// Either callback may be left empty, which is also the default for the progress.
void LogRepair(const TkvLogger& aLogger, const QString& aMessage)
{
    if (aLogger)
        aLogger(aMessage);
}

void Progress(const TkvRepairProgress& aProgress, int aDone, int aCount)
{
    if (aProgress)
        aProgress(aDone, aCount);
}

} // namespace

int kvRepairPluginHardNumbers(TBroker* aBroker, const TkvLogger& aLogger, const TkvRepairProgress& aProgress)
{
    if (!aBroker->ColumnNames(QStringLiteral("FinDocs")).contains(QStringLiteral("LineItem"), Qt::CaseInsensitive))
        return 0;
    // The class name must follow the opening tag directly, so hard numbers of other classes stay.
    // The lazy .+? ends at the nearest closing tag: with two plug-in elements in one text, each is
    // cut by itself and the line items between them survive. The dot option lets a match run over
    // line breaks.
    static const QRegularExpression pattern(QStringLiteral("<HardNumbers><Tkvpbo.+?</HardNumbers>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    struct TRow
    {
        QString Id, Number, Class, LineItem;
    };
    std::vector<TRow> rows;
    {
        QSqlQuery q = aBroker->Execute(QStringLiteral("select id,number,class,lineitem from FinDocs"));
        while (q.next())
            rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    int repaired = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        const TRow& r = rows[size_t(i)];
        if (r.LineItem.contains(pattern)) {
            QString text = r.LineItem;
            // Takes out the HardNumbers element itself along with the object inside it.
            text.remove(pattern);
            aBroker->Execute(QStringLiteral("update findocs set lineitem=? where id=?"), {text, r.Id});
            LogRepair(aLogger, QStringLiteral("%1 # %2 repaired.")
                             .arg(r.Class == QLatin1String("TQLboEstimate") ? QStringLiteral("Estimate")
                                                                             : QStringLiteral("Job"),
                                  r.Number));
            ++repaired;
        }
        // Counts the documents looked at, not those repaired, so the last call reports the full
        // count.
        Progress(aProgress, i + 1, int(rows.size()));
    }
    return repaired;
}

int kvCleanUpProofImageLinks(TBroker* aBroker, const TkvLogger& aLogger, const TkvRepairProgress& aProgress)
{
    struct TDoc
    {
        QString Id, Number, Class;
    };
    std::vector<TDoc> docs;
    {
        QSqlQuery q = aBroker->Execute(QStringLiteral("SELECT id,number,class FROM FinDocs"));
        while (q.next())
            docs.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }
    int removed = 0;
    for (int i = 0; i < int(docs.size()); ++i) {
        const TDoc& d = docs[size_t(i)];
        // Drops the five letters of the class prefix: TQLboEstimate is logged as Estimate.
        LogRepair(aLogger, QStringLiteral("Checking %1 # %2").arg(d.Class.mid(5, 50), d.Number));
        // The links are collected before any is deleted, so that no select on the link table is
        // open while rows leave it.
        std::vector<std::pair<QString, QString>> links;
        {
            QSqlQuery q = aBroker->Execute(QStringLiteral("SELECT id,childid FROM FinDocs_ProofImages where parentid=?"),
                                           {d.Id});
            while (q.next())
                links.emplace_back(q.value(0).toString(), q.value(1).toString());
        }
        int count = 0;
        for (const auto& [link, image] : links) {
            QSqlQuery q = aBroker->Execute(QStringLiteral("SELECT id FROM ProofImage where id=?"), {image});
            const bool exists = q.next();
            q.finish();
            if (!exists) {
                aBroker->Execute(QStringLiteral("DELETE FROM FinDocs_ProofImages WHERE id=?"), {link});
                ++count;
            }
        }
        if (count > 0)
            LogRepair(aLogger, QStringLiteral("  --> Unlinked %1 proof images.").arg(count));
        removed += count;
        Progress(aProgress, i + 1, int(docs.size()));
    }
    return removed;
}
