#include "qldbBackupRestoreController.h"
#include "qldbBackupArchive.h"
#include "qldbBackupEntry.h"
#include "qldbBackupValues.h"
#include "qldbRestoreTargets.h"
#include "qldbTableSources.h"
#include "qldbBackupLeftovers.h"

#include "AttributeMetadata.h"
#include "Broker.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PostgresCopy.h"
#include "SqliteBroker.h"
#include "kvCoreModel.h"
#include "kvDMMuServerService.h"
#include "kvDM_DB.h"
#include "kvSessions.h"
#include "qlboUserSession.h"
#include "kvboModelVersion.h"
#include "qlboErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>

#include <sqlite3.h>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <botan/hash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cmath>
#include <deque>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>

namespace {


TColumnType TypeOfKind(TAttributeKind aKind)
{
    switch (aKind) {
    case TAttributeKind::Integer: return TColumnType::Integer;
    case TAttributeKind::Float: return TColumnType::Float;
    case TAttributeKind::Currency: return TColumnType::Money;
    case TAttributeKind::Boolean: return TColumnType::Boolean;
    case TAttributeKind::DateTime: return TColumnType::DateTime;
    case TAttributeKind::Blob:
    case TAttributeKind::Graphic: return TColumnType::Blob;
    default: return TColumnType::Text;
    }
}

// What the model says of a table: its name as the model writes it, and its
// columns (lower case) with their names and logical types.
struct TModelColumn
{
    QString Name;
    TColumnType Type = TColumnType::Text;
};
struct TModelTable
{
    QString Name;
    QHash<QString, TModelColumn> Columns;
};
// By table name in lower case. The archive names tables and columns as the
// model does, whatever letter case the engine reports.
using TTypeMap = QHash<QString, TModelTable>;

TTypeMap ModelTypes()
{
    TTypeMap types;
    auto column = [&](const QString& aTable, const QString& aColumn, TColumnType aType) {
        TModelTable& t = types[aTable.toLower()];
        if (t.Name.isEmpty())
            t.Name = aTable;
        t.Columns.insert(aColumn.toLower(), {aColumn, aType});
    };
    for (const TClassMetadata* c : kvCoreModelOrLive()->Classes()) {
        if (!c->IsStorable())
            continue;
        for (const TTableLayout& l : c->Layout())
            for (const char* key : {"Class", "Id"})
                column(l.TableName, QString::fromLatin1(key), TColumnType::Text);
        for (const TTableLayout& l : c->Layout())
            column(l.TableName, QStringLiteral("UpdateCount"), TColumnType::Integer);
        const auto& attributes = c->AllAttributes();
        for (int i = 0; i < int(attributes.size()); ++i) {
            const TAttributeMetadata* a = attributes[size_t(i)];
            if (a->UsesLinkTable()) {
                const QString link = c->LinkTableName(i);
                if (link.isEmpty())
                    continue;
                for (const char* name : {"Id", "ParentClass", "ParentID", "ChildClass", "ChildID"})
                    column(link, QString::fromLatin1(name), TColumnType::Text);
                column(link, QStringLiteral("SequenceNo"), TColumnType::Integer);
                continue;
            }
            const QString table = c->AttributeTable(i);
            if (table.isEmpty())
                continue;
            const TColumnType type = a->UsesPairColumns() || a->IsPartKind() ? TColumnType::Text : TypeOfKind(a->Kind());
            for (const QString& name : a->ColumnNames())
                column(table, name, type);
        }
    }
    return types;
}

} // namespace

TBackupRestoreControllerDM::TBackupRestoreControllerDM(TDM_DB* aDatabase)
    : fDatabase(aDatabase)
    , fBroker(aDatabase ? aDatabase->Broker() : nullptr)
{
    if (!fBroker)
        throw EQLboError(QStringLiteral("There is no database connection"));
}

TBackupRestoreControllerDM::TBackupRestoreControllerDM(TBroker* aBroker) : fBroker(aBroker)
{
    if (!fBroker || !fBroker->IsConnected())
        throw EQLboError(QStringLiteral("There is no database connection"));
}

bool TBackupRestoreControllerDM::ThroughServer() const
{
    return UseServerArchives && fDatabase && !fDatabase->IsLocalDatabaseSession() && DMMuServerService
        && DMMuServerService->Connected() && DMMuServerService->Service();
}

namespace {

// The station's live session, which the server's archive operations name.
QByteArray StationSession()
{
    TSessionManager* sessions = TSessionManager::Instance();
    if (!sessions || !sessions->UserSession())
        throw EQLboError(QStringLiteral("Log in as an administrator to back up or restore the server's database."));
    return sessions->UserSession()->Id().toUtf8();
}

} // namespace

