// SQL typed by hand cut into statements as each engine reads it.
#include "SqlStatements.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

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

// PostgreSQL reads a backslash in '...' as an escape once the session set
// standard_conforming_strings off, and the statements after a SET or RESET
// of it are cut as the server will read them once it ran.
TEST(SqlStatements, FollowWhatTheSessionSetsAboutBackslashes)
{
    const QString plain = QStringLiteral("plain");
    const QString escapes = QStringLiteral("escapes");
    const struct
    {
        const char* Sql;
        TSqlBackslash Start;
        // Each statement, and how it was read.
        QList<std::pair<QString, QString>> Statements;
    } cases[] = {
        {R"(SET standard_conforming_strings = off; SELECT 'a\';DELETE FROM t;--')",
         TSqlBackslash::Plain,
         {{"SET standard_conforming_strings = off", plain}, {R"(SELECT 'a\';DELETE FROM t;--')", escapes}}},
        {R"(set LOCAL /* x */ "Standard_Conforming_Strings" TO 'of'; SELECT 'a\';b')",
         TSqlBackslash::Plain,
         {{R"(set LOCAL /* x */ "Standard_Conforming_Strings" TO 'of')", plain}, {R"(SELECT 'a\';b')", escapes}}},
        // RESET and DEFAULT go back to the reading the session began with.
        {"SET standard_conforming_strings = off; RESET standard_conforming_strings; SELECT 'a\\';DELETE FROM t;--'",
         TSqlBackslash::Plain,
         {{"SET standard_conforming_strings = off", plain},
          {"RESET standard_conforming_strings", escapes},
          {"SELECT 'a\\'", plain},
          {"DELETE FROM t", plain}}},
        {R"(SELECT 'a\';b'; SET SESSION standard_conforming_strings = true; SELECT 'c\'; RESET ALL; SELECT 'd\';e')",
         TSqlBackslash::Escapes,
         {{R"(SELECT 'a\';b')", escapes},
          {"SET SESSION standard_conforming_strings = true", escapes},
          {R"(SELECT 'c\')", plain},
          {"RESET ALL", plain},
          {R"(SELECT 'd\';e')", escapes}}},
        {R"(SET standard_conforming_strings TO DEFAULT; SELECT 'a\';b')",
         TSqlBackslash::Escapes,
         {{"SET standard_conforming_strings TO DEFAULT", escapes}, {R"(SELECT 'a\';b')", escapes}}},
        // A value the server refuses, another setting, a mention: no change.
        {"SET standard_conforming_strings = maybe; SET escape_string_warning = off; "
         R"(SHOW standard_conforming_strings; SELECT 'a\';b')",
         TSqlBackslash::Plain,
         {{"SET standard_conforming_strings = maybe", plain},
          {"SET escape_string_warning = off", plain},
          {"SHOW standard_conforming_strings", plain},
          {R"(SELECT 'a\')", plain},
          {"b'", plain}}},
    };
    for (const auto& c : cases) {
        QList<std::pair<QString, QString>> read;
        const QString sql = QString::fromUtf8(c.Sql);
        const QList<TSqlStatement> statements = ReadSqlStatements(sql, TSqlDialect::PostgreSQL, c.Start);
        for (qsizetype n = 0; n < statements.size(); ++n) {
            const TSqlStatement& statement = statements.at(n);
            read.append({statement.Text, statement.Backslash == TSqlBackslash::Plain ? plain : escapes});
            // What follows the statement begins where Next says.
            const QList<TSqlStatement> rest =
                ReadSqlStatements(sql.mid(statement.Next), TSqlDialect::PostgreSQL,
                                  n + 1 < statements.size() ? statements.at(n + 1).Backslash : c.Start);
            EXPECT_EQ(rest.isEmpty() ? QString() : rest.first().Text,
                      n + 1 < statements.size() ? statements.at(n + 1).Text : QString())
                << c.Sql;
        }
        EXPECT_EQ(read, c.Statements) << c.Sql;
        // SQLite has no such setting.
        EXPECT_EQ(ReadSqlStatements(sql, TSqlDialect::SQLite, c.Start).size(),
                  SplitSqlStatements(sql, TSqlDialect::SQLite).size())
            << c.Sql;
    }
}

// SQLite ends a statement where its own test of a complete statement says
// so: the cut agrees with sqlite3_complete asked of each piece, around
// trigger bodies written every way (CASE ... END inside, TEMP, EXPLAIN,
// END in quotes, comments and words that only begin with END).
TEST(SqlStatements, SqliteEndsWhereSqliteReadsACompleteStatement)
{
    const char* const scripts[] = {
        "CREATE TRIGGER t AFTER INSERT ON a BEGIN SELECT CASE WHEN 1 THEN 2 END; END; SELECT 1",
        "create temp trigger t after insert on a begin delete from b; end ; select 1; select 2",
        "CREATE TEMPORARY TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; /* c */ END /* d */; SELECT 1",
        "EXPLAIN CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; END; SELECT 1",
        "EXPLAIN QUERY PLAN SELECT 1; CREATE TRIGGER t AFTER INSERT ON a BEGIN SELECT 'END;'; END; SELECT 2",
        "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; ENDING; SELECT 1; END; SELECT 2",
        "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; \"END\"; END; SELECT 2",
        "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b;\n-- end;\nEND;SELECT [end;];SELECT 3",
        "CREATE TABLE trigger_log (x); CREATE INDEX i ON trigger_log (x); SELECT 1",
        "CREATE VIEW v AS SELECT 1; CREATE TRIGGER x INSTEAD OF INSERT ON v BEGIN SELECT 1; END;",
        "CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; SELECT 1; SELECT 2",
    };
    for (const char* script : scripts) {
        const QString sql = QString::fromUtf8(script);
        QStringList expected;
        qsizetype start = 0;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            if (sql.at(i) != QLatin1Char(';') || !sqlite3_complete(sql.mid(start, i - start + 1).toUtf8().constData()))
                continue;
            if (const QString piece = sql.mid(start, i - start).trimmed(); !piece.isEmpty())
                expected << piece;
            start = i + 1;
        }
        if (const QString rest = sql.mid(start).trimmed(); !rest.isEmpty())
            expected << rest;
        EXPECT_EQ(SplitSqlStatements(sql, TSqlDialect::SQLite), expected) << script;
    }
}

} // namespace
