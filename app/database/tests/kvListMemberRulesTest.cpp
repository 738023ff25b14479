// The rules of copying, deleting and deactivating list members, and the
// customer figures of the dashboard, on both engines with a logged-in
// session.
#include "DatabaseTestSupport.h"

#include "Broker.h"
#include "NewObject.h"
#include "kvListMemberRules.h"
#include "kvSessions.h"
#include "loCustomerMetrics.h"
#include "qlboCustomer.h"
#include "qlboErrors.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

namespace R = kvListMemberRules;

// Checks the rules for copying, deleting and toggling list members and the customer figures by
// storing small objects, calling the rule, and comparing its message, its return value or the rows
// left in the database. The fixture starts a session once the database is up and releases it
// before the database goes down. Its helpers store terms, customers and root line items, and
// insert bare document rows. For the figures, data runs from the hard numbers stored by
// AddRootLine, through the rows of AddDocument, into TCustomerMetrics, which the tests execute
// again after adding rows and before reading its getters.
Currency Money(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

// CopyName learns which names are used by asking a callback, so the naming scheme is checked here
// without a database. The plain "Copy of X" is tried first, then numbers from 1 upwards. An
// existing "Copy of" prefix is treated as part of the name, not stripped or counted on.
TEST(ListMemberRules, CopyNamesCountUpFromOne)
{
    const struct
    {
        QString Name;
        // The names the callback reports as used. QStringList::contains compares case-sensitively
        // by default, which is why "copy of X" leaves "Copy of X" free.
        QStringList Taken;
        QString Expected;
    } cases[] = {
        {"X", {}, "Copy of X"},
        {"X", {"Copy of X"}, "Copy (1) of X"},
        {"X", {"Copy of X", "Copy (1) of X"}, "Copy (2) of X"},
        {"Copy of X", {"Copy of X"}, "Copy of Copy of X"},
        {"Copy of X", {"Copy of Copy of X"}, "Copy (1) of Copy of X"},
        {"Bill of Sale", {"Copy of Bill of Sale"}, "Copy (1) of Bill of Sale"},
        {"X", {"copy of X"}, "Copy of X"}, // only the very same name is taken
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::CopyName(c.Name, [&](const QString& n) { return c.Taken.contains(n); }), c.Expected)
            << c.Name.toStdString();
}

// The first argument is the sum of the percentages and the second their count. 25 / 2 = 12.5 goes
// down to the even 12, 27 / 2 = 13.5 goes up to the even 14, and 26 / 3 = 8.67 is no half and goes
// to the nearest, 9.
TEST(ListMemberRules, AverageOfPercentagesRoundsHalvesToEven)
{
    EXPECT_EQ(TCustomerMetrics::AveragePercent(25, 2), 12);
    EXPECT_EQ(TCustomerMetrics::AveragePercent(27, 2), 14);
    EXPECT_EQ(TCustomerMetrics::AveragePercent(26, 3), 9);
    // No line items means a count of zero, which has to give 0 and not a division by zero.
    EXPECT_EQ(TCustomerMetrics::AveragePercent(0, 0), 0);
    // A missing breakdown and one that cannot be parsed both count as 0 %, without an exception.
    EXPECT_EQ(TCustomerMetrics::LineItemProfitPercent(QString()), 0);
    EXPECT_EQ(TCustomerMetrics::LineItemProfitPercent(QStringLiteral("<not xml")), 0);
}

class ListMemberRulesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked for here. Otherwise a session would be started on a database that is not
        // there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(StartQuietSession(Path()));
    }
    void TearDown() override
    {
        // The session goes first, while the database it was started on still exists. The base
        // class then takes the database away.
        TSessionManager::ReleaseInstance();
        DatabaseTest::TearDown();
    }
    // Switches the mode only when it differs from the wanted one, then checks that the session
    // manager really reports it, because the delete rules depend on that mode.
    void SingleUser(bool aOn)
    {
        if (SessionManager()->SingleUserMode() != aOn)
            SessionManager()->SetSingleUserMode(aOn);
        ASSERT_EQ(SessionManager()->SingleUserMode(), aOn);
    }
    // The member is stored before it is returned, so its Id can be looked up in the Terms table
    // and its name counts as taken for later copies. Pass false to get an inactive one.
    static TObjectRef<TQLboListMember> Terms(const QString& aName, bool aActive = true)
    {
        auto terms = NewObject<TQLboListMember>("TQLboTerms");
        terms->SetListID(QStringLiteral("Terms"));
        terms->SetUniqueListName(aName);
        terms->SetActive(aActive);
        terms->Store();
        return terms;
    }
    // Stored like the terms above, but in the Customers table. Documents refer to the result by
    // its Id.
    static TObjectRef<TQLboCustomer> Customer(const QString& aName, bool aActive = true)
    {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetListID(QStringLiteral("Customers"));
        customer->SetUniqueListName(aName);
        customer->SetActive(aActive);
        customer->Store();
        return customer;
    }
    bool Exists(const QString& aTable, const QString& aId)
    {
        // A table name cannot be a bound parameter, so it is put into the text, while the Id is
        // bound. Exactly one row has to match.
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = ?").arg(aTable), {aId}).toInt() == 1;
    }
    // A document row of the customer (only the columns the rules read).
    void AddDocument(const char* aClass, const QString& aCustomerId, const char* aSubtotal,
                     const QString& aLineItemId = QString())
    {
        TBroker* broker = qlBroker();
        // The row is inserted directly, without building a document object. The subtotal passes
        // through BindCurrency so that each engine gets the form it stores. Class and Id of the
        // line item are both NULL when no line item is given, so a reference is either whole or
        // absent.
        broker->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, CustomerClass, CustomerId, "
                                       "Subtotal, LineItemClass, LineItemId) VALUES (?, ?, 1, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(aClass), TPersistentObject::GenerateId(), QStringLiteral("TQLboCustomer"),
                         aCustomerId, broker->BindCurrency(Money(aSubtotal).Raw()),
                         aLineItemId.isEmpty() ? QVariant() : QVariant(QStringLiteral("TQLboLineItem")),
                         aLineItemId.isEmpty() ? QVariant() : QVariant(aLineItemId)});
    }
    // A stored root line item whose hard numbers give aPercent profit (cost
    // 100 - aPercent, markup aPercent); unreadable ones when aPercent < 0.
    QString AddRootLine(int aPercent)
    {
        auto line = NewObject<TQLboLineItem>("TQLboLineItem");
        // With 10 the cost is 90 and the markup 10, so the profit is 10 of 100, or 10 %. A
        // negative argument is clamped to 0 and gives cost 100 and markup 0 until the stored text
        // is overwritten below.
        line->HardNumbers()->SetMaterialCost(Currency::FromUnits(100 - qMax(aPercent, 0)));
        line->HardNumbers()->SetMaterialMarkup(Currency::FromUnits(qMax(aPercent, 0)));
        line->Store();
        // Cut-off XML can only be put in after Store, which writes a readable breakdown of its
        // own. The update goes straight to the column and leaves the object in memory as it was.
        if (aPercent < 0)
            qlBroker()->Execute(QStringLiteral("UPDATE LineItems SET HardNumbers = ? WHERE Id = ?"),
                                {QStringLiteral("<HardNumbers><TQLboHardNumbers>"), line->Id()});
        // Reads the column back and checks it at once, so a wrong percentage shows up here and not
        // later as a puzzling average. Unreadable text is expected to give 0.
        const QString stored =
            Scalar(QStringLiteral("SELECT HardNumbers FROM LineItems WHERE Id = ?"), {line->Id()}).toString();
        EXPECT_EQ(TCustomerMetrics::LineItemProfitPercent(stored), qMax(aPercent, 0)) << stored.toStdString();
        return line->Id();
    }
};

