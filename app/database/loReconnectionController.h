#pragma once

// Where the program logs in at start-up without the user choosing a
// database: the last session's database; else the previous generation's
// connection (a local one is upgraded, a server one is replaced by a
// server found on the network); else a multi-user server found on the
// network; else a new default local database. Every login it makes is
// quiet, so that a missing database is built without asking; the last
// session's folder whose database file is gone is asked about first.
//
// Questions go to the database module's host; the network scan is the
// host's DiscoverServers; the login is the session manager's unless the
// caller gives another. The controller catches nothing: a failed login
// reports its own messages and its error reaches the caller.

#include "loDBConnectionInfo.h"

#include <QString>

#include <functional>

class TkvDatabaseHost;

// A login to a database: the connection (null: the last one), quiet, with
// the welcome-wizard request, for a specific user (empty: the usual choice).
using TkvLoginProc = std::function<void(const TConnectionInfo* aConnectionInfo, bool aQuiet, bool aWelcomeWizard,
                                        const QString& ASpecificUserID)>;

// The session manager's Login: what the controller and the windows that log
// in use unless given another.
void kvSessionManagerLogin(const TConnectionInfo* aConnectionInfo, bool aQuiet, bool aWelcomeWizard,
                           const QString& ASpecificUserID);

class TReconnectionController
{
public:
    // An empty aLogin logs in through the session manager.
    explicit TReconnectionController(TkvLoginProc aLogin = {});
    TReconnectionController(const TReconnectionController&) = delete;
    TReconnectionController& operator=(const TReconnectionController&) = delete;

    void Execute();

    // Scans the network for 120 ms; the first server whose name begins with
    // "QuillaryServer2011" (in any case) becomes the connection, multi-user.
    // False, with the connection left as it was, when none answers.
    bool Quillary2011ServerExistsOnNetwork();

    const TConnectionInfo& ConnectionInfo() const { return FConnectionInfo; }

    // The prefix of the names of the servers the controller offers.
    static const QString cServerNamePrefix;
    // How long a scan waits for answers.
    static constexpr int cScanTimeoutMS = 120;

private:
    void LoginQuietly();
    void ReconnectLastSession();
    void OfferServer();
    void AskToLogin(const QString& aMessage);
    void OfferVersion2Connection();
    void CreateDefaultDatabase();
    void CreateDefaultDatabaseIfMissing();
    void ReconnectVersion2();
    void FirstStart();

    TkvDatabaseHost& Host() const;

    TConnectionInfo FConnectionInfo;
    TkvLoginProc fLogin;
};
