#include "qlboCompany.h"

#include "PersistentModel.h"
#include "kvUtils.h"

namespace {

// A company of no more specific class answers IkvCompany.
class TQLboPlainCompany final : public TQLboCompanyIntf<TQLboCompany, IkvCompany>
{
public:
    using TQLboCompanyIntf::TQLboCompanyIntf;
};

} // namespace

QStringList qlboAddressLines(const TQLAddress& aAddress, TQLCountryPlacement aCountry)
{
    QStringList lines;
    if (!aAddress.Address1.isEmpty())
        lines << aAddress.Address1;
    if (!aAddress.Address2.isEmpty())
        lines << aAddress.Address2;
    QString last = kvCityStateZipString(aAddress.City, aAddress.State, aAddress.Zip);
    if (aCountry == TQLCountryPlacement::OwnLine) {
        lines << last << aAddress.Country;
    } else {
        if (!aAddress.Country.isEmpty())
            last += QLatin1Char(' ') + aAddress.Country;
        lines << last;
    }
    return lines;
}

TQLboCompany::TQLboCompany(const TClassMetadata* aClass) : TQLboContact(aClass)
{
}

QString TQLboCompany::GetBAddress1() const { return StringValue(QStringLiteral("BAddress1")); }
QString TQLboCompany::GetBAddress2() const { return StringValue(QStringLiteral("BAddress2")); }
QString TQLboCompany::GetBCity() const { return StringValue(QStringLiteral("BCity")); }
QString TQLboCompany::GetBCountry() const { return StringValue(QStringLiteral("BCountry")); }
QString TQLboCompany::GetBState() const { return StringValue(QStringLiteral("BState")); }
QString TQLboCompany::GetBZip() const { return StringValue(QStringLiteral("BZip")); }
QString TQLboCompany::GetCompanyName() const { return StringValue(QStringLiteral("CompanyName")); }

QString TQLboCompany::PrintedName() const
{
    const QString company = CompanyName();
    return company.trimmed().isEmpty() ? UniqueListName() : company;
}

void TQLboCompany::SetBAddress1(const QString& aValue) { SetStringValue(QStringLiteral("BAddress1"), aValue); }
void TQLboCompany::SetBAddress2(const QString& aValue) { SetStringValue(QStringLiteral("BAddress2"), aValue); }
void TQLboCompany::SetBCity(const QString& aValue) { SetStringValue(QStringLiteral("BCity"), aValue); }
void TQLboCompany::SetBCountry(const QString& aValue) { SetStringValue(QStringLiteral("BCountry"), aValue); }
void TQLboCompany::SetBState(const QString& aValue) { SetStringValue(QStringLiteral("BState"), aValue); }
void TQLboCompany::SetBZip(const QString& aValue) { SetStringValue(QStringLiteral("BZip"), aValue); }
QString TQLboCompany::SAddress1() const { return StringValue(QStringLiteral("SAddress1")); }
QString TQLboCompany::SAddress2() const { return StringValue(QStringLiteral("SAddress2")); }
QString TQLboCompany::SCity() const { return StringValue(QStringLiteral("SCity")); }
QString TQLboCompany::SCountry() const { return StringValue(QStringLiteral("SCountry")); }
QString TQLboCompany::SState() const { return StringValue(QStringLiteral("SState")); }
QString TQLboCompany::SZip() const { return StringValue(QStringLiteral("SZip")); }
void TQLboCompany::SetSAddress1(const QString& aValue) { SetStringValue(QStringLiteral("SAddress1"), aValue); }
void TQLboCompany::SetSAddress2(const QString& aValue) { SetStringValue(QStringLiteral("SAddress2"), aValue); }
void TQLboCompany::SetSCity(const QString& aValue) { SetStringValue(QStringLiteral("SCity"), aValue); }
void TQLboCompany::SetSCountry(const QString& aValue) { SetStringValue(QStringLiteral("SCountry"), aValue); }
void TQLboCompany::SetSState(const QString& aValue) { SetStringValue(QStringLiteral("SState"), aValue); }
void TQLboCompany::SetSZip(const QString& aValue) { SetStringValue(QStringLiteral("SZip"), aValue); }
QString TQLboCompany::Website() const { return StringValue(QStringLiteral("Website")); }
void TQLboCompany::SetWebsite(const QString& aValue) { SetStringValue(QStringLiteral("Website"), aValue); }

void TQLboCompany::SetCompanyName(const QString& aValue)
{
    SetStringValue(QStringLiteral("CompanyName"), aValue);
    if (UniqueListName().isEmpty())
        SetUniqueListName(aValue);
}

TQLAddress TQLboCompany::BillingAddress() const
{
    return {GetBAddress1(), GetBAddress2(), GetBCity(), GetBState(), GetBZip(), GetBCountry()};
}

TQLAddress TQLboCompany::ShippingAddress() const
{
    return {SAddress1(), SAddress2(), SCity(), SState(), SZip(), SCountry()};
}

void TQLboCompany::FetchBAddress(QStringList& aStrings) const
{
    aStrings = qlboAddressLines(BillingAddress(), TQLCountryPlacement::SameLine);
}

void TQLboCompany::FetchSAddress(QStringList& aStrings) const
{
    aStrings = qlboAddressLines(ShippingAddress(), TQLCountryPlacement::SameLine);
}

void TQLboCompany::CopyBillingAddressToShippingAddress()
{
    SetSAddress1(BAddress1());
    SetSAddress2(BAddress2());
    SetSCity(BCity());
    SetSState(BState());
    SetSCountry(BCountry());
    SetSZip(BZip());
}

void TQLboCompany::InitializeDefaults()
{
    TQLboContact::InitializeDefaults();
    for (const char* name : {"BAddress1", "BAddress2", "BCity", "BCountry", "BState", "BZip", "SAddress1", "SAddress2",
                             "SCity", "SCountry", "SState", "SZip", "Website"})
        AddExportableAttribute(QString::fromLatin1(name));
}

void qlboCompanyRegister()
{
    TPersistentModel::RegisterFactory(QStringLiteral("TQLboCompany"), MakeObjectFactory<TQLboPlainCompany>());
}
