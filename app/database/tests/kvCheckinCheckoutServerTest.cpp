// Working away from the shop as a station joined to a multi-user server
// does it: the check-out through the program's controllers (the server
// writes the archive), the file restored on a laptop without a server
// (SQLite), changes made there and written as a merge file, and the merge
// file checked in through the station. The same trip from a shop on one
// machine (SQLite) ends with the same shop.
#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "NewObject.h"
#include "QuillaryTest.h"
#include "TestServer.h"
#include "kvCheckinCheckoutDlgController.h"
#include "kvDMMuServerService.h"
#include "kvError.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboSystemSettings.h"
#include "qlboUserSession.h"
#include "qldbBackupRestoreController.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

class CheckinCheckoutServerTest : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { gServer.reset(); }

    void SetUp() override
    {
        if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
            GTEST_SKIP() << "PostgreSQL 15 is not installed";
        // The program's own database module: on a server its multi-user
        // service is connected for real.
        fDB = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
    }
    // The server the road trips share, started by the first.
    static const TTestServer* SharedServer()
    {
        if (!gServer) {
            gServer = std::make_unique<TTestServer>();
            QString error;
            if (!gServer->Start(error)) {
                gServer.reset();
                ADD_FAILURE() << error.toStdString();
            }
        }
        return gServer.get();
    }
    // The station's settings for joining aServer.
    static void Join(const TTestServer& aServer)
    {
        TkvRegIniFile* reg = RegGate->RegCU();
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), QStringLiteral("quillary"));
        reg->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"), QStringLiteral("quillary"));
        kvSetServerAccessSecret(aServer.Secret());
        kvSetServerFingerprint(aServer.Fingerprint());
    }
    void TearDown() override
    {
        if (HasFailure() && gServer)
            std::cerr << gServer->Report().toStdString() << std::endl;
        TSessionManager::ReleaseInstance();
        CloseDatabaseModule(fDB);
        ForgetEarlierLogins();
    }

    // Logged in quietly as a station that never logged in anywhere.
    static void LogInAt(const QString& aPath)
    {
        ForgetEarlierLogins();
        LoginQuietly(aPath);
        ASSERT_TRUE(SessionManager()->IsLoggedIn()) << aPath.toStdString();
    }
    static TObjectRef<TPersistentObject> Get(const char* aClass, const QString& aId)
    {
        return TPersistentObject::Retrieve(QString::fromLatin1(aClass), aId, TBroker::Default());
    }
    static TObjectRef<TQLboCustomer> Customer(const QString& aName)
    {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetCompanyName(aName);
        customer->Store();
        return customer;
    }
    static TObjectRef<TQLboEstimate> Estimate(TQLboCustomer* aCustomer, const QStringList& aLines)
    {
        auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
        doc->SetCustomer(aCustomer);
        for (const QString& text : aLines) {
            auto line = NewObject<TQLboLineItem>("TQLboLineItem");
            line->SetValue(QStringLiteral("Description"), text);
            line->SetValue(QStringLiteral("Quantity"), 1);
            doc->LineItem()->AddLineItem(line.Get());
        }
        doc->Store();
        return doc;
    }
    // The rows of every table of the open database.
    static std::map<QString, qint64> Counts()
    {
        TBroker* broker = TBroker::Default();
        std::map<QString, qint64> counts;
        for (const QString& table : broker->TableNames()) {
            QSqlQuery q = broker->Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(broker->Identifier(table)));
            counts[table.toLower()] = q.next() ? q.value(0).toLongLong() : -1;
        }
        return counts;
    }
    // What the shop holds of its customers and estimates, by name.
    static QStringList Summary()
    {
        QStringList lines;
        QSqlQuery q = TBroker::Default()->Execute(QStringLiteral("SELECT CompanyName, BZip FROM Customers"));
        while (q.next())
            lines << QStringLiteral("customer %1 %2").arg(q.value(0).toString(), q.value(1).toString());
        q = TBroker::Default()->Execute(QStringLiteral("SELECT Id FROM FinDocs WHERE Class = 'TQLboEstimate'"));
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        for (const QString& id : ids) {
            auto object = Get("TQLboEstimate", id);
            auto* doc = dynamic_cast<TQLboEstimate*>(object.Get());
            if (!doc)
                continue;
            QStringList texts;
            for (int i = 0; i < doc->LineItem()->LineItemCount(); ++i)
                texts << doc->LineItem()->GetLineItems(i)->Value(QStringLiteral("Description")).toString();
            lines << QStringLiteral("estimate for %1: %2").arg(doc->Customer()->CompanyName(), texts.join(u','));
        }
        lines.sort();
        return lines;
    }

    // The whole trip from the shop at aShopPath; the shop's summary at its
    // end (empty when the trip failed).
    QStringList Trip(const QString& aShopPath, bool aThroughServer)
    {
        const QString folder = QuillaryTest::NewTempFolder();
        const QString checkout = QDir(folder).filePath(QStringLiteral("road.qco"));
        const QString merge = QDir(folder).filePath(QStringLiteral("changes.qlg"));
        const QString laptop = QDir(folder).filePath(QStringLiteral("laptop"));

        LogInAt(aShopPath);
        if (HasFatalFailure())
            return {};
        EXPECT_EQ(DMMuServerService->Connected(), aThroughServer);
        auto changed = Customer(QStringLiteral("Changed on the road"));
        auto deleted = Customer(QStringLiteral("Deleted on the road"));
        auto untouched = Customer(QStringLiteral("Untouched"));
        auto doc = Estimate(changed.Get(), {QStringLiteral("Banner"), QStringLiteral("Yard sign")});
        const qint32 settingsUpdates = Get("TQLboSystemSettings", kvSystemSettingsObjectID)->UpdateCount();
        const std::map<QString, qint64> atCheckOut = Counts();

        // As the dialog checks out: its controller over the backup
        // controller the main window gives it. A cancel leaves no file.
        TBackupRestoreControllerDM backup(DM_DB);
        QStringList steps;
        bool cancel = true;
        backup.OnProgress = [&](const QString& aMessage, int, bool& aAbort) {
            steps << aMessage;
            aAbort = cancel && steps.size() > 1;
        };
        EXPECT_THROW(TkvCheckinCheckoutDlgController().CheckOut(backup, checkout), EkvSilentAbort);
        EXPECT_FALSE(QFile::exists(checkout));
        cancel = false;
        TkvCheckinCheckoutDlgController().CheckOut(backup, checkout);
        EXPECT_EQ(steps.contains(QStringLiteral("Backing up on the server...")), aThroughServer)
            << steps.join(u'\n').toStdString();
        // The shop's database stays the shop's, not even stored again.
        EXPECT_FALSE(TkvCheckinCheckoutDlgController::IsCheckedOutCopy());
        EXPECT_EQ(Get("TQLboSystemSettings", kvSystemSettingsObjectID)->UpdateCount(), settingsUpdates);
        SessionManager()->Logout();

        // On the laptop: a checked-out copy of the shop at one moment.
        TBackupRestoreControllerDM::RestoreIntoFolder(checkout, laptop, {});
        LogInAt(laptop);
        if (HasFatalFailure())
            return {};
        EXPECT_TRUE(SystemSettings && SystemSettings->CheckedOut());
        EXPECT_TRUE(TkvCheckinCheckoutDlgController::IsCheckedOutCopy());
        const std::map<QString, qint64> onLaptop = Counts();
        const auto rows = [](const std::map<QString, qint64>& aCounts, const QString& aTable) {
            const auto found = aCounts.find(aTable.toLower());
            return found == aCounts.end() ? qint64(-1) : found->second;
        };
        for (const TBackupTableInfo& t : TBackupRestoreControllerDM::ReadManifest(checkout).Tables) {
            EXPECT_EQ(t.Rows, rows(atCheckOut, t.Name)) << t.Name.toStdString();
            // Each login keeps only its own session.
            if (t.Name.compare(QLatin1String("Sessions"), Qt::CaseInsensitive) != 0) {
                EXPECT_EQ(rows(onLaptop, t.Name), t.Rows) << t.Name.toStdString();
            }
        }

        auto roadChanged = Get("TQLboCustomer", changed->Id());
        roadChanged->SetValue(QStringLiteral("CompanyName"), QStringLiteral("Changed on the road, twice"));
        roadChanged->Store();
        roadChanged->SetValue(QStringLiteral("BZip"), QStringLiteral("90210"));
        roadChanged->Store();
        Get("TQLboCustomer", deleted->Id())->Dispose();
        auto added = Customer(QStringLiteral("Met on the road"));
        auto roadDocObject = Get("TQLboEstimate", doc->Id());
        auto* roadDoc = dynamic_cast<TQLboEstimate*>(roadDocObject.Get());
        roadDoc->LineItem()->GetLineItems(0)->SetValue(QStringLiteral("Description"), QStringLiteral("Banner, 4 x 8"));
        roadDoc->Store();
        auto addedDoc = Estimate(added.Get(), {QStringLiteral("Truck lettering")});
        TkvCheckinCheckoutDlgController().GenerateMergeFile(merge);
        const std::pair<const char*, QString> arriving[] = {{"TQLboCustomer", changed->Id()},
                                                            {"TQLboCustomer", added->Id()},
                                                            {"TQLboCustomer", untouched->Id()},
                                                            {"TQLboEstimate", doc->Id()},
                                                            {"TQLboEstimate", addedDoc->Id()}};
        std::map<QString, std::string> onTheRoad;
        for (const auto& [cls, id] : arriving)
            onTheRoad[id] = MergedValues(Get(cls, id));
        SessionManager()->Logout();

        // Back at the shop: every change arrives, the shop stays the shop's.
        LogInAt(aShopPath);
        if (HasFatalFailure())
            return {};
        TkvCheckinCheckoutDlgController().Merge(merge);
        for (const auto& [cls, id] : arriving) {
            auto atShop = Get(cls, id);
            EXPECT_TRUE(atShop) << cls << " " << id.toStdString();
            if (atShop) {
                EXPECT_EQ(MergedValues(atShop), onTheRoad[id]);
            }
        }
        EXPECT_FALSE(Get("TQLboCustomer", deleted->Id()));
        EXPECT_FALSE(TkvCheckinCheckoutDlgController::IsCheckedOutCopy());
        const QStringList summary = Summary();
        SessionManager()->Logout();
        return summary;
    }

    static std::unique_ptr<TTestServer> gServer;
    TDM_DB* fDB = nullptr;
};

