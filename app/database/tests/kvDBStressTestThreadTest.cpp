#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "kvDBStressTestThread.h"
#include "kvError.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class DBStressTest : public DatabaseTest
{
protected:
    void AddSession(const QString& aId)
    {
        DB()->Broker()->Execute(QStringLiteral("INSERT INTO Sessions (Class, Id, UpdateCount) VALUES "
                                               "('TQLboUserSession', ?, 1)"),
                                {aId});
    }
    // Runs one worker to its end; its lines, in order.
    QStringList RunWorker(const QString& aSessionId, TDBStressTestThread::TConnect aConnect, int* aFailures = nullptr)
    {
        QMutex lock;
        QStringList lines;
        TDBStressTestThread thread(QStringLiteral("Ada Grant"), std::move(aConnect), aSessionId,
                                   [&](const QString& aLine) {
                                       const QMutexLocker locked(&lock);
                                       lines << aLine;
                                   });
        thread.start();
        EXPECT_TRUE(thread.wait(120000));
        if (aFailures)
            *aFailures = thread.Failures();
        return lines;
    }
};

// Each worker, on a connection of its own, writes the greeting and 31
// pairs of lines, and every keep-alive write lands.
TEST_P(DBStressTest, EachWorkerWritesItsLinesOnItsOwnConnection)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    AddSession(QStringLiteral("S1"));
    QMutex lock;
    QStringList lines;
    QRandomGenerator random(42);
    std::vector<std::unique_ptr<TDBStressTestThread>> threads;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("%1 #%2").arg(TDBStressTestThread::RandomName(random)).arg(i);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]+ [A-Z][a-z]+ #\\d$")).match(name).hasMatch());
        threads.push_back(std::make_unique<TDBStressTestThread>(
            name, [this] { return DB()->NewConnection(); }, QStringLiteral("S1"), [&](const QString& aLine) {
                const QMutexLocker locked(&lock);
                lines << aLine;
            }));
    }
    for (auto& t : threads)
        t->start();
    for (auto& t : threads)
        ASSERT_TRUE(t->wait(120000));
    for (auto& t : threads) {
        const QStringList own = lines.filter(QRegularExpression(QStringLiteral("^") +
                                                                QRegularExpression::escape(t->Name() + QStringLiteral(": "))));
        ASSERT_EQ(own.size(), 63) << t->Name().toStdString();
        EXPECT_EQ(own.first(), t->Name() + QStringLiteral(": Hello World!"));
        EXPECT_EQ(own.count(t->Name() + QStringLiteral(": Updating User Session...")), 31);
        EXPECT_EQ(own.last(), t->Name() + QStringLiteral(": ... Updated User Session"));
        EXPECT_EQ(t->Failures(), 0) << t->LastError().toStdString();
    }
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT KeepAliveDateTime FROM Sessions WHERE Id='S1'")).isNull());
}

// A write that does not land says so, with its reason, and is counted; the
// worker still writes its 63 lines.
TEST_P(DBStressTest, AFailedWriteSaysWhyAndIsCounted)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    struct TCase
    {
        const char* Why;
        QString SessionId;
        TDBStressTestThread::TConnect Connect;
        QString Reason;
    };
    const TCase cases[] = {
        {"session row gone", QStringLiteral("gone"), [this] { return DB()->NewConnection(); },
         QStringLiteral("The session gone is not in the database")},
        {"no connection", QStringLiteral("S1"),
         []() -> std::unique_ptr<TBroker> { throw EkvError(QStringLiteral("The server went away")); },
         QStringLiteral("The server went away")},
    };
    AddSession(QStringLiteral("S1"));
    for (const TCase& c : cases) {
        int failures = -1;
        const QStringList lines = RunWorker(c.SessionId, c.Connect, &failures);
        ASSERT_EQ(lines.size(), 63) << c.Why;
        EXPECT_EQ(failures, 31) << c.Why;
        EXPECT_EQ(lines.count(QStringLiteral("Ada Grant: ... FAILED to update User Session: ") + c.Reason), 31)
            << c.Why << ": " << lines.at(2).toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("Updated User Session")).size(), 0) << c.Why;
    }
}

// The keep-alive moment is the server's clock, as the session's own
// keep-alive stamps it: with the server's time zone hours away from the
// workstation's, the stamp follows the server.
TEST_P(DBStressTest, StampsTheServersTime)
{
    if (!IsPostgres())
        GTEST_SKIP() << "the embedded database has no clock of its own";
    ASSERT_TRUE(DB()->Connect(Path(), true));
    AddSession(QStringLiteral("S1"));
    const int localOffset = QDateTime::currentDateTime().offsetFromUtc();
    const QString farZone = localOffset < 0 ? QStringLiteral("Pacific/Kiritimati") : QStringLiteral("Pacific/Pago_Pago");
    const QString database = Scalar(QStringLiteral("SELECT current_database()")).toString();
    DB()->Broker()->Execute(QStringLiteral("ALTER DATABASE \"%1\" SET TimeZone = '%2'").arg(database, farZone));

    int failures = -1;
    RunWorker(QStringLiteral("S1"), [this] { return DB()->NewConnection(); }, &failures);
    ASSERT_EQ(failures, 0);
    const QDateTime stamp = Scalar(QStringLiteral("SELECT KeepAliveDateTime FROM Sessions WHERE Id='S1'")).toDateTime();
    const QDateTime serverNow = QDateTime::currentDateTime().toTimeZone(QTimeZone(farZone.toLatin1()));
    ASSERT_TRUE(stamp.isValid());
    // Both as wall-clock readings without a zone.
    const QDateTime serverWall(serverNow.date(), serverNow.time());
    const QDateTime localWall(QDateTime::currentDateTime().date(), QDateTime::currentDateTime().time());
    EXPECT_LT(qAbs(stamp.secsTo(serverWall)), 3600) << stamp.toString(Qt::ISODate).toStdString();
    EXPECT_GT(qAbs(stamp.secsTo(localWall)), 5 * 3600) << stamp.toString(Qt::ISODate).toStdString();
}

INSTANTIATE_BOTH_ENGINES(DBStressTest);
