// Statements run with values: names made positions without touching quoted
// texts, comments or casts; values that arrive as they were given on both
// engines; and on PostgreSQL a statement run again kept prepared (one
// round trip) across transactions, table changes and a new connection, in
// a bounded set that the broker alone runs and that follows what the
// server lost.
#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "PostgresBroker.h"
#include "PostgresCopy.h"
#include "PostgresKeptStatements.h"
#include "PostgresQuery.h"
#include "PostgresValues.h"
#include "Selector.h"
#include "SqliteBroker.h"

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>
#include <optional>

using namespace PersistenceTest;

namespace {

// How a text holding a NUL character at aCharacter is refused, after its
// name.
QString NulRefusal(qsizetype aCharacter)
{
    return QStringLiteral(" holds a NUL character (U+0000) at character %1, which the database cannot take")
        .arg(aCharacter);
}

TEST(PositionalSql, NamesBecomePositionsOutsideTextsCommentsAndCasts)
{
    const QVariantMap params{{QStringLiteral(":a"), 1}, {QStringLiteral("b"), 2}};
    struct TCase
    {
        QString Sql;
        QString Expected;
        QVariantList Values;
    } cases[] = {
        {QStringLiteral("x = :a OR y = :b OR z = :a"), QStringLiteral("x = ? OR y = ? OR z = ?"), {1, 2, 1}},
        {QStringLiteral("t = ':a' AND \"c:b\" = :b"), QStringLiteral("t = ':a' AND \"c:b\" = ?"), {2}},
        {QStringLiteral("n::text = :a -- :b\n"), QStringLiteral("n::text = ? -- :b\n"), {1}},
        {QStringLiteral("v = :missing"), QStringLiteral("v = ?"), {QVariant()}},
        {QStringLiteral("v = ?"), QStringLiteral("v = ?"), {}},
    };
    for (const TSqlDialect dialect : {TSqlDialect::SQLite, TSqlDialect::PostgreSQL}) {
        for (const TCase& c : cases) {
            QVariantList values;
            EXPECT_EQ(TBroker::PositionalSql(c.Sql, dialect, params, values), c.Expected) << c.Sql.toStdString();
            EXPECT_EQ(values, c.Values) << c.Sql.toStdString();
        }
    }
}

// Values are numbered where PostgreSQL reads code: not inside its escaped
// texts, dollar quotes, names or nested comments.
TEST(PgNumberedSql, NumbersValuesInCodeAsPostgresReadsIt)
{
    const struct
    {
        const char* Sql;
        const char* Numbered;
        int Count;
    } cases[] = {
        {"SELECT ?, ?", "SELECT $1, $2", 2},
        {R"(SELECT E'it\'s ?', ?)", R"(SELECT E'it\'s ?', $1)", 1},
        {"SELECT 1 /* a /* nested */ ? */, ?", "SELECT 1 /* a /* nested */ ? */, $1", 1},
        {"SELECT '?', \"?\", $$?$$, $t$ ? $t$ -- ?\n, ?", "SELECT '?', \"?\", $$?$$, $t$ ? $t$ -- ?\n, $1", 1},
    };
    for (const auto& c : cases) {
        int count = -1;
        EXPECT_EQ(PgNumberedSql(QString::fromUtf8(c.Sql), &count), QByteArray(c.Numbered)) << c.Sql;
        EXPECT_EQ(count, c.Count) << c.Sql;
    }
}

class ExecuteTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fBroker->Execute(QStringLiteral("CREATE TABLE kept (id INTEGER, t TEXT, w %1)").arg(fBroker->DateTimeType()));
    }

    // The statements the PostgreSQL broker keeps prepared.
    QStringList Kept() const
    {
        auto* pg = dynamic_cast<TPostgresBroker*>(fBroker.get());
        return pg ? pg->KeptStatementNames() : QStringList();
    }

    int ServerStatements()
    {
        QSqlQuery q = fBroker->Execute(
            QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE 'quillary_kept_%'"));
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_P(ExecuteTest, ValuesArriveAsGivenByPositionAndByName)
{
    const QString texts[] = {QStringLiteral("O'Brien \\ \"signs\""), QStringLiteral("$1 ? :a"), QString()};
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 10, 123));
    for (int i = 0; i < 3; ++i) // the same statement each time
        fBroker->Execute(QStringLiteral("INSERT INTO kept (id, t, w) VALUES (?, ?, ?)"),
                         {i, texts[i].isNull() ? QVariant() : QVariant(texts[i]), fBroker->BindDateTime(when.addDays(i))});
    for (int i = 0; i < 3; ++i) {
        QSqlQuery q = fBroker->ExecuteNamed(QStringLiteral("SELECT t, w FROM kept WHERE id = :id AND id < :id + 1"),
                                            {{QStringLiteral("id"), i}});
        ASSERT_TRUE(q.next()) << i;
        EXPECT_EQ(q.value(0).isNull(), texts[i].isNull()) << i;
        EXPECT_EQ(q.value(0).toString(), texts[i]) << i;
        EXPECT_FALSE(q.next());
    }
    // A wrong statement says what the database said, and the next one runs.
    EXPECT_THROW(fBroker->Execute(QStringLiteral("SELECT nothere FROM kept WHERE id = ?"), {1}), EPersistenceError);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM kept WHERE id >= ?"), {1}), 2);
}

