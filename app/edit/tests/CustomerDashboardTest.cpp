// The customer dashboard on both engines, logged in as the administrator:
// the figures of the focused customer (computed once the focus rests), the
// copy, delete and activate commands with their refusals, and what a
// general user does not see.
#include "DatabaseTestSupport.h"
#include "EditorTestSupport.h"

#include "Broker.h"
#include "UiTestSupport.h"
#include "kvLists.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvuiDialogScript.h"
#include "kvuiGridLayoutState.h"
#include "kvuiPanes.h"
#include "loCustomerDashboard.h"
#include "loCustomerMetrics.h"
#include "loVendorDashboard.h"
#include "qlboPartItem.h"
#include "qlboVendor.h"
#include "loDBConnectionInfo.h"
#include "qlboCustomer.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kMultiUser = QStringLiteral(
    "Item(s) cannot be deleted in multi-user mode.  You must switch to single-user mode to delete this item.  To "
    "switch to single-user mode click the application button in the top-left of Quillary, and select \"Switch to "
    "Single-User mode.\"");

class CustomerDashboardTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* section : {"ConnectionInfo", "Recent DB Connections", "Users"})
            RegGate->RegCU()->EraseSection(QString::fromLatin1(section));
        SessionManager()->SetHost(std::make_unique<TkvSessionHost>());
        TConnectionInfo info;
        info.SetPathToDatabase(Path());
        SessionManager()->Login(&info, true, false, QString());
        ASSERT_TRUE(SessionManager()->IsLoggedIn());
        kvgListRegistry->MarkAllListsForRefreshment();
    }
    void TearDown() override
    {
        if (fDashboard) {
            fDashboard->hide();
            delete fDashboard;
        }
        TBasicForm::SetPermissionLevelSource(nullptr);
        kvProcessEvents();
        TSessionManager::ReleaseInstance();
        DatabaseTest::TearDown();
    }
    TCustomerDashboard* Open()
    {
        fDashboard = kvNewForm<TCustomerDashboard>();
        fDashboard->resize(1000, 700);
        fDashboard->show();
        QApplication::setActiveWindow(fDashboard);
        return fDashboard;
    }
    void SingleUser(bool aOn)
    {
        if (SessionManager()->SingleUserMode() != aOn)
            SessionManager()->SetSingleUserMode(aOn);
        ASSERT_EQ(SessionManager()->SingleUserMode(), aOn);
    }
    static TObjectRef<TQLboCustomer> Customer(const QString& aName)
    {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(object.Get()));
        customer->SetListID(QStringLiteral("Customers"));
        customer->SetUniqueListName(aName);
        customer->Store();
        return customer;
    }
    // A document of the customer with a root line item of aPercent profit.
    static void AddDocument(const char* aClass, const QString& aCustomerId, const char* aSubtotal, int aPercent)
    {
        TBroker* broker = qlBroker();
        auto object = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
        auto* line = dynamic_cast<TQLboLineItem*>(object.Get());
        line->HardNumbers()->SetMaterialCost(Currency::FromUnits(100 - aPercent));
        line->HardNumbers()->SetMaterialMarkup(Currency::FromUnits(aPercent));
        line->Store();
        const QString lineId = line->Id();
        broker->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, CustomerClass, CustomerId, "
                                       "Subtotal, LineItemClass, LineItemId) VALUES (?, ?, 1, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(aClass), TPersistentObject::GenerateId(), QStringLiteral("TQLboCustomer"),
                         aCustomerId, broker->BindCurrency(Currency::Parse(QString::fromLatin1(aSubtotal)).Raw()),
                         QStringLiteral("TQLboLineItem"), lineId});
    }
    QString Text(const char* aLabel) const
    {
        const QLabel* label = Child<QLabel>(fDashboard, aLabel);
        return label ? label->text() : QString();
    }

    TCustomerDashboard* fDashboard = nullptr;
};

