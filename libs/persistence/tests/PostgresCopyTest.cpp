/*
 * Tests bulk transfer through PostgreSQL's COPY in both directions, on the broker's own
 * connection. Rows written with TPostgresCopyIn are read back by an ordinary SELECT, and rows put
 * in by INSERT are read back through TPostgresCopyOut, so each direction is checked against a path
 * that does not use it. A copy holds the connection while it lives, so the tests keep it in a
 * block of its own and send the next statement after that block. Failure cases end with a further
 * statement on the same broker, which shows that the connection still answers.
 */
#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "PostgresBroker.h"
#include "PostgresCopy.h"
#include "PostgresQuery.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <vector>

using namespace PersistenceTest;

namespace {

// Gives each PostgreSQL test an empty table "copied" with a column for each kind of value. The
// database is fresh for every test, so the counts below start from zero.
class PostgresCopyTest : public DatabaseTest
{
protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked about here before fBroker is used. On SQLite the one thing checked is that COPY is
    // reported as unavailable; the skip then keeps the test body from running.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!IsPostgres()) {
            EXPECT_FALSE(TPostgresCopyIn::Available(fBroker.get()));
            GTEST_SKIP() << "COPY is PostgreSQL's";
        }
        ASSERT_TRUE(TPostgresCopyIn::Available(fBroker.get()));
        fBroker->Execute(QStringLiteral("CREATE TABLE copied (t TEXT, n BIGINT, d DOUBLE PRECISION, b BOOLEAN, "
                                        "x BYTEA, w TIMESTAMP, m NUMERIC(19,4))"));
    }

    // Returns -1 when no row comes back, so that a missing result cannot pass for the expected 0.
    qint64 Count()
    {
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM copied"));
        return q.next() ? q.value(0).toLongLong() : -1;
    }
};

TEST_P(PostgresCopyTest, RowsArriveAsTheyWereGiven)
{
    // Every byte value once, so zero bytes, line ends and the backslash all pass through BYTEA.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // Texts with every character COPY treats specially, and its own null
    // marker as plain text.
    const QString texts[] = {QStringLiteral("tab\there"), QStringLiteral("two\nlines\r\n"),
                             QStringLiteral("back\\slash \\N"), QStringLiteral("\\N"), QStringLiteral("Zoë's \U0001F600"),
                             QString()};
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 10, 123));
    {
        // Values carry no column names: the adders must be called in the order of this column
        // list, with EndRow after the last one.
        TPostgresCopyIn copy(fBroker.get(), QStringLiteral("COPY copied (t, n, d, b, x, w, m) FROM STDIN"));
        int i = 0;
        for (const QString& t : texts) {
            // Only the null QString becomes NULL; the text \N before it must come back as two
            // characters.
            copy.AddValue(t.isNull() ? QVariant() : QVariant(t));
            // -9007199254740993 is -(2^53 + 1), which a double cannot hold, so a detour through
            // floating point would show. Adding i also makes n rise with each row, which the ORDER
            // BY below relies on.
            copy.AddValue(qlonglong(-9007199254740993LL + i));
            copy.AddValue(0.1 * i);
            copy.AddValue(i % 2 == 0);
            // A null QByteArray inside a valid QVariant is expected back as empty bytes, not as
            // NULL.
            copy.AddValue(i == 0 ? QVariant(bytes) : QVariant(QByteArray()));
            copy.AddValue(when.addDays(i));
            copy.AddValue(QStringLiteral("-12.3456"));
            copy.EndRow();
            ++i;
        }
        // The same row through the raw adders.
        copy.AddText(QByteArray("tab\there"));
        // 7 is greater than all the negative numbers above, so this row is read last.
        copy.AddPlain("7", 1);
        copy.AddNull();
        copy.AddPlain("t", 1);
        copy.AddBytes(bytes.constData(), bytes.size());
        copy.AddNull();
        copy.AddNull();
        copy.EndRow();
        // Six texts and the raw row make 7. Finish is what completes the copy; one destroyed
        // without it is given up.
        EXPECT_EQ(copy.Finish(), 7);
    }
    QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT t, n, d, b, x, w, m FROM copied ORDER BY n"));
    int i = 0;
    for (const QString& t : texts) {
        ASSERT_TRUE(q.next());
        SCOPED_TRACE(i);
        EXPECT_EQ(q.value(0).isNull(), t.isNull());
        EXPECT_EQ(q.value(0).toString(), t);
        EXPECT_EQ(q.value(1).toLongLong(), -9007199254740993LL + i);
        // Compared exactly on purpose: 0.1 * 3 is 0.30000000000000004, and a text form with too
        // few digits would return 0.3.
        EXPECT_EQ(q.value(2).toDouble(), 0.1 * i);
        EXPECT_EQ(q.value(3).toBool(), i % 2 == 0);
        EXPECT_EQ(q.value(4).toByteArray(), i == 0 ? bytes : QByteArray());
        EXPECT_FALSE(q.value(4).isNull());
        EXPECT_EQ(q.value(5).toDateTime(), when.addDays(i));
        EXPECT_EQ(TBroker::ReadMoney(q.value(6)), Currency::Parse(QStringLiteral("-12.3456")));
        ++i;
    }
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("tab\there"));
    EXPECT_EQ(q.value(1).toLongLong(), 7);
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(q.value(4).toByteArray(), bytes);
    EXPECT_FALSE(q.next());
}

