#pragma once

// Both engines for every test of the connection module: a fresh data folder
// (SQLite) or a fresh database on the throwaway PostgreSQL server reached
// through a server path, with the credentials in the user's settings.

#include "EngineTestSupport.h"
#include "kvDM_DB.h"
#include "kvSessions.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <string>

#include <functional>
#include <map>
#include <memory>

// A host whose answers a test scripts; what is not scripted gets the safe
// default, and the multi-user part answers as a plain PostgreSQL server does:
// no service, no server found on the network.
class TScriptedDatabaseHost : public TkvDatabaseHost
{
public:
    std::function<bool(const QString& aMessage)> OnConfirm;
    std::function<bool(const QString& aMessage)> OnAskYesNo;
    std::function<void(const QString& aMessage)> OnShowError;
    std::function<void(const QString& aCaption)> OnShowProgress;
    std::function<void()> OnHideProgress;
    std::function<void(const TkvProgressCallback& aProgress)> OnLoadDefaultData;
    std::function<bool(const QString& aStoredVersion)> OnRunUpgradeWizard;
    std::function<void()> OnSurfToUpdatePage;
    std::function<void()> OnTerminateApplication;
    std::function<bool()> OnIsMultiUserServiceConnected;
    std::function<void(const QString& aAddress)> OnConnectMultiUserService;
    std::function<void()> OnDisconnectMultiUserService;
    std::function<bool(const QString& aFolderName)> OnCopyTablesToChildFolder;
    std::function<QStringList(int aTimeoutMS)> OnDiscoverServers;

    bool Confirm(const QString& aMessage) override;
    bool AskYesNo(const QString& aMessage) override;
    void ShowError(const QString& aMessage) override;
    void ShowProgress(const QString& aCaption) override;
    void HideProgress() override;
    void LoadDefaultData(const TkvProgressCallback& aProgress) override;
    bool RunUpgradeWizard(const QString& aStoredVersion) override;
    void SurfToUpdatePage() override;
    void TerminateApplication() override;
    std::optional<qint32> ActiveSessionCount() override;
    bool IsMultiUserServiceConnected() override;
    void ConnectMultiUserService(const QString& aAddress) override;
    void DisconnectMultiUserService() override;
    // The test's cluster is PostgreSQL alone on loopback, without TLS.
    QString ServerDatabaseOptions(const QString&, quint16) override { return QString(); }
    bool CopyTablesToChildFolder(const QString& aFolderName) override;
    QStringList DiscoverServers(int aTimeoutMS) override;
};

// Gives the module a scripted host and returns it (owned by the module).
TScriptedDatabaseHost* ScriptHost(TDM_DB* aDB);

class DatabaseTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    bool IsPostgres() const { return GetParam() == TTestEngine::PostgreSQL; }
    // The data folder or server path of this test's database.
    const QString& Path() const { return fPath; }
    TDM_DB* DB() const { return fDB; }
    // The module's host, scripted by the test.
    TScriptedDatabaseHost* Host() const { return fHost; }
    // The scratch database itself (a broker on it before the module
    // connects).
    const TScratchDatabase& Scratch() const { return fDatabase; }
    // Runs SQL on the open database.
    QVariant Scalar(const QString& aSql, const QVariantList& aParams = {});

private:
    TDM_DB* fDB = nullptr;
    TScriptedDatabaseHost* fHost = nullptr;
    QString fPath;
    TScratchDatabase fDatabase;
};

// Closes the database module a test made the program's (kvgDatabase), which
// frees it, and forgets it in aDB; nothing when aDB is null.
void CloseDatabaseModule(TDM_DB*& aDB);

// Every file of a folder (links and broken links as such) with the bytes
// it reads, to tell that a folder stayed as it was.
std::map<QString, QByteArray> FolderBytes(const QString& aFolder);

// --- a list whose names repeat

// The unique name index of the cover letters.
QString CoverLettersNameIndex();
// Drops that index and writes two cover letters named "Thanks", as data
// from before the index (or rows written by hand) hold them.
void RepeatCoverLetterNames(TBroker* aBroker);
// Whether aShown is the one message of a build that left that index out.
::testing::AssertionResult ToldOfTheCoverLettersIndexLeftOut(const QStringList& aShown);
// Runs the health check's duplicate-name repair on the default broker (the
// cover letters read again first) and says whether it renamed the second
// "Thanks", built the index and left the list readable.
::testing::AssertionResult RepairBuildsTheCoverLettersIndex();

// An object's values as XML, as a merge carries them: without the moment of
// its last store (the shop stamps its own, so that the other stations'
// lists see the change) and without the Ids of its parts (a change copies
// the copy's parts into the shop's object as parts of its own).
std::string MergedValues(const TObjectRef<TPersistentObject>& aObject);

// A connection, not opened yet, to the shop's database of a multi-user
// server whose database listens on aPort of 127.0.0.1, as another station
// of the shop makes one (the shop's role with the access secret).
QSqlDatabase AddStationConnection(const QString& aName, quint16 aPort, const QByteArray& aSecret);

// --- logged-in tests

// Forgets what earlier logins left in the user's settings (the last
// connection, the recent connections and the last user's name), so that a
// test logs in as on a station that never has.
void ForgetEarlierLogins();

// Logs in quietly, as the program's start-up does, to the database at aPath
// (a data folder or a server path): aUserID, or the built-in administrator
// when empty, in aMode.
void LoginQuietly(const QString& aPath, const QString& aUserID = QString(), TConnectionMode aMode = cmAuto);

// Stores a new user of aLevel (named "User 1", "User 2"... in the order of
// the program's logins) in the database at aPath, opening it first when it
// is not open, and logs in quietly as that user on a station alone. Returns
// the user; the session is open unless the test failed.
TObjectRef<TQLboUser> LoginAs(TkvUserPermissionLevel aLevel, const QString& aPath);

// The start of a test that works logged in: earlier logins forgotten, aHost
// answering for the session manager, a quiet login to aPath as the
// administrator, and the cached lists marked to be read again (they may
// still hold an earlier test's database). Returns whether the session is
// open.
[[nodiscard]] bool StartQuietSession(const QString& aPath,
                                     std::unique_ptr<TkvSessionHost> aHost = std::make_unique<TkvSessionHost>());
