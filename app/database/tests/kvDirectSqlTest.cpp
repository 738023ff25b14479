#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "kvDirectSql.h"
#include "kvError.h"
#include "QuillaryWait.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <libpq-fe.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class DirectSqlTest : public DatabaseTest
{
};

namespace {

// A connection straight on libpq to a database of the test's server, with
// nothing set on its session: what the server does with a text.
class TPlainServerConnection
{
public:
    TPlainServerConnection(const QuillaryTest::TPostgresConnection& aServer, const QString& aDatabase)
    {
        const QByteArray host = aServer.Host.toUtf8(), port = QByteArray::number(aServer.Port),
                         name = aDatabase.toUtf8(), user = aServer.User.toUtf8(), password = aServer.Password.toUtf8();
        const char* const keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* const values[] = {host.constData(), port.constData(), name.constData(), user.constData(),
                                      password.constData(), nullptr};
        fConnection = PQconnectdbParams(keys, values, 0);
        if (PQstatus(fConnection) != CONNECTION_OK)
            ADD_FAILURE() << PQerrorMessage(fConnection);
        // The server's warnings (a backslash in a text) are no output here.
        PQsetNoticeProcessor(fConnection, [](void*, const char*) {}, nullptr);
    }
    ~TPlainServerConnection() { PQfinish(fConnection); }
    TPlainServerConnection(const TPlainServerConnection&) = delete;
    TPlainServerConnection& operator=(const TPlainServerConnection&) = delete;

    // Sends aSql as one simple query, which the server cuts into statements
    // itself; the first value of the last result as the server wrote it
    // ("" when it gave no rows). A failure fails the test.
    QString Run(const QString& aSql)
    {
        PGresult* result = PQexec(fConnection, aSql.toUtf8().constData());
        const auto clear = qScopeGuard([&] { PQclear(result); });
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            ADD_FAILURE() << PQresultErrorMessage(result) << " in " << aSql.toStdString();
            return QString();
        }
        return PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
    }

private:
    PGconn* fConnection = nullptr;
};

} // namespace

// Several statements run in turn in one transaction; a failing one undoes
// those before it and is named in the error.
TEST_P(DirectSqlTest, RunsEachStatementInTurnOrNone)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    const TkvDirectSqlResult done = kvExecuteDirectSql(
        b, QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', 'A;1', 1, "
                          "'x');\nINSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', 'B', 1, "
                          "'y');\nUPDATE Settings SET Value='z' WHERE Id IN ('A;1', 'B');\nSELECT Id, Value FROM "
                          "Settings WHERE Value='z' ORDER BY Id"));
    EXPECT_EQ(done.RowsAffected, 1 + 1 + 2);
    EXPECT_EQ(kvDirectSqlSummary(done), QStringLiteral("Rows Affected: 4\n2 rows"));
    ASSERT_TRUE(done.HasRows);
    ASSERT_EQ(done.Rows.RowCount(), 2);
    EXPECT_EQ(done.Rows.Value(0, 0).toString(), QStringLiteral("A;1"));

    try {
        kvExecuteDirectSql(b, QStringLiteral("DELETE FROM Settings WHERE Id='B'; SELECT nonsense FROM nowhere; "
                                             "DELETE FROM Settings"));
        ADD_FAILURE() << "the second statement fails";
    } catch (const EkvError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Statement 2 of 3 failed, and none of them was kept: ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Value='z'")).toInt(), 2);
    EXPECT_FALSE(b->InTransaction());
}