// A value the column refuses fails the copy with the server's message, and
// a copy given up half-way keeps none of its rows; the connection serves
// on in both cases.
TEST_P(PostgresCopyTest, AFailedOrAbandonedCopyKeepsNothing)
{
    {
        TPostgresCopyIn copy(fBroker.get(), QStringLiteral("COPY copied (t, n) FROM STDIN"));
        copy.AddText(QByteArray("fine"));
        copy.AddPlain("1", 1);
        copy.EndRow();
        copy.AddText(QByteArray("wrong"));
        // Meant for the BIGINT column. The adders stand outside the try block, so the refusal is
        // expected from Finish and not from here.
        copy.AddText(QByteArray("not a number"));
        copy.EndRow();
        try {
            copy.Finish();
            ADD_FAILURE() << "copied";
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("not a number"))) << e.Message().toStdString();
        }
    }
    // The valid row "fine" is gone too, since a COPY is a single statement that succeeds or fails
    // as a whole.
    EXPECT_EQ(Count(), 0);

    // The inner block destroys the copy without Finish, so the roll-back runs after the copy has
    // ended.
    fBroker->BeginTransaction();
    {
        TPostgresCopyIn copy(fBroker.get(), QStringLiteral("COPY copied (t) FROM STDIN"));
        copy.AddText(QByteArray("given up"));
        copy.EndRow();
    }
    fBroker->RollbackTransaction();
    EXPECT_EQ(Count(), 0);
    // An unknown table raises from the constructor, before any row is added.
    EXPECT_THROW(TPostgresCopyIn(fBroker.get(), QStringLiteral("COPY nowhere FROM STDIN")), EPersistenceError);
    EXPECT_EQ(Count(), 0);
}

// Every kind of value the backup reads comes out of COPY TO as the server's
// text of it, escapes undone, NULL apart from an empty text, under either
// output form of BYTEA.
TEST_P(PostgresCopyTest, CopyOutGivesEachValueAsItsText)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // A row to insert, and the server's text for the columns where it differs from what was given;
    // a null MoneyText or WhenText stands for NULL.
    struct TCase
    {
        QVariant Text;
        qint64 Number;
        QVariant Money;
        QVariant Flag;
        QVariant Bytes;
        QVariant When;
        const char* MoneyText;
        const char* WhenText;
    };
    // Money comes out with the column's four decimals (0.5 as 0.5000), and a time shows a fraction
    // only when it has one. The text with \x41 and \101 would turn into letters if escapes were
    // undone once too often.
    const TCase cases[] = {
        {QVariant(QStringLiteral("tab\there\ttwo\nlines\r\n")), std::numeric_limits<qint64>::min(),
         QStringLiteral("-12.3456"), true, bytes, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 123)), "-12.3456",
         "2024-02-29 13:45:10.123"},
        {QVariant(QStringLiteral("back\\slash \\N \\x41 \\101")), std::numeric_limits<qint64>::max(),
         QStringLiteral("922337203685477.5807"), false, QByteArray("\\"), QDateTime(QDate(1999, 12, 31), QTime(23, 59)),
         "922337203685477.5807", "1999-12-31 23:59:00"},
        {QVariant(QStringLiteral("\\N")), 0, QStringLiteral("0.5"), QVariant(), QByteArray(""), QVariant(), "0.5000",
         nullptr},
        {QVariant(QStringLiteral("Zoë's \U0001F600 ß")), -1, QVariant(), true, QVariant(),
         QDateTime(QDate(1, 1, 1), QTime(0, 0)), nullptr, "0001-01-01 00:00:00"},
        {QVariant(QString(QLatin1String(""))), 42, QStringLiteral("-0.0001"), true, QByteArray("\x00\x01", 2), QVariant(),
         "-0.0001", nullptr},
        {QVariant(), 43, QVariant(), QVariant(), QVariant(), QVariant(), nullptr, nullptr},
    };
    // Money is bound as text, hence the cast.
    for (const TCase& c : cases)
        fBroker->Execute(QStringLiteral("INSERT INTO copied (t, n, m, b, x, w) VALUES (?, ?, CAST(? AS NUMERIC), ?, ?, ?)"),
                         {c.Text, c.Number, c.Money, c.Flag, c.Bytes, c.When});
    for (const char* form : {"escape", "hex"}) {
        SCOPED_TRACE(form);
        // Straight on the connection: the broker would put its own form back.
        PgExecute(static_cast<TPostgresBroker&>(*fBroker).Connection(), QStringLiteral("SET bytea_output = %1").arg(QLatin1String(form)));
        // Made anew in each pass and destroyed at its end, which frees the connection for the next
        // SET.
        TPostgresCopyOut copy(fBroker.get(), QStringLiteral("SELECT t, n, m, b, x, w FROM copied ORDER BY n"));
        auto text = [&copy](int aField) { return copy.Field(aField).toByteArray(); };
        std::vector<const TCase*> order;
        for (const TCase& c : cases)
            order.push_back(&c);
        // Puts the expected rows in the order of the query: the minimum, -1, 0, 42, 43, the
        // maximum. The numbers are distinct, so the order is unambiguous.
        std::sort(order.begin(), order.end(), [](const TCase* a, const TCase* b) { return a->Number < b->Number; });
        for (const TCase* c : order) {
            ASSERT_TRUE(copy.Next());
            SCOPED_TRACE(c->Number);
            ASSERT_EQ(copy.FieldCount(), 6);
            EXPECT_EQ(copy.IsNull(0), c->Text.isNull());
            EXPECT_EQ(QString::fromUtf8(text(0)), c->Text.toString());
            EXPECT_EQ(text(1), QByteArray::number(c->Number));
            EXPECT_EQ(copy.IsNull(2), c->MoneyText == nullptr);
            // A QByteArray made from a null pointer is empty, so a NULL field must read as empty
            // text as well as answer IsNull.
            EXPECT_EQ(text(2), QByteArray(c->MoneyText));
            EXPECT_EQ(text(3), c->Flag.isNull() ? QByteArray() : QByteArray(c->Flag.toBool() ? "t" : "f"));
            EXPECT_EQ(copy.IsNull(4), c->Bytes.isNull());
            if (!c->Bytes.isNull()) {
                // Hex output starts with \x even for empty bytes. Escape output cannot here,
                // because it doubles a backslash: the single one in the second case arrives as
                // two.
                EXPECT_EQ(text(4).startsWith("\\x"), form == std::string("hex")) << text(4).constData();
            }
            QByteArray decoded;
            // DecodeBytes is not told the form and has to recognise it from the text. A NULL field
            // decodes to empty bytes without an error.
            EXPECT_TRUE(TPostgresCopyOut::DecodeBytes(copy.Field(4), decoded)) << text(4).constData();
            EXPECT_EQ(decoded, c->Bytes.toByteArray());
            EXPECT_EQ(text(5), QByteArray(c->WhenText));
        }
        // Asked twice, since Next must keep answering false after the end.
        EXPECT_FALSE(copy.Next());
        EXPECT_FALSE(copy.Next());
        EXPECT_EQ(copy.Rows(), qint64(std::size(cases)));
    }
    QByteArray out;
    // In turn: an odd number of hex digits, digits that are not hex, a backslash before a
    // character that needs none, an octal escape one digit short, and a backslash with nothing
    // after it.
    for (const char* bad : {"\\x4", "\\xzz", "a\\b", "\\12", "tail\\"})
        EXPECT_FALSE(TPostgresCopyOut::DecodeBytes(QByteArrayView(bad), out)) << bad;
}

