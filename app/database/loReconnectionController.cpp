/*
 * Chooses the database to log in to at start-up from the registry, a network scan and the user's
 * answers. Execute takes one of three branches, all working on the one FConnectionInfo: a registry
 * load, a scan hit or CreateDefaultDatabase fills it, and LoginQuietly then passes it to the login
 * procedure. The connection must therefore be complete before LoginQuietly is called. Some
 * refusals end the run without a login, and the caller sees only a normal return.
 */
#include "loReconnectionController.h"

#include "kvDBIntf.h"
#include "kvDatabaseFileCheck.h"
#include "kvDM_DB.h"
#include "kvDatabaseHost.h"
#include "kvSessions.h"
#include "qlboErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <utility>

// What the start-up does to this computer, for a log or a terminal (a
// start without a display answers its questions unseen).
Q_LOGGING_CATEGORY(lcStartUp, "quillary.startup")

const QString TReconnectionController::cServerNamePrefix = QStringLiteral("QuillaryServer2011");

void kvSessionManagerLogin(const TConnectionInfo* aConnectionInfo, bool aQuiet, bool aWelcomeWizard,
                           const QString& ASpecificUserID)
{
    SessionManager()->Login(aConnectionInfo, aQuiet, aWelcomeWizard, ASpecificUserID);
}

// The emptiness test comes before the move, so fLogin always ends up callable; calling an empty
// std::function would throw std::bad_function_call.
TReconnectionController::TReconnectionController(TkvLoginProc aLogin)
    : fLogin(aLogin ? std::move(aLogin) : TkvLoginProc(kvSessionManagerLogin))
{
}

TkvDatabaseHost& TReconnectionController::Host() const
{
    // The module is looked up at each call and not kept, so the controller can be built before the
    // module exists. It must be there by the first scan or question.
    if (!DM_DB)
        throw EQLboError(QStringLiteral("There is no database connection module."));
    return DM_DB->Host();
}

bool TReconnectionController::Quillary2011ServerExistsOnNetwork()
{
    for (const QString& name : Host().DiscoverServers(cScanTimeoutMS)) {
        // A name shorter than the prefix comes back whole from left() and fails the comparison.
        // With the 18-character prefix, "quillaryserver2011-A" is cut to "quillaryserver2011" and
        // matches.
        if (name.left(cServerNamePrefix.size()).compare(cServerNamePrefix, Qt::CaseInsensitive) == 0) {
            // A hit overwrites what the registry loaded, so a text that names the old path has to
            // be built before the scan.
            FConnectionInfo.SetPathToDatabase(name);
            FConnectionInfo.SetConnectionMode(cmMultiUser);
            return true;
        }
    }
    return false;
}

void TReconnectionController::Execute()
{
    if (FConnectionInfo.LoadLastSessionFromRegistry())
        ReconnectLastSession();
    else if (FConnectionInfo.LoadVersion2ConnectionInfoFromRegistry())
        ReconnectVersion2();
    else
        FirstStart();
}

void TReconnectionController::LoginQuietly()
{
    fLogin(&FConnectionInfo, true, false, QString());
}

void TReconnectionController::ReconnectLastSession()
{
    // A reconnection builds no database by itself: where the last session's
    // folder is there but its database file is gone, the user is asked,
    // the folder named (nobody chose it now), and a No leaves the folder as
    // it was.
    const QFileInfo folder(FConnectionInfo.PathToDatabase());
    // The tests run left to right with the question last, so it appears only for a local folder
    // that exists and whose file check gives None. A server path, a missing folder or a file of
    // another kind goes straight to the login.
    if (!FConnectionInfo.IsRemotePath() && folder.isDir()
        && kvCheckDatabaseFile(QDir(folder.filePath()).filePath(TDM_DB::DatabaseFileName()),
                               TDM_DB::HoldsDatabaseTables)
                   .Kind
               == TkvDatabaseFileKind::None
        && !Host().Confirm(QStringLiteral("The folder %1, which Quillary connected to last time, no longer holds its "
                                          "database file %2.  Click OK to create a new database in this folder or "
                                          "Cancel if you believe this to be an error.")
                               .arg(QDir::toNativeSeparators(folder.absoluteFilePath()), TDM_DB::DatabaseFileName())))
        return;
    LoginQuietly();
}

void TReconnectionController::ReconnectVersion2()
{
    if (FConnectionInfo.IsRemotePath())
        OfferServer();
    else
        OfferVersion2Connection();
}

void TReconnectionController::OfferVersion2Connection()
{
    const QString question =
        QStringLiteral("Your local version 2 database is located at: \r\n\r\n%1.\r\n\r\nPlease click OK to connect to "
                       "that database and upgrade it,\r\nor click CANCEL to start fresh with an empty Quillary 2011 "
                       "database in a different location.")
            .arg(FConnectionInfo.PathToDatabase());
    // The scan here only picks the branch, because OfferServer scans again. If the server no
    // longer answers by then, OfferServer turns to the default database, and only if its folder is
    // missing.
    if (Host().Confirm(question))
        LoginQuietly();
    else if (Quillary2011ServerExistsOnNetwork())
        OfferServer();
    else
        CreateDefaultDatabase();
}

void TReconnectionController::OfferServer()
{
    if (Quillary2011ServerExistsOnNetwork())
        AskToLogin(QStringLiteral("An Quillary 2011 Multi-User Server was found running on your network at IP address "
                                  "%1.\r\n\r\nWould you like to connect to it now?")
                       .arg(FConnectionInfo.ServerIP()));
    else
        CreateDefaultDatabaseIfMissing();
}

void TReconnectionController::AskToLogin(const QString& aMessage)
{
    // A No ends the start-up here with no login and no new database, unlike Cancel in FirstStart,
    // which goes on to the local default.
    if (Host().AskYesNo(aMessage))
        LoginQuietly();
}

void TReconnectionController::FirstStart()
{
    if (!Quillary2011ServerExistsOnNetwork()) {
        CreateDefaultDatabaseIfMissing();
        return;
    }
    const QString question =
        QStringLiteral("An Quillary 2011 Multi-User Server was found at the machine with the IP address %1.\r\n\r\nPress "
                       "OK to connect to this Multi-User Server,\r\nor press CANCEL to create a new database on this "
                       "computer.")
            .arg(FConnectionInfo.ServerIP());
    if (Host().Confirm(question))
        LoginQuietly();
    else
        CreateDefaultDatabaseIfMissing();
}

void TReconnectionController::CreateDefaultDatabaseIfMissing()
{
    if (!kvgDatabase)
        throw EQLboError(QStringLiteral("There is no database connection module."));
    // When the default folder is already there, this returns without a question or a login.
    if (!kvgDatabase->DefaultLocalDBFolderExists())
        CreateDefaultDatabase();
}

void TReconnectionController::CreateDefaultDatabase()
{
    if (!Host().Confirm(QStringLiteral("Quillary will now create your default database on this computer.")))
        return;
    const QString folder = TDM_DB::DefaultLocalDBFolder();
    qCInfo(lcStartUp, "creating the default database in %s",
           qUtf8Printable(QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()))));
    // mkpath also makes missing parent folders and succeeds when the folder exists. It runs before
    // the connection is changed, so a failure leaves FConnectionInfo as it was.
    if (!QDir().mkpath(folder))
        throw EQLboError(QStringLiteral("Failed to create folder ") + folder);
    // Path and mode are both set because a scan whose server the user refused has left that
    // server's name and cmMultiUser behind.
    FConnectionInfo.SetPathToDatabase(folder);
    FConnectionInfo.SetConnectionMode(cmSingleUser);
    LoginQuietly();
}
