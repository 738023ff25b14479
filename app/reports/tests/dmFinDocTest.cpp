// The estimate, invoice and packing-slip printouts read back from their
// PDFs: the title line, prices and totals from the money type, the rows
// that appear only above their thresholds, lines that do not print
// dropping out of the totals, the shop's e-mail, deposits and due dates,
// cover letters from older data, proof images, metadata and the mail.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "dmFinDoc.h"
#include "kvReportOutput.h"
#include "kvReportText.h"
#include "qlboCustomer.h"
#include "qlboDeposit.h"
#include "qlboDiscount.h"
#include "qlboEstimate.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboFinDocRules.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboProofImage.h"
#include "qlboSalesTax.h"
#include "qlboSalesperson.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"
#include "qlboTerms.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Makes a line whose price before and after discount is the same, with no quantity discount.
// Without a tax the line is untaxed. Recalculate comes last because it works from the values set
// before it.
TObjectRef<TQLboLineItem> Line(const QString& aDescription, const char* aEach, double aQuantity = 1,
                               TQLboSalesTax* aTax = nullptr)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetSalesTax(aTax);
    const double each = QString::fromLatin1(aEach).toDouble();
    line->SetNonDiscountedEachPrice(each);
    line->SetEach(each);
    line->SetQuantity(aQuantity);
    line->SetDescription(aDescription);
    line->Recalculate();
    return line;
}

// Holds a filled-in shop, a customer and a 6.25% tax, and offers the steps the tests share:
// Document builds an estimate or job around given lines, GiveDiscount changes its total, and Print
// exports it and reads the PDF back as text.
class FinDocPrintout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSettings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
        TQLboShopInfo* shop = fSettings->ShopInfo();
        shop->SetCompanyName(QStringLiteral("Bright Signs Inc."));
        shop->SetBAddress1(QStringLiteral("12 Main Street"));
        shop->SetBCity(QStringLiteral("Springfield"));
        shop->SetBState(QStringLiteral("IL"));
        shop->SetBZip(QStringLiteral("62701"));
        shop->SetEmail(QStringLiteral("shop@bright.example"));
        shop->SetPhone1(QStringLiteral("555-0100"));
        fSettings->SetEstimateSignatureLine(QStringLiteral("Please sign to accept this estimate."));
        // Only the bare pointer is handed over, so fSettings has to stay alive until TearDown
        // takes it back.
        SetSystemSettings(fSettings.Get());

        fCustomer = NewObject<TQLboCustomer>("TQLboCustomer");
        fCustomer->SetCompanyName(QStringLiteral("O'Brien & Sons"));
        fCustomer->SetEmail(QStringLiteral("pat@obrien.example"));
        fCustomer->SetPhone1(QStringLiteral("555-0199"));
        fCustomer->SetContactName(QStringLiteral("Pat O'Brien"));
        fCustomer->SetBAddress1(QStringLiteral("4 Elm Road"));
        fCustomer->SetBCity(QStringLiteral("Dayton"));
        fCustomer->SetBState(QStringLiteral("OH"));
        fCustomer->SetBZip(QStringLiteral("45402"));
        fTax = NewObject<TQLboSalesTax>("TQLboSalesTax");
        fTax->SetId(QStringLiteral("STATE"));
        fTax->SetUniqueListName(QStringLiteral("State Tax"));
        fTax->SetPercentage(6.25);
    }
    // Runs before the fixture's members are destroyed, so the global settings are cleared while
    // fSettings still exists.
    void TearDown() override { SetSystemSettings(nullptr); }

    // A discount of that name and percentage given to the document.
    static TObjectRef<TQLboDiscount> GiveDiscount(TQLboFinDoc* aDoc, const QString& aName, double aPercent)
    {
        auto discount = NewObject<TQLboDiscount>("TQLboDiscount");
        discount->SetUniqueListName(aName);
        discount->SetPercentage(aPercent);
        // The totals are worked out again only after the discount is on the document; otherwise
        // they would still be those without it.
        aDoc->SetDiscount(discount.Get());
        aDoc->RecalculateAll();
        return discount;
    }

    // The class name and the template type must name the same class. The lines go in first and the
    // totals are worked out once at the end; the list may be empty for tests that add their lines
    // later.
    template <class TDoc>
    TObjectRef<TDoc> Document(const char* aClass, std::initializer_list<TQLboLineItem*> aLines)
    {
        auto doc = NewObject<TDoc>(aClass);
        doc->SetTaxExempt(false);
        doc->SetSalesperson(nullptr);
        // The titles, mail subject and attachment name expected below all contain this number.
        doc->SetNumber(QStringLiteral("1042"));
        // As the editor does: the customer rule fills the address blocks.
        qlApplyCustomer(doc.Get(), fCustomer.Get());
        doc->SetDescription(QStringLiteral("Storefront signs & banners"));
        for (TQLboLineItem* line : aLines)
            doc->LineItem()->AddLineItem(line);
        doc->RecalculateAll();
        return doc;
    }

    // Each call writes into a new folder, so a second print in one test leaves the first PDF
    // alone. fLastFile keeps the path for checks on pages, metadata and info fields, which the
    // returned text does not carry.
    QString Print(TFinDocReportDM& aDM, TQLFinDocReportSettings& aSettings)
    {
        const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("doc.pdf"));
        aDM.ExportReport(&aSettings, file);
        fLastFile = file;
        return Squeezed(PdfText(file));
    }

    TObjectRef<TQLboSystemSettings> fSettings;
    TObjectRef<TQLboCustomer> fCustomer;
    TObjectRef<TQLboSalesTax> fTax;
    QString fLastFile;
};

