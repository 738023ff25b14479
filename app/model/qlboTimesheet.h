#pragma once

// One stretch of time a user worked on a job, as the job timer records it.

#include "qlboObject.h"

class TQLboUser;

class TQLboTimesheetInterval : public TQLboObject
{
public:
    explicit TQLboTimesheetInterval(const TClassMetadata* aClass);

    // Local clock.
    QDateTime StartDateTime() const;
    void SetStartDateTime(const QDateTime& aValue);
    QString Description() const;
    void SetDescription(const QString& aValue);
    qint32 ElapsedSeconds() const;
    void SetElapsedSeconds(qint32 aValue);
    TQLboUser* User() const;
    void SetUser(TQLboUser* aValue);
    QString JobId() const;
    void SetJobId(const QString& aValue);

    // The start plus the elapsed seconds.
    QDateTime EndDateTime() const;
    // The elapsed seconds become the whole seconds between the start and
    // aValue, without sign; a span beyond the seconds the interval can
    // hold (2^31 - 1) raises ERangeError and changes nothing.
    void SetEndDateTime(const QDateTime& aValue);
    // "1h:05m:09s".
    QString ElapsedSecondsAsString() const;

protected:
    // A negative elapsed time is not stored.
    void Validate() override;
    // Every new or loaded interval starts now with no time elapsed; a loaded
    // one then takes its stored values.
    void Initialize() override;
};

void qlboTimesheetRegister();
