/*
 * Records a stretch of work as a start time and a count of seconds; the end is not stored but
 * worked out from these two. Moving the start therefore moves the end as well, so set the start
 * before calling SetEndDateTime.
 */
#include "qlboTimesheet.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "kvUtils.h"
#include "qlboErrors.h"
#include "qlboUser.h"

#include <cstdlib>
#include <limits>

namespace {
const QString kStartDateTime = QStringLiteral("StartDateTime");
const QString kElapsedSeconds = QStringLiteral("ElapsedSeconds");
const QString kTimesheetUser = QStringLiteral("User");
} // namespace

TQLboTimesheetInterval::TQLboTimesheetInterval(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

QDateTime TQLboTimesheetInterval::StartDateTime() const { return DateTimeValue(kStartDateTime); }
void TQLboTimesheetInterval::SetStartDateTime(const QDateTime& aValue) { SetDateTimeValue(kStartDateTime, aValue); }
QString TQLboTimesheetInterval::Description() const { return StringValue(QStringLiteral("Description")); }
void TQLboTimesheetInterval::SetDescription(const QString& aValue)
{
    SetStringValue(QStringLiteral("Description"), aValue);
}
qint32 TQLboTimesheetInterval::ElapsedSeconds() const { return IntValue(kElapsedSeconds); }
void TQLboTimesheetInterval::SetElapsedSeconds(qint32 aValue) { SetIntValue(kElapsedSeconds, aValue); }
TQLboUser* TQLboTimesheetInterval::User() const
{
    return ObjectValue<TQLboUser>(kTimesheetUser);
}
void TQLboTimesheetInterval::SetUser(TQLboUser* aValue) { SetObjectValue(kTimesheetUser, aValue); }
QString TQLboTimesheetInterval::JobId() const { return StringValue(QStringLiteral("JobId")); }
void TQLboTimesheetInterval::SetJobId(const QString& aValue) { SetStringValue(QStringLiteral("JobId"), aValue); }

QDateTime TQLboTimesheetInterval::EndDateTime() const
{
    return StartDateTime().addSecs(ElapsedSeconds());
}

void TQLboTimesheetInterval::SetEndDateTime(const QDateTime& aValue)
{
    // Whole milliseconds first, so a difference of exactly n seconds is
    // never truncated to n - 1.
    const qint64 seconds = std::llabs(StartDateTime().msecsTo(aValue)) / 1000;
    // Checked while the value is still 64 bits wide, since the cast below would otherwise lose the
    // high bits.
    if (seconds > std::numeric_limits<qint32>::max())
        throw ERangeError(QStringLiteral("The time from %1 to %2 is too long for one interval: it can hold at most "
                                         "%3 seconds (about 68 years).")
                              .arg(StartDateTime().toString(Qt::ISODate), aValue.toString(Qt::ISODate))
                              .arg(std::numeric_limits<qint32>::max()));
    SetElapsedSeconds(qint32(seconds));
}

QString TQLboTimesheetInterval::ElapsedSecondsAsString() const
{
    // Clamped before the cast, because -1 as a quint32 would be 4294967295 seconds. A count of
    // 3909 gives "1h:05m:09s".
    return kvSecondsToTimeString(quint32(qMax(0, ElapsedSeconds())));
}

void TQLboTimesheetInterval::Validate()
{
    TQLboObject::Validate();
    // SetElapsedSeconds takes any qint32, so a negative count can be in the object until this
    // check.
    AddValidationError(ElapsedSeconds() >= 0, QStringLiteral("The elapsed time of an interval cannot be negative"));
}

void TQLboTimesheetInterval::Initialize()
{
    TQLboObject::Initialize();
    SetStartDateTime(QDateTime::currentDateTime());
    SetElapsedSeconds(0);
}

void qlboTimesheetRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboTimesheetInterval"),
                                      MakeObjectFactory<TQLboTimesheetInterval>());
}
