// The management reports of the gallery: each options dialog, the label
// stock selector, and the first page of each report, list report and sheet
// of mailing labels, printed from a small shop of their own (a scratch
// database beside the sample, so the other windows keep their data).
#include "GalleryWindows.h"

#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "SqliteBroker.h"
#include "dmDocumentListReports.h"
#include "dmListReports.h"
#include "dmPartyReports.h"
#include "frLabelSelector.h"
#include "frmDocumentListReports.h"
#include "frmPartyReports.h"
#include "kvCurrency.h"
#include "kvLists.h"
#include "kvReportEngine.h"
#include "kvReportPreview.h"
#include "kvReportRegistries.h"

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QImage PaperPage(const TkvReportLayout& aLayout)
{
    const double scale = 100 / 25.4;
    QImage image(qRound(aLayout.PageSizeMM().width() * scale), qRound(aLayout.PageSizeMM().height() * scale),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    if (aLayout.PageCount() > 0)
        kvPaintReportPage(painter, aLayout, 0);
    return image;
}

// Writes one row with its values bound.
void Row(TBroker& aBroker, const QString& aTable, const QList<QPair<QString, QVariant>>& aValues)
{
    QStringList columns{QStringLiteral("UpdateCount")};
    QStringList marks{QStringLiteral("1")};
    QVariantList values;
    for (const auto& [column, value] : aValues) {
        columns << aBroker.Identifier(column);
        marks << QStringLiteral("?");
        if (value.typeId() == QMetaType::QDateTime)
            values << aBroker.BindDateTime(value.toDateTime());
        else if (value.typeId() == QMetaType::Bool)
            values << aBroker.BindBoolean(value.toBool());
        else if (value.metaType() == QMetaType::fromType<Currency>())
            values << aBroker.BindCurrency(value.value<Currency>().Raw());
        else
            values << value;
    }
    aBroker.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(aTable, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values);
}

QVariant Money(const char* aText)
{
    return QVariant::fromValue(Currency::Parse(QString::fromLatin1(aText)));
}

void SeedShop(TBroker& aBroker)
{
    const QString customer = QStringLiteral("TQLboCustomer");
    struct
    {
        const char* Id;
        const char* Name;
        const char* Contact;
        const char* Street;
        const char* City;
        const char* State;
        const char* Zip;
    } customers[] = {
        {"C1", "Bright Bakery", "Ann Lane", "12 Main Street", "Springfield", "IL", "62701"},
        {"C2", "O'Brien & Sons Hardware", "Pat O'Brien", "400 Oak Avenue", "Peoria", "IL", "61602"},
        {"C3", "Riverside Dental", "Dr. Kim Vo", "7 River Road", "Decatur", "IL", "62521"},
        {"C4", "Tri-County Realty", "Sam Ortiz", "88 Lake Drive, Suite 4", "Normal", "IL", "61761"},
    };
    for (const auto& c : customers)
        Row(aBroker, QStringLiteral("Customers"),
            {{QStringLiteral("Class"), customer}, {QStringLiteral("Id"), QString::fromLatin1(c.Id)},
             {QStringLiteral("ListID"), QStringLiteral("Customers")}, {QStringLiteral("Active"), true},
             {QStringLiteral("UniqueListName"), QString::fromLatin1(c.Name)},
             {QStringLiteral("CompanyName"), QString::fromLatin1(c.Name)},
             {QStringLiteral("ContactName"), QString::fromLatin1(c.Contact)},
             {QStringLiteral("Phone1"), QStringLiteral("(217) 555-010%1").arg(QLatin1Char(c.Id[1]))},
             {QStringLiteral("BAddress1"), QString::fromLatin1(c.Street)},
             {QStringLiteral("BCity"), QString::fromLatin1(c.City)}, {QStringLiteral("BState"), QString::fromLatin1(c.State)},
             {QStringLiteral("BZip"), QString::fromLatin1(c.Zip)}});
    for (const auto& [id, name] : {std::pair{"S1", "Dana Reyes"}, std::pair{"S2", "Lee Chen"}})
        Row(aBroker, QStringLiteral("Salespeople"),
            {{QStringLiteral("Class"), QStringLiteral("TQLboSalesperson")}, {QStringLiteral("Id"), QString::fromLatin1(id)},
             {QStringLiteral("UniqueListName"), QString::fromLatin1(name)}, {QStringLiteral("Active"), true}});
    for (const auto& [id, name] : {std::pair{"qSystem - CompletedFlag", "Completed"}, std::pair{"F1", "In Production"}})
        Row(aBroker, QStringLiteral("JobStatusFlags"),
            {{QStringLiteral("Class"), QStringLiteral("TQLboJobStatusFlag")}, {QStringLiteral("Id"), QString::fromLatin1(id)},
             {QStringLiteral("UniqueListName"), QString::fromLatin1(name)}, {QStringLiteral("Active"), true}});
    struct
    {
        const char* Id;
        const char* Class;
        int Day;
        const char* Customer;
        const char* Salesperson;
        const char* Status;
        const char* Description;
        const char* Total;
    } docs[] = {
        {"E1", "TQLboEstimate", 2, "C1", "S1", nullptr, "Storefront channel letters", "4850"},
        {"E2", "TQLboEstimate", 5, "C3", "S2", nullptr, "Lobby directory and door vinyl", "1275.50"},
        {"E3", "TQLboEstimate", 9, "C4", "S1", nullptr, "Twenty yard signs", "640"},
        {"J1", "TQLboJob", 3, "C2", "S1", "F1", "Truck lettering, both doors", "980"},
        {"J2", "TQLboJob", 7, "C1", "S2", "qSystem - CompletedFlag", "Window hours decal", "145"},
        {"J3", "TQLboJob", 11, "C4", "S2", "F1", "Open house banners", "312.75"},
    };
    int number = 1040;
    for (const auto& d : docs) {
        QList<QPair<QString, QVariant>> v{
            {QStringLiteral("Class"), QString::fromLatin1(d.Class)}, {QStringLiteral("Id"), QString::fromLatin1(d.Id)},
            {QStringLiteral("Number"), QString::number(++number)},
            {QStringLiteral("Date"), QDateTime(QDate(2026, 11, d.Day), QTime(10, 0))},
            {QStringLiteral("Description"), QString::fromLatin1(d.Description)}, {QStringLiteral("Archived"), false},
            {QStringLiteral("Subtotal"), Money(d.Total)}, {QStringLiteral("DiscountAmt"), Money("0")},
            {QStringLiteral("SalesTaxAmount"), Money("0")}, {QStringLiteral("Total"), Money(d.Total)},
            {QStringLiteral("CustomerClass"), customer}, {QStringLiteral("CustomerId"), QString::fromLatin1(d.Customer)},
            {QStringLiteral("SalespersonClass"), QStringLiteral("TQLboSalesperson")},
            {QStringLiteral("SalespersonId"), QString::fromLatin1(d.Salesperson)}};
        if (d.Status)
            v << QPair<QString, QVariant>(QStringLiteral("StatusId"), QString::fromLatin1(d.Status));
        Row(aBroker, QStringLiteral("FinDocs"), v);
        if (QLatin1String(d.Class) == QLatin1String("TQLboJob"))
            Row(aBroker, QStringLiteral("Jobs"),
                {{QStringLiteral("Class"), QString::fromLatin1(d.Class)}, {QStringLiteral("Id"), QString::fromLatin1(d.Id)},
                 {QStringLiteral("DueDate"), QDateTime(QDate(2026, 12, d.Day + 5), QTime())}});
    }
    Row(aBroker, QStringLiteral("Vendors"),
        {{QStringLiteral("Class"), QStringLiteral("TQLboVendor")}, {QStringLiteral("Id"), QStringLiteral("V1")},
         {QStringLiteral("UniqueListName"), QStringLiteral("Vinyl Depot")}, {QStringLiteral("Phone1"), QStringLiteral("(330) 555-0199")},
         {QStringLiteral("BAddress1"), QStringLiteral("9 Mill Lane")}, {QStringLiteral("BCity"), QStringLiteral("Akron")},
         {QStringLiteral("BState"), QStringLiteral("OH")}, {QStringLiteral("BZip"), QStringLiteral("44308")}});
    for (const auto& [table, cls, id, list, name, cost, total] :
         {std::tuple{"TwoDimensionalItems", "TQLboTwoDimensionalItem", "I1", "Vinyl", "Cast vinyl, white", "2.10", "6.30"},
          std::tuple{"TwoDimensionalItems", "TQLboTwoDimensionalItem", "I2", "Vinyl", "Reflective vinyl", "5.40", "14.00"},
          std::tuple{"PartItems", "TQLboPartItem", "I3", "Hardware", "Stand-off, 3/4 in", "1.15", "3.50"}})
        Row(aBroker, QString::fromLatin1(table),
            {{QStringLiteral("Class"), QString::fromLatin1(cls)}, {QStringLiteral("Id"), QString::fromLatin1(id)},
             {QStringLiteral("ListID"), QString::fromLatin1(list)}, {QStringLiteral("UniqueListName"), QString::fromLatin1(name)},
             {QStringLiteral("Cost"), Money(cost)}, {QStringLiteral("Total"), Money(total)},
             {QStringLiteral("VendorClass"), QStringLiteral("TQLboVendor")}, {QStringLiteral("VendorId"), QStringLiteral("V1")}});
}

} // namespace