TEST_P(ListMemberRulesTest, CopiesTakeTheFirstFreeNameOfTheWholeTable)
{
    // The apostrophe would end a quoted SQL literal early, so this name also shows that the name
    // lookup copes with quotes.
    auto customer = Customer(QStringLiteral("O'Brien Signs"));
    Customer(QStringLiteral("Copy of O'Brien Signs"), false); // inactive names count too
    auto first = R::CopyMember(customer.Get());
    EXPECT_EQ(first->UniqueListName(), QStringLiteral("Copy (1) of O'Brien Signs"));
    // The copy is a new member with its own Id, and CopyMember has already stored it, as the next
    // check finds its row.
    EXPECT_NE(first->Id(), customer->Id());
    EXPECT_TRUE(Exists(QStringLiteral("Customers"), first->Id()));
    // Copying the same source again finds the first copy in the table as well, so the number moves
    // on from 1 to 2.
    auto second = R::CopyMember(customer.Get());
    EXPECT_EQ(second->UniqueListName(), QStringLiteral("Copy (2) of O'Brien Signs"));

    // The stored values are copied, not the unsaved ones in memory.
    auto net30 = Terms(QStringLiteral("Net 30"));
    // Changed in memory and deliberately not stored, so that the object and its row differ when
    // the copy is made.
    net30->SetDescription(QStringLiteral("unsaved"));
    auto copy = R::CopyMember(net30.Get());
    EXPECT_EQ(copy->UniqueListName(), QStringLiteral("Copy of Net 30"));
    EXPECT_EQ(copy->ListID(), QStringLiteral("Terms"));
    // A member named first takes its name as description, which is stored.
    EXPECT_EQ(copy->Description(), QStringLiteral("Net 30"));
    EXPECT_EQ(net30->Description(), QStringLiteral("unsaved")) << "the edits in memory stay";
}

