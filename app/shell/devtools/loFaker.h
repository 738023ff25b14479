#pragma once

// A developer's tool that turns a copy of a shop's database into
// presentable demonstration data: customers, users and salespeople get
// invented names, addresses and phone numbers drawn from word lists (nine
// text files beside the program), the proof copyright text a fixed notice,
// every transaction a new number and a made-up description. Built only
// with the developer tools (QUILLARY_DEV_TOOLS); the command that opens it
// refuses a server database and asks first, naming the database.

#include <QString>
#include <QStringList>

#include <functional>
#include <random>
#include <set>

class TBroker;

// One invented contact.
struct TFakerRecord
{
    QString Company, FirstName, LastName, Contact, Email, Website, Zip, City, AreaCode, Street, Phone1, Phone2, Fax;
};

// Called once per row: the row's number, the rows in all, the number as text.
using TFakerProgressEvent = std::function<void(int aPosition, int aMax, const QString& aMsg)>;

class TFaker
{
public:
    // The nine list files, in the order they are read.
    static const QStringList& ListFileNames();
    static constexpr char StateCode[] = "WA";
    static constexpr char CountryCode[] = "US";
    // Every salesperson lives at this zip code (one of the zip list's).
    static constexpr char SalespeopleZip[] = "98101";
    static constexpr char DefaultAdminUserID[] = "qSystem - Default Admin User";
    static constexpr char DefaultAdminPassword[] = "tovex";

    // Reads the lists from aFolder (the program's folder by default); a
    // missing or empty list raises EkvError naming the file.
    explicit TFaker(const QString& aFolder = QString(), quint32 aSeed = std::random_device{}());

    TFakerRecord FakeRecord(const QString& aZipCode = QString());
    // The letters of a company name (ASCII only), for mail and web addresses.
    static QString CompanyLetters(const QString& aCompany);

    void ReplaceAllCompaniesInDBWithFakes(const TFakerProgressEvent& aCallback);
    void ReplaceAllUsersInDBWithFakes(const TFakerProgressEvent& aCallback);
    void ReplaceAllSalespeopleInDBWithFakes(const TFakerProgressEvent& aCallback);
    void ReplaceProofCopyrightText(const TFakerProgressEvent& aCallback);
    void ModifyTransactionNumbers(const TFakerProgressEvent& aCallback);
    void ReplaceDescriptions(const TFakerProgressEvent& aCallback);

    static QString CopyrightNotice();
    const QStringList& List(int aIndex) const { return fLists[aIndex]; }

private:
    enum { CompanyNames, FirstNames, LastNames, CompanySuffixes, EmailPrefixes, StreetSuffixes, ZipCodes, Cities,
           AreaCodes, ListCount };
    int Draw(int aCount);
    const QString& Pick(int aList);
    QString Digits(int aCount);
    // A name not handed out yet in aTaken (compared without letter case);
    // once the draws keep failing, the name with a number after it.
    QString Fresh(const std::function<QString()>& aDraw, std::set<QString>& aTaken);
    QStringList Ids(const QString& aClassName);
    TBroker* Broker() const;

    QStringList fLists[ListCount];
    std::mt19937 fRandom;
    std::set<QString> fCompanies;
    std::set<QString> fUserNames;
};
