// One owner of a PostgreSQL connection at a time: while the rows of a result
// are still on their way (Qt's driver reads a forward-only query a row at a
// time) or a COPY reads them, a statement on the connection would end them
// silently; it is refused instead, naming what holds the connection.
#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "PostgresCopy.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <iterator>
#include <memory>

using namespace PersistenceTest;

namespace {

const QString kSelect = QStringLiteral("SELECT a FROM t ORDER BY a");
constexpr int kRows = 5000;

class PostgresOwnerTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!IsPostgres())
            GTEST_SKIP() << "libpq's connections";
        fBroker->Execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        fBroker->Execute(QStringLiteral("CREATE TABLE written (a INTEGER)"));
        fBroker->Execute(QStringLiteral("INSERT INTO t SELECT generate_series(1, %1)").arg(kRows));
    }

    // What reads the rows of kSelect from the connection, a row at a time.
    struct TReader
    {
        std::function<bool()> Next;
        std::function<int()> Value;
        std::shared_ptr<void> Keep;
    };
    TReader QtQuery()
    {
        auto q = std::make_shared<QSqlQuery>(fBroker->Database());
        q->setForwardOnly(true);
        EXPECT_TRUE(q->exec(kSelect)) << q->lastError().text().toStdString();
        return {[q] { return q->next(); }, [q] { return q->value(0).toInt(); }, q};
    }
    TReader Copy()
    {
        auto copy = std::make_shared<TPostgresCopyOut>(fBroker.get(), kSelect);
        return {[copy] { return copy->Next(); }, [copy] { return copy->Field(0).toInt(); }, copy};
    }

    // A statement of the broker's, refused by name without running.
    ::testing::AssertionResult Refused(const std::function<void()>& aStatement)
    {
        try {
            aStatement();
        } catch (const EConnectionBusy& e) {
            if (e.Message().contains(QLatin1Char('"') + kSelect + QLatin1Char('"')))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the refusal names no reader: " << e.Message().toStdString();
        }
        return ::testing::AssertionFailure() << "it ran";
    }
    // A statement of Qt's driver, refused by name without running.
    ::testing::AssertionResult RefusedByQt(bool aRan, const QSqlError& aError)
    {
        if (aRan)
            return ::testing::AssertionFailure() << "it ran";
        if (!aError.text().contains(QLatin1Char('"') + kSelect + QLatin1Char('"')))
            return ::testing::AssertionFailure() << "the refusal names no reader: " << aError.text().toStdString();
        return ::testing::AssertionSuccess();
    }
};

