#pragma once

// Repair of duplicate unique names in the list tables (what makes a list
// cache fail to load with duplicate index values): each pass renames, in
// every table with a duplicated name, one row of each duplicated name to the
// name + " 2". Passes repeat while a list still reports duplicates and a
// pass changed something; then the unique indexes the duplicates kept out
// of the database are built.

#include <QString>

#include <functional>

class TBroker;

using TkvLogger = std::function<void(const QString& aMessage)>;

class TkvDuplicateIndexValueRepairTool
{
public:
    // Whether a registered list's last full load failed on duplicate names.
    bool DuplicatesExist() const;
    // One pass over the lists that report duplicates; the number of rows
    // renamed.
    int RenameDuplicates(const TkvLogger& aLogger);
    // One pass over one table (names compared over the whole table); the
    // number of rows renamed.
    static int RenameDuplicatesInTable(TBroker* aBroker, const QString& aTable, const TkvLogger& aLogger);
    // Reads every registered list that has not been read (or is marked as
    // stale), so that its duplicates are known.
    void ReadUnreadLists();
    // Builds the unique indexes that duplicates kept the database from
    // having, logging each one built and each one still left out.
    void BuildLeftOutIndexes(const TkvLogger& aLogger);
    // Reads the unread lists, then passes until no list reports duplicates
    // or a pass renames nothing, then builds the indexes left out; the
    // whole repair with its log, as the health check runs it.
    void Repair(const TkvLogger& aLogger);
};