// A statement that fails half-way raises with the server's message after
// the rows it sent; one refused at once raises at the start; a copy left
// unread is read out. The connection, and a transaction around a copy left
// unread, serve on each time.
TEST_P(PostgresCopyTest, CopyOutFailingOrLeftUnreadKeepsTheConnection)
{
    {
        // g from 1 to 4 gives 2, 3, 5 and 10; g = 5 divides by zero, so four rows arrive before
        // the error.
        TPostgresCopyOut copy(fBroker.get(), QStringLiteral("SELECT 10 / (5 - g) FROM generate_series(1, 10) g"));
        int rows = 0;
        try {
            while (copy.Next())
                ++rows;
            ADD_FAILURE() << "read to the end";
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("division by zero"))) << e.Message().toStdString();
        }
        EXPECT_EQ(rows, 4);
        // The error is raised once; after it Next reports the end.
        EXPECT_FALSE(copy.Next());
    }
    EXPECT_EQ(Count(), 0);
    EXPECT_THROW(TPostgresCopyOut(fBroker.get(), QStringLiteral("SELECT * FROM nowhere")), EPersistenceError);
    EXPECT_EQ(Count(), 0);

    fBroker->BeginTransaction();
    fBroker->Execute(QStringLiteral("INSERT INTO copied (t) VALUES ('kept')"));
    {
        // About 50 MB of rows, of which one is read, so the destructor meets a copy with nearly
        // everything still to come.
        TPostgresCopyOut copy(fBroker.get(), QStringLiteral("SELECT g, repeat('x', 1000) FROM generate_series(1, 50000) g"));
        ASSERT_TRUE(copy.Next());
        EXPECT_EQ(copy.Field(0).toByteArray(), QByteArray("1"));
    }
    fBroker->CommitTransaction();
    // The row inserted before the copy is there, so the commit took effect and the abandoned copy
    // did not spoil the transaction.
    EXPECT_EQ(Count(), 1);
}

} // namespace

// The SQLite run is what reaches the check in SetUp that COPY is unavailable there.
INSTANTIATE_BOTH_ENGINES(PostgresCopyTest);
