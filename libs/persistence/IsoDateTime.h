#pragma once

// Date-times as the databases hold them in text. Internal to the library.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Reads "yyyy-MM-dd[T ]HH:mm:ss[.zzz]" as a local date-time, without
// the general parser (each local date-time costs a time-zone look-up, so
// only one is made).
inline QDateTime ParseIsoDateTime(const QString& s)
{
    auto digits = [&](int aFrom, int aCount, int& aValue) {
        aValue = 0;
        if (aFrom + aCount > s.size())
            return false;
        for (int i = aFrom; i < aFrom + aCount; ++i) {
            const int d = s[i].unicode() - '0';
            if (d < 0 || d > 9)
                return false;
            aValue = aValue * 10 + d;
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!digits(0, 4, y) || s.size() < 10 || s[4] != QLatin1Char('-') || !digits(5, 2, mo) || s[7] != QLatin1Char('-')
        || !digits(8, 2, d))
        return QDateTime();
    if (s.size() > 10) {
        if (!digits(11, 2, h) || !digits(14, 2, mi))
            return QDateTime();
        if (s.size() > 16 && !digits(17, 2, sec))
            return QDateTime();
        if (s.size() > 20 && s[19] == QLatin1Char('.')) {
            int frac = 0, n = 0;
            for (int i = 20; i < s.size() && s[i].isDigit() && n < 3; ++i, ++n)
                frac = frac * 10 + (s[i].unicode() - '0');
            while (n++ < 3)
                frac *= 10;
            ms = frac;
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}
