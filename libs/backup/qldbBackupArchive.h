#pragma once

// The archive of a backup: a zip file holding "manifest.json" and one entry
// "tables/<Table>.sqlite" per table of the database (see qldbBackupEntry.h
// for what an entry holds).
//
// The manifest names the format, the model version, the engine, the time
// (UTC) and, per table, its entry, its row count, the SHA-256 of the entry's
// bytes and the SHA-256 of its rows in a canonical order (the same rows give
// the same content checksum whichever engine they came from).
//
// Reading checks an archive before anything is restored from it: the names
// of its entries (plain, relative, no links, none twice), the manifest's
// size and fields, and each entry's size, compression and checksum as it
// comes out.

#include "kvError.h"

#include <QString>

#include <zip.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <atomic>
#include <vector>

// A backup archive that cannot be restored; the database was not touched.
class EkvBackupArchiveError : public EkvError
{
public:
    using EkvError::EkvError;
};

// A backup or restore that cannot write or read its own files.
class EkvBackupError : public EkvError
{
public:
    using EkvError::EkvError;
};

struct TBackupTableInfo
{
    QString Name;
    QString Entry;
    qint64 Rows = 0;
    QString Sha256;
    QString ContentSha256;
};

struct TBackupManifest
{
    QString Format;
    int FormatVersion = 0;
    double ModelVersion = 0;
    QString Engine;
    QString CreatedUtc;
    std::vector<TBackupTableInfo> Tables;
};

// Round(aPart / aWhole × 100), halves to even.
int kvProgressPercent(qint64 aPart, qint64 aWhole);

// Limits an archive must keep.
struct TBackupArchiveLimits
{
    static constexpr int MaxEntries = 4096;
    static constexpr qint64 MaxManifestBytes = 16 * 1024 * 1024;
    // The largest table entry, and the most an entry above 1 MiB may grow
    // when it is unpacked (uncompressed to compressed size).
    qint64 MaxEntryBytes = qint64(64) * 1024 * 1024 * 1024;
    qint64 MaxCompressionRatio = 1000;
};

// Names an archive may carry: plain SQL identifiers.
bool IsBackupTableName(const QString& aName);
// The name of a table's entry.
QString BackupEntryName(const QString& aTable);
// Raises the archive error that says aFile is no backup, and why.
[[noreturn]] void NotABackup(const QString& aFile, const QString& aWhy);
// The SHA-256 of a file's bytes, in hexadecimal.
QString Sha256OfFile(const QString& aFile);

// What a libzip error code says (the code zip_open gives back).
QString ZipErrorText(int aCode);

// The manifest of an archive, checked (entries, names, sizes, a model no
// newer than aNewestModel); raises EkvBackupArchiveError.
TBackupManifest ReadBackupManifest(const QString& aFile, double aNewestModel);
// The manifest of a new archive.
QByteArray BackupManifestJson(const std::vector<TBackupTableInfo>& aTables, double aModelVersion,
                              const QString& aEngine);

struct TZipCloser
{
    void operator()(zip_t* z) const
    {
        if (z)
            zip_discard(z);
    }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

QString ZipError(zip_t* aZip);

// A table entry compressed on its own, while the next table is read: a
// one-entry zip beside it, whose compressed bytes the archive takes over
// as they are, and the SHA-256 of the entry's bytes.
struct TPackedEntry
{
    QString File;
    bool Store = false;
    QString Sha256;
    QString Error;
    zip_t* Zip = nullptr;

    void Pack();
    ~TPackedEntry();
};

// Writes the archive aFile (aTarget in messages) from the manifest and the
// packed entries, one per table in the manifest's order. aProgress is told
// the share written, and false from it cancels (EkvSilentAbort).
void WriteBackupArchive(const QString& aFile, const QString& aTarget, const QByteArray& aManifest,
                        const std::vector<std::pair<QString, const TPackedEntry*>>& aEntries,
                        const std::function<bool(int aPercent)>& aProgress);

// An entry of the archive, extracted into a restore's staging folder.
QString StagedEntry(const QString& aStaging, int aIndex);

// Copies an entry into a file, never more than the stat said and the caps
// allow; raises when the entry holds more or less. aProgress is told the
// share copied, and false from it cancels (EkvSilentAbort).
void ExtractEntry(zip_t* aZip, const QString& aArchive, zip_uint64_t aIndex, const QString& aTarget,
                  const TBackupArchiveLimits& aLimits, const std::function<bool(int)>& aProgress);

// Every entry of a checked manifest out into aStaging and checked against
// its SHA-256; aProgress as for ExtractEntry, aTable before each table.
void ExtractAllEntries(const QString& aArchive, const TBackupManifest& aManifest, const QString& aStaging,
                       const TBackupArchiveLimits& aLimits, const std::function<void(int aIndex)>& aTable,
                       const std::function<bool(int)>& aProgress);

// Takes the entries of an archive out into a staging folder and checks each
// against its SHA-256, one after the other on a thread of its own, so that
// a table can go in while the next entries come out.
class TEntryExtractor
{
public:
    TEntryExtractor(const QString& aArchive, const TBackupManifest& aManifest, const QString& aStaging,
                    const TBackupArchiveLimits& aLimits);
    ~TEntryExtractor();
    TEntryExtractor(const TEntryExtractor&) = delete;
    TEntryExtractor& operator=(const TEntryExtractor&) = delete;

    // Waits until the entry of table aIndex is out and checked, calling
    // aWhile every tenth of a second meanwhile; raises what refused the
    // archive at that entry or before it.
    void WaitFor(int aIndex, const std::function<void()>& aWhile);
    // Waits for every entry; what refused the archive, or null.
    std::exception_ptr Finish();

private:
    void Run();

    const QString fArchive;
    const TBackupManifest& fManifest;
    const QString fStaging;
    const TBackupArchiveLimits fLimits;
    std::atomic<bool> fStop{false};
    std::mutex fLock;
    std::condition_variable fChanged;
    int fDone = 0;
    bool fFinished = false;
    std::exception_ptr fError;
    std::thread fThread;
};
