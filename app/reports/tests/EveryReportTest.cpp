// Every report the program offers, run on one shop whose lists and
// documents all hold members, on both engines: the Reports menu's reports
// through their dialogs, each list's reports and mailing labels as the
// list browsers run them, and each document's printouts through their
// dialogs. Each gives its pages as a PDF, and one figure worked out by hand
// from the shop's data is read back from it. The menu's reports and the
// lists' reports and labels are taken from the registries the program
// builds its menus from, so a report added there needs a figure here.
#include "ShopReportsFixture.h"

#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "dmHardNumbers.h"
#include "dmListReports.h"
#include "frLabelDefs.h"
#include "frmDocumentReports.h"
#include "frmFinDoc.h"
#include "kvLists.h"
#include "kvNotesReport.h"
#include "kvReportRegistries.h"
#include "loDateRangePickerFrame.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboFinDocRules.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboNote.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboSalesTax.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"
#include "qlboVendor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A figure of each report the program offers, by the name its menu shows
// (the documents' printouts by their dialogs' names), worked out from the
// shop of ShopReportsFixture.h and the members FillEveryList adds.
const std::map<QString, QString>& Figures()
{
    static const std::map<QString, QString> figures{
        // The Reports menu, every date: Acme's estimate 1002 totals
        // 200.00 - 20.00 + 10.50; the one completed job not archived is
        // 2001; Acme's history is that estimate and jobs 2002 and 2003
        // (190.50 + 324.75 + 80.00); the open jobs total 324.75 + 80.00 +
        // 7.00; Acme's estimates are 32% of its 595.25 (jobs 404.75: 68%);
        // Dana sold jobs 2001, 2004 and 2005 (100.00 + 40.00 + 7.00).
        {QStringLiteral("Open Estimates"), QStringLiteral("$190.50")},
        {QStringLiteral("Transactions By Date"), QStringLiteral("Grand Total: $100.00")},
        {QStringLiteral("Customer History"), QStringLiteral("$595.25")},
        {QStringLiteral("Work In Progress Report"), QStringLiteral("$411.75")},
        {QStringLiteral("Work In Progress Report (Summary)"), QStringLiteral("$411.75")},
        {QStringLiteral("Materials By Vendor"), QStringLiteral("Cast vinyl 4.00 9.00")},
        {QStringLiteral("Estimate to Job Conversion Report"), QStringLiteral("Estimates 32% / Jobs 68%")},
        {QStringLiteral("Sales By Salesperson"), QStringLiteral("$147.00")},
        // The lists' reports.
        {QStringLiteral("Customer Phone List"), QStringLiteral("Acme Ann Lane 555-0202")},
        {QStringLiteral("Vendor Phone List"), QStringLiteral("Signs Supply 555-0303")},
        {QStringLiteral("Customer List Complete"), QStringLiteral("Pat O'Brien")},
        {QStringLiteral("Vendor List Complete"), QStringLiteral("Springfield, IL 62701")},
        {QStringLiteral("Hardware List"), QStringLiteral("Bolt $1.25 $2.50")},
        {QStringLiteral("Edging List"), QStringLiteral("Trim $3.00 $6.00")},
        {QStringLiteral("Vinyl List"), QStringLiteral("Cast vinyl $4.00 $9.00")},
        {QStringLiteral("Letter List"), QStringLiteral("Foam letter $2.25 $4.50")},
        {QStringLiteral("Shirt List"), QStringLiteral("Tee $5.00 $10.00")},
        {QStringLiteral("Sales Tax List"), QStringLiteral("State Tax Sales Tax 7.25%")},
        {QStringLiteral("Terms List"), QStringLiteral("Net 30 days Invoices")},
        {QStringLiteral("Labor Rate List"), QStringLiteral("Design $65.00 Hour")},
        {QStringLiteral("Discount List"), QStringLiteral("Repeat Customer 12.50%")},
        // The lists' mailing labels.
        {QStringLiteral("Customer Mailing Labels"), QStringLiteral("Ann Lane")},
        {QStringLiteral("Vendor Mailing Labels"), QStringLiteral("Springfield, IL 62701")},
        // The documents' printouts: 2 x 150.00 taxed at 7.25% (21.75);
        // the purchase order 4 x 25.00.
        {QStringLiteral("Estimate"), QStringLiteral("$321.75")},
        {QStringLiteral("Invoice"), QStringLiteral("$321.75")},
        {QStringLiteral("Packing Slip"), QStringLiteral("Channel letters")},
        {QStringLiteral("Work Order"), QStringLiteral("Channel letters")},
        {QStringLiteral("Job Manifest"), QStringLiteral("Channel letters")},
        {QStringLiteral("Purchase Order"), QStringLiteral("$100.00")},
        {QStringLiteral("Hard Numbers Report"), QStringLiteral("Material Cost: $40.00")},
        {QStringLiteral("Notes"), QStringLiteral("Wants the letters lit at night")},
    };
    return figures;
}