void TBackupRestoreControllerDM::BackupThroughServer(const QString& AZipFileName, bool aExcludeFileAttachments)
{
    IMUServerService* service = DMMuServerService->Service();
    const QByteArray session = StationSession();
    Report(OnProgress, QStringLiteral("Backing up on the server..."), 0);
    const QByteArray name = service->BackupDatabase(session, aExcludeFileAttachments);
    const auto drop = qScopeGuard([&] {
        try {
            service->DeleteArchive(session, name);
        } catch (const std::exception&) {
        }
    });
    const QFileInfo target(AZipFileName);
    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".new-XXXXXX"));
    if (!temp.open())
        throw EQLboError(QStringLiteral("Cannot write the backup %1: %2").arg(AZipFileName, temp.errorString()));
    Report(OnProgress, QStringLiteral("Fetching the backup from the server..."), 50);
    for (qint64 offset = 0;;) {
        const QByteArray bytes = service->ReadArchive(session, name, offset, ServerChunkBytes);
        if (bytes.isEmpty())
            break;
        if (temp.write(bytes) != bytes.size())
            throw EQLboError(QStringLiteral("Cannot write the backup %1: %2").arg(AZipFileName, temp.errorString()));
        offset += bytes.size();
        Report(OnItemProgress, QString(), -1);
    }
    if (!temp.flush())
        throw EQLboError(QStringLiteral("Cannot write the backup %1: %2").arg(AZipFileName, temp.errorString()));
    temp.close();
    // What arrived is a whole archive before it replaces anything.
    ReadManifest(temp.fileName());
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), ec);
    if (ec)
        throw EQLboError(QStringLiteral("Cannot write the backup %1: %2")
                             .arg(AZipFileName, QString::fromStdString(ec.message())));
    temp.setAutoRemove(false);
    Report(OnItemProgress, QString(), 100);
    Report(OnProgress, QStringLiteral("Done."), 100);
}