TEST_F(FinDocPrintout, TheTitleLineCarriesNumberAndCustomerPO)
{
    EXPECT_EQ(kvFinDocTitleLine(QStringLiteral("Estimate"), true, QStringLiteral("1042"), QStringLiteral("A-7")),
              QStringLiteral("Estimate #1042 - Customer PO# A-7"));
    // With the flag off, the number stays out even though one is passed, and an empty purchase
    // order adds no separator.
    EXPECT_EQ(kvFinDocTitleLine(QStringLiteral("Estimate"), false, QStringLiteral("1042"), QString()),
              QStringLiteral("Estimate"));

    // Only the first line is taxed. 4 x 12.50 = 50.00 and 2 x 12.345 = 24.69 make 74.69; 6.25% of
    // 50.00 is 3.125, printed as 3.13, and the total is 77.82.
    auto a = Line(QStringLiteral("Coroplast yard sign"), "12.5", 4, fTax.Get());
    auto b = Line(QStringLiteral("Vinyl lettering"), "12.345", 2);
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {a.Get(), b.Get()});
    doc->SetCustomerPO(QStringLiteral("A-7"));
    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Estimate");
    // Document leaves the salesperson empty, so this is the case in which the shop's own address
    // is used.
    settings.ShopEmail = kvFinDocShopEmail(doc.Get());
    const QString text = Print(dm, settings);

    EXPECT_TRUE(text.contains(QStringLiteral("Estimate #1042 - Customer PO# A-7"))) << text.toStdString();
    // The tick stands on the taxed line only. A price in whole cents prints two decimals, while
    // 12.345 needs more and prints four, so that quantity times price can be followed on paper.
    EXPECT_TRUE(text.contains(QStringLiteral("4.00 Coroplast yard sign 12.50 $50.00 \u2713")));
    EXPECT_TRUE(text.contains(QStringLiteral("2.00 Vinyl lettering 12.3450 $24.69")));
    EXPECT_TRUE(text.contains(QStringLiteral("Subtotal $74.69")));
    EXPECT_TRUE(text.contains(QStringLiteral("State Tax $3.13")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total $77.82")));
    // Typed texts print as typed; the shop's e-mail stands in for the
    // salesperson's.
    EXPECT_TRUE(text.contains(QStringLiteral("O'Brien & Sons")));
    EXPECT_TRUE(text.contains(QStringLiteral("Storefront signs & banners")));
    // The two blocks stand side by side on the page, so their e-mail lines read back as one.
    EXPECT_TRUE(text.contains(QStringLiteral("Email: pat@obrien.example Email: shop@bright.example")));
    EXPECT_TRUE(text.contains(QStringLiteral("Please sign to accept this estimate.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 / 1")));
    EXPECT_EQ(PdfInfoField(fLastFile, QStringLiteral("Title")), QStringLiteral("Estimate #1042 - Customer PO# A-7"));
    EXPECT_TRUE(PdfMetadata(fLastFile).contains(QStringLiteral("<rdf:li>Quillary</rdf:li>")));
    EXPECT_TRUE(PdfMetadata(fLastFile).contains(QStringLiteral(">Quillary PDF export<")));
}

// The document is made as the editor makes it: the customer rule writes
// the billing block, which "Prepared For:" prints. A shop that filled in
// nothing leaves "Prepared By:" empty, with no stray separators.
TEST_F(FinDocPrintout, PreparedForPrintsTheBlockTheCustomerRuleWrites)
{
    auto line = Line(QStringLiteral("Banner"), "100");
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {line.Get()});
    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Estimate");
    QString text = Print(dm, settings);
    for (const char* shown : {"Pat O'Brien", "4 Elm Road", "Dayton, OH 45402", "Bright Signs Inc.",
                              "Springfield, IL 62701"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << shown << "\n" << text.toStdString();

    // Swaps in settings without any shop details for the second print; the document and its
    // customer stay as they were.
    auto empty = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    SetSystemSettings(empty.Get());
    text = Print(dm, settings);
    // Finds what joining empty parts would leave behind: a line holding just a comma or full stop,
    // or a comma with blanks on both sides, as in " , IL". The multiline option makes ^ and $ work
    // on each line of the text.
    const QRegularExpression stray(QStringLiteral("^\\s*[,.]\\s*$|\\s,\\s"), QRegularExpression::MultilineOption);
    EXPECT_FALSE(text.contains(stray)) << text.toStdString();
    // The customer's address comes from the document, so it must survive the change of shop.
    EXPECT_TRUE(text.contains(QStringLiteral("Dayton, OH 45402")));
}

TEST_F(FinDocPrintout, TheDiscountRowAppearsWheneverThereIsADiscount)
{
    // Any discount taken off the total prints its row, so the rows add up.
    const struct { double Percent; bool Row; const char* Printed; } cases[] = {
        {0, false, ""}, {0.05, true, "Promo ($0.05)"}, {0.1, true, "Promo ($0.10)"},
        {0.2, true, "Promo ($0.20)"}, {-0.2, true, "Promo $0.20"},
    };
    for (const auto& c : cases) {
        auto line = Line(QStringLiteral("Banner"), "100");
        auto doc = Document<TQLboEstimate>("TQLboEstimate", {line.Get()});
        const auto discount = GiveDiscount(doc.Get(), QStringLiteral("Promo"), c.Percent);
        TFinDocReportDM dm(TFinDocReportDM::Estimate);
        dm.Initialize(doc.Get());
        TQLEstimateReportSettings settings;
        settings.Title = QStringLiteral("Estimate");
        const QString text = Print(dm, settings);
        EXPECT_EQ(text.contains(QStringLiteral("Promo")), c.Row) << c.Percent;
        // Where no row is expected there is no printed form to look for, so only the absence of
        // the name is checked.
        if (c.Row) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.Printed))) << c.Percent << text.toStdString();
        }
    }
}