std::unique_ptr<TTestServer> CheckinCheckoutServerTest::gServer;

TEST_F(CheckinCheckoutServerTest, TheRoadTripThroughTheServerEndsAsOnOneMachine)
{
    const QStringList onOneMachine = Trip(QuillaryTest::NewTempFolder(), false);
    ASSERT_FALSE(HasFailure()) << "on one machine";
    const TTestServer* server = SharedServer();
    ASSERT_TRUE(server);
    Join(*server);
    const QStringList throughTheServer = Trip(server->ServerPath(), true);
    ASSERT_FALSE(HasFailure()) << "through the server";
    EXPECT_EQ(throughTheServer, onOneMachine);
    EXPECT_EQ(onOneMachine.size(), 5) << onOneMachine.join(u'\n').toStdString();
}

// Holds a table of the server's database locked on a connection of its
// own (another station's), so that the server's backup of it waits, until
// the session aSession has been stamped after it had outlived aLifeSecs
// since the lock was taken; then lets the backup go on.
class THeldTable
{
public:
    THeldTable(const TTestServer& aServer, const QString& aTable, const QString& aSession, int aLifeSecs)
    {
        fThread = std::thread([this, &aServer, aTable, aSession, aLifeSecs] {
            Hold(aServer, aTable, aSession, aLifeSecs);
        });
        std::unique_lock<std::mutex> lock(fLock);
        fChanged.wait(lock, [this] { return fState != TState::Starting; });
    }
    ~THeldTable()
    {
        if (fThread.joinable())
            fThread.join();
    }
    bool Held()
    {
        const std::lock_guard<std::mutex> lock(fLock);
        return fState != TState::Failed;
    }
    // Waits for the table's release; whether the session was stamped after
    // its life had passed.
    bool StampedPastItsLife()
    {
        fThread.join();
        return fState == TState::Stamped;
    }

private:
    enum class TState { Starting, Holding, Stamped, NotStamped, Failed };
    void Tell(TState aState)
    {
        {
            const std::lock_guard<std::mutex> lock(fLock);
            fState = aState;
        }
        fChanged.notify_all();
    }
    void Hold(const TTestServer& aServer, const QString& aTable, const QString& aSession, int aLifeSecs)
    {
        static int made = 0;
        const QString name = QStringLiteral("held-table-%1").arg(++made);
        {
            QSqlDatabase db = AddStationConnection(name, aServer.DatabasePort(), aServer.Secret());
            const bool open = db.open() && db.transaction();
            QSqlQuery q(db);
            if (!open || !q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(aTable))
                || !q.exec(QStringLiteral("SELECT (clock_timestamp()::timestamp + interval '%1 seconds')::text")
                               .arg(aLifeSecs))
                || !q.next()) {
                Tell(TState::Failed);
            } else {
                const QString pastItsLife = q.value(0).toString();
                Tell(TState::Holding);
                // Each read sees what was committed before it.
                bool stamped = false;
                QDeadlineTimer ceiling(aLifeSecs * 10 * 1000);
                while (!stamped && !ceiling.hasExpired()) {
                    q.prepare(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE id = ? AND "
                                             "KeepAliveDateTime > CAST(? AS timestamp)"));
                    q.addBindValue(aSession);
                    q.addBindValue(pastItsLife);
                    stamped = q.exec() && q.next() && q.value(0).toInt() == 1;
                    if (!stamped)
                        QThread::msleep(100);
                }
                db.commit();
                Tell(stamped ? TState::Stamped : TState::NotStamped);
            }
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::thread fThread;
    std::mutex fLock;
    std::condition_variable fChanged;
    TState fState = TState::Starting;
};

