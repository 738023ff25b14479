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
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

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

// One backup from its staging folder to the archive. The workers are done
// before their entries (and the staging folder) go; once the backup is
// given up they stop early.
class TBackupRun
{
public:
    TBackupRun(TBroker* aBroker, const TPersistentModel* aModel, const TBackupProgress& aProgress,
               qint64 aPartRows, const QString& aTarget);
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
    void FillEntry(TBackedUpTable& aTable);
    // A table filled in one statement whose values did not all come out
    // as the row-by-row copy gives them goes again that way.
    void RedoUnchecked();
    void CopyRowByRow(TBackedUpTable& aTable);
    void ReplaceFile(const QString& aFrom, const QString& aTo, const QString& aName) const;

    TBroker* fBroker;
    const TBackupProgress& fProgress;
    const qint64 fPartRows;
    const TModelTypes fTypes;
    const TItemProgress fItemProgress;
    QTemporaryDir fStaging;
    TBackupWorkLock fWorking;
    TServerTypes fServerTypes;
    std::unique_ptr<TEntryFiller> fFiller;
    // The tables backed up, in order.
    std::deque<TBackedUpTable> fBackedUp;
    QThreadPool fWorkers;
    std::atomic<bool> fStop{false};
};

TBackupRun::TBackupRun(TBroker* aBroker, const TPersistentModel* aModel, const TBackupProgress& aProgress,
                       qint64 aPartRows, const QString& aTarget)
    : fBroker(aBroker)
    , fProgress(aProgress)
    , fPartRows(aPartRows)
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
        if (file && *file)
            fFiller = TEntryFiller::Open(QFile::decodeName(file));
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
        b.Table.Rows = n.next() ? n.value(0).toLongLong() : 0;
        FillEntry(b);
    }
    fProgress.Item(100);
    b.Start(fWorkers, fStop, fPartRows);
}

void TBackupRun::FillEntry(TBackedUpTable& aTable)
{
    TTableToBackUp& t = aTable.Table;
    QStringList select;
    for (const QString& c : t.Columns)
        select << fBroker->Identifier(c);
    std::optional<TFilledRows> filled =
        fFiller ? fFiller->Fill(t, fBroker->Identifier(t.LiveName), select, fItemProgress) : std::nullopt;
    aTable.Filled = filled.has_value();
    if (filled) {
        t.Rows = filled->Rows;
        aTable.CheckedAsFilled = filled->Checked.has_value();
        if (filled->Checked)
            aTable.Read = std::move(*filled->Checked);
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

} // namespace

TBackupWriter::TBackupWriter(TBroker* aBroker, const TPersistentModel* aModel, double aModelVersion)
    : fBroker(aBroker)
    , fModel(aModel)
    , fModelVersion(aModelVersion)
{
}

void TBackupWriter::Write(const QString& aZipFileName, bool aExcludeFileAttachments)
{
    TBackupRun run(fBroker, fModel, Progress, CheckPartRows, aZipFileName);
    run.ReadTables(aExcludeFileAttachments);
    run.WriteArchive(aZipFileName, fModelVersion);
    Progress.Step(QStringLiteral("Done."), 100);
}
