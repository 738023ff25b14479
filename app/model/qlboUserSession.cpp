/*
 * Maps a station's session to three attributes (lock flag, last stamp and user) and decides from
 * the stamp alone whether the session is dead. The lock flag and the user play no part in that.
 */
#include "qlboUserSession.h"

#include "PersistentModel.h"
#include "qlboUser.h"

namespace {
const QString kHasExclusiveLock = QStringLiteral("HasExclusiveLock");
const QString kKeepAliveDateTime = QStringLiteral("KeepAliveDateTime");
const QString kSessionUser = QStringLiteral("User");
} // namespace

TQLboUserSession::TQLboUserSession(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

bool TQLboUserSession::HasExclusiveLock() const { return BoolValue(kHasExclusiveLock); }
void TQLboUserSession::SetHasExclusiveLock(bool aValue) { SetBoolValue(kHasExclusiveLock, aValue); }
QDateTime TQLboUserSession::KeepAliveDateTime() const { return DateTimeValue(kKeepAliveDateTime); }
void TQLboUserSession::SetKeepAliveDateTime(const QDateTime& aValue) { SetDateTimeValue(kKeepAliveDateTime, aValue); }
TQLboUser* TQLboUserSession::User() const { return ObjectValue<TQLboUser>(kSessionUser); }
void TQLboUserSession::SetUser(TQLboUser* aValue) { SetObjectValue(kSessionUser, aValue); }

bool TQLboUserSession::HasExpired(const QDateTime& aNow) const
{
    const QDateTime stamp = KeepAliveDateTime();
    // A session without a valid stamp counts as expired. A gap of 59 seconds is still live and 60
    // is not; a stamp later than aNow gives a negative gap and counts as live.
    return !stamp.isValid() || stamp.secsTo(aNow) >= 60;
}

void qlboUserSessionRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboUserSession"), MakeObjectFactory<TQLboUserSession>());
}