// Every column of a result is shown, each under a heading of its own, and
// the run says what it did: rows changed, or the rows a query gave.
TEST_P(DirectSqlTest, AResultIsShownWholeAndSaysWhatItDid)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    b->Execute(QStringLiteral("CREATE TABLE t (x INTEGER, s VARCHAR(10))"));
    b->Execute(QStringLiteral("INSERT INTO t VALUES (1, 'a'), (2, 'b')"));
    const QString count = IsPostgres() ? QStringLiteral("count") : QStringLiteral("count(*)");
    const QString countTwice = count + QStringLiteral(" (2)");
    const struct
    {
        const char* Sql;
        QStringList Headings;
        QVariantList FirstRow;
        const char* Summary;
    } cases[] = {
        {"SELECT 1 AS a, 2 AS a", {"a", "a (2)"}, {1, 2}, "1 row"},
        {"SELECT count(*), count(*) FROM t", {count, countTwice}, {2, 2}, "1 row"},
        {"SELECT x AS \"X\", x, s AS \"x (2)\", 4 AS x FROM t ORDER BY t.x",
         {"X", "x (2)", "x (2) (2)", "x (3)"}, {1, 1, "a", 4}, "2 rows"},
        {"SELECT * FROM t a JOIN t b ON a.x < b.x", {"x", "s", "x (2)", "s (2)"}, {1, "a", 2, "b"}, "1 row"},
        {"DELETE FROM t WHERE x = 0; UPDATE t SET s = 'changed' WHERE x = 2 RETURNING x, x",
         {"x", "x (2)"}, {2, 2}, "1 row"},
        {"UPDATE t SET s = 'again'; SELECT s FROM t WHERE x = 0", {"s"}, {}, "Rows Affected: 2\n0 rows"},
        {"UPDATE t SET s = 'more' WHERE x = 1", {}, {}, "Rows Affected: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        const TkvDirectSqlResult done = kvExecuteDirectSql(b, QString::fromUtf8(c.Sql));
        EXPECT_EQ(kvDirectSqlSummary(done), QString::fromUtf8(c.Summary));
        ASSERT_EQ(done.HasRows, !c.Headings.isEmpty());
        QStringList headings;
        for (qint32 i = 0; i < done.Rows.ColumnCount(); ++i)
            headings << done.Rows.ColumnAt(i).Name;
        EXPECT_EQ(headings, c.Headings);
        for (qsizetype i = 0; i < c.FirstRow.size(); ++i)
            EXPECT_EQ(done.Rows.Value(0, qint32(i)).toString(), c.FirstRow.at(i).toString()) << i;
    }
    // The change that gave rows was kept.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE s = 'more'")).toInt(), 1);
}

// A query's rows are kept to show up to a bound, and counted all; a run
// cancelled from another thread stops its statement, keeps nothing and says
// so.
TEST_P(DirectSqlTest, ALongRunShowsItsFirstRowsAndCanBeCancelled)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    const TkvDirectSqlResult many = kvExecuteDirectSql(
        b, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 25000) "
                          "SELECT x, 'row' FROM c"));
    EXPECT_EQ(many.RowCount, 25000);
    ASSERT_EQ(many.Rows.RowCount(), int(kvDirectSqlRowsShown));
    EXPECT_EQ(many.Rows.Value(0, 0).toInt(), 1);
    EXPECT_EQ(many.Rows.Value(int(kvDirectSqlRowsShown) - 1, 0).toInt(), int(kvDirectSqlRowsShown));
    EXPECT_EQ(kvDirectSqlSummary(many), QStringLiteral("25000 rows, the first 10000 shown"));

    b->Execute(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', 'S', 1, "
                              "'v')"));
    TkvDirectSqlCancel cancel;
    std::atomic<bool> ended = false;
    QString message;
    std::thread run([&] {
        try {
            kvExecuteDirectSql(b, QStringLiteral("DELETE FROM Settings;\nWITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                                 "SELECT x + 1 FROM c) SELECT count(*) FROM c"),
                               &cancel);
            message = QStringLiteral("the run ended by itself");
        } catch (const EkvError& e) {
            message = e.Message();
        }
        ended = true;
    });
    // Cancelled once the endless query runs, and again until the run ends:
    // the first may come before the query reached its engine.
    ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return cancel.RunningStatement() == 1 || ended; }));
    EXPECT_TRUE(QuillaryTest::WaitUntil([&] {
        cancel.Cancel();
        return bool(ended);
    }));
    run.join();
    EXPECT_EQ(message, QStringLiteral("The statements were cancelled at statement 2 of 2, and none of them was kept."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings")).toInt(), 1);
    EXPECT_FALSE(b->InTransaction());
}

// A statement that sets what the transaction is runs first in it, as on
// the server: nothing of the tool's own runs before it.
TEST_P(DirectSqlTest, ATransactionSetFirstRunsAsOnTheServer)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite sets no isolation level by statement";
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    const TkvDirectSqlResult done = kvExecuteDirectSql(
        b, QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE; SET TRANSACTION READ ONLY;\n"
                          "SELECT current_setting('transaction_isolation'), current_setting('transaction_read_only')"));
    ASSERT_TRUE(done.HasRows);
    EXPECT_EQ(done.Rows.Value(0, 0).toString(), QStringLiteral("serializable"));
    EXPECT_EQ(done.Rows.Value(0, 1).toString(), QStringLiteral("on"));
    // Once a query ran, the server refuses it, and nothing is kept.
    EXPECT_THROW(kvExecuteDirectSql(b, QStringLiteral("DELETE FROM Settings; SET TRANSACTION ISOLATION LEVEL "
                                                      "SERIALIZABLE")),
                 EkvError);
    EXPECT_FALSE(b->InTransaction());
}

