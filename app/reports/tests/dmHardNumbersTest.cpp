// The hard-numbers report read back from its PDF: every amount rounded once
// to cents, halves away from zero, the discounts summed before rounding and
// the grand total from the unrounded expense and profit.
#include "ReportsTestSupport.h"
#include "QuillaryTest.h"
#include "dmHardNumbers.h"
#include "qlboHardNumbers.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Fills a cost breakdown with a few amounts, runs it through the report module and checks the
// result in the text of the exported PDF or in the module's own detail row. Each test starts from
// an empty breakdown made by class name, and Export writes it to a PDF with a data module of its
// own. Amounts a test leaves unset count as zero.
TObjectRef<TQLboHardNumbers> Breakdown()
{
    auto object = TPersistentObject::Create(QStringLiteral("TQLboHardNumbers"));
    return TObjectRef<TQLboHardNumbers>(dynamic_cast<TQLboHardNumbers*>(object.Get()));
}

QString Export(IkvHardNumbers* aNumbers, const QString& aTitle)
{
    THardNumbersReportDM dm;
    TQLHardNumbersReportSettings settings;
    settings.ReportTitle = aTitle;
    settings.HardNumbers = aNumbers;
    // The file name is the same on each call, so the new temporary folder keeps one export from
    // overwriting another.
    const QString file = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("hard.pdf"));
    dm.ExportReport(&settings, file);
    return file;
}

TEST(HardNumbersReport, DiscountsAreSummedThenRoundedAwayFromZero)
{
    auto numbers = Breakdown();
    // The sum is -15.005, a half cent that goes to -15.01 and prints in parentheses. Rounding
    // halves to the even cent would print ($15.00).
    numbers->SetJobDiscount(Currency::Parse(QStringLiteral("-10.005")));
    numbers->SetQuantityDiscount(Currency::Parse(QStringLiteral("-5")));
    numbers->SetMaterialCost(Currency::Parse(QStringLiteral("40")));
    const QString file = Export(numbers.Get(), QStringLiteral("Hard Numbers Report: Estimate #12 - O'Brien & Sons"));
    const QString text = Squeezed(PdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("Discounts: ($15.01)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Hard Numbers Report: Estimate #12 - O'Brien & Sons")));
    EXPECT_TRUE(text.contains(QStringLiteral("Material Cost: $40.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Margin\" Adjustment: $0.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Expenses")));
    // The footer "1 / 1" (pdftotext closes up its blanks).
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("1/1"))) << text.toStdString();
    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("1"));
}

TEST(HardNumbersReport, TheGrandTotalIsRoundedOnceFromTheExactSum)
{
    auto numbers = Breakdown();
    numbers->SetMaterialCost(Currency::Parse(QStringLiteral("1.004")));
    // The exact sum is 2.008, which rounds to 2.01, while the two rounded parts are 1.00 each. The
    // printed total may therefore differ by a cent from the sum of the printed parts.
    numbers->SetMaterialMarkup(Currency::Parse(QStringLiteral("1.004")));
    THardNumbersReportDM dm;
    TQLHardNumbersReportSettings settings;
    settings.HardNumbers = numbers.Get();
    dm.LayoutReport(&settings);
    const TkvHardNumbersRow& row = dm.DetailRow();
    EXPECT_EQ(row.ExpensesTotal, Currency::Parse(QStringLiteral("1.00")));
    EXPECT_EQ(row.ProfitsTotal, Currency::Parse(QStringLiteral("1.00")));
    EXPECT_EQ(row.Total, Currency::Parse(QStringLiteral("2.01")));
    EXPECT_EQ(row.ProfitsPercent + row.ExpensesPercent, 100);
    const QString text = Squeezed(PdfText(Export(numbers.Get(), QStringLiteral("T"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Total: $2.01"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("50%")));
}

} // namespace
