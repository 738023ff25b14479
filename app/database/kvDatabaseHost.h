#pragma once

// What the connection module asks of the program around it: questions and
// messages, the progress window, seeding a new database, the upgrade wizard,
// the update page, ending the program, the count of logged-in users and the
// multi-user service. The program's windows implement it (no widget here);
// every default is the safe answer for a run without windows: No, Cancel,
// nothing done, nothing deleted, and a clear error where only a success
// would do. The defaults of the multi-user part use the program's service
// (DMMuServerService) and the server discovery; without the service, the
// answer is "not connected".

#include "kvTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TkvDatabaseHost
{
public:
    TkvDatabaseHost() = default;
    virtual ~TkvDatabaseHost();
    TkvDatabaseHost(const TkvDatabaseHost&) = delete;
    TkvDatabaseHost& operator=(const TkvDatabaseHost&) = delete;

    // --- questions and messages
    // An OK/Cancel question: true for OK. Default: Cancel.
    virtual bool Confirm(const QString& aMessage);
    // A Yes/No question: true for Yes. Default: No.
    virtual bool AskYesNo(const QString& aMessage);
    // An error message. Default: written to the error log channel.
    virtual void ShowError(const QString& aMessage);

    // --- the progress window while a new database is seeded
    // Reset with a caption and shown; then hidden. Default: nothing.
    virtual void ShowProgress(const QString& aCaption);
    virtual void HideProgress();
    // One step of the progress shown. Default: nothing.
    virtual void Progress(const QString& aText, qint32 aPercent);

    // --- steps that belong to other parts of the program
    // Seeds a new database with the defaults, reporting through aProgress.
    // Default: nothing is seeded.
    virtual void LoadDefaultData(const TkvProgressCallback& aProgress);
    // The upgrade wizard on data of an older model: true when it ended with
    // OK. Default: false (the upgrade does not run and the connect fails).
    virtual bool RunUpgradeWizard(const QString& aStoredVersion);
    // Default: nothing.
    virtual void SurfToUpdatePage();
    // Asks the program to end. Default: nothing.
    virtual void TerminateApplication();
    // The users logged in to the database; nullopt lets the module count
    // the rows of Sessions itself. Default: the service's count of live
    // sessions while it is connected (on a server), else nullopt.
    virtual std::optional<qint32> ActiveSessionCount();

    // --- the multi-user service of the server
    // The two lines of the server at aServer that the station lacks (or that
    // changed), asked of the user; aWarning says why when it is not the
    // first time. False: not given. Default: false (nothing to ask with).
    virtual bool AskServerAccess(const QString& aServer, const QString& aWarning, QByteArray& aSecret,
                                 QString& aFingerprint);
    // How a connection reaches the database of the server at aHost:aPort:
    // the connection options, once the server has proved who it is.
    // Default: the station must hold the server's secret and fingerprint
    // (AskServerAccess asks for them when it does not, or when the
    // certificate changed), the database must present the certificate the
    // station pins (else EkvError, and nothing is sent); the connection is then
    // encrypted, trusts that certificate alone and allows SCRAM with channel
    // binding only.
    virtual QString ServerDatabaseOptions(const QString& aHost, quint16 aPort);
    virtual bool IsMultiUserServiceConnected();
    virtual void ConnectMultiUserService(const QString& aAddress);
    virtual void DisconnectMultiUserService();
    // The service's copy of the server's tables into a child folder; false
    // when the server did not make it (or no service is connected).
    virtual bool CopyTablesToChildFolder(const QString& aFolderName);
    // The server's copy of the previous generation's data for that
    // generation's own program, in the child folder aFolderName of its data
    // (the upgrade asks for it); false with the server's reason in aError
    // when it made none (or no service is connected).
    virtual bool RelocateV2DataFiles(const QString& aFolderName, QString& aError);
    // The names of the multi-user servers that answer a discovery broadcast
    // within the time given (the user's discovery settings).
    virtual QStringList DiscoverServers(int aTimeoutMS);
    // The backup of a server database into the backup folder. Default:
    // raises an error (no backup is made).
    virtual void BackupRemoteDatabase(const QString& aBackupFolder, bool aExcludeFileAttachments);
};
