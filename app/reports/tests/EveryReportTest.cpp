// Every report the program offers, run on one shop whose lists and
// documents all hold members, on both engines: the Reports menu's reports
// through their dialogs, each list's reports and mailing labels as the
// list browsers run them, and each document's printouts through their
// dialogs. Each gives its pages as a PDF, and one figure worked out by hand
// from the shop's data is read back from it. The menu's reports and the
// lists' reports and labels are taken from the registries the program
// builds its menus from, so a report added there needs a figure here.
// Then the same shop with amounts in the tens of millions, in three
// locales, on Letter and on A4: every amount, date, number and percentage
// stands whole on one line of its field, every text inside the paper's
// body, and no text is drawn over another or against it. Every text of
// every report, each time, measures and paints as the text document a
// text once had of its own, so that its bands and pages stand where they
// stood.
#include "ShopReportsFixture.h"

#include "Broker.h"
#include "ReportTextReference.h"
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "dmHardNumbers.h"
#include "dmListReports.h"
#include "frLabelDefs.h"
#include "frmDocumentReports.h"
#include "frmFinDoc.h"
#include "kvLists.h"
#include "kvNotesReport.h"
#include "kvReportRegistries.h"
#include "kvUtils.h"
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
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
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

// What the previews of one run gave: their layouts, written to PDFs.
struct TPrintedPreviews
{
    struct TPdf
    {
        TkvReportLayout Layout;
        QString File;
    };
    std::vector<TPdf> Pdfs;
    TkvReportTargets Saved = kvReportTargets();
    QString Folder = QuillaryTest::NewTempFolder();

    TPrintedPreviews()
    {
        kvReportTargets().Preview = [this](const TkvReportLayout& aLayout, const QString&) {
            TPdf pdf{aLayout, QDir(Folder).filePath(QStringLiteral("report%1.pdf").arg(Pdfs.size()))};
            kvWriteReportPdf(aLayout, pdf.File, TkvPdfInfo{});
            Pdfs.push_back(std::move(pdf));
        };
        kvReportTargets().Print = [](const TkvReportLayout&) { ADD_FAILURE() << "A preview printed"; };
    }
    ~TPrintedPreviews() { kvReportTargets() = Saved; }
};

// Every report the program offers, by the name its menu shows, and how the
// program runs it.
using TReportRuns = std::vector<std::pair<QString, std::function<void()>>>;

