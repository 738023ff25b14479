// The data anonymiser on both engines: what each run rewrites and what it
// leaves alone, the numbers and names it makes, and the refusal of a
// server database.
#include "DocumentListsTestSupport.h"

#include "Broker.h"
#include "PersistentModel.h"
#include "QuillaryTest.h"
#include "kvDBIntf.h"
#include "kvuiDialogScript.h"
#include "loFaker.h"
#include "loFakerForm.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboFinDoc.h"
#include "qlboNote.h"
#include "qlboSalesperson.h"
#include "qlboUser.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

using Anonymiser = DocumentListsTest;

QString Words()
{
    return QuillaryTest::SourceDir() + QStringLiteral("/app/shell/devtools/words");
}

template <class T>
TObjectRef<T> Reread(const char* aClass, const QString& aId)
{
    auto object = TPersistentObject::Retrieve(QString::fromLatin1(aClass), aId);
    if (object)
        object->Refresh();
    return TObjectRef<T>(dynamic_cast<T*>(object.Get()));
}

int Counted(TBroker* aBroker, const QString& aSql, const QVariantList& aValues = {})
{
    QSqlQuery q = aBroker->Execute(aSql, aValues);
    return q.next() ? q.value(0).toInt() : -1;
}

TEST(AnonymiserRecords, NamesNumbersAndPhonesAsTheListsMakeThem)
{
    TFaker faker(Words(), 42);
    EXPECT_EQ(TFaker::CompanyLetters(QStringLiteral("A&B Signs, Inc.")), QStringLiteral("ABSignsInc"));
    QSet<QString> companies;
    const QRegularExpression phone(QStringLiteral("^\\(\\d{3}\\) [1-9]{3}-[1-9]{4}$"));
    for (int i = 0; i < 200; ++i) {
        const TFakerRecord r = faker.FakeRecord();
        EXPECT_FALSE(companies.contains(r.Company.toLower())) << "handed out twice: " << r.Company.toStdString();
        companies.insert(r.Company.toLower());
        EXPECT_TRUE(phone.match(r.Phone1).hasMatch()) << r.Phone1.toStdString();
        EXPECT_EQ(r.Phone1.left(9), r.Fax.left(9)) << "one exchange per record";
        EXPECT_EQ(r.Email.section(QLatin1Char('@'), 1), TFaker::CompanyLetters(r.Company) + QStringLiteral(".com"));
        EXPECT_EQ(r.Website, QStringLiteral("www.") + TFaker::CompanyLetters(r.Company).toLower() + QStringLiteral(".com"));
        EXPECT_EQ(faker.List(7).indexOf(r.City), faker.List(6).indexOf(r.Zip));
    }
    const TFakerRecord seattle = faker.FakeRecord(QString::fromLatin1(TFaker::SalespeopleZip));
    EXPECT_EQ(seattle.City, QStringLiteral("Seattle"));
    EXPECT_THROW(faker.FakeRecord(QStringLiteral("00000")), EkvError);
    EXPECT_THROW(TFaker(QuillaryTest::NewTempFolder(QStringLiteral("nolists"))), EkvError);
}

