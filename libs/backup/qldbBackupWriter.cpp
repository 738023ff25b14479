#include "qldbBackupWriter.h"

#include "qldbBackedUpTable.h"
#include "qldbBackupArchive.h"
#include "qldbBackupLeftovers.h"
#include "qldbModelTypes.h"
#include "qldbRestoreTargets.h"
#include "qldbTableSources.h"

#include "Broker.h"
#include "PostgresCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

bool IsAttachmentTable(const QString& aTable)
{
    return aTable.compare(QLatin1String("FileAttachments"), Qt::CaseInsensitive) == 0
        || aTable.endsWith(QLatin1String("_FileAttachments"), Qt::CaseInsensitive);
}

// Pictures and attachments are compressed already.
bool IsStoredUncompressed(const QString& aTable)
{
    return aTable.compare(QLatin1String("FileAttachments"), Qt::CaseInsensitive) == 0
        || aTable.compare(QLatin1String("ProofImage"), Qt::CaseInsensitive) == 0;
}

// The template of a backup's staging folder beside its archive, once what
// dead backups left there is gone.
QString StagingBeside(const QString& aTarget)
{
    const QString folder = QFileInfo(aTarget).absolutePath();
    RemoveDeadBackupStaging(folder);
    return BackupStagingTemplate(folder);
}

// The helpers that fill large tables.
constexpr int kHelpers = 3;

// A table filled by a helper on a thread of its own, through a filler
// whose read transaction sees the backup's moment.
struct THelperFill
{
    std::unique_ptr<TEntryFiller> Filler;
    // The table it fills, until its fill is taken.
    TBackedUpTable* Table = nullptr;
    std::optional<TFilledRows> Filled;
    std::exception_ptr Error;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Done = false;
    std::thread Thread;

    bool IsDone()
    {
        const std::lock_guard<std::mutex> lock(Lock);
        return Done;
    }
};

// One backup from its staging folder to the archive. The workers are done
// before their entries (and the staging folder) go; once the backup is
// given up they stop early.
class TBackupRun
{
public:
    TBackupRun(TBroker* aBroker, const TPersistentModel* aModel, const TBackupProgress& aProgress,
               qint64 aPartRows, qint64 aHelperRows, qint64 aHelperFileBytes, const QString& aTarget);
    ~TBackupRun();
    TBackupRun(const TBackupRun&) = delete;
    TBackupRun& operator=(const TBackupRun&) = delete;

    // Every table into its entry, under one read transaction.
    void ReadTables(bool aExcludeFileAttachments);
    // The manifest and the entries into the archive aZipFileName.
    void WriteArchive(const QString& aZipFileName, double aModelVersion);

private:
    void ReadAll(bool aExcludeFileAttachments);
    // The backup's own connection to a live single-user file, when the
    // backup's transaction is its own.
    void OpenFiller();
    void BackUpTable(const QString& aLiveTable, bool aEmpty);
    TBackedUpTable& NewTable(const QString& aLiveTable);
    // Fills the entry; false when a helper does.
    bool FillEntry(TBackedUpTable& aTable);
    // Hands a large table to an idle helper; false when none is idle.
    bool HandOff(TBackedUpTable& aTable, const QString& aLiveTable, const QStringList& aColumns);
    // Waits for a helper's fill, calling the progress meanwhile, and
    // queues the table's pack.
    void TakeHelperFill(THelperFill& aHelper);
    // A table's entry as a filler left it, or written row by row where the
    // engine failed.
    void TakeFilled(TBackedUpTable& aTable, std::optional<TFilledRows>& aFilled);
    // A table filled in one statement whose values did not all come out
    // as the row-by-row copy gives them goes again that way.
    void RedoUnchecked();
    void CopyRowByRow(TBackedUpTable& aTable);
    void ReplaceFile(const QString& aFrom, const QString& aTo, const QString& aName) const;

    TBroker* fBroker;
    const TBackupProgress& fProgress;
    const qint64 fPartRows;
    const qint64 fHelperRows;
    const qint64 fHelperFileBytes;
    const TModelTypes fTypes;
    const TItemProgress fItemProgress;
    QTemporaryDir fStaging;
    TBackupWorkLock fWorking;
    TServerTypes fServerTypes;
    std::unique_ptr<TEntryFiller> fFiller;
    std::vector<std::unique_ptr<THelperFill>> fHelpers;
    // The tables backed up, in order.
    std::deque<TBackedUpTable> fBackedUp;
    QThreadPool fWorkers;
    std::atomic<bool> fStop{false};
};