// The statements run in the tool's own transaction: one that would begin,
// end or divide it is refused, however it is written, before anything runs;
// what the engine cannot run inside a transaction fails and keeps nothing.
TEST_P(DirectSqlTest, TransactionControlIsRefusedBeforeAnythingRuns)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    b->Execute(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', 'S', 1, "
                              "'v')"));
    const int settings = 1;
    const QString refused = QStringLiteral("Nothing was run: ");
    const QString failed = QStringLiteral("Statement 2 of 2 failed, and none of them was kept: ");
    const struct
    {
        const char* Sql;
        QString Message;
    } cases[] = {
        {"DELETE FROM Settings; COMMIT; BEGIN; SELECT * FROM no_such_table", refused + "COMMIT (statement 2 of 4) "},
        {"DELETE FROM Settings;\n  -- tidy up; then\n /* keep it */ commit", refused + "COMMIT (statement 2 of 2) "},
        {"UPDATE Settings SET Value='x;y'; COMMIT;", refused + "COMMIT (statement 2 of 2) "},
        {"DELETE FROM Settings; End Transaction", refused + "END (statement 2 of 2) "},
        {"  Begin", refused + "BEGIN "},
        {"start transaction", refused + "START TRANSACTION "},
        {"ABORT", refused + "ABORT "},
        {"DELETE FROM Settings; SAVEPOINT a; DELETE FROM Sessions; rollback to a",
         refused + "SAVEPOINT (statement 2 of 4) "},
        {"ROLLBACK TO SAVEPOINT a", refused + "ROLLBACK "},
        {"RELEASE a", refused + "RELEASE "},
        {"PREPARE TRANSACTION 'x'", refused + "PREPARE TRANSACTION "},
        {"DELETE FROM Settings; VACUUM", failed},
    };
    for (const auto& c : cases) {
        try {
            kvExecuteDirectSql(b, QString::fromLatin1(c.Sql));
            ADD_FAILURE() << c.Sql << " ran";
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().startsWith(c.Message)) << c.Sql << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings")).toInt(), settings) << c.Sql;
        EXPECT_FALSE(b->InTransaction()) << c.Sql;
        EXPECT_TRUE(b->DatabaseTransactionMark().isEmpty()) << c.Sql;
    }
    // A procedure may not commit inside the tool's transaction.
    if (IsPostgres()) {
        EXPECT_THROW(kvExecuteDirectSql(b, QStringLiteral("DELETE FROM Settings; DO $$ BEGIN COMMIT; END $$")),
                     EkvError);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings")).toInt(), settings);
        // Backslashes escape once set_config ran, which shows a COMMIT:
        // refused before it runs, and what ran before it undone.
        try {
            kvExecuteDirectSql(b, QStringLiteral("DELETE FROM Settings; SELECT "
                                                 "set_config('standard_conforming_strings', 'off', false); "
                                                 "SELECT 'a\\'; SELECT '; COMMIT; --'"));
            ADD_FAILURE() << "COMMIT ran";
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("None of them was kept: COMMIT (statement 4 of 4) ")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings")).toInt(), settings);
        EXPECT_FALSE(b->InTransaction());
    }
}

