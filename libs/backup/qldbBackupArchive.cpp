/*
 * Writes and reads backups as zip archives that hold a JSON manifest and one SQLite entry for each
 * table. On the way out, Pack compresses each entry into a small zip of its own, and
 * WriteBackupArchive joins the compressed bytes with the manifest from BackupManifestJson. On the
 * way in, ReadBackupManifest checks the entry names and the manifest, whose table list then drives
 * the extraction into a staging folder, either in the caller's thread or in that of
 * TEntryExtractor. Failures are thrown, but Pack and the extractor's thread keep theirs for others
 * to collect.
 */
#include "qldbBackupArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <botan/hash.h>

#include <array>
#include <chrono>
#include <cmath>

namespace {

const QString kFormat = QStringLiteral("quillary-backup");
// ManifestHead accepts this number alone, so raising it shuts out the backups written before.
constexpr int kFormatVersion = 1;
const QString kManifestEntry = QStringLiteral("manifest.json");

} // namespace

// An empty whole counts as finished, which also avoids a division by zero. A part of 1 in 8 is
// 12.5 and gives 12, 3 in 8 is 37.5 and gives 38. A part larger than the whole gives more than
// 100.
int kvProgressPercent(qint64 aPart, qint64 aWhole)
{
    if (aWhole <= 0)
        return 100;
    // The default rounding mode: halves to even.
    return int(std::nearbyint(double(aPart) * 100.0 / double(aWhole)));
}

// No slash, dot or quote fits the pattern, so a name can go into an entry's path as it stands.
bool IsBackupTableName(const QString& aName)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(aName).hasMatch();
}

// ManifestTables demands exactly this form, so changing it makes existing backups unreadable.
QString BackupEntryName(const QString& aTable)
{
    return QStringLiteral("tables/%1.sqlite").arg(aTable);
}

// Never returns, so the checks that call it need no return of their own, and the code after them
// can rely on what they tested.
[[noreturn]] void NotABackup(const QString& aFile, const QString& aWhy)
{
    throw EkvBackupArchiveError(
        QStringLiteral("%1 is not a valid Quillary Backup File (%2).").arg(QDir::toNativeSeparators(aFile), aWhy));
}

