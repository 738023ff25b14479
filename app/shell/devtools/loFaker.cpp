#include "loFaker.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "kvError.h"
#include "kvHighNumberManager.h"
#include "kvLists.h"
#include "kvUtils.h"
#include "qlboCustomer.h"
#include "qlboFinDoc.h"
#include "qlboSalesperson.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTextStream>

namespace {

const QStringList kFirst = {"Aisle Signs",      "Digital Prints",      "Site Signs",       "Wall Signs",
                            "Channel Letters",  "Lighted Box Sign",    "Business Location Sign",
                            "Real Estate Signs", "Banners",            "Banner",           "Door Signs",
                            "Wayfinding Signs", "Wrapped Vehicle",     "Prints On Vinyl",  "Screen Printed Signs",
                            "Van Graphics",     "ADA Signs",           "Placards",         "Business Cards",
                            "Sandblasted Sign"};
const QStringList kMiddle = {"for", "installed at", "designed for", "to be be placed with", "for upcoming"};
const QStringList kLast = {"new store",         "new location", "company fleet",     "tradeshow",
                           "visitor center",    "downtown festival", "construction site", "hospital",
                           "elevators",         "conference center", "properties"};
const QStringList kFallback = {"\"Purple gravel whispers to the second lamppost.\"",
                               "\"Seven lemons argue quietly about the ladder.\"",
                               "\"The awning forgot its own umbrella on Tuesday.\""};

void Refresh(const char* aList)
{
    if (TkvCachedList* list = kvgListRegistry ? kvgListRegistry->FindList(QString::fromLatin1(aList)) : nullptr)
        list->Refresh(true, 45);
}

template <class T>
TObjectRef<T> Get(const QString& aClass, const QString& aId)
{
    auto object = TPersistentObject::Retrieve(aClass, aId, qlBroker());
    return TObjectRef<T>(dynamic_cast<T*>(object.Get()));
}

} // namespace

const QStringList& TFaker::ListFileNames()
{
    static const QStringList names = {"Faker_CompanyNames.txt",   "Faker_FirstNames.txt",     "Faker_LastNames.txt",
                                      "Faker_CompanySuffixes.txt", "Faker_EmailPrefixes.txt", "Faker_StreetSuffixes.txt",
                                      "Faker_ZipCodes.txt",       "Faker_Cities.txt",         "Faker_AreaCodes.txt"};
    return names;
}

TFaker::TFaker(const QString& aFolder, quint32 aSeed)
    : fRandom(aSeed)
{
    const QString folder = aFolder.isEmpty() ? QCoreApplication::applicationDirPath() : aFolder;
    for (int i = 0; i < ListCount; ++i) {
        QFile file(folder + QLatin1Char('/') + ListFileNames().at(i));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw EkvError(QStringLiteral("Cannot read the word list %1: %2").arg(file.fileName(), file.errorString()));
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty())
                fLists[i] << line;
        }
        if (fLists[i].isEmpty())
            throw EkvError(QStringLiteral("The word list %1 is empty").arg(file.fileName()));
    }
    if (fLists[Cities].size() != fLists[ZipCodes].size() || fLists[AreaCodes].size() != fLists[ZipCodes].size())
        throw EkvError(QStringLiteral("The zip codes, cities and area codes must be listed line by line alike"));
}

TBroker* TFaker::Broker() const
{
    TBroker* broker = qlBroker();
    if (!broker || !broker->IsConnected())
        throw EkvError(QStringLiteral("There is no database connection"));
    return broker;
}

int TFaker::Draw(int aCount)
{
    return std::uniform_int_distribution<int>(0, aCount - 1)(fRandom);
}

const QString& TFaker::Pick(int aList)
{
    return fLists[aList].at(Draw(int(fLists[aList].size())));
}

QString TFaker::Digits(int aCount)
{
    QString digits;
    for (int i = 0; i < aCount; ++i)
        digits += QChar(u'1' + Draw(9));
    return digits;
}

QString TFaker::Fresh(const std::function<QString()>& aDraw, std::set<QString>& aTaken)
{
    QString name;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = aDraw();
        if (aTaken.insert(name.toLower()).second)
            return name;
    }
    // The lists ran out of names: number the last one drawn.
    for (int n = 2;; ++n) {
        const QString numbered = QStringLiteral("%1 %2").arg(name).arg(n);
        if (aTaken.insert(numbered.toLower()).second)
            return numbered;
    }
}

QString TFaker::CompanyLetters(const QString& aCompany)
{
    QString letters;
    for (const QChar c : aCompany)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            letters += c;
    return letters;
}

