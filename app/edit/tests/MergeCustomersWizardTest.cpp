// The merge-customers wizard on both engines, logged in as the
// administrator, driven through its combos and buttons: a merge with and
// without the archived documents, Finish only after the merge, one merge
// only, the same customer twice refused, a merge that fails halfway moving
// nothing, and the dashboard opening it for its customer.
#include "DatabaseTestSupport.h"
#include "EditorTestSupport.h"

#include "Broker.h"
#include "UiTestSupport.h"
#include "kvSessions.h"
#include "kvuiDialogScript.h"
#include "kvuiLookupCombo.h"
#include "loCustomerDashboard.h"
#include "loMergeCustomersWizardForm.h"
#include "qlboCustomer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a fresh pair of customers with a known set of documents, then checks the wizard
// twice: through its labels and buttons, and through SQL counts on the tables behind it. SetUp
// leaves fOther with three documents, one of them archived, and fKeep with one, and the expected
// numbers in the tests build on that. Tests open the wizard with Open, drive it with Choose and
// Click, and read the outcome with Documents and CustomerRows. The last test goes through the
// dashboard instead and leaves fWizard empty.
class MergeCustomersWizardTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the session is started on the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(StartQuietSession(Path()));
        if (!SessionManager()->SingleUserMode())
            SessionManager()->SetSingleUserMode(true);
        fKeep = Customer(QStringLiteral("Acme Signs"));
        fOther = Customer(QStringLiteral("Acme Sign Co"));
        // One open estimate and one open job; with the archived job below, fOther has 3 documents,
        // of which 2 move in a merge without archives.
        for (const char* cls : {"TQLboEstimate", "TQLboJob"})
            AddDocument(cls, fOther->Id(), false);
        AddDocument("TQLboJob", fOther->Id(), true);
        AddDocument("TQLboEstimate", fKeep->Id(), false);
    }
    void TearDown() override
    {
        // The wizard goes first, then the customers, and pending events are processed while the
        // session still exists; only then is the session released and the database torn down.
        // fWizard is empty when SetUp stopped early or the test never called Open.
        if (fWizard) {
            fWizard->hide();
            fWizard.reset();
        }
        fKeep = {};
        fOther = {};
        kvProcessEvents();
        TSessionManager::ReleaseInstance();
        DatabaseTest::TearDown();
    }
    // The customer is stored before it is returned, so the combos and the SQL counts can find its
    // row. The cast is needed because Create works from a class name, while the setters used here
    // are called on TQLboCustomer.
    static TObjectRef<TQLboCustomer> Customer(const QString& aName, bool aActive = true)
    {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(object.Get()));
        customer->SetListID(QStringLiteral("Customers"));
        customer->SetUniqueListName(aName);
        customer->SetActive(aActive);
        customer->Store();
        return customer;
    }
    void AddDocument(const char* aClass, const QString& aCustomerId, bool aArchived)
    {
        TBroker* broker = DB()->Broker();
        // The row is inserted directly, without creating a document object, with just the columns
        // these tests need. The archived flag goes through BindBoolean so that one statement
        // serves both engines.
        broker->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, CustomerClass, CustomerId, "
                                       "Archived) VALUES (?, ?, 1, ?, ?, ?)"),
                        {QString::fromLatin1(aClass), TPersistentObject::GenerateId(), QStringLiteral("TQLboCustomer"),
                         aCustomerId, broker->BindBoolean(aArchived)});
    }
    // Counts open and archived documents of every class together, so a document left behind or
    // moved too many shows up in the total.
    int Documents(const QString& aCustomerId)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM FinDocs WHERE CustomerId = ?"), {aCustomerId}).toInt();
    }
    // Yields 1 or 0 for one customer in one state. A deleted customer gives 0 for both states,
    // which is how the tests tell deletion from being made inactive.
    int CustomerRows(const QString& aId, bool aActive)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Id = ? AND Active = ?"),
                      {aId, DB()->Broker()->BindBoolean(aActive)})
            .toInt();
    }
    // The fixture keeps ownership: the returned pointer is good until the next Open or TearDown.
    // The incoming customer is set before the form is shown.
    TMergeCustomersWizardForm* Open(TQLboCustomer* aIncoming)
    {
        fWizard.reset(kvNewForm<TMergeCustomersWizardForm>());
        fWizard->SetIncomingCustomer(aIncoming);
        fWizard->show();
        // Keyboard focus in Qt needs an active window, and Choose relies on setFocus.
        QApplication::setActiveWindow(fWizard.get());
        return fWizard.get();
    }
    // Types the name into the combo and leaves it, as a user picks a customer.
    static void Choose(TkvLookupCombo* aCombo, const QString& aName)
    {
        aCombo->setFocus();
        // Selecting everything makes the typed name replace the current one; otherwise a second
        // choice in the same combo would be added to the old text.
        aCombo->lineEdit()->selectAll();
        QTest::keyClicks(aCombo->lineEdit(), aName);
        aCombo->Commit();
    }
    static void Click(QPushButton* aButton)
    {
        // A fatal assertion leaves only this helper, so the calling test goes on to its next line.
        // The object name in the message tells which button was not ready.
        ASSERT_TRUE(aButton->isVisible() && aButton->isEnabled()) << aButton->objectName().toStdString();
        QTest::mouseClick(aButton, Qt::LeftButton);
    }

    TObjectRef<TQLboCustomer> fKeep;
    TObjectRef<TQLboCustomer> fOther;
    std::unique_ptr<TMergeCustomersWizardForm> fWizard;
};

