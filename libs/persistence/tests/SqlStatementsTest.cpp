// SQL typed by hand cut into statements as each engine reads it.
#include "SqlStatements.h"

#include <gtest/gtest.h>

namespace {

// A ";" ends a statement only in code as the engine reads it: outside its
// quoted texts and names, its comments and a body of several statements.
TEST(SqlStatements, EndWhereTheEngineEndsThem)
{
    const struct
    {
        const char* Sql;
        QStringList Postgres;
        QStringList Sqlite;
    } cases[] = {
        {"SELECT 1", {"SELECT 1"}, {"SELECT 1"}},
        {"  ;; SELECT 1 ;\n SELECT 2 ;  ", {"SELECT 1", "SELECT 2"}, {"SELECT 1", "SELECT 2"}},
        {"INSERT INTO T VALUES ('a;b');UPDATE T SET V='it''s; ok'",
         {"INSERT INTO T VALUES ('a;b')", "UPDATE T SET V='it''s; ok'"},
         {"INSERT INTO T VALUES ('a;b')", "UPDATE T SET V='it''s; ok'"}},
        {R"(SELECT "odd;name" FROM T; SELECT 2)", {R"(SELECT "odd;name" FROM T)", "SELECT 2"},
         {R"(SELECT "odd;name" FROM T)", "SELECT 2"}},
        {"SELECT 1 -- one; two\n; SELECT 2", {"SELECT 1 -- one; two", "SELECT 2"},
         {"SELECT 1 -- one; two", "SELECT 2"}},
        {"-- only a comment;\n/* and; another */", {}, {}},
        // A backslash is a plain character in '...'; in PostgreSQL's E'...'
        // it escapes the quote after it (not so after a name: namE'...').
        {R"(SELECT 'a\'; SELECT E'it\'s; fine'; SELECT namE'b\'; SELECT 2)",
         {R"(SELECT 'a\')", R"(SELECT E'it\'s; fine')", R"(SELECT namE'b\')", "SELECT 2"},
         {R"(SELECT 'a\')", R"(SELECT E'it\'s)", R"(fine'; SELECT namE'b\'; SELECT 2)"}},
        // PostgreSQL's comments nest.
        {"SELECT /* a /* b; */ c; */ 1; SELECT 2", {"SELECT /* a /* b; */ c; */ 1", "SELECT 2"},
         {"SELECT /* a /* b; */ c", "*/ 1", "SELECT 2"}},
        // PostgreSQL's dollar quotes; SQLite's names in brackets and
        // backquotes.
        {"DO $$ BEGIN PERFORM 1; END $$; SELECT $x$;$$;$x$, [a;b]",
         {"DO $$ BEGIN PERFORM 1; END $$", "SELECT $x$;$$;$x$, [a", "b]"},
         {"DO $$ BEGIN PERFORM 1", "END $$", "SELECT $x$", "$$", "$x$, [a;b]"}},
        {"SELECT `c;d` FROM t; SELECT 2", {"SELECT `c", "d` FROM t", "SELECT 2"}, {"SELECT `c;d` FROM t", "SELECT 2"}},
        // A routine's body in SQL (PostgreSQL), a trigger's body (SQLite).
        {"CREATE OR REPLACE FUNCTION f(a int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT a; SELECT CASE WHEN a > 0 "
         "THEN a END; END; SELECT f(1)",
         {"CREATE OR REPLACE FUNCTION f(a int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT a; SELECT CASE WHEN a > 0 "
          "THEN a END; END",
          "SELECT f(1)"},
         {"CREATE OR REPLACE FUNCTION f(a int) RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT a",
          "SELECT CASE WHEN a > 0 THEN a END", "END", "SELECT f(1)"}},
        {"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; DELETE FROM c; END; SELECT 1",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b", "DELETE FROM c", "END", "SELECT 1"},
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; DELETE FROM c; END", "SELECT 1"}},
        {"BEGIN; SELECT 1; END;", {"BEGIN", "SELECT 1", "END"}, {"BEGIN", "SELECT 1", "END"}},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.Sql);
        EXPECT_EQ(SplitSqlStatements(sql, TSqlDialect::PostgreSQL), c.Postgres) << c.Sql;
        EXPECT_EQ(SplitSqlStatements(sql, TSqlDialect::SQLite), c.Sqlite) << c.Sql;
    }
}

} // namespace