// Every way a statement reaches the connection, tried while a reader is
// half-way through its rows: each is refused, none of them runs, and the
// reader reads all its rows; once it is done, each runs.
TEST_P(PostgresOwnerTest, NoStatementCutsAReadShort)
{
    TBroker* b = fBroker.get();
    QSqlDatabase db = b->Database();
    const struct
    {
        const char* Name;
        std::function<::testing::AssertionResult()> Refusal;
    } intruders[] = {
        {"a value", [&] { return Refused([&] { b->Execute(QStringLiteral("SELECT ?::int"), {42}); }); }},
        {"no value", [&] { return Refused([&] { b->Execute(QStringLiteral("SELECT 1")); }); }},
        {"a write", [&] { return Refused([&] { b->Execute(QStringLiteral("INSERT INTO written VALUES (1)")); }); }},
        {"typed by hand", [&] { return Refused([&] { b->ExecuteStatement(QStringLiteral("SELECT 1")); }); }},
        {"prepared", [&] { return Refused([&] { b->Prepare(QStringLiteral("SELECT 1"))->Execute(); }); }},
        {"a transaction", [&] { return Refused([&] { b->BeginTransaction(); }); }},
        {"the tables", [&] { return Refused([&] { b->TableNames(); }); }},
        {"the columns", [&] { return Refused([&] { b->ColumnNames(QStringLiteral("t")); }); }},
        {"a copy", [&] { return Refused([&] { TPostgresCopyOut(b, QStringLiteral("SELECT 1")); }); }},
        {"another query",
         [&] {
             QSqlQuery other(db);
             const bool ran = other.exec(QStringLiteral("INSERT INTO written VALUES (2)"));
             return RefusedByQt(ran, other.lastError());
         }},
        {"another forward-only query",
         [&] {
             QSqlQuery other(db);
             other.setForwardOnly(true);
             const bool ran = other.exec(QStringLiteral("SELECT a FROM t"));
             return RefusedByQt(ran, other.lastError());
         }},
        {"a prepared query",
         [&] {
             QSqlQuery other(db);
             bool ran = other.prepare(QStringLiteral("SELECT ?::int"));
             if (ran) {
                 other.addBindValue(7);
                 ran = other.exec();
             }
             return RefusedByQt(ran, other.lastError());
         }},
        {"Qt's BEGIN",
         [&] {
             const bool ran = db.transaction();
             return RefusedByQt(ran, db.lastError());
         }},
    };
    const struct
    {
        const char* Name;
        std::function<TReader()> Open;
    } readers[] = {{"a forward-only query", [&] { return QtQuery(); }}, {"a copy", [&] { return Copy(); }}};
    for (const auto& r : readers) {
        SCOPED_TRACE(r.Name);
        TReader reader = r.Open();
        int rows = 0;
        bool inOrder = true;
        while (reader.Next()) {
            ++rows;
            inOrder = inOrder && reader.Value() == rows;
            const int at = rows / 300 - 1;
            if (rows % 300 == 0 && at < int(std::size(intruders))) {
                EXPECT_TRUE(intruders[at].Refusal()) << intruders[at].Name;
            }
        }
        EXPECT_EQ(rows, kRows);
        EXPECT_TRUE(inOrder);
        EXPECT_FALSE(b->InTransaction());
        // Done with: the connection is free again.
        QSqlQuery q = b->Execute(QStringLiteral("SELECT ?::int"), {42});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 42);
        EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM written")), 0);
        QSqlQuery other(db);
        EXPECT_TRUE(other.exec(QStringLiteral("SELECT 1"))) << other.lastError().text().toStdString();
    }
}

// A forward-only query that is given up before its last row (finished, run
// again, or gone) lets go of the connection.
TEST_P(PostgresOwnerTest, AReadGivenUpLetsGo)
{
    const struct
    {
        const char* Name;
        std::function<void(std::unique_ptr<QSqlQuery>&)> GiveUp;
    } ways[] = {
        {"finished", [](std::unique_ptr<QSqlQuery>& q) { q->finish(); }},
        {"run again",
         [](std::unique_ptr<QSqlQuery>& q) { EXPECT_TRUE(q->exec(QStringLiteral("UPDATE t SET a = a WHERE false"))); }},
        {"gone", [](std::unique_ptr<QSqlQuery>& q) { q.reset(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        auto q = std::make_unique<QSqlQuery>(fBroker->Database());
        q->setForwardOnly(true);
        ASSERT_TRUE(q->exec(kSelect));
        ASSERT_TRUE(q->next());
        EXPECT_FALSE(fBroker->ConnectionHolder().isEmpty());
        way.GiveUp(q);
        EXPECT_EQ(fBroker->ConnectionHolder(), QString());
        QSqlQuery n = fBroker->Execute(QStringLiteral("SELECT count(*) FROM t"));
        ASSERT_TRUE(n.next());
        EXPECT_EQ(n.value(0).toInt(), kRows);
    }
}

// A roll-back is never refused (scope guards roll back on the way out): it
// ends what its transaction was still reading, and the reader learns so.
TEST_P(PostgresOwnerTest, ARollBackEndsTheReadsOfItsTransactionLoudly)
{
    {
        fBroker->BeginTransaction();
        QSqlQuery q(fBroker->Database());
        q.setForwardOnly(true);
        ASSERT_TRUE(q.exec(kSelect));
        ASSERT_TRUE(q.next());
        fBroker->RollbackTransaction();
        EXPECT_FALSE(q.next());
        EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("cut short"))) << q.lastError().text().toStdString();
    }
    {
        fBroker->BeginTransaction();
        TPostgresCopyOut copy(fBroker.get(), kSelect);
        ASSERT_TRUE(copy.Next());
        fBroker->RollbackTransaction();
        EXPECT_THROW(copy.Next(), EPersistenceError);
    }
    EXPECT_FALSE(fBroker->InTransaction());
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM t")), kRows);
}

} // namespace

INSTANTIATE_BOTH_ENGINES(PostgresOwnerTest);