// A backup and a check-out on the server that outlast a session's life (a
// server whose sessions live 8 s unstamped and whose stations go after 5 s
// of silence, a station that waits 3 s for an answer): the server keeps
// the station's session stamped and the station, which waits for the
// answer, connected; the session, its exclusive lock and the station's
// link stay, and the archive arrives whole.
TEST_F(CheckinCheckoutServerTest, WorkThatOutlastsASessionsLifeKeepsTheSessionAndItsLock)
{
    constexpr int life = 8;
    TTestServer server;
    server.ExtraArguments = {QStringLiteral("--session-life-secs"), QString::number(life),
                             QStringLiteral("--station-silence-ms"), QStringLiteral("5000")};
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    Join(server);
    const auto restore = qScopeGuard([requestTimeout = DMMuServerService->RequestTimeoutMS,
                                      interval = DMMuServerService->KeepAliveIntervalMS] {
        DMMuServerService->RequestTimeoutMS = requestTimeout;
        DMMuServerService->KeepAliveIntervalMS = interval;
    });
    DMMuServerService->RequestTimeoutMS = 3000;
    DMMuServerService->KeepAliveIntervalMS = 500;
    ForgetEarlierLogins();
    LoginQuietly(server.ServerPath(), QString(), cmSingleUser);
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    ASSERT_TRUE(SessionManager()->SingleUserMode());
    const QString session = SessionManager()->UserSession()->Id();
    const QString folder = QuillaryTest::NewTempFolder();

    const struct
    {
        const char* Name;
        std::function<void(TBackupRestoreControllerDM&, const QString&)> Run;
    } runs[] = {
        {"backup", [](TBackupRestoreControllerDM& aController, const QString& aFile) { aController.Backup(aFile); }},
        {"check-out",
         [](TBackupRestoreControllerDM& aController, const QString& aFile) {
             TkvCheckinCheckoutDlgController().CheckOut(aController, aFile);
         }},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Name);
        const QString file = QDir(folder).filePath(QString::fromLatin1(run.Name) + QStringLiteral(".zip"));
        THeldTable held(server, QStringLiteral("Customers"), session, life);
        ASSERT_TRUE(held.Held());
        TBackupRestoreControllerDM controller(DM_DB);
        EXPECT_NO_THROW(run.Run(controller, file));
        EXPECT_TRUE(held.StampedPastItsLife());
        EXPECT_NO_THROW(TBackupRestoreControllerDM::ReadManifest(file));
        // The same session, live by the server's count, on the same link.
        EXPECT_EQ(DMMuServerService->State(), TMUServerLinkState::Connected);
        ASSERT_TRUE(SessionManager()->IsLoggedIn());
        EXPECT_EQ(SessionManager()->UserSession()->Id(), session);
        EXPECT_EQ(DMMuServerService->Service()->GetSessionCount(), 1);
        // Its exclusive lock: the flag other stations read, and the lock.
        QSqlQuery q = DM_DB->Broker()->Execute(QStringLiteral("SELECT HasExclusiveLock FROM Sessions WHERE Id = ?"),
                                               {session});
        EXPECT_TRUE(q.next() && q.value(0).toBool());
        EXPECT_TRUE(SessionManager()->SingleUserMode());
        EXPECT_EQ(SessionManager()->FailedHeartbeatCount(), 0);
    }
    SessionManager()->Logout();
}

} // namespace
