#include "qbFormat.h"

#include "kvNumberText.h"
#include "qbError.h"

#include <QRegularExpression>

#include <cmath>

qsizetype qbCharacterCount(const QString& aText)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < aText.size(); ++i, ++n)
        if (aText.at(i).isHighSurrogate() && i + 1 < aText.size() && aText.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

QString qbCut(const QString& aText, const TqbField& aField)
{
    qsizetype i = 0;
    for (int kept = 0; i < aText.size() && kept < aField.MaxLength; ++kept)
        i += aText.at(i).isHighSurrogate() && i + 1 < aText.size() && aText.at(i + 1).isLowSurrogate() ? 2 : 1;
    return aText.left(i);
}

bool qbFits(const QString& aText, const TqbField& aField)
{
    return qbCharacterCount(aText) <= aField.MaxLength;
}

void qbCheckLength(const QString& aText, const TqbField& aField)
{
    if (qbFits(aText, aField))
        return;
    QString caption = QString::fromLatin1(aField.Caption);
    caption[0] = caption[0].toUpper();
    throw EqbError(QStringLiteral("%1 \"%2\" is too long for QuickBooks: its field %3 holds at most %4 "
                                  "characters, and this one has %5.")
                       .arg(caption, aText, QString::fromLatin1(aField.Element))
                       .arg(aField.MaxLength)
                       .arg(qbCharacterCount(aText)));
}

void qbCheckDigits(const QString& aNumber, const TqbField& aField)
{
    QStringView whole(aNumber);
    if (whole.startsWith(QLatin1Char('-')))
        whole = whole.mid(1);
    const qsizetype point = whole.indexOf(QLatin1Char('.'));
    if (point >= 0)
        whole = whole.left(point);
    if (whole.size() <= aField.MaxLength)
        return;
    QString caption = QString::fromLatin1(aField.Caption);
    caption[0] = caption[0].toUpper();
    // A number of more digits than anyone reads is quoted in short.
    constexpr qsizetype readableDigits = 20;
    const QString shown = whole.size() > readableDigits ? QString::number(aNumber.toDouble(), 'g', 6) : aNumber;
    throw EqbError(QStringLiteral("%1 %2 is too large for QuickBooks: its field %3 holds at most %4 digits "
                                  "before the decimal point.")
                       .arg(caption, shown, QString::fromLatin1(aField.Element))
                       .arg(aField.MaxLength));
}

QString qbQuantityText(double aQuantity)
{
    if (!std::isfinite(aQuantity))
        throw EqbError(QStringLiteral("The quantity %1 cannot be sent to QuickBooks.").arg(kvNumberText(aQuantity)));
    // A quantity too large to scale has no fifth decimal to round.
    const double scaled = aQuantity * 100000.0;
    const double rounded = std::isfinite(scaled) ? std::round(scaled) / 100000.0 : aQuantity;
    return kvNumberText(rounded == 0.0 ? 0.0 : rounded);
}

QString qbPriceText(Currency aPrice)
{
    QString s = aPrice.ToString(4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString qbAmountText(Currency aAmount)
{
    return aAmount.RoundedToCentsHalfEven().ToString(2);
}

QString qbDateText(const QDate& aDate)
{
    return QStringLiteral("%1-%2-%3")
        .arg(aDate.year(), 4, 10, QLatin1Char('0'))
        .arg(aDate.month(), 2, 10, QLatin1Char('0'))
        .arg(aDate.day(), 2, 10, QLatin1Char('0'));
}

QString qbDateTimeText(const QDateTime& aTime)
{
    const int offset = aTime.offsetFromUtc() / 60;
    const int abs = std::abs(offset);
    const QTime t = aTime.time();
    return QStringLiteral("%1T%2:%3:%4%5%6:%7")
        .arg(qbDateText(aTime.date()))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(abs / 60, 2, 10, QLatin1Char('0'))
        .arg(abs % 60, 2, 10, QLatin1Char('0'));
}

QString qbBoolText(bool aValue)
{
    return aValue ? QStringLiteral("true") : QStringLiteral("false");
}

namespace {

[[noreturn]] void BadValue(const QString& aText, const QString& aWhat, const char* aKind)
{
    throw EqbError(QStringLiteral("QuickBooks sent \"%1\" as %2, which is not %3.")
                       .arg(aText, aWhat, QString::fromLatin1(aKind)));
}

} // namespace

QDateTime qbParseDateTime(const QString& aText, const QString& aWhat)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(aText.trimmed());
    if (!m.hasMatch())
        BadValue(aText, aWhat, "a date and time");
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        BadValue(aText, aWhat, "a date and time");
    if (!m.captured(7).isEmpty())
        return QDateTime(date, time, Qt::UTC);
    if (m.captured(8).isEmpty())
        return QDateTime(date, time);
    const int minutes = m.captured(9).toInt() * 60 + m.captured(10).toInt();
    if (minutes > 14 * 60)
        BadValue(aText, aWhat, "a date and time");
    const int sign = m.captured(8) == QLatin1String("-") ? -1 : 1;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * minutes * 60);
}

QDate qbParseDate(const QString& aText, const QString& aWhat)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(aText.trimmed());
    const QDate date = m.hasMatch()
                           ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                           : QDate();
    if (!date.isValid())
        BadValue(aText, aWhat, "a date");
    return date;
}

Currency qbParseAmount(const QString& aText, const QString& aWhat)
{
    const std::optional<Currency> value = Currency::FromString(aText.trimmed());
    if (!value)
        BadValue(aText, aWhat, "an amount");
    return *value;
}
