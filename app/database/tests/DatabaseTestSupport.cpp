/*
 * Gives each database test its own scratch database with a database module on it, and holds the
 * helpers that tests share. SetUp makes the module and publishes it in the program's globals but
 * does not connect it; a test connects or logs in itself, and TearDown takes everything down in
 * reverse. The login helpers work through the global session manager and the user's settings, so
 * what they leave can reach a later test. The scripted host passes the module's calls to callbacks
 * that a test sets, with a fallback where none is set.
 */
#include "DatabaseTestSupport.h"

#include "Broker.h"
#include "NewObject.h"
#include "PersistentXML.h"
#include "kvDirectSql.h"
#include "kvDuplicateIndexValueRepairTool.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

void DatabaseTest::SetUp()
{
    CREATE_SCRATCH_DATABASE_OR_SKIP(fDatabase, GetParam(), QStringLiteral("qldb"));
    if (IsPostgres()) {
        const auto& c = fDatabase.Connection();
        // The server path carries only host and port, so the user, the database name and the
        // password have to be in the settings and the secret store before the module connects.
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), c.User);
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"), fDatabase.DatabaseName());
        kvSetServerAccessSecret(c.Password.toUtf8());
        // The host localhost and port 5433 give "shop-server@localhost:5433".
        fPath = QStringLiteral("shop-server@%1:%2").arg(c.Host).arg(c.Port);
    } else {
        fPath = fDatabase.Folder();
    }
    fDB = new TDM_DB;
    // The test's server is PostgreSQL alone, without the multi-user service.
    fHost = ScriptHost(fDB);
    // kvgDatabase holds the reference that keeps the module alive, and fDB is a plain pointer
    // beside it. LoginAs reaches the module through DM_DB, so all three must name the same one.
    kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
    DM_DB = fDB;
}

void DatabaseTest::TearDown()
{
    // The module goes before the database is dropped, since PostgreSQL by default refuses to drop
    // a database that still has connections. It takes its host with it, so fHost must be cleared
    // too.
    CloseDatabaseModule(fDB);
    fHost = nullptr;
    fDatabase.Drop();
}

void CloseDatabaseModule(TDM_DB*& aDB)
{
    // Google Test runs TearDown even when SetUp was skipped, and then no module was made.
    if (!aDB)
        return;
    aDB->Disconnect(false);
    kvgDatabase = nullptr; // frees the module
    aDB = nullptr;
}