// What the previews of one run gave, written to PDFs and read back.
struct TPrintedPreviews
{
    struct TPdf
    {
        QString File;
        int Pages = 0;
        QString Text;
    };
    std::vector<TPdf> Pdfs;
    TkvReportTargets Saved = kvReportTargets();
    QString Folder = QuillaryTest::NewTempFolder();

    TPrintedPreviews()
    {
        kvReportTargets().Preview = [this](const TkvReportLayout& aLayout, const QString&) {
            TPdf pdf;
            pdf.File = QDir(Folder).filePath(QStringLiteral("report%1.pdf").arg(Pdfs.size()));
            kvWriteReportPdf(aLayout, pdf.File, TkvPdfInfo{});
            pdf.Pages = PdfInfoField(pdf.File, QStringLiteral("Pages")).toInt();
            pdf.Text = Squeezed(PdfText(pdf.File));
            Pdfs.push_back(std::move(pdf));
        };
        kvReportTargets().Print = [](const TkvReportLayout&) { ADD_FAILURE() << "A preview printed"; };
    }
    ~TPrintedPreviews() { kvReportTargets() = Saved; }
};

// In an open report dialog, as a user would: every date, every entry of a
// pick list, the detailed form where there is one; then Preview and
// Cancel.
void PreviewEverything(TBaseReportForm* aForm)
{
    for (TDateRangePickerFrame* range : aForm->findChildren<TDateRangePickerFrame*>())
        range->SetRange(drAllDates);
    if (auto* all = aForm->findChild<QLabel*>(QStringLiteral("lblSelectAll")))
        emit all->linkActivated(QStringLiteral("#"));
    if (auto* detailed = aForm->findChild<QCheckBox*>(QStringLiteral("cbDetailedReport")))
        detailed->setChecked(true);
    Click(aForm, "PreviewButton");
    if (aForm->isVisible())
        Click(aForm, "CancelButton");
}

// The report dialog the program has just opened modally.
void PreviewTheOpenDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TBaseReportForm*>(widget); form && form->isVisible()) {
            PreviewEverything(form);
            return;
        }
    ADD_FAILURE() << "No report dialog opened";
}

// A document's dialog opened for it, as its editor opens it.
template <class TForm>
void PreviewDialog(TPersistentObject* aDocument)
{
    TForm form;
    QTimer::singleShot(0, [&] { PreviewEverything(&form); });
    form.GoModal(aDocument);
}

template <class T>
TObjectRef<T> Member(const char* aList, const char* aId)
{
    TkvCachedList* list = kvgListRegistry->FindList(QString::fromLatin1(aList));
    EXPECT_NE(list, nullptr) << aList;
    TObjectRef<TQLboListMember> member;
    if (list)
        member = list->RetrieveListMemberByID(QString::fromLatin1(aId));
    EXPECT_TRUE(member) << aId;
    return TObjectRef<T>(dynamic_cast<T*>(member.Get()));
}