// Members are deleted one after another in the order given, and each is checked in its turn. The
// exception for B therefore comes after A is gone and before C is looked at.
TEST_P(ListMemberRulesTest, DeleteStopsAtTheFirstMemberInUseAndKeepsTheRest)
{
    // Without single-user mode the call would be refused for that reason, and the check for use
    // would not be what is tested.
    SingleUser(true);
    auto a = Terms(QStringLiteral("A")), b = Terms(QStringLiteral("B")), c = Terms(QStringLiteral("C"));
    // B's Id inside a line item's plug-in data.
    qlBroker()->Execute(
        QStringLiteral("INSERT INTO LineItems (Class, Id, UpdateCount, PluginDataObject) VALUES (?, ?, 1, ?)"),
        {QStringLiteral("TQLboLineItem"), TPersistentObject::GenerateId(),
         QStringLiteral("<Material><ID>%1</ID></Material>").arg(b->Id())});
    try {
        R::DeleteMembers({a, b, c});
        // Reached only when no exception came. ADD_FAILURE records the failure and goes on, so the
        // row checks below still run.
        ADD_FAILURE() << "B is in use";
    } catch (const EQLboInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot delete B because it is used in one or more transactions."));
    }
    // A stays deleted: the failure on B does not bring back what was removed before it.
    EXPECT_FALSE(Exists(QStringLiteral("Terms"), a->Id()));
    EXPECT_TRUE(Exists(QStringLiteral("Terms"), b->Id()));
    EXPECT_TRUE(Exists(QStringLiteral("Terms"), c->Id()));

    // A purchase-order line naming the member refuses as well; LIKE's own
    // characters in an Id are taken literally.
    auto d = Terms(QStringLiteral("D"));
    qlBroker()->Execute(
        QStringLiteral("INSERT INTO PurchaseOrderLineItems (Class, Id, UpdateCount, ItemID) VALUES (?, ?, 1, ?)"),
        {QStringLiteral("TQLboPOLineItem"), TPersistentObject::GenerateId(), d->Id()});
    QString message;
    // CanDeleteMember does not throw. It returns false and puts the reason into the second
    // argument, with the same text that DeleteMembers raises as an exception.
    EXPECT_FALSE(R::CanDeleteMember(d.Get(), message));
    EXPECT_EQ(message, QStringLiteral("Cannot delete D because it is used in one or more transactions."));
    EXPECT_TRUE(R::CanDeleteMember(c.Get(), message));

    // A locked member refuses with its own message.
    c->SetLocked(true);
    c->Store();
    EXPECT_FALSE(R::CanDeleteMember(c.Get(), message));
    EXPECT_EQ(message, QStringLiteral("Cannot delete C because it is referenced by other transactions."));
}

