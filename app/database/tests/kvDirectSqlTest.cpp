#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "kvDirectSql.h"
#include "kvError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class DirectSqlTest : public DatabaseTest
{
};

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
    EXPECT_EQ(done.RowsAffected, 1 + 1 + 2 + 2);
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
         runs, runs, "SELECT COUNT(*) FROM Scratch WHERE t = 'a;b'", "1", 2},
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
