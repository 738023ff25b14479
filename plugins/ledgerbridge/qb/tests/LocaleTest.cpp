// Values go out and come back in qbXML's own form whatever the user's
// locale: these run under German settings, where a decimal comma and a
// day-first date would otherwise creep in.

#include "qbError.h"
#include "qbFormat.h"
#include "qbRequests.h"
#include "qbSession.h"
#include "qbSimulatedCompany.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class GermanLocale : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(fPrevious); }

private:
    QLocale fPrevious;
};

} // namespace

TEST_F(GermanLocale, NumbersAreWrittenPlainWithAPoint)
{
    ASSERT_EQ(QLocale().toString(1.5), QStringLiteral("1,5")) << "the locale is in force";
    const struct
    {
        double Quantity;
        const char* Text;
    } quantities[] = {
        {2.5, "2.5"},         {100000, "100000"}, {1e21, "1000000000000000000000"},
        {0.00001, "0.00001"}, {0.1 + 0.2, "0.3"}, {1.234567, "1.23457"},
        {-0.000001, "0"},     {-3, "-3"},
    };
    for (const auto& q : quantities)
        EXPECT_EQ(qbQuantityText(q.Quantity), QString::fromLatin1(q.Text)) << q.Text;
    EXPECT_THROW(qbQuantityText(std::numeric_limits<double>::infinity()), EqbError);

    const struct
    {
        const char* Value;
        const char* Price;
        const char* Amount;
    } money[] = {
        {"1250.5", "1250.5", "1250.50"}, {"0.0001", "0.0001", "0.00"}, {"3", "3", "3.00"},
        {"12.345", "12.345", "12.34"},   {"12.355", "12.355", "12.36"}, {"-0.005", "-0.005", "0.00"},
        {"1234567.8912", "1234567.8912", "1234567.89"},
    };
    for (const auto& m : money) {
        const Currency value = Currency::Parse(QString::fromLatin1(m.Value));
        EXPECT_EQ(qbPriceText(value), QString::fromLatin1(m.Price)) << m.Value;
        EXPECT_EQ(qbAmountText(value), QString::fromLatin1(m.Amount)) << m.Value;
    }
}

TEST_F(GermanLocale, DatesAndTimesKeepTheirFixedForm)
{
    EXPECT_EQ(qbDateText(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(qbDateTimeText(QDateTime(QDate(2026, 12, 1), QTime(8, 5, 9), Qt::OffsetFromUTC, 5 * 3600 + 1800)),
              QStringLiteral("2026-12-01T08:05:09+05:30"));
    EXPECT_EQ(qbDateTimeText(QDateTime(QDate(2026, 12, 1), QTime(8, 5, 9), Qt::UTC)),
              QStringLiteral("2026-12-01T08:05:09+00:00"));

    const QString what = QStringLiteral("TimeModified");
    EXPECT_EQ(qbParseDateTime(QStringLiteral("2007-12-15T11:13:47-08:00"), what).toUTC(),
              QDateTime(QDate(2007, 12, 15), QTime(19, 13, 47), Qt::UTC));
    EXPECT_EQ(qbParseDateTime(QStringLiteral("2007-12-15T11:13:47Z"), what),
              QDateTime(QDate(2007, 12, 15), QTime(11, 13, 47), Qt::UTC));
    EXPECT_EQ(qbParseDateTime(QStringLiteral("2007-12-15T11:13:47"), what),
              QDateTime(QDate(2007, 12, 15), QTime(11, 13, 47)));
    // Forms of a locale, and impossible dates, are not the accounting
    // program's time stamps.
    for (const char* text : {"12/15/2007 11:13:47", "15.12.2007 11:13:47", "2007-02-30T10:00:00", "2007-12-15",
                             "2007-12-15T25:00:00", "2007-12-15T11:13:47+15:00", ""}) {
        try {
            qbParseDateTime(QString::fromLatin1(text), what);
            ADD_FAILURE() << text << " was read as a time";
        } catch (const EqbError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("QuickBooks sent \"%1\" as TimeModified, which is not a date and "
                                                  "time.").arg(QString::fromLatin1(text)));
        }
    }
}

TEST_F(GermanLocale, ATransactionTravelsUnchanged)
{
    auto company = std::make_shared<TqbSimulatedCompany>();
    company->AddSampleRecords();
    TqbSession session(company);
    TqbTransaction t;
    t.Customer.FullName = QStringLiteral("Blue Cafe");
    t.TxnDate = QDate(2026, 3, 5);
    t.Lines = {{{QString(), QStringLiteral("Signs")}, QString(), 2.5, Currency::Parse(QStringLiteral("1250.5")), {}}};
    const QByteArray request = qbTxnAddRq(TqbTxnKind::Invoice, t);
    EXPECT_TRUE(request.contains("<Quantity>2.5</Quantity>"));
    EXPECT_TRUE(request.contains("<Rate>1250.5</Rate>"));
    EXPECT_TRUE(request.contains("<TxnDate>2026-03-05</TxnDate>"));

    const TqbTxnRet ret = session.AddTransaction(TqbTxnKind::Invoice, t);
    EXPECT_EQ(ret.TxnDate, QDate(2026, 3, 5));
    EXPECT_EQ(ret.Subtotal, Currency::Parse(QStringLiteral("3126.25"))); // 2.5 x 1250.5
    EXPECT_EQ(company->Transactions().first().Content.Lines.first().Quantity, 2.5);
}