// A itself is unused and unlocked, so the mode alone causes the refusal. The row has to be there
// afterwards, which shows that the mode is checked before anything is deleted.
TEST_P(ListMemberRulesTest, MultiUserModeRefusesEveryDelete)
{
    SingleUser(false);
    auto a = Terms(QStringLiteral("A"));
    try {
        R::DeleteMembers({a});
        ADD_FAILURE() << "not in single-user mode";
    } catch (const EQLboInvalidOperation& e) {
        EXPECT_EQ(e.Message(), R::MultiUserDeleteMessage());
    }
    EXPECT_TRUE(Exists(QStringLiteral("Terms"), a->Id()));
}

TEST_P(ListMemberRulesTest, CustomersWithDocumentsAndLoggedInUsersStay)
{
    auto kept = Customer(QStringLiteral("Acme"));
    auto free = Customer(QStringLiteral("Bright"));
    // One job is enough to keep the customer. The other customer has no document and stays
    // deletable, so the rule looks at the customer's own Id.
    AddDocument("TQLboJob", kept->Id(), "10");
    QString message;
    EXPECT_FALSE(R::CanDeleteMember(kept.Get(), message));
    EXPECT_EQ(message,
              QStringLiteral("Cannot delete Acme because this customer is referenced in one or more transactions."));
    EXPECT_TRUE(R::CanDeleteMember(free.Get(), message));

    // The administrator, logged in here: the logged-in message wins.
    TObjectRef<TQLboListMember> admin(LoggedInUser());
    // Stops the test when nobody is logged in, as the lines below dereference the user.
    ASSERT_TRUE(admin);
    EXPECT_FALSE(R::CanDeleteMember(admin.Get(), message));
    EXPECT_EQ(message, QStringLiteral("User Admin is currently logged in and cannot be deleted."));
    // The same user can be neither deleted nor made inactive, and each refusal has its own
    // wording.
    EXPECT_FALSE(R::CanToggleStatus(admin.Get(), message));
    EXPECT_EQ(message, QStringLiteral("User Admin is currently logged in and cannot be made inactive."));

    // A stored user who is not logged in may be deleted, so being a user is not itself the
    // obstacle.
    auto mia = NewObject<TQLboUser>("TQLboUser");
    mia->SetUniqueListName(QStringLiteral("Mia"));
    mia->Store();
    EXPECT_TRUE(R::CanDeleteMember(mia.Get(), message));
}

TEST_P(ListMemberRulesTest, CheckedOutCopyMayActivateButNotDeactivate)
{
    auto active = Terms(QStringLiteral("Active"));
    auto inactive = Terms(QStringLiteral("Asleep"), false);
    // SystemSettings is a global pointer and is dereferenced on the next line and again in the
    // guard.
    ASSERT_NE(SystemSettings, nullptr);
    SystemSettings->SetCheckedOut(true);
    // Takes the flag back on every way out of the test, including a failed ASSERT or an unexpected
    // exception. The flag sits in a shared object, where it could otherwise affect what runs
    // later.
    const auto restore = qScopeGuard([] { SystemSettings->SetCheckedOut(false); });
    try {
        R::ToggleStatus(active.Get());
        ADD_FAILURE() << "checked out";
    } catch (const EQLboInvalidOperation& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Cannot deactivate list members while using a checked out copy of the database."));
    }
    // The refused call must leave the member in memory active as well.
    EXPECT_TRUE(active->Active());
    // Activating is allowed on a checked-out copy, so no exception is expected here and one would
    // fail the test. The row is then queried to show that ToggleStatus also stored the change.
    R::ToggleStatus(inactive.Get());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Terms WHERE Id = ? AND Active = ?"),
                     {inactive->Id(), true})
                  .toInt(),
              1);
}

