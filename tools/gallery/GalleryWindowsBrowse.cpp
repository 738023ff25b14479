// The browsing windows, filled from the sample database: the list browsers
// (the general one and the job status flags' own), the customer
// dashboard with its figures and documents and the vendor dashboard with
// its purchase orders.
#include "GalleryWindows.h"

#include "GallerySample.h"

#include "NewObject.h"
#include "kvLists.h"
#include "kvuiBrowseListsForm.h"
#include "kvuiFinDocOpenListFrame.h"
#include "kvuiPanes.h"
#include "kvuiPurchaseOrderOpenListFrame.h"
#include "loBrowseJobStatusFlagsForm.h"
#include "loCustomerDashboard.h"
#include "loVendorDashboard.h"
#include "qlboCustomer.h"
#include "qlboFinDoc.h"
#include "qlboPurchaseOrder.h"
#include "qlboVendor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {

// Makes one customer, stores it and hands back a counted reference. The list ID is set before
// Store, so the record is saved as a member of "Customers". A caller with no further use for the
// object may drop the result, since the list browser and the dashboard look customers up by list
// and name. The category feeds the grouped picture, and aActive set to false makes a customer for
// the picture that is not limited to active ones.
TObjectRef<TQLboCustomer> SampleCustomer(const char* aName, const char* aCompany, const char* aContact,
                                         const char* aPhone, const char* aCategory, bool aActive = true)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetListID(QStringLiteral("Customers"));
    customer->SetUniqueListName(QString::fromLatin1(aName));
    customer->SetCompanyName(QString::fromLatin1(aCompany));
    customer->SetValue(QStringLiteral("ContactName"), QString::fromLatin1(aContact));
    customer->SetValue(QStringLiteral("Phone1"), QString::fromLatin1(aPhone));
    customer->SetCategory(QString::fromLatin1(aCategory));
    customer->SetActive(aActive);
    customer->Store();
    return TObjectRef<TQLboCustomer>(customer);
}

// The class name chooses the kind of document, an estimate or a job here, while the code handles
// either through TQLboFinDoc, so aClass must name a class derived from it. The date is counted
// back from now: 4 means four days before the run, so the dates in the pictures move with the day
// they are taken.
void SampleDocument(const char* aClass, TQLboCustomer* aCustomer, const char* aDescription, int aDaysAgo,
                    bool aArchived = false)
{
    auto doc = NewObject<TQLboFinDoc>(aClass);
    doc->SetCustomer(aCustomer);
    doc->SetDescription(QString::fromLatin1(aDescription));
    doc->SetDate(QDateTime::currentDateTime().addDays(-aDaysAgo));
    doc->SetArchived(aArchived);
    doc->StoreMe();
}

} // namespace

