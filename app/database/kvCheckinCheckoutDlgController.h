#pragma once

// The work behind the check-in/check-out dialog, without a window.
//
// Check-out writes a backup archive of the shop's database in which the
// system settings say "checked out"; the shop's own database never says so,
// not even for a moment: the flag is set inside the transaction that the
// archive is read in and that is rolled back afterwards (by the multi-user
// server itself when it keeps the database), so no other station ever sees
// it.
//
// In the checked-out copy, GenerateMergeFile turns the check-out trail into
// a merge file and clears the trail. At the shop, Merge validates a merge
// file (converting one of the earlier layout first) and applies all of its
// items or none.
//
// Each command refuses the database it does not belong to, whoever calls
// it: check-out and check-in belong to the shop's database, the merge file
// to a checked-out copy.

#include "kvCheckin.h"
#include "kvTypes.h"

class TBackupRestoreControllerDM;
class TBroker;

class TkvCheckinCheckoutDlgController
{
public:
    TkvCheckinCheckoutDlgController(TkvProgressCallback aOnProgress = {}, TkvProgressCallback aOnItemProgress = {});

    // Whether the open database (aBroker, else the default broker) is a
    // checked-out copy, as its stored system settings say.
    static bool IsCheckedOutCopy(TBroker* aBroker = nullptr);

    // Writes the check-out file aQCOFilePath with aBackup, whose database
    // is aBroker's (else the default broker's).
    void CheckOut(TBackupRestoreControllerDM& aBackup, const QString& aQCOFilePath, TBroker* aBroker = nullptr);

    // Writes the trail as the merge file aQLGFilePath and clears the trail;
    // the trail stays when the file cannot be written.
    void GenerateMergeFile(const QString& aQLGFilePath, TBroker* aBroker = nullptr);

    // Validates and applies a merge file (".qlg").
    void MergeCheckinFile(const QString& aQLGFilePath, TBroker* aBroker = nullptr,
                          const TkvCheckinConflictResolver& aResolve = {});

    // A merge file of the earlier layout (".xml", any case) is converted
    // into a ".qlg" of the same name beside it first, which is then merged.
    void Merge(const QString& aFileName, TBroker* aBroker = nullptr, const TkvCheckinConflictResolver& aResolve = {});

    // The messages of the refusals.
    static QString CheckedOutCopyCannotCheckOutMessage();
    static QString CheckedOutCopyCannotCheckInMessage();
    static QString ShopDatabaseHasNoMergeFileMessage();
    static QString NoChangesMessage();

private:
    TkvProgressCallback FOnProgress;
    TkvProgressCallback FOnItemProgress;
};