class EveryReport : public ShopReports
{
protected:
    void SetUp() override
    {
        ShopReports::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FillEveryList(fBroker.get());
        // The item lists the pricing plug-ins register.
        for (const auto& [name, singular, type] : cItemLists)
            kvgListRegistry->RegisterList(QString::fromLatin1(name), QString::fromLatin1(singular),
                                          QString::fromLatin1(name), type, QString(), {});
        kvgListRegistry->MarkAllListsForRefreshment();
        fSettings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
        fSettings->SetDefaultEstimateTitle(QStringLiteral("Estimate"));
        fSettings->ShopInfo()->SetCompanyName(QStringLiteral("Bright Signs Inc."));
        SetSystemSettings(fSettings.Get());
    }
    void TearDown() override
    {
        SetSystemSettings(nullptr);
        for (const auto& [name, singular, type] : cItemLists)
            if (kvgListRegistry->FindList(QString::fromLatin1(name)))
                kvgListRegistry->UnRegisterList(QString::fromLatin1(name));
        ShopReports::TearDown();
    }

    // Acme's document with one line of 2 x 150.00 taxed at the state's
    // 7.25%, on Net 30 terms.
    template <class TDoc>
    TObjectRef<TDoc> Document(const char* aClass, const char* aNumber)
    {
        auto doc = NewObject<TDoc>(aClass);
        doc->SetTaxExempt(false);
        doc->SetSalesperson(nullptr);
        doc->SetNumber(QString::fromLatin1(aNumber));
        qlApplyCustomer(doc.Get(), Member<TQLboCustomer>("Customers", "C2").Get());
        doc->SetTerms(Member<TQLboTerms>("Terms", "R1").Get());
        doc->SetDescription(QStringLiteral("Storefront letters"));
        auto line = NewObject<TQLboLineItem>("TQLboLineItem");
        line->SetQuantityDiscount(nullptr);
        line->SetSalesTax(Member<TQLboSalesTax>("SalesTaxes", "T1").Get());
        line->SetNonDiscountedEachPrice(150);
        line->SetEach(150);
        line->SetQuantity(2);
        line->SetDescription(QStringLiteral("Channel letters"));
        line->HardNumbers()->SetMaterialCost(Currency::FromUnits(40));
        line->Recalculate();
        doc->LineItem()->AddLineItem(line.Get());
        doc->RecalculateAll();
        return doc;
    }

    // Signs Supply's order of 4 x 25.00.
    TObjectRef<TQLboPurchaseOrder> Order()
    {
        auto order = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
        order->SetNumber(QStringLiteral("5001"));
        order->SetVendor(Member<TQLboVendor>("Vendors", "V1").Get());
        auto line = NewObject<TQLboPOLineItem>("TQLboPOLineItem");
        line->SetQuantity(4);
        line->SetDescription(QStringLiteral("Cast vinyl roll"));
        line->SetEach(Currency::FromUnits(25));
        order->AddLineItem(line.Get());
        order->Recalculate();
        return order;
    }

    static constexpr std::tuple<const char*, const char*, TkvListType> cItemLists[] = {
        {"Hardware", "Hardware", ltPartItem},          {"Edging", "Edging", ltOneDimensionalItem},
        {"Vinyl", "Vinyl", ltTwoDimensionalItem},      {"Letters", "Letter", ltThreeDimensionalItem},
        {"Shirts", "Shirt", ltGarment},
    };
    TObjectRef<TQLboSystemSettings> fSettings;
};