// A document's totals read as totals: each caption stands clear of its
// amount however small an amount is set to fit its field, and the amounts
// share the size the widest of them needs, so the total is never smaller
// than the subtotal above it. A discount whose name wraps pushes the rows
// under it down. The Swiss form writes the longest amounts.
TEST_F(FinDocPrintout, TheTotalsStandClearOfTheirCaptionsInOneSize)
{
    // A default-constructed QLocale is a copy of the current default. The guard puts it back even
    // when an ASSERT leaves the test early, so later tests keep the US English form.
    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    QLocale::setDefault(QLocale(QStringLiteral("it_CH")));
    // 1324074062 x 10000 is over thirteen trillion, too wide for the amount field at full size,
    // which forces the shrinking this test is about.
    auto line = Line(QStringLiteral("Fleet wraps"), "1324074062", 10000, fTax.Get());
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {line.Get()});
    const auto discount =
        GiveDiscount(doc.Get(), QStringLiteral("Returning customer discount for storefront renovation partners"), 5);
    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Estimate");
    const TkvReportLayout layout = dm.LayoutReport(&settings);

    int totalsPage = -1;
    // These point into the layout, which therefore has to stay alive and unchanged for the rest of
    // the test.
    std::vector<const TkvReportElement*> amounts;
    for (int page = 0; page < layout.PageCount(); ++page)
        for (const TkvPlacedBand& placed : layout.Page(page).Bands)
            if (placed.Band->Kind == TkvBandKind::Summary)
                for (const TkvReportElement& e : placed.Band->Elements)
                    if (e.IsValue()) {
                        amounts.push_back(&e);
                        totalsPage = page;
                    }
    // Subtotal, discount, tax and total.
    ASSERT_EQ(amounts.size(), 4u);
    // Despite the name this is a point size: the smallest that any of the four amounts needs,
    // starting from the normal 10. The longest amount decides it.
    double widest = 10;
    for (const TkvReportElement* e : amounts)
        widest = std::min(widest, kvFittedPointSize(e->Text, e->Font, e->Rect.width() / kvMMPerLayoutPixel));
    // If every amount fitted at size 10, the equality below would hold without any shrinking and
    // prove nothing.
    EXPECT_LT(widest, 10);
    for (const TkvReportElement* e : amounts)
        EXPECT_DOUBLE_EQ(e->LayoutFont().pointSizeF(), widest) << e->Text.toStdString();
    // Qt may set a right-aligned caption one layout pixel (a 96th of an
    // inch) to the right.
    ExpectTextLinesApart(layout, totalsPage, kvCaptionGap - 25.4 / 96 - 0.01);

    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("doc.pdf"));
    kvWriteReportPdf(layout, file, TkvPdfInfo{});
    // Amounts may contain no-break spaces, which the PDF text need not return as such. Turning
    // them into blanks on both sides keeps the comparison about the digits.
    const auto plain = [](QString aText) { return Squeezed(aText.replace(QChar(0x00A0), QLatin1Char(' '))); };
    const QString text = plain(PdfText(file));
    // The expected text is formatted under the same Swiss locale as the printout, so no grouping
    // or currency sign is written out here.
    EXPECT_TRUE(text.contains(plain(QStringLiteral("Subtotal ") + kvCurrencyString(doc->Subtotal()))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(plain(QStringLiteral("Total ") + kvCurrencyString(doc->Total())))) << text.toStdString();
}