// Looks at the folder itself and not at its subfolders. The map is ordered by name, so two results
// can be compared directly.
std::map<QString, QByteArray> FolderBytes(const QString& aFolder)
{
    std::map<QString, QByteArray> bytes;
    const QDir folder(aFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(folder.filePath(name));
        // A file that can't be opened, such as a broken link, keeps an entry, so its coming or
        // going still shows.
        bytes[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    return bytes;
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. That
// converts to 0 with toInt(), so a test that must tell the two apart has to check isValid().
QVariant DatabaseTest::Scalar(const QString& aSql, const QVariantList& aParams)
{
    QSqlQuery q = fDB->Broker()->Execute(aSql, aParams);
    return q.next() ? q.value(0) : QVariant();
}

QString CoverLettersNameIndex()
{
    return QStringLiteral("UQ_CoverLetters_UniqueListName");
}

void RepeatCoverLetterNames(TBroker* aBroker)
{
    // The index goes first, or the second "Thanks" would be refused. The Ids differ, so the rows
    // don't clash on them. DROP INDEX has no IF EXISTS, so the index must be there.
    kvExecuteDirectSql(aBroker,
                       QStringLiteral("DROP INDEX %1;\n"
                                      "INSERT INTO CoverLetters (Class, Id, UpdateCount, UniqueListName, ListID) "
                                      "VALUES ('TQLboCoverLetter', 'T1', 1, 'Thanks', 'CoverLetters');\n"
                                      "INSERT INTO CoverLetters (Class, Id, UpdateCount, UniqueListName, ListID) "
                                      "VALUES ('TQLboCoverLetter', 'T2', 1, 'Thanks', 'CoverLetters')")
                           .arg(CoverLettersNameIndex()));
}

::testing::AssertionResult ToldOfTheCoverLettersIndexLeftOut(const QStringList& aShown)
{
    // Compares only the start and the end of the message; the duplicate values named between them
    // are free. A second message of whatever kind makes the check fail.
    const bool told = aShown.size() == 1
        && aShown.front().startsWith(QStringLiteral("The unique index %1 of the table CoverLetters could not be built, "
                                                    "because the table holds duplicate values: ")
                                         .arg(CoverLettersNameIndex()))
        && aShown.front().endsWith(QStringLiteral("The Health Check's \"Duplicate Index Value Repair Tool\" renames "
                                                  "the duplicate names and builds the index."));
    return told ? ::testing::AssertionSuccess()
                : ::testing::AssertionFailure() << "shown: " << aShown.join(QStringLiteral("\n--\n")).toStdString();
}

::testing::AssertionResult RepairBuildsTheCoverLettersIndex()
{
    TkvCachedList* letters = kvgListRegistry->FindList(QStringLiteral("CoverLetters"));
    if (!letters)
        return ::testing::AssertionFailure() << "no list of cover letters";
    letters->Clear();
    QStringList log;
    TkvDuplicateIndexValueRepairTool().Repair([&](const QString& aMessage) { log << aMessage; });
    // The log alone is not enough: the index must also be among the database's own. Case is
    // ignored because PostgreSQL folds unquoted names to lower case.
    const bool repaired = log.contains(QStringLiteral("Renamed Thanks to Thanks 2"))
        && log.contains(QStringLiteral("Create index %1 on CoverLetters: done.").arg(CoverLettersNameIndex()))
        && TBroker::Default()->IndexNames(QStringLiteral("CoverLetters")).contains(CoverLettersNameIndex(),
                                                                                   Qt::CaseInsensitive)
        && letters->ErrorLoadingList() == leNone;
    if (repaired)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the repair's log: " << log.join(QLatin1Char('\n')).toStdString();
}

std::string MergedValues(const TObjectRef<TPersistentObject>& aObject)
{
    static const QRegularExpression stamp(QStringLiteral("<ModifiedDateTime>[^<]*</ModifiedDateTime>"));
    // Matches an Id only right after the opening tag of one of these two classes, and the
    // replacement keeps that tag. "<TQLboHardNumbers><Id>7</Id>" becomes "<TQLboHardNumbers>",
    // while Ids of other classes still count in the comparison.
    static const QRegularExpression partId(QStringLiteral("<(TQLboLineItem|TQLboHardNumbers)><Id>[^<]*</Id>"));
    return TPersistentXML::ObjectToXML(aObject.Get())
        .remove(stamp)
        .replace(partId, QStringLiteral("<\\1>"))
        .toStdString();
}

// aName must not be in use, because addDatabase replaces a connection of the same name. Qt wants
// the connection used in the thread that made it, and removed by name only once its copies and
// queries are gone.
QSqlDatabase AddStationConnection(const QString& aName, quint16 aPort, const QByteArray& aSecret)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), aName);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(aPort);
    db.setUserName(QStringLiteral("quillary"));
    db.setPassword(QString::fromUtf8(aSecret));
    db.setDatabaseName(QStringLiteral("quillary"));
    return db;
}

void ForgetEarlierLogins()
{
    // The "Connection" section is not among these, so the server user and database that SetUp
    // wrote there survive.
    for (const char* section : {"ConnectionInfo", "Recent DB Connections", "Users"})
        RegGate->RegCU()->EraseSection(QString::fromLatin1(section));
}

// Reports no result, so the caller must ask the session manager whether the login succeeded.
void LoginQuietly(const QString& aPath, const QString& aUserID, TConnectionMode aMode)
{
    TConnectionInfo info;
    info.SetPathToDatabase(aPath);
    info.SetConnectionMode(aMode);
    SessionManager()->Login(&info, true, false, aUserID);
}

TObjectRef<TQLboUser> LoginAs(TkvUserPermissionLevel aLevel, const QString& aPath)
{
    // Counts across the whole test program, so no two calls give the same user name.
    static int made = 0;
    if (!DM_DB->IsConnected())
        DM_DB->Connect(aPath, true);
    auto user = NewObject<TQLboUser>("TQLboUser");
    user->SetUniqueListName(QStringLiteral("User %1").arg(++made));
    user->Permission()->SetPermissionLevel(aLevel);
    // Stored before the login, which names the user by Id and so needs the row in the database.
    user->Store();
    LoginQuietly(aPath, user->Id(), cmSingleUser);
    // An ASSERT macro can't be used here, since it returns without a value; after a failure the
    // user is still returned.
    EXPECT_TRUE(SessionManager()->IsLoggedIn()) << "as a user of level " << aLevel;
    return user;
}