// Each statement reaches the engine alone, cut where the engine itself ends
// it: a ";" inside an escaped text, a dollar quote, a nested comment or a
// body of several statements does not end it, and what the engine would
// read as several is refused, never run in part. The counts are of rows
// really changed or read.
TEST_P(DirectSqlTest, EachStatementReachesTheEngineAsItReadsIt)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    b->Execute(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', 'S', 1, "
                              "'v')"));
    // What happens on each engine: it runs, it fails with any message, it
    // fails with a message that begins so, or (null) the engine does not
    // take this SQL at all.
    const char* const runs = "runs";
    const char* const fails = "fails";
    const char* const notHere = nullptr;
    const struct
    {
        const char* Sql;
        const char* OnPostgres;
        const char* OnSqlite;
        // A query and its first value afterwards.
        const char* Check;
        const char* Expected;
        // Rows affected, when it runs.
        int Rows;
    } cases[] = {
        // PostgreSQL reads E'\'' as one quote: the ROLLBACK after it is a
        // statement of its own. SQLite reads one unfinished statement.
        {R"(DELETE FROM Settings WHERE UpdateCount <> length(E'\'');ROLLBACK;DELETE FROM Settings;--')",
         "Nothing was run: ROLLBACK (statement 2 of 3) ", fails, "SELECT COUNT(*) FROM Settings", "1", 0},
        {R"(DELETE FROM Settings; SELECT E'a\''; COMMIT; DELETE FROM Settings)",
         "Nothing was run: COMMIT (statement 3 of 4) ", fails, "SELECT COUNT(*) FROM Settings", "1", 0},
        {"UPDATE Settings SET Value = $v$a; $$ROLLBACK;$$ b$v$ WHERE Id = 'S'", runs, notHere,
         "SELECT Value FROM Settings WHERE Id = 'S'", "a; $$ROLLBACK;$$ b", 1},
        // PostgreSQL's comments nest; SQLite's end at the first "*/".
        {"/* a /* nested; */ ROLLBACK; */ UPDATE Settings SET Value = 'n' WHERE Id = 'S'", runs,
         "Nothing was run: ROLLBACK (statement 1 of 2) ", "SELECT COUNT(*) FROM Settings WHERE Value = 'n'",
         nullptr, 1},
        // Bodies of several statements stay whole.
        {"CREATE TABLE Tally1 (n INTEGER); CREATE TABLE Marks1 (m INTEGER); INSERT INTO Tally1 VALUES (0);\n"
         "CREATE TRIGGER Counted1 AFTER INSERT ON Marks1 BEGIN UPDATE Tally1 SET n = n + 1; UPDATE Tally1 SET n = "
         "n + 1; END;\nINSERT INTO Marks1 VALUES (1)",
         notHere, runs, "SELECT n FROM Tally1", "2", 2},
        {"CREATE TABLE Tally2 (n INTEGER); CREATE TABLE Marks2 (m INTEGER); INSERT INTO Tally2 VALUES (0);\n"
         "CREATE FUNCTION count_up() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN UPDATE Tally2 SET n = n + 1; "
         "UPDATE Tally2 SET n = n + 1; RETURN NEW; END $$;\n"
         "CREATE TRIGGER Counted2 AFTER INSERT ON Marks2 FOR EACH ROW EXECUTE FUNCTION count_up();\n"
         "INSERT INTO Marks2 VALUES (1)",
         runs, notHere, "SELECT n FROM Tally2", "2", 2},
        {"CREATE TABLE Tally3 (n INTEGER); INSERT INTO Tally3 VALUES (0);\n"
         "CREATE PROCEDURE tally_up() LANGUAGE SQL BEGIN ATOMIC UPDATE Tally3 SET n = n + 1; UPDATE Tally3 SET n = "
         "n + CASE WHEN n > 0 THEN 1 ELSE 0 END; END;\nCALL tally_up()",
         runs, notHere, "SELECT n FROM Tally3", "2", 1},
        // Tables made, changed and dropped.
        {"CREATE TABLE Scratch (id INTEGER, t VARCHAR(10)); ALTER TABLE Scratch ADD COLUMN u INTEGER;\n"
         "INSERT INTO Scratch (id, t, u) VALUES (1, 'a;b', 2); CREATE INDEX Scratch_t ON Scratch (t);\n"
         "SELECT u FROM Scratch",
         runs, runs, "SELECT COUNT(*) FROM Scratch WHERE t = 'a;b'", "1", 1},
        {"DROP INDEX Scratch_t; DROP TABLE Scratch", runs, runs,
         "SELECT COUNT(*) FROM Settings WHERE Id = 'S'", "1", 0},
    };
    for (const auto& c : cases) {
        const char* outcome = IsPostgres() ? c.OnPostgres : c.OnSqlite;
        if (!outcome)
            continue;
        SCOPED_TRACE(c.Sql);
        const QString expected = c.Expected ? QString::fromUtf8(c.Expected)
                                            : QString::number(outcome == runs ? 1 : 0);
        try {
            const TkvDirectSqlResult result = kvExecuteDirectSql(b, QString::fromUtf8(c.Sql));
            EXPECT_STREQ(outcome, runs);
            EXPECT_EQ(result.RowsAffected, c.Rows);
        } catch (const EkvError& e) {
            EXPECT_STRNE(outcome, runs) << e.Message().toStdString();
            if (outcome != runs && outcome != fails) {
                EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(outcome))) << e.Message().toStdString();
            }
            // Nothing said to be kept or undone: nothing ran.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("ended the transaction"))) << e.Message().toStdString();
        }
        EXPECT_EQ(Scalar(QString::fromUtf8(c.Check)).toString(), expected);
        EXPECT_FALSE(b->InTransaction());
        EXPECT_TRUE(b->DatabaseTransactionMark().isEmpty());
    }
}

