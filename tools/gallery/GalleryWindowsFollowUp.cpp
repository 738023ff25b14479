// The open estimates to follow up: "Open Estimates To Follow Up On" over a
// few estimates of the sample database older than a week, and the customer
// dashboard with the navigator under its customers.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "kvuiFinDocOpenListFrame.h"
#include "kvuiFitToScreen.h"
#include "kvuiPanes.h"
#include "loCustomerDashboard.h"
#include "loDM_OpenEstimatesController.h"
#include "loFollowUpFrame.h"
#include "loOpenEstimatesFollowUpForm.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <memory>

void TGalleryWindows::FollowUpWindows()
{
    const struct
    {
        const char* Customer;
        const char* Contact;
        const char* Phone;
        const char* Email;
        const char* Description;
        int DaysAgo;
    } estimates[] = {
        {"Northwind Florist", "Rosa Delgado", "(555) 014-2290", "rosa@northwindflorist.example",
         "Storefront sign, routed PVC letters", 12},
        {"Cedar Ridge Veterinary", "Dr. Alan Moss", "(555) 018-7731", "office@cedarridgevet.example",
         "Monument sign refresh, two faces", 19},
        {"Blue Heron Outfitters", "Jamie Park", "(555) 011-4408", "jamie@blueheron.example",
         "Trailer wrap, 14 ft cargo trailer", 40},
    };
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& e : estimates) {
        auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetCompanyName(QString::fromLatin1(e.Customer));
        customer->SetValue(QStringLiteral("ContactName"), QString::fromLatin1(e.Contact));
        customer->SetValue(QStringLiteral("Phone1"), QString::fromLatin1(e.Phone));
        customer->SetValue(QStringLiteral("Email"), QString::fromLatin1(e.Email));
        customer->StoreMe();
        auto estimate = NewObject<TQLboEstimate>("TQLboEstimate");
        estimate->SetCustomer(customer.Get());
        estimate->SetDescription(QString::fromLatin1(e.Description));
        estimate->SetDate(now.addDays(-e.DaysAgo));
        estimate->StoreMe();
    }

    TDMOpenEstimates list;
    list.Load();
    {
        auto form = std::make_unique<TOpenEstimatesFollowUpForm>(nullptr, &list);
        form->FollowUpFrame()->SetOlderThanDays(7);
        form->resize(900, 360);
        Save(QStringLiteral("open-estimates-follow-up"), form.get());
    }

    kvRegisterPane(kvOpenEstimatesFollowUpPane, [&list](QWidget* aParent) { return new TFollowUpFrame(aParent, &list); });
    kvRegisterPane(kvFinDocOpenListPane, [](QWidget* aParent) { return new TFinDocOpenListFrame(aParent); });
    const auto unregister = qScopeGuard([] {
        kvRegisterPane(kvOpenEstimatesFollowUpPane, nullptr);
        kvRegisterPane(kvFinDocOpenListPane, nullptr);
    });
    auto dashboard = std::unique_ptr<TCustomerDashboard>(kvNewForm<TCustomerDashboard>());
    dashboard->resize(1000, 720);
    dashboard->show();
    QCoreApplication::processEvents();
    dashboard->LocateCustomer(QStringLiteral("Northwind Florist"));
    dashboard->ComputeMetrics();
    // As large as its figures need, once they are shown.
    kvFitWindowToContent(dashboard.get());
    Save(QStringLiteral("customer-dashboard-follow-up"), dashboard.get());
}