TEST_P(ExecuteTest, AStatementRunAgainIsPreparedOnce)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite has no round trips";
    const QString sql = QStringLiteral("SELECT id, t FROM kept WHERE id = ?");
    const auto read = [&](int aId) {
        QSqlQuery q = fBroker->Execute(sql, {aId});
        return q.next() ? q.value(1).toString() : QStringLiteral("<none>");
    };
    fBroker->Execute(QStringLiteral("INSERT INTO kept (id, t) VALUES (?, ?)"), {1, QStringLiteral("one")});
    const int before = ServerStatements();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read(1), QStringLiteral("one"));
    EXPECT_EQ(ServerStatements(), before + 1);
    EXPECT_EQ(Kept().size(), before + 1);

    // Kept across a transaction rolled back.
    fBroker->BeginTransaction();
    EXPECT_EQ(read(1), QStringLiteral("one"));
    fBroker->RollbackTransaction();
    EXPECT_EQ(read(1), QStringLiteral("one"));

    // A table changed: the statement reads its new columns.
    fBroker->Execute(QStringLiteral("ALTER TABLE kept DROP COLUMN t"));
    fBroker->Execute(QStringLiteral("ALTER TABLE kept ADD COLUMN t TEXT"));
    fBroker->Execute(QStringLiteral("UPDATE kept SET t = ? WHERE id = ?"), {QStringLiteral("uno"), 1});
    EXPECT_EQ(read(1), QStringLiteral("uno"));

    // A new connection prepares it again.
    fBroker->Disconnect();
    fBroker->Connect();
    EXPECT_EQ(read(1), QStringLiteral("uno"));
    EXPECT_EQ(ServerStatements(), int(Kept().size()));
}

// Every statement the broker prepares is kept by its text, and the
// connection holds no more than the broker keeps: a plug-in's look-up run
// again and again with other values is prepared once; statements of ever
// new texts make room by giving up those used least, and one its caller
// held meanwhile is prepared again when it runs.
TEST_P(ExecuteTest, TheConnectionHoldsNoMoreStatementsThanTheBrokerKeeps)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite's statements live in the program";
    const auto held = [&] { return CountRows(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")); };
    for (int i = 0; i < 3; ++i) {
        auto contact = New(QStringLiteral("TTestContact"));
        contact->SetValue(QStringLiteral("Name"), QStringLiteral("n%1").arg(i));
        contact->Store();
    }
    fBroker->Execute(QStringLiteral("INSERT INTO kept (id, t) VALUES (?, ?)"), {1, QStringLiteral("one")});
    std::unique_ptr<TBrokerStatement> first = fBroker->Prepare(QStringLiteral("SELECT t FROM kept WHERE id = ?"));

    TSelector lookUp(fBroker.get());
    lookUp.SetCommand(QStringLiteral("SELECT * FROM TTestContact WHERE Name = :Name"));
    int afterTheFirst = 0;
    for (int i = 0; i < 2000; ++i) {
        lookUp.SetParam(QStringLiteral("Name"), QStringLiteral("n%1").arg(i % 4));
        ASSERT_EQ(lookUp.Open().size(), i % 4 < 3 ? 1u : 0u) << i;
        if (i == 3)
            afterTheFirst = held();
    }
    EXPECT_EQ(held(), afterTheFirst);

    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) + %1 FROM kept WHERE id = ?").arg(i), {1}), i + 1);
    EXPECT_LE(held(), TPostgresKeptStatements::kMaxKept);
    EXPECT_EQ(held(), int(Kept().size()));
    first->Bind(0, 1);
    ASSERT_TRUE(first->Execute()) << first->ErrorText().toStdString();
    ASSERT_TRUE(first->Next());
    EXPECT_EQ(first->Value(0).toString(), QStringLiteral("one"));
}

