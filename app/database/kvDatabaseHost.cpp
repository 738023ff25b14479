/*
 * Gives the base behaviour that a windowed program overrides piece by piece: questions are
 * declined, progress and seeding do nothing, and errors go to CSErrors. The multi-user methods
 * share one global, DMMuServerService, and those that need an answer from it test
 * IsMultiUserServiceConnected first. That test and AskServerAccess are virtual, so overriding
 * either one also changes the methods here that call it.
 */
#include "kvDatabaseHost.h"

#include "kvDMMuServerService.h"
#include "kvServerAccess.h"
#include "kvSecretStore.h"
#include "kvServerTls.h"
#include "kvServerDiscovery.h"
#include "kvuiDMCodeSite.h"
#include "qlboErrors.h"

#include <QDir>

TkvDatabaseHost::~TkvDatabaseHost() = default;

bool TkvDatabaseHost::Confirm(const QString&)
{
    return false;
}

bool TkvDatabaseHost::AskYesNo(const QString&)
{
    return false;
}

void TkvDatabaseHost::ShowError(const QString& aMessage)
{
    CSErrors.SendError(aMessage);
}

void TkvDatabaseHost::ShowProgress(const QString&)
{
}

void TkvDatabaseHost::HideProgress()
{
}

void TkvDatabaseHost::Progress(const QString&, qint32)
{
}

void TkvDatabaseHost::LoadDefaultData(const TkvProgressCallback&)
{
}

bool TkvDatabaseHost::RunUpgradeWizard(const QString&)
{
    return false;
}

void TkvDatabaseHost::SurfToUpdatePage()
{
}

void TkvDatabaseHost::TerminateApplication()
{
}

std::optional<qint32> TkvDatabaseHost::ActiveSessionCount()
{
    // Asked anew on every call, so the count turns to nullopt as soon as the service disconnects.
    if (IsMultiUserServiceConnected())
        return DMMuServerService->Service()->GetSessionCount();
    return std::nullopt;
}

bool TkvDatabaseHost::IsMultiUserServiceConnected()
{
    // The pointer is tested before it is used, since it may be null; a true result is what lets
    // callers dereference it without a test of their own.
    return DMMuServerService && DMMuServerService->Connected();
}

void TkvDatabaseHost::ConnectMultiUserService(const QString& aAddress)
{
    if (DMMuServerService)
        DMMuServerService->Connect(aAddress);
}

bool TkvDatabaseHost::AskServerAccess(const QString&, const QString&, QByteArray&, QString&)
{
    return false;
}

QString TkvDatabaseHost::ServerDatabaseOptions(const QString& aHost, quint16 aPort)
{
    // The station holds the server's two lines (the user is asked for them
    // when it does not, or when the certificate changed).
    kvEnsureServerAccess(aHost, aPort, [this, &aHost](const QString& aWarning, QByteArray& aSecret,
                                                      QString& aFingerprint) {
        return AskServerAccess(aHost, aWarning, aSecret, aFingerprint);
    });
    // Must follow kvEnsureServerAccess, which may have just changed the fingerprint that
    // kvServerFingerprint() returns here.
    const QSslCertificate certificate = kvFetchDatabaseCertificate(aHost, aPort, kvServerFingerprint());
    // The driver takes the trusted certificate from a file.
    const QString file = QDir(TkvSecretStore::FileFolder())
                             .filePath(QStringLiteral("server-%1.pem")
                                           .arg(kvCertificateFingerprint(certificate).remove(QLatin1Char(':'))));
    // The name comes from the fingerprint without its colons, which Windows does not allow in file
    // names: "AB:CD" gives server-ABCD.pem. Another certificate thus gets another file. It is
    // written before the options that name it are returned.
    kvWritePrivateFile(file, certificate.toPem());
    return kvPinnedDatabaseOptions(file);
}

void TkvDatabaseHost::DisconnectMultiUserService()
{
    if (DMMuServerService)
        DMMuServerService->Disconnect();
}

bool TkvDatabaseHost::CopyTablesToChildFolder(const QString& aFolderName)
{
    QByteArray newFolder;
    // The && keeps the service from being called while disconnected; newFolder only receives its
    // output and is dropped.
    return IsMultiUserServiceConnected()
        && DMMuServerService->Service()->CopyTablesToChildFolder(aFolderName.toUtf8(), newFolder);
}

bool TkvDatabaseHost::RelocateV2DataFiles(const QString& aFolderName, QString& aError)
{
    if (!IsMultiUserServiceConnected()) {
        aError = QStringLiteral("Could not connect to remote service.");
        return false;
    }
    QByteArray reason;
    try {
        // The reason is read only when the call returns false; on success aError stays as the
        // caller passed it.
        if (DMMuServerService->Service()->RelocateV2DataFilesAndUpdateRegistry(aFolderName.toUtf8(), reason))
            return true;
        aError = QString::fromUtf8(reason);
    } catch (const EkvError& e) {
        aError = e.Message();
    }
    // Covers a refusal or an exception that came without text, so that false never leaves aError
    // empty.
    if (aError.isEmpty())
        aError = QStringLiteral("The multi-user server did not keep a copy of your Quillary 2 data files.");
    return false;
}

QStringList TkvDatabaseHost::DiscoverServers(int aTimeoutMS)
{
    return GetServerNames(aTimeoutMS);
}

void TkvDatabaseHost::BackupRemoteDatabase(const QString&, bool)
{
    // With no return value, an exception is the only way to keep the caller from taking the backup
    // as made.
    throw EQLboError(QStringLiteral("The database on the server cannot be backed up from here."));
}
