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

INSTANTIATE_BOTH_ENGINES(DirectSqlTest);