void TGalleryWindows::GeneralReportWindows()
{
    {
        TOpenEstimatesReportForm form;
        Save(QStringLiteral("report-open-estimates"), &form);
    }
    {
        TTransactionsByDateReportForm form;
        Save(QStringLiteral("report-transactions-by-date"), &form);
    }
    {
        TWIPReportForm form;
        Save(QStringLiteral("report-work-in-progress"), &form);
        TWIPSummaryReportForm summary;
        Save(QStringLiteral("report-work-in-progress-summary"), &summary);
    }
    {
        TCustomerHistoryReportForm form;
        Save(QStringLiteral("report-customer-history"), &form);
        TConversionReportForm conversion;
        Save(QStringLiteral("report-conversion"), &conversion);
        TSalesBySalespersonReportForm sales;
        Save(QStringLiteral("report-sales-by-salesperson"), &sales);
        TMaterialsByVendorReportForm materials;
        Save(QStringLiteral("report-materials-by-vendor"), &materials);
    }
    {
        TLabelSelectorForm selector;
        Save(QStringLiteral("report-select-label-type"), &selector);
    }

    // The printouts, from a shop of their own.
    QTemporaryDir folder;
    TBroker* sample = TBroker::Default();
    TSqliteBroker shop(folder.filePath(QStringLiteral("shop.db")), TPersistentModel::Live());
    shop.Connect();
    TDatabaseBuilder(&shop, TPersistentModel::Live()).Build();
    SeedShop(shop);
    TBroker::SetDefault(&shop);
    const QDateTime start(QDate(2026, 11, 1), QTime(0, 0));
    const QDateTime end(QDate(2026, 11, 30), QTime(23, 59));
    {
        TOpenEstimatesReportDM dm;
        TQLOpenEstimatesReportSettings s;
        s.ReportTitle = QStringLiteral("Open Estimates Report");
        s.SortedBy = QStringLiteral("Date");
        SavePage(QStringLiteral("printout-open-estimates"), PaperPage(dm.LayoutReport(&s)));
    }
    {
        TTransactionsByDateReportDM dm;
        TQLTransactionsByDateReportSettings s;
        s.ReportTitle = QStringLiteral("Transactions By Date Report");
        s.SortedBy = QStringLiteral("Date");
        s.StartDate = start;
        s.EndDate = end;
        SavePage(QStringLiteral("printout-transactions-by-date"), PaperPage(dm.LayoutReport(&s)));
        // The preview window on the report's first page.
        TkvReportPreviewForm preview(dm.LayoutReport(&s), s.ReportTitle);
        preview.resize(1000, 760);
        preview.FitToWidth();
        Save(QStringLiteral("report-preview"), &preview);
    }
    {
        TQLWipReportSettings s;
        s.ReportTitle = QStringLiteral("Work In Progress Report");
        s.SortedBy = QStringLiteral("DueDate");
        TWIPReportDM dm;
        SavePage(QStringLiteral("printout-work-in-progress"), PaperPage(dm.LayoutReport(&s)));
        TWIPSummaryReportDM summary;
        SavePage(QStringLiteral("printout-work-in-progress-summary"), PaperPage(summary.LayoutReport(&s)));
    }
    {
        TCustomerHistoryReportDM dm;
        TQLCustomerHistoryReportSettings s;
        s.UniqueListName = QStringLiteral("Bright Bakery");
        s.ReportTitle = s.UniqueListName + QStringLiteral("  Report");
        s.StartDate = start;
        s.EndDate = end;
        SavePage(QStringLiteral("printout-customer-history"), PaperPage(dm.LayoutReport(&s)));
    }
    {
        TConversionReportDM dm;
        TQLConversionReportSettings s;
        s.ReportTitle = QStringLiteral("Conversion Report");
        s.Customer = cAllCustomers;
        s.SortedBy = QStringLiteral("Customer");
        s.StartDate = start;
        s.EndDate = end;
        SavePage(QStringLiteral("printout-conversion"), PaperPage(dm.LayoutReport(&s)));
    }
    {
        TSalesBySalespersonReportDM dm;
        TQLSalesBySalespersonReportSettings s;
        s.ReportTitle = QStringLiteral("Sales By Salesperson");
        s.SalespersonName = cAllSalespeople;
        s.Status = cAllStatuses;
        s.IncludeEstimates = true;
        s.DetailedReport = true;
        s.StartDate = start;
        s.EndDate = end;
        SavePage(QStringLiteral("printout-sales-by-salesperson"), PaperPage(dm.LayoutReport(&s)));
    }
    {
        TMaterialsByVendorReportDM dm;
        TQLMaterialsByVendorSettings s;
        s.VendorsToPrint = {QStringLiteral("Vinyl Depot")};
        SavePage(QStringLiteral("printout-materials-by-vendor"), PaperPage(dm.LayoutReport(&s)));
    }
    if (TkvCachedList* customers = kvgListRegistry->FindList(QStringLiteral("Customers"))) {
        TkvListReportDef phone;
        phone.ReportName = QStringLiteral("%s Phone List");
        TListReportPrintJob phoneList(phone, TkvListTemplate::ContactPhoneList, true, customers);
        SavePage(QStringLiteral("printout-customer-phone-list"), PaperPage(phoneList.Layout()));
        TkvListReportDef complete;
        complete.ReportName = QStringLiteral("%s List Complete");
        TListReportPrintJob completeList(complete, TkvListTemplate::ContactCompleteList, true, customers);
        SavePage(QStringLiteral("printout-customer-list-complete"), PaperPage(completeList.Layout()));
        TListReportPrintJob labels(TLabelDef::FromRow(kvLabelStockRows().first()), true, customers);
        SavePage(QStringLiteral("printout-mailing-labels"), PaperPage(labels.Layout()));
    }
    TBroker::SetDefault(sample);
    shop.Disconnect();
}
