#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "PostgresCopy.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace PersistenceTest;

namespace {

class PostgresCopyTest : public DatabaseTest
{
protected:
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

    qint64 Count()
    {
        QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT COUNT(*) FROM copied"));
        return q.next() ? q.value(0).toLongLong() : -1;
    }
};

TEST_P(PostgresCopyTest, RowsArriveAsTheyWereGiven)
{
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
        TPostgresCopyIn copy(fBroker.get(), QStringLiteral("COPY copied (t, n, d, b, x, w, m) FROM STDIN"));
        int i = 0;
        for (const QString& t : texts) {
            copy.AddValue(t.isNull() ? QVariant() : QVariant(t));
            copy.AddValue(qlonglong(-9007199254740993LL + i));
            copy.AddValue(0.1 * i);
            copy.AddValue(i % 2 == 0);
            copy.AddValue(i == 0 ? QVariant(bytes) : QVariant(QByteArray()));
            copy.AddValue(when.addDays(i));
            copy.AddValue(QStringLiteral("-12.3456"));
            copy.EndRow();
            ++i;
        }
        // The same row through the raw adders.
        copy.AddText(QByteArray("tab\there"));
        copy.AddPlain("7", 1);
        copy.AddNull();
        copy.AddPlain("t", 1);
        copy.AddBytes(bytes.constData(), bytes.size());
        copy.AddNull();
        copy.AddNull();
        copy.EndRow();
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
        copy.AddText(QByteArray("not a number"));
        copy.EndRow();
        try {
            copy.Finish();
            ADD_FAILURE() << "copied";
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("not a number"))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(Count(), 0);

    fBroker->BeginTransaction();
    {
        TPostgresCopyIn copy(fBroker.get(), QStringLiteral("COPY copied (t) FROM STDIN"));
        copy.AddText(QByteArray("given up"));
        copy.EndRow();
    }
    fBroker->RollbackTransaction();
    EXPECT_EQ(Count(), 0);
    EXPECT_THROW(TPostgresCopyIn(fBroker.get(), QStringLiteral("COPY nowhere FROM STDIN")), EPersistenceError);
    EXPECT_EQ(Count(), 0);
}

} // namespace

INSTANTIATE_BOTH_ENGINES(PostgresCopyTest);