TEST_F(FinDocPrintout, LinesThatDoNotPrintDropOutOfTheTotals)
{
    auto shown = Line(QStringLiteral("Shown line"), "100", 1, fTax.Get());
    auto hidden = Line(QStringLiteral("Hidden line"), "40", 1, fTax.Get());
    hidden->SetPrint(false);
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {shown.Get(), hidden.Get()});
    // The document itself counts the hidden line, 100 + 40. Only the printout leaves it out, as
    // the 100.00 below shows.
    EXPECT_EQ(doc->Subtotal(), Currency::Parse(QStringLiteral("140")));
    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Estimate");
    QString text = Print(dm, settings);
    EXPECT_FALSE(text.contains(QStringLiteral("Hidden line")));
    EXPECT_TRUE(text.contains(QStringLiteral("Subtotal $100.00"))) << text.toStdString();
    // The tax rows add up to the tax of the total they stand over.
    EXPECT_TRUE(text.contains(QStringLiteral("State Tax $6.25")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total $106.25")));
    // The document counts every line again once printed.
    EXPECT_EQ(doc->Subtotal(), Currency::Parse(QStringLiteral("140")));

    // With no printing line left, the totals are printed as zero and the tax row goes away.
    shown->SetPrint(false);
    text = Print(dm, settings);
    EXPECT_FALSE(text.contains(QStringLiteral("Shown line")));
    EXPECT_TRUE(text.contains(QStringLiteral("Subtotal $0.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total $0.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("State Tax")));
}

TEST_F(FinDocPrintout, OptionsHidePricesTotalsAndBlocks)
{
    auto line = Line(QStringLiteral("Channel letters"), "950");
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {line.Get()});
    doc->SetProductionDays(7);
    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Quote");
    // The first print uses the options as the settings object sets them up, with the delivery time
    // and the signature line on.
    QString text = Print(dm, settings);
    EXPECT_TRUE(text.contains(QStringLiteral("Estimated Time For Production: 7 working days")));
    EXPECT_TRUE(text.contains(QStringLiteral("Signed by")));
    doc->SetProductionDays(1);
    text = Print(dm, settings);
    EXPECT_TRUE(text.contains(QStringLiteral("Estimated Time For Production: 1 working day")));
    // Needed besides the check above, because "1 working day" is also found inside "1 working
    // days".
    EXPECT_FALSE(text.contains(QStringLiteral("1 working days")));

    // All the options are switched off together and checked in a single print; the description at
    // the end shows that the line itself is still there.
    settings.SuppressIndividualItemPrices = true;
    settings.IncludeTotals = false;
    settings.IncludeSignatureLine = false;
    settings.IncludeDeliveryTime = false;
    settings.AppendNumberToTitle = false;
    text = Print(dm, settings);
    EXPECT_FALSE(text.contains(QStringLiteral("950")));
    EXPECT_FALSE(text.contains(QStringLiteral("Subtotal")));
    EXPECT_FALSE(text.contains(QStringLiteral("Each")));
    EXPECT_FALSE(text.contains(QStringLiteral("Signed by")));
    EXPECT_FALSE(text.contains(QStringLiteral("working day")));
    EXPECT_FALSE(text.contains(QStringLiteral("#1042")));
    EXPECT_TRUE(text.contains(QStringLiteral("Channel letters")));
}

TEST_F(FinDocPrintout, TheInvoiceShowsDueDateDepositAndAuthorDot)
{
    auto line = Line(QStringLiteral("Vehicle wrap"), "2000");
    // The same invoice without and with a deposit: the deposit row may appear only for the 250.
    // The job is built anew each time, around the one line.
    for (const char* deposit : {"0", "250"}) {
        auto job = Document<TQLboJob>("TQLboJob", {line.Get()});
        // An empty QTime beside a valid date gives midnight, so the due date is the start of that
        // day.
        job->SetDueDate(QDateTime(QDate(2026, 12, 24), QTime()));
        job->Deposit()->SetTotal(Currency::Parse(QString::fromLatin1(deposit)));
        TFinDocReportDM dm(TFinDocReportDM::Invoice);
        dm.Initialize(job.Get());
        TQLInvoiceReportSettings settings;
        settings.Title = QStringLiteral("Invoice");
        const QString text = Print(dm, settings);
        EXPECT_TRUE(text.contains(QStringLiteral("Due Date: 12/24/2026"))) << text.toStdString();
        // Wrapping in QByteArray compares the text; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(text.contains(QStringLiteral("Deposit ($250.00)")), QByteArray(deposit) == "250") << deposit;
        EXPECT_FALSE(text.contains(QStringLiteral("Signed by")));
        // An invoice carries a single dot as its author, where the estimate above carries the
        // program's name.
        EXPECT_TRUE(PdfMetadata(fLastFile).contains(QStringLiteral("<rdf:li>.</rdf:li>")));
    }
}

TEST_F(FinDocPrintout, ManyLinesRunOverPagesWithTheHeaderOnEach)
{
    std::vector<TObjectRef<TQLboLineItem>> lines;
    // Seventy lines are enough to need a second page, and at 1.25 each they come to 87.50.
    for (int i = 1; i <= 70; ++i)
        lines.push_back(Line(QStringLiteral("Item number %1").arg(i), "1.25"));
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {});
    for (auto& line : lines)
        doc->LineItem()->AddLineItem(line.Get());
    // The document was made empty, so its totals have to be worked out again once the lines are
    // in.
    doc->RecalculateAll();
    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Estimate");
    Print(dm, settings);
    const QStringList pages = PdfPages(fLastFile);
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Estimate #1042")));
        // The page count is taken from the PDF itself, so the test does not depend on how many
        // lines fit on a page.
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 / %2").arg(p + 1).arg(pages.size())));
    }
    const QString all = PdfText(fLastFile);
    for (int i = 1; i <= 70; ++i)
        EXPECT_EQ(Occurrences(all, QStringLiteral("Item number %1 ").arg(i)), 1) << i;
    EXPECT_TRUE(Squeezed(all).contains(QStringLiteral("Total $87.50")));
}

TEST_F(FinDocPrintout, CoverLettersCustomMessagesAndProofImages)
{
    auto line = Line(QStringLiteral("Monument sign"), "3000");
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {line.Get()});
    // In the Windows Latin code page, \'96 is an en dash and \'92 a curly apostrophe. They must
    // come out as those characters, and the font table must not appear as text.
    doc->SetCoverLetter(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear Pat,\\par Thank you \\'96 "
                                       "we\\'92re glad to quote.\\par}"));
    auto message = NewObject<TQLboFinDocCustomMessage>("TQLboFinDocCustomMessage");
    message->SetTitle(QStringLiteral("Permits"));
    message->SetMessage(QStringLiteral("The city permit is extra."));
    doc->AddCustomMessage(message.Get());
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open for writing before the picture is saved, and the format is named
    // because a buffer has no file extension to take it from.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // One image that can be read and one that cannot, so that the printout has to cope with both
    // in the same run.
    for (const QByteArray& bytes : {png, QByteArray("not a picture")}) {
        auto proof = NewObject<TQLboProofImage>("TQLboProofImage");
        proof->SetImage(bytes);
        proof->SetFileName(bytes == png ? QStringLiteral("good.png") : QStringLiteral("broken.jpg"));
        proof->SetPrint(true);
        doc->AddProofImage(proof.Get());
    }
    fSettings->SetCopyrightTextForProof(QStringLiteral("Artwork (c) Bright Signs"));

    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Estimate");
    settings.PrintCoverPage = true;
    settings.PrintProofOverlay = true;
    Print(dm, settings);
    const QStringList pages = PdfPages(fLastFile);
    // The cover letter, the estimate, and one page for each proof image; the unreadable one gets
    // its page too, with a message in place of the picture.
    ASSERT_EQ(pages.size(), 4);
    // The cover page: the letter from older RTF data as plain words.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Dear Pat,")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Thank you \u2013 we\u2019re glad to quote.")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("fonttbl")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Monument sign")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Permits")));
    // By default, custom messages stand above the lines.
    EXPECT_LT(pages[1].indexOf(QStringLiteral("The city permit is extra.")), pages[1].indexOf(QStringLiteral("Monument sign")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("PROOF")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Artwork (c) Bright Signs")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("I accept the artwork above for this project.")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("The proof image \"broken.jpg\" cannot be read as a picture.")));

    // Messages in the footer follow the lines.
    doc->SetPrintCustomMessagesInFooter(true);
    // Without the cover page, the message is compared with the line in the text of the whole
    // document.
    settings.PrintCoverPage = false;
    const QString text = Print(dm, settings);
    EXPECT_GT(text.indexOf(QStringLiteral("The city permit is extra.")), text.indexOf(QStringLiteral("Monument sign")));
}

