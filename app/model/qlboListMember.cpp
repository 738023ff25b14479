/*
 * Keeps the data of a list entry in named attributes and applies the rules around them when the
 * entry is created, edited, checked and stored. Accessors read and write the attributes by name,
 * while the lifecycle hooks call the base class and add stamps, defaults and checks. One flag,
 * FUseIDForUniqueListName, decides whether the unique name is text of its own or is taken from the
 * Id at store time, and the name accessors, BeforeStore and Validate all depend on it.
 */
#include "qlboListMember.h"

#include "Attribute.h"
#include "qlboErrors.h"
#include "qlboServices.h"
#include "kvUtils.h"

namespace {
const QString kUniqueListName = QStringLiteral("UniqueListName");
const QString kName = QStringLiteral("Name");
const QString kMemberDescription = QStringLiteral("Description");
} // namespace

TQLboListMember::TQLboListMember(const TClassMetadata* aClass) : TQLboObject(aClass)
{
}

QString TQLboListMember::AcctLinkID() const { return StringValue(QStringLiteral("AcctLinkID")); }
void TQLboListMember::SetAcctLinkID(const QString& aValue) { SetStringValue(QStringLiteral("AcctLinkID"), aValue); }
bool TQLboListMember::Active() const { return BoolValue(QStringLiteral("Active")); }
QString TQLboListMember::Category() const { return StringValue(QStringLiteral("Category")); }
void TQLboListMember::SetCategory(const QString& aValue) { SetStringValue(QStringLiteral("Category"), aValue); }
QString TQLboListMember::Description() const { return StringValue(kMemberDescription); }
void TQLboListMember::SetDescription(const QString& aValue) { SetStringValue(kMemberDescription, aValue); }
QString TQLboListMember::ListID() const { return StringValue(QStringLiteral("ListID")); }
void TQLboListMember::SetListID(const QString& aValue) { SetStringValue(QStringLiteral("ListID"), aValue); }
bool TQLboListMember::Locked() const { return BoolValue(QStringLiteral("Locked")); }
void TQLboListMember::SetLocked(bool aValue) { SetBoolValue(QStringLiteral("Locked"), aValue); }
QString TQLboListMember::PluginDataObject() const { return StringValue(QStringLiteral("PluginDataObject")); }
void TQLboListMember::SetPluginDataObject(const QString& aValue)
{
    SetStringValue(QStringLiteral("PluginDataObject"), aValue);
}

void TQLboListMember::SetActive(bool aValue)
{
    // Only switching off is guarded, so a built-in record can still be switched on. The throw
    // comes before the write, which leaves the attribute as it was.
    if (!aValue && kvObjectIsBaseSystemEntity(Id()))
        throw EQLboError(QStringLiteral("This item cannot be made inactive because it is a basic part of Quillary."));
    SetBoolValue(QStringLiteral("Active"), aValue);
}

QString TQLboListMember::Name() const
{
    return StringValue(FUseIDForUniqueListName ? kName : kUniqueListName);
}

void TQLboListMember::SetName(const QString& aValue)
{
    SetStringValue(kName, aValue);
}

QString TQLboListMember::UniqueListName() const
{
    // With the flag set, UniqueListName holds the Id after a store, so the readable text comes
    // from Name instead.
    return StringValue(FUseIDForUniqueListName ? kName : kUniqueListName);
}

void TQLboListMember::SetUniqueListName(const QString& aValue)
{
    SetStringValue(FUseIDForUniqueListName ? kName : kUniqueListName, aValue);
}

QDateTime TQLboListMember::GetCreatedDateTime() const { return DateTimeValue(QStringLiteral("CreatedDateTime")); }
QDateTime TQLboListMember::GetModifiedDateTime() const { return DateTimeValue(QStringLiteral("ModifiedDateTime")); }
void TQLboListMember::SetCreatedDateTime(const QDateTime& aValue)
{
    SetDateTimeValue(QStringLiteral("CreatedDateTime"), aValue);
}
void TQLboListMember::SetModifiedDateTime(const QDateTime& aValue)
{
    SetDateTimeValue(QStringLiteral("ModifiedDateTime"), aValue);
}

bool TQLboListMember::CanDeactivate() const { return !Locked(); }
bool TQLboListMember::CanDelete() const { return !Locked(); }

void TQLboListMember::InitializeDefaults()
{
    TQLboObject::InitializeDefaults();
    // These names are plain Latin-1 literals that must match the attribute names used by the
    // accessors above.
    for (const char* name : {"Active", "Category", "CreatedDateTime", "Description", "ModifiedDateTime", "Name"})
        AddExportableAttribute(QString::fromLatin1(name));
}

void TQLboListMember::AfterCreate()
{
    TQLboObject::AfterCreate();
    SetBoolValue(QStringLiteral("Active"), true);
    // The stamp goes through the virtual setter, so a derived class that overrides it also
    // receives this first value.
    SetCreatedDateTime(qlServerNow());
    SetLocked(false);
}

void TQLboListMember::AfterRetrieve()
{
    TQLboObject::AfterRetrieve();
}

void TQLboListMember::AttributeChanged(TAttribute* aAttribute)
{
    TQLboObject::AttributeChanged(aAttribute);
    // Fills a blank description from the unique name but leaves an existing one alone: naming a
    // new entry Gloss describes it as Gloss, and renaming it to Matt later keeps Gloss. A null
    // attribute is passed to the base class and otherwise ignored.
    if (aAttribute && aAttribute->Name() == kUniqueListName && Description().isEmpty())
        SetDescription(StringValue(kUniqueListName));
}

void TQLboListMember::BeforeStore()
{
    // Stamped here rather than in the setters, so the time is that of the store and not of the
    // last edit.
    SetModifiedDateTime(qlServerNow());
    if (FUseIDForUniqueListName) {
        // An empty Id equals the empty name of a new member: it still gets
        // an Id of its own.
        if (Id().isEmpty())
            SetId(GenerateId());
        // The comparison avoids rewriting an attribute that already holds the Id.
        if (Id() != StringValue(kUniqueListName))
            SetStringValue(kUniqueListName, Id());
    }
    // The base class comes last here, unlike in the other hooks, so that it sees the final stamp,
    // Id and unique name.
    TQLboObject::BeforeStore();
}

void TQLboListMember::Validate()
{
    TQLboObject::Validate();
    // Also when the attribute was written directly (a bound check box).
    AddValidationError(Active() || !kvObjectIsBaseSystemEntity(Id()),
                       QStringLiteral("This item cannot be made inactive because it is a basic part of Quillary."));
    // A member owned by another object is a part of it, not an entry in a list, so it needs
    // neither a name nor a ListID. The check on built-in records above still applies to it.
    if (Owner())
        return;
    // When the Id serves as unique name a blank one is no error, since BeforeStore fills it in.
    if (!FUseIDForUniqueListName)
        AddValidationError(!StringValue(kUniqueListName).isEmpty(), QStringLiteral("Name cannot be blank"));
    AddValidationError(!ListID().isEmpty(), QStringLiteral("ListID cannot be blank"));
}