void TBackupRestoreControllerDM::RestoreThroughServer(const QString& AZipFileName)
{
    // Refused here before anything travels; the server checks it again.
    ReadManifest(AZipFileName);
    QFile file(AZipFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EkvBackupArchiveError(QStringLiteral("The backup %1 cannot be read: %2").arg(AZipFileName, file.errorString()));
    IMUServerService* service = DMMuServerService->Service();
    const QByteArray session = StationSession();
    const QByteArray name = service->CreateArchive(session);
    auto drop = qScopeGuard([&] {
        try {
            service->DeleteArchive(session, name);
        } catch (const std::exception&) {
        }
    });
    Report(OnProgress, QStringLiteral("Sending the backup to the server..."), 0);
    const qint64 size = file.size();
    for (qint64 sent = 0; sent < size;) {
        const QByteArray bytes = file.read(ServerChunkBytes);
        if (bytes.isEmpty())
            throw EkvBackupArchiveError(QStringLiteral("The backup %1 cannot be read: %2").arg(AZipFileName, file.errorString()));
        service->AppendArchive(session, name, bytes);
        sent += bytes.size();
        Report(OnItemProgress, QString(), kvProgressPercent(sent, size));
    }
    Report(OnProgress, QStringLiteral("Restoring on the server..."), 50);
    service->RestoreDatabase(session, name);
    drop.dismiss();
    // The connection starts afresh on the new tables.
    fDatabase->Connect(fDatabase->DatabaseLocation(), true);
    Report(OnProgress, QStringLiteral("Done."), 100);
}

void TBackupRestoreControllerDM::Report(const TqlOnBackupRestoreProgressEvent& aEvent, const QString& aMessage,
                                        int aPercent)
{
    if (!aEvent)
        return;
    bool abort = false;
    aEvent(aMessage, aPercent, abort);
    if (abort)
        throw EkvSilentAbort();
}

namespace {

} // namespace

void TBackupRestoreControllerDM::Backup(const QString& AZipFileName, bool aExcludeFileAttachments)
{
    if (ThroughServer()) {
        BackupThroughServer(AZipFileName, aExcludeFileAttachments);
        return;
    }
    TBroker* broker = fBroker;
    const TTypeMap types = ModelTypes();
    const QFileInfo target(AZipFileName);
    RemoveDeadBackupStaging(target.absolutePath());
    QTemporaryDir staging(BackupStagingTemplate(target.absolutePath()));
    if (!staging.isValid())
        throw EQLboError(QStringLiteral("Cannot write in %1").arg(QDir::toNativeSeparators(target.absolutePath())));
    const TBackupWorkLock working(staging.path());
    QStringList tables = broker->TableNames();
    tables.sort(Qt::CaseInsensitive);

    // The tables backed up, in order, each entry packed by a worker thread
    // while the next table is read. An entry that one statement filled is
    // also checked meanwhile, in parts of its rows on other workers.
    struct TBackedUpTable
    {
        TTableToBackUp Table;
        qint64 Rows = 0;
        QString ContentSha256;
        std::unique_ptr<TPackedEntry> Entry;
        bool Filled = false;
        std::vector<TEntryRows> Parts;
        std::atomic<int> JobsLeft{0};
        // The parts put together.
        TEntryRows Read;

        void Start(QThreadPool& aWorkers, const std::atomic<bool>& aStop, qint64 aPartRows)
        {
            // Parts of aPartRows rows or more, by rowid (the first and the
            // last open-ended), queued before the pack.
            const qint64 rows = Table.Rows;
            const int parts =
                Filled ? int(std::clamp<qint64>(rows / std::max<qint64>(aPartRows, 1), 1, aWorkers.maxThreadCount())) : 0;
            Parts.clear();
            Parts.resize(size_t(parts));
            Read = TEntryRows();
            JobsLeft = parts + 1;
            for (int p = 0; p < parts; ++p) {
                const qint64 first = p == 0 ? std::numeric_limits<qint64>::min() : 1 + rows * p / parts;
                const qint64 last = p == parts - 1 ? std::numeric_limits<qint64>::max() : rows * (p + 1) / parts;
                aWorkers.start([this, p, first, last, &aStop] {
                    std::vector<int> all(Table.EntryColumns.size());
                    std::iota(all.begin(), all.end(), 0);
                    Parts[size_t(p)] =
                        ReadEntryRows(Entry->File, Table.EntryColumns, all, IsNeutralValue, aStop, first, last);
                    JobDone();
                });
            }
            aWorkers.start([this, &aStop] {
                if (!aStop)
                    Entry->Pack();
                JobDone();
            });
        }
        // Once every job is done: the rows' count and checksum, and the
        // entry file goes (the packed copy is the one the archive takes).
        void JobDone()
        {
            if (JobsLeft.fetch_sub(1) != 1)
                return;
            for (const TEntryRows& p : Parts) {
                Read.Readable = Read.Readable && p.Readable;
                Read.Passed = Read.Passed && p.Passed;
                Read.Rows += p.Rows;
                Read.Digest.Add(p.Digest);
            }
            if (Filled && Read.Readable && Read.Passed) {
                Rows = Read.Rows;
                ContentSha256 = Read.Digest.Hex();
            }
            QFile::remove(Entry->File);
        }
    };
    std::deque<TBackedUpTable> backedUp;
    QThreadPool packer;
    packer.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 2, 6));
    // The workers are done before their entries (and the staging folder)
    // go; once the backup is given up they stop early.
    std::atomic<bool> stop{false};
    const auto packed = qScopeGuard([&packer] { packer.waitForDone(); });
    const auto stopping = qScopeGuard([&stop] { stop = true; });
    // One read transaction: every table from the same moment.
    const bool outermost = !broker->InTransaction();
    broker->BeginTransaction();
    {
        // Nothing was written: the read ends without a trace (a caller's
        // transaction around it goes on as it was).
        const auto end = qScopeGuard([broker, outermost] {
            try {
                if (outermost)
                    broker->RollbackTransaction();
                else
                    broker->CommitTransaction();
            } catch (const std::exception&) {
            }
        });
        if (outermost && broker->EngineName() == QLatin1String("PostgreSQL"))
            broker->Execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        // PostgreSQL: a table whose columns are of the types the model makes
        // comes through one COPY.
        const TServerTypes serverTypes =
            TPostgresCopyOut::Available(broker) ? ServerColumnTypes(broker) : TServerTypes();
        // A single-user file is read by a connection of the backup's own,
        // one statement per table, while the transaction keeps every
        // writer out (when it is the caller's, its changes are only on the
        // broker's connection: then row by row).
        std::unique_ptr<TEntryFiller> filler;
        if (sqlite3* live = outermost ? LiveSqlite(broker) : nullptr) {
            const char* file = sqlite3_db_filename(live, "main");
            if (file && *file)
                filler = TEntryFiller::Open(QFile::decodeName(file));
        }
        const TItemProgress itemProgress = [this](int aPercent) { Report(OnItemProgress, QString(), aPercent); };
        for (int i = 0; i < tables.size(); ++i) {
            const QString& liveTable = tables[i];
            if (!IsBackupTableName(liveTable))
                continue;
            const TModelTable model = types.value(liveTable.toLower());
            TBackedUpTable& b = backedUp.emplace_back();
            TTableToBackUp& t = b.Table;
            t.LiveName = liveTable;
            t.Name = model.Name.isEmpty() ? liveTable : model.Name;
            Report(OnProgress, QStringLiteral("Backing up %1...").arg(t.Name), kvProgressPercent(i + 1, tables.size()));
            t.EntryFile = staging.filePath(t.Name + QStringLiteral(".sqlite"));
            t.Columns = broker->ColumnNames(liveTable);
            for (const QString& c : t.Columns) {
                const TModelColumn m = model.Columns.value(c.toLower(), {c, TColumnType::Text});
                t.EntryColumns.push_back({m.Name, m.Type});
            }
            const bool empty = aExcludeFileAttachments
                && (t.Name.compare(QLatin1String("FileAttachments"), Qt::CaseInsensitive) == 0
                    || t.Name.endsWith(QLatin1String("_FileAttachments"), Qt::CaseInsensitive));
            if (!empty) {
                QSqlQuery n = broker->Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(broker->Identifier(t.Name)));
                t.Rows = n.next() ? n.value(0).toLongLong() : 0;
            }
            MakeEntry(t);
            b.Entry = std::make_unique<TPackedEntry>();
            b.Entry->File = t.EntryFile;
            // Pictures and attachments are compressed already.
            b.Entry->Store = t.Name.compare(QLatin1String("FileAttachments"), Qt::CaseInsensitive) == 0
                || t.Name.compare(QLatin1String("ProofImage"), Qt::CaseInsensitive) == 0;
            b.ContentSha256 = TRowsDigest().Hex();
            if (!empty) {
                QStringList select;
                for (const QString& c : t.Columns)
                    select << broker->Identifier(c);
                const std::optional<qint64> filled = filler
                    ? filler->Fill(t.EntryFile, broker->Identifier(liveTable), select, t.EntryColumns, t.Rows,
                                   itemProgress)
                    : std::nullopt;
                b.Filled = filled.has_value();
                if (filled)
                    t.Rows = *filled;
                if (!b.Filled) {
                    // The engine failed: this table starts again, it and
                    // the rest row by row.
                    if (filler) {
                        MakeEntry(t);
                        filler.reset();
                    }
                    const TRowsWritten w = WriteRowByRow(broker, t, serverTypes, itemProgress);
                    b.Rows = w.Rows;
                    b.ContentSha256 = w.Digest;
                }
            }
            Report(OnItemProgress, QString(), 100);
            b.Start(packer, stop, CheckPartRows);
        }
        // A table filled in one statement whose values did not all come
        // out as the row-by-row copy gives them goes again that way.
        packer.waitForDone();
        for (TBackedUpTable& b : backedUp) {
            if (!b.Filled || (b.Read.Readable && b.Read.Passed))
                continue;
            Report(OnProgress, QStringLiteral("Backing up %1...").arg(b.Table.Name), 100);
            MakeEntry(b.Table);
            const TRowsWritten w = WriteRowByRow(broker, b.Table, serverTypes, itemProgress);
            b.Filled = false;
            b.Rows = w.Rows;
            b.ContentSha256 = w.Digest;
            Report(OnItemProgress, QString(), 100);
            // Packed afresh: the entry filled first may have been packed.
            auto entry = std::make_unique<TPackedEntry>();
            entry->File = b.Entry->File;
            entry->Store = b.Entry->Store;
            b.Entry = std::move(entry);
            b.Start(packer, stop, CheckPartRows);
        }
    }
    packer.waitForDone();

    std::vector<TBackupTableInfo> manifestTables;
    std::vector<std::pair<QString, const TPackedEntry*>> entries;
    for (const TBackedUpTable& b : backedUp) {
        if (!b.Entry->Error.isEmpty())
            throw EQLboError(QStringLiteral("Cannot write the backup %1: %2").arg(AZipFileName, b.Entry->Error));
        const QString entry = BackupEntryName(b.Table.Name);
        manifestTables.push_back({b.Table.Name, entry, b.Rows, b.Entry->Sha256, b.ContentSha256});
        entries.emplace_back(entry, b.Entry.get());
    }
    // The archive is written beside the target and renamed over it once
    // complete.
    const QString temp = staging.filePath(QStringLiteral("archive.zip"));
    WriteBackupArchive(temp, AZipFileName, BackupManifestJson(manifestTables, kvCurrentModelVersion, broker->EngineName()),
                       entries, [this](int aPercent) {
                           try {
                               Report(OnItemProgress, QStringLiteral("Zipping..."), aPercent);
                               return true;
                           } catch (const EkvSilentAbort&) {
                               return false;
                           }
                       });
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                            QFile::encodeName(target.absoluteFilePath()).toStdString(), ec);
    if (ec)
        throw EQLboError(QStringLiteral("Cannot write the backup %1: %2")
                             .arg(AZipFileName, QString::fromStdString(ec.message())));
    Report(OnProgress, QStringLiteral("Done."), 100);
}

