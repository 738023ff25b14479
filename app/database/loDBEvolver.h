#pragma once

// The upgrade of a database whose stored model version is older than the
// program's: the structure is brought in line with the live model, the
// one-time data conversions of data made by the previous generation run
// (each guarded by a settings flag, so that a run that was interrupted or
// rolled back skips what it finished), and the program's model version is
// stored. All of it runs in one transaction of the open database: a step
// that fails leaves the database as it was, and the log says which step
// it was.
//
// Before the upgrade a copy of a local database is made beside it
// (BackupDataFiles); RollbackFromFailedUpgrade puts that copy back.
//
// Every later change of the model bumps kvCurrentModelVersion
// (kvboModelVersion.h) and, when data must be converted, adds a step here
// that is guarded by a settings flag of its own.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TBroker;
class TDM_DB;

// A line of the upgrade log; aReplacePriorLine overwrites the last line.
using TDBEvolverProgressEvent = std::function<void(const QString& aInfo, bool aReplacePriorLine)>;

class TloDBEvolver
{
public:
    // Works on aDatabase's open connection and reads the stored model
    // version.
    TloDBEvolver(TDM_DB* aDatabase, TDBEvolverProgressEvent aOnProgress);

    // The whole upgrade run; raises on failure after the transaction was
    // rolled back (the database is as before the call).
    void EvolveDataFiles(bool aForceFailureForTesting);
    // The model-version record says kvCurrentModelVersion (created when
    // missing).
    void UpdateStoredModelVersionNumber();

    // A copy of a local database in its data folder, named after the day
    // (BackupFileName), made before the upgrade; its full path. An earlier
    // copy of the same name is replaced only once the new one is complete.
    // On a server the upgrade's transaction is the only way back: returns
    // an empty path.
    QString BackupDataFiles();
    // Puts the copy made by BackupDataFiles back in place of the local
    // database and connects again. An empty or missing aBackupFileName
    // leaves the data folder alone. On a server nothing is done (the
    // transaction was rolled back).
    // With aAlsoUpdateV2RegistryPath the previous generation's program is
    // pointed at the data folder again (see
    // RelocateV2DataFilesAndUpdateRegistry).
    void RollbackFromFailedUpgrade(const QString& aBackupFileName, bool aAlsoUpdateV2RegistryPath = false);

    // Keeps a copy of data of the previous generation for its own program:
    // a copy of the local database in the child folder V2BackupFolderName()
    // of the data folder (an earlier one of that name is replaced), and the
    // previous generation's remembered database path moved to that copy
    // when it pointed at this data folder. On a server the server makes the
    // copy; raises its reason when it makes none.
    void RelocateV2DataFilesAndUpdateRegistry();
    // "2.0_" and the server's date.
    static QString V2BackupFolderName(const QDate& aDate);

    // The whole run as the upgrade wizard makes it, for a host without
    // windows: the backup, the upgrade, and on failure the roll-back, each
    // logged. True when the database was upgraded.
    bool Run(bool aForceFailureForTesting = false);

    static QString BackupFileName(const QDate& aDate);
    double StoredModelVersion() const { return fStoredModelVersion; }

    // The flags of the one-time conversions.
    static const QStringList& ConversionFlags();

private:
    void Log(const QString& aInfo, bool aReplacePriorLine = false);
    void RunUpgrade();
    void V2PreSteps();
    void ExtractLineItems();
    void V2PostSteps();
    bool RunOnce(const QString& aFlag, const std::function<void()>& aStep);
    void DescriptionsToNotes(const QString& aClassName, const QString& aTable);
    void CheckCheckoutTrail();

    TDM_DB* fDatabase;
    TBroker* fBroker;
    TDBEvolverProgressEvent fOnProgress;
    double fStoredModelVersion = 0;
    bool fForceFailureForTesting = false;
    QString fHighEstimateNumber;
    QString fHighJobNumber;
    // (document Id, Id of its new root line item)
    std::vector<std::pair<QString, QString>> fFinDocLineItems;
};