// Without archives the open documents move, the archived one stays and the
// merged customer becomes inactive; with them everything moves and it is
// deleted. Finish only after the merge, which runs once.
TEST_P(MergeCustomersWizardTest, MergeWithAndWithoutArchives)
{
    // Both passes share one database, so the order counts: the first leaves fOther inactive with
    // its archived job, and the second therefore needs a new customer to merge.
    for (bool archives : {false, true}) {
        SCOPED_TRACE(archives ? "with archives" : "without archives");
        if (archives) {
            fOther = Customer(QStringLiteral("ACME Signs Inc"));
            AddDocument("TQLboEstimate", fOther->Id(), false);
            AddDocument("TQLboEstimate", fOther->Id(), true);
        }
        const QString otherName = fOther->UniqueListName();
        // 1 in the first pass and 3 in the second, since the documents moved earlier stay with
        // fKeep.
        const int keptBefore = Documents(fKeep->Id());
        TMergeCustomersWizardForm* wizard = Open(fKeep.Get());
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Merge Customers"));
        EXPECT_EQ(wizard->lblStep->text(), QStringLiteral("Select Customers To Merge"));
        EXPECT_EQ(wizard->KeepID(), fKeep->Id()) << "the customer it opened for is kept";
        EXPECT_EQ(wizard->cbKeep->currentText(), QStringLiteral("Acme Signs"));
        EXPECT_FALSE(wizard->NextBtn->isEnabled()) << "nothing to merge chosen yet";
        EXPECT_FALSE(wizard->cbMergeArchives->isChecked());

        Choose(wizard->cbMerge, otherName);
        EXPECT_EQ(wizard->MergeID(), fOther->Id());
        if (archives)
            QTest::mouseClick(wizard->cbMergeArchives, Qt::LeftButton, {},
                              QPoint(6, wizard->cbMergeArchives->height() / 2)); // on the box
        EXPECT_EQ(wizard->cbMergeArchives->isChecked(), archives);
        Click(wizard->NextBtn);
        EXPECT_EQ(wizard->lblStep->text(), QStringLiteral("Summary"));
        EXPECT_EQ(wizard->lblKeep->text(), QStringLiteral("Customer to keep (master record): Acme Signs"));
        EXPECT_EQ(wizard->lblMerge->text(), QStringLiteral("Merge all records from customer: %1").arg(otherName));
        EXPECT_EQ(wizard->lblArchives->text(),
                  archives ? QStringLiteral("Merge archived transactions as well.\nAfter merging, %1 will be deleted.")
                                 .arg(otherName)
                           : QStringLiteral("Do NOT merge archived transactions.\nAfter merging, %1 will be made "
                                            "inactive.")
                                 .arg(otherName));
        EXPECT_FALSE(wizard->OKButton->isVisible()) << "no Finish before the merge";
        EXPECT_TRUE(wizard->CancelButton->isVisible());
        EXPECT_FALSE(wizard->lblMergeComplete->isVisible());
        EXPECT_EQ(Documents(fOther->Id()), archives ? 2 : 3) << "nothing moved yet";

        Click(wizard->btnMergeNow);
        EXPECT_TRUE(wizard->lblMergeComplete->isVisible());
        EXPECT_EQ(wizard->lblMergeComplete->text(), QStringLiteral("Customers have been merged."));
        EXPECT_TRUE(wizard->OKButton->isVisible());
        EXPECT_TRUE(wizard->OKButton->isEnabled());
        EXPECT_FALSE(wizard->CancelButton->isVisible());
        EXPECT_FALSE(wizard->btnMergeNow->isEnabled()) << "one merge only";
        EXPECT_FALSE(wizard->BackBtn->isEnabled());
        EXPECT_EQ(Documents(fOther->Id()), archives ? 0 : 1) << "the archived job stays without archives";
        // Two documents move in each pass: the open estimate and job first (1 + 2 = 3), then one
        // open and one archived estimate (3 + 2 = 5).
        EXPECT_EQ(Documents(fKeep->Id()), keptBefore + 2);
        // Without archives the row is still there but inactive. With them this count and the
        // active one below are both 0, so the row is gone.
        EXPECT_EQ(CustomerRows(fOther->Id(), false), archives ? 0 : 1) << "inactive, or deleted";
        EXPECT_EQ(CustomerRows(fOther->Id(), true), 0);
        EXPECT_EQ(CustomerRows(fKeep->Id(), true), 1);

        Click(wizard->OKButton);
        EXPECT_EQ(wizard->result(), int(mrOk));
    }
}

