#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "kvDirectSql.h"
#include "kvError.h"

#include <gtest/gtest.h>

// A ";" separates statements only outside quoted texts, quoted names and
// comments; empty statements are left out.
TEST(DirectSqlSplit, SeparatesOnlyOutsideQuotesAndComments)
{
    const struct
    {
        const char* Sql;
        QStringList Statements;
    } cases[] = {
        {"SELECT 1", {"SELECT 1"}},
        {"SELECT 1;", {"SELECT 1"}},
        {"  ;; SELECT 1 ;\n SELECT 2 ;  ", {"SELECT 1", "SELECT 2"}},
        {"INSERT INTO T VALUES ('a;b');UPDATE T SET V='it''s; ok'",
         {"INSERT INTO T VALUES ('a;b')", "UPDATE T SET V='it''s; ok'"}},
        {"SELECT \"odd;name\" FROM T; SELECT 2", {"SELECT \"odd;name\" FROM T", "SELECT 2"}},
        {"SELECT 1 -- one; two\n; SELECT 2", {"SELECT 1 -- one; two", "SELECT 2"}},
        {"SELECT /* a; b */ 1; SELECT 2", {"SELECT /* a; b */ 1", "SELECT 2"}},
        {"DO $$ BEGIN PERFORM 1; END $$; SELECT 2", {"DO $$ BEGIN PERFORM 1; END $$", "SELECT 2"}},
        {"SELECT $x$;$x$; SELECT 2", {"SELECT $x$;$x$", "SELECT 2"}},
        {"-- only a comment;\n/* and; another */", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvSplitSqlStatements(QString::fromLatin1(c.Sql)), c.Statements) << c.Sql;
}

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

// A statement that PostgreSQL reads as several (a backslash escape the
// splitting does not know) may still end the transaction: the run stops
// there and says what was kept.
TEST_P(DirectSqlTest, AStatementThatEndsTheTransactionAnywayIsReportedTruthfully)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite runs one statement at a time";
    ASSERT_TRUE(DB()->Connect(Path(), true));
    TBroker* b = DB()->Broker();
    const struct
    {
        const char* Id;
        const char* Hidden;
        QString Message;
    } cases[] = {
        {"A", "COMMIT; BEGIN; SELECT 'x'",
         QStringLiteral("Statement 2 of 2 ended the transaction, and the changes made up to it were kept.")},
        // The driver reports the first part's result only.
        {"B", "COMMIT; SELECT * FROM no_such_table; SELECT 'x'",
         QStringLiteral("Statement 2 of 2 ended the transaction, and the changes made up to it were kept.")},
        {"C", "ROLLBACK; SELECT 'x'",
         QStringLiteral("Statement 2 of 2 ended the transaction, and the changes made before it were undone.")},
    };
    for (const auto& c : cases) {
        b->Execute(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', ?, "
                                  "1, 'v')"),
                   {QString::fromLatin1(c.Id)});
        const QString sql = QStringLiteral("DELETE FROM Settings WHERE Id='%1'; SELECT E'a\\''; %2")
                                .arg(QString::fromLatin1(c.Id), QString::fromLatin1(c.Hidden));
        ASSERT_EQ(kvSplitSqlStatements(sql).size(), 2) << sql.toStdString();
        try {
            kvExecuteDirectSql(b, sql);
            ADD_FAILURE() << c.Id << " ran";
        } catch (const EkvError& e) {
            EXPECT_TRUE(e.Message().startsWith(c.Message)) << c.Id << ": " << e.Message().toStdString();
        }
        const QString id = QString::fromLatin1(c.Id);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Id=?"), {id}).toInt(),
                  id == QLatin1String("C") ? 1 : 0)
            << c.Id;
        EXPECT_FALSE(b->InTransaction()) << c.Id;
        EXPECT_TRUE(b->DatabaseTransactionMark().isEmpty()) << c.Id;
    }
}

INSTANTIATE_BOTH_ENGINES(DirectSqlTest);