TBackupRun::TBackupRun(TBroker* aBroker, const TPersistentModel* aModel, const TBackupProgress& aProgress,
                       qint64 aPartRows, qint64 aHelperRows, qint64 aHelperFileBytes, const QString& aTarget)
    : fBroker(aBroker)
    , fProgress(aProgress)
    , fPartRows(aPartRows)
    , fHelperRows(aHelperRows)
    , fHelperFileBytes(aHelperFileBytes)
    , fTypes(ModelTypes(aModel))
    , fItemProgress([&aProgress](int aPercent) { aProgress.Item(aPercent); })
    , fStaging(StagingBeside(aTarget))
{
    if (!fStaging.isValid())
        throw EkvBackupError(
            QStringLiteral("Cannot write in %1").arg(QDir::toNativeSeparators(QFileInfo(aTarget).absolutePath())));
    fWorking = TBackupWorkLock(fStaging.path());
    fWorkers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 2, 6));
}

TBackupRun::~TBackupRun()
{
    fStop = true;
    for (const std::unique_ptr<THelperFill>& h : fHelpers)
        if (h->Thread.joinable())
            h->Thread.join();
    fWorkers.waitForDone();
}

void TBackupRun::ReadTables(bool aExcludeFileAttachments)
{
    // One read transaction: every table from the same moment.
    const bool outermost = !fBroker->InTransaction();
    if (outermost)
        OpenFiller();
    // A single-user file read in the filler's own read transaction: the
    // broker's connection needs none, and writers go on meanwhile.
    if (fFiller && fFiller->Reading()) {
        ReadAll(aExcludeFileAttachments);
        return;
    }
    fBroker->BeginTransaction();
    // Nothing was written: the read ends without a trace (a caller's
    // transaction around it goes on as it was).
    const auto end = qScopeGuard([this, outermost] {
        try {
            if (outermost)
                fBroker->RollbackTransaction();
            else
                fBroker->CommitTransaction();
        } catch (const std::exception&) {
        }
    });
    if (outermost && fBroker->EngineName() == QLatin1String("PostgreSQL"))
        fBroker->Execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    ReadAll(aExcludeFileAttachments);
}

void TBackupRun::OpenFiller()
{
    // A single-user file is read by a connection of the backup's own, one
    // statement per table: in its own read transaction, or else while the
    // broker's transaction keeps every writer out. (When the transaction is
    // the caller's, its changes are only on the broker's connection: then
    // row by row.)
    if (sqlite3* live = LiveSqlite(fBroker)) {
        const char* file = sqlite3_db_filename(live, "main");
        if (!file || !*file)
            return;
        const QString name = QFile::decodeName(file);
        std::vector<std::unique_ptr<TEntryFiller>> fillers =
            TEntryFiller::OpenAtOneMoment(name, QFileInfo(name).size() >= fHelperFileBytes ? kHelpers : 0);
        for (std::unique_ptr<TEntryFiller>& f : fillers) {
            if (!fFiller) {
                fFiller = std::move(f);
                continue;
            }
            fHelpers.push_back(std::make_unique<THelperFill>());
            fHelpers.back()->Filler = std::move(f);
        }
    }
}

void TBackupRun::ReadAll(bool aExcludeFileAttachments)
{
    // PostgreSQL: a table whose columns are of the types the model makes
    // comes through one COPY.
    if (TPostgresCopyOut::Available(fBroker))
        fServerTypes = ServerColumnTypes(fBroker);
    QStringList tables = fBroker->TableNames();
    tables.sort(Qt::CaseInsensitive);
    for (int i = 0; i < tables.size(); ++i) {
        if (!IsBackupTableName(tables[i]))
            continue;
        const TModelTable model = fTypes.value(tables[i].toLower());
        fProgress.Step(QStringLiteral("Backing up %1...").arg(model.Name.isEmpty() ? tables[i] : model.Name),
                       kvProgressPercent(i + 1, tables.size()));
        BackUpTable(tables[i], aExcludeFileAttachments && IsAttachmentTable(model.Name.isEmpty() ? tables[i] : model.Name));
    }
    for (const std::unique_ptr<THelperFill>& h : fHelpers)
        if (h->Table)
            TakeHelperFill(*h);
    fWorkers.waitForDone();
    RedoUnchecked();
}

TBackedUpTable& TBackupRun::NewTable(const QString& aLiveTable)
{
    const TModelTable model = fTypes.value(aLiveTable.toLower());
    TBackedUpTable& b = fBackedUp.emplace_back();
    TTableToBackUp& t = b.Table;
    t.LiveName = aLiveTable;
    t.Name = model.Name.isEmpty() ? aLiveTable : model.Name;
    t.EntryFile = fStaging.filePath(t.Name + QStringLiteral(".sqlite"));
    t.Columns = fBroker->ColumnNames(aLiveTable);
    for (const QString& c : t.Columns) {
        const TModelColumn m = model.Columns.value(c.toLower(), {c, TColumnType::Text});
        t.EntryColumns.push_back({m.Name, m.Type});
    }
    b.Entry = std::make_unique<TPackedEntry>();
    b.Entry->File = t.EntryFile;
    b.Entry->Store = IsStoredUncompressed(t.Name);
    b.ContentSha256 = TRowsDigest().Hex();
    return b;
}

