#pragma once

// The documents the user opened last (estimates, jobs, purchase orders),
// newest first, at most nine, per user and not per database. The list is
// read when the program starts and every change is written through at once
// as an ordered list in the user's settings, then announced with event 2011
// (its text: the newest entry, or empty).
//
// An entry is the document's Id, "=", then its class name, number,
// customer (or vendor) and hint, separated by "|".

#include <QString>
#include <QStringList>

// One entry, split into its fields.
struct TOpenListMRUItem
{
    QString InstantClassName;
    QString InstantID;
    QString Number;
    QString CustomerName;
    QString HintText;
};

class TDM_MRU_OpenList
{
public:
    // Reads the stored list.
    TDM_MRU_OpenList();

    void AddOpenListItem(const QString& aInstantClass, const QString& aInstantID, const QString& aNumber,
                         const QString& aCustomerName, const QString& aHintText);
    // Drops the document's entry when there is one; writes and announces
    // the list in any case.
    void RemoveOpenListItem(const QString& aInstantID);
    // Empties the list (written and announced).
    void Clear();

    int Count() const { return int(fMRUList.size()); }
    TOpenListMRUItem GetItems(int aIndex) const;
    const QStringList& Entries() const { return fMRUList; }

    static constexpr int MaxItems = 9;

private:
    void SaveToRegistry();
    int IndexOf(const QString& aInstantID) const;

    QStringList fMRUList;
};

// The program's list: made by QuillaryShellInitialize.
extern TDM_MRU_OpenList* DM_MRU_OpenList;