TEST_F(FinDocPrintout, TheMailGoesToTheCustomerWithTitleAndNumber)
{
    // Set up before the mail is sent, so that it receives the call and its arguments can be read
    // back.
    TFakeMailProgram fake;
    auto line = Line(QStringLiteral("Decal"), "5");
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {line.Get()});
    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Estimate");
    // Turns the number off in the printed title only; the mail's subject still has to carry it.
    settings.AppendNumberToTitle = false;
    settings.EmailBody = QStringLiteral("Dear Pat");
    dm.EmailReport(&settings);
    const QStringList args = fake.Arguments();
    // The attachment's path is different on each run, so the list is compared with its own seventh
    // entry, and the next check looks at how that path ends. value() gives an empty string if the
    // list is too short, so a missing argument fails the test instead of stopping the program.
    EXPECT_EQ(args, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Estimate #1042"),
                                 QStringLiteral("--body"), QStringLiteral("Dear Pat"), QStringLiteral("--attach"),
                                 args.value(6), QStringLiteral("pat@obrien.example")}));
    EXPECT_TRUE(args.value(6).endsWith(QStringLiteral("/Estimate 1042.pdf")));
    EXPECT_TRUE(PdfText(fake.Attachment()).contains(QStringLiteral("Decal")));
}

// A long estimate's mail writes its PDF with the progress window up first:
// Cancel there sends nothing and leaves no mailing behind.
TEST_F(FinDocPrintout, ALongMailShowsItsProgressAndCancelSendsNothing)
{
    TFakeMailProgram fake;
    auto doc = Document<TQLboEstimate>("TQLboEstimate", {});
    // Added without working out the totals after each, then worked out once.
    doc->RecalculateOff();
    // The document and its line list each have a switch of their own, so both are turned off while
    // the lines go in and both are turned on again before the final calculation.
    doc->LineItem()->RecalculateOff();
    // Enough lines for the writing to last until the progress window is half way, where the cancel
    // is to happen.
    for (int i = 1; i <= 6000; ++i)
        doc->LineItem()->AddLineItem(Line(QStringLiteral("Banner %1").arg(i), "5").Get());
    doc->LineItem()->RecalculateOn();
    doc->RecalculateOn();
    doc->RecalculateAll();
    TFinDocReportDM dm(TFinDocReportDM::Estimate);
    dm.Initialize(doc.Get());
    TQLEstimateReportSettings settings;
    settings.Title = QStringLiteral("Estimate");
    // Lists hidden entries as well, so that a half-written file under a hidden name would be
    // noticed.
    const auto mailings = [] {
        return QDir(kvReportMailFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    // Compared with the state before and not with an empty folder, which may already hold other
    // mailings.
    const QStringList before = mailings();
    // Has to exist before EmailReport is called, since that call does not return until the mail is
    // sent or cancelled.
    TCancelHalfWay cancel;
    EXPECT_THROW(dm.EmailReport(&settings), EkvSilentAbort);
    // Stops here if Cancel was never pressed, because the checks below would then say nothing
    // about cancelling.
    ASSERT_TRUE(cancel.Pressed()) << "the progress window never got half way";
    EXPECT_TRUE(cancel.Caption().startsWith(QStringLiteral("Writing page "))) << cancel.Caption().toStdString();
    ExpectProgressWindowPutAway();
    EXPECT_EQ(mailings(), before);
}

TEST_F(FinDocPrintout, ThePackingSlipShipsWithoutPrices)
{
    // The line has a price of 80, so a slip that printed prices would show a dollar sign.
    auto line = Line(QStringLiteral("Banner stand"), "80");
    line->SetCopyAndColors(QStringLiteral("Red on white"));
    auto job = Document<TQLboJob>("TQLboJob", {line.Get()});
    TFinDocReportDM dm(TFinDocReportDM::PackingSlip);
    dm.Initialize(job.Get());
    TQLPackingSlipReportSettings settings;
    settings.Title = QStringLiteral("Packing Slip");
    const QString text = Print(dm, settings);
    EXPECT_TRUE(text.contains(QStringLiteral("Packing Slip #1042")));
    // No quantity was given, so the helper's default of 1 prints as 1.00.
    EXPECT_TRUE(text.contains(QStringLiteral("1.00 Banner stand")));
    EXPECT_TRUE(text.contains(QStringLiteral("Red on white")));
    EXPECT_FALSE(text.contains(QStringLiteral("$")));
    EXPECT_FALSE(text.contains(QStringLiteral("Total")));
    // No shipping address: the block under "Prepared For:" stays empty.
    EXPECT_FALSE(text.contains(QStringLiteral("Dayton")));
    EXPECT_TRUE(PdfMetadata(fLastFile).contains(QStringLiteral("<rdf:li>.</rdf:li>")));
}

} // namespace