// Both combos on one customer: Next stays disabled and the hint says why;
// choosing another customer lifts both. Inactive customers are not offered,
// except the one the wizard opened for.
TEST_P(MergeCustomersWizardTest, TheSameCustomerTwiceIsRefused)
{
    auto dormant = Customer(QStringLiteral("Dormant Co"), false);
    auto sleeper = Customer(QStringLiteral("Sleeper Inc"), false);
    TMergeCustomersWizardForm* wizard = Open(dormant.Get());
    EXPECT_EQ(wizard->KeepID(), dormant->Id());
    // findText returns -1 when no entry matches, so a negative result means the name is not in the
    // list.
    EXPECT_LT(wizard->cbMerge->findText(QStringLiteral("Sleeper Inc")), 0) << "inactive customers are not offered";
    EXPECT_GE(wizard->cbMerge->findText(QStringLiteral("Dormant Co")), 0);

    Choose(wizard->cbMerge, QStringLiteral("Dormant Co"));
    EXPECT_EQ(wizard->MergeID(), dormant->Id());
    EXPECT_FALSE(wizard->NextBtn->isEnabled());
    EXPECT_TRUE(wizard->lblSameCustomer->isVisible());
    EXPECT_EQ(wizard->lblSameCustomer->text(),
              QStringLiteral("Choose two different customers: a customer cannot be merged into itself."));
    // Calling Next directly goes past the disabled button, so this shows that the page change
    // itself checks the choice.
    wizard->Next();
    EXPECT_EQ(wizard->PageIndex(), 0) << "not even by a direct call";

    Choose(wizard->cbMerge, QStringLiteral("Acme Sign Co"));
    EXPECT_TRUE(wizard->NextBtn->isEnabled());
    EXPECT_FALSE(wizard->lblSameCustomer->isVisible());
    // The clash now comes from the other side: cbMerge already holds Acme Sign Co and cbKeep is
    // changed to match, so a change in either combo has to renew the check.
    Choose(wizard->cbKeep, QStringLiteral("Acme Sign Co"));
    EXPECT_FALSE(wizard->NextBtn->isEnabled());
    EXPECT_TRUE(wizard->lblSameCustomer->isVisible());
}

