#include "loCustomerMetrics.h"

#include "Broker.h"
#include "PersistentObject.h"
#include "PersistentXML.h"
#include "kvSQLTunnelNexus.h"
#include "qlboHardNumbers.h"
#include "qlboServices.h"

#include <QSqlQuery>

namespace {

const QString cEstimate = QStringLiteral("TQLboEstimate");
const QString cJob = QStringLiteral("TQLboJob");

// Halves to the even neighbour, of a quotient of integers (exactly).
qint64 DivideHalfEven(qint64 aNumerator, qint64 aDenominator)
{
    if (aDenominator < 0) {
        aNumerator = -aNumerator;
        aDenominator = -aDenominator;
    }
    qint64 q = aNumerator / aDenominator;
    qint64 r = aNumerator % aDenominator;
    if (r < 0) {
        --q;
        r += aDenominator;
    }
    // Now aNumerator = q * aDenominator + r with 0 <= r < aDenominator.
    const qint64 twice = 2 * r;
    if (twice > aDenominator || (twice == aDenominator && (q % 2 != 0)))
        ++q;
    return q;
}

} // namespace

TCustomerMetrics::TCustomerMetrics(const QString& aCustomerID)
    : FCustomerID(aCustomerID)
{
    ClearFigures();
}

void TCustomerMetrics::ClearFigures()
{
    FTotalEstimates = FTotalJobs = FAverageEstimate = FAverageJob = Currency();
    FAverageEstimateProfitPercent = FAverageJobProfitPercent = 0;
}

void TCustomerMetrics::Execute2()
{
    ClearFigures();
    const auto guarded = [](auto aWork) {
        try {
            aWork();
        } catch (const std::exception&) {
            // The figure stays 0.
        }
    };
    guarded([&] { FTotalEstimates = Sum(cEstimate); });
    guarded([&] { FTotalJobs = Sum(cJob); });
    guarded([&] { FAverageEstimateProfitPercent = AverageProfit(cEstimate); });
    guarded([&] { FAverageJobProfitPercent = AverageProfit(cJob); });
    guarded([&] { FAverageEstimate = Average(cEstimate); });
    guarded([&] { FAverageJob = Average(cJob); });
}

Currency TCustomerMetrics::Sum(const QString& aClass) const
{
    TBroker* broker = qlBroker();
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(
        QStringLiteral("SELECT %1 AS Total FROM FinDocs WHERE CustomerId = :Id AND Class = :Class")
            .arg(broker->MoneySum(QStringLiteral("Subtotal"))),
        {{QStringLiteral("Id"), FCustomerID}, {QStringLiteral("Class"), aClass}});
    return q.next() ? TBroker::ReadMoneySum(q.value(0)) : Currency();
}

Currency TCustomerMetrics::Average(const QString& aClass) const
{
    // The exact sum over the count, brought back to four decimals with
    // halves to even (a SQL AVG would divide binary doubles on SQLite).
    TBroker* broker = qlBroker();
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(
        QStringLiteral("SELECT %1, COUNT(*) FROM FinDocs WHERE CustomerId = :Id AND Class = :Class")
            .arg(broker->MoneySum(QStringLiteral("Subtotal"))),
        {{QStringLiteral("Id"), FCustomerID}, {QStringLiteral("Class"), aClass}});
    if (!q.next())
        return Currency();
    const qint64 count = q.value(1).toLongLong();
    if (count <= 0)
        return Currency();
    return Currency::FromRaw(DivideHalfEven(TBroker::ReadMoneySum(q.value(0)).Raw(), count));
}

qint32 TCustomerMetrics::AverageProfit(const QString& aClass) const
{
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(
        QStringLiteral("SELECT HardNumbers FROM LineItems WHERE Id IN "
                       "(SELECT LineItemId FROM FinDocs WHERE Class = :Class AND CustomerId = :Id)"),
        {{QStringLiteral("Id"), FCustomerID}, {QStringLiteral("Class"), aClass}});
    qint64 sum = 0;
    qint64 rows = 0;
    while (q.next()) {
        sum += LineItemProfitPercent(q.value(0).toString());
        ++rows;
    }
    return AveragePercent(sum, rows);
}

qint32 TCustomerMetrics::AveragePercent(qint64 aSum, qint64 aCount)
{
    return aCount > 0 ? qint32(DivideHalfEven(aSum, aCount)) : 0;
}

qint32 TCustomerMetrics::LineItemProfitPercent(const QString& aHardNumbers)
{
    const QString text = aHardNumbers.trimmed();
    if (text.isEmpty())
        return 0;
    try {
        // The column holds the line item's part as stored: the attribute's
        // element around the hard numbers' own (<HardNumbers><TQLbo...>).
        TObjectRef<TPersistentObject> object;
        const qsizetype open = text.indexOf(QLatin1Char('>'));
        const qsizetype close = text.lastIndexOf(QStringLiteral("</"));
        if (open > 0 && close > open && text.at(open - 1) != QLatin1Char('/'))
            object = TPersistentXML::ObjectFromXML(text.mid(open + 1, close - open - 1));
        auto* numbers = dynamic_cast<TQLboHardNumbers*>(object.Get());
        return numbers ? numbers->ProfitPercentage() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}
