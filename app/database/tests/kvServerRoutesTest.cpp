// The routes that take another way when the database is a multi-user
// server's: each runs through a throwaway quillary-server as the program
// runs it (its database module, its session manager and the server's
// service), and ends as the same route ends on one machine's embedded
// database.
#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "OldLayoutFixture.h"
#include "PostgresBroker.h"
#include "QuillaryTest.h"
#include "SqliteBroker.h"
#include "TestServer.h"
#include "kvDMMuServerService.h"
#include "kvError.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "loDBEvolver.h"
#include "qlboUserSession.h"
#include "qldbBackupRestoreController.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <iostream>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every table of an archive but those named, with its row count and the
// checksum of its rows.
std::map<QString, QString> TableSums(const QString& aArchive, const QStringList& aLeftOut = {})
{
    std::map<QString, QString> sums;
    for (const TBackupTableInfo& t : TBackupRestoreControllerDM::ReadManifest(aArchive).Tables)
        if (!aLeftOut.contains(t.Name, Qt::CaseInsensitive))
            sums[t.Name.toLower()] = QStringLiteral("%1 rows, %2").arg(t.Rows).arg(t.ContentSha256);
    return sums;
}

qint64 RowsOf(const QString& aArchive, const QString& aTable)
{
    for (const TBackupTableInfo& t : TBackupRestoreControllerDM::ReadManifest(aArchive).Tables)
        if (t.Name.compare(aTable, Qt::CaseInsensitive) == 0)
            return t.Rows;
    return -1;
}

// A blob, amounts to the ten-thousandth, and texts with apostrophes, a line
// break and letters beyond ASCII: what an archive must carry exactly.
void StoreShopRows(TBroker* aBroker)
{
    const std::pair<const char*, std::vector<std::pair<const char*, QVariant>>> rows[] = {
        {"TQLboCustomer",
         {{"UniqueListName", QStringLiteral("O'Neil & Søn")}, {"ListID", QStringLiteral("Customers")}}},
        {"TQLboFileAttachment",
         {{"FileName", QStringLiteral("proof.png")},
          {"Attachment", QByteArray::fromHex("89504e470d0a1a0a00ff7f80")},
          {"FileSize", 12}}},
        {"TQLboPOLineItem",
         {{"Each", QVariant::fromValue(Currency::Parse(QStringLiteral("12.3456")))},
          {"Total", QVariant::fromValue(Currency::Parse(QStringLiteral("-37.0368")))},
          {"Quantity", 3},
          {"Description", QStringLiteral("vinyl\nlaminate")}}},
    };
    for (const auto& [className, values] : rows) {
        TObjectRef<TPersistentObject> o = TPersistentObject::Create(QString::fromLatin1(className));
        o->SetBroker(aBroker);
        for (const auto& [name, value] : values)
            o->SetValue(QString::fromLatin1(name), value);
        o->Store();
    }
}

void StoreCustomer(const QString& aName)
{
    TObjectRef<TPersistentObject> c = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    c->SetValue(QStringLiteral("UniqueListName"), aName);
    c->SetValue(QStringLiteral("ListID"), QStringLiteral("Customers"));
    c->Store();
}

int CustomersNamed(TBroker* aBroker, const QString& aName)
{
    QSqlQuery q = aBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE UniqueListName=?"), {aName});
    return q.next() ? q.value(0).toInt() : -1;
}

class ServerRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
            GTEST_SKIP() << "PostgreSQL 15 is not installed";
        QString error;
        ASSERT_TRUE(fServer.Start(error)) << error.toStdString();
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), QStringLiteral("quillary"));
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"), QStringLiteral("quillary"));
        kvSetServerAccessSecret(fServer.Secret());
        kvSetServerFingerprint(fServer.Fingerprint());
        fFolder = QuillaryTest::NewTempFolder();
        NewStation(std::make_unique<TkvDatabaseHost>());
    }
    void TearDown() override
    {
        if (HasFailure() && fServer.Running())
            std::cerr << fServer.Report().toStdString() << std::endl;
        TSessionManager::ReleaseInstance();
        if (fDB) {
            fDB->Disconnect(false);
            kvgDatabase = nullptr;
            fDB = nullptr;
        }
        ForgetEarlierLogins();
    }

    // The program's database module, answered by aHost (whose multi-user
    // part is the program's own service unless it says otherwise).
    void NewStation(std::unique_ptr<TkvDatabaseHost> aHost)
    {
        TSessionManager::ReleaseInstance();
        if (fDB) {
            fDB->Disconnect(false);
            kvgDatabase = nullptr;
        }
        fDB = new TDM_DB;
        fDB->SetHost(std::move(aHost));
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
    }
    // Logs in as the program's start-up does, as the built-in administrator
    // of a station that has not logged in before.
    void LogIn(const QString& aPath)
    {
        ForgetEarlierLogins();
        LoginQuietly(aPath);
        ASSERT_TRUE(SessionManager()->IsLoggedIn()) << aPath.toStdString();
    }
    QString File(const QString& aName) const { return QDir(fFolder).filePath(aName); }
    // A new, empty data folder.
    QString LocalFolder(const QString& aName) const
    {
        const QString folder = File(aName);
        QDir().mkpath(folder);
        return folder;
    }
    // The backup the program's commands make of the open database.
    void Backup(const QString& aArchive, bool aExcludeFileAttachments = false, bool aThroughServer = true)
    {
        TBackupRestoreControllerDM controller(fDB);
        controller.UseServerArchives = aThroughServer;
        // Several pieces each way.
        controller.ServerChunkBytes = 4096;
        controller.Backup(aArchive, aExcludeFileAttachments);
    }
    void Restore(const QString& aArchive)
    {
        TBackupRestoreControllerDM controller(fDB);
        controller.ServerChunkBytes = 4096;
        controller.Restore(aArchive);
    }
    QStringList ServerArchives() const
    {
        return QDir(QDir(fServer.DataFolder()).filePath(QStringLiteral("archives"))).entryList(QDir::Files);
    }

    TTestServer fServer;
    TDM_DB* fDB = nullptr;
    QString fFolder;
};

