/*
 * Keeps a salesperson's address in attributes and hands out the commission rule both as an object
 * and as an interface pointer. Setting the first or last name also fills a unique list name that
 * is still empty. The creation hooks place the record in its list and mark the address attributes
 * as exportable.
 */
#include "qlboSalesperson.h"

#include "PersistentModel.h"
#include "qlboCommission.h"

TQLboSalesperson::TQLboSalesperson(const TClassMetadata* aClass) : TQLboContactIntf(aClass)
{
}

QString TQLboSalesperson::Address1() const { return StringValue(QStringLiteral("Address1")); }
QString TQLboSalesperson::Address2() const { return StringValue(QStringLiteral("Address2")); }
QString TQLboSalesperson::City() const { return StringValue(QStringLiteral("City")); }
QString TQLboSalesperson::State() const { return StringValue(QStringLiteral("State")); }
QString TQLboSalesperson::Zip() const { return StringValue(QStringLiteral("Zip")); }
QString TQLboSalesperson::Country() const { return StringValue(QStringLiteral("Country")); }
void TQLboSalesperson::SetAddress1(const QString& aValue) { SetStringValue(QStringLiteral("Address1"), aValue); }
void TQLboSalesperson::SetAddress2(const QString& aValue) { SetStringValue(QStringLiteral("Address2"), aValue); }
void TQLboSalesperson::SetCity(const QString& aValue) { SetStringValue(QStringLiteral("City"), aValue); }
void TQLboSalesperson::SetState(const QString& aValue) { SetStringValue(QStringLiteral("State"), aValue); }
void TQLboSalesperson::SetZip(const QString& aValue) { SetStringValue(QStringLiteral("Zip"), aValue); }
void TQLboSalesperson::SetCountry(const QString& aValue) { SetStringValue(QStringLiteral("Country"), aValue); }

TQLboCommission* TQLboSalesperson::Commission() const
{
    return ObjectValue<TQLboCommission>(QStringLiteral("Commission"));
}

// Wraps the same object that Commission() returns, for callers that know only the interface.
TkvIntfPtr<IkvCommission> TQLboSalesperson::_GetCommission()
{
    return TkvIntfPtr<IkvCommission>(Commission());
}

// Called by both name setters. It reads the names back from the record, so the new name has to be
// stored before the call.
void TQLboSalesperson::FillUniqueListNameFromNames()
{
    if (!UniqueListName().isEmpty())
        return;
    const QString first = FirstName();
    const QString last = LastName();
    // A single name goes in without the joining space. With both names empty the unique name stays
    // empty, so the next name that is set gets another chance to fill it.
    if (!first.isEmpty() && !last.isEmpty())
        SetUniqueListName(first + QLatin1Char(' ') + last);
    else
        SetUniqueListName(first.isEmpty() ? last : first);
}

void TQLboSalesperson::SetFirstName(const QString& aValue)
{
    // The base setter must run first, or the helper would still see the old first name.
    TQLboContact::SetFirstName(aValue);
    FillUniqueListNameFromNames();
}

void TQLboSalesperson::SetLastName(const QString& aValue)
{
    TQLboContact::SetLastName(aValue);
    FillUniqueListNameFromNames();
}

void TQLboSalesperson::AfterCreate()
{
    TQLboContact::AfterCreate();
    // Set after the base class's own creation step, so this list is the one that stays.
    SetListID(QStringLiteral("Salespeople"));
}

void TQLboSalesperson::InitializeDefaults()
{
    TQLboContact::InitializeDefaults();
    // The texts must match the attribute names used by the address accessors above.
    for (const char* name : {"Address1", "Address2", "City", "State", "Zip", "Country"})
        AddExportableAttribute(QString::fromLatin1(name));
}

void qlboSalespersonRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboSalesperson"), MakeObjectFactory<TQLboSalesperson>());
    TQLboObject::RegisterPluralName(QStringLiteral("TQLboSalesperson"), QStringLiteral("Salespeople"));
}