TBackupManifest TBackupRestoreControllerDM::ReadManifest(const QString& AZipFileName)
{
    return ReadBackupManifest(AZipFileName, kvCurrentModelVersion);
}

namespace {

// The columns an entry describes, in their order; raises
// EkvBackupArchiveError for an entry that cannot be read or names a column
// wrongly.
std::vector<TEntryColumn> ReadEntryColumns(TEntryFile& aEntry, const QString& aArchive, const QString& aTable)
{
    std::vector<TEntryColumn> columns;
    try {
        auto q = aEntry.Prepare(QStringLiteral("SELECT name, type FROM columns ORDER BY position"));
        int rc;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            TEntryColumn c{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0))),
                           TColumnType::Text};
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1)));
            if (!IsBackupTableName(c.Name) || !TypeFromName(type, c.Type))
                NotABackup(aArchive, QStringLiteral("the table %1 has a column it cannot name").arg(aTable));
            columns.push_back(c);
        }
        if (rc != SQLITE_DONE)
            aEntry.Fail();
    } catch (const EPersistenceError&) {
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable));
    }
    return columns;
}

// A table the model does not know (kept by an older program) is made as
// the entry describes it.
void MakeMissingTable(TBroker* aBroker, const QString& aTable, const std::vector<TEntryColumn>& aColumns)
{
    if (aBroker->HasTable(aTable))
        return;
    QStringList defs;
    for (const TEntryColumn& c : aColumns) {
        QString type;
        switch (c.Type) {
        case TColumnType::Text: type = aBroker->TextType(); break;
        case TColumnType::Integer: type = QStringLiteral("BIGINT"); break;
        case TColumnType::Float: type = QStringLiteral("DOUBLE PRECISION"); break;
        case TColumnType::Money: type = QStringLiteral("NUMERIC(19,4)"); break;
        case TColumnType::Boolean: type = QStringLiteral("BOOLEAN"); break;
        case TColumnType::DateTime: type = aBroker->DateTimeType(); break;
        case TColumnType::Blob: type = aBroker->BinaryType(); break;
        }
        defs << aBroker->Identifier(c.Name) + QLatin1Char(' ') + type;
    }
    aBroker->Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(aBroker->Identifier(aTable), defs.join(QStringLiteral(", "))));
}