// A statement the server lost, whoever deallocated it, is prepared again
// and runs; another statement put under a name the broker used never runs
// in its place. Through the broker the loss is seen coming; behind its
// back it is seen when the server refuses to run the statement, which in a
// transaction ends the transaction (the next run prepares it).
TEST_P(ExecuteTest, AStatementTheServerLostIsPreparedAgain)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite's statements live in the program";
    fBroker->Execute(QStringLiteral("INSERT INTO kept (id, t) VALUES (?, ?)"), {1, QStringLiteral("one")});
    // Held by its caller, as the broker's own reads and writes are.
    std::unique_ptr<TBrokerStatement> held;
    // What each finds, or what failed.
    const auto lookUps = [&] {
        QString found;
        try {
            QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT t FROM kept WHERE id = ?"), {1});
            found = q.next() ? q.value(0).toString() : QStringLiteral("<none>");
        } catch (const EPersistenceError& e) {
            found = QStringLiteral("failed: ") + e.Message();
        }
        held->Bind(0, 1);
        if (!held->Execute())
            return found + QStringLiteral(", failed: ") + held->ErrorText();
        found += QStringLiteral(", ") + (held->Next() ? held->Value(0).toString() : QStringLiteral("<none>"));
        held->Finish();
        return found;
    };
    const QString found = QStringLiteral("one, one");
    const auto behindItsBack = [&](const QString& aSql) {
        PgExecute(static_cast<TPostgresBroker&>(*fBroker).Connection(), aSql);
    };
    const auto otherUnderKeptNames = [&](const std::function<void(const QString&)>& aRun) {
        const QStringList names = Kept();
        aRun(QStringLiteral("DEALLOCATE ALL"));
        for (const QString& name : names)
            aRun(QStringLiteral("PREPARE %1(int) AS SELECT 'other'::text WHERE $1 = $1").arg(name));
    };
    const auto execute = [&](const QString& aSql) { fBroker->Execute(aSql); };
    const auto typed = [&](const QString& aSql) { fBroker->ExecuteStatement(aSql); };
    const struct
    {
        const char* How;
        std::function<void()> Lose;
        bool InTransaction;
        // Seen only when the server refuses the run, in the transaction.
        bool EndsTheTransaction;
    } cases[] = {
        {"DEALLOCATE ALL run by the broker", [&] { execute(QStringLiteral("DEALLOCATE ALL")); }, false, false},
        {"DEALLOCATE ALL run by the broker in a transaction", [&] { execute(QStringLiteral("DEALLOCATE ALL")); }, true, false},
        {"DISCARD ALL run by the broker", [&] { execute(QStringLiteral("DISCARD ALL")); }, false, false},
        {"DEALLOCATE ALL typed in a transaction", [&] { typed(QStringLiteral("DEALLOCATE ALL")); }, true, false},
        {"other statements under the kept names, by the broker", [&] { otherUnderKeptNames(execute); }, false, false},
        {"other statements under the kept names, typed", [&] { otherUnderKeptNames(typed); }, true, false},
        {"DEALLOCATE ALL behind its back", [&] { behindItsBack(QStringLiteral("DEALLOCATE ALL")); }, false, false},
        {"DISCARD ALL behind its back", [&] { behindItsBack(QStringLiteral("DISCARD ALL")); }, false, false},
        {"another statement under the name other code would guess, behind its back",
         [&] {
             behindItsBack(QStringLiteral("DEALLOCATE ALL"));
             behindItsBack(QStringLiteral("PREPARE quillary_kept_1(int) AS SELECT 'other'::text WHERE $1 = $1"));
         },
         false, false},
        {"DEALLOCATE ALL behind its back in a transaction", [&] { behindItsBack(QStringLiteral("DEALLOCATE ALL")); },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.How);
        // Each case on a connection of its own.
        held.reset();
        fBroker->Disconnect();
        fBroker->Connect();
        try {
            held = fBroker->Prepare(QStringLiteral("SELECT t FROM kept WHERE id = ? AND id > 0"));
            EXPECT_EQ(lookUps(), found);
            if (c.InTransaction)
                fBroker->BeginTransaction();
            c.Lose();
            if (c.EndsTheTransaction) {
                EXPECT_TRUE(lookUps().startsWith(QStringLiteral("failed: ")));
                fBroker->RollbackTransaction();
            } else {
                EXPECT_EQ(lookUps(), found);
                if (c.InTransaction)
                    fBroker->CommitTransaction();
            }
            EXPECT_EQ(lookUps(), found);
        } catch (const EPersistenceError& e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        // The server holds what the broker keeps, and nothing else under
        // its names.
        QStringList kept = Kept();
        ASSERT_FALSE(kept.isEmpty());
        kept.sort();
        const QString prefix = kept.first().left(kept.first().lastIndexOf(QLatin1Char('_')) + 1);
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT name FROM pg_prepared_statements"));
        QStringList onServer;
        while (q.next())
            if (q.value(0).toString().startsWith(prefix))
                onServer << q.value(0).toString();
        onServer.sort();
        EXPECT_EQ(onServer, kept);
    }
}

