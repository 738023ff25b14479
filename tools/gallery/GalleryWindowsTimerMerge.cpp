// The job timer (its job list, a job's time sheet and work running on a
// job) and both pages of the merge-customers wizard, filled from the sample
// database.
#include "GalleryWindows.h"

#include "GallerySample.h"

#include "NewObject.h"
#include "kvLists.h"
#include "kvuiLookupCombo.h"
#include "loJobTimerForm.h"
#include "loMergeCustomersWizardForm.h"
#include "qlboCustomer.h"
#include "qlboJob.h"
#include "qlboTimesheet.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

#include <memory>

namespace {

TObjectRef<TQLboCustomer> SampleCustomer(const TGallerySample& aSample, const char* aName)
{
    auto member = aSample.List(QStringLiteral("Customers"))->RetrieveListMemberByName(QString::fromLatin1(aName));
    TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(member.Get()));
    if (!customer) {
        customer = NewObject<TQLboCustomer>("TQLboCustomer");
        customer->SetListID(QStringLiteral("Customers"));
        customer->SetUniqueListName(QString::fromLatin1(aName));
        customer->Store();
    }
    return customer;
}

TObjectRef<TQLboJob> SampleJob(TQLboCustomer* aCustomer, const char* aDescription, QDate aDue)
{
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetCustomer(aCustomer);
    job->SetDescription(QString::fromLatin1(aDescription));
    job->SetDueDate(aDue.startOfDay());
    job->StoreMe();
    return job;
}

void SampleInterval(const QString& aJobId, QDateTime aStart, int aSeconds, const char* aDescription)
{
    auto interval = NewObject<TQLboTimesheetInterval>("TQLboTimesheetInterval");
    interval->SetJobId(aJobId);
    interval->SetStartDateTime(aStart);
    interval->SetElapsedSeconds(aSeconds);
    interval->SetDescription(QString::fromLatin1(aDescription));
    interval->Store();
}

} // namespace

void TGalleryWindows::TimerAndMergeWindows()
{
    const auto harbor = SampleCustomer(fSample, "Harbor Cafe");
    const auto summit = SampleCustomer(fSample, "Summit Realty");
    const QDate today(2026, 3, 10);
    auto menu = SampleJob(harbor.Get(), "Menu boards, three panels with chalkboard finish", today.addDays(9));
    SampleJob(summit.Get(), "Yard signs for the spring listings (50)", today.addDays(4));
    auto lobby = SampleJob(summit.Get(), "Lobby sign, brushed aluminium 24 x 72 in", today.addDays(14));
    SampleInterval(lobby->Id(), QDateTime(today, QTime(8, 30)), 3600, "Drew the layout and sent a proof");
    SampleInterval(lobby->Id(), QDateTime(today, QTime(13, 15)), 125, "Called about the mounting height");

    {
        QDateTime now(today, QTime(10, 5));
        auto timer = std::unique_ptr<TJobTimerForm>(kvNewForm<TJobTimerForm>());
        timer->SetClock([&now] { return now; });
        timer->resize(680, 440);
        timer->show();
        QCoreApplication::processEvents();
        timer->FocusJob(menu->Id());
        Save(QStringLiteral("job-timer-jobs"), timer.get());
        timer->SwitchToJob(lobby->Id(), false);
        Save(QStringLiteral("job-timer-timesheet"), timer.get());
        timer->SwitchToJob(menu->Id(), true);
        timer->memoDescription->setPlainText(QStringLiteral("Primed the panels and laid out the lettering."));
        now = now.addSecs(3725);
        timer->Tick();
        Save(QStringLiteral("job-timer-running"), timer.get());
        timer->hide();
    }

    // A second spelling of a customer, as the wizard is meant for.
    auto duplicate = SampleCustomer(fSample, "Harbour Cafe LLC");
    kvgListRegistry->MarkAllListsForRefreshment();
    auto wizard = std::unique_ptr<TMergeCustomersWizardForm>(kvNewForm<TMergeCustomersWizardForm>());
    wizard->SetIncomingCustomer(harbor.Get());
    wizard->show();
    QCoreApplication::processEvents();
    wizard->cbMerge->SetKey(duplicate->Id());
    wizard->ApplyPermissions();
    Save(QStringLiteral("merge-customers-choose"), wizard.get());
    // The same customer twice: refused, with the reason.
    wizard->show();
    wizard->cbMerge->SetKey(harbor->Id());
    wizard->ApplyPermissions();
    Save(QStringLiteral("merge-customers-same-customer"), wizard.get());
    wizard->show();
    wizard->cbMerge->SetKey(duplicate->Id());
    wizard->ApplyPermissions();
    wizard->show();
    wizard->Next();
    Save(QStringLiteral("merge-customers-summary"), wizard.get());
}
