/*
 * Formats prices, quantities and percentages for reports with the default QLocale. Prices are
 * split into units and fraction by integer arithmetic in Digits, which leaves the sign to its
 * caller.
 */
#include "kvReportFormat.h"

#include <QLocale>

namespace {

QString Digits(qint64 aRaw, int aDecimals)
{
    const QLocale locale;
    const bool negative = aRaw < 0;
    // Adding one before negating keeps the lowest qint64 from overflowing.
    const quint64 magnitude = negative ? quint64(-(aRaw + 1)) + 1 : quint64(aRaw);
    const quint64 units = magnitude / Currency::Scale;
    const quint64 fraction = magnitude % Currency::Scale;
    QString text = locale.toString(qulonglong(units));
    if (aDecimals > 0) {
        QString decimals = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        // Cuts rather than rounds, so callers must ask for enough decimals.
        text += locale.decimalPoint() + decimals.left(aDecimals);
    }
    return text;
}

} // namespace

Currency kvReportRoundToCents(Currency aValue)
{
    return aValue.RoundedToCentsHalfAwayFromZero();
}

QString kvReportEachPrice(Currency aValue)
{
    // Two decimals are chosen only when the last two of four are zero, so nothing is lost.
    const bool twoDecimals = aValue.Raw() % 100 == 0;
    return Digits(aValue.Raw(), twoDecimals ? 2 : 4).prepend(aValue.Raw() < 0 ? QStringLiteral("-") : QString());
}

QString kvReportQuantity(double aValue, int aDecimals)
{
    return QLocale().toString(aValue, 'f', aDecimals);
}

QString kvReportPercentage(double aValue)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(aValue, 'f', 2) + QLatin1Char('%');
}