void TBackupRun::BackUpTable(const QString& aLiveTable, bool aEmpty)
{
    TBackedUpTable& b = NewTable(aLiveTable);
    if (aEmpty) {
        MakeEntry(b.Table);
    } else {
        QSqlQuery n = fBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(fBroker->Identifier(b.Table.Name)));
        const qint64 counted = n.next() ? n.value(0).toLongLong() : 0;
        b.Table.Rows = counted;
        if (!FillEntry(b))
            return;
        // Counted and read at the same moment, unless a connection of the
        // backup's own read them from a moment of its own.
        const qint64 read = b.Filled ? b.Table.Rows : b.Rows;
        if (!(fFiller && fFiller->Reading()) && read != counted)
            throw EkvBackupError(QStringLiteral("Cannot back up the table %1: it holds %2 rows, but %3 were read.")
                                     .arg(b.Table.Name)
                                     .arg(counted)
                                     .arg(read));
    }
    fProgress.Item(100);
    b.Start(fWorkers, fStop, fPartRows);
}

bool TBackupRun::FillEntry(TBackedUpTable& aTable)
{
    TTableToBackUp& t = aTable.Table;
    QStringList select;
    for (const QString& c : t.Columns)
        select << fBroker->Identifier(c);
    const QString live = fBroker->Identifier(t.LiveName);
    if (HandOff(aTable, live, select))
        return false;
    std::optional<TFilledRows> filled = fFiller ? fFiller->Fill(t, live, select, fItemProgress) : std::nullopt;
    TakeFilled(aTable, filled);
    return true;
}