bool StartQuietSession(const QString& aPath, std::unique_ptr<TkvSessionHost> aHost)
{
    ForgetEarlierLogins();
    // Set before the login, so that this host is already in place for what the login asks.
    SessionManager()->SetHost(std::move(aHost));
    LoginQuietly(aPath);
    if (!SessionManager()->IsLoggedIn())
        return false;
    kvgListRegistry->MarkAllListsForRefreshment();
    return true;
}

TScriptedDatabaseHost* ScriptHost(TDM_DB* aDB)
{
    auto host = std::make_unique<TScriptedDatabaseHost>();
    // Taken before the move, which leaves the unique_ptr empty. It stays valid only as long as the
    // module keeps this host.
    TScriptedDatabaseHost* scripted = host.get();
    aDB->SetHost(std::move(host));
    return scripted;
}

bool TScriptedDatabaseHost::Confirm(const QString& aMessage)
{
    // Without a callback the base class answers, as it does for AskYesNo, ShowError and
    // RunUpgradeWizard.
    return OnConfirm ? OnConfirm(aMessage) : TkvDatabaseHost::Confirm(aMessage);
}

bool TScriptedDatabaseHost::AskYesNo(const QString& aMessage)
{
    return OnAskYesNo ? OnAskYesNo(aMessage) : TkvDatabaseHost::AskYesNo(aMessage);
}

void TScriptedDatabaseHost::ShowError(const QString& aMessage)
{
    OnShowError ? OnShowError(aMessage) : TkvDatabaseHost::ShowError(aMessage);
}

void TScriptedDatabaseHost::ShowProgress(const QString& aCaption)
{
    // Unlike Confirm, this has no fallback to the base class: unscripted progress is dropped.
    if (OnShowProgress)
        OnShowProgress(aCaption);
}

void TScriptedDatabaseHost::HideProgress()
{
    if (OnHideProgress)
        OnHideProgress();
}

void TScriptedDatabaseHost::LoadDefaultData(const TkvProgressCallback& aProgress)
{
    if (OnLoadDefaultData)
        OnLoadDefaultData(aProgress);
}

bool TScriptedDatabaseHost::RunUpgradeWizard(const QString& aStoredVersion)
{
    return OnRunUpgradeWizard ? OnRunUpgradeWizard(aStoredVersion) : TkvDatabaseHost::RunUpgradeWizard(aStoredVersion);
}

void TScriptedDatabaseHost::SurfToUpdatePage()
{
    if (OnSurfToUpdatePage)
        OnSurfToUpdatePage();
}

void TScriptedDatabaseHost::TerminateApplication()
{
    // Unscripted, this returns to the caller and the test program runs on, so code after the call
    // is still reached.
    if (OnTerminateApplication)
        OnTerminateApplication();
}

std::optional<qint32> TScriptedDatabaseHost::ActiveSessionCount()
{
    // Has no callback: a test can't script a session count through this host.
    return std::nullopt;
}

bool TScriptedDatabaseHost::IsMultiUserServiceConnected()
{
    // The callback is tested first because calling an empty std::function throws. The answer is
    // independent of ConnectMultiUserService, so a test that scripts the connecting must script
    // this state as well.
    return OnIsMultiUserServiceConnected && OnIsMultiUserServiceConnected();
}

void TScriptedDatabaseHost::ConnectMultiUserService(const QString& aAddress)
{
    if (OnConnectMultiUserService)
        OnConnectMultiUserService(aAddress);
}

void TScriptedDatabaseHost::DisconnectMultiUserService()
{
    if (OnDisconnectMultiUserService)
        OnDisconnectMultiUserService();
}

bool TScriptedDatabaseHost::CopyTablesToChildFolder(const QString& aFolderName)
{
    return OnCopyTablesToChildFolder && OnCopyTablesToChildFolder(aFolderName);
}

QStringList TScriptedDatabaseHost::DiscoverServers(int aTimeoutMS)
{
    return OnDiscoverServers ? OnDiscoverServers(aTimeoutMS) : QStringList();
}