TEST_P(Anonymiser, RewritesCustomersUsersSalespeopleAndDocuments)
{
    auto internal = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    auto* keep = dynamic_cast<TQLboCustomer*>(internal.Get());
    keep->SetCompanyName(QStringLiteral("<Walk-in>"));
    keep->SetPhone1(QStringLiteral("555-0100"));
    keep->StoreMe();
    auto e = Document(QStringLiteral("TQLboEstimate"), Acme.Get(), QStringLiteral("Banner"));
    e->SetNumber(QStringLiteral("E-1000"));
    e->StoreMe();
    auto j = Document(QStringLiteral("TQLboJob"), Bright.Get(), QStringLiteral("Letters"));
    j->SetNumber(QStringLiteral("2011-0099"));
    j->StoreMe();
    auto admin = TQLboUser::CreateDefaultAdmin();
    admin->Store();
    const QString adminName = admin->UniqueListName();
    auto clerk = TPersistentObject::Create(QStringLiteral("TQLboUser"));
    dynamic_cast<TQLboUser*>(clerk.Get())->SetUniqueListName(QStringLiteral("Clerk"));
    dynamic_cast<TQLboUser*>(clerk.Get())->StoreMe();
    // Notes of a customer and of the walk-in customer, whose name stays.
    for (TQLboCustomer* customer : {Acme.Get(), keep}) {
        auto note = TPersistentObject::Create(QStringLiteral("TQLboNote"));
        dynamic_cast<TQLboNote*>(note.Get())->SetNote(QStringLiteral("Call Pat Doe at home: 555-0199."));
        dynamic_cast<TQLboNote*>(note.Get())->SetUser(dynamic_cast<TQLboUser*>(clerk.Get()));
        customer->AddNote(dynamic_cast<TQLboNote*>(note.Get()));
        customer->StoreMe();
    }
    ASSERT_EQ(Counted(Broker(), QStringLiteral("SELECT COUNT(*) FROM Customers_Notes")), 2);
    Settings->SetCopyrightTextForProof(QStringLiteral("All artwork shown is the copyright of Acme."));
    Settings->StoreMe();

    TFaker faker(Words(), 7);
    int calls = 0;
    const TFakerProgressEvent progress = [&](int aPosition, int aMax, const QString& aMsg) {
        ++calls;
        EXPECT_LE(aPosition, aMax);
        EXPECT_EQ(aMsg, QString::number(aPosition));
    };
    faker.ReplaceAllCompaniesInDBWithFakes(progress);
    EXPECT_EQ(calls, 3);
    auto acme = Reread<TQLboCustomer>("TQLboCustomer", Acme->Id());
    EXPECT_NE(acme->CompanyName(), QStringLiteral("Acme"));
    EXPECT_EQ(acme->UniqueListName(), acme->CompanyName());
    EXPECT_EQ(acme->Value(QStringLiteral("BState")).toString(), QString::fromLatin1(TFaker::StateCode));
    EXPECT_EQ(Reread<TQLboCustomer>("TQLboCustomer", keep->Id())->Phone1(), QStringLiteral("555-0100"));
    // Every customer's notes are gone, the walk-in customer's too.
    EXPECT_EQ(acme->NoteCount(), 0);
    EXPECT_EQ(Reread<TQLboCustomer>("TQLboCustomer", keep->Id())->NoteCount(), 0);
    EXPECT_EQ(Counted(Broker(), QStringLiteral("SELECT COUNT(*) FROM Customers_Notes")), 0);
    EXPECT_EQ(Counted(Broker(), QStringLiteral("SELECT COUNT(*) FROM Notes")), 0);
    auto estimate = Reread<TQLboFinDoc>("TQLboEstimate", e->Id());
    const QString street = acme->Value(QStringLiteral("BAddress1")).toString();
    EXPECT_TRUE(estimate->AddressField(QStringLiteral("BAddress")).startsWith(street + QLatin1Char('\n')));
    EXPECT_TRUE(estimate->AddressField(QStringLiteral("SAddress")).endsWith(QLatin1Char('\n')));

    faker.ReplaceAllUsersInDBWithFakes(progress);
    auto newAdmin = Reread<TQLboUser>("TQLboUser", QString::fromLatin1(TFaker::DefaultAdminUserID));
    EXPECT_TRUE(newAdmin->CheckPassword(QStringLiteral("tovex")));
    EXPECT_EQ(newAdmin->UniqueListName(), adminName);
    auto newClerk = Reread<TQLboUser>("TQLboUser", clerk->Id());
    EXPECT_NE(newClerk->UniqueListName(), QStringLiteral("Clerk"));
    EXPECT_TRUE(newClerk->CheckPassword(newClerk->UniqueListName().toLower()));

    faker.ReplaceAllSalespeopleInDBWithFakes(progress);
    auto sam = Reread<TQLboSalesperson>("TQLboSalesperson", Sam->Id());
    EXPECT_NE(sam->UniqueListName(), QStringLiteral("Sam"));
    EXPECT_EQ(sam->Value(QStringLiteral("Zip")).toString(), QString::fromLatin1(TFaker::SalespeopleZip));

    faker.ModifyTransactionNumbers(progress);
    EXPECT_EQ(Reread<TQLboFinDoc>("TQLboEstimate", e->Id())->Number(), QStringLiteral("E-1534"));
    EXPECT_EQ(Reread<TQLboFinDoc>("TQLboJob", j->Id())->Number(), QStringLiteral("2011-633"));
    faker.ReplaceDescriptions(progress);
    EXPECT_NE(Reread<TQLboFinDoc>("TQLboEstimate", e->Id())->Description(), QStringLiteral("Banner"));
    faker.ReplaceProofCopyrightText(progress);
    const QString settings =
        Broker()->Identifier(TPersistentModel::Live()->TableName(QStringLiteral("TQLboSystemSettings")));
    EXPECT_EQ(Counted(Broker(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(settings)), 1);
    EXPECT_EQ(Counted(Broker(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CopyrightTextForProof = ?").arg(settings),
                    {TFaker::CopyrightNotice()}),
              1);
}

// A database on a server is the shop's own: the command refuses it.
class TServerDatabase : public TkvInterfacedObject<IkvDatabase>
{
public:
    explicit TServerDatabase(TBroker* aBroker) : fBroker(aBroker) {}
    bool Connect(const QString&, bool) override { return true; }
    void Reconnect(const QString&) override {}
    void Disconnect(bool) override {}
    bool IsLocalDatabaseSession() override { return false; }
    void StartTransaction() override {}
    void CommitTransaction() override {}
    QString DatabaseLocation() override { return QStringLiteral("shop-server@10.0.0.5"); }
    bool DefaultLocalDBFolderExists() override { return false; }
    bool CreateDatabaseInFolder(const QString&) override { return false; }
    void GetTableNames(QStringList&) override {}
    QDateTime ServerDateTime() override { return QDateTime::currentDateTime(); }
    TBroker* Broker() override { return fBroker; }

private:
    TBroker* fBroker;
};

TEST_P(Anonymiser, RefusesTheServerDatabase)
{
    kvgDatabase = TkvIntfPtr<IkvDatabase>(new TServerDatabase(Broker()));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("The anonymiser rewrites the data it finds. It runs on a copy in a local data "
                                     "folder, never on the shop's server database (shop-server@10.0.0.5)."),
                      mrOk);
        TFakerForm::Run();
        EXPECT_EQ(script.Pending(), 0);
    }
    kvgDatabase = nullptr;
    EXPECT_EQ(Reread<TQLboCustomer>("TQLboCustomer", Acme->Id())->CompanyName(), QStringLiteral("Acme"));
}

INSTANTIATE_BOTH_ENGINES(Anonymiser);

} // namespace
