/*
 * Gives database tests a scratch database on either engine, and one shared check that values
 * survive being stored. Create makes a folder or a PostgreSQL database and records it, NewBroker
 * connects to what was recorded, and Drop removes the PostgreSQL database over a separate
 * connection. A non-empty fDatabaseName marks a database that was made and not yet dropped, so
 * Drop can be called at any time and more than once. The value check writes rows through one
 * broker, reads them through both, and works out the expected contents of a row from its id.
 */
#include "EngineTestSupport.h"

#include "Broker.h"
#include "PersistenceError.h"
#include "kvCurrency.h"
#include "PostgresBroker.h"
#include "PostgresConnection.h"
#include "PostgresQuery.h"
#include "SqliteBroker.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <iterator>
#include <limits>

namespace {

// Runs one command on the server's "postgres" database (creating and
// dropping databases cannot run inside them).
bool AdminCommand(const QuillaryTest::TPostgresConnection& c, const QString& aSql, QString* aError)
{
    // An EPersistenceError becomes a false result with its message, so none escapes from Drop,
    // which also runs in a destructor. aError may be null.
    try {
        TPgConnection admin;
        admin.Open({c.Host, c.Port, QStringLiteral("postgres"), c.User, c.Password, QString()});
        PgExecute(admin, aSql);
        return true;
    } catch (const EPersistenceError& e) {
        if (aError)
            *aError = e.Message();
        return false;
    }
}

// Counts up for each PostgreSQL database and is never reset, so names stay distinct within one
// process; the process id separates processes.
int gDatabaseCounter = 0;

} // namespace

