// One owner of a PostgreSQL connection at a time: the broker owns its libpq
// connection, and while a COPY still sends or reads rows on it a statement
// would end the COPY silently; it is refused instead, naming what holds the
// connection.
#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "PostgresBroker.h"
#include "PostgresCopy.h"
#include "PostgresQuery.h"

#include <QSqlDatabase>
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

    TPgConnection& Connection() { return static_cast<TPostgresBroker&>(*fBroker).Connection(); }

    // What holds the connection while it goes on a row at a time: it reads
    // the rows of kSelect, or writes as many into "written".
    struct THolder
    {
        std::function<bool()> Next;
        std::function<int()> Value;
        std::function<void()> End;
        std::shared_ptr<void> Keep;
    };
    THolder CopyOut()
    {
        auto copy = std::make_shared<TPostgresCopyOut>(fBroker.get(), kSelect);
        return {[copy] { return copy->Next(); }, [copy] { return copy->Field(0).toInt(); }, [] {}, copy};
    }
    THolder CopyIn()
    {
        auto copy = std::make_shared<TPostgresCopyIn>(fBroker.get(), QStringLiteral("COPY written (a) FROM STDIN"));
        auto row = std::make_shared<int>(0);
        return {[copy, row] {
                    if (*row == kRows)
                        return false;
                    const QByteArray text = QByteArray::number(++*row);
                    copy->AddPlain(text.constData(), text.size());
                    copy->EndRow();
                    return true;
                },
                [row] { return *row; }, [copy] { copy->Finish(); }, copy};
    }

    // A statement, refused by name without running.
    ::testing::AssertionResult Refused(const std::function<void()>& aStatement, const QString& aHolder)
    {
        try {
            aStatement();
        } catch (const EConnectionBusy& e) {
            if (e.Message().contains(QLatin1Char('"') + aHolder + QLatin1Char('"')))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the refusal names no holder: " << e.Message().toStdString();
        }
        return ::testing::AssertionFailure() << "it ran";
    }
};

// Every way a statement reaches the connection, tried while a COPY is
// half-way through its rows: each is refused, none of them runs, and the
// COPY goes through all its rows; once it is done, each runs.
TEST_P(PostgresOwnerTest, NoStatementCutsACopyShort)
{
    TBroker* b = fBroker.get();
    const struct
    {
        const char* Name;
        std::function<THolder()> Open;
        QString Statement;
        int Written;
    } holders[] = {{"a copy out", [&] { return CopyOut(); }, kSelect, 0},
                   {"a copy in", [&] { return CopyIn(); }, QStringLiteral("COPY written (a) FROM STDIN"), kRows}};
    for (const auto& h : holders) {
        SCOPED_TRACE(h.Name);
        const auto refused = [&](const std::function<void()>& aStatement) { return Refused(aStatement, h.Statement); };
        const struct
        {
            const char* Name;
            std::function<::testing::AssertionResult()> Refusal;
        } intruders[] = {
            {"a value", [&] { return refused([&] { b->Execute(QStringLiteral("SELECT ?::int"), {42}); }); }},
            {"no value", [&] { return refused([&] { b->Execute(QStringLiteral("SELECT 1")); }); }},
            {"a write", [&] { return refused([&] { b->Execute(QStringLiteral("INSERT INTO written VALUES (-1)")); }); }},
            {"typed by hand", [&] { return refused([&] { b->ExecuteStatement(QStringLiteral("SELECT 1")); }); }},
            {"prepared", [&] { return refused([&] { b->Prepare(QStringLiteral("SELECT 1"))->Execute(); }); }},
            {"a transaction", [&] { return refused([&] { b->BeginTransaction(); }); }},
            {"the tables", [&] { return refused([&] { b->TableNames(); }); }},
            {"the columns", [&] { return refused([&] { b->ColumnNames(QStringLiteral("t")); }); }},
            {"the indexes", [&] { return refused([&] { b->IndexNames(QStringLiteral("t")); }); }},
            {"the transaction's mark", [&] { return refused([&] { b->DatabaseTransactionMark(); }); }},
            {"a cancel", [&] { return refused([&] { b->Interrupter(); }); }},
            {"a copy", [&] { return refused([&] { TPostgresCopyOut(b, QStringLiteral("SELECT 1")); }); }},
            {"a statement on the connection itself",
             [&] { return refused([&] { PgExecute(Connection(), QStringLiteral("INSERT INTO written VALUES (-2)")); }); }},
        };
        THolder holder = h.Open();
        int rows = 0;
        bool inOrder = true;
        while (holder.Next()) {
            ++rows;
            inOrder = inOrder && holder.Value() == rows;
            const int at = rows / 300 - 1;
            if (rows % 300 == 0 && at < int(std::size(intruders))) {
                EXPECT_TRUE(intruders[at].Refusal()) << intruders[at].Name;
            }
        }
        holder.End();
        holder = {};
        EXPECT_EQ(rows, kRows);
        EXPECT_TRUE(inOrder);
        EXPECT_FALSE(b->InTransaction());
        // Done with: the connection is free again.
        QSqlQuery q = b->Execute(QStringLiteral("SELECT ?::int"), {42});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 42);
        EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM written")), h.Written);
        EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM written WHERE a < 0")), 0);
        b->Execute(QStringLiteral("DELETE FROM written"));
    }
}