void TGalleryWindows::BrowseWindows()
{
    // The program's shell shows its open lists inside the dashboards.
    kvRegisterPane(kvFinDocOpenListPane, [](QWidget* aParent) { return new TFinDocOpenListFrame(aParent); });
    kvRegisterPane(kvPurchaseOrderOpenListPane,
                   [](QWidget* aParent) { return new TPurchaseOrderOpenListFrame(aParent); });
    // Takes both panes out again on any way out of the method. The guard is declared before the
    // forms, and locals are destroyed in reverse order, so the dashboards are gone before their
    // panes are unregistered.
    const auto unregister = qScopeGuard([] {
        kvRegisterPane(kvFinDocOpenListPane, nullptr);
        kvRegisterPane(kvPurchaseOrderOpenListPane, nullptr);
    });
    // Harbor Cafe gets two estimates and two jobs, dated 4, 11, 26 and 90 days back with the
    // oldest archived, which gives the dashboard further down something to list and count.
    auto cafe = SampleCustomer("Harbor Cafe", "Harbor Cafe LLC", "Tom Reyes", "(614) 555-0111", "Restaurants");
    SampleDocument("TQLboEstimate", cafe.Get(), "Menu board, three panels", 4);
    SampleDocument("TQLboJob", cafe.Get(), "Window lettering, gold leaf look", 11);
    SampleDocument("TQLboJob", cafe.Get(), "Patio banner, 3 x 8 ft", 26);
    SampleDocument("TQLboEstimate", cafe.Get(), "Awning refresh", 90, true);
    SampleCustomer("Summit Realty", "Summit Realty Partners", "Jo Park", "(614) 555-0123", "Real Estate");
    SampleCustomer("Old Mill Antiques", "Old Mill Antiques", "Ann Lee", "(614) 555-0199", "Retail", false);
    // The records were stored directly, so the lists are marked to be read again before a browser
    // shows them.
    kvgListRegistry->MarkAllListsForRefreshment();

    for (const char* list : {"Terms", "SalesTaxes", "Customers"}) {
        auto browser = std::unique_ptr<TBrowseListsForm>(kvNewForm<TBrowseListsForm>());
        browser->SetListName(QString::fromLatin1(list));
        browser->resize(560, 380);
        Save(QStringLiteral("list-browser-") + QString::fromLatin1(list).toLower(), browser.get());
        // One browser serves all three customer pictures and keeps its state between them: the
        // grouped picture therefore also includes inactive customers such as Old Mill Antiques.
        // Swapping these steps changes what the pictures show.
        if (QString::fromLatin1(list) == QStringLiteral("Customers")) {
            browser->SetActiveOnly(false);
            Save(QStringLiteral("list-browser-customers-all"), browser.get());
            // The action is looked up by its object name, so a new name in the form has to be
            // repeated here.
            browser->findChild<QAction*>(QStringLiteral("actGroupByCategory"))->trigger();
            Save(QStringLiteral("list-browser-customers-grouped"), browser.get());
        }
    }
    auto flags = std::unique_ptr<TBrowseJobStatusFlagsForm>(kvNewForm<TBrowseJobStatusFlagsForm>());
    flags->SetListName(QStringLiteral("JobStatusFlags"));
    flags->resize(560, 380);
    Save(QStringLiteral("list-browser-jobstatusflags"), flags.get());

    auto dashboard = std::unique_ptr<TCustomerDashboard>(kvNewForm<TCustomerDashboard>());
    dashboard->resize(1000, 680);
    dashboard->show();
    // Lets the events of showing the window be handled before a customer is looked up in it.
    QCoreApplication::processEvents();
    dashboard->LocateCustomer(QStringLiteral("Harbor Cafe"));
    dashboard->ComputeMetrics();
    Save(QStringLiteral("customer-dashboard"), dashboard.get());

    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    vendor->SetListID(QStringLiteral("Vendors"));
    vendor->SetUniqueListName(QStringLiteral("Keystone Sign Supply"));
    vendor->SetCompanyName(QStringLiteral("Keystone Sign Supply Inc."));
    vendor->Store();
    for (const char* what : {"Cast vinyl, 30 in rolls", "Aluminium composite sheets, 4x8", "Transfer tape"}) {
        TObjectRef<TQLboPurchaseOrder> order = TQLboPurchaseOrder::Create(nullptr);
        order->SetVendor(vendor.Get());
        order->SetDescription(QString::fromLatin1(what));
        order->SetDate(QDateTime::currentDateTime().addDays(-3));
        order->StoreMe();
    }
    // The vendor and its orders were stored after the first marking, so the lists need marking
    // once more.
    kvgListRegistry->MarkAllListsForRefreshment();
    auto vendors = std::unique_ptr<TVendorDashboard>(kvNewForm<TVendorDashboard>());
    vendors->resize(1000, 680);
    vendors->show();
    QCoreApplication::processEvents();
    vendors->LocateVendor(QStringLiteral("Keystone Sign Supply"));
    // Pages count from 0, so this opens the second one.
    vendors->Pages()->setCurrentIndex(1);
    Save(QStringLiteral("vendor-dashboard"), vendors.get());
}