// The entry's columns that the live table has (by position in the entry),
// and their names as SQL writes them.
struct TKeptColumns
{
    std::vector<int> Positions;
    QStringList Names;
};

TKeptColumns KeptColumns(TBroker* aBroker, const QString& aTable, const std::vector<TEntryColumn>& aColumns)
{
    const QStringList live = aBroker->ColumnNames(aTable);
    TKeptColumns kept;
    for (int c = 0; c < int(aColumns.size()); ++c)
        if (live.contains(aColumns[size_t(c)].Name, Qt::CaseInsensitive)) {
            kept.Names << aBroker->Identifier(aColumns[size_t(c)].Name);
            kept.Positions.push_back(c);
        }
    return kept;
}

// Whether the value in column aColumn of an entry's row goes into a live
// SQLite table unchanged by one INSERT ... SELECT (with a boolean made 0 or
// 1 and an amount divided by the scale in SQL) exactly as the row-by-row
// insert would bind it: the direct cases of TSqliteSink::Put, and
// date-times already in the form the broker binds them in.
bool CopiesAsBound(sqlite3_stmt* aRow, int aColumn, TColumnType aType, const TBroker* aBroker)
{
    switch (sqlite3_column_type(aRow, aColumn)) {
    case SQLITE_NULL: return true;
    case SQLITE_TEXT: {
        if (aType != TColumnType::Text && aType != TColumnType::DateTime)
            return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(aRow, aColumn));
        const int bytes = sqlite3_column_bytes(aRow, aColumn);
        if (!IsPlainText(text, bytes))
            return false;
        if (aType == TColumnType::Text)
            return true;
        const QVariant bound = Bound(aBroker, QString::fromUtf8(text, bytes), TColumnType::DateTime);
        return !bound.isNull() && bound.typeId() == QMetaType::QString
            && bound.toString().toUtf8() == QByteArray::fromRawData(text, bytes);
    }
    case SQLITE_INTEGER:
        return aType == TColumnType::Integer || aType == TColumnType::Boolean
            || (aType == TColumnType::Money && aBroker->KeepsAmount(sqlite3_column_int64(aRow, aColumn)));
    case SQLITE_FLOAT: return aType == TColumnType::Float;
    case SQLITE_BLOB: return aType == TColumnType::Blob;
    default: return false;
    }
}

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