// A merge that fails after the documents were moved inside its transaction
// (the merged customer cannot be changed) leaves every document with its
// old customer and both customers as they were; the error reaches the user,
// Finish is not offered, and the merge can run again once the cause is gone.
TEST_P(MergeCustomersWizardTest, AMergeThatFailsHalfwayMovesNothing)
{
    const QString table = DB()->Broker()->Identifier(QStringLiteral("Customers"));
    // A PostgreSQL trigger has to call a function, which must exist first, hence two statements in
    // order; SQLite takes the body inline. Both refuse updates on the customers table only, so
    // moving documents is not blocked itself.
    const QStringList refuse =
        IsPostgres()
            ? QStringList{QStringLiteral("CREATE FUNCTION refuse_customer() RETURNS trigger AS $$ BEGIN "
                                         "RAISE EXCEPTION 'customer refused'; END $$ LANGUAGE plpgsql"),
                          QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 FOR EACH ROW "
                                         "EXECUTE FUNCTION refuse_customer()")
                              .arg(table)}
            : QStringList{QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'customer refused'); END")
                              .arg(table)};
    for (const QString& sql : refuse)
        DB()->Broker()->Execute(sql);
    TMergeCustomersWizardForm* wizard = Open(fKeep.Get());
    Choose(wizard->cbMerge, QStringLiteral("Acme Sign Co"));
    Click(wizard->NextBtn);
    {
        // The script has to be in place before the click, because the error dialog appears while
        // the click is still being handled.
        TkvDialogScript script;
        script.Expect(QString(), mrOk); // the database's refusal
        Click(wizard->btnMergeNow);
        // Fatal, because first() below needs an entry in the list.
        ASSERT_EQ(script.Prompts().size(), 1);
        EXPECT_TRUE(script.Prompts().first().Text.contains(QStringLiteral("customer refused")))
            << script.Prompts().first().Text.toStdString();
    }
    // The same 3 and 1 that SetUp created, so the moves were rolled back along with the refused
    // update.
    EXPECT_EQ(Documents(fOther->Id()), 3);
    EXPECT_EQ(Documents(fKeep->Id()), 1);
    EXPECT_EQ(CustomerRows(fOther->Id(), true), 1);
    EXPECT_FALSE(wizard->lblMergeComplete->isVisible());
    EXPECT_FALSE(wizard->OKButton->isVisible());
    EXPECT_TRUE(wizard->btnMergeNow->isEnabled());

    // PostgreSQL needs the table name to drop a trigger, while SQLite finds it by its own name.
    DB()->Broker()->Execute(IsPostgres() ? QStringLiteral("DROP TRIGGER refuse ON %1").arg(table)
                                         : QStringLiteral("DROP TRIGGER refuse"));
    // The same wizard is used again without reopening; now the two open documents move, giving 1
    // and 3.
    Click(wizard->btnMergeNow);
    EXPECT_TRUE(wizard->lblMergeComplete->isVisible());
    EXPECT_EQ(Documents(fOther->Id()), 1);
    EXPECT_EQ(Documents(fKeep->Id()), 3);
}

// The dashboard opens the wizard modally for its focused customer.
TEST_P(MergeCustomersWizardTest, TheDashboardOpensItForTheFocusedCustomer)
{
    std::unique_ptr<TCustomerDashboard> dashboard(kvNewForm<TCustomerDashboard>());
    dashboard->resize(1000, 700);
    dashboard->show();
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("Acme Sign Co")));
    QAction* merge = Child<QAction>(dashboard.get(), "actMergeCustomers");
    // The action may become enabled only after events have run, so the test waits up to five
    // seconds before triggering it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return merge->isEnabled(); }, 5000));
    QString kept;
    // Queued before the trigger, because trigger() does not return while the modal wizard is open.
    // The timer fires inside the wizard's event loop, copies the name and rejects the dialog so
    // the test can go on. If another modal widget or none is active, kept stays empty and the
    // check below fails.
    QTimer::singleShot(0, [&kept] {
        if (auto* wizard = qobject_cast<TMergeCustomersWizardForm*>(QApplication::activeModalWidget())) {
            kept = wizard->cbKeep->currentText();
            wizard->reject();
        }
    });
    merge->trigger();
    EXPECT_EQ(kept, QStringLiteral("Acme Sign Co"));
    dashboard->hide();
}

// TEST_P bodies run only once they are instantiated with parameters; each test above then runs per
// engine, and IsPostgres() picks the matching SQL.
INSTANTIATE_BOTH_ENGINES(MergeCustomersWizardTest);

} // namespace
