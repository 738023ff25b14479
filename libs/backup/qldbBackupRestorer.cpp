#include "qldbBackupRestorer.h"

#include "qldbRestoreTargets.h"
#include "qldbTableRestore.h"

#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "SqliteBroker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

// A restore's staging folder, held while it lives; what dead restores left
// goes first.
class TRestoreStaging
{
public:
    TRestoreStaging()
    {
        RemoveDeadRestoreStaging();
        fDir = std::make_unique<QTemporaryDir>(RestoreStagingTemplate());
        if (!fDir->isValid())
            throw EkvBackupError(QStringLiteral("Cannot make a folder for the restore"));
        fWorking = TBackupWorkLock(fDir->path());
    }
    QString Path() const { return fDir->path(); }

private:
    std::unique_ptr<QTemporaryDir> fDir;
    TBackupWorkLock fWorking;
};

// The file a restore builds beside the live database: while it fills, no
// journal, no locking between statements and no waits for the disk, as a
// failure throws it away; it is made durable before it replaces the live
// file. Its cache is the live connection's: a larger one gains nothing.
class TRestoreFileBroker : public TSqliteBroker
{
public:
    using TSqliteBroker::TSqliteBroker;

protected:
    void AfterOpen() override
    {
        Execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        Execute(QStringLiteral("PRAGMA journal_mode=OFF"));
        Execute(QStringLiteral("PRAGMA synchronous=OFF"));
        Execute(QStringLiteral("PRAGMA cache_size=-65536"));
    }
};

// Drops the indexes beyond the keys of the tables that get rows, so that
// the rows go into tables that keep only their keys; the caller makes them
// again once every row is in, each in one pass. An empty table's indexes
// stay: they cost its rows nothing.
std::vector<TSecondaryIndex> DropSecondaryIndexes(TBroker* aBroker, const TBackupManifest& aManifest)
{
    QStringList filled;
    for (const TBackupTableInfo& t : aManifest.Tables)
        if (t.Rows > 0)
            filled << t.Name;
    auto indexes = SecondaryIndexes(aBroker, filled);
    for (const TSecondaryIndex& index : indexes)
        aBroker->Execute(QStringLiteral("DROP INDEX %1").arg(aBroker->QuoteIdentifier(index.Name)));
    return indexes;
}

// The primary keys of the tables of at least aRows rows go until their rows
// are in; the caller makes them again.
std::vector<TTableKey> DropKeysOfLongTables(TBroker* aBroker, const TBackupManifest& aManifest, qint64 aRows)
{
    QStringList tables;
    for (const TBackupTableInfo& t : aManifest.Tables)
        if (t.Rows >= aRows)
            tables << t.Name;
    auto keys = LaterKeys(aBroker, tables);
    for (const TTableKey& key : keys)
        aBroker->Execute(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2")
                             .arg(aBroker->Identifier(key.Table), aBroker->QuoteIdentifier(key.Name)));
    return keys;
}

void CopyPermissions(const QString& aFrom, const QString& aTo, const QString& aFolder)
{
    std::error_code ec;
    const auto permissions = std::filesystem::status(QFile::encodeName(aFrom).toStdString(), ec).permissions();
    if (!ec)
        std::filesystem::permissions(QFile::encodeName(aTo).toStdString(), permissions,
                                     std::filesystem::perm_options::replace, ec);
    if (ec)
        throw EkvBackupError(QStringLiteral("Cannot write a new database in %1: %2")
                                 .arg(aFolder, QString::fromStdString(ec.message())));
}

} // namespace