// Backup and restore: on a server the server writes and reads the archive
// (the station fetches and sends the file), on one machine the station
// reads and writes the tables itself. The same rows make the same archive
// either way; an archive of either restores on the other; a cancel leaves
// the file and the data as they were. What each login writes itself is
// not compared: its session row (one machine drops every row at each open,
// a server those that stopped) and the user its logout stores.
TEST_F(ServerRoutesTest, BackupAndRestoreGiveWhatOneMachineGives)
{
    const QStringList ownRows{QStringLiteral("Sessions"), QStringLiteral("Users")};
    const QString local = LocalFolder(QStringLiteral("local"));
    LogIn(local);
    StoreShopRows(fDB->Broker());
    Backup(File(QStringLiteral("local.zip")));
    Backup(File(QStringLiteral("local-small.zip")), true);
    SessionManager()->Logout();

    // The one machine's archive, restored on the server over a row it lacks.
    LogIn(fServer.ServerPath());
    ASSERT_TRUE(DMMuServerService->Connected());
    StoreShopRows(fDB->Broker());
    ASSERT_EQ(CustomersNamed(fDB->Broker(), QStringLiteral("O'Neil & Søn")), 1);
    StoreCustomer(QStringLiteral("Not in the archive"));
    Restore(File(QStringLiteral("local.zip")));
    EXPECT_EQ(CustomersNamed(fDB->Broker(), QStringLiteral("Not in the archive")), 0);
    EXPECT_EQ(CustomersNamed(fDB->Broker(), QStringLiteral("O'Neil & Søn")), 1);
    EXPECT_TRUE(ServerArchives().isEmpty());
    // The sessions of the archive's day are not logged in now.
    EXPECT_EQ(SessionManager()->ActiveSessionCount(), 0);
    // The program starts again after a restore.
    SessionManager()->Logout();
    LogIn(fServer.ServerPath());

    const QString server = File(QStringLiteral("server.zip"));
    const QString serverSmall = File(QStringLiteral("server-small.zip"));
    Backup(server);
    Backup(serverSmall, true);
    EXPECT_EQ(TBackupRestoreControllerDM::ReadManifest(server).Engine, QStringLiteral("PostgreSQL"));
    EXPECT_TRUE(ServerArchives().isEmpty());
    // What the station reads over its own connection at the same moment
    // (but for the session's stamp, which each call to the server renews).
    const QString read = File(QStringLiteral("station.zip"));
    Backup(read, false, false);
    const QStringList stamped{QStringLiteral("Sessions")};
    EXPECT_EQ(TableSums(server, stamped), TableSums(read, stamped));
    EXPECT_EQ(RowsOf(server, QStringLiteral("Sessions")), RowsOf(read, QStringLiteral("Sessions")));

    EXPECT_EQ(TableSums(server, ownRows), TableSums(File(QStringLiteral("local.zip")), ownRows));
    EXPECT_EQ(TableSums(serverSmall, ownRows), TableSums(File(QStringLiteral("local-small.zip")), ownRows));
    EXPECT_EQ(RowsOf(serverSmall, QStringLiteral("FileAttachments")), 0);
    EXPECT_EQ(RowsOf(server, QStringLiteral("FileAttachments")), 1);

    // Cancelled at the first report, on either route: the earlier file and
    // the data stay, and the server keeps no archive.
    const auto cancelled = [&](const QString& aPlace) {
        SCOPED_TRACE(aPlace.toStdString());
        const QByteArray before = [&] {
            QFile f(server);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TBackupRestoreControllerDM controller(fDB);
        controller.OnProgress = [](const QString&, int, bool& aAbort) { aAbort = true; };
        EXPECT_THROW(controller.Backup(server), EkvSilentAbort);
        QFile after(server);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        StoreCustomer(QStringLiteral("Not in the archive"));
        EXPECT_THROW(controller.Restore(File(QStringLiteral("local.zip"))), EkvSilentAbort);
        EXPECT_EQ(CustomersNamed(fDB->Broker(), QStringLiteral("Not in the archive")), 1);
        EXPECT_TRUE(ServerArchives().isEmpty());
    };
    cancelled(QStringLiteral("server"));
    SessionManager()->Logout();

    // The server's archive on one machine: the same rows again.
    const QString again = LocalFolder(QStringLiteral("again"));
    LogIn(again);
    cancelled(QStringLiteral("one machine"));
    Restore(server);
    EXPECT_EQ(SessionManager()->ActiveSessionCount(), 0);
    SessionManager()->Logout();
    LogIn(again);
    Backup(File(QStringLiteral("again.zip")));
    EXPECT_EQ(TableSums(File(QStringLiteral("again.zip")), ownRows), TableSums(server, ownRows));
    SessionManager()->Logout();
}

// A session whose row went (as a purge takes the row of a station that
// stopped stamping): the keep-alive's next tick fails, the one after opens
// the connection again and writes the session anew. On a server that also
// takes up the service again, where the new session must be the station's
// own and the old one ended: the station is counted once, and its backup
// and restore are answered, as on one machine.
TEST_F(ServerRoutesTest, AHealedSessionGoesOnAsOnOneMachine)
{
    for (const QString& place : {LocalFolder(QStringLiteral("healed")), fServer.ServerPath()}) {
        SCOPED_TRACE(place.toStdString());
        LogIn(place);
        TSessionManager* m = SessionManager();
        const QString first = m->UserSession()->Id();
        fDB->Broker()->Execute(QStringLiteral("DELETE FROM Sessions"));
        m->KeepUserSessionAlive();
        ASSERT_EQ(m->FailedHeartbeatCount(), 1);
        m->KeepUserSessionAlive();
        EXPECT_EQ(m->FailedHeartbeatCount(), 0);
        ASSERT_TRUE(m->IsLoggedIn());
        EXPECT_NE(m->UserSession()->Id(), first);
        EXPECT_EQ(m->ActiveSessionCount(), 1);
        EXPECT_TRUE(m->IamTheOnlyLoggedInUser());

        const QString archive = File(QStringLiteral("healed.zip"));
        StoreCustomer(QStringLiteral("Kept by the backup"));
        ASSERT_NO_THROW(Backup(archive));
        StoreCustomer(QStringLiteral("Gone with the restore"));
        ASSERT_NO_THROW(Restore(archive));
        EXPECT_EQ(CustomersNamed(fDB->Broker(), QStringLiteral("Kept by the backup")), 1);
        EXPECT_EQ(CustomersNamed(fDB->Broker(), QStringLiteral("Gone with the restore")), 0);
        m->Logout();
    }
}

// The upgrade wizard's steps in the order its pages run them: the backup,
// the copy kept for the previous program when the user asks for it, the
// upgrade, and the roll-back when the upgrade fails.
class TUpgradeWizardHost : public TkvDatabaseHost
{
public:
    bool KeepVersion2 = false;
    bool ForceFailure = false;
    QStringList Log;
    // The rows (as a backup holds them) when the wizard opened and closed.
    QString AtStart, AtEnd;

    bool RunUpgradeWizard(const QString&) override
    {
        TloDBEvolver engine(DM_DB, [this](const QString& aInfo, bool) { Log << aInfo; });
        AtStart = Rows(QStringLiteral("start"));
        const auto failed = [this](const std::exception& e) {
            Log << kvErrorMessage(e);
            AtEnd = Rows(QStringLiteral("end"));
            return false;
        };
        QString backup;
        try {
            backup = engine.BackupDataFiles();
            if (KeepVersion2)
                engine.RelocateV2DataFilesAndUpdateRegistry();
        } catch (const std::exception& e) {
            return failed(e);
        }
        try {
            engine.EvolveDataFiles(ForceFailure);
            return true;
        } catch (const std::exception& e) {
            engine.RollbackFromFailedUpgrade(backup, KeepVersion2);
            return failed(e);
        }
    }

private:
    QString Rows(const QString& aName)
    {
        const QString file = QDir(fFolder.path()).filePath(aName + QStringLiteral(".zip"));
        TBackupRestoreControllerDM controller(DM_DB);
        controller.UseServerArchives = false;
        controller.Backup(file);
        return file;
    }
    QTemporaryDir fFolder;
};

// Data of an older model (the previous program's layout), upgraded at the
// login. On one machine the wizard backs the file up first, puts the backup
// back after a failure, and keeps a copy for the previous program in a child
// folder when asked; on a server the upgrade runs in one transaction that a
// failure rolls back, and the copy is the server's to make: a server that
// cannot make it says so before anything changed.
TEST_F(ServerRoutesTest, AnUpgradeOfOlderDataEndsAsOnOneMachine)
{
    const auto makeOlderData = [](TBroker* aBroker) {
        TOldLayoutFixture f(aBroker);
        f.CreateTables(2.5);
        f.SetCounters(QStringLiteral("E-1042"), QStringLiteral("2077"));
        f.AddUser(QStringLiteral("qSystem - Default Admin User"), QStringLiteral("Admin"));
        f.AddCustomer(QStringLiteral("C1"), QStringLiteral("Acme Signs"), QStringLiteral("Pays late; ask Bob's wife"));
        f.AddDocument(QStringLiteral("DOC-J1"), QStringLiteral("TQLboJob"), QStringLiteral("2077"),
                      TOldLayoutFixture::LineItem({QStringLiteral("Description=Banner"), QStringLiteral("Total=99.5")}));
    };
    const QString local = LocalFolder(QStringLiteral("older"));
    {
        TSqliteBroker broker(QDir(local).filePath(TDM_DB::DatabaseFileName()));
        broker.Connect();
        makeOlderData(&broker);
    }
    {
        TPostgresBroker broker(QStringLiteral("127.0.0.1"), fServer.DatabasePort(), QStringLiteral("quillary"),
                               QStringLiteral("quillary"), QString::fromUtf8(fServer.Secret()));
        broker.Connect();
        makeOlderData(&broker);
    }
    const QString copyForVersion2 = TloDBEvolver::V2BackupFolderName(QDate::currentDate());

    struct TPlace
    {
        const char* Name;
        QString Path;
        bool Local;
    };
    for (const TPlace& place : {TPlace{"one machine", local, true}, TPlace{"server", fServer.ServerPath(), false}}) {
        SCOPED_TRACE(place.Name);
        const auto wizard = [&](bool aKeepVersion2, bool aForceFailure) {
            auto host = std::make_unique<TUpgradeWizardHost>();
            TUpgradeWizardHost* run = host.get();
            run->KeepVersion2 = aKeepVersion2;
            run->ForceFailure = aForceFailure;
            NewStation(std::move(host));
            ForgetEarlierLogins();
            try {
                LoginQuietly(place.Path);
            } catch (const EkvSilentAbort&) {
            }
            if (!place.Local) {
                EXPECT_EQ(DMMuServerService->Connected(), SessionManager()->IsLoggedIn());
            }
            return run;
        };

        // A failed upgrade leaves the data as it was, and the login fails.
        TUpgradeWizardHost* run = wizard(false, true);
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        EXPECT_TRUE(run->Log.contains(QStringLiteral("Failed to update your data files (FORCED, Debug)")))
            << run->Log.join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(run->AtEnd.isEmpty());
        EXPECT_EQ(TableSums(run->AtEnd), TableSums(run->AtStart));

        // The copy for the previous program: made on one machine; a server
        // that does not make it refuses before the upgrade changed anything.
        run = wizard(true, false);
        const QString log = run->Log.join(QLatin1Char('\n'));
        if (place.Local) {
            EXPECT_TRUE(SessionManager()->IsLoggedIn()) << log.toStdString();
            EXPECT_TRUE(QFileInfo(QDir(local).filePath(copyForVersion2 + QLatin1Char('/') + TDM_DB::DatabaseFileName()))
                            .isFile());
        } else {
            EXPECT_FALSE(SessionManager()->IsLoggedIn());
            EXPECT_TRUE(run->Log.contains(QStringLiteral(
                "RelocateV2DataFilesAndUpdateRegistry is not available: this server does not keep archives of its "
                "data files yet.")))
                << log.toStdString();
            ASSERT_FALSE(run->AtEnd.isEmpty()) << log.toStdString();
            EXPECT_EQ(TableSums(run->AtEnd), TableSums(run->AtStart));
            // Without the copy, the upgrade goes on.
            run = wizard(false, false);
            EXPECT_TRUE(SessionManager()->IsLoggedIn()) << run->Log.join(QLatin1Char('\n')).toStdString();
        }
        if (!SessionManager()->IsLoggedIn())
            continue;
        // Upgraded alike: the line item taken out of the document, the
        // description turned into a note, the model's version stored.
        const auto scalar = [&](const char* aSql) {
            QSqlQuery q = fDB->Broker()->Execute(QString::fromLatin1(aSql));
            return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
        };
        EXPECT_EQ(scalar("SELECT Description FROM LineItems"), QStringLiteral("Banner"));
        EXPECT_EQ(scalar("SELECT Note FROM Notes"), QStringLiteral("Pays late; ask Bob's wife"));
        EXPECT_DOUBLE_EQ(scalar("SELECT ModelVersionNumber FROM ModelVersion").toDouble(), kvCurrentModelVersion);
        SessionManager()->Logout();
    }
}

} // namespace
