#include "loCustomerMetrics.h"

#include "Broker.h"
#include "PersistentObject.h"
#include "PersistentXML.h"
#include "kvSQLTunnelNexus.h"
#include "qlboHardNumbers.h"
#include "qlboServices.h"

#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <optional>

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

// The eleven amounts of a hard-numbers text exactly as the program writes
// it: "<HardNumbers><TQLboHardNumbers>", the Id and each amount once as a
// plain element, nothing else, no blanks between elements, no entities.
// Anything else (and an amount that is no amount) gives no value, and the
// text is then read into an object, which reads every form XML allows.
std::optional<TQLboHardNumbers::TAmounts> ReadPlainHardNumbers(const QString& aText)
{
    static const QString head = QStringLiteral("<HardNumbers><TQLboHardNumbers>");
    static const QString tail = QStringLiteral("</TQLboHardNumbers></HardNumbers>");
    const QStringView text = QStringView(aText).trimmed();
    if (!text.startsWith(head) || !text.endsWith(tail) || text.contains(QLatin1Char('&')))
        return std::nullopt;
    const auto& names = TQLboHardNumbers::AmountNames();
    TQLboHardNumbers::TAmounts amounts{};
    std::array<bool, TQLboHardNumbers::hnAmountCount> seen{};
    bool idSeen = false;
    const qsizetype end = text.size() - tail.size();
    qsizetype at = head.size();
    while (at < end) {
        // <Name>value</Name>
        if (text.at(at) != QLatin1Char('<'))
            return std::nullopt;
        const qsizetype nameEnd = text.indexOf(QLatin1Char('>'), at + 1);
        if (nameEnd < 0 || nameEnd >= end)
            return std::nullopt;
        const QStringView name = text.sliced(at + 1, nameEnd - at - 1);
        const qsizetype valueEnd = text.indexOf(QLatin1Char('<'), nameEnd + 1);
        if (valueEnd < 0 || valueEnd >= end)
            return std::nullopt;
        const QStringView value = text.sliced(nameEnd + 1, valueEnd - nameEnd - 1);
        const qsizetype closeEnd = valueEnd + 2 + name.size();
        if (closeEnd >= text.size() || text.at(valueEnd + 1) != QLatin1Char('/') ||
            text.sliced(valueEnd + 2, name.size()) != name || text.at(closeEnd) != QLatin1Char('>'))
            return std::nullopt;
        at = closeEnd + 1;
        // Printable ASCII only: XML refuses some characters and reads line
        // ends otherwise than written.
        if (!std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; }))
            return std::nullopt;
        if (name == QLatin1String("Id")) {
            if (idSeen)
                return std::nullopt;
            idSeen = true;
            continue;
        }
        const auto known = std::find(names.begin(), names.end(), name);
        if (known == names.end())
            return std::nullopt;
        const size_t i = size_t(known - names.begin());
        if (seen[i])
            return std::nullopt;
        seen[i] = true;
        if (value.trimmed().isEmpty())
            continue; // an empty amount is 0
        const std::optional<Currency> amount = Currency::FromString(value.toString());
        if (!amount)
            return std::nullopt;
        amounts[i] = *amount;
    }
    if (at != end || !idSeen || std::find(seen.begin(), seen.end(), false) != seen.end())
        return std::nullopt;
    return amounts;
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
            // Its figures stay 0.
        }
    };
    guarded([&] { ReadSubtotals(); });
    guarded([&] { ReadProfits(); });
}

void TCustomerMetrics::ReadSubtotals()
{
    // The exact sums, and the averages as the sums over the counts brought
    // back to four decimals with halves to even (a SQL AVG would divide
    // binary doubles on SQLite).
    TBroker* broker = qlBroker();
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(
        QStringLiteral("SELECT Class, %1, COUNT(*) FROM FinDocs WHERE CustomerId = :Id AND Class IN (:Estimate, :Job) "
                       "GROUP BY Class")
            .arg(broker->MoneySum(QStringLiteral("Subtotal"))),
        {{QStringLiteral("Id"), FCustomerID}, {QStringLiteral("Estimate"), cEstimate}, {QStringLiteral("Job"), cJob}});
    while (q.next()) {
        const Currency sum = TBroker::ReadMoneySum(q.value(1));
        const qint64 count = q.value(2).toLongLong();
        const Currency average = count > 0 ? Currency::FromRaw(DivideHalfEven(sum.Raw(), count)) : Currency();
        if (q.value(0).toString() == cEstimate) {
            FTotalEstimates = sum;
            FAverageEstimate = average;
        } else {
            FTotalJobs = sum;
            FAverageJob = average;
        }
    }
}

void TCustomerMetrics::ReadProfits()
{
    // Each root line item once, as the documents of the kind name it, found
    // by its Id. PostgreSQL would rather read every line item than look
    // thousands up by a sub-query's Ids; an array of them it looks up.
    const bool postgres = qlBroker()->EngineName() == QLatin1String("PostgreSQL");
    const QString lines = postgres ? QStringLiteral("SELECT %1, HardNumbers FROM LineItems WHERE Id = ANY(ARRAY(%2))")
                                   : QStringLiteral("SELECT %1, HardNumbers FROM LineItems WHERE Id IN (%2)");
    QSqlQuery q = kvgSqlTunnel->kvCreateQuery(
        lines.arg(QStringLiteral("0"),
                  QStringLiteral("SELECT LineItemId FROM FinDocs WHERE Class = :Estimate AND CustomerId = :Id1")) +
            QStringLiteral(" UNION ALL ") +
            lines.arg(QStringLiteral("1"),
                      QStringLiteral("SELECT LineItemId FROM FinDocs WHERE Class = :Job AND CustomerId = :Id2")),
        {{QStringLiteral("Id1"), FCustomerID},
         {QStringLiteral("Id2"), FCustomerID},
         {QStringLiteral("Estimate"), cEstimate},
         {QStringLiteral("Job"), cJob}});
    qint64 sum[2] = {0, 0};
    qint64 rows[2] = {0, 0};
    while (q.next()) {
        const int kind = q.value(0).toInt() == 0 ? 0 : 1;
        sum[kind] += LineItemProfitPercent(q.value(1).toString());
        ++rows[kind];
    }
    FAverageEstimateProfitPercent = AveragePercent(sum[0], rows[0]);
    FAverageJobProfitPercent = AveragePercent(sum[1], rows[1]);
}

qint32 TCustomerMetrics::AveragePercent(qint64 aSum, qint64 aCount)
{
    return aCount > 0 ? qint32(DivideHalfEven(aSum, aCount)) : 0;
}

qint32 TCustomerMetrics::LineItemProfitPercent(const QString& aHardNumbers)
{
    if (const std::optional<TQLboHardNumbers::TAmounts> amounts = ReadPlainHardNumbers(aHardNumbers))
        return TQLboHardNumbers::ProfitPercentageOf(*amounts);
    return LineItemProfitPercentOfObject(aHardNumbers);
}

qint32 TCustomerMetrics::LineItemProfitPercentOfObject(const QString& aHardNumbers)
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