TEST_P(CustomerDashboardTest, FiguresAreComputedOnceForTheCustomerTheFocusRestsOn)
{
    auto acme = Customer(QStringLiteral("Acme"));
    for (int i = 0; i < 10; ++i)
        Customer(QStringLiteral("Busy %1").arg(i));
    AddDocument("TQLboEstimate", acme->Id(), "100", 10);
    AddDocument("TQLboEstimate", acme->Id(), "300", 15);
    TCustomerDashboard* dashboard = Open();
    EXPECT_EQ(dashboard->SelectedCustomerName(), QStringLiteral("Acme")) << "the first row is focused";

    // Ten quick moves, ending on Acme: one computation, for Acme.
    for (int i = 1; i <= 10; ++i) {
        dashboard->FocusRow(i);
        QApplication::processEvents();
    }
    dashboard->FocusRow(0);
    EXPECT_FALSE(dashboard->MetricsShown()) << "Updating Metrics... while the focus moves";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dashboard->MetricsComputations() > 0; }, 5000));
    QTest::qWait(2 * TCustomerDashboard::MetricsDelayMS);
    EXPECT_EQ(dashboard->MetricsComputations(), 1);
    ASSERT_TRUE(dashboard->MetricsShown());
    EXPECT_EQ(Text("lblCustMetrics"), QStringLiteral("Metrics for Acme"));
    EXPECT_TRUE(Text("lblTotalEstimates").endsWith(QStringLiteral("400.00"))) << Text("lblTotalEstimates").toStdString();
    EXPECT_TRUE(Text("lblAverageEstimate").endsWith(QStringLiteral("200.00")));
    EXPECT_TRUE(Text("lblTotalJobs").endsWith(QStringLiteral("0.00")));
    EXPECT_TRUE(Text("lblAverageJob").endsWith(QStringLiteral("0.00")));
    EXPECT_EQ(Text("lblAverageEstimateProfit"), QStringLiteral("12%"));
    EXPECT_EQ(Text("lblAverageJobProfit"), QStringLiteral("0%"));
    EXPECT_EQ(dashboard->Pages()->tabText(0), QStringLiteral("Customer Transaction History (2)"));
    EXPECT_EQ(dashboard->Pages()->tabText(1), QStringLiteral("Customer Notes"));
}

TEST_P(CustomerDashboardTest, CopyDoublesTheApostropheAndFocusesTheCopy)
{
    Customer(QStringLiteral("O'Brien"));
    Customer(QStringLiteral("Copy of O'Brien"));
    TCustomerDashboard* dashboard = Open();
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("O'Brien")));
    Child<QAction>(dashboard, "actCopyCustomer")->trigger();
    EXPECT_EQ(dashboard->SelectedCustomerName(), QStringLiteral("Copy (1) of O'Brien"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE UniqueListName = ?"),
                     {QStringLiteral("Copy (1) of O'Brien")})
                  .toInt(),
              1);
}

TEST_P(CustomerDashboardTest, DeleteRefusesInMultiUserModeBeforeAskingAndFocusesTheRowAbove)
{
    SingleUser(false);
    auto a = Customer(QStringLiteral("A")), b = Customer(QStringLiteral("B")), c = Customer(QStringLiteral("C"));
    TCustomerDashboard* dashboard = Open();
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("A")));
    // The commands follow the focused customer once the window has shown it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QAction>(dashboard, "actDeleteCustomer")->isEnabled(); }, 5000));
    {
        TkvDialogScript script;
        script.Expect(kMultiUser, mrOk); // no question first
        Child<QAction>(dashboard, "actDeleteCustomer")->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toInt(), 3);

    SingleUser(true);
    AddDocument("TQLboJob", b->Id(), "5", 0);
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("B")));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Permanently delete B?"), mrOk);
        script.Expect(QStringLiteral("Cannot delete B because this customer is referenced in one or more transactions."),
                      mrOk);
        Child<QAction>(dashboard, "actDeleteCustomer")->trigger();
    }
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("C")));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Permanently delete C?"), mrOk);
        Child<QAction>(dashboard, "actDeleteCustomer")->trigger();
    }
    EXPECT_EQ(dashboard->SelectedCustomerName(), QStringLiteral("B")) << "the customer above";
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("A")));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Permanently delete A?"), mrOk);
        Child<QAction>(dashboard, "actDeleteCustomer")->trigger();
    }
    EXPECT_EQ(dashboard->SelectedCustomerName(), QStringLiteral("B")) << "the new first row";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toInt(), 1);
}

