// Customer synchronisation on a real shop against the simulated company:
// the four conflict modes with the state of both sides after each run, the
// name check, a customer failing alone, a second pass with the edit
// sequence the program handed back, and the time comparison under de_DE.
#include "LedgerbridgeShopTest.h"

#include "kvQBCustomerSync.h"
#include "qbError.h"
#include "qlboCustomer.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSqlQuery>

namespace {

class CustomerSync : public LedgerbridgeShop
{
protected:
    // A synchroniser with the active QuickBooks customers read and the
    // named ones ticked.
    std::unique_ptr<TkvQBCustomerSynchronizer> Sync(TkvQBConflictMode aMode, const QStringList& aTicked,
                                                    bool aCheckNames = false)
    {
        auto sync = std::make_unique<TkvQBCustomerSynchronizer>(Lists.Get(), Company);
        sync->SetConflictMode(aMode);
        sync->SetCheckNames(aCheckNames);
        sync->RetrieveQuickBooksCustomers();
        for (TkvQBContactRow& row : sync->Rows())
            row.ImportMe = aTicked.contains(row.CompanyName);
        return sync;
    }
    const TqbCustomer& QB(const QString& aName) { return *Company->FindCustomer(aName); }

    // Acme is held on both sides (linked by its list ID) with different
    // phones; Blue Cafe is new to the shop and is imported in every mode.
    struct TCase
    {
        TkvQBConflictMode Mode;
        bool QuickBooksNewer;
        QString AcmeLine; // empty: no line
        QString ShopPhone;
        QString QuickBooksPhone;
    };
    void CheckMode(const TCase& c)
    {
        const QString acmeID = QB(Acme).ListID;
        Customer(Acme, acmeID, QStringLiteral("555-SHOP"));
        if (c.QuickBooksNewer) {
            CompanyTime = QDateTime::currentDateTime().addDays(1);
            Company->Touch(acmeID);
        }
        const QString sequence = QB(Acme).EditSequence;

        auto sync = Sync(c.Mode, {Acme, Blue});
        QStringList expected;
        if (!c.AcmeLine.isEmpty())
            expected << c.AcmeLine;
        expected << QStringLiteral("Importing Blue Cafe (QuickBooks to Quillary) - Succeeded");
        EXPECT_EQ(sync->SynchronizeContacts(), expected);

        EXPECT_EQ(StoredCustomer(Acme)->Phone1(), c.ShopPhone);
        EXPECT_EQ(CustomerCount(Acme), 1);
        EXPECT_EQ(QB(Acme).Phone, c.QuickBooksPhone);
        EXPECT_EQ(QB(Acme).EditSequence != sequence, c.QuickBooksPhone == QStringLiteral("555-SHOP"));

        // The new customer, field by field from QuickBooks.
        const auto blue = StoredCustomer(Blue);
        ASSERT_TRUE(blue);
        EXPECT_EQ(blue->AcctLinkID(), QB(Blue).ListID);
        EXPECT_EQ(blue->CompanyName(), Blue);
        EXPECT_EQ(blue->ContactName(), QStringLiteral("Bob Stone"));
        EXPECT_EQ(blue->FirstName(), QStringLiteral("Bob"));
        EXPECT_EQ(blue->LastName(), QStringLiteral("Stone"));
        EXPECT_EQ(blue->Phone1(), QStringLiteral("217-555-0102"));
        // The billing block's street is in its lines 3 and 4.
        EXPECT_EQ(blue->BAddress1(), QStringLiteral("12 Main Street"));
        EXPECT_EQ(blue->BCity(), QStringLiteral("Springfield"));
        EXPECT_EQ(blue->BZip(), QStringLiteral("62701"));
    }
};

} // namespace

