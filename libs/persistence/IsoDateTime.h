#pragma once

// Date-times as the databases hold them in text. Internal to the library.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Reads "yyyy-MM-dd[[T ]HH:mm[:ss[.zzz...]]]" as a local date-time, without
// the general parser (each local date-time costs a time-zone look-up, so
// only one is made). Any other text (a year of five digits, a date before
// Christ, 'infinity') is no date: read in part it would be another one.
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
    const auto at = [&](int aIndex, char aCharacter) { return s[aIndex] == QLatin1Char(aCharacter); };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (s.size() < 10 || !digits(0, 4, y) || !at(4, '-') || !digits(5, 2, mo) || !at(7, '-') || !digits(8, 2, d))
        return QDateTime();
    if (s.size() > 10) {
        if (s.size() < 16 || !(at(10, 'T') || at(10, ' ')) || !digits(11, 2, h) || !at(13, ':')
            || !digits(14, 2, mi))
            return QDateTime();
        if (s.size() > 16 && (s.size() < 19 || !at(16, ':') || !digits(17, 2, sec)))
            return QDateTime();
        if (s.size() > 19) {
            if (!at(19, '.') || s.size() == 20)
                return QDateTime();
            int frac = 0, n = 0;
            for (int i = 20; i < s.size(); ++i) {
                if (!s[i].isDigit())
                    return QDateTime();
                if (n < 3) {
                    frac = frac * 10 + (s[i].unicode() - '0');
                    ++n;
                }
            }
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