TEST_P(ListMemberRulesTest, CustomerFiguresFollowTheDocuments)
{
    auto customer = Customer(QStringLiteral("Acme"));
    auto other = Customer(QStringLiteral("Other"));
    AddDocument("TQLboEstimate", customer->Id(), "100", AddRootLine(10));
    AddDocument("TQLboEstimate", customer->Id(), "300", AddRootLine(15));
    // A large job of another customer: if the figures were not limited to one customer, the zero
    // totals for jobs below would show it.
    AddDocument("TQLboJob", other->Id(), "999", AddRootLine(50));

    TCustomerMetrics metrics(customer->Id());
    // Execute2 reads the documents and works out the figures. The getters return what the last run
    // found, so it is called again below each time rows have been added.
    metrics.Execute2();
    EXPECT_EQ(metrics.GetTotalEstimates(), Money("400"));
    EXPECT_EQ(metrics.GetAverageEstimate(), Money("200"));
    // Without jobs the total, the average and the profit percentage are all zero, and nothing is
    // divided by a count of zero.
    EXPECT_EQ(metrics.GetTotalJobs(), Currency());
    EXPECT_EQ(metrics.GetAverageJob(), Currency());
    EXPECT_EQ(metrics.GetAverageEstimateProfitPercent(), 12); // 12.5 to the even neighbour
    EXPECT_EQ(metrics.GetAverageJobProfitPercent(), 0);

    // Jobs of 11 % and 14 % average 12 %, with exact cents; an unreadable
    // breakdown counts as 0 %.
    AddDocument("TQLboJob", customer->Id(), "0.01", AddRootLine(11));
    AddDocument("TQLboJob", customer->Id(), "0.02", AddRootLine(14));
    metrics.Execute2();
    EXPECT_EQ(metrics.GetTotalJobs(), Money("0.03"));
    // 0.03 / 2 = 0.015 needs a third decimal, so the average must not be rounded to whole cents.
    EXPECT_EQ(metrics.GetAverageJob(), Money("0.015"));
    // (11 + 14) / 2 = 12.5, which goes to the even 12.
    EXPECT_EQ(metrics.GetAverageJobProfitPercent(), 12);
    AddDocument("TQLboEstimate", customer->Id(), "200", AddRootLine(-1));
    metrics.Execute2();
    EXPECT_EQ(metrics.GetAverageEstimateProfitPercent(), 8); // (10 + 15 + 0) / 3
    // The document with the unreadable breakdown still counts with its subtotal: (100 + 300 + 200)
    // / 3 = 200.
    EXPECT_EQ(metrics.GetAverageEstimate(), Money("200"));
}

// Subtotals are counted per document, profit percentages per distinct stored root line. One line
// shared by several documents separates the two counts.
TEST_P(ListMemberRulesTest, CustomerFiguresCountEachRootLineOnce)
{
    auto customer = Customer(QStringLiteral("Acme"));
    const QString shared = AddRootLine(10);
    AddDocument("TQLboEstimate", customer->Id(), "100", shared);
    AddDocument("TQLboEstimate", customer->Id(), "200", shared);
    AddDocument("TQLboEstimate", customer->Id(), "300", AddRootLine(21));
    // A root line item that is not stored counts for the subtotals only.
    AddDocument("TQLboEstimate", customer->Id(), "401", TPersistentObject::GenerateId());
    // The job uses the same line as the estimates and still gets its 10 %, so a line is counted
    // once for each kind of document and not once overall.
    AddDocument("TQLboJob", customer->Id(), "50", shared);

    TCustomerMetrics metrics(customer->Id());
    metrics.Execute2();
    EXPECT_EQ(metrics.GetTotalEstimates(), Money("1001"));
    // 100 + 200 + 300 + 401 = 1001 over four documents gives 250.25, including the document whose
    // line does not exist.
    EXPECT_EQ(metrics.GetAverageEstimate(), Money("250.25"));
    // Counting the shared line twice would give (10 + 10 + 21) / 3, or 14, and counting the
    // missing line as 0 % would give 31 / 3, or 10. Only 31 / 2 = 15.5 leads to 16.
    EXPECT_EQ(metrics.GetAverageEstimateProfitPercent(), 16); // (10 + 21) / 2, halves to even
    EXPECT_EQ(metrics.GetTotalJobs(), Money("50"));
    EXPECT_EQ(metrics.GetAverageJobProfitPercent(), 10);
}