TFakerRecord TFaker::FakeRecord(const QString& aZipCode)
{
    TFakerRecord r;
    r.Company = Fresh(
        [this] {
            QString name;
            switch (Draw(3)) {
            case 0:
                name = Pick(CompanyNames);
                break;
            case 1:
                name = Pick(LastNames) + QLatin1Char(' ') + Pick(CompanySuffixes);
                break;
            default:
                name = Pick(LastNames) + QStringLiteral(", ") + Pick(LastNames) + QStringLiteral(" And ") +
                       Pick(LastNames);
            }
            return name.isEmpty() ? Pick(CompanyNames) : name;
        },
        fCompanies);
    r.FirstName = Pick(FirstNames);
    r.LastName = Pick(LastNames);
    r.Contact = r.FirstName + QLatin1Char(' ') + r.LastName;
    const QString letters = CompanyLetters(r.Company);
    r.Email = Pick(EmailPrefixes) + QLatin1Char('@') + letters + QStringLiteral(".com");
    r.Website = QStringLiteral("www.") + letters.toLower() + QStringLiteral(".com");
    int place = aZipCode.isEmpty() ? Draw(int(fLists[ZipCodes].size())) : int(fLists[ZipCodes].indexOf(aZipCode));
    if (place < 0)
        throw EkvError(QStringLiteral("The zip code %1 is not in the zip code list").arg(aZipCode));
    r.Zip = fLists[ZipCodes].at(place);
    r.City = fLists[Cities].at(place);
    r.AreaCode = fLists[AreaCodes].at(place);
    r.Street = Digits(1 + Draw(5)) + QLatin1Char(' ') + Pick(LastNames) + QLatin1Char(' ') + Pick(StreetSuffixes);
    const QString exchange = Digits(3);
    const auto phone = [&] { return QStringLiteral("(%1) %2-%3").arg(r.AreaCode, exchange, Digits(4)); };
    r.Phone1 = phone();
    r.Phone2 = phone();
    r.Fax = phone();
    return r;
}

