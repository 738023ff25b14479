/*
 * Keeps small secrets under a key, trying the desktop keyring first and a private file second.
 * Read, Write and Remove go through KeyringRead, KeyringWrite and KeyringRemove, which run their
 * asynchronous jobs to an end in RunJob; whatever the keyring does not settle falls to the file
 * that FileName computes and kvWritePrivateFile replaces. The free functions below put the
 * server's access secret and its certificate fingerprint on top of that store. The access secret
 * also has an older place in the user's INI, which reading empties into the store and setting
 * clears.
 */
#include "kvSecretStore.h"

#include "kvError.h"
#include "kvRegistry.h"
#include "kvServerTls.h"
#include "kvUtils.h"
#include "kvuiDMCodeSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Runs a keyring job to its end or until the time-out; false when it did
// not answer or said there is no keyring.
bool RunJob(QKeychain::Job* aJob, int aTimeoutMS)
{
    // The callers hold the job in a unique_ptr and read its error and data after the loop, so the
    // job must not delete itself when it finishes.
    aJob->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(aJob, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(aTimeoutMS, &loop, &QEventLoop::quit);
    aJob->start();
    // A job may finish inside start(), when quit() has no running loop to stop; without this test
    // exec() would then sit out the whole time-out. User input waits meanwhile, so no click
    // re-enters the program from here.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        return false;
    // A missing entry is still an answer from a working keyring, so it counts as true. A caller
    // that needs real success must look at error() as well.
    switch (aJob->error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        return true;
    default:
        return false;
    }
}

} // namespace

TkvSecretStore::TkvSecretStore(const QString& aService)
    : fService(aService)
{
}

bool TkvSecretStore::KeyringWanted() const
{
    // The comparison is exact: "File" or an empty value still asks the keyring.
    return QCoreApplication::instance() && qEnvironmentVariable("QUILLARY_SECRET_STORE") != QLatin1String("file");
}

QString TkvSecretStore::FileFolder()
{
    return QDir(TRegistryGateway::ConfigRoot()).filePath(QStringLiteral("secrets"));
}

QString TkvSecretStore::FileName(const QString& aKey) const
{
    // The key is the program's own word, never outside input; keep it one name.
    QString name = fService + QLatin1Char('-') + aKey;
    // Path separators and dots become underscores too, so the name cannot leave the folder: key
    // "a/b" of service "Quillary" gives "Quillary-a_b". "a.b" would give the same name, so keys
    // must differ in more than such characters.
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return QDir(FileFolder()).filePath(name);
}

// False means no answer; true with aFound false means the keyring answered and has no such entry.
// aSecret is set only when aFound becomes true.
bool TkvSecretStore::KeyringRead(const QString& aKey, QByteArray& aSecret, bool& aFound)
{
    aFound = false;
    if (!KeyringWanted())
        return false;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(fService);
    job->setKey(aKey);
    // With the fallback allowed, QtKeychain may keep the secret in plain settings when it finds no
    // keyring; refusing it leaves that case to the private file.
    job->setInsecureFallback(false);
    if (!RunJob(job.get(), KeyringTimeoutMS))
        return false;
    if (job->error() == QKeychain::NoError) {
        aSecret = job->binaryData();
        aFound = true;
    }
    return true;
}

bool TkvSecretStore::KeyringWrite(const QString& aKey, const QByteArray& aSecret)
{
    if (!KeyringWanted())
        return false;
    auto job = std::make_unique<QKeychain::WritePasswordJob>(fService);
    job->setKey(aKey);
    job->setInsecureFallback(false);
    job->setBinaryData(aSecret);
    // RunJob alone is not enough here, as it also returns true for EntryNotFound; Write deletes
    // the file copy on the strength of this result.
    return RunJob(job.get(), KeyringTimeoutMS) && job->error() == QKeychain::NoError;
}

bool TkvSecretStore::KeyringRemove(const QString& aKey)
{
    if (!KeyringWanted())
        return false;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(fService);
    job->setKey(aKey);
    job->setInsecureFallback(false);
    return RunJob(job.get(), KeyringTimeoutMS);
}

// The file is consulted even when the keyring answered without an entry, so a secret written while
// no keyring was there is still found. LastPlace stays None when nothing is found or the file
// cannot be opened.
QByteArray TkvSecretStore::Read(const QString& aKey)
{
    QByteArray secret;
    bool found = false;
    fLastPlace = TPlace::None;
    if (KeyringRead(aKey, secret, found) && found) {
        fLastPlace = TPlace::Keyring;
        return secret;
    }
    // Qt reports the owner's rights a second time as the current user's, so the mask below lets
    // both pass. A file of mode 0644 has read bits for group and others left over and is set back
    // to 0600 before it is opened.
    QFile file(FileName(aKey));
    if (!file.exists())
        return QByteArray();
    // Whoever else could read it shall not any longer.
    if (file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser))
        file.setPermissions(kOwnerOnly);
    // An existing file that will not open raises an error instead of returning empty, which
    // callers would take for "no secret kept".
    if (!file.open(QIODevice::ReadOnly))
        throw EkvError(QStringLiteral("Cannot read the secret file %1: %2").arg(file.fileName(), file.errorString()));
    fLastPlace = TPlace::File;
    return file.readAll();
}

