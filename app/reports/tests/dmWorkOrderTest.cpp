// The work order: budgeted minutes of labour lines and of priced lines,
// the details text a plug-in writes, groups listed one level deep, the
// title, and the printed blocks read back from the PDF.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "dmWorkOrder.h"
#include "qlboCustomer.h"
#include "qlboFinDocRules.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"

#include <QDir>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

TObjectRef<TQLboLineItem> WorkOrderLine(const QString& aDescription, const QString& aPlugin = QString())
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetDescription(aDescription);
    line->SetQuantity(2);
    line->SetPluginName(aPlugin);
    return line;
}

TEST(WorkOrder, BudgetedTimesPrintInHoursAndMinutes)
{
    EXPECT_EQ(kvBudgetedTime(90), QStringLiteral("1 hrs., 30 min."));
    EXPECT_EQ(kvBudgetedTime(59), QStringLiteral("0 hrs., 59 min."));
    EXPECT_EQ(kvBudgetedTime(120), QStringLiteral("2 hrs., 0 min."));
}

TEST(WorkOrder, LaborLinesGiveTheirMinutesFromTheirQuantity)
{
    EXPECT_EQ(kvLaborItemMinutes(QStringLiteral("<Labor><Quantity>1.5</Quantity></Labor>")), 90);
    EXPECT_EQ(kvLaborItemMinutes(QStringLiteral("<Labor><Quantity>1.5</Quantity><IsMinutes>true</IsMinutes></Labor>")), 2);
    EXPECT_EQ(kvLaborItemMinutes(QStringLiteral("<Labor><Quantity>2.5</Quantity><IsMinutes>TRUE</IsMinutes></Labor>")), 2);
    EXPECT_EQ(kvLaborItemMinutes(QStringLiteral("<Labor><Quantity>0.0125</Quantity></Labor>")), 1); // 0.75 min
    EXPECT_EQ(kvLaborItemMinutes(QStringLiteral("<Labor/>")), 0);
    EXPECT_THROW(kvLaborItemMinutes(QStringLiteral("<Labor><Quantity>lots</Quantity></Labor>")), EkvReportError);
}

TEST(WorkOrder, DetailItemsBecomeLines)
{
    const QString xml = QStringLiteral(
        "<WorkOrderDetails><Item><D>Size</D><V>24 x 36</V></Item><Item><D>NewLine</D></Item>"
        "<Item><D>Media</D><V>Vinyl</V></Item></WorkOrderDetails>");
    EXPECT_EQ(kvWorkOrderDetailsText(xml), QStringLiteral("Size: 24 x 36  \nMedia: Vinyl  \n"));
    EXPECT_EQ(kvWorkOrderDetailsText(QStringLiteral("<Other><Item><D>Size</D></Item></Other>")), QString());
    EXPECT_EQ(kvWorkOrderDetailsText(QString()), QString());
}

TEST(WorkOrder, TheTitleNamesJobDueDateAndPO)
{
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetNumber(QStringLiteral("1001"));
    job->SetDueDate(QDateTime(QDate(2026, 12, 24), QTime()));
    EXPECT_EQ(kvWorkOrderTitle(job.Get()), QStringLiteral("Work Order: Job #1001 - Due 12/24/2026"));
    job->SetCustomerPO(QStringLiteral("55"));
    EXPECT_EQ(kvWorkOrderTitle(job.Get()), QStringLiteral("Work Order: Job #1001 - Due 12/24/2026 - Customer PO #55"));
}