// The statements run on a connection of their own: a setting they make to
// their session never reaches the program's, which goes on storing,
// finding and reading its values exactly (another station reads them so
// too) and changes no other table.
TEST_P(DirectSqlTest, StatementsNeverReachTheProgramsSession)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    const std::unique_ptr<TBroker> station = b->NewConnection();
    const char* const settings[] = {
        "SET standard_conforming_strings = off", "SET client_encoding = 'LATIN1'",
        "SET search_path = pg_catalog",           "SET default_transaction_read_only = on",
        "SET TimeZone = 'Pacific/Chatham'",       "SET DateStyle = 'SQL, DMY'",
        "PRAGMA foreign_keys = OFF",              "PRAGMA case_sensitive_like = ON",
    };
    for (const char* setting : settings) {
        const bool pragma = std::string(setting).rfind("PRAGMA", 0) == 0;
        if (pragma == IsPostgres())
            continue;
        EXPECT_EQ(kvExecuteDirectSql(b, QString::fromLatin1(setting)).RowsAffected, 0) << setting;
        ExpectValuesKeptExactly(*b, *station, setting);
    }
}

// A setting typed into a run holds for the rest of it, as on the server
// with the same text run statement by statement in one transaction on a
// plain connection: where names are looked for, how dates are read, the
// time zone, and how a backslash in a text is read (so where a statement
// ends).
TEST_P(DirectSqlTest, ASettingTypedHoldsForTheRestOfTheRunAsOnTheServer)
{
    if (!IsPostgres())
        GTEST_SKIP() << "settings of a session are PostgreSQL's";
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    TScratchDatabase reference;
    CREATE_SCRATCH_DATABASE_OR_SKIP(reference, TTestEngine::PostgreSQL, QStringLiteral("plainserver"));
    TPlainServerConnection ours(Scratch().Connection(), Scratch().DatabaseName());
    const QString tables = QStringLiteral(
        "DROP SCHEMA IF EXISTS archive CASCADE; DROP TABLE IF EXISTS public.t, public.d; CREATE SCHEMA archive; "
        "CREATE TABLE archive.t (n INTEGER); CREATE TABLE public.t (n INTEGER); CREATE TABLE public.d (d DATE); "
        "INSERT INTO archive.t VALUES (1), (2); INSERT INTO public.t VALUES (1), (2)");
    // The rows of archive.t and public.t, and the dates of d.
    const QString state = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM archive.t) || ' ' || (SELECT COUNT(*) FROM public.t) || ' ' || "
        "COALESCE((SELECT string_agg(to_char(d, 'YYYY-MM-DD'), ',') FROM public.d), '-')");
    const struct
    {
        // What the server is sent, one simple query each; the tool is
        // given them joined by ";".
        QStringList Parts;
        const char* State;
        // The first value of the last query, where it is that of the last
        // part too.
        const char* Value;
    } cases[] = {
        {{"SET search_path = archive", "DELETE FROM t"}, "0 2 -", nullptr},
        {{"SET LOCAL search_path = archive", "DELETE FROM t"}, "0 2 -", nullptr},
        {{"SELECT set_config('search_path', 'archive', false)", "DELETE FROM t"}, "0 2 -", nullptr},
        {{"SET DateStyle = 'SQL, DMY'", "INSERT INTO d VALUES ('01/02/2026')", "SELECT d FROM d"}, "2 2 2026-02-01",
         "01/02/2026"},
        {{"SET TimeZone = 'Pacific/Chatham'", "SELECT current_setting('TimeZone')"}, "2 2 -", "Pacific/Chatham"},
        // The server reads the text after the setting with it.
        {{"SET standard_conforming_strings = off", R"(SELECT 'a\';DELETE FROM t;--')"}, "2 2 -",
         "a';DELETE FROM t;--"},
        {{"SET LOCAL standard_conforming_strings TO off", R"(SELECT 'a\';DELETE FROM t;--')"}, "2 2 -",
         "a';DELETE FROM t;--"},
        {{"SELECT set_config('standard_conforming_strings', 'off', false)", R"(SELECT 'a\';DELETE FROM t;--')"},
         "2 2 -", "a';DELETE FROM t;--"},
        {{"SET standard_conforming_strings = off", "RESET standard_conforming_strings",
          R"(SELECT 'a\';DELETE FROM t;--')"},
         "2 0 -", nullptr},
    };
    for (const auto& c : cases) {
        const QString text = c.Parts.join(QStringLiteral(";\n"));
        SCOPED_TRACE(text.toStdString());
        // Each run on a new connection, as the tool's.
        TPlainServerConnection server(reference.Connection(), reference.DatabaseName());
        ours.Run(tables);
        server.Run(tables);
        QString value;
        try {
            const TkvDirectSqlResult done = kvExecuteDirectSql(b, text);
            value = done.HasRows ? done.Rows.Value(0, 0).toString() : QString();
        } catch (const EkvError& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
        server.Run(QStringLiteral("BEGIN"));
        QString serverValue;
        for (const QString& part : c.Parts)
            serverValue = server.Run(part);
        server.Run(QStringLiteral("COMMIT"));
        EXPECT_EQ(ours.Run(state), server.Run(state));
        EXPECT_EQ(ours.Run(state), QString::fromLatin1(c.State));
        if (c.Value) {
            EXPECT_EQ(serverValue, QString::fromUtf8(c.Value));
            EXPECT_EQ(value, QString::fromUtf8(c.Value));
        }
    }
    // A text sent to the server in another encoding than UTF-8 would be
    // misread: the run stops there and keeps nothing.
    ours.Run(tables);
    try {
        kvExecuteDirectSql(b, QStringLiteral("DELETE FROM t; SET client_encoding = 'LATIN1'; SELECT 'caf\u00e9'"));
        ADD_FAILURE() << "the run went on in LATIN1";
    } catch (const EkvError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Statement 3 of 3 failed, and none of them was kept: "
                                                          "client_encoding is LATIN1 since a statement before")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(ours.Run(state), QStringLiteral("2 2 -"));
}

