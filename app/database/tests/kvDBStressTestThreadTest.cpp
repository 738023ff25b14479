#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "kvDBStressTestThread.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class DBStressTest : public DatabaseTest
{
};

// Each worker, on a connection of its own, writes the greeting and 31
// pairs of lines, and every keep-alive write lands.
TEST_P(DBStressTest, EachWorkerWritesItsLinesOnItsOwnConnection)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    DB()->Broker()->Execute(QStringLiteral("INSERT INTO Sessions (Class, Id, UpdateCount) VALUES ('TQLboUserSession', "
                                           "'S1', 1)"));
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

INSTANTIATE_BOTH_ENGINES(DBStressTest);