TEST(WorkOrder, PrintsEachLineWithDetailsMinutesAndOneLevelOfGroups)
{
    TkvPluginDetailsSource& plugins = kvPluginDetailsSource();
    const TkvPluginDetailsSource saved = plugins;
    const auto restore = qScopeGuard([&] { plugins = saved; });
    plugins.Caption = [](const QString& aName) {
        return aName == QLatin1String("PrintPlugin") ? QStringLiteral("Print && Mount") : QString();
    };
    plugins.Details = [](const QString&, TQLboLineItem* aLine, TkvPluginDetailsSource::TKind aKind) {
        EXPECT_EQ(aKind, TkvPluginDetailsSource::WorkOrderDetails);
        return QStringLiteral("<WorkOrderDetails><Item><D>Media</D><V>%1 &amp; laminate</V></Item></WorkOrderDetails>")
            .arg(aLine->Description());
    };

    auto printed = WorkOrderLine(QStringLiteral("Window graphic"), QStringLiteral("PrintPlugin"));
    printed->HardNumbers()->SetDesignLabor(Currency::FromUnits(10));
    printed->HardNumbers()->SetProductionLabor(Currency::Parse(QStringLiteral("22.5")));
    auto labor = WorkOrderLine(QStringLiteral("Installation"), QStringLiteral("LaborItemsPlugin"));
    labor->SetPluginDataObject(QStringLiteral("<TQLboLaborLineItem><Quantity>1.5</Quantity></TQLboLaborLineItem>"));
    auto outer = WorkOrderLine(QStringLiteral("Sign package"));
    outer->SetIsGroupItem(true);
    auto inner = WorkOrderLine(QStringLiteral("Inner group"));
    inner->SetIsGroupItem(true);
    auto deep = WorkOrderLine(QStringLiteral("Deep line"));
    inner->AddLineItem(deep.Get());
    auto direct = WorkOrderLine(QStringLiteral("Direct child"), QStringLiteral("PrintPlugin"));
    outer->AddLineItem(direct.Get());
    outer->AddLineItem(inner.Get());
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetNumber(QStringLiteral("1001"));
    job->SetDueDate(QDateTime(QDate(2026, 12, 24), QTime()));
    for (TQLboLineItem* line : {printed.Get(), labor.Get(), outer.Get()})
        job->LineItem()->AddLineItem(line);

    TWorkOrderReportDM dm;
    dm.Initialize(job.Get());
    dm.RatePerMinute = [](const QString& aID) {
        return aID == QLatin1String("qSystem - Design Labor Rate") ? Currency::Parse(QStringLiteral("0.75"))
                                                                   : Currency::Parse(QStringLiteral("0.5"));
    };
    TQLWorkOrderReportSettings settings;
    settings.ReportTitle = kvWorkOrderTitle(job.Get());
    settings.IncludeProofImages = false;
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("wo.pdf"));
    dm.ExportReport(&settings, file);

    ASSERT_EQ(dm.LineItems().size(), 3);
    EXPECT_EQ(dm.LineItems()[0].DesignTimeMin, 13);
    EXPECT_EQ(dm.LineItems()[0].ProductionTimeMin, 45);
    EXPECT_EQ(dm.LineItems()[1].DesignTimeMin, 90);
    EXPECT_EQ(dm.LineItems()[1].ProductionTimeMin, 90);
    ASSERT_EQ(dm.SubItems().size(), 2);
    EXPECT_EQ(dm.SubItems()[1].Description, QStringLiteral("Inner group"));
    EXPECT_EQ(dm.SubItems()[1].RecNo, 2);

    const QString text = Squeezed(PdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("Work Order: Job #1001 - Due 12/24/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Line Item 1 Detail: Print & Mount")));
    EXPECT_TRUE(text.contains(QStringLiteral("Media: Window graphic & laminate")));
    EXPECT_TRUE(text.contains(QStringLiteral("Design Time Budgeted For This Item: 0 hrs., 13 min.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Production Time Budgeted For This Item: 1 hrs., 30 min.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sub Item 2 Detail:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Deep line")));
    EXPECT_TRUE(text.contains(QStringLiteral("Job Completed By:")));
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("1/%1").arg(PdfPages(file).size())));

    settings.IncludeDesignAndProductionTimes = false;
    settings.IncludePostProductionNotes = false;
    dm.ExportReport(&settings, file);
    const QString without = Squeezed(PdfText(file));
    // Only the sub-items' times remain, whatever the option says.
    EXPECT_EQ(Occurrences(without, QStringLiteral("Design Time Budgeted")), 2);
    EXPECT_FALSE(without.contains(QStringLiteral("Job Completed By:")));
}