// A NUL character would end the text for the engine, which would run what
// comes before it: the text is refused whole, the NUL named.
TEST_P(DirectSqlTest, ANulCharacterIsRefusedBeforeAnythingRuns)
{
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    b->Execute(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', 'S', 1, "
                              "'v'), ('TkvboSetting', 'T', 1, 'w')"));
    const QString nul(QChar(u'\0'));
    const QString texts[] = {
        QStringLiteral("DELETE FROM Settings") + nul + QStringLiteral(" WHERE Id = 'S'"),
        QStringLiteral("UPDATE Settings SET Value = 'x' WHERE Id = 'T'; DELETE FROM Settings -- ") + nul,
    };
    for (const QString& text : texts) {
        try {
            kvExecuteDirectSql(b, text);
            ADD_FAILURE() << "a text with a NUL ran";
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("NUL character (U+0000)"))) << e.Message().toStdString();
        }
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Value IN ('v', 'w')")).toInt(), 2);
    }
}

// A connection lost in the middle of the run says so, and that the server
// kept nothing of it; the program's own connection goes on.
TEST_P(DirectSqlTest, ALostConnectionSaysNothingWasKept)
{
    if (!IsPostgres())
        GTEST_SKIP() << "an SQLite file has no connection to lose";
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    b->Execute(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', 'S', 1, "
                              "'v')"));
    try {
        kvExecuteDirectSql(b, QStringLiteral("DELETE FROM Settings; SELECT pg_terminate_backend(pg_backend_pid())"));
        ADD_FAILURE() << "the run went on without its connection";
    } catch (const EkvError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The connection to the database was lost during statement "
                                                          "2 of 2, and nothing was kept: ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings")).toInt(), 1);
    EXPECT_FALSE(b->InTransaction());
}

INSTANTIATE_BOTH_ENGINES(DirectSqlTest);