// A statement typed by hand runs alone: a text the engine reads as two is
// refused whole (SQLite names what follows). What it gives is what it did:
// the rows of a query with their columns, the rows it changed itself and
// none for a change of tables.
TEST_P(ExecuteTest, AStatementTypedByHandRunsAlone)
{
    fBroker->Execute(QStringLiteral("INSERT INTO kept (id, t, w) VALUES (1, 'one', ?)"),
                     {fBroker->BindDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45)))});
    try {
        fBroker->ExecuteStatement(QStringLiteral("DELETE FROM kept; INSERT INTO kept (id) VALUES (9)"));
        ADD_FAILURE() << "two statements ran";
    } catch (const EPersistenceError& e) {
        if (!IsPostgres()) {
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("the next one begins: INSERT INTO kept (id) VALUES (9)")))
                << e.Message().toStdString();
        }
    }
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM kept WHERE id = 1")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM kept")), 1);

    TBroker::TStatementResult done = fBroker->ExecuteStatement(QStringLiteral("SELECT id, t AS name, w FROM kept"));
    EXPECT_TRUE(done.HasRows);
    EXPECT_EQ(done.Columns, QStringList({"id", "name", "w"}));
    ASSERT_EQ(done.Rows.size(), 1);
    EXPECT_EQ(done.Rows[0][0], QVariant(qlonglong(1)));
    EXPECT_EQ(done.Rows[0][1], QVariant(QStringLiteral("one")));
    EXPECT_TRUE(done.Rows[0][2].toString().startsWith(QStringLiteral("2024-02-29T13:45")))
        << done.Rows[0][2].toString().toStdString();

    done = fBroker->ExecuteStatement(QStringLiteral("UPDATE kept SET t = 'uno'"));
    EXPECT_FALSE(done.HasRows);
    EXPECT_EQ(done.RowsAffected, 1);
    done = fBroker->ExecuteStatement(QStringLiteral("-- a note\nCREATE TABLE other (id INTEGER)"));
    EXPECT_EQ(done.RowsAffected, 0);
    done = fBroker->ExecuteStatement(QStringLiteral("INSERT INTO kept (id) VALUES (2), (3) RETURNING id"));
    EXPECT_TRUE(done.HasRows);
    EXPECT_EQ(done.Rows.size(), 2);
    EXPECT_EQ(done.RowsAffected, 2);
    EXPECT_THROW(fBroker->ExecuteStatement(QStringLiteral("SELECT nothere FROM kept")), EPersistenceError);

    if (!IsPostgres())
        return;
    // A statement kept prepared reads the columns of a table changed by hand.
    const auto read = [&] {
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT * FROM kept WHERE id = ?"), {1});
        return q.next() ? q.record().count() : -1;
    };
    EXPECT_EQ(read(), 3);
    fBroker->ExecuteStatement(QStringLiteral("ALTER TABLE kept ADD COLUMN z INTEGER"));
    EXPECT_EQ(read(), 4);
    // A COPY from the client gets nothing and fails; one to the client is
    // read to its end; the connection goes on.
    EXPECT_THROW(fBroker->ExecuteStatement(QStringLiteral("COPY kept (id) FROM STDIN")), EPersistenceError);
    EXPECT_EQ(fBroker->ExecuteStatement(QStringLiteral("COPY kept TO STDOUT")).RowsAffected, 3);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM kept")), 3);
}