// A labour line whose stored XML is not well-formed (a control character
// written raw by an older import) says so on the work order, its times
// "not known" rather than a budget of no time; its neighbours print as
// ever.
TEST(WorkOrder, ALineWhoseXmlCannotBeReadSaysSo)
{
    auto damaged = WorkOrderLine(QStringLiteral("Installation"), QStringLiteral("LaborItemsPlugin"));
    damaged->SetPluginDataObject(QStringLiteral("<TQLboLaborLineItem><Description>Bay\x01 2</Description>"
                                                "<Quantity>150</Quantity><IsMinutes>True</IsMinutes>"
                                                "</TQLboLaborLineItem>"));
    auto sound = WorkOrderLine(QStringLiteral("Removal"), QStringLiteral("LaborItemsPlugin"));
    sound->SetPluginDataObject(QStringLiteral("<TQLboLaborLineItem><Quantity>0.5</Quantity></TQLboLaborLineItem>"));
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetNumber(QStringLiteral("1002"));
    job->LineItem()->AddLineItem(damaged.Get());
    job->LineItem()->AddLineItem(sound.Get());

    TWorkOrderReportDM dm;
    dm.Initialize(job.Get());
    TQLWorkOrderReportSettings settings;
    settings.IncludeProofImages = false;
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("wo.pdf"));
    dm.ExportReport(&settings, file);

    ASSERT_EQ(dm.LineItems().size(), 2);
    EXPECT_FALSE(dm.LineItems()[0].TimesKnown);
    EXPECT_TRUE(dm.LineItems()[0].DetailsFault.startsWith(QStringLiteral("This line's details cannot be read")));
    EXPECT_TRUE(dm.LineItems()[1].TimesKnown);
    EXPECT_EQ(dm.LineItems()[1].ProductionTimeMin, 30);
    const QString text = Squeezed(PdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("Line Item 1 Detail:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("This line's details cannot be read: its XML is damaged")));
    EXPECT_EQ(Occurrences(text, QStringLiteral("Design Time Budgeted For This Item: not known")), 1);
    EXPECT_EQ(Occurrences(text, QStringLiteral("Production Time Budgeted For This Item: not known")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Production Time Budgeted For This Item: 0 hrs., 30 min.")));
    EXPECT_FALSE(text.contains(QStringLiteral("0 hrs., 0 min.")));
}

// The job's address blocks, as the customer rule writes them when the user
// chooses the customer, print under "Billing Address" and "Shipping
// Address".
TEST(WorkOrder, PrintsTheAddressesTheCustomerRuleWrote)
{
    auto customer = NewObject<TQLboCustomer>("TQLboCustomer");
    customer->SetCompanyName(QStringLiteral("Acme Hardware"));
    customer->SetBAddress1(QStringLiteral("4 Elm Road"));
    customer->SetBCity(QStringLiteral("Dayton"));
    customer->SetBState(QStringLiteral("OH"));
    customer->SetBZip(QStringLiteral("45402"));
    customer->SetSAddress1(QStringLiteral("9 Dock Lane"));
    customer->SetSCity(QStringLiteral("Toledo"));
    // A shop that gave its city alone: the title line says it without a
    // separator after it.
    auto shopSettings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    shopSettings->ShopInfo()->SetBCity(QStringLiteral("Bayport"));
    SetSystemSettings(shopSettings.Get());
    const auto noShop = qScopeGuard([] { SetSystemSettings(nullptr); });
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetNumber(QStringLiteral("1002"));
    qlApplyCustomer(job.Get(), customer.Get());
    job->LineItem()->AddLineItem(WorkOrderLine(QStringLiteral("Banner")).Get());

    TWorkOrderReportDM dm;
    dm.Initialize(job.Get());
    TQLWorkOrderReportSettings settings;
    settings.ReportTitle = kvWorkOrderTitle(job.Get());
    settings.IncludeProofImages = false;
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("wo.pdf"));
    dm.ExportReport(&settings, file);
    const QString text = Squeezed(PdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("4 Elm Road"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Dayton, OH 45402"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("9 Dock Lane"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bayport"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Bayport,"))) << text.toStdString();
}

} // namespace
