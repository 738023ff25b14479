#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "EventRecorder.h"
#include "PersistenceError.h"
#include "kvHooks.h"
#include "kvSQLTunnelNexus.h"
#include "kvSettingsController.h"
#include "kvUtils.h"
#include "qlboErrors.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

class SettingsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(DB()->Connect(Path(), true));
        }
    }
    int Rows(const QString& aName)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Id=?"), {aName}).toInt();
    }
};

TEST_P(SettingsTest, UpsertAndReadBack)
{
    IQLSettings* s = kvgSettingsStore.Get();
    ASSERT_EQ(kvgSettings, s);
    EXPECT_EQ(s->GetSettingValue(QStringLiteral("TrackNumsSeparately"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_FALSE(s->SettingExists(QStringLiteral("TrackNumsSeparately")));
    EXPECT_EQ(Rows(QStringLiteral("TrackNumsSeparately")), 0);

    TEventRecorder events;
    s->UpdateSetting(QStringLiteral("TrackNumsSeparately"), QStringLiteral("1"));
    ASSERT_EQ(events.Count(kvecObjectStored), 1);
    EXPECT_EQ(events.Events.back().ClassName, QStringLiteral("TkvboSetting"));
    s->AddSetting(QStringLiteral("TrackNumsSeparately"), QStringLiteral("0"));
    EXPECT_EQ(Rows(QStringLiteral("TrackNumsSeparately")), 1);
    EXPECT_EQ(s->GetSettingValue(QStringLiteral("TrackNumsSeparately"), QStringLiteral("x")), QStringLiteral("0"));

    // A change made elsewhere is seen: nothing is cached.
    DB()->Broker()->Execute(QStringLiteral("UPDATE Settings SET Value='1' WHERE Id='TrackNumsSeparately'"));
    EXPECT_EQ(s->GetSettingValue(QStringLiteral("TrackNumsSeparately"), QStringLiteral("x")), QStringLiteral("1"));

    s->AddSetting(QStringLiteral("Packing Slip Title"), QString());
    EXPECT_TRUE(s->SettingExists(QStringLiteral("Packing Slip Title")));
    EXPECT_EQ(s->GetSettingValue(QStringLiteral("Packing Slip Title"), QStringLiteral("Packing Slip")), QString());
}

TEST_P(SettingsTest, QueryTimeout)
{
    IQLSettings* s = kvgSettingsStore.Get();
    s->UpdateSetting(QStringLiteral("QueryTimeoutMS"), QStringLiteral("200"));
    const QString sleep = IsPostgres() ? QStringLiteral("SELECT pg_sleep(1.5)") : QStringLiteral("SELECT 1");
    if (IsPostgres()) {
        // Cut by its time-out: the server says so.
        try {
            kvgSqlTunnel->kvCreateQuery(sleep);
            FAIL() << "the query outlived its time-out";
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("statement timeout"))) << e.Message().toStdString();
        }
        // Statements are not bounded by the setting.
        EXPECT_NO_THROW(kvgSqlTunnel->kvExecuteQuery(QStringLiteral("SELECT pg_sleep(0.4)")));
    } else {
        EXPECT_NO_THROW(kvgSqlTunnel->kvCreateQuery(sleep));
    }

    // Event 4016 sets the connection's time-out without touching the setting.
    kvEventDispatcher->SendEvent(kvecQueryTimeoutChanged, 60000);
    EXPECT_EQ(DB()->QueryTimeoutMS(), 60000);
    if (IsPostgres()) {
        EXPECT_EQ(Scalar(QStringLiteral("SHOW statement_timeout")).toString(), QStringLiteral("1min"));
    }
    EXPECT_EQ(s->GetSettingValue(QStringLiteral("QueryTimeoutMS"), QString()), QStringLiteral("200"));
    // Login reads the setting.
    kvEventDispatcher->SendEvent(kvecLoggedIn);
    EXPECT_EQ(DB()->QueryTimeoutMS(), 200);

    s->UpdateSetting(QStringLiteral("QueryTimeoutMS"), QStringLiteral("soon"));
    EXPECT_THROW(kvgSqlTunnel->kvCreateQuery(QStringLiteral("SELECT 1")), EQLboError);
    kvEventDispatcher->SendEvent(kvecLoggedIn); // swallowed by the bus; the time-out stays
    EXPECT_EQ(DB()->QueryTimeoutMS(), 200);
}

TEST_P(SettingsTest, TheTimeOutBoundsQueriesOnlyWhateverTransactionsRollBack)
{
    kvgSettingsStore->UpdateSetting(QStringLiteral("QueryTimeoutMS"), QStringLiteral("200"));
    const QString sleep = IsPostgres() ? QStringLiteral("SELECT pg_sleep(0.5)") : QStringLiteral("SELECT 1");
    TBroker* b = DB()->Broker();
    kvgSqlTunnel->kvCreateQuery(QStringLiteral("SELECT 1"));

    // What a rolled-back transaction set is gone with it.
    b->BeginTransaction();
    kvgSqlTunnel->kvExecuteQuery(QStringLiteral("SELECT 1"));
    b->RollbackTransaction();
    EXPECT_NO_THROW(kvgSqlTunnel->kvExecuteQuery(sleep));
    b->BeginTransaction();
    kvgSqlTunnel->kvCreateQuery(QStringLiteral("SELECT 1"));
    b->RollbackTransaction();
    EXPECT_NO_THROW(kvgSqlTunnel->kvExecuteQuery(sleep));
    if (IsPostgres()) {
        EXPECT_THROW(kvgSqlTunnel->kvCreateQuery(sleep), EPersistenceError);
    }

    // Within one transaction each query has its own.
    b->BeginTransaction();
    kvgSqlTunnel->kvCreateQuery(QStringLiteral("SELECT 1"));
    EXPECT_NO_THROW(kvgSqlTunnel->kvExecuteQuery(sleep));
    b->CommitTransaction();
}

TEST_P(SettingsTest, QueriesBindTheirValues)
{
    const QString hostile = QStringLiteral("x'); DELETE FROM Settings; --");
    kvgSettingsStore->AddSetting(QStringLiteral("Keep"), QStringLiteral("me"));
    kvgSqlTunnel->kvExecuteQuery(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) "
                                                "VALUES ('TkvboSetting', :Id, 1, :Value)"),
                                 {{QStringLiteral("Id"), QStringLiteral("Odd")}, {QStringLiteral("Value"), hostile}});
    MemTable table;
    kvgSqlTunnel->kvSQLtoMemTable(QStringLiteral("SELECT Id, Value FROM Settings WHERE Id IN (:A, :B) ORDER BY Id"),
                                  table, nullptr,
                                  {{QStringLiteral("A"), QStringLiteral("Keep")}, {QStringLiteral("B"), QStringLiteral("Odd")}});
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.Value(1, 1).toString(), hostile);
    EXPECT_THROW(kvgSqlTunnel->kvCreateQuery(QStringLiteral("SELECT * FROM NoSuchTable")), EPersistenceError);
}

