/*
 * Keeps a note's text, author and two timestamps as named attributes of the persistent object, and
 * uses its life-cycle hooks to stamp the times and refuse a store without an author.
 */
#include "qlboNote.h"

#include "Attribute.h"
#include "PersistentModel.h"
#include "qlboUser.h"

namespace {
const QString kUser = QStringLiteral("User");
} // namespace

TQLboNote::TQLboNote(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

QString TQLboNote::Note() const { return StringValue(QStringLiteral("Note")); }
void TQLboNote::SetNote(const QString& aValue) { SetStringValue(QStringLiteral("Note"), aValue); }
TQLboUser* TQLboNote::User() const { return ObjectValue<TQLboUser>(kUser); }
void TQLboNote::SetUser(TQLboUser* aValue) { SetObjectValue(kUser, aValue); }
QDateTime TQLboNote::CreatedDateTime() const { return DateTimeValue(QStringLiteral("CreatedDateTime")); }
void TQLboNote::SetCreatedDateTime(const QDateTime& aValue)
{
    SetDateTimeValue(QStringLiteral("CreatedDateTime"), aValue);
}
QDateTime TQLboNote::ModifiedDateTime() const { return DateTimeValue(QStringLiteral("ModifiedDateTime")); }
void TQLboNote::SetModifiedDateTime(const QDateTime& aValue)
{
    SetDateTimeValue(QStringLiteral("ModifiedDateTime"), aValue);
}

void TQLboNote::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    // Initialize gets here only while the Initialized flag is unset, so an initialized note keeps
    // its creation time.
    SetCreatedDateTime(QDateTime::currentDateTime());
}

void TQLboNote::Validate()
{
    // The inherited call clears earlier messages, so it must run before a rule adds one.
    TQLboObject::Validate();
    AddValidationError(Attribute(kUser)->HasValueObject(), QStringLiteral("Cannot store notes without a user reference"));
}

void TQLboNote::BeforeStore()
{
    // This validates and throws if any message was recorded, so a refused store leaves the
    // modified time unchanged.
    TQLboObject::BeforeStore();
    SetModifiedDateTime(QDateTime::currentDateTime());
}

void qlboNoteRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboNote"), MakeObjectFactory<TQLboNote>());
}