TEST_P(CustomerSync, RowsAreTheActiveQuickBooksCustomersUnticked)
{
    TkvQBCustomerSynchronizer sync(Lists.Get(), Company);
    sync.RetrieveQuickBooksCustomers();
    ASSERT_EQ(sync.Rows().size(), 2); // the closed bakery is inactive
    EXPECT_EQ(sync.Rows()[0].ResultIDX, 0);
    EXPECT_EQ(sync.Rows()[0].CompanyName, Acme);
    EXPECT_EQ(sync.Rows()[0].ContactName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(sync.Rows()[0].Phone, QStringLiteral("217-555-0101"));
    EXPECT_FALSE(sync.Rows()[0].ImportMe);
    EXPECT_EQ(sync.Rows()[1].ResultIDX, 1);
    // Nothing ticked: the heading and the rule only.
    EXPECT_EQ(TkvQBCustomerSynchronizer::ResultText(sync.SynchronizeContacts()),
              (QStringList{QStringLiteral("Synchronization Results"), QString(55, QLatin1Char('='))}));
}

TEST_P(CustomerSync, NewestWinsShopNewer)
{
    CheckMode({TkvQBConflictMode::NewestWins, false, "Updating Acme Hardware (Quillary to QuickBooks) - Succeeded",
               "555-SHOP", "555-SHOP"});
}

TEST_P(CustomerSync, NewestWinsQuickBooksNewer)
{
    CheckMode({TkvQBConflictMode::NewestWins, true, "Updating Acme Hardware (QuickBooks to Quillary) - Succeeded",
               "217-555-0101", "217-555-0101"});
}

TEST_P(CustomerSync, SkipLeavesBothSidesAndWritesNoLine)
{
    CheckMode({TkvQBConflictMode::Skip, false, QString(), "555-SHOP", "217-555-0101"});
}

TEST_P(CustomerSync, QuickBooksWins)
{
    CheckMode({TkvQBConflictMode::QuickBooksWins, false,
               "Updating Acme Hardware (QuickBooks to Quillary) - Succeeded", "217-555-0101", "217-555-0101"});
}

TEST_P(CustomerSync, QuillaryWins)
{
    CheckMode({TkvQBConflictMode::QuillaryWins, false, "Updating Acme Hardware (Quillary to QuickBooks) - Succeeded",
               "555-SHOP", "555-SHOP"});
}

TEST_P(CustomerSync, ProgramToQuickBooksSendsTheBlocksAsTheProgramReadsThemBack)
{
    auto acme = Customer(Acme, QB(Acme).ListID);
    acme->SetContactName(QStringLiteral("Ann Marie Lee"));
    acme->SetBAddress1(QStringLiteral("99 Harbor Road"));
    acme->SetSAddress1(QStringLiteral("Dock 4"));
    acme->SetSCity(QStringLiteral("Peoria"));
    acme->StoreMe();
    auto sync = Sync(TkvQBConflictMode::QuillaryWins, {Acme});
    EXPECT_EQ(sync->SynchronizeContacts(),
              QStringList{QStringLiteral("Updating Acme Hardware (Quillary to QuickBooks) - Succeeded")});
    const TqbCustomer& qb = QB(Acme);
    EXPECT_EQ(qb.BillAddress.Addr1, Acme);
    EXPECT_EQ(qb.BillAddress.Addr2, QStringLiteral("Ann Marie Lee"));
    EXPECT_EQ(qb.BillAddress.Addr3, QStringLiteral("99 Harbor Road"));
    EXPECT_EQ(qb.ShipAddress.Addr1, QStringLiteral("Dock 4"));
    EXPECT_EQ(qb.ShipAddress.City, QStringLiteral("Peoria"));

    // Back the other way: the same fields come home, the contact split at
    // its last blank.
    auto back = Sync(TkvQBConflictMode::QuickBooksWins, {Acme});
    back->SynchronizeContacts();
    const auto stored = StoredCustomer(Acme);
    EXPECT_EQ(stored->BAddress1(), QStringLiteral("99 Harbor Road"));
    EXPECT_EQ(stored->SAddress1(), QStringLiteral("Dock 4"));
    EXPECT_EQ(stored->FirstName(), QStringLiteral("Ann Marie"));
    EXPECT_EQ(stored->LastName(), QStringLiteral("Lee"));
}

// A second pass (back and "Next >>" again) sends the edit sequence of the
// first: the accounting program would refuse a stale one.
TEST_P(CustomerSync, SecondPassUsesTheNewEditSequence)
{
    Customer(Acme, QB(Acme).ListID, QStringLiteral("555-SHOP"));
    auto sync = Sync(TkvQBConflictMode::QuillaryWins, {Acme});
    const QStringList line{QStringLiteral("Updating Acme Hardware (Quillary to QuickBooks) - Succeeded")};
    EXPECT_EQ(sync->SynchronizeContacts(), line);
    EXPECT_EQ(sync->SynchronizeContacts(), line);
}

TEST_P(CustomerSync, NamesAreMatchedOnlyWithTheNameCheck)
{
    // Never linked, with the names QuickBooks gives them.
    Customer(Acme, QString(), QStringLiteral("555-ACME"));
    Customer(Blue, QString(), QStringLiteral("555-BLUE"));
    // Without the check Acme is not found: it is imported as a second
    // customer of that name, and QuickBooks keeps its data.
    EXPECT_EQ(Sync(TkvQBConflictMode::QuillaryWins, {Acme})->SynchronizeContacts(),
              QStringList{QStringLiteral("Importing Acme Hardware (QuickBooks to Quillary) - Succeeded")});
    EXPECT_EQ(CustomerCount(Acme), 2);
    EXPECT_EQ(QB(Acme).Phone, QStringLiteral("217-555-0101"));

    // With the check Blue Cafe is found by its name, linked, then sent.
    EXPECT_EQ(Sync(TkvQBConflictMode::QuillaryWins, {Blue}, true)->SynchronizeContacts(),
              QStringList{QStringLiteral("Updating Blue Cafe (Quillary to QuickBooks) - Succeeded")});
    EXPECT_EQ(StoredCustomer(Blue)->AcctLinkID(), QB(Blue).ListID);
    EXPECT_EQ(QB(Blue).Phone, QStringLiteral("555-BLUE"));
    EXPECT_EQ(CustomerCount(Blue), 1);
}

// One customer the accounting program refuses (its name is over 41
// characters) fails alone; the next is still synchronised.
TEST_P(CustomerSync, OneFailureMarksItsOwnLineOnly)
{
    const QString longName = QString(45, QLatin1Char('L'));
    auto acme = Customer(longName, QB(Acme).ListID);
    Customer(Blue, QB(Blue).ListID, QStringLiteral("555-BLUE"));
    auto sync = Sync(TkvQBConflictMode::QuillaryWins, {Acme, Blue});
    EXPECT_EQ(sync->SynchronizeContacts(),
              (QStringList{QStringLiteral("Updating Acme Hardware (Quillary to QuickBooks) - FAILED"),
                           QStringLiteral("Updating Blue Cafe (Quillary to QuickBooks) - Succeeded")}));
    EXPECT_EQ(QB(Acme).Name, Acme);
    EXPECT_EQ(QB(Blue).Phone, QStringLiteral("555-BLUE"));
}

// The customers go to the database a batch at a time. One the database
// itself refuses (here a trigger) fails alone: the customers before and
// after it in the same batch are stored, and their lines say so.
TEST_P(CustomerSync, ACustomerTheDatabaseRefusesFailsAloneInItsBatch)
{
    TqbCustomer deli;
    deli.Name = QStringLiteral("Corner Deli");
    Company->AddCustomerRecord(deli);
    if (GetParam() == TTestEngine::SQLite) {
        Broker()->Execute(QStringLiteral("CREATE TRIGGER RefuseBlue BEFORE INSERT ON Customers "
                                         "WHEN NEW.UniqueListName = 'Blue Cafe' BEGIN SELECT RAISE(ABORT, "
                                         "'refused'); END"));
    } else {
        Broker()->Execute(QStringLiteral("CREATE FUNCTION RefuseBlue() RETURNS trigger AS $$ BEGIN IF "
                                         "NEW.UniqueListName = 'Blue Cafe' THEN RAISE EXCEPTION 'refused'; END IF; "
                                         "RETURN NEW; END $$ LANGUAGE plpgsql"));
        Broker()->Execute(QStringLiteral("CREATE TRIGGER RefuseBlue BEFORE INSERT ON Customers FOR EACH ROW "
                                         "EXECUTE FUNCTION RefuseBlue()"));
    }

    auto sync = Sync(TkvQBConflictMode::QuickBooksWins, {Acme, Blue, deli.Name});
    EXPECT_EQ(sync->SynchronizeContacts(),
              (QStringList{QStringLiteral("Importing Acme Hardware (QuickBooks to Quillary) - Succeeded"),
                           QStringLiteral("Importing Blue Cafe (QuickBooks to Quillary) - FAILED"),
                           QStringLiteral("Importing Corner Deli (QuickBooks to Quillary) - Succeeded")}));
    EXPECT_FALSE(Broker()->InTransaction());
    EXPECT_EQ(CustomerCount(Acme), 1);
    EXPECT_EQ(CustomerCount(Blue), 0);
    EXPECT_EQ(CustomerCount(deli.Name), 1);
    EXPECT_EQ(StoredCustomer(deli.Name)->AcctLinkID(), QB(deli.Name).ListID);
}

// The newest-wins comparison reads QuickBooks' time in its own form: a
// German locale (day first, "." dates) changes nothing.
TEST_P(CustomerSync, NewestWinsUnderGermanLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });

    const QString acmeID = QB(Acme).ListID;
    Customer(Acme, acmeID, QStringLiteral("555-SHOP"));
    // QuickBooks changed on 4 March (a day that reads as 3 April the other
    // way round) in the morning: the shop's change of today is newer.
    EXPECT_EQ(Sync(TkvQBConflictMode::NewestWins, {Acme})->SynchronizeContacts(),
              QStringList{QStringLiteral("Updating Acme Hardware (Quillary to QuickBooks) - Succeeded")});
    // Then QuickBooks changes it tomorrow: QuickBooks is newer.
    CompanyTime = QDateTime::currentDateTime().addDays(1);
    Company->Touch(acmeID);
    EXPECT_EQ(Sync(TkvQBConflictMode::NewestWins, {Acme})->SynchronizeContacts(),
              QStringList{QStringLiteral("Updating Acme Hardware (QuickBooks to Quillary) - Succeeded")});

    // The time itself, with its offset, whatever the locale.
    EXPECT_EQ(kvQBTimestampToDateTime(QStringLiteral("2026-03-04T09:15:30-07:00")).toUTC(),
              QDateTime(QDate(2026, 3, 4), QTime(16, 15, 30), Qt::UTC));
    EXPECT_THROW(kvQBTimestampToDateTime(QStringLiteral("03/04/2026 09:15")), EqbError);
}

TEST(CustomerSyncNames, ContactNameSplitsAtTheLastBlank)
{
    const struct
    {
        const char* Text;
        const char* First;
        const char* Last;
    } cases[] = {{"", "", ""}, {"Cher", "", "Cher"}, {"Ann Lee", "Ann", "Lee"}, {"Ann Marie Lee", "Ann Marie", "Lee"}};
    for (const auto& c : cases) {
        QString first, last;
        kvSplitContactName(QString::fromLatin1(c.Text), first, last);
        EXPECT_EQ(first, QString::fromLatin1(c.First)) << c.Text;
        EXPECT_EQ(last, QString::fromLatin1(c.Last)) << c.Text;
    }
}

INSTANTIATE_BOTH_ENGINES(CustomerSync);