// Waits until what was written to a file (or a folder's list of names) is
// on the disk.
bool SyncToDisk(const QString& aPath)
{
    const int fd = ::open(QFile::encodeName(aPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Raises when a table's rows do not match what the manifest says of them.
void CheckRows(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aDigest, qint64 aRows)
{
    if (aDigest != aTable.ContentSha256)
        throw EkvBackupArchiveError(QStringLiteral("The backup %1 is damaged: the rows of the table %2 do not "
                                                   "match their checksum.")
                                        .arg(QDir::toNativeSeparators(aArchive), aTable.Name));
    if (aRows != aTable.Rows)
        NotABackup(aArchive, QStringLiteral("the table %1 holds %2 rows, not %3").arg(aTable.Name).arg(aRows).arg(aTable.Rows));
}

// An entry's rows, one at a time, into aSink (when there is one) and
// their checksum; then the check of both against the manifest.
void CopyRows(const QString& aArchive, const TBackupTableInfo& aTable, TEntryFile& aEntry,
              const std::vector<TEntryColumn>& aColumns, const std::vector<int>& aKept, TRowSink* aSink,
              const TItemProgress& aProgress)
{
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(nullptr, &sqlite3_finalize);
    try {
        rows = aEntry.Prepare(QStringLiteral("SELECT * FROM data"));
    } catch (const EPersistenceError&) {
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    }
    if (sqlite3_column_count(rows.get()) < int(aColumns.size()))
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    qint64 restored = 0;
    TRowsDigest digest;
    TValueTexts texts;
    for (;;) {
        const int rc = sqlite3_step(rows.get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
        digest.BeginRow();
        for (int c = 0; c < int(aColumns.size()); ++c)
            DigestEntryValue(rows.get(), c, digest, texts);
        digest.EndRow();
        if (aSink) {
            for (int k = 0; k < int(aKept.size()); ++k)
                aSink->Put(k, rows.get(), aKept[size_t(k)], aColumns[size_t(aKept[size_t(k)])].Type);
            aSink->EndRow();
        }
        if (++restored % 500 == 0)
            aProgress(kvProgressPercent(restored, aTable.Rows));
    }
    if (aSink)
        aSink->Finish();
    CheckRows(aArchive, aTable, digest.Hex(), restored);
}

// Fills a table of the new file aDatabase (aTarget's connection) from an
// entry and checks its rows.
void FillTable(const QString& aArchive, const TBackupTableInfo& aTable, const QString& aEntryFile, TBroker* aTarget,
               sqlite3* aDatabase, const TItemProgress& aProgress)
{
    std::optional<TEntryFile> entry;
    try {
        entry.emplace(aEntryFile, false);
    } catch (const EPersistenceError&) {
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    }
    const std::vector<TEntryColumn> columns = ReadEntryColumns(*entry, aArchive, aTable.Name);
    MakeMissingTable(aTarget, aTable.Name, columns);
    const TKeptColumns kept = KeptColumns(aTarget, aTable.Name, columns);
    auto rowByRow = [&] {
        std::unique_ptr<TRowSink> sink;
        if (!kept.Positions.empty())
            sink = MakeSqliteSink(aTarget, aDatabase, aTable.Name, kept.Names);
        CopyRows(aArchive, aTable, *entry, columns, kept.Positions, sink.get(), aProgress);
    };
    // One statement copies the rows when the entry's columns have the
    // names the backup gives them.
    bool oneStatement = !kept.Positions.empty();
    try {
        auto rows = entry->Prepare(QStringLiteral("SELECT * FROM data"));
        for (int c = 0; c < int(columns.size()) && oneStatement; ++c)
            oneStatement = c < sqlite3_column_count(rows.get())
                && qstrcmp(sqlite3_column_name(rows.get(), c), "c" + QByteArray::number(c)) == 0;
    } catch (const EPersistenceError&) {
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    }
    if (!oneStatement) {
        rowByRow();
        return;
    }

    // The rows' checksum and the check of their values are read meanwhile
    // on a connection of their own; the reader is stopped and waited for on
    // every way out.
    std::atomic<bool> stop{false};
    std::future<TEntryRows> reader = std::async(std::launch::async, [&] {
        return ReadEntryRows(aEntryFile, columns, kept.Positions,
                             [aTarget](sqlite3_stmt* aRow, int aColumn, TColumnType aType, int) {
                                 return CopiesAsBound(aRow, aColumn, aType, aTarget);
                             },
                             stop);
    });
    auto join = qScopeGuard([&] {
        stop = true;
        reader.wait();
    });
    const QString table = aTarget->Identifier(aTable.Name);
    QString failure;
    {
        if (RunSql(aDatabase, QStringLiteral("ATTACH DATABASE ? AS restore_entry"), aEntryFile) != SQLITE_OK)
            NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
        const auto detach = qScopeGuard([aDatabase] { RunSql(aDatabase, QStringLiteral("DETACH DATABASE restore_entry")); });
        // Booleans become 0 or 1 and amounts their value as a double, as
        // TSqliteSink binds them.
        QStringList values;
        for (const int c : kept.Positions) {
            const QString value = QStringLiteral("c%1").arg(c);
            switch (columns[size_t(c)].Type) {
            case TColumnType::Boolean: values << QStringLiteral("(%1 <> 0)").arg(value); break;
            case TColumnType::Money: values << QStringLiteral("(%1 / %2.0)").arg(value).arg(Currency::Scale); break;
            default: values << value; break;
            }
        }
        const int rc = RunFill(aDatabase,
                               QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM restore_entry.data")
                                   .arg(table, kept.Names.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                               aTable.Rows, aProgress);
        if (rc != SQLITE_OK)
            failure = QString::fromUtf8(sqlite3_errmsg(aDatabase));
    }
    join.dismiss();
    const TEntryRows rows = reader.get();
    if (!rows.Readable)
        NotABackup(aArchive, QStringLiteral("the table %1 cannot be read").arg(aTable.Name));
    if (!rows.Passed) {
        // A value the statement does not give as the row-by-row insert
        // binds it (or refuses it): the rows go in again that way.
        if (RunSql(aDatabase, QStringLiteral("DELETE FROM main.%1").arg(table)) != SQLITE_OK)
            throw EQLboError(QStringLiteral("Cannot restore the table %1: %2")
                                 .arg(aTable.Name, QString::fromUtf8(sqlite3_errmsg(aDatabase))));
        rowByRow();
        return;
    }
    if (!failure.isEmpty())
        throw EQLboError(QStringLiteral("Cannot restore the table %1: %2").arg(aTable.Name, failure));
    CheckRows(aArchive, aTable, rows.Digest.Hex(), rows.Rows);
}

} // namespace

void TBackupRestoreControllerDM::Restore(const QString& AZipFileName)
{
    if (!QFileInfo(AZipFileName).isFile())
        throw EkvBackupArchiveError(QStringLiteral("The backup %1 cannot be found.").arg(AZipFileName));
    if (ThroughServer()) {
        RestoreThroughServer(AZipFileName);
        return;
    }
    const TBackupManifest manifest = ReadManifest(AZipFileName);
    RemoveDeadRestoreStaging();
    QTemporaryDir staging(RestoreStagingTemplate());
    if (!staging.isValid())
        throw EQLboError(QStringLiteral("Cannot make a folder for the restore"));
    const TBackupWorkLock working(staging.path());
    // An embedded database of a data folder gets a new file built beside
    // the live one, which the live database never sees until it is
    // complete: its entries come out while the tables fill. Elsewhere every
    // entry comes out and is checked before the database is touched, and
    // the tables are replaced in one transaction.
    if (fDatabase && fDatabase->IsLocalDatabaseSession() && dynamic_cast<TSqliteBroker*>(fBroker)
        && LiveSqlite(fBroker)) {
        RestoreIntoNewFile(AZipFileName, manifest, staging.path());
    } else {
        ExtractAll(AZipFileName, manifest, staging.path());
        RestoreInPlace(AZipFileName, manifest, staging.path());
    }
    Report(OnProgress, QStringLiteral("Done."), 100);
}

void TBackupRestoreControllerDM::ExtractAll(const QString& AZipFileName, const TBackupManifest& aManifest,
                                            const QString& aStaging)
{
    ExtractAllEntries(
        AZipFileName, aManifest, aStaging, Limits(),
        [&](int aIndex) {
            Report(OnProgress, QStringLiteral("Checking %1...").arg(aManifest.Tables[size_t(aIndex)].Name),
                   kvProgressPercent(aIndex + 1, qint64(aManifest.Tables.size())));
        },
        [&](int aPercent) {
            bool abort = false;
            if (OnItemProgress)
                OnItemProgress(QString(), aPercent, abort);
            return !abort;
        });
}

void TBackupRestoreControllerDM::RestoreInPlace(const QString& AZipFileName, const TBackupManifest& aManifest,
                                                const QString& aStaging)
{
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
    if (fDatabase)
        fDatabase->BuildDatabase();
    else
        TDM_DB::BuildSchema(broker);
    // The rows go into tables that keep only their keys; the other indexes
    // are made again once every row is in, each in one pass.
    const auto indexes = SecondaryIndexes(broker);
    for (const auto& index : indexes)
        broker->Execute(QStringLiteral("DROP INDEX %1").arg(broker->QuoteIdentifier(index.first)));
    const TItemProgress progress = [this](int aPercent) { Report(OnItemProgress, QString(), aPercent); };
    for (int i = 0; i < int(aManifest.Tables.size()); ++i) {
        const TBackupTableInfo& t = aManifest.Tables[size_t(i)];
        Report(OnProgress, QStringLiteral("Restoring %1...").arg(t.Name),
               kvProgressPercent(i + 1, qint64(aManifest.Tables.size())));
        if (OnBeforeRestoreTable)
            OnBeforeRestoreTable(t.Name);
        std::optional<TEntryFile> entry;
        try {
            entry.emplace(StagedEntry(aStaging, i), false);
        } catch (const EPersistenceError&) {
            NotABackup(AZipFileName, QStringLiteral("the table %1 cannot be read").arg(t.Name));
        }
        const std::vector<TEntryColumn> columns = ReadEntryColumns(*entry, AZipFileName, t.Name);
        MakeMissingTable(broker, t.Name, columns);
        const TKeptColumns kept = KeptColumns(broker, t.Name, columns);
        // The rows go in through the engine's fastest way in: one INSERT
        // run per row on SQLite's own connection, one COPY on PostgreSQL.
        std::unique_ptr<TRowSink> sink;
        if (!kept.Positions.empty())
            sink = MakeLiveSink(broker, t.Name, kept.Names);
        CopyRows(AZipFileName, t, *entry, columns, kept.Positions, sink.get(), progress);
        progress(100);
    }
    Report(OnProgress, QStringLiteral("Building the indexes..."), 100);
    for (const auto& index : indexes)
        broker->Execute(index.second);
    broker->CommitTransaction();
    done = true;
    // The connection starts afresh on the new tables (and upgrades them
    // when the archive came from an older model).
    if (fDatabase)
        fDatabase->Connect(fDatabase->DatabaseLocation(), true);
}

void TBackupRestoreControllerDM::RestoreIntoNewFile(const QString& AZipFileName, const TBackupManifest& aManifest,
                                                    const QString& aStaging)
{
    const QFileInfo live(static_cast<TSqliteBroker*>(fBroker)->FileName());
    const QString liveFile = live.absoluteFilePath();
    const QString folder = QDir::toNativeSeparators(live.absolutePath());
    // The new file has a name of its own beside the live one (so that the
    // rename that swaps them stays on one file system) and the live file's
    // permissions; it goes again, with anything the engine left beside it,
    // unless it replaced the live file.
    RemoveDeadRestoreFiles(liveFile);
    QTemporaryFile made(RestoreFileTemplate(liveFile));
    if (!made.open())
        throw EQLboError(QStringLiteral("Cannot write a new database in %1: %2").arg(folder, made.errorString()));
    made.close();
    const QString newFile = made.fileName();
    const TBackupWorkLock working(newFile);
    const auto removeJournals = qScopeGuard([&newFile] {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(newFile + QLatin1String(suffix));
    });
    {
        std::error_code ec;
        const auto permissions = std::filesystem::status(QFile::encodeName(liveFile).toStdString(), ec).permissions();
        if (!ec)
            std::filesystem::permissions(QFile::encodeName(newFile).toStdString(), permissions,
                                         std::filesystem::perm_options::replace, ec);
        if (ec)
            throw EQLboError(QStringLiteral("Cannot write a new database in %1: %2")
                                 .arg(folder, QString::fromStdString(ec.message())));
    }

    {
        TEntryExtractor extractor(AZipFileName, aManifest, aStaging, Limits());
        TRestoreFileBroker target(newFile);
        target.Connect();
        const auto close = qScopeGuard([&target] { target.Disconnect(); });
        sqlite3* db = LiveSqlite(&target);
        if (!db)
            throw EQLboError(QStringLiteral("Cannot write a new database in %1").arg(folder));
        TDM_DB::BuildSchema(&target);
        // The rows go into tables that keep only their keys; the other
        // indexes are made once every row is in, each in one pass.
        const auto indexes = SecondaryIndexes(&target);
        for (const auto& index : indexes)
            target.Execute(QStringLiteral("DROP INDEX %1").arg(target.QuoteIdentifier(index.first)));
        const TItemProgress progress = [this](int aPercent) { Report(OnItemProgress, QString(), aPercent); };
        try {
            for (int i = 0; i < int(aManifest.Tables.size()); ++i) {
                const TBackupTableInfo& t = aManifest.Tables[size_t(i)];
                Report(OnProgress, QStringLiteral("Restoring %1...").arg(t.Name),
                       kvProgressPercent(i + 1, qint64(aManifest.Tables.size())));
                if (OnBeforeRestoreTable)
                    OnBeforeRestoreTable(t.Name);
                extractor.WaitFor(i, [&] { progress(-1); });
                FillTable(AZipFileName, t, StagedEntry(aStaging, i), &target, db, progress);
                progress(100);
            }
        } catch (const EkvSilentAbort&) {
            throw;
        } catch (...) {
            // A damaged archive is said to be so, whichever table failed
            // first.
            if (const std::exception_ptr refused = extractor.Finish())
                std::rethrow_exception(refused);
            throw;
        }
        Report(OnProgress, QStringLiteral("Building the indexes..."), 100);
        for (const auto& index : indexes)
            target.Execute(index.second);
    }
    if (!SyncToDisk(newFile))
        throw EQLboError(QStringLiteral("Cannot write a new database in %1: %2")
                             .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));

    // The swap: the live connection closes, the new file takes the live
    // one's name, and the connection starts afresh on it (and upgrades it
    // when the archive came from an older model).
    const QString location = fDatabase->DatabaseLocation();
    fDatabase->Disconnect(true);
    // The last connection to close removes the write-ahead log: one still
    // there belongs to another connection, whose changes the live file
    // lacks yet and which would go on in a file no longer there.
    if (QFileInfo(liveFile + QStringLiteral("-wal")).size() > 0) {
        fDatabase->Connect(location, true);
        throw EQLboError(QStringLiteral("The database %1 is open elsewhere: close it there and restore again.")
                             .arg(QDir::toNativeSeparators(liveFile)));
    }
    // Journal files of the old file must not be read as the new one's.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(liveFile + QLatin1String(suffix));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(newFile).toStdString(), QFile::encodeName(liveFile).toStdString(), ec);
    if (ec) {
        fDatabase->Connect(location, true);
        throw EQLboError(QStringLiteral("Cannot replace %1: %2")
                             .arg(QDir::toNativeSeparators(liveFile), QString::fromStdString(ec.message())));
    }
    made.setAutoRemove(false);
    SyncToDisk(live.absolutePath());
    fDatabase->Connect(location, true);
}

void TBackupRestoreControllerDM::RestoreIntoFolder(const QString& AZipFileName, const QString& aFolder,
                                                   const TqlOnBackupRestoreProgressEvent& aProgress)
{
    // Checked before a database is made in the folder.
    ReadManifest(AZipFileName);
    QDir().mkpath(aFolder);
    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* database = static_cast<TDM_DB*>(holder.Get());
    database->Connect(aFolder, true);
    const auto close = qScopeGuard([database] { database->Disconnect(false); });
    TBackupRestoreControllerDM controller(database);
    controller.OnProgress = aProgress;
    controller.Restore(AZipFileName);
}