void TkvSecretStore::Write(const QString& aKey, const QByteArray& aSecret)
{
    if (KeyringWrite(aKey, aSecret)) {
        fLastPlace = TPlace::Keyring;
        // The file goes only after the keyring has accepted the secret; the other way round, a
        // failed keyring write could leave no copy at all.
        QFile::remove(FileName(aKey));
        return;
    }
    kvWritePrivateFile(FileName(aKey), aSecret);
    fLastPlace = TPlace::File;
}

void TkvSecretStore::Remove(const QString& aKey)
{
    KeyringRemove(aKey);
    QFile::remove(FileName(aKey));
}

// Writes a temporary file beside the target and renames it over the target, so a failure on the
// way leaves the previous content in place.
void kvWritePrivateFile(const QString& aFileName, const QByteArray& aBytes)
{
    const QFileInfo info(aFileName);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (!QDir().mkpath(folder.path()))
            throw EkvError(QStringLiteral("Cannot create the folder %1").arg(folder.path()));
        // Only a folder created here gets mode 0700, and only the last one of the path; an
        // existing folder keeps its rights.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The same folder means the same file system, which rename needs: "x" is written as ".x.new"
    // first.
    const QString temporary = folder.filePath(QStringLiteral(".%1.new").arg(info.fileName()));
    // A leftover of an interrupted run would make the NewOnly open below fail.
    QFile::remove(temporary);
    QFile file(temporary);
    // Created owner-only: the secret is never readable by others, not even
    // for a moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        throw EkvError(QStringLiteral("Cannot write %1: %2").arg(temporary, file.errorString()));
    // The flush hands buffered bytes to the system now, so that a full disk shows up before the
    // old file is replaced.
    const bool written = file.write(aBytes) == aBytes.size() && file.flush();
    file.close();
    // ::rename replaces an existing target in one step, whereas QFile::rename refuses one. After a
    // failed write it is not even tried.
    if (!written || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(aFileName).constData()) != 0) {
        QFile::remove(temporary);
        throw EkvError(QStringLiteral("Cannot write %1").arg(aFileName));
    }
}

namespace {

const QString kSecretKey = QStringLiteral("ServerAccessSecret");
const QString kFingerprintKey = QStringLiteral("ServerCertificateFingerprint");
const QString kConnectionSection = QStringLiteral("Connection");
const QString kOldPasswordValue = QStringLiteral("ServerPassword");

} // namespace

QByteArray kvServerAccessSecret()
{
    TkvSecretStore store;
    QByteArray secret = store.Read(kSecretKey);
    if (!secret.isEmpty())
        return secret;
    // An earlier version kept it enciphered in the INI: move it.
    TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr;
    if (!reg)
        return secret;
    const QString cipher = reg->ReadString(kConnectionSection, kOldPasswordValue, QString());
    if (cipher.isEmpty())
        return secret;
    // When deciphering fails, the INI value stays where it is and the caller gets an empty secret;
    // the error message carries neither the cipher nor the secret.
    try {
        secret = kvDecryptString(cipher.toUtf8());
    } catch (const std::exception& e) {
        CSErrors.SendError(QStringLiteral("The server password of the user's settings cannot be read"));
        return QByteArray();
    }
    // Store first, delete second: if Write raises, the INI still holds the secret and the next
    // call tries the move again.
    store.Write(kSecretKey, secret);
    reg->DeleteKey(kConnectionSection, kOldPasswordValue);
    return secret;
}

void kvSetServerAccessSecret(const QByteArray& aSecret)
{
    TkvSecretStore store;
    if (aSecret.isEmpty())
        store.Remove(kSecretKey);
    else
        store.Write(kSecretKey, aSecret);
    // Without this, clearing the secret would not last: the next kvServerAccessSecret would find
    // the store empty and bring the old INI value back.
    if (TkvRegIniFile* reg = RegGate ? RegGate->RegCU() : nullptr)
        reg->DeleteKey(kConnectionSection, kOldPasswordValue);
}

QString kvServerFingerprint()
{
    // Normalizing again on reading turns a damaged entry into an empty pin, which
    // kvCheckPinnedCertificate refuses.
    return kvNormalizedFingerprint(QString::fromLatin1(TkvSecretStore().Read(kFingerprintKey)));
}

void kvSetServerFingerprint(const QString& aFingerprint)
{
    TkvSecretStore store;
    if (aFingerprint.trimmed().isEmpty()) {
        store.Remove(kFingerprintKey);
        return;
    }
    // Checked before anything is stored, so a mistyped fingerprint raises an error and leaves the
    // former pin untouched. Blank input has already been taken as a wish to remove it.
    const QString fingerprint = kvNormalizedFingerprint(aFingerprint);
    if (fingerprint.isEmpty())
        throw EkvError(QStringLiteral("\"%1\" is not a SHA-256 fingerprint (64 hexadecimal digits).").arg(aFingerprint));
    store.Write(kFingerprintKey, fingerprint.toLatin1());
}