bool SyncToDisk(const QString& aPath)
{
    const int fd = ::open(QFile::encodeName(aPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

TRestoredFile::TRestoredFile(const QString& aLiveFile)
{
    // A name of its own beside the live file, so that the rename that
    // swaps them stays on one file system.
    RemoveDeadRestoreFiles(aLiveFile);
    fMade.setFileTemplate(RestoreFileTemplate(aLiveFile));
    if (!fMade.open())
        throw EkvBackupError(QStringLiteral("Cannot write a new database in %1: %2")
                                 .arg(QDir::toNativeSeparators(QFileInfo(aLiveFile).absolutePath()), fMade.errorString()));
    fMade.close();
    fWorking = TBackupWorkLock(fMade.fileName());
}

TRestoredFile::~TRestoredFile()
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(fMade.fileName() + QLatin1String(suffix));
}

TBackupRestorer::TBackupRestorer(TBroker* aBroker, double aNewestModel)
    : fBroker(aBroker)
    , fNewestModel(aNewestModel)
{
}

TBackupManifest TBackupRestorer::ReadManifest(const QString& AZipFileName) const
{
    return ReadBackupManifest(AZipFileName, fNewestModel);
}

void TBackupRestorer::ForEachTable(const TBackupManifest& aManifest, const std::function<void(int aIndex)>& aRestore)
{
    for (int i = 0; i < int(aManifest.Tables.size()); ++i) {
        const TBackupTableInfo& t = aManifest.Tables[size_t(i)];
        Progress.Step(QStringLiteral("Restoring %1...").arg(t.Name),
                      kvProgressPercent(i + 1, qint64(aManifest.Tables.size())));
        if (OnBeforeRestoreTable)
            OnBeforeRestoreTable(t.Name);
        aRestore(i);
        Progress.Item(100);
    }
}

void TBackupRestorer::RestoreInPlace(const QString& AZipFileName)
{
    const TBackupManifest manifest = ReadManifest(AZipFileName);
    const TRestoreStaging staging;
    ExtractAllEntries(
        AZipFileName, manifest, staging.Path(), Limits,
        [&](int aIndex) {
            Progress.Step(QStringLiteral("Checking %1...").arg(manifest.Tables[size_t(aIndex)].Name),
                          kvProgressPercent(aIndex + 1, qint64(manifest.Tables.size())));
        },
        [this](int aPercent) { return Progress.ItemGoesOn(aPercent); });
    TBroker* broker = fBroker;
    broker->BeginTransaction();
    bool done = false;
    const auto rollback = qScopeGuard([&] {
        if (!done)
            broker->RollbackTransaction();
    });
    broker->LockSchema();
    for (const QString& table : broker->TableNames())
        broker->Execute(QStringLiteral("DROP TABLE %1%2")
                            .arg(broker->Identifier(table),
                                 broker->EngineName() == QLatin1String("PostgreSQL") ? QStringLiteral(" CASCADE")
                                                                                     : QString()));
    BuildSchema(broker);
    const auto indexes = DropSecondaryIndexes(broker, manifest);
    const auto keys = DropKeysOfLongTables(broker, manifest, KeyLaterRows);
    const TItemProgress progress = [this](int aPercent) { Progress.Item(aPercent); };
    TLiveTables live(broker);
    ForEachTable(manifest, [&](int aIndex) {
        RestoreTableInPlace(AZipFileName, manifest.Tables[size_t(aIndex)], StagedEntry(staging.Path(), aIndex), live,
                            CheckPartRows, progress);
    });
    Progress.Step(QStringLiteral("Building the indexes..."), 100);
    for (const TTableKey& key : keys) {
        // A key that the rows break refuses them as their copy would have.
        try {
            broker->Execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3")
                                .arg(broker->Identifier(key.Table), broker->QuoteIdentifier(key.Name), key.Definition));
        } catch (const EPersistenceError& e) {
            throw EkvBackupError(QStringLiteral("Cannot restore the table %1: %2").arg(key.Table, e.Message()));
        }
    }
    MakeIndexesAgain(broker, indexes);
    if (BeforeCommit)
        BeforeCommit(broker);
    broker->CommitTransaction();
    done = true;
}

std::unique_ptr<TRestoredFile> TBackupRestorer::BuildNewFile(const QString& AZipFileName, const QString& aLiveFile)
{
    const TBackupManifest manifest = ReadManifest(AZipFileName);
    const TRestoreStaging staging;
    const QString folder = QDir::toNativeSeparators(QFileInfo(aLiveFile).absolutePath());
    auto made = std::make_unique<TRestoredFile>(aLiveFile);
    CopyPermissions(aLiveFile, made->FileName(), folder);
    FillNewFile(AZipFileName, manifest, staging.Path(), made->FileName());
    if (!SyncToDisk(made->FileName()))
        throw EkvBackupError(QStringLiteral("Cannot write a new database in %1: %2")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return made;
}

void TBackupRestorer::FillNewFile(const QString& AZipFileName, const TBackupManifest& aManifest,
                                  const QString& aStaging, const QString& aNewFile)
{
    // The entries come out while the tables fill.
    TEntryExtractor extractor(AZipFileName, aManifest, aStaging, Limits);
    TRestoreFileBroker target(aNewFile);
    target.Connect();
    const auto close = qScopeGuard([&target] { target.Disconnect(); });
    sqlite3* db = LiveSqlite(&target);
    if (!db)
        throw EkvBackupError(QStringLiteral("Cannot write a new database in %1")
                                 .arg(QDir::toNativeSeparators(QFileInfo(aNewFile).absolutePath())));
    BuildSchema(&target);
    const auto indexes = DropSecondaryIndexes(&target, aManifest);
    const TItemProgress progress = [this](int aPercent) { Progress.Item(aPercent); };
    TLiveTables live(&target);
    try {
        ForEachTable(aManifest, [&](int aIndex) {
            extractor.WaitFor(aIndex, [&] { progress(-1); });
            FillNewTable(AZipFileName, aManifest.Tables[size_t(aIndex)], StagedEntry(aStaging, aIndex), live, db,
                         CheckPartRows, progress);
        });
    } catch (const EkvSilentAbort&) {
        throw;
    } catch (...) {
        // A damaged archive is said to be so, whichever table failed first.
        if (const std::exception_ptr refused = extractor.Finish())
            std::rethrow_exception(refused);
        throw;
    }
    Progress.Step(QStringLiteral("Building the indexes..."), 100);
    MakeIndexesAgain(&target, indexes);
}

void TBackupRestorer::MakeIndexesAgain(TBroker* aBroker, const std::vector<TSecondaryIndex>& aIndexes)
{
    for (const TSecondaryIndex& index : aIndexes) {
        // The rows are looked at before the index is made: a statement that
        // failed on a new file, which keeps no journal, could not be undone.
        if (OnUniqueIndexLeftOut && !index.UniqueColumns.isEmpty()
            && TDatabaseBuilder::RowsRepeat(aBroker, index.Table, index.UniqueColumns)) {
            OnUniqueIndexLeftOut(index.Table, index.Name);
            continue;
        }
        aBroker->Execute(index.Sql);
    }
}