// Runs each report once, as the program does, and gives what it previewed.
// A run that raises or does not preview once is a test failure.
void RunEach(const TReportRuns& aRuns,
             const std::function<void(const QString& aName, const TPrintedPreviews::TPdf& aPdf)>& aCheck)
{
    for (const auto& [name, go] : aRuns) {
        SCOPED_TRACE(name.toStdString());
        TPrintedPreviews previews;
        try {
            go();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_EQ(previews.Pdfs.size(), 1u);
        aCheck(name, previews.Pdfs.front());
    }
}

// Each text of every page (ReportTextReference.h).
void ExpectTextsLaidOutAsTheirDocuments(const TkvReportLayout& aLayout)
{
    for (const TkvReportPage& page : aLayout.Pages())
        for (const TkvPlacedBand& placed : page.Bands)
            for (const TkvReportElement& e : placed.Band->Elements)
                ExpectLaidOutAsItsDocument(e);
}

// A text as pdftotext reads it back: blanks of every width one blank.
QString Readable(QString aText)
{
    for (const QChar blank : {QChar(0x00A0), QChar(0x202F), QChar(0x2009)})
        aText.replace(blank, QLatin1Char(' '));
    return aText.simplified();
}

// Each value of the report (an amount, a date, a number, a percentage)
// stands on one line inside its field, in the layout and in the PDF; every
// field and every line of text stands inside the paper's body, and no two
// lines of text on a page overlap or stand so close side by side that they
// read as one (a caption against its value). No words print the shop's
// long values aValueTexts: a field that prints a value says so. aShown
// counts the values that print one of them.
void ExpectValuesWholeAndApart(const TPrintedPreviews::TPdf& aPdf, const QStringList& aValueTexts, int& aShown)
{
    const TkvReportLayout& layout = aPdf.Layout;
    const QStringList pages = PdfPages(aPdf.File);
    ASSERT_EQ(pages.size(), layout.PageCount());
    const QRectF body = QRectF(QPointF(0, 0), layout.PageSizeMM()).marginsRemoved(layout.Margins);
    // Qt may set a small right-aligned line one pixel (of the 96 a layout
    // inch has) to the right.
    const double pixel = 25.4 / 96;
    for (int page = 0; page < layout.PageCount(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::vector<TkvPlacedTextLine> lines = kvPageTextLines(layout, page);
        for (const TkvPlacedTextLine& line : lines)
            EXPECT_TRUE(body.adjusted(-0.05, -0.05, pixel + 0.01, 0.05).contains(line.Rect))
                << '"' << line.Text.toStdString() << "\" stands outside the paper's body";
        ExpectTextLinesApart(layout, page, 1.0);
        QStringList pdfLines;
        for (const QString& line : pages[page].split(QLatin1Char('\n')))
            pdfLines << Readable(line);
        for (const TkvPlacedBand& placed : layout.Page(page).Bands)
            for (const TkvReportElement& e : placed.Band->Elements) {
                EXPECT_TRUE(e.Rect.left() > -0.01 && layout.Margins.left() + e.Rect.right() < body.right() + 0.01)
                    << "The field of \"" << e.Text.toStdString() << "\" reaches outside the paper's body";
                // The elements whose tops stand on this page.
                if (e.Kind != TkvReportElement::PlainText || e.Text.isEmpty() || e.Rect.top() < placed.ClipTop - 0.01
                    || e.Rect.top() >= placed.ClipBottom)
                    continue;
                if (!e.IsValue()) {
                    for (const QString& value : aValueTexts)
                        EXPECT_FALSE(e.Text.contains(value)) << "words print the value " << value.toStdString() << ": "
                                                             << e.Text.toStdString();
                    continue;
                }
                const QString text = e.Text.trimmed();
                aShown += std::any_of(aValueTexts.begin(), aValueTexts.end(),
                                      [&](const QString& aValue) { return text.contains(aValue); });
                const Qt::Alignment horizontal = e.Alignment & Qt::AlignHorizontal_Mask;
                const double left = layout.Margins.left() + e.Rect.left();
                const double right = left + e.Rect.width();
                const double anchor = horizontal & Qt::AlignRight ? right
                                    : horizontal & Qt::AlignHCenter ? (left + right) / 2
                                                                    : left;
                const double top = placed.Top - placed.ClipTop + e.Rect.top();
                const auto line = std::find_if(lines.begin(), lines.end(), [&](const TkvPlacedTextLine& l) {
                    return l.Text == text && std::abs(l.Anchor - anchor) < 0.01 && l.Rect.top() > top - 0.01
                        && l.Rect.top() < top + std::max(e.Rect.height(), 1.0);
                });
                EXPECT_EQ(e.LineBottoms().size(), 1u) << text.toStdString();
                if (line == lines.end()) {
                    ADD_FAILURE() << '"' << text.toStdString() << "\" is not one line of its field";
                    continue;
                }
                EXPECT_TRUE(line->Rect.left() > left - 0.05 && line->Rect.right() < right + pixel + 0.01)
                    << '"' << text.toStdString() << "\" stands outside its field";
                const QString readable = Readable(text);
                EXPECT_TRUE(std::any_of(pdfLines.begin(), pdfLines.end(),
                                        [&](const QString& l) { return l.contains(readable); }))
                    << '"' << readable.toStdString() << "\" is not one line of the PDF:\n"
                    << pages[page].toStdString();
            }
    }
}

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

    // Acme's document with one line of 2 x 150.00 (or aEach) taxed at the
    // state's 7.25%, on Net 30 terms; the line's material cost 40.00 (or
    // aEach).
    template <class TDoc>
    TObjectRef<TDoc> Document(const char* aClass, const char* aNumber, std::optional<Currency> aEach = {})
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
        const double each = aEach ? aEach->ToDouble() : 150;
        line->SetNonDiscountedEachPrice(each);
        line->SetEach(each);
        line->SetQuantity(2);
        line->SetDescription(QStringLiteral("Channel letters"));
        line->HardNumbers()->SetMaterialCost(aEach.value_or(Currency::FromUnits(40)));
        line->Recalculate();
        doc->LineItem()->AddLineItem(line.Get());
        doc->RecalculateAll();
        return doc;
    }

    // Signs Supply's order of 4 x 25.00 (or aEach).
    TObjectRef<TQLboPurchaseOrder> Order(Currency aEach = Currency::FromUnits(25))
    {
        auto order = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
        order->SetNumber(QStringLiteral("5001"));
        order->SetVendor(Member<TQLboVendor>("Vendors", "V1").Get());
        auto line = NewObject<TQLboPOLineItem>("TQLboPOLineItem");
        line->SetQuantity(4);
        line->SetDescription(QStringLiteral("Cast vinyl roll"));
        line->SetEach(aEach);
        order->AddLineItem(line.Get());
        order->Recalculate();
        return order;
    }

    // Every report the program offers: the Reports menu's, each list's
    // reports and mailing labels, the documents' printouts from their
    // dialogs on these documents, the hard numbers and the notes. The list
    // reports' ids go into aListReportsRun.
    TReportRuns Runs(TQLboEstimate* aEstimate, TQLboJob* aJob, TQLboPurchaseOrder* aOrder,
                     std::set<qint32>* aListReportsRun = nullptr)
    {
        TReportRuns runs;
        // The Reports menu: every report a manager sees there, opened as the
        // menu opens it.
        for (const QString& caption : ReportRegistry->MenuCaptions(plAdmin))
            runs.emplace_back(caption, [caption] {
                QTimer::singleShot(0, PreviewTheOpenDialog);
                ReportRegistry->ShowReport(caption, nullptr);
            });
        // Each list's browser: the list reports of its type and, for lists
        // with addresses, the mailing labels, on a sheet of three columns.
        const TLabelDef sheet = TLabelDef::FromRow(kvLabelStockRows().at(1));
        for (qint32 i = 0; i < kvgListRegistry->ListCount(); ++i) {
            TkvCachedList* list = kvgListRegistry->Lists(i);
            for (const QString& entry :
                 ListReportRegistry->EntriesForList(list->ListType(), list->DisplayNameSingular())) {
                const qint32 id = entry.section(QLatin1Char('='), -1).toInt();
                if (aListReportsRun)
                    aListReportsRun->insert(id);
                runs.emplace_back(entry.section(QLatin1Char('='), 0, -2),
                                  [id, list] { ListReportsDataModule->ShowReportForId(id, list, false); });
            }
            if (TkvCachedList::HasMailingLabels(list->ListType()))
                runs.emplace_back(list->DisplayNameSingular() + QStringLiteral(" Mailing Labels"),
                                  [sheet, list] { ListReportsDataModule->ShowMailingLabels(sheet, list, false); });
        }
        // The documents' printouts, each from its dialog.
        runs.emplace_back(QStringLiteral("Estimate"), [=] { PreviewDialog<TEstimateReportForm>(aEstimate); });
        runs.emplace_back(QStringLiteral("Invoice"), [=] { PreviewDialog<TInvoiceReportForm>(aJob); });
        runs.emplace_back(QStringLiteral("Packing Slip"), [=] { PreviewDialog<TPackingSlipReportForm>(aJob); });
        runs.emplace_back(QStringLiteral("Work Order"), [=] { PreviewDialog<TWorkOrderReportForm>(aJob); });
        runs.emplace_back(QStringLiteral("Job Manifest"), [=] { PreviewDialog<TJobManifestReportForm>(aJob); });
        runs.emplace_back(QStringLiteral("Purchase Order"), [=] { PreviewDialog<TPurchaseOrderReportForm>(aOrder); });
        // The editors' hard numbers and the contacts' notes.
        runs.emplace_back(QStringLiteral("Hard Numbers Report"), [=] {
            THardNumbersReportDM dm;
            TQLHardNumbersReportSettings settings;
            settings.ReportTitle = QStringLiteral("Hard Numbers Report: Estimate #1010 - Acme");
            settings.HardNumbers = aEstimate->LineItem()->HardNumbers();
            dm.ShowReport(&settings);
        });
        runs.emplace_back(QStringLiteral("Notes"), [] {
            auto note = NewObject<TQLboNote>("TQLboNote");
            note->SetNote(QStringLiteral("Wants the letters lit at night"));
            kvPreviewNotesReport(QStringLiteral("Acme"), {note.Get()});
        });
        return runs;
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
    std::set<qint32> listReportsRun;
    auto estimate = Document<TQLboEstimate>("TQLboEstimate", "1010");
    auto job = Document<TQLboJob>("TQLboJob", "2010");
    auto order = Order();
    const TReportRuns runs = Runs(estimate.Get(), job.Get(), order.Get(), &listReportsRun);
    for (qint32 i = 0; i < ListReportRegistry->ListReportCount(); ++i) {
        const TkvListReportDef* def = ListReportRegistry->GetListReports(i);
        EXPECT_TRUE(listReportsRun.count(def->UniqueID))
            << def->ReportName.toStdString() << " (list type " << def->ListType << ") has no list to run on";
    }

    std::set<QString> run;
    RunEach(runs, [&](const QString& aName, const TPrintedPreviews::TPdf& aPdf) {
        run.insert(aName);
        ExpectTextsLaidOutAsTheirDocuments(aPdf.Layout);
        EXPECT_GE(PdfInfoField(aPdf.File, QStringLiteral("Pages")).toInt(), 1);
        const auto figure = Figures().find(aName);
        if (figure == Figures().end()) {
            ADD_FAILURE() << "The program offers " << aName.toStdString() << "; the table has no figure of it";
            return;
        }
        const QString text = Squeezed(PdfText(aPdf.File));
        EXPECT_TRUE(text.contains(figure->second)) << figure->second.toStdString() << "\n" << text.toStdString();
    });
    for (const auto& [name, figure] : Figures())
        EXPECT_TRUE(run.count(name)) << name.toStdString() << " has a figure but was not offered";
}

// The reports that print none of the shop's amounts, dates or percentages.
const QStringList cWithoutTheShopsValues{
    QStringLiteral("Customer Phone List"),     QStringLiteral("Vendor Phone List"),
    QStringLiteral("Customer List Complete"),  QStringLiteral("Vendor List Complete"),
    QStringLiteral("Customer Mailing Labels"), QStringLiteral("Vendor Mailing Labels"),
    QStringLiteral("Terms List"),              QStringLiteral("Packing Slip"),
    QStringLiteral("Work Order"),              QStringLiteral("Job Manifest"),
    QStringLiteral("Notes"),
};

// Amounts of 12,345,678.90 and the sums of them, a percentage of
// 12345678.90, dates of 28 December 2025: in Swiss Italian (apostrophes and
// "CHF"), German (a no-break space before the euro) and American English,
// on Letter and on A4 paper.
TEST_P(EveryReport, PrintsEveryValueWholeOnOneLineAndNoTextOverAnother)
{
    const Currency amount = Currency::Parse(QStringLiteral("12345678.90"));
    const QDateTime date(QDate(2025, 12, 28), QTime(12, 0));
    TBroker* b = fBroker.get();
    const QVariant money = b->BindCurrency(amount.Raw());
    b->Execute(QStringLiteral("UPDATE FinDocs SET Subtotal = ?, DiscountAmt = ?, SalesTaxAmount = ?, Total = ?, %1 = ?")
                   .arg(b->Identifier(QStringLiteral("Date"))),
               {money, b->BindCurrency(0), b->BindCurrency(0), money, b->BindDateTime(date)});
    b->Execute(QStringLiteral("UPDATE Jobs SET DueDate = ?"), {b->BindDateTime(date)});
    for (const char* table :
         {"PartItems", "OneDimensionalItems", "TwoDimensionalItems", "ThreeDimensionalItems", "Garment"})
        b->Execute(QStringLiteral("UPDATE %1 SET Cost = ?, Total = ?").arg(QString::fromLatin1(table)), {money, money});
    b->Execute(QStringLiteral("UPDATE LaborRates SET BaseRate = ?"), {money});
    // The documents' tax stays the state's 7.25%.
    b->Execute(QStringLiteral("UPDATE SalesTaxes SET Percentage = ? WHERE Id = ?"), {12345678.9, QStringLiteral("T2")});
    b->Execute(QStringLiteral("UPDATE Discounts SET Percentage = ?"), {12345678.9});
    kvgListRegistry->MarkAllListsForRefreshment();

    auto estimate = Document<TQLboEstimate>("TQLboEstimate", "1010", amount);
    auto job = Document<TQLboJob>("TQLboJob", "2010", amount);
    auto order = Order(amount);
    const TReportRuns runs = Runs(estimate.Get(), job.Get(), order.Get());

    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    // The shop's setting of the paper its reports are printed on.
    TScopedMemorySettings settings;
    for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A4}) {
        settings->AddSetting(QStringLiteral("ReportPaperSize"), QPageSize::key(paper));
        SCOPED_TRACE(QPageSize::name(paper).toStdString());
        for (const char* name : {"it_CH", "de_DE", "en_US"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            SCOPED_TRACE(name);
            // The shop's values as fields print them: the amount's grouped
            // digits (in amounts and unit prices alike), the date, and the
            // percentage's digits, never grouped.
            const QStringList values{QLocale().toString(amount.ToDouble(), 'f', 2), kvFormatDate(date.date()),
                                     QStringLiteral("12345678")};
            RunEach(runs, [&](const QString& aName, const TPrintedPreviews::TPdf& aPdf) {
                // Mailing labels are on their stock's own sheet.
                if (!aName.endsWith(QStringLiteral("Mailing Labels"))) {
                    EXPECT_EQ(aPdf.Layout.PageSize.id(), paper);
                }
                int shown = 0;
                ExpectValuesWholeAndApart(aPdf, values, shown);
                ExpectTextsLaidOutAsTheirDocuments(aPdf.Layout);
                EXPECT_EQ(shown > 0, !cWithoutTheShopsValues.contains(aName)) << shown << " of the shop's values";
            });
        }
    }
}

INSTANTIATE_BOTH_ENGINES(EveryReport);

} // namespace