// A value is never read as SQL, and texts, dates, amounts, doubles and
// bytes keep their form, whatever a statement run before did to the
// session's settings or its user: the values travel apart from the text,
// and the broker puts back the settings its statements and its reading
// depend on.
TEST_P(ExecuteTest, ValuesStayValuesWhateverTheSessionSettings)
{
    const char* const settings[] = {
        "SELECT 1", // no change, on both engines
        "SET standard_conforming_strings = off",
        "SET client_encoding = 'LATIN1'",
        "SET search_path = pg_catalog",
        "SET default_transaction_read_only = on",
        "SET TimeZone = 'Pacific/Chatham'",
        "SET DateStyle = 'SQL, DMY'",
        "SELECT set_config('search_path', 'pg_catalog', false)",
        // The call after an escaped quote is code all the same.
        "SELECT E'\\'', set_config($$search_path$$, $$pg_catalog$$, false), ''",
        "RESET ALL",
        "SET extra_float_digits = -10",
        // A role of the server's own, with no right on the tables.
        "SET ROLE pg_monitor",
        "SET SESSION AUTHORIZATION pg_monitor",
    };
    for (const char* setting : settings) {
        if (!IsPostgres() && std::string(setting) != "SELECT 1")
            continue;
        std::unique_ptr<TBroker> program = NewBroker();
        program->Execute(QString::fromLatin1(setting));
        // A transaction begun after it writes.
        program->BeginTransaction();
        EXPECT_NO_THROW(program->Execute(QStringLiteral("INSERT INTO kept (id) VALUES (?)"), {100})) << setting;
        program->RollbackTransaction();
        ExpectValuesKeptExactly(*program, *fBroker, setting);
        // The same once more, the setting typed as a statement of its own
        // in a transaction that was kept.
        program->BeginTransaction();
        program->ExecuteStatement(QString::fromLatin1(setting));
        program->CommitTransaction();
        ExpectValuesKeptExactly(*program, *fBroker, std::string(setting) + " in a transaction");
    }
}

// SET TRANSACTION must come before any query of its transaction: the
// session's settings, changed by the statement before it, are put back only
// after it, by either way of running it.
TEST_P(ExecuteTest, SetTransactionComesFirstInASessionToPutBack)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite sets no isolation level by statement";
    const std::pair<const char*, std::function<void(TBroker&, const QString&)>> ways[] = {
        {"Execute", [](TBroker& aBroker, const QString& aSql) { aBroker.Execute(aSql); }},
        {"ExecuteStatement", [](TBroker& aBroker, const QString& aSql) { aBroker.ExecuteStatement(aSql); }},
    };
    for (const auto& [way, run] : ways) {
        std::unique_ptr<TBroker> program = NewBroker();
        run(*program, QStringLiteral("BEGIN"));
        run(*program, QStringLiteral("SET search_path = pg_catalog"));
        EXPECT_NO_THROW(run(*program, QStringLiteral("  set  transaction ISOLATION LEVEL SERIALIZABLE"))) << way;
        QSqlQuery q = program->Execute(QStringLiteral("SELECT current_setting('transaction_isolation'), "
                                                      "current_setting('search_path')"));
        ASSERT_TRUE(q.next()) << way;
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("serializable")) << way;
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("\"$user\", public")) << way;
        run(*program, QStringLiteral("COMMIT"));
    }
}