TEST_P(EveryReport, GivesItsPagesWithAFigureOfTheShop)
{
    std::vector<std::pair<QString, std::function<void()>>> runs;
    // The Reports menu: every report a manager sees there, opened as the
    // menu opens it.
    for (const QString& caption : ReportRegistry->MenuCaptions(plAdmin))
        runs.emplace_back(caption, [caption] {
            QTimer::singleShot(0, PreviewTheOpenDialog);
            ReportRegistry->ShowReport(caption, nullptr);
        });
    // Each list's browser: the list reports of its type and, for lists with
    // addresses, the mailing labels, on a sheet of three columns.
    std::set<qint32> listReportsRun;
    const TLabelDef sheet = TLabelDef::FromRow(kvLabelStockRows().at(1));
    for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
        TkvCachedList* list = kvgListRegistry->Lists(i);
        for (const QString& entry : ListReportRegistry->EntriesForList(list->ListType(), list->DisplayNameSingular())) {
            const qint32 id = entry.section(QLatin1Char('='), -1).toInt();
            listReportsRun.insert(id);
            runs.emplace_back(entry.section(QLatin1Char('='), 0, -2),
                              [id, list] { ListReportsDataModule->ShowReportForId(id, list, false); });
        }
        if (TkvCachedList::HasMailingLabels(list->ListType()))
            runs.emplace_back(list->DisplayNameSingular() + QStringLiteral(" Mailing Labels"),
                              [sheet, list] { ListReportsDataModule->ShowMailingLabels(sheet, list, false); });
    }
    for (qint32 i = 0; i < ListReportRegistry->ListReportCount(); ++i) {
        const TkvListReportDef* def = ListReportRegistry->GetListReports(i);
        EXPECT_TRUE(listReportsRun.count(def->UniqueID))
            << def->ReportName.toStdString() << " (list type " << def->ListType << ") has no list to run on";
    }
    // The documents' printouts, each from its dialog.
    auto estimate = Document<TQLboEstimate>("TQLboEstimate", "1010");
    auto job = Document<TQLboJob>("TQLboJob", "2010");
    auto order = Order();
    runs.emplace_back(QStringLiteral("Estimate"), [&] { PreviewDialog<TEstimateReportForm>(estimate.Get()); });
    runs.emplace_back(QStringLiteral("Invoice"), [&] { PreviewDialog<TInvoiceReportForm>(job.Get()); });
    runs.emplace_back(QStringLiteral("Packing Slip"), [&] { PreviewDialog<TPackingSlipReportForm>(job.Get()); });
    runs.emplace_back(QStringLiteral("Work Order"), [&] { PreviewDialog<TWorkOrderReportForm>(job.Get()); });
    runs.emplace_back(QStringLiteral("Job Manifest"), [&] { PreviewDialog<TJobManifestReportForm>(job.Get()); });
    runs.emplace_back(QStringLiteral("Purchase Order"),
                      [&] { PreviewDialog<TPurchaseOrderReportForm>(order.Get()); });
    // The editors' hard numbers and the contacts' notes.
    runs.emplace_back(QStringLiteral("Hard Numbers Report"), [&] {
        THardNumbersReportDM dm;
        TQLHardNumbersReportSettings settings;
        settings.ReportTitle = QStringLiteral("Hard Numbers Report: Estimate #1010 - Acme");
        settings.HardNumbers = estimate->LineItem()->HardNumbers();
        dm.ShowReport(&settings);
    });
    runs.emplace_back(QStringLiteral("Notes"), [&] {
        auto note = NewObject<TQLboNote>("TQLboNote");
        note->SetNote(QStringLiteral("Wants the letters lit at night"));
        kvPreviewNotesReport(QStringLiteral("Acme"), {note.Get()});
    });

    std::set<QString> run;
    for (const auto& [name, go] : runs) {
        SCOPED_TRACE(name.toStdString());
        run.insert(name);
        TPrintedPreviews previews;
        try {
            go();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_EQ(previews.Pdfs.size(), 1u);
        const TPrintedPreviews::TPdf& pdf = previews.Pdfs.front();
        EXPECT_GE(pdf.Pages, 1);
        const auto figure = Figures().find(name);
        if (figure == Figures().end()) {
            ADD_FAILURE() << "The program offers " << name.toStdString() << "; the table has no figure of it";
            continue;
        }
        EXPECT_TRUE(pdf.Text.contains(figure->second)) << figure->second.toStdString() << "\n"
                                                       << pdf.Text.toStdString();
    }
    for (const auto& [name, figure] : Figures())
        EXPECT_TRUE(run.count(name)) << name.toStdString() << " has a figure but was not offered";
}

INSTANTIATE_BOTH_ENGINES(EveryReport);

} // namespace
