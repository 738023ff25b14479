/*
 * Clears duplicated unique names out of the list tables and then has the unique indexes built that
 * those names blocked. Repair drives the rest: it reads the lists not yet read, then alternates
 * DuplicatesExist and RenameDuplicates until one of them says stop, and then builds the indexes.
 * The state they share lies in the cached lists of kvgListRegistry, whose load error tells whether
 * a table still needs work.
 */
#include "kvDuplicateIndexValueRepairTool.h"

#include "Broker.h"
#include "kvDM_DB.h"
#include "kvLists.h"
#include "qlboErrors.h"

#include <QSqlQuery>
#include <QStringList>

#include <utility>
#include <vector>

namespace {

const QString kDashes = QStringLiteral("------------------------------------------------------------");

// An empty logger is allowed and drops the message; calling an empty std::function would throw.
void Log(const TkvLogger& aLogger, const QString& aMessage)
{
    if (aLogger)
        aLogger(aMessage);
}

} // namespace

bool TkvDuplicateIndexValueRepairTool::DuplicatesExist() const
{
    if (!kvgListRegistry)
        return false;
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i)
        if (kvgListRegistry->Lists(i)->ErrorLoadingList() == leDuplicateUNLs)
            return true;
    return false;
}

int TkvDuplicateIndexValueRepairTool::RenameDuplicatesInTable(TBroker* aBroker, const QString& aTable,
                                                              const TkvLogger& aLogger)
{
    const QString table = aBroker->Identifier(aTable);
    // The names are gathered first, and the query is closed before the updates start. COUNT skips
    // null names, so rows without a name are left alone.
    QStringList names;
    {
        QSqlQuery q = aBroker->Execute(QStringLiteral("SELECT uniquelistname,COUNT(uniquelistname) AS NumOccurrences "
                                                      "FROM %1 GROUP BY uniquelistname HAVING ( "
                                                      "COUNT(uniquelistname) > 1 )")
                                           .arg(table));
        while (q.next())
            names << q.value(0).toString();
    }
    int renamed = 0;
    // Only the first row by id is renamed for each name, so more than two equal names take several
    // passes. With Oak in rows 1, 2 and 3, the first pass makes row 1 "Oak 2", the next makes row
    // 2 "Oak 2" as well, and a third turns row 1 into "Oak 2 2".
    for (const QString& name : names) {
        QSqlQuery q = aBroker->Execute(
            QStringLiteral("select id from %1 where uniquelistname=? order by id").arg(table), {name});
        if (!q.next())
            throw EQLboError(QStringLiteral("The duplicated name %1 is no longer in %2").arg(name, aTable));
        const QString id = q.value(0).toString();
        // Ends the select before the same table is updated.
        q.finish();
        const QString newName = name + QStringLiteral(" 2");
        aBroker->Execute(QStringLiteral("update %1 set uniquelistname=? where id=?").arg(table), {newName, id});
        Log(aLogger, QStringLiteral("Renamed %1 to %2").arg(name, newName));
        ++renamed;
    }
    return renamed;
}

int TkvDuplicateIndexValueRepairTool::RenameDuplicates(const TkvLogger& aLogger)
{
    int renamed = 0;
    if (!kvgListRegistry)
        return 0;
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
        TkvCachedList* list = kvgListRegistry->Lists(i);
        if (list->ErrorLoadingList() != leDuplicateUNLs)
            continue;
        Log(aLogger, QStringLiteral("Duplicates found in %1 list. Repairing...").arg(list->ListName()));
        renamed += RenameDuplicatesInTable(TBroker::Default(), list->InstantTableName(), aLogger);
        Log(aLogger, QStringLiteral("Refreshing %1 list...").arg(list->ListName()));
        // Loads the list again with its new names, so that its error is current when Repair asks
        // DuplicatesExist whether another pass is needed.
        list->Refresh(true, 45);
    }
    return renamed;
}

void TkvDuplicateIndexValueRepairTool::ReadUnreadLists()
{
    if (!kvgListRegistry)
        return;
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
        TkvCachedList* list = kvgListRegistry->Lists(i);
        if (!list->IsLoaded() || list->MarkedForRefreshment())
            list->Refresh(true);
    }
}

void TkvDuplicateIndexValueRepairTool::BuildLeftOutIndexes(const TkvLogger& aLogger)
{
    TBroker* broker = TBroker::Default();
    if (!broker)
        return;
    QStringList built;
    // The indexes built by this call are named in built; those still kept out come back as the
    // result.
    const std::vector<TDM_DB::TLeftOutIndex> leftOut = TDM_DB::BuildSchemaAroundBrokenIndexes(broker, built);
    for (const QString& b : built)
        Log(aLogger, b + QStringLiteral(": done."));
    if (!leftOut.empty())
        Log(aLogger, TDM_DB::LeftOutIndexesMessage(leftOut));
}

void TkvDuplicateIndexValueRepairTool::Repair(const TkvLogger& aLogger)
{
    // Only a list that was read knows whether it holds duplicates.
    ReadUnreadLists();
    if (!DuplicatesExist()) {
        Log(aLogger, QStringLiteral("No duplicates exist, all is well."));
        // Indexes may be missing although the duplicates are gone, for instance after names were
        // corrected by hand, so they are tried on this path too.
        BuildLeftOutIndexes(aLogger);
        Log(aLogger, kDashes);
        return;
    }
    Log(aLogger, QStringLiteral("Repairing duplicate names....."));
    Log(aLogger, kDashes);
    // A pass that renames nothing while a list still reports duplicates
    // would repeat for ever.
    while (DuplicatesExist() && RenameDuplicates(aLogger) > 0) {
    }
    // The unique indexes that the duplicates kept the database from having.
    BuildLeftOutIndexes(aLogger);
    Log(aLogger, QStringLiteral("Duplicate items repair complete.  Refreshing lists..."));
    if (kvgListRegistry)
        kvgListRegistry->RefreshAllLists(true);
    Log(aLogger, kDashes);
    Log(aLogger, QStringLiteral("Lists refreshed, ready to go."));
    Log(aLogger, kDashes);
}
