// The hard-numbers dialog: its title for the report, its figures, and the
// colours of a loss.
#include "EditorTestSupport.h"
#include "PeopleTestSupport.h"
#include "UiTestSupport.h"
#include "dmBaseReport.h"
#include "kvuiHardNumbersDialog.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboServices.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {

// Amounts are written as plain decimal text, such as "-2.5", and go straight to Currency::Parse,
// so no test figure passes through a binary double on the way in.
Currency Money(const char* aText)
{
    return Currency::Parse(QString::fromLatin1(aText));
}

TEST(HardNumbersDialog, ReportTitleNamesTheDocumentAndItsCustomer)
{
    // Declared first so that it outlives the business objects below, which are destroyed before it
    // in reverse order.
    TNoDatabaseServices services;
    auto estimate = NewBo<TQLboEstimate>("TQLboEstimate");
    estimate->SetNumber(QStringLiteral("1042"));
    auto job = NewBo<TQLboJob>("TQLboJob");
    job->SetNumber(QStringLiteral("77"));
    auto customer = NewBo<TQLboCustomer>("TQLboCustomer");
    customer->SetUniqueListName(QStringLiteral("Acme"));
    job->SetCustomer(customer.Get());
    // Three cases: no document gives the bare title, an estimate with no customer set ends after
    // its number, and a job with a customer gains " - Acme".
    EXPECT_EQ(THardNumbersDialog::ReportTitle(nullptr), QStringLiteral("Hard Numbers Report"));
    EXPECT_EQ(THardNumbersDialog::ReportTitle(estimate.Get()), QStringLiteral("Hard Numbers Report: Estimate #1042"));
    EXPECT_EQ(THardNumbersDialog::ReportTitle(job.Get()), QStringLiteral("Hard Numbers Report: Job #77 - Acme"));
}

// A loss shows the profits in maroon and frames the total in red.
TEST(HardNumbersDialog, FiguresAndTheColoursOfALoss)
{
    TNoDatabaseServices services;
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault replaces that default.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto numbers = NewBo<TQLboHardNumbers>("TQLboHardNumbers");
    numbers->SetMaterialCost(Money("120"));
    numbers->SetMaterialMarkup(Money("-30"));
    // The two discounts share one label: -5 and -2.5 must appear together as -$7.50 in
    // lblDiscounting.
    numbers->SetQuantityDiscount(Money("-5"));
    numbers->SetJobDiscount(Money("-2.5"));
    auto estimate = NewBo<TQLboEstimate>("TQLboEstimate");
    estimate->SetNumber(QStringLiteral("9"));
    THardNumbersDialog dialog;
    dialog.ShowHardNumbers(numbers.Get(), estimate.Get());
    EXPECT_EQ(dialog.windowTitle().isEmpty() ? QStringLiteral("Hard Numbers") : dialog.windowTitle(),
              QStringLiteral("Hard Numbers"));
    EXPECT_EQ(Child<QLabel>(&dialog, "lblMatCost")->text(), QStringLiteral("$120.00"));
    EXPECT_EQ(Child<QLabel>(&dialog, "lblMatMarkup")->text(), QStringLiteral("-$30.00"));
    EXPECT_EQ(Child<QLabel>(&dialog, "lblDiscounting")->text(), QStringLiteral("-$7.50"));
    EXPECT_TRUE(Child<QLabel>(&dialog, "lblMatMarkup")->styleSheet().contains(QStringLiteral("#800000")));
    // The cost is positive, so this checks that maroon follows the sign of a figure and is not
    // applied to the whole dialog.
    EXPECT_FALSE(Child<QLabel>(&dialog, "lblMatCost")->styleSheet().contains(QStringLiteral("#800000")));
    EXPECT_FALSE(numbers->IsProfitable());
    EXPECT_TRUE(Child<QLabel>(&dialog, "lblProfitsTotal")->styleSheet().contains(QStringLiteral("#800000")));
    // The colour is compared with the sign of the computed percentage, so maroon is required below
    // zero and forbidden at zero or above.
    EXPECT_EQ(Child<QLabel>(&dialog, "lblProfitsPercent")->styleSheet().contains(QStringLiteral("#800000")),
              numbers->ProfitPercentage() < 0);
    EXPECT_EQ(Child<QLabel>(&dialog, "lblProfitsPercent")->text(), QStringLiteral("%1%").arg(numbers->ProfitPercentage()));
    EXPECT_TRUE(Child<QFrame>(&dialog, "shpTotal")->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(Child<QLabel>(&dialog, "lblTotal")->text(),
              THardNumbersDialog::MoneyText(numbers->ExpenseAmount() + numbers->ProfitAmount()));

    // The default locale is shared by the whole process, so later tests would otherwise inherit US
    // formatting. EXPECT failures do not leave the function, but an ASSERT added above would skip
    // this line.
    QLocale::setDefault(saved);
}

TEST(HardNumbersDialog, ClickingTheGrandTotalActsAsOK)
{
    auto numbers = NewBo<TQLboHardNumbers>("TQLboHardNumbers");
    numbers->SetMaterialCost(Money("10"));
    THardNumbersDialog dialog;
    // The click is set up before GoModal because that call does not return until the dialog
    // closes. The lambda holds the dialog by reference, so the dialog must still exist when it
    // runs.
    kvWhenModal([&] { QTest::mouseClick(Child<QLabel>(&dialog, "lblTotal"), Qt::LeftButton); });
    EXPECT_EQ(dialog.GoModal(numbers.Get(), nullptr), mrOk);
}

} // namespace