// A COPY given up before its last row lets go of the connection; one that
// wrote rows keeps none of them.
TEST_P(PostgresOwnerTest, ACopyGivenUpLetsGo)
{
    {
        auto copy = std::make_unique<TPostgresCopyOut>(fBroker.get(), kSelect);
        ASSERT_TRUE(copy->Next());
        EXPECT_FALSE(fBroker->ConnectionHolder().isEmpty());
        copy.reset();
        EXPECT_EQ(fBroker->ConnectionHolder(), QString());
    }
    {
        auto copy = std::make_unique<TPostgresCopyIn>(fBroker.get(), QStringLiteral("COPY written (a) FROM STDIN"));
        copy->AddPlain("7", 1);
        copy->EndRow();
        EXPECT_FALSE(fBroker->ConnectionHolder().isEmpty());
        copy.reset();
        EXPECT_EQ(fBroker->ConnectionHolder(), QString());
    }
    EXPECT_EQ(CountRows(QStringLiteral("SELECT count(*) FROM t")), kRows);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT count(*) FROM written")), 0);
}

// The broker alone opens and runs its connection: Qt's SQL layer holds no
// connection of it.
TEST_P(PostgresOwnerTest, TheBrokerOwnsItsConnectionAlone)
{
    EXPECT_FALSE(fBroker->Database().isValid());
    EXPECT_FALSE(QSqlDatabase::connectionNames().contains(fBroker->ConnectionName()));
    EXPECT_NE(Connection().Handle(), nullptr);
    // Closed and opened again: another connection, and the broker's
    // statements run on it as before.
    fBroker->Disconnect();
    EXPECT_FALSE(fBroker->IsConnected());
    EXPECT_THROW(fBroker->Execute(QStringLiteral("SELECT 1")), EPersistenceError);
    fBroker->Connect();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT count(*) FROM t")), kRows);
    EXPECT_TRUE(fBroker->HasTable(QStringLiteral("T")));
    EXPECT_EQ(fBroker->ColumnNames(QStringLiteral("Written")), QStringList{QStringLiteral("a")});
    // A COMMIT that the server turns into a roll-back (a statement in the
    // transaction failed behind the broker's back) is no commit.
    fBroker->BeginTransaction();
    fBroker->Execute(QStringLiteral("INSERT INTO written VALUES (1)"));
    EXPECT_THROW(PgExecute(Connection(), QStringLiteral("SELECT 1 / 0")), EPersistenceError);
    try {
        fBroker->CommitTransaction();
        ADD_FAILURE() << "the commit was taken for done";
    } catch (const EPersistenceError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot commit the transaction"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(fBroker->InTransaction());
    EXPECT_EQ(CountRows(QStringLiteral("SELECT count(*) FROM written")), 0);
}

// A roll-back is never refused (scope guards roll back on the way out): it
// ends the COPY its transaction had going, and the COPY learns so.
TEST_P(PostgresOwnerTest, ARollBackEndsTheCopiesOfItsTransactionLoudly)
{
    {
        fBroker->BeginTransaction();
        TPostgresCopyOut copy(fBroker.get(), kSelect);
        ASSERT_TRUE(copy.Next());
        fBroker->RollbackTransaction();
        EXPECT_THROW(copy.Next(), EPersistenceError);
    }
    {
        fBroker->BeginTransaction();
        TPostgresCopyIn copy(fBroker.get(), QStringLiteral("COPY written (a) FROM STDIN"));
        copy.AddPlain("7", 1);
        copy.EndRow();
        fBroker->RollbackTransaction();
        EXPECT_THROW(copy.Finish(), EPersistenceError);
    }
    EXPECT_FALSE(fBroker->InTransaction());
    EXPECT_EQ(fBroker->ConnectionHolder(), QString());
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM t")), kRows);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM written")), 0);
}

} // namespace

INSTANTIATE_BOTH_ENGINES(PostgresOwnerTest);