// SQL text, and every other text libpq reads as a C string, is refused when
// it holds a NUL character: the engines would read it only up to the NUL
// and run what comes before (DELETE without its WHERE).
TEST_P(ExecuteTest, ANulCharacterNeverCutsATextShort)
{
    fBroker->Execute(QStringLiteral("INSERT INTO kept (id) VALUES (7), (8)"));
    const QString cut = QStringLiteral("DELETE FROM kept") + QChar(u'\0') + QStringLiteral(" WHERE id = 7");
    const std::function<void()> runs[] = {
        [&] { fBroker->Execute(cut); },
        [&] { fBroker->Execute(cut + QStringLiteral(" AND id = ?"), {7}); },
        [&] { fBroker->ExecuteNamed(cut + QStringLiteral(" AND id = :id"), {{QStringLiteral("id"), 7}}); },
        [&] { fBroker->ExecuteStatement(cut); },
    };
    for (const auto& run : runs) {
        try {
            run();
            ADD_FAILURE() << "a text with a NUL ran";
        } catch (const EPersistenceError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The SQL") + NulRefusal(17));
        }
    }
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM kept")), 2);
    const QString nul(QChar(u'\0'));
    if (!IsPostgres()) {
        // The name of the database file.
        const QString folder = QuillaryTest::NewTempFolder();
        try {
            TSqliteBroker(folder + QStringLiteral("/shop.db") + nul + QStringLiteral("/other.db")).Connect();
            ADD_FAILURE() << "a file name with a NUL was opened";
        } catch (const EPersistenceError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The database file name \"%1/shop.db\\0/other.db\"").arg(folder) +
                                       NulRefusal(folder.size() + 9));
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        return;
    }
    // Every text libpq reads as a C string, each refused naming it.
    TPostgresBroker options(QStringLiteral("127.0.0.1"), 1, QStringLiteral("db"), QStringLiteral("me"));
    fBroker->BeginTransaction();
    std::optional<TPostgresCopyIn> copy;
    const std::pair<std::function<void()>, QString> refused[] = {
        {[&] { TPostgresBroker(QStringLiteral("127.0.0.1"), 1, QStringLiteral("db"), QStringLiteral("me") + nul); },
         QStringLiteral("The user's name") + NulRefusal(3)},
        {[&] {
             TPostgresBroker(QStringLiteral("127.0.0.1"), 1, QStringLiteral("db"), QStringLiteral("me"),
                             QStringLiteral("secret") + nul + QStringLiteral("more"));
         },
         QStringLiteral("The password") + NulRefusal(7)},
        {[&] { options.SetConnectOptions(QStringLiteral("sslmode=require") + nul + QStringLiteral(";x=1")); },
         QStringLiteral("The connection's options") + NulRefusal(16)},
        // A value sent as text, on any PostgreSQL connection, counted in
        // characters whatever its UTF-8.
        {[&] {
             PgExecute(static_cast<TPostgresBroker&>(*fBroker).Connection(), QStringLiteral("SELECT ?, ?"), {1, QStringLiteral("\u00e9t\u00e9") + nul});
         },
         QStringLiteral("The value 2") + NulRefusal(4)},
        // COPY: its statement, and a text it sends.
        {[&] { TPostgresCopyIn(fBroker.get(), QStringLiteral("COPY kept (id) FROM STDIN") + nul); },
         QStringLiteral("The statement") + NulRefusal(26)},
        {[&] {
             copy.emplace(fBroker.get(), QStringLiteral("COPY kept (id, t) FROM STDIN"));
             copy->AddValue(9);
             copy->AddValue(QStringLiteral("a") + nul + QStringLiteral("b"));
         },
         QStringLiteral("A text to copy") + NulRefusal(2)},
    };
    for (const auto& [run, message] : refused) {
        try {
            run();
            ADD_FAILURE() << "a text with a NUL was sent: " << message.toStdString();
        } catch (const EPersistenceError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    copy.reset();
    fBroker->RollbackTransaction();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM kept")), 2);
}

INSTANTIATE_BOTH_ENGINES(ExecuteTest);

} // namespace