TEST_P(CustomerDashboardTest, GeneralUsersSeeNoFiguresAndCheckedOutCopiesKeepCustomersActive)
{
    Customer(QStringLiteral("Acme"));
    TBasicForm::SetPermissionLevelSource([] { return std::optional<TkvUserPermissionLevel>(plGeneralUser); });
    TCustomerDashboard* dashboard = Open();
    EXPECT_TRUE(Child<QWidget>(dashboard, "MetricsPane")->isHidden());
    TBasicForm::SetPermissionLevelSource(nullptr);

    SystemSettings->SetCheckedOut(true);
    const auto restore = qScopeGuard([] { SystemSettings->SetCheckedOut(false); });
    dashboard->ApplyPermissions();
    EXPECT_EQ(Child<QAction>(dashboard, "actMarkActive")->text(), QStringLiteral("Make Acme inactive"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Cannot deactivate customers while using a checked out copy of the database."),
                      mrOk);
        Child<QAction>(dashboard, "actMarkActive")->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Active = ?"), {true}).toInt(), 1);
    EXPECT_EQ(TCustomerDashboard::DoubleAmpersands(QStringLiteral("A&B & C")), QStringLiteral("A&&B && C"));
}

TEST_P(CustomerDashboardTest, VendorWithItemsStaysAndTheNewMenuListsMaterialLists)
{
    SingleUser(true);
    kvgListRegistry->RegisterList(QStringLiteral("Hardware"), QStringLiteral("Hardware Part"),
                                  QStringLiteral("Hardware Parts"), ltPartItem, QString(), {}, QString(), QImage(),
                                  true);
    kvgListRegistry->RegisterList(QStringLiteral("Fasteners"), QStringLiteral("Fastener"), QStringLiteral("Fasteners"),
                                  ltPartItem, QStringLiteral("Metal"), {}, QString(), QImage(), true);
    const auto vendor = [](const char* aName) {
        auto object = TPersistentObject::Create(QStringLiteral("TQLboVendor"));
        TObjectRef<TQLboVendor> v(dynamic_cast<TQLboVendor*>(object.Get()));
        v->SetListID(QStringLiteral("Vendors"));
        v->SetUniqueListName(QString::fromLatin1(aName));
        v->Store();
        return v;
    };
    auto supply = vendor("Sign Supply"), bare = vendor("Zed Paper");
    auto object = TPersistentObject::Create(QStringLiteral("TQLboPartItem"));
    TObjectRef<TQLboPartItem> part(dynamic_cast<TQLboPartItem*>(object.Get()));
    part->SetListID(QStringLiteral("Hardware"));
    part->SetUniqueListName(QStringLiteral("Standoff"));
    part->SetVendor(supply.Get());
    part->Store();

    auto* dashboard = kvNewForm<TVendorDashboard>();
    const auto close = qScopeGuard([dashboard] {
        dashboard->hide();
        delete dashboard;
    });
    dashboard->resize(1000, 700);
    dashboard->show();
    EXPECT_TRUE(TVendorDashboard::ItemsQueryText().contains(QStringLiteral("WHERE VendorID=:VendorID6")));
    ASSERT_TRUE(dashboard->LocateVendor(QStringLiteral("Sign Supply")));
    EXPECT_EQ(dashboard->ItemCount(), 1);
    EXPECT_EQ(dashboard->Pages()->tabText(0), QStringLiteral("Items (1)"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Permanently delete Sign Supply?"), mrOk);
        script.Expect(QStringLiteral("Cannot delete Vendors that have referenced items."), mrOk);
        Child<QAction>(dashboard, "actDeleteVendor")->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Vendors WHERE Id = ?"), {supply->Id()}).toInt(), 1);

    // The lists without a category first, then a sub-menu per category.
    QStringList entries;
    for (QAction* a : dashboard->NewItemMenu()->actions())
        entries << a->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("Hardware Parts..."))) << entries.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Metal")));

    ASSERT_TRUE(dashboard->LocateVendor(QStringLiteral("Zed Paper")));
    EXPECT_EQ(dashboard->ItemCount(), 0);
    Child<QAction>(dashboard, "actCopyVendor")->trigger();
    EXPECT_EQ(dashboard->SelectedVendorName(), QStringLiteral("Copy of Zed Paper"));
    ASSERT_TRUE(dashboard->LocateVendor(QStringLiteral("Zed Paper")));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Permanently delete Zed Paper?"), mrOk);
        Child<QAction>(dashboard, "actDeleteVendor")->trigger();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Vendors WHERE Id = ?"), {bare->Id()}).toInt(), 0);
    EXPECT_EQ(dashboard->SelectedVendorName(), QStringLiteral("Sign Supply")) << "the vendor above";
    kvgListRegistry->UnRegisterList(QStringLiteral("Hardware"));
    kvgListRegistry->UnRegisterList(QStringLiteral("Fasteners"));
}

TEST_P(CustomerDashboardTest, TheFollowUpPaneSitsUnderTheCustomersAndTheGridsKeepTheirLayout)
{
    kvRegisterPane(kvOpenEstimatesFollowUpPane, [](QWidget* aParent) { return new QLabel(aParent); });
    const auto unregister = qScopeGuard([] { kvRegisterPane(kvOpenEstimatesFollowUpPane, nullptr); });
    RegGate->RegCU()->EraseSection(TkvGridLayoutState::Section(QStringLiteral("Customer DashboardFormState")));
    auto acme = Customer(QStringLiteral("Acme"));
    auto bright = Customer(QStringLiteral("Bright"));
    AddDocument("TQLboEstimate", acme->Id(), "100", 10);
    AddDocument("TQLboJob", acme->Id(), "300", 15);
    AddDocument("TQLboJob", bright->Id(), "50", 15);
    TCustomerDashboard* dashboard = Open();
    ASSERT_NE(dashboard->FollowUpPane, nullptr);
    EXPECT_EQ(dashboard->FollowUpPane->parentWidget(), dashboard->CustomerGrid()->parentWidget());
    EXPECT_TRUE(dashboard->FollowUpPane->isVisible());

    // The user's layout of the documents: a column moved, one widened, a sort.
    auto* grid = Child<QTableView>(dashboard, "DocumentsGrid");
    QHeaderView* header = grid->horizontalHeader();
    const auto column = [&](const char* aCaption) {
        for (int c = 0; c < header->count(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String(aCaption))
                return c;
        return -1;
    };
    ASSERT_GE(column("Subtotal"), 0);
    header->moveSection(header->visualIndex(column("Subtotal")), 1);
    header->resizeSection(column("Number"), 173);
    grid->sortByColumn(column("Subtotal"), Qt::DescendingOrder);
    // Another customer's documents keep it.
    QApplication::processEvents();
    ASSERT_TRUE(dashboard->LocateCustomer(QStringLiteral("Bright")));
    EXPECT_EQ(header->sectionSize(column("Number")), 173);
    EXPECT_EQ(header->visualIndex(column("Subtotal")), 1);
    QApplication::processEvents();

    delete fDashboard;
    fDashboard = nullptr;
    dashboard = Open();
    grid = Child<QTableView>(dashboard, "DocumentsGrid");
    header = grid->horizontalHeader();
    EXPECT_EQ(header->visualIndex(column("Subtotal")), 1);
    EXPECT_EQ(header->sectionSize(column("Number")), 173);
    EXPECT_EQ(header->sortIndicatorSection(), column("Subtotal"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(grid->model()->index(0, column("Subtotal")).data().toString().contains(QStringLiteral("300")));
}

INSTANTIATE_BOTH_ENGINES(CustomerDashboardTest);

} // namespace
