#pragma once

// One logged-in station: a row of the table Sessions that the station
// stamps every minute while it lives, so that the other stations (and the
// server's purge) can tell live sessions from dead ones.

#include "qlboObject.h"

class TQLboUser;

class TQLboUserSession : public TQLboObject
{
public:
    explicit TQLboUserSession(const TClassMetadata* aClass);

    bool HasExclusiveLock() const;
    void SetHasExclusiveLock(bool aValue);
    QDateTime KeepAliveDateTime() const;
    void SetKeepAliveDateTime(const QDateTime& aValue);
    TQLboUser* User() const;
    void SetUser(TQLboUser* aValue);

    // Whether at least one whole minute has passed between the last stamp
    // and aNow (the workstation's clock unless given).
    bool HasExpired(const QDateTime& aNow = QDateTime::currentDateTime()) const;
};

void qlboUserSessionRegister();