QStringList TFaker::Ids(const QString& aClassName)
{
    TBroker* broker = Broker();
    QSqlQuery q = broker->Execute(
        QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(broker->Identifier(TPersistentModel::Live()->TableName(aClassName))));
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

void TFaker::ReplaceAllCompaniesInDBWithFakes(const TFakerProgressEvent& aCallback)
{
    const auto done = qScopeGuard([this] {
        fCompanies.clear();
        Refresh("Customers");
    });
    TBroker* broker = Broker();
    const QString docs = broker->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboFinDoc")));
    const QStringList ids = Ids(QStringLiteral("TQLboCustomer"));
    for (int i = 0; i < ids.size(); ++i) {
        if (aCallback)
            aCallback(i + 1, int(ids.size()), QString::number(i + 1));
        auto customer = Get<TQLboCustomer>(QStringLiteral("TQLboCustomer"), ids.at(i));
        if (!customer)
            continue;
        // Notes may name anyone: every customer's go, the internal ones'
        // (whose names stay) too.
        if (customer->CompanyName().startsWith(QLatin1Char('<'))) {
            if (customer->NoteCount() > 0) {
                customer->ClearNotes();
                customer->StoreMe();
            }
            continue;
        }
        const TFakerRecord r = FakeRecord();
        customer->ClearNotes();
        customer->SetCompanyName(r.Company);
        customer->SetUniqueListName(r.Company);
        customer->SetDescription(r.Company);
        customer->SetContactName(r.Contact);
        customer->SetFirstName(r.FirstName);
        customer->SetLastName(r.LastName);
        customer->SetEmail(r.Email);
        customer->SetWebsite(r.Website);
        customer->SetBAddress1(r.Street);
        customer->SetSAddress1(r.Street);
        customer->SetBAddress2(QString());
        customer->SetSAddress2(QString());
        customer->SetBCity(r.City);
        customer->SetSCity(r.City);
        customer->SetBState(QString::fromLatin1(StateCode));
        customer->SetSState(QString::fromLatin1(StateCode));
        customer->SetBZip(r.Zip);
        customer->SetSZip(r.Zip);
        customer->SetBCountry(QString::fromLatin1(CountryCode));
        customer->SetSCountry(QString::fromLatin1(CountryCode));
        customer->SetPhone1(r.Phone1);
        customer->SetPhone2(r.Phone2);
        customer->SetFax(r.Fax);
        customer->StoreMe();
        const QString address = r.Street + QLatin1Char('\n') +
                                kvCityStateZipString(r.City, QString::fromLatin1(StateCode), r.Zip) + QLatin1Char('\n');
        broker->Execute(QStringLiteral("UPDATE %1 SET BAddress = ?, SAddress = ? WHERE CustomerId = ?").arg(docs),
                        {address, address, customer->Id()});
    }
}

void TFaker::ReplaceAllUsersInDBWithFakes(const TFakerProgressEvent& aCallback)
{
    const auto done = qScopeGuard([] { Refresh("Users"); });
    const QStringList ids = Ids(QStringLiteral("TQLboUser"));
    for (int i = 0; i < ids.size(); ++i) {
        if (aCallback)
            aCallback(i + 1, int(ids.size()), QString::number(i + 1));
        auto user = Get<TQLboUser>(QStringLiteral("TQLboUser"), ids.at(i));
        if (!user)
            continue;
        if (user->Id() == QLatin1String(DefaultAdminUserID)) {
            user->SetPassword(QString::fromLatin1(DefaultAdminPassword));
        } else {
            const QString name = Fresh([this] { return Pick(FirstNames); }, fUserNames);
            user->SetUniqueListName(name);
            user->SetDescription(name);
            user->SetPassword(name.toLower());
        }
        user->StoreMe();
    }
}

void TFaker::ReplaceAllSalespeopleInDBWithFakes(const TFakerProgressEvent& aCallback)
{
    const auto done = qScopeGuard([] { Refresh("Salespeople"); });
    const QStringList ids = Ids(QStringLiteral("TQLboSalesperson"));
    for (int i = 0; i < ids.size(); ++i) {
        const TFakerRecord r = FakeRecord(QString::fromLatin1(SalespeopleZip));
        if (aCallback)
            aCallback(i + 1, int(ids.size()), QString::number(i + 1));
        auto person = Get<TQLboSalesperson>(QStringLiteral("TQLboSalesperson"), ids.at(i));
        if (!person)
            continue;
        person->SetUniqueListName(r.Contact);
        person->SetDescription(r.Contact);
        person->SetValue(QStringLiteral("ContactName"), r.Contact);
        person->SetFirstName(r.FirstName);
        person->SetLastName(r.LastName);
        person->SetValue(QStringLiteral("Email"), r.Email);
        person->SetAddress1(r.Street);
        person->SetAddress2(QString());
        person->SetCity(r.City);
        person->SetZip(r.Zip);
        person->SetState(QString::fromLatin1(StateCode));
        person->SetCountry(QString::fromLatin1(CountryCode));
        person->SetValue(QStringLiteral("Phone1"), r.Phone1);
        person->SetValue(QStringLiteral("Phone2"), r.Phone2);
        person->SetValue(QStringLiteral("Fax"), r.Fax);
        person->StoreMe();
    }
}

QString TFaker::CopyrightNotice()
{
    return QStringLiteral("All artwork shown is the copyright of Lantern Hill Sign Works. Any use of it by another "
                          "party without a release signed by Lantern Hill Sign Works is prohibited.");
}

void TFaker::ReplaceProofCopyrightText(const TFakerProgressEvent& aCallback)
{
    if (aCallback)
        aCallback(1, 1, QStringLiteral("1"));
    TBroker* broker = Broker();
    broker->Execute(QStringLiteral("UPDATE %1 SET CopyrightTextForProof = ?")
                        .arg(broker->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboSystemSettings")))),
                    {CopyrightNotice()});
}

void TFaker::ModifyTransactionNumbers(const TFakerProgressEvent& aCallback)
{
    const QStringList ids = Ids(QStringLiteral("TQLboFinDoc"));
    for (int i = 0; i < ids.size(); ++i) {
        if (aCallback)
            aCallback(i + 1, int(ids.size()), QString::number(i + 1));
        auto document = Get<TQLboFinDoc>(QStringLiteral("TQLboFinDoc"), ids.at(i));
        if (!document)
            continue;
        document->SetNumber(TkvHighNumberManager::IncrementTransactionNumber(document->Number(), 534));
        document->StoreMe();
    }
}

void TFaker::ReplaceDescriptions(const TFakerProgressEvent& aCallback)
{
    const QStringList ids = Ids(QStringLiteral("TQLboFinDoc"));
    for (int i = 0; i < ids.size(); ++i) {
        if (aCallback)
            aCallback(i + 1, int(ids.size()), QString::number(i + 1));
        auto document = Get<TQLboFinDoc>(QStringLiteral("TQLboFinDoc"), ids.at(i));
        if (!document)
            continue;
        const int r = Draw(23);
        document->SetDescription(r == 0 || r == 22
                                     ? kFallback.at(Draw(int(kFallback.size())))
                                     : kFirst.at(Draw(int(kFirst.size()))) + QLatin1Char(' ') +
                                           kMiddle.at(Draw(int(kMiddle.size()))) + QLatin1Char(' ') +
                                           kLast.at(Draw(int(kLast.size()))));
        document->StoreMe();
    }
}