// Reads the file in blocks of 64 KiB, so memory use does not grow with its size. The digest comes
// as lower-case hex and is compared as text with the manifest's.
QString Sha256OfFile(const QString& aFile)
{
    QFile f(aFile);
    if (!f.open(QIODevice::ReadOnly))
        throw EkvBackupError(QStringLiteral("Cannot read %1: %2").arg(aFile, f.errorString()));
    const std::unique_ptr<Botan::HashFunction> hash = Botan::HashFunction::create_or_throw("SHA-256");
    // A buffer that stays in the processor's cache, on the stack: a large
    // one on the heap came as fresh pages from the system for every file.
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const qint64 n = f.read(buffer.data(), qint64(buffer.size()));
        // A failed read gives a negative count and the end of the file gives 0. Taken as one, a
        // read error would yield the digest of half a file.
        if (n < 0)
            throw EkvBackupError(QStringLiteral("Cannot read %1: %2").arg(aFile, f.errorString()));
        if (n == 0)
            break;
        hash->update(reinterpret_cast<const uint8_t*>(buffer.data()), size_t(n));
    }
    uint8_t digest[32];
    hash->final(digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

QString ZipError(zip_t* aZip)
{
    return QString::fromLocal8Bit(zip_strerror(aZip));
}

// For a failed zip_open, which leaves a code but no archive to ask. The text is copied before
// zip_error_fini frees the memory it may lie in.
QString ZipErrorText(int aCode)
{
    zip_error_t error;
    zip_error_init_with_code(&error, aCode);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Runs as a job on a worker, so failures end up as text in Error instead of leaving as exceptions.
// Success leaves the digest of the uncompressed file in Sha256 and the small zip, opened again for
// reading, in Zip.
void TPackedEntry::Pack()
{
    try {
        Sha256 = Sha256OfFile(File);
        const QByteArray zipFile = QFile::encodeName(File + QStringLiteral(".zip"));
        int error = 0;
        TZipPtr out(zip_open(zipFile.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
        if (!out)
            throw EkvBackupError(QStringLiteral("Cannot write %1.zip: %2").arg(File, ZipErrorText(error)));
        // Nothing is read yet: libzip takes the bytes during zip_close, so the file has to stay
        // until then. The length -1 means up to its end.
        zip_source_t* source = zip_source_file(out.get(), QFile::encodeName(File).constData(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(out.get(), "entry", source, 0) : -1;
        // A missing source also ends here, with -1. The archive owns a source only once
        // zip_file_add has succeeded; until then it is freed here.
        if (index < 0) {
            zip_source_free(source);
            throw EkvBackupError(ZipError(out.get()));
        }
        // Level 1 is the fastest deflate, chosen for speed over size.
        zip_set_file_compression(out.get(), zip_uint64_t(index), Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, Store ? 0 : 1);
        if (zip_close(out.get()) != 0)
            throw EkvBackupError(ZipError(out.get()));
        // A successful zip_close has freed the handle, so out must let go of it. After a failure
        // the handle is still valid, which is why ZipError could use it above.
        out.release();
        Zip = zip_open(zipFile.constData(), ZIP_RDONLY, &error);
        if (!Zip)
            throw EkvBackupError(QStringLiteral("Cannot read %1.zip: %2").arg(File, ZipErrorText(error)));
    } catch (const EkvError& e) {
        Error = e.Message();
    } catch (const std::exception& e) {
        Error = QString::fromLocal8Bit(e.what());
    }
}
TPackedEntry::~TPackedEntry()
{
    // The archive was opened for reading only, so there are no changes to lose by discarding it.
    if (Zip)
        zip_discard(Zip);
}

namespace {

// The archive's entries by name, each checked: a plain relative name, no
// link, none twice.
QHash<QString, zip_uint64_t> CheckedEntries(zip_t* aZip, const QString& aFile)
{
    const zip_int64_t count = zip_get_num_entries(aZip, 0);
    if (count <= 0 || count > TBackupArchiveLimits::MaxEntries)
        NotABackup(aFile, QStringLiteral("%1 entries").arg(count));
    QHash<QString, zip_uint64_t> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw flag gives the name's bytes as they are stored, without a conversion that could
        // hide a character from the checks.
        const char* raw = zip_get_name(aZip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            NotABackup(aFile, ZipError(aZip));
        const QByteArray name(raw);
        // Only visible ASCII passes. Bytes above 127 fail one of the two bounds whether char is
        // signed or not. Backslash and colon are refused because Windows reads them as a separator
        // and a drive mark.
        bool plain = !name.isEmpty();
        for (const char ch : name)
            plain = plain && ch > 32 && ch < 127 && ch != '\\' && ch != ':';
        // Two dots are refused anywhere, so "a..b" fails as well as "../a". The message shows the
        // name percent-encoded, which keeps control characters out of it.
        if (!plain || name.startsWith('/') || name.contains(".."))
            NotABackup(aFile, QStringLiteral("an entry has the name \"%1\"").arg(QString::fromLatin1(name.toPercentEncoding("/."))));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits hold the file mode, and the mask 0170000
        // leaves its type. A link of mode 0120777 gives 0120000, a plain file of mode 0100644
        // gives 0100000.
        if (zip_file_get_external_attributes(aZip, zip_uint64_t(i), 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000)
            NotABackup(aFile, QStringLiteral("the entry %1 is a link").arg(QString::fromLatin1(name)));
        // The hash would keep the later of two equal names, while a look-up by name in the archive
        // could find the other.
        if (entries.contains(QString::fromLatin1(name)))
            NotABackup(aFile, QStringLiteral("the entry %1 comes twice").arg(QString::fromLatin1(name)));
        entries.insert(QString::fromLatin1(name), zip_uint64_t(i));
    }
    return entries;
}

// The manifest's bytes, within their limit.
QByteArray ManifestBytes(zip_t* aZip, const QString& aFile, zip_uint64_t aIndex)
{
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size is tested before the buffer is allocated from it.
    if (zip_stat_index(aZip, aIndex, 0, &st) != 0 || st.size > zip_uint64_t(TBackupArchiveLimits::MaxManifestBytes))
        NotABackup(aFile, QStringLiteral("the manifest is too large"));
    zip_file_t* f = zip_fopen_index(aZip, aIndex, 0);
    if (!f)
        NotABackup(aFile, ZipError(aZip));
    QByteArray bytes;
    bytes.resize(qsizetype(st.size));
    const zip_int64_t n = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    if (n != zip_int64_t(st.size))
        NotABackup(aFile, QStringLiteral("the manifest cannot be read"));
    return bytes;
}

// The manifest's own fields: its format and the model it comes from.
TBackupManifest ManifestHead(const QJsonObject& aManifest, const QString& aFile, double aNewestModel)
{
    TBackupManifest m;
    m.Format = aManifest.value(QStringLiteral("format")).toString();
    m.FormatVersion = aManifest.value(QStringLiteral("format_version")).toInt();
    m.ModelVersion = aManifest.value(QStringLiteral("model_version")).toDouble();
    m.Engine = aManifest.value(QStringLiteral("engine")).toString();
    m.CreatedUtc = aManifest.value(QStringLiteral("created_utc")).toString();
    // A missing field reads as empty text or 0, so a manifest without these two is refused here as
    // well.
    if (m.Format != kFormat || m.FormatVersion != kFormatVersion)
        NotABackup(aFile, QStringLiteral("unknown format"));
    // Text or nothing is no version 0: the archive says nothing of its model.
    if (!aManifest.value(QStringLiteral("model_version")).isDouble() || !(m.ModelVersion >= 0))
        NotABackup(aFile, QStringLiteral("the model version is not a number"));
    // The small margin lets pass a version that differs only by the rounding of a double: against
    // 2.5, 2.5000000001 passes and 2.51 does not.
    if (m.ModelVersion > aNewestModel + 1e-9)
        throw EkvBackupArchiveError(QStringLiteral("The backup %1 was made by a newer version of Quillary (model %2); "
                                                   "this version cannot restore it.")
                                        .arg(QDir::toNativeSeparators(aFile))
                                        .arg(m.ModelVersion));
    return m;
}

// The manifest's tables, each with its entry in the archive, none twice;
// every entry but the manifest belongs to one, and the shop's two tables
// of its own are there.
std::vector<TBackupTableInfo> ManifestTables(const QJsonArray& aTables, const QString& aFile,
                                             const QHash<QString, zip_uint64_t>& aEntries)
{
    std::vector<TBackupTableInfo> tables;
    QSet<QString> seen;
    for (const QJsonValue v : aTables) {
        const QJsonObject t = v.toObject();
        TBackupTableInfo info;
        info.Name = t.value(QStringLiteral("name")).toString();
        info.Entry = t.value(QStringLiteral("entry")).toString();
        // A missing count, or one that is not a number, becomes -1 and fails the range test below.
        const double rows = t.value(QStringLiteral("rows")).toDouble(-1);
        info.Sha256 = t.value(QStringLiteral("sha256")).toString();
        info.ContentSha256 = t.value(QStringLiteral("content_sha256")).toString();
        // The entry must be the one that belongs to the table's name, so no table can point at
        // another's. Names are compared in lower case, so "Orders" and "orders" count as the same
        // table twice.
        if (!IsBackupTableName(info.Name) || info.Entry != BackupEntryName(info.Name)
            || !aEntries.contains(info.Entry) || seen.contains(info.Name.toLower()))
            NotABackup(aFile, QStringLiteral("the manifest names a table wrongly"));
        // Up to 1e12 a double holds whole numbers exactly, so the conversion loses nothing; 12.5
        // differs from its floor and is refused.
        if (!(rows >= 0 && rows <= 1e12) || rows != std::floor(rows))
            NotABackup(aFile, QStringLiteral("the table %1 says it holds %2 rows").arg(info.Name).arg(rows));
        info.Rows = qint64(rows);
        seen.insert(info.Name.toLower());
        tables.push_back(info);
    }
    // Each table accepted above stands for a different entry, so comparing counts is enough: 3
    // tables and the manifest need exactly 4 entries.
    if (int(tables.size()) + 1 != aEntries.size())
        NotABackup(aFile, QStringLiteral("entries the manifest does not name"));
    for (const char* required : {"shopinfo", "systemsettings"})
        if (!seen.contains(QString::fromLatin1(required)))
            NotABackup(aFile, QStringLiteral("no table %1").arg(QString::fromLatin1(required)));
    return tables;
}

} // namespace

// Checks the names before it opens the manifest, and the manifest's head before its tables, so a
// backup from a newer model is reported as such and not as one with wrong tables. The tables'
// checksums are compared only on extraction.
TBackupManifest ReadBackupManifest(const QString& aFile, double aNewestModel)
{
    int error = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks on opening; an archive that fails
    // them is reported as no zip archive too.
    TZipPtr zip(zip_open(QFile::encodeName(aFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip)
        NotABackup(aFile, QStringLiteral("not a zip archive"));
    const QHash<QString, zip_uint64_t> entries = CheckedEntries(zip.get(), aFile);
    if (!entries.contains(kManifestEntry))
        NotABackup(aFile, QStringLiteral("no manifest"));
    QJsonParseError parseError;
    const QJsonDocument doc =
        QJsonDocument::fromJson(ManifestBytes(zip.get(), aFile, entries.value(kManifestEntry)), &parseError);
    // A text that does not parse gives a null document, so this covers broken JSON as well as a
    // top level that is no object.
    if (!doc.isObject())
        NotABackup(aFile, QStringLiteral("the manifest is not readable"));
    TBackupManifest m = ManifestHead(doc.object(), aFile, aNewestModel);
    m.Tables = ManifestTables(doc.object().value(QStringLiteral("tables")).toArray(), aFile, entries);
    return m;
}

// The keys must match those that ManifestHead and ManifestTables read. The creation time is the
// moment of this call; the reader takes it over without checking it.
QByteArray BackupManifestJson(const std::vector<TBackupTableInfo>& aTables, double aModelVersion,
                              const QString& aEngine)
{
    QJsonArray tables;
    for (const TBackupTableInfo& b : aTables) {
        QJsonObject t;
        t[QStringLiteral("name")] = b.Name;
        t[QStringLiteral("entry")] = b.Entry;
        t[QStringLiteral("rows")] = b.Rows;
        t[QStringLiteral("sha256")] = b.Sha256;
        t[QStringLiteral("content_sha256")] = b.ContentSha256;
        tables.append(t);
    }
    QJsonObject manifest;
    manifest[QStringLiteral("format")] = kFormat;
    manifest[QStringLiteral("format_version")] = kFormatVersion;
    manifest[QStringLiteral("model_version")] = aModelVersion;
    manifest[QStringLiteral("engine")] = aEngine;
    manifest[QStringLiteral("created_utc")] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    manifest[QStringLiteral("tables")] = tables;
    return QJsonDocument(manifest).toJson();
}

// Writes to aFile but names aTarget in its messages. The calls before zip_close only describe the
// archive; the copying, the progress and most failures come during zip_close.
void WriteBackupArchive(const QString& aFile, const QString& aTarget, const QByteArray& aManifest,
                        const std::vector<std::pair<QString, const TPackedEntry*>>& aEntries,
                        const std::function<bool(int aPercent)>& aProgress)
{
    int error = 0;
    TZipPtr zip(zip_open(QFile::encodeName(aFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!zip)
        throw EkvBackupError(QStringLiteral("Cannot write the backup %1: %2").arg(aTarget, ZipErrorText(error)));
    const auto failed = [&] {
        return EkvBackupError(QStringLiteral("Cannot write the backup %1: %2").arg(aTarget, ZipError(zip.get())));
    };
    const auto add = [&](const QString& aName, zip_source_t* aSource) {
        if (!aSource)
            throw failed();
        const zip_int64_t index = zip_file_add(zip.get(), aName.toUtf8().constData(), aSource, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(aSource);
            throw failed();
        }
        return zip_uint64_t(index);
    };
    // The last argument 0 leaves the buffer with the caller: libzip does not copy it, so aManifest
    // must live until zip_close.
    const zip_uint64_t manifest =
        add(kManifestEntry, zip_source_buffer(zip.get(), aManifest.constData(), zip_uint64_t(aManifest.size()), 0));
    zip_set_file_compression(zip.get(), manifest, ZIP_CM_DEFLATE, 1);
    // Each entry's compressed bytes as its packing left them.
    for (const auto& [name, entry] : aEntries) {
        // Index 0 is the single entry that Pack wrote. The small zip is read during zip_close, so
        // it must stay open until then; an entry whose Pack failed has none to offer.
        const zip_uint64_t index = add(name, zip_source_zip(zip.get(), entry->Zip, 0, 0, 0, -1));
        // The default method of libzip is deflate, which would compress a stored entry after all.
        if (entry->Store)
            zip_set_file_compression(zip.get(), index, ZIP_CM_STORE, 0);
    }
    // The progress callback of libzip cannot return an answer, so a refusal from aProgress is kept
    // here for the cancel callback to pass on. Both run during zip_close, while this variable
    // still lives.
    struct TState
    {
        const std::function<bool(int)>* Progress;
        bool Cancelled = false;
    } state{&aProgress};
    zip_register_progress_callback_with_state(
        zip.get(), 0.01,
        [](zip_t*, double aShare, void* aState) {
            auto* s = static_cast<TState*>(aState);
            if (*s->Progress && !(*s->Progress)(int(std::nearbyint(aShare * 100))))
                s->Cancelled = true;
        },
        nullptr, &state);
    zip_register_cancel_callback_with_state(
        zip.get(), [](zip_t*, void* aState) { return static_cast<TState*>(aState)->Cancelled ? 1 : 0; }, nullptr,
        &state);
    // A cancelled zip_close fails like a broken one; the flag tells the user's wish from an error.
    if (zip_close(zip.get()) != 0) {
        if (state.Cancelled)
            throw EkvSilentAbort();
        throw failed();
    }
    // Released before the throw below, because the closed handle must not be freed a second time.
    zip.release();
    // A refusal at the last progress call can come too late to stop zip_close, and still counts as
    // a cancel.
    if (state.Cancelled)
        throw EkvSilentAbort();
}

// Files are named by the table's place in the manifest, index 2 giving "2.sqlite", so no name from
// the archive reaches the file system.
QString StagedEntry(const QString& aStaging, int aIndex)
{
    return QDir(aStaging).filePath(QString::number(aIndex) + QStringLiteral(".sqlite"));
}

// Unpacks one entry and holds it to its declared size. aProgress may be empty; when it returns
// false, EkvSilentAbort ends the work. A throw leaves what was written so far in aTarget.
void ExtractEntry(zip_t* aZip, const QString& aArchive, zip_uint64_t aIndex, const QString& aTarget,
                  const TBackupArchiveLimits& aLimits, const std::function<bool(int)>& aProgress)
{
    zip_stat_t st;
    zip_stat_init(&st);
    // Without both sizes marked valid the limits below would be tested against meaningless
    // numbers.
    if (zip_stat_index(aZip, aIndex, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
        NotABackup(aArchive, QStringLiteral("an entry cannot be read"));
    const auto size = qint64(st.size);
    // A size too large for qint64 turns negative and is refused. The ratio applies only above 1
    // MiB, as small entries may well shrink strongly. If the limit were 200, an entry of 100 MiB
    // would need at least half a MiB of compressed bytes.
    if (size < 0 || size > aLimits.MaxEntryBytes
        || (size > 1024 * 1024 && qint64(st.comp_size) * aLimits.MaxCompressionRatio < size))
        NotABackup(aArchive, QStringLiteral("the entry %1 is too large").arg(QString::fromUtf8(st.name)));
    zip_file_t* entry = zip_fopen_index(aZip, aIndex, 0);
    if (!entry)
        NotABackup(aArchive, ZipError(aZip));
    const auto close = qScopeGuard([entry] { zip_fclose(entry); });
    QFile out(aTarget);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EkvBackupError(QStringLiteral("Cannot write %1: %2").arg(aTarget, out.errorString()));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    int lastPercent = -1;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            NotABackup(aArchive, QString::fromLocal8Bit(zip_file_strerror(entry)));
        if (n == 0)
            break;
        total += n;
        // Tested before the write, so the target never receives more than the declared size.
        if (total > size)
            NotABackup(aArchive, QStringLiteral("the entry %1 is larger than it says").arg(QString::fromUtf8(st.name)));
        if (out.write(buffer.constData(), n) != n)
            throw EkvBackupError(QStringLiteral("Cannot write %1: %2").arg(aTarget, out.errorString()));
        const int percent = kvProgressPercent(total, size);
        // Reports only a changed percentage: the 1600 blocks of a 100 MiB entry make at most 101
        // calls. Starting from -1 lets 0 percent be reported too.
        if (percent != lastPercent && aProgress) {
            lastPercent = percent;
            if (!aProgress(percent))
                throw EkvSilentAbort();
        }
    }
    if (total != size)
        NotABackup(aArchive, QStringLiteral("the entry %1 is cut short").arg(QString::fromUtf8(st.name)));
}

// Works in the caller's thread and stops at the first failure. aTable is told the index before
// each table, and the percentages of aProgress start again with each one.
void ExtractAllEntries(const QString& aArchive, const TBackupManifest& aManifest, const QString& aStaging,
                       const TBackupArchiveLimits& aLimits, const std::function<void(int aIndex)>& aTable,
                       const std::function<bool(int)>& aProgress)
{
    int error = 0;
    TZipPtr zip(zip_open(QFile::encodeName(aArchive).constData(), ZIP_RDONLY, &error));
    if (!zip)
        NotABackup(aArchive, QStringLiteral("not a zip archive"));
    for (int i = 0; i < int(aManifest.Tables.size()); ++i) {
        const TBackupTableInfo& t = aManifest.Tables[size_t(i)];
        aTable(i);
        const zip_int64_t index = zip_name_locate(zip.get(), t.Entry.toUtf8().constData(), 0);
        if (index < 0)
            NotABackup(aArchive, QStringLiteral("no entry %1").arg(t.Entry));
        const QString file = StagedEntry(aStaging, i);
        ExtractEntry(zip.get(), aArchive, zip_uint64_t(index), file, aLimits, aProgress);
        // Hashes the staged file and not the bytes in memory, so a write that went wrong shows up
        // as well.
        if (Sha256OfFile(file) != t.Sha256)
            throw EkvBackupArchiveError(QStringLiteral("The backup %1 is damaged: the table %2 does not match its "
                                                       "checksum.")
                                            .arg(QDir::toNativeSeparators(aArchive), t.Name));
    }
}

TEntryExtractor::TEntryExtractor(const QString& aArchive, const TBackupManifest& aManifest, const QString& aStaging,
                                 const TBackupArchiveLimits& aLimits)
    : fArchive(aArchive), fManifest(aManifest), fStaging(aStaging), fLimits(aLimits)
{
    // Started in the body, when the fields that Run uses have been initialised.
    fThread = std::thread([this] { Run(); });
}

TEntryExtractor::~TEntryExtractor()
{
    // Run sees the flag before the next table or, within one, at the next change of percentage.
    // The join waits for that, since destroying a std::thread that is still joinable ends the
    // program.
    fStop = true;
    fThread.join();
}

// Blocks until the table's file is staged and checked, and calls aWhile in the caller's thread
// each time 100 ms pass without news.
void TEntryExtractor::WaitFor(int aIndex, const std::function<void()>& aWhile)
{
    std::unique_lock<std::mutex> lock(fLock);
    while (fDone <= aIndex && !fFinished) {
        if (fChanged.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout) {
            // Released around aWhile, so that Run can record its progress meanwhile.
            lock.unlock();
            aWhile();
            lock.lock();
        }
    }
    // Tested before the error, so tables finished before a failure stay usable: with five done and
    // the sixth broken, WaitFor(4) returns and WaitFor(5) rethrows.
    if (fDone > aIndex)
        return;
    if (fError)
        std::rethrow_exception(fError);
    // The thread ended without an error and without this table: it was stopped between tables, or
    // the index lies beyond the manifest.
    throw EkvSilentAbort();
}
// Waits for the remaining tables, as it does not set fStop. The error is returned and not thrown,
// null meaning there was none.
std::exception_ptr TEntryExtractor::Finish()
{
    std::unique_lock<std::mutex> lock(fLock);
    fChanged.wait(lock, [this] { return fFinished; });
    return fError;
}

// Does the work of ExtractAllEntries in the extractor's thread, with an archive handle of its own.
void TEntryExtractor::Run()
{
    std::exception_ptr error;
    try {
        int zipError = 0;
        TZipPtr zip(zip_open(QFile::encodeName(fArchive).constData(), ZIP_RDONLY, &zipError));
        if (!zip)
            NotABackup(fArchive, QStringLiteral("not a zip archive"));
        for (int i = 0; i < int(fManifest.Tables.size()) && !fStop; ++i) {
            const TBackupTableInfo& t = fManifest.Tables[size_t(i)];
            const zip_int64_t index = zip_name_locate(zip.get(), t.Entry.toUtf8().constData(), 0);
            if (index < 0)
                NotABackup(fArchive, QStringLiteral("no entry %1").arg(t.Entry));
            const QString file = StagedEntry(fStaging, i);
            ExtractEntry(zip.get(), fArchive, zip_uint64_t(index), file, fLimits,
                         [this](int) { return !fStop; });
            if (Sha256OfFile(file) != t.Sha256)
                throw EkvBackupArchiveError(QStringLiteral("The backup %1 is damaged: the table %2 does not match "
                                                           "its checksum.")
                                                .arg(QDir::toNativeSeparators(fArchive), t.Name));
            // Locked only for the count, after the checksum has matched, so WaitFor never releases
            // a table that is unchecked. fDone is a number of tables, hence i + 1.
            const std::lock_guard<std::mutex> lock(fLock);
            fDone = i + 1;
            fChanged.notify_all();
        }
    } catch (...) {
        // An exception that left the thread's function would end the program, so it is carried
        // over to WaitFor and Finish.
        error = std::current_exception();
    }
    // Both fields change under one lock, so whoever sees fFinished also sees the error that
    // belongs to it.
    const std::lock_guard<std::mutex> lock(fLock);
    fError = error;
    fFinished = true;
    fChanged.notify_all();
}
