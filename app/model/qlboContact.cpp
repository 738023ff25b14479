/*
 * Keeps a contact's names, phones, fax, e-mail and notes flag as named attributes of the
 * persistent object, so the accessors hold no fields of their own. Each getter and setter reaches
 * its value by the attribute's name, and InitializeDefaults uses the same names to make the text
 * ones exportable. Registration ties the class name to a factory for the concrete class that
 * answers IkvContact.
 */
#include "qlboContact.h"

#include "PersistentModel.h"

namespace {

// A contact of no more specific class answers IkvContact.
class TQLboPlainContact final : public TQLboContactIntf<TQLboContact, IkvContact>
{
public:
    using TQLboContactIntf::TQLboContactIntf;
};

} // namespace

TQLboContact::TQLboContact(const TClassMetadata* aClass) : TQLboListMember(aClass)
{
}

// ContactName() goes through this virtual getter, so a derived class that overrides it changes
// what readers get while the stored attribute stays as it was set.
QString TQLboContact::GetContactName() const { return StringValue(QStringLiteral("ContactName")); }
void TQLboContact::SetContactName(const QString& aValue) { SetStringValue(QStringLiteral("ContactName"), aValue); }
QString TQLboContact::Email() const { return StringValue(QStringLiteral("Email")); }
void TQLboContact::SetEmail(const QString& aValue) { SetStringValue(QStringLiteral("Email"), aValue); }
QString TQLboContact::Fax() const { return StringValue(QStringLiteral("Fax")); }
void TQLboContact::SetFax(const QString& aValue) { SetStringValue(QStringLiteral("Fax"), aValue); }
QString TQLboContact::FirstName() const { return StringValue(QStringLiteral("FirstName")); }
void TQLboContact::SetFirstName(const QString& aValue) { SetStringValue(QStringLiteral("FirstName"), aValue); }
QString TQLboContact::LastName() const { return StringValue(QStringLiteral("LastName")); }
void TQLboContact::SetLastName(const QString& aValue) { SetStringValue(QStringLiteral("LastName"), aValue); }
QString TQLboContact::Phone1() const { return StringValue(QStringLiteral("Phone1")); }
void TQLboContact::SetPhone1(const QString& aValue) { SetStringValue(QStringLiteral("Phone1"), aValue); }
QString TQLboContact::Phone2() const { return StringValue(QStringLiteral("Phone2")); }
void TQLboContact::SetPhone2(const QString& aValue) { SetStringValue(QStringLiteral("Phone2"), aValue); }
QString TQLboContact::Salutation() const { return StringValue(QStringLiteral("Salutation")); }
void TQLboContact::SetSalutation(const QString& aValue) { SetStringValue(QStringLiteral("Salutation"), aValue); }
bool TQLboContact::FlashNotesIcon() const { return BoolValue(QStringLiteral("FlashNotesIcon")); }
void TQLboContact::SetFlashNotesIcon(bool aValue) { SetBoolValue(QStringLiteral("FlashNotesIcon"), aValue); }

void TQLboContact::InitializeDefaults()
{
    TQLboListMember::InitializeDefaults();
    // These names must match the ones in the accessors above letter for letter; FlashNotesIcon is
    // not among the exportable ones.
    for (const char* name : {"ContactName", "Email", "Fax", "FirstName", "LastName", "Phone1", "Phone2", "Salutation"})
        AddExportableAttribute(QString::fromLatin1(name));
    SetFlashNotesIcon(false);
}

void qlboContactRegister()
{
    // The key is the base class's name, but the objects made are TQLboPlainContact.
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboContact"), MakeObjectFactory<TQLboPlainContact>());
}