// The stored hard numbers are read without making objects when the text is
// exactly as the program writes it; every other form gives what reading it
// into an object gives.
TEST_P(ListMemberRulesTest, StoredHardNumbersReadAsTheObjectReadsThem)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    TQLboHardNumbers* numbers = line->HardNumbers();
    // The amounts include four decimals and a negative value, so the reader has to handle more
    // than whole positive numbers.
    numbers->SetMaterialCost(Money("123.4567"));
    numbers->SetMaterialMarkup(Money("45.5"));
    numbers->SetDesignLabor(Money("30"));
    numbers->SetProductionLabor(Money("12.25"));
    numbers->SetQuantityDiscount(Money("-7.5"));
    numbers->SetMiscAdjustments(Money("3"));
    // Taken from the object itself before it is stored, as the reference for what the text must
    // give.
    const qint32 expected = numbers->ProfitPercentage();
    line->Store();
    const QString stored =
        Scalar(QStringLiteral("SELECT HardNumbers FROM LineItems WHERE Id = ?"), {line->Id()}).toString();
    // The text has to begin in the form the program writes. If that form changed, the checks below
    // would no longer exercise the direct reading, so the test stops here.
    ASSERT_TRUE(stored.startsWith(QStringLiteral("<HardNumbers><TQLboHardNumbers><Id>"))) << stored.toStdString();
    EXPECT_EQ(TCustomerMetrics::LineItemProfitPercent(stored), expected);
    EXPECT_EQ(TCustomerMetrics::LineItemProfitPercent(QStringLiteral("  ") + stored + QStringLiteral("\n")), expected);

    const auto replaced = [&](const char* aFrom, const char* aTo) {
        // QString::replace changes the string in place, so it works on a copy and each form starts
        // again from the stored text. It replaces every occurrence, which is how one call adds
        // breaks between all the tags.
        QString text = stored;
        return text.replace(QString::fromLatin1(aFrom), QString::fromLatin1(aTo));
    };
    // Each form departs from the written one in one respect, such as spacing, a missing or doubled
    // amount, an overflowing number, an unknown element or broken markup.
    const QString forms[] = {
        replaced("><", ">\n  <"),                                         // written with indentation
        replaced("<MaterialMarkup>45.5", "<MaterialMarkup>&#52;5.5"),      // a character reference
        replaced("<MaterialMarkup>45.5", "<MaterialMarkup> 45.5 "),        // blanks around an amount
        replaced("<MaterialMarkup>45.5</MaterialMarkup>", ""),             // an amount left out
        replaced("<MaterialMarkup>45.5</MaterialMarkup>", "<MaterialMarkup/>"),
        replaced("<MaterialMarkup>45.5</MaterialMarkup>", "<MaterialMarkup></MaterialMarkup>"),
        replaced("<MaterialMarkup>45.5</MaterialMarkup>", "<MaterialMarkup>4.5</MaterialMarkup><MaterialMarkup>99</MaterialMarkup>"),
        replaced("<MaterialMarkup>45.5", "<MaterialMarkup>lots"),          // no amount
        replaced("<MaterialMarkup>45.5", "<MaterialMarkup>99999999999999999999"),
        replaced("<MaterialMarkup>", "<MaterialMarkup kind=\"x\">"),
        replaced("<Id>", "<Retired>1</Retired><Id>"),                      // an attribute the model lost
        replaced("<Id>", "<Id>\x01"),                                     // a character XML cannot carry
        replaced("</MaterialMarkup>", "</MaterialMarkupX>"),               // not well formed
        replaced("TQLboHardNumbers", "TQLboHardNumbers2"),                 // another class
        replaced("<HardNumbers>", "<Numbers>").replace(QStringLiteral("</HardNumbers>"), QStringLiteral("</Numbers>")),
        QStringLiteral("<HardNumbers/>"),
        QStringLiteral("<HardNumbers><TQLboHardNumbers></TQLboHardNumbers></HardNumbers>"),
    };
    // No fixed percentages are expected here. Whatever reading the text into an object gives,
    // including for text that cannot be read, the direct reader must give too.
    for (const QString& text : forms)
        EXPECT_EQ(TCustomerMetrics::LineItemProfitPercent(text), TCustomerMetrics::LineItemProfitPercentOfObject(text))
            << text.toStdString();
}

// TEST_P cases run only once they are instantiated. This runs each of them on both engines.
INSTANTIATE_BOTH_ENGINES(ListMemberRulesTest);

} // namespace
