// The browsing windows, filled from the sample database: the list browsers
// (the general one and the job status flags' own), the customer
// dashboard with its figures and the vendor dashboard.
#include "GalleryWindows.h"

#include "GallerySample.h"

#include "kvLists.h"
#include "kvuiBrowseListsForm.h"
#include "loBrowseJobStatusFlagsForm.h"
#include "loCustomerDashboard.h"
#include "loVendorDashboard.h"
#include "qlboCustomer.h"

#include <QCoreApplication>
#include <QTableView>

#include <memory>

namespace {

void SampleCustomer(const char* aName, const char* aCompany, const char* aContact, const char* aPhone,
                    const char* aCategory, bool aActive = true)
{
    auto object = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    auto* customer = dynamic_cast<TQLboCustomer*>(object.Get());
    customer->SetListID(QStringLiteral("Customers"));
    customer->SetUniqueListName(QString::fromLatin1(aName));
    customer->SetCompanyName(QString::fromLatin1(aCompany));
    customer->SetValue(QStringLiteral("ContactName"), QString::fromLatin1(aContact));
    customer->SetValue(QStringLiteral("Phone1"), QString::fromLatin1(aPhone));
    customer->SetCategory(QString::fromLatin1(aCategory));
    customer->SetActive(aActive);
    customer->Store();
}

} // namespace

void TGalleryWindows::BrowseWindows()
{
    SampleCustomer("Harbor Cafe", "Harbor Cafe LLC", "Tom Reyes", "(614) 555-0111", "Restaurants");
    SampleCustomer("Summit Realty", "Summit Realty Partners", "Jo Park", "(614) 555-0123", "Real Estate");
    SampleCustomer("Old Mill Antiques", "Old Mill Antiques", "Ann Lee", "(614) 555-0199", "Retail", false);
    kvgListRegistry->MarkAllListsForRefreshment();

    for (const char* list : {"Terms", "SalesTaxes", "Customers"}) {
        auto browser = std::unique_ptr<TBrowseListsForm>(kvNewForm<TBrowseListsForm>());
        browser->SetListName(QString::fromLatin1(list));
        browser->resize(560, 380);
        Save(QStringLiteral("list-browser-") + QString::fromLatin1(list).toLower(), browser.get());
        if (QString::fromLatin1(list) == QStringLiteral("Customers")) {
            browser->SetActiveOnly(false);
            Save(QStringLiteral("list-browser-customers-all"), browser.get());
        }
    }
    auto flags = std::unique_ptr<TBrowseJobStatusFlagsForm>(kvNewForm<TBrowseJobStatusFlagsForm>());
    flags->SetListName(QStringLiteral("JobStatusFlags"));
    flags->resize(560, 380);
    Save(QStringLiteral("list-browser-jobstatusflags"), flags.get());

    auto dashboard = std::unique_ptr<TCustomerDashboard>(kvNewForm<TCustomerDashboard>());
    dashboard->resize(1000, 680);
    dashboard->show();
    QCoreApplication::processEvents();
    dashboard->LocateCustomer(QStringLiteral("Harbor Cafe"));
    dashboard->ComputeMetrics();
    Save(QStringLiteral("customer-dashboard"), dashboard.get());

    auto vendors = std::unique_ptr<TVendorDashboard>(kvNewForm<TVendorDashboard>());
    vendors->resize(1000, 680);
    Save(QStringLiteral("vendor-dashboard"), vendors.get());
}