bool TBackupRun::HandOff(TBackedUpTable& aTable, const QString& aLiveTable, const QStringList& aColumns)
{
    if (aTable.Table.Rows < fHelperRows)
        return false;
    for (const std::unique_ptr<THelperFill>& h : fHelpers) {
        if (h->Table && h->IsDone())
            TakeHelperFill(*h);
        if (h->Table)
            continue;
        h->Table = &aTable;
        h->Done = false;
        h->Thread = std::thread([this, helper = h.get(), aLiveTable, aColumns] {
            try {
                // Its progress is the backup's cancel only.
                const TItemProgress stop = [this](int) {
                    if (fStop)
                        throw EkvSilentAbort();
                };
                helper->Filled = helper->Filler->Fill(helper->Table->Table, aLiveTable, aColumns, stop);
            } catch (...) {
                helper->Error = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(helper->Lock);
            helper->Done = true;
            helper->Changed.notify_all();
        });
        return true;
    }
    return false;
}

void TBackupRun::TakeHelperFill(THelperFill& aHelper)
{
    {
        // A cancel stops the helper at its next rows.
        std::unique_lock<std::mutex> lock(aHelper.Lock);
        while (!aHelper.Changed.wait_for(lock, std::chrono::milliseconds(100), [&aHelper] { return aHelper.Done; })) {
            lock.unlock();
            if (!fStop && !fProgress.ItemGoesOn(-1))
                fStop = true;
            lock.lock();
        }
    }
    aHelper.Thread.join();
    TBackedUpTable& table = *aHelper.Table;
    aHelper.Table = nullptr;
    if (fStop)
        throw EkvSilentAbort();
    if (aHelper.Error)
        std::rethrow_exception(std::exchange(aHelper.Error, nullptr));
    TakeFilled(table, aHelper.Filled);
    table.Start(fWorkers, fStop, fPartRows);
}

void TBackupRun::TakeFilled(TBackedUpTable& aTable, std::optional<TFilledRows>& aFilled)
{
    TTableToBackUp& t = aTable.Table;
    aTable.Filled = aFilled.has_value();
    if (aFilled) {
        t.Rows = aFilled->Rows;
        aTable.CheckedAsFilled = aFilled->Checked.has_value();
        if (aFilled->Checked)
            aTable.Read = std::move(*aFilled->Checked);
        return;
    }
    // No filler, or the engine failed: this table starts again, it and the
    // rest row by row (through the filler's connection while its read
    // transaction holds the moment).
    MakeEntry(t);
    if (fFiller && !fFiller->Reading())
        fFiller.reset();
    CopyRowByRow(aTable);
}

void TBackupRun::CopyRowByRow(TBackedUpTable& aTable)
{
    sqlite3* reading = fFiller && fFiller->Reading() ? fFiller->Connection() : nullptr;
    const TRowsWritten w = WriteRowByRow(fBroker, aTable.Table, fServerTypes, fItemProgress, reading);
    aTable.Filled = false;
    aTable.CheckedAsFilled = false;
    aTable.Rows = w.Rows;
    aTable.ContentSha256 = w.Digest;
}

void TBackupRun::RedoUnchecked()
{
    for (TBackedUpTable& b : fBackedUp) {
        if (b.Checked())
            continue;
        fProgress.Step(QStringLiteral("Backing up %1...").arg(b.Table.Name), 100);
        MakeEntry(b.Table);
        CopyRowByRow(b);
        fProgress.Item(100);
        // Packed afresh: the entry filled first may have been packed.
        auto entry = std::make_unique<TPackedEntry>();
        entry->File = b.Entry->File;
        entry->Store = b.Entry->Store;
        b.Entry = std::move(entry);
        b.Start(fWorkers, fStop, fPartRows);
    }
}

void TBackupRun::WriteArchive(const QString& aZipFileName, double aModelVersion)
{
    fWorkers.waitForDone();
    std::vector<TBackupTableInfo> manifestTables;
    std::vector<std::pair<QString, const TPackedEntry*>> entries;
    for (const TBackedUpTable& b : fBackedUp) {
        if (!b.Entry->Error.isEmpty())
            throw EkvBackupError(QStringLiteral("Cannot write the backup %1: %2").arg(aZipFileName, b.Entry->Error));
        const QString entry = BackupEntryName(b.Table.Name);
        manifestTables.push_back({b.Table.Name, entry, b.Rows, b.Entry->Sha256, b.ContentSha256});
        entries.emplace_back(entry, b.Entry.get());
    }
    // The archive is written beside the target and renamed over it once
    // complete.
    const QString temp = fStaging.filePath(QStringLiteral("archive.zip"));
    WriteBackupArchive(temp, aZipFileName,
                       BackupManifestJson(manifestTables, aModelVersion, fBroker->EngineName()), entries,
                       [this](int aPercent) { return fProgress.ItemGoesOn(aPercent, QStringLiteral("Zipping...")); });
    ReplaceFile(temp, QFileInfo(aZipFileName).absoluteFilePath(), aZipFileName);
}

void TBackupRun::ReplaceFile(const QString& aFrom, const QString& aTo, const QString& aName) const
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(aFrom).toStdString(), QFile::encodeName(aTo).toStdString(), ec);
    if (ec)
        throw EkvBackupError(
            QStringLiteral("Cannot write the backup %1: %2").arg(aName, QString::fromStdString(ec.message())));
}

// Reads the tables in a transaction in which the system settings say
// "checked out"; the transaction is rolled back, whatever happens.
void ReadMarkedCheckedOut(TBroker* aBroker, TBackupRun& aRun, bool aExcludeFileAttachments)
{
    if (aBroker->InTransaction())
        throw EkvBackupError(QStringLiteral("The data cannot be checked out while changes are being stored."));
    aBroker->BeginTransaction();
    const auto undo = qScopeGuard([aBroker] {
        try {
            while (aBroker->InTransaction())
                aBroker->RollbackTransaction();
        } catch (const std::exception&) {
        }
    });
    // Every table of the archive from the moment of the mark.
    if (aBroker->EngineName() == QLatin1String("PostgreSQL"))
        aBroker->Execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    if (aBroker->Execute(QStringLiteral("UPDATE SystemSettings SET CheckedOut = ?"), {aBroker->BindBoolean(true)})
            .numRowsAffected()
        < 1)
        throw EkvBackupError(QStringLiteral("The database has no system settings to check out."));
    aRun.ReadTables(aExcludeFileAttachments);
}

} // namespace

TBackupWriter::TBackupWriter(TBroker* aBroker, const TPersistentModel* aModel, double aModelVersion)
    : fBroker(aBroker)
    , fModel(aModel)
    , fModelVersion(aModelVersion)
{
}

void TBackupWriter::Write(const QString& aZipFileName, bool aExcludeFileAttachments)
{
    TBackupRun run(fBroker, fModel, Progress, CheckPartRows, HelperRows, HelperFileBytes, aZipFileName);
    if (CheckedOutCopy)
        ReadMarkedCheckedOut(fBroker, run, aExcludeFileAttachments);
    else
        run.ReadTables(aExcludeFileAttachments);
    run.WriteArchive(aZipFileName, fModelVersion);
    Progress.Step(QStringLiteral("Done."), 100);
}