INSTANTIATE_BOTH_ENGINES(SettingsTest);

TEST_P(SettingsTest, StringCipherIsKeyedByTheSetting)
{
    const QByteArray builtIn = kvDefaultStringCipherKey();
    EXPECT_EQ(kvStringCipherKey(), builtIn) << "no setting: the built-in phrase";
    kvgSettingsStore->UpdateSetting(QString::fromLatin1(kvStringCipherKeySetting), QStringLiteral("our own phrase"));
    EXPECT_EQ(kvStringCipherKey(), QByteArray("our own phrase"));
    const QByteArray cipher = kvEncryptString("Sign shop");
    EXPECT_EQ(kvDecryptString(cipher, "our own phrase"), QByteArray("Sign shop"));
    DB()->Disconnect(false);
    EXPECT_EQ(kvStringCipherKey(), builtIn) << "no database: the built-in phrase";
}

// A value with a NUL cannot be stored on either engine; the server's driver
// would cut the command short and answer with a syntax error, so such a
// value is refused with a message of its own before any SQL runs.
TEST_P(SettingsTest, AQueryValueWithANulIsRefusedPlainly)
{
    const QVariantMap params{{QStringLiteral("Id"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}};
    for (const bool create : {true, false}) {
        try {
            if (create)
                kvgSqlTunnel->kvCreateQuery(QStringLiteral("SELECT Id FROM Settings WHERE Id = :Id"), params);
            else
                kvgSqlTunnel->kvExecuteQuery(QStringLiteral("DELETE FROM Settings WHERE Id = :Id"), params);
            ADD_FAILURE() << "taken";
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("NUL character"))) << e.what();
        }
    }
    EXPECT_NO_THROW(kvgSqlTunnel->kvCreateQuery(QStringLiteral("SELECT Id FROM Settings WHERE Id = :Id"),
                                                {{QStringLiteral("Id"), QStringLiteral("plain")}}));
}