// GoogleTest accepts only letters, digits and underscores in these names.
std::string EngineName(const ::testing::TestParamInfo<TTestEngine>& aInfo)
{
    return aInfo.param == TTestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

TScratchDatabase::~TScratchDatabase()
{
    Drop();
}

bool TScratchDatabase::Create(TTestEngine aEngine, const QString& aPrefix, QString* aReason)
{
    // Comes before fConnection is overwritten, because dropping the earlier database needs the
    // server it was made on.
    Drop();
    fEngine = aEngine;
    if (aEngine == TTestEngine::SQLite) {
        // Only the folder is made here. fDatabaseName stays empty, so Drop has nothing to do for
        // SQLite.
        fFolder = QuillaryTest::NewTempFolder(aPrefix);
        return true;
    }
    fConnection = QuillaryTest::PostgresConnection();
    // No test failure is recorded here: the caller decides whether a missing server skips the test
    // or fails it.
    if (!fConnection.Available) {
        if (aReason)
            *aReason = fConnection.Reason;
        return false;
    }
    // Prefix "abc" in process 4711 gives abc_4711_1 first. The name goes into the SQL unquoted and
    // PostgreSQL folds such names to lower case, so aPrefix has to be a plain lower-case
    // identifier for fDatabaseName to match the database.
    const QString name = QStringLiteral("%1_%2_%3").arg(aPrefix).arg(QCoreApplication::applicationPid()).arg(++gDatabaseCounter);
    QString error;
    if (!AdminCommand(fConnection, QStringLiteral("CREATE DATABASE ") + name, &error)) {
        ADD_FAILURE() << "Cannot create the test database: " << error.toStdString();
        if (aReason)
            *aReason = error;
        return false;
    }
    // Set only after the command succeeded, so a failed Create leaves nothing for Drop to remove.
    fDatabaseName = name;
    return true;
}

void TScratchDatabase::Drop()
{
    if (fDatabaseName.isEmpty())
        return;
    QString error;
    if (!AdminCommand(fConnection, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(fDatabaseName), &error))
        ADD_FAILURE() << "Cannot drop the test database: " << error.toStdString();
    // Cleared even when the command failed, so the destructor does not try again and report the
    // same failure twice.
    fDatabaseName.clear();
}

QString TScratchDatabase::SqliteFile() const
{
    return QDir(fFolder).filePath(QStringLiteral("test.db"));
}

// Each call opens a connection of its own on the same database, which lets a test play two
// stations. Create must have succeeded first; an error from Connect goes on to the caller, who
// owns the broker.
std::unique_ptr<TBroker> TScratchDatabase::NewBroker(TPersistentModel* aModel) const
{
    std::unique_ptr<TBroker> b;
    if (IsPostgres())
        b = std::make_unique<TPostgresBroker>(fConnection.Host, fConnection.Port, fDatabaseName, fConnection.User,
                                              fConnection.Password, aModel);
    else
        b = std::make_unique<TSqliteBroker>(SqliteFile(), aModel);
    b->Connect();
    return b;
}

namespace {

void ExpectValuesKeptExactlyOrThrow(TBroker& aProgram, TBroker& aOther)
{
    // Column types that differ between the engines come from the broker. The tables are made once
    // and emptied on each run, so several cases can share a database.
    if (!aOther.HasTable(QStringLiteral("held"))) {
        aOther.Execute(QStringLiteral("CREATE TABLE held (id INTEGER, t VARCHAR(100), w %1, m NUMERIC(19,4), "
                                      "f DOUBLE PRECISION, b %2)")
                           .arg(aOther.DateTimeType(), aOther.BinaryType()));
        aOther.Execute(QStringLiteral("CREATE TABLE bystander (id INTEGER)"));
    }
    aOther.Execute(QStringLiteral("DELETE FROM held"));
    aOther.Execute(QStringLiteral("DELETE FROM bystander"));
    aOther.Execute(QStringLiteral("INSERT INTO bystander (id) VALUES (1)"));
    // Pasted into a command, the first text would end its string and delete the bystander's row,
    // which the count at the end would show. The last one holds what looks like placeholders in
    // three styles.
    const QString texts[] = {
        QStringLiteral("x\\'); DELETE FROM bystander; --"),
        QStringLiteral("a;b -- c"),
        QStringLiteral("C:\\Temp\\new"),
        QStringLiteral("Caf\u00e9 \u20ac Signs"),
        QStringLiteral("it''s \\' \"q\" $1 ? :t"),
    };
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 10, 123));
    const Currency amount = Currency::FromRaw(Q_INT64_C(12345678901)); // 1,234,567.8901
    // Doubles that take all their digits, and bytes with NULs.
    const double doubles[] = {0.1 + 0.2, 10007199.37, 123456789.12345678, 1e-9, std::numeric_limits<double>::max()};
    // Both depend on the row id alone, so a reader can recompute them: row 6 holds doubles[1], as
    // 6 % 5 is 1. The length 5 is given because the bytes begin with a NUL, where a plain C string
    // would end.
    const auto number = [&](int aId) { return doubles[aId % std::size(doubles)]; };
    const auto bytes = [](int aId) { return QByteArray("\0\\x'\xff", 5) + QByteArray::number(aId); };
    const QString insert = QStringLiteral("INSERT INTO held (id, t, w, m, f, b) VALUES (?, ?, ?, ?, ?, ?)");
    // Date and amount move with the id too, so swapped rows are noticed: row 3 holds 3 March 2024
    // and the raw amount 12345678904.
    const auto values = [&](int aId, const QString& aText) {
        return QVariantList{aId,
                            aText,
                            aProgram.BindDateTime(when.addDays(aId)),
                            aProgram.BindCurrency(amount.Raw() + aId),
                            number(aId),
                            bytes(aId)};
    };
    std::unique_ptr<TBrokerStatement> prepared = aProgram.PrepareWrite(insert);
    int id = 0;
    // Each text is stored three times: with values by position, with values by name, and through
    // the prepared statement. The first text gets ids 1 to 3, the second 4 to 6.
    for (const QString& text : texts) {
        aProgram.Execute(insert, values(++id, text));
        const QVariantList named = values(++id, text);
        aProgram.ExecuteNamed(QStringLiteral("INSERT INTO held (id, t, w, m, f, b) VALUES (:id, :t, :w, :m, :f, :b)"),
                              {{QStringLiteral("id"), named[0]},
                               {QStringLiteral("t"), named[1]},
                               {QStringLiteral("w"), named[2]},
                               {QStringLiteral("m"), named[3]},
                               {QStringLiteral("f"), named[4]},
                               {QStringLiteral("b"), named[5]}});
        const QVariantList bound = values(++id, text);
        for (int i = 0; i < bound.size(); ++i)
            prepared->Bind(i, bound[i]);
        EXPECT_TRUE(prepared->Execute()) << prepared->ErrorText().toStdString();
    }
    // aValue fetches a column by its index, so one check serves queries and prepared statements.
    // The indexes follow the column order of select below. Money is compared as raw integers and
    // doubles without tolerance.
    const auto expectRow = [&](const auto& aValue, const QString& aExpected, const char* aWhere) {
        const int n = aValue(0).toInt();
        EXPECT_EQ(aValue(1).toString(), aExpected) << aWhere << " row " << n;
        EXPECT_EQ(aValue(2).toDateTime(), when.addDays(n)) << aWhere << " row " << n;
        EXPECT_EQ(TBroker::ReadMoney(aValue(3)).Raw(), amount.Raw() + n) << aWhere << " row " << n;
        EXPECT_EQ(aValue(4).toDouble(), number(n)) << aWhere << " row " << n;
        EXPECT_EQ(aValue(5).toByteArray(), bytes(n)) << aWhere << " row " << n;
    };
    const QString select = QStringLiteral("SELECT id, t, w, m, f, b FROM held");
    std::unique_ptr<TBrokerStatement> find = aProgram.Prepare(select + QStringLiteral(" WHERE t = ? ORDER BY id"));
    for (const QString& text : texts) {
        // Found by the program, through each of its paths.
        QSqlQuery q = aProgram.Execute(select + QStringLiteral(" WHERE t = ? ORDER BY id"), {text});
        // Counted because expectRow sees only rows that arrive; a text that is not found would
        // otherwise pass unnoticed.
        int found = 0;
        for (; q.next(); ++found)
            expectRow([&](int c) { return q.value(c); }, text, "found");
        EXPECT_EQ(found, 3) << text.toStdString();
        q = aProgram.ExecuteNamed(QStringLiteral("SELECT COUNT(*) FROM held WHERE t = :t"), {{QStringLiteral("t"), text}});
        EXPECT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 3) << text.toStdString();
        find->Bind(0, text);
        // Leaves the function on failure, since the loop below would read from a statement that
        // did not run.
        ASSERT_TRUE(find->Execute()) << find->ErrorText().toStdString();
        found = 0;
        for (; find->Next(); ++found)
            expectRow([&](int c) { return find->Value(c); }, text, "prepared");
        // Ends this reading before the same statement is bound to the next text.
        find->Finish();
        EXPECT_EQ(found, 3) << text.toStdString();
    }
    // Read back on the other connection, as another station reads them.
    QSqlQuery q = aOther.Execute(select + QStringLiteral(" ORDER BY id"));
    int rows = 0;
    // Turns an id back into its text: id 7 gives (7 - 1) / 3 = 2, the third text.
    for (; q.next(); ++rows)
        expectRow([&](int c) { return q.value(c); }, texts[(q.value(0).toInt() - 1) / 3], "other");
    // Five texts, three rows each; a text added above changes this number.
    EXPECT_EQ(rows, 15);
    q = aOther.Execute(QStringLiteral("SELECT COUNT(*) FROM bystander"));
    EXPECT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1) << "the bystander's row";
}

} // namespace

void ExpectValuesKeptExactly(TBroker& aProgram, TBroker& aOther, const std::string& aCase)
{
    SCOPED_TRACE(aCase);
    // Each case fails on its own, so that a table shows every one.
    try {
        // The work sits in a function of its own so that an ASSERT or an exception ends this case
        // alone, and the caller goes on to its next one.
        ExpectValuesKeptExactlyOrThrow(aProgram, aOther);
    } catch (const EPersistenceError& e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
}
