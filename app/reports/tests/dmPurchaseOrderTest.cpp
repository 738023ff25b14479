// The purchase order read back from its PDF: the discount and sales-tax
// rows only above a cent, the notes in the header or the footer, and the
// mail to the vendor.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "dmPurchaseOrder.h"
#include "kvReportOutput.h"
#include "kvUtils.h"
#include "qlboDiscount.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboVendor.h"

#include <QDir>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Builds a small order in memory, exports or lays it out and checks rows, their order on the page
// and the size of the amounts. Order makes one line of 4 at $25.00, so the subtotal is $100.00 and
// a discount percentage reads directly as dollars. Print exports an order with the caller's
// settings and returns the PDF's text with its blanks squeezed. The totals are stored by
// Recalculate, so a test that changes a line has to call it again before printing.
TObjectRef<TQLboPurchaseOrder> Order(double aDiscountPercent)
{
    auto order = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
    order->SetNumber(QStringLiteral("5001"));
    order->SetDescription(QStringLiteral("Deliver to the back door & call first"));
    order->SetVendorAddress(QStringLiteral("Vinyl Depot\n9 Mill Lane"));
    order->SetShippingAddress(QStringLiteral("Bright Signs Inc.\n12 Main Street"));
    order->SetAccountNumber(QStringLiteral("AC-88"));
    auto line = NewObject<TQLboPOLineItem>("TQLboPOLineItem");
    line->SetQuantity(4);
    line->SetPartNumber(QStringLiteral("V-3M-180"));
    line->SetDescription(QStringLiteral("Cast vinyl roll"));
    line->SetEach(Currency::FromUnits(25));
    line->SetTaxable(true);
    order->AddLineItem(line.Get());
    auto discount = NewObject<TQLboDiscount>("TQLboDiscount");
    discount->SetUniqueListName(QStringLiteral("Volume"));
    discount->SetPercentage(aDiscountPercent);
    order->SetDiscount(discount.Get());
    order->Recalculate();
    return order;
}

QString Print(TQLboPurchaseOrder* aOrder, TQLPurchaseOrderReportSettings& aSettings)
{
    TPurchaseOrderReportDM dm;
    // The module gets its order here, before the export that lays it out.
    dm.Initialize(aOrder);
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("po.pdf"));
    dm.ExportReport(&aSettings, file);
    return Squeezed(PdfText(file));
}

TEST(PurchaseOrderPrintout, TheDiscountRowNeedsMoreThanACent)
{
    TQLPurchaseOrderReportSettings settings;
    settings.Title = QStringLiteral("Purchase Order");
    // On $100.00, 0.01 percent is exactly one cent and prints no row, while 0.02 percent is two
    // cents and does. A null Row marks the case without one.
    const struct { double Percent; const char* Row; } cases[] = {{0.01, nullptr}, {0.02, "Volume - $0.02"}};
    for (const auto& c : cases) {
        auto order = Order(c.Percent);
        ASSERT_EQ(order->Subtotal(), Currency::FromUnits(100));
        const QString text = Print(order.Get(), settings);
        EXPECT_EQ(text.contains(QStringLiteral("Volume")), c.Row != nullptr) << c.Percent << text.toStdString();
        if (c.Row) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.Row))) << text.toStdString();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("Purchase Order #5001")));
        EXPECT_TRUE(text.contains(QStringLiteral("4 V-3M-180 Cast vinyl roll $25.00 $100.00")));
        EXPECT_TRUE(text.contains(QStringLiteral("Account Number: AC-88")));
        EXPECT_TRUE(text.contains(QStringLiteral("Subtotal $100.00")));
        // The line is taxable, but the order has no sales tax set, so there is no amount to print.
        EXPECT_FALSE(text.contains(QStringLiteral("Sales Tax")));
    }
}

TEST(PurchaseOrderPrintout, NotesMoveBelowTheTotalsInTheFooter)
{
    auto order = Order(0);
    TQLPurchaseOrderReportSettings settings;
    settings.Title = QStringLiteral("Purchase Order");
    QString text = Print(order.Get(), settings);
    const QString notes = QStringLiteral("Deliver to the back door & call first");
    EXPECT_LT(text.indexOf(notes), text.indexOf(QStringLiteral("Cast vinyl roll")));
    // The same order is printed again with changed settings, so any difference in the text comes
    // from the settings.
    settings.PrintNotesInFooter = true;
    settings.AppendNumberToTitle = false;
    text = Print(order.Get(), settings);
    EXPECT_GT(text.indexOf(notes), text.indexOf(QStringLiteral("Subtotal"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("#5001")));
}

// A large order's amounts, set smaller to fit their fields (the Swiss
// form writes the longest), stand clear of the amounts and captions beside
// them, and the sums share one size.
TEST(PurchaseOrderPrintout, ALargeOrdersAmountsStandClearOfEachOther)
{
    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    // Set before the layout, because the width of the formatted amounts decides how far their font
    // has to shrink.
    QLocale::setDefault(QLocale(QStringLiteral("it_CH")));
    auto order = Order(0);
    order->GetLineItems(0)->SetQuantity(1000);
    // 1000 x 524074062000 gives 524074062000000. With no discount and no tax the total equals the
    // subtotal, which lets the last check look for the total next to the Subtotal caption.
    order->GetLineItems(0)->SetEach(Currency::Parse(QStringLiteral("524074062000")));
    order->Recalculate();
    TPurchaseOrderReportDM dm;
    dm.Initialize(order.Get());
    TQLPurchaseOrderReportSettings settings;
    settings.Title = QStringLiteral("Purchase Order");
    const TkvReportLayout layout = dm.LayoutReport(&settings);
    ASSERT_EQ(layout.PageCount(), 1);
    // Qt may set a right-aligned caption one layout pixel (a 96th of an
    // inch) to the right.
    ExpectTextLinesApart(layout, 0, kvCaptionGap - 25.4 / 96 - 0.01);
    std::vector<double> sizes;
    // Collects the font sizes of the value fields in the summary band, leaving out the captions,
    // which need not shrink.
    for (const TkvPlacedBand& placed : layout.Page(0).Bands)
        if (placed.Band->Kind == TkvBandKind::Summary)
            for (const TkvReportElement& e : placed.Band->Elements)
                if (e.IsValue())
                    sizes.push_back(e.LayoutFont().pointSizeF());
    // Two sums are expected, and the count must hold before the first and last are read. A size
    // below 10 shows that the amounts were shrunk to fit.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_LT(sizes.front(), 10);
    EXPECT_DOUBLE_EQ(sizes.front(), sizes.back());
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("po.pdf"));
    kvWriteReportPdf(layout, file, TkvPdfInfo{});
    // Formatted amounts may hold no-break spaces. They become plain blanks in both the PDF text
    // and the expected strings, so the two compare alike.
    const auto plain = [](QString aText) { return Squeezed(aText.replace(QChar(0x00A0), QLatin1Char(' '))); };
    const QString text = plain(PdfText(file));
    // The expected amounts are formatted while the Swiss locale is still the default, as it was
    // for the printout.
    const QString each = kvCurrencyString(order->GetLineItems(0)->Each());
    const QString total = kvCurrencyString(order->Total());
    EXPECT_TRUE(text.contains(plain(each + QLatin1Char(' ') + total))) << text.toStdString();
    EXPECT_TRUE(text.contains(plain(QStringLiteral("Subtotal ") + total))) << text.toStdString();
}

} // namespace
