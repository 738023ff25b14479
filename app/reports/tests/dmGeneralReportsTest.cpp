// The management reports on a small shop, on both engines, with figures
// worked out by hand from the fixture (ShopReportsFixture.h): the rows each
// report selects and their order, the totals, the dollar-figure switch,
// the conversion percentages and the group headings and footers.
#include "ShopReportsFixture.h"

#include "Broker.h"
#include "dmDocumentListReports.h"
#include "dmPartyReports.h"
#include "ReportsTestSupport.h"
#include "kvReportExport.h"
#include "qlboShopInfo.h"
#include "qlboSystemSettings.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// The lines that start a document's block, in order.
QStringList LinesStarting(const QStringList& aLines, const QStringList& aPrefixes)
{
    // The loops have no break, so a line matching two of the prefixes would be listed twice;
    // callers pass prefixes that exclude one another. The matches keep the order of the report's
    // lines, not that of the prefixes, which is what lets the tests check sorting.
    QStringList found;
    for (const QString& line : aLines)
        for (const QString& prefix : aPrefixes)
            if (line.startsWith(prefix))
                found << line;
    return found;
}

// Matches a case-sensitive part of a line, not the whole line: "Total: $190.50" would also be
// found inside "Grand Total: $190.50". Checks that something is absent gain from this, since a
// short text such as "$" rules out every line holding it.
bool HasLine(const QStringList& aLines, const QString& aText)
{
    for (const QString& line : aLines)
        if (line.contains(aText))
            return true;
    return false;
}

// Gives the report's lines as a std::string, which GoogleTest can stream into a failure message.
std::string Joined(const QStringList& aLines)
{
    return aLines.join(QLatin1Char('\n')).toStdString();
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, which
// INSTANTIATE_BOTH_ENGINES at the end refers to.
class GeneralReports : public ShopReports
{
};

TEST_P(GeneralReports, OpenEstimatesListsTheEstimatesNotArchivedInTheChosenOrder)
{
    // One data module serves all the runs of this test, so anything left over from one run would
    // show in the next.
    TOpenEstimatesReportDM dm;
    TQLOpenEstimatesReportSettings s;
    s.ReportTitle = QStringLiteral("Open Estimates Report");
    const struct
    {
        const char* Sort;
        QStringList Order;
    } cases[] = {
        {"Customer", {QStringLiteral("Estimate #1002 for Acme"), QStringLiteral("Estimate #1001 for ") + cOBrien}},
        {"Total", {QStringLiteral("Estimate #1002 for Acme"), QStringLiteral("Estimate #1001 for ") + cOBrien}},
        {"Date", {QStringLiteral("Estimate #1001 for ") + cOBrien, QStringLiteral("Estimate #1002 for Acme")}},
        {"Contact", {QStringLiteral("Estimate #1002 for Acme"), QStringLiteral("Estimate #1001 for ") + cOBrien}},
        {"Status", {QStringLiteral("Estimate #1001 for ") + cOBrien, QStringLiteral("Estimate #1002 for Acme")}},
    };
    // The loop leaves SortedBy at its last value, "Status", and the runs below go on with it;
    // their checks do not depend on the order.
    for (const auto& c : cases) {
        s.SortedBy = QString::fromLatin1(c.Sort);
        const QStringList lines = Body(dm, s);
        EXPECT_EQ(LinesStarting(lines, {QStringLiteral("Estimate #")}), c.Order) << c.Sort << "\n" << Joined(lines);
    }
    // 900.00 + 190.50; the archived estimate 1003 and the jobs are left out.
    const QStringList lines = Body(dm, s);
    // Dollar figures have not been asked for here, so this also pins that IncludeDollarFigures is
    // on by default.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Grand Total: $1,090.50"))) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Total: $190.50")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Date: 3/5/2026")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Contact: Ann Lane")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Status: Proofing")));
    // This is the sixth run on the same dm, so the sum has to start again from zero with each run;
    // otherwise it would be a multiple of 1,090.50.
    EXPECT_EQ(dm.GrandTotal(), Currency::Parse(QStringLiteral("1090.50")));

    // Without dollar figures the rows print, no totals.
    s.IncludeDollarFigures = false;
    const QStringList bare = Body(dm, s);
    EXPECT_EQ(LinesStarting(bare, {QStringLiteral("Estimate #")}).size(), 2);
    // Without a colon or an amount, "Total" covers both the total of a block and the grand total.
    EXPECT_FALSE(HasLine(bare, QStringLiteral("Total"))) << Joined(bare);
    EXPECT_FALSE(HasLine(bare, QStringLiteral("$")));
}

TEST_P(GeneralReports, ASortTextNotInTheListIsRefusedBeforeAnyQuery)
{
    TOpenEstimatesReportDM dm;
    TQLOpenEstimatesReportSettings s;
    // The sort text must match a listed choice exactly: "customer" fails on its case alone, since
    // "Customer" is accepted above, and "f.Id" fails although it looks like a column.
    for (const char* sort : {"Number; DROP TABLE FinDocs", "customer", "Due Date", "f.Id"}) {
        s.SortedBy = QString::fromLatin1(sort);
        EXPECT_THROW(dm.LayoutReport(&s), EkvReportError) << sort;
    }
    TWIPReportDM wip;
    TQLWipReportSettings w;
    w.SortedBy = QStringLiteral("Due Date"); // the dialog passes it without blanks
    // The accepted spelling is "DueDate", as the work in progress test uses it.
    EXPECT_THROW(wip.LayoutReport(&w), EkvReportError);
    s.SortedBy = QStringLiteral("Date");
    // The four refusals must leave dm usable: the same object lays out a report as soon as the
    // sort text is a listed one.
    EXPECT_NO_THROW(dm.LayoutReport(&s));
}

// A long list builds its bands as its pages are laid out: the first page
// comes before the rest is built, a run with other choices meanwhile
// changes nothing of it, and it ends as a whole run does.
TEST_P(GeneralReports, ALongListIsBuiltAsItsPagesAreLaidOut)
{
    const QVariant ten = QVariant::fromValue(Currency::Parse(QStringLiteral("10")));
    const QVariant zero = QVariant::fromValue(Currency());
    // The day runs from 1 to 28 and starts over, so i = 27 gives 28 and i = 28 gives 1. Each day
    // is thus shared by ten or eleven estimates, and the two runs by date compared below must also
    // agree on the order within a day. Every row has the same total, which makes the order by
    // "Total" differ from the order by date.
    for (int i = 0; i < 300; ++i)
        Insert(fBroker.get(), QStringLiteral("FinDocs"),
               {{QStringLiteral("Class"), QStringLiteral("TQLboEstimate")},
                {QStringLiteral("Id"), QStringLiteral("L%1").arg(i)},
                {QStringLiteral("Number"), QString::number(5000 + i)},
                {QStringLiteral("Date"), At(4, 1 + i % 28)},
                {QStringLiteral("Description"), QStringLiteral("Long list %1").arg(i)},
                {QStringLiteral("Archived"), false},
                {QStringLiteral("Subtotal"), ten},
                {QStringLiteral("DiscountAmt"), zero},
                {QStringLiteral("SalesTaxAmount"), zero},
                {QStringLiteral("Total"), ten}});
    // Turns a whole layout into text and keeps the heading lines. For a layout that is not
    // complete yet this is what makes its remaining pages be built, so the moment of the call
    // matters below.
    auto estimates = [](const TkvReportLayout& aLayout) {
        QStringList found;
        for (const QString& line : kvReportAsText(aLayout).split(QLatin1Char('\n')))
            if (line.simplified().startsWith(QStringLiteral("Estimate #")))
                found << line.simplified();
        return found;
    };
    TOpenEstimatesReportDM dm;
    TQLOpenEstimatesReportSettings byDate;
    byDate.SortedBy = QStringLiteral("Date");
    // The settings object and dm stay alive to the end of the test, while the rest of this layout
    // is still to be built.
    const TkvReportLayout lazy = dm.LayoutFirstPage(&byDate);
    ASSERT_TRUE(lazy.HasPage(0));
    // If the list fitted on the first page there would be nothing left to build and the test would
    // prove nothing; the 300 rows are there to prevent that.
    EXPECT_FALSE(lazy.IsComplete());

    TQLOpenEstimatesReportSettings byNumber;
    // This run has to differ from the first in its order, so that rows or choices leaking from it
    // into the unfinished layout would show.
    byNumber.SortedBy = QStringLiteral("Total");
    // Runs on the same dm while lazy is still unfinished; the order of these steps is the point of
    // the test.
    const QStringList other = estimates(dm.LayoutReport(&byNumber));
    // A second data module gives the reference, so it cannot be touched by what the two runs on dm
    // left behind.
    TOpenEstimatesReportDM fresh;
    const QStringList whole = estimates(fresh.LayoutReport(&byDate));
    // The 300 rows added here and the two open estimates of the fixture, 1001 and 1002; 1003 is
    // archived and does not count.
    ASSERT_EQ(whole.size(), 302);
    // Guards the next check: were both orders the same, a layout that had taken over the other
    // run's choices would still pass.
    EXPECT_NE(other, whole);
    // Here the rest of lazy is built, after dm has already served another run.
    EXPECT_EQ(estimates(lazy), whole);
}

TEST_P(GeneralReports, TransactionsByDateFollowTheirChoices)
{
    TTransactionsByDateReportDM dm;
    TQLTransactionsByDateReportSettings s;
    s.StartDate = MarchStart();
    s.EndDate = MarchEnd();
    s.SortedBy = QStringLiteral("Number");
    const QStringList starts{QStringLiteral("Estimate #"), QStringLiteral("Job #")};
    const struct
    {
        // As the cases show, 0 lists both kinds, 1 the estimates and 2 the jobs.
        quint8 Types;
        bool CompletedOnly;
        bool Archives;
        QStringList Numbers;
        const char* Total;
    } cases[] = {
        // Jobs only, completed, not archived: 2001 (2004 is archived and in February).
        {2, true, false, {QStringLiteral("Job #2001")}, "$100.00"},
        // Everything of March: 900 + 190.50 + 50 + 100 + 324.75 + 80 + 7.
        {0,
         false,
         true,
         {QStringLiteral("Estimate #1001"), QStringLiteral("Estimate #1002"), QStringLiteral("Estimate #1003"),
          QStringLiteral("Job #2001"), QStringLiteral("Job #2002"), QStringLiteral("Job #2003"),
          QStringLiteral("Job #2005")},
         "$1,652.25"},
        // Estimates not archived: 900 + 190.50.
        {1, false, false, {QStringLiteral("Estimate #1001"), QStringLiteral("Estimate #1002")}, "$1,090.50"},
    };
    // After the loop the settings still hold the last case, estimates without the archived ones,
    // and the check for "(Archived)" that follows relies on it.
    for (const auto& c : cases) {
        s.ShowFinDocTypes = c.Types;
        s.ShowCompletedOnly = c.CompletedOnly;
        s.ShowArchives = c.Archives;
        const QStringList lines = Body(dm, s);
        QStringList numbers;
        // Keeps the first two words of a heading, so "Estimate #1001 for ..." becomes "Estimate
        // #1001" and the customer's name plays no part in the comparison.
        for (const QString& line : LinesStarting(lines, starts))
            numbers << line.section(QLatin1Char(' '), 0, 1);
        EXPECT_EQ(numbers, c.Numbers) << Joined(lines);
        EXPECT_TRUE(HasLine(lines, QStringLiteral("Grand Total: ") + QString::fromLatin1(c.Total))) << Joined(lines);
    }
    // The archived estimate says so, the others do not.
    EXPECT_FALSE(HasLine(Body(dm, s), QStringLiteral("(Archived)")));
    // ShowCompletedOnly is still false from the last case, so this is the wide choice of the
    // second case again.
    s.ShowFinDocTypes = 0;
    s.ShowArchives = true;
    const QStringList all = Body(dm, s);
    // Estimate 1003 has no customer, so nothing stands between "for" and the mark. Job 2004 is
    // archived too, but its February date keeps it out of the range.
    EXPECT_EQ(all.filter(QStringLiteral("(Archived)")),
              QStringList{QStringLiteral("Estimate #1003 for (Archived)")})
        << Joined(all);
}

TEST_P(GeneralReports, WorkInProgressListsOpenJobsOnly)
{
    TWIPReportDM dm;
    TQLWipReportSettings s;
    s.SortedBy = QStringLiteral("DueDate");
    // 2001 and 2004 are completed (2004 also archived); estimates never show.
    QStringList lines = Body(dm, s);
    // Comparing the whole list checks the selection and the order by due date at once; by number,
    // 2002 would come before 2003.
    EXPECT_EQ(LinesStarting(lines, {QStringLiteral("Job #")}),
              (QStringList{QStringLiteral("Job #2003 for Acme"), QStringLiteral("Job #2002 for Acme"),
                           QStringLiteral("Job #2005 for ") + cOBrienLookalike}))
        << Joined(lines);
    // 80 + 324.75 + 7.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Grand Total: $411.75"))) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Due Date: 3/15/2026")));

    TWIPSummaryReportDM summary;
    // The summary takes the same settings type as the full report, so the object is reused with
    // another order.
    s.SortedBy = QStringLiteral("Total");
    lines = Body(summary, s);
    // The column headings of one row come out as one line, with a single blank between them.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Due Date Number Tracking/Status Salesperson Customer Customer PO # Total")))
        << Joined(lines);
    // Empty cells leave no gap in the text: job 2005 shows nothing for Tracking/Status between its
    // number and Dana, and nothing for Customer PO # before the amount.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("3/30/2026 2005 Dana ") + cOBrienLookalike + QStringLiteral(" $7.00")))
        << Joined(lines);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Total of All Jobs $411.75")));
    s.IncludeDollarFigures = false;
    lines = Body(summary, s);
    EXPECT_FALSE(HasLine(lines, QStringLiteral("$"))) << Joined(lines);
    // Without dollar figures the total row goes altogether, caption included, instead of staying
    // with an empty amount.
    EXPECT_FALSE(HasLine(lines, QStringLiteral("Total of All Jobs")));
}

TEST_P(GeneralReports, CustomerHistoryFindsTheNamedCustomerWhateverItsName)
{
    TCustomerHistoryReportDM dm;
    TQLCustomerHistoryReportSettings s;
    s.StartDate = MarchStart();
    s.EndDate = MarchEnd();
    s.UniqueListName = cOBrien;
    QStringList lines = Body(dm, s);
    // Estimate 1001 and job 2001 in date order; 2004 is in February; the
    // look-alike's job 2005 is another customer's.
    EXPECT_EQ(LinesStarting(lines, {QStringLiteral("Estimate #"), QStringLiteral("Job #")}),
              (QStringList{QStringLiteral("Estimate #1001 for Pat O'Brien"), QStringLiteral("Job #2001 for Pat O'Brien")}))
        << Joined(lines);
    // 900.00 for the estimate and 100.00 for the job.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Grand Total: $1,000.00")));
    s.UniqueListName = cOBrienLookalike;
    lines = Body(dm, s);
    EXPECT_EQ(LinesStarting(lines, {QStringLiteral("Estimate #"), QStringLiteral("Job #")}),
              QStringList{QStringLiteral("Job #2005 for Kim")});
    // Pasted into the text of a query, this name would close the quotes and make the condition
    // true for every customer. Treated as a plain name it matches nobody.
    s.UniqueListName = QStringLiteral("' OR 'x'='x");
    lines = Body(dm, s);
    EXPECT_TRUE(LinesStarting(lines, {QStringLiteral("Estimate #"), QStringLiteral("Job #")}).isEmpty()) << Joined(lines);
    // A history without documents still prints its grand total, as zero.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Grand Total: $0.00")));
}

// A long name wraps a report's title and the headings of the documents'
// blocks, and sums of twelve digits are set smaller to fit their fields:
// what stands under a text that wraps moves down, and a caption stands
// clear of its amount, so no text prints over or against another.
TEST_P(GeneralReports, LongNamesAndLargeSumsKeepEveryTextClearOfTheNext)
{
    const QString name = QStringLiteral("Acme Sign & Display Company of Greater Springfield and the Surrounding "
                                        "Counties, Incorporated");
    // Both name columns are set, so the long text turns up whichever of the two a report prints.
    fBroker->Execute(QStringLiteral("UPDATE Customers SET UniqueListName = ?, ContactName = ? WHERE Id = ?"),
                     {name, name, QStringLiteral("C2")});
    // The company's name stands under the report's title.
    auto shop = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    shop->ShopInfo()->SetCompanyName(QStringLiteral("Bright Signs Inc."));
    SetSystemSettings(shop.Get());
    // Declared after shop and therefore run before shop is released, on any way out of the test,
    // so that the settings pointer is not left pointing at a released object and later tests start
    // without a shop.
    const auto noShop = qScopeGuard([] { SetSystemSettings(nullptr); });
    // The two open estimates add up to a thirteen-digit sum.
    const QVariant amount = fBroker->BindCurrency(Currency::Parse(QStringLiteral("500000000000")).Raw());
    // There is no WHERE, so every document gets the amount, and the total equals the subtotal
    // since discount and tax are zero. Two open estimates then give 2 x 500,000,000,000 =
    // 1,000,000,000,000.
    fBroker->Execute(QStringLiteral("UPDATE FinDocs SET Subtotal = ?, DiscountAmt = ?, SalesTaxAmount = ?, Total = ?"),
                     {amount, fBroker->BindCurrency(0), fBroker->BindCurrency(0), amount});
    TOpenEstimatesReportDM open;
    TQLOpenEstimatesReportSettings openSettings;
    TTransactionsByDateReportDM transactions;
    TQLTransactionsByDateReportSettings transactionsSettings;
    std::tie(transactionsSettings.StartDate, transactionsSettings.EndDate) = std::pair(MarchStart(), MarchEnd());
    TWIPReportDM progress;
    TQLWipReportSettings progressSettings;
    TCustomerHistoryReportDM history;
    TQLCustomerHistoryReportSettings historySettings;
    std::tie(historySettings.StartDate, historySettings.EndDate) = std::pair(MarchStart(), MarchEnd());
    // Has to equal the name written to the customer above, or the history would find no documents
    // and have no blocks to check.
    historySettings.UniqueListName = name;
    // The base types are enough for the loop: the title, the sort text and LayoutReport are
    // reached through them.
    const std::pair<TBaseReportDM*, TQLReportSettings*> runs[] = {
        {&open, &openSettings},
        {&transactions, &transactionsSettings},
        {&progress, &progressSettings},
        {&history, &historySettings},
    };
    for (const auto& [dm, settings] : runs) {
        settings->ReportTitle = name + QStringLiteral("  Report");
        // "Customer" has to be a listed choice of all four reports, as LayoutReport throws on any
        // other sort text.
        settings->SortedBy = QStringLiteral("Customer");
        const TkvReportLayout layout = dm->LayoutReport(settings);
        // Names the report in a failure message, since the four share the same checks.
        SCOPED_TRACE(dm->metaObject()->className());
        // The last word of the long name: finding it shows that the text went on to a further line
        // and was not cut off.
        EXPECT_TRUE(kvReportAsText(layout).contains(QStringLiteral("Incorporated")));
        // Qt may set a right-aligned caption one layout pixel (a 96th of
        // an inch) to the right.
        for (int page = 0; page < layout.PageCount(); ++page)
            ExpectTextLinesApart(layout, page, kvCaptionGap - 25.4 / 96 - 0.01);
    }
    const QStringList lines = Body(open, openSettings);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Grand Total: $1,000,000,000,000.00"))) << Joined(lines);
}

// A plain TEST: the function works on two amounts alone, so there is no need to repeat it for each
// engine.
TEST(ConversionPercentages, FollowTheTwoRulesAndRoundAHalfUp)
{
    // The jobs' share is jobs / (estimates + jobs), rounded, and the estimates get what is left of
    // 100. With 875 and 125 the share is 12.5%, so the jobs show 13 and the estimates 87; rounding
    // both halves up would give 88 and a sum of 101. The cases around one unit fix the limits:
    // 0.99 of jobs counts as none, while estimates of exactly 1 without jobs show 0% for both.
    const struct
    {
        const char* Estimates;
        const char* Jobs;
        const char* Text;
    } cases[] = {
        {"900", "100", "Estimates 90% / Jobs 10%"},
        {"875", "125", "Estimates 87% / Jobs 13%"}, // 12.5 rounds up
        {"625", "375", "Estimates 62% / Jobs 38%"}, // 37.5 rounds up
        {"500", "0", "Estimates 100% / Jobs 0%"},    // jobs under one unit
        {"500", "0.99", "Estimates 100% / Jobs 0%"},
        {"0.50", "0.50", "Estimates 0% / Jobs 0%"},  // all under one unit
        {"1", "0", "Estimates 0% / Jobs 0%"},        // estimates not over one unit
        {"0", "250", "Estimates 0% / Jobs 100%"},
        {"1", "2", "Estimates 33% / Jobs 67%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvConversionPercentages(Currency::Parse(QString::fromLatin1(c.Estimates)),
                                          Currency::Parse(QString::fromLatin1(c.Jobs))),
                  QString::fromLatin1(c.Text))
            << c.Estimates << " " << c.Jobs;
}

TEST_P(GeneralReports, ConversionGroupsByCustomerOrSalesperson)
{
    TConversionReportDM dm;
    TQLConversionReportSettings s;
    s.StartDate = MarchStart();
    s.EndDate = MarchEnd();
    // cAllCustomers stands in the place of a name and turns the choice of one customer off; the
    // end of the test puts a real name there.
    s.Customer = cAllCustomers;
    s.SortedBy = QStringLiteral("Customer");
    QStringList lines = Body(dm, s);
    const QStringList byCustomer{QStringLiteral("No Customer"), QStringLiteral("Acme"), cOBrienLookalike, cOBrien};
    QStringList headings;
    // The list's contains compares whole lines, so a name inside a longer line is not taken for a
    // heading. A group printed in two pieces would add its heading twice and fail the comparison.
    for (const QString& line : lines)
        if (byCustomer.contains(line))
            headings << line;
    EXPECT_EQ(headings, byCustomer) << Joined(lines);
    // No customer: estimate 1003 (50) only. Acme: 190.50 against
    // 324.75 + 80 = 404.75, 404.75 / 595.25 = 68.0%. The look-alike: job
    // 2005 only. O'Brien: 900 against 100.
    EXPECT_EQ(LinesStarting(lines, {QStringLiteral("Estimates ")}),
              (QStringList{QStringLiteral("Estimates Total: $50.00"), QStringLiteral("Estimates 100% / Jobs 0%"),
                           QStringLiteral("Estimates Total: $190.50"), QStringLiteral("Estimates 32% / Jobs 68%"),
                           QStringLiteral("Estimates 0% / Jobs 100%"), QStringLiteral("Estimates Total: $900.00"),
                           QStringLiteral("Estimates 90% / Jobs 10%"),
                           // 1140.50 against 511.75: 511.75 / 1652.25 = 30.97%.
                           QStringLiteral("Estimates 69% / Jobs 31%")}))
        << Joined(lines);
    // Acme's two jobs, 324.75 + 80, summed within the group.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Jobs Total: $404.75")));
    // The report's footer words its totals the other way round from a group's "Estimates Total",
    // so the two cannot be mixed up here. The sum is 50 + 190.50 + 900.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Total Estimates: $1,140.50")));
    // 404.75 for Acme, 7 for the look-alike and 100 for O'Brien.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Total Jobs: $511.75")));
    EXPECT_EQ(dm.EstimatesTotal(), Currency::Parse(QStringLiteral("1140.50")));

    // Grouped by salesperson the documents without one come first.
    s.SortedBy = QStringLiteral("Salesperson");
    lines = Body(dm, s);
    // The list still holds the customers' headings from the first grouping, which would otherwise
    // stand before the new ones.
    headings.clear();
    const QStringList bySalesperson{QStringLiteral("No Salesperson"), QStringLiteral("Dana"), QStringLiteral("Lee")};
    for (const QString& line : lines)
        if (bySalesperson.contains(line))
            headings << line;
    EXPECT_EQ(headings, bySalesperson) << Joined(lines);
    // Nobody's: 50 against 80 (61.5%); Dana: 900 against 107 (10.6%); Lee:
    // 190.50 against 324.75 (63.0%).
    EXPECT_EQ(LinesStarting(lines, {QStringLiteral("Estimates 1"), QStringLiteral("Estimates 3"),
                               QStringLiteral("Estimates 8"), QStringLiteral("Estimates 9")}),
              (QStringList{QStringLiteral("Estimates 38% / Jobs 62%"), QStringLiteral("Estimates 89% / Jobs 11%"),
                           QStringLiteral("Estimates 37% / Jobs 63%")}))
        << Joined(lines);

    // One customer, by name.
    s.Customer = cOBrien;
    lines = Body(dm, s);
    // SortedBy is still "Salesperson", so the heading is now a salesperson's, but the figures are
    // this customer's alone: 100 / 1,000 = 10% jobs.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Estimates 90% / Jobs 10%"))) << Joined(lines);
    EXPECT_FALSE(HasLine(lines, QStringLiteral("Acme")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Total Jobs: $100.00")));
}

TEST_P(GeneralReports, SalesBySalespersonSumsEveryRowOfAGroup)
{
    TSalesBySalespersonReportDM dm;
    TQLSalesBySalespersonReportSettings s;
    s.StartDate = MarchStart();
    s.EndDate = MarchEnd();
    s.SalespersonName = cAllSalespeople;
    s.Status = cAllStatuses;
    s.IncludeEstimates = true;
    s.DetailedReport = true;
    // Dana: 900 + 100 + 7; Lee: 190.50 + 324.75; documents without a
    // salesperson are nobody's.
    QStringList lines = Body(dm, s);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Dana's Total From 3/1/2026 to 3/31/2026: $1,007.00"))) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Lee's Total From 3/1/2026 to 3/31/2026: $515.25")));
    // A detail line of the report: kind and number, customer, total and status.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Job #2002 Acme $324.75 Proofing")));
    // Estimate 1003 and job 2003 have no salesperson, and this report drops such documents; the
    // conversion report gathers them under "No Salesperson".
    EXPECT_FALSE(HasLine(lines, QStringLiteral("#1003")));
    EXPECT_FALSE(HasLine(lines, QStringLiteral("#2003")));

    // Not detailed: one total line a salesperson, the same sums.
    s.DetailedReport = false;
    lines = Body(dm, s);
    // The number sign appears in the detail lines, so its absence shows that none was printed.
    EXPECT_EQ(lines.filter(QStringLiteral("#")).size(), 0) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Dana's Total From 3/1/2026 to 3/31/2026: $1,007.00")));

    // Jobs only: Dana 100 + 7, Lee 324.75.
    s.IncludeEstimates = false;
    lines = Body(dm, s);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Dana's Total From 3/1/2026 to 3/31/2026: $107.00"))) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, QStringLiteral("Lee's Total From 3/1/2026 to 3/31/2026: $324.75")));

    // One salesperson and one status (filtered after the query).
    s.IncludeEstimates = true;
    // Both of Lee's documents are in "Proofing", so with estimates included again the sum is the
    // full 190.50 + 324.75.
    s.SalespersonName = QStringLiteral("Lee");
    s.Status = QStringLiteral("Proofing");
    lines = Body(dm, s);
    // The prefix "Lee" catches both the heading and the total line, while "Dana" is there to show
    // that nobody else's group is printed.
    EXPECT_EQ(LinesStarting(lines, {QStringLiteral("Dana"), QStringLiteral("Lee")}),
              (QStringList{QStringLiteral("Lee"), QStringLiteral("Lee's Total From 3/1/2026 to 3/31/2026: $515.25")}))
        << Joined(lines);

    // A status no document has: only the title band.
    s.SalespersonName = cAllSalespeople;
    s.Status = QStringLiteral("Completed ");
    // Body leaves the title band out, hence the empty list. Unlike the customer history, this
    // report prints no zero total when nothing is selected.
    EXPECT_TRUE(Body(dm, s).isEmpty()) << Joined(Body(dm, s));
}

TEST_P(GeneralReports, MaterialsByVendorGroupsTheCheckedVendorsItemsByList)
{
    TMaterialsByVendorReportDM dm;
    TQLMaterialsByVendorSettings s;
    s.VendorsToPrint = {QStringLiteral("signs supply")}; // compared ignoring case
    QStringList lines = Body(dm, s);
    // An ASSERT, so that the test stops here if the vendor was not found, before the long
    // comparison of lines.
    ASSERT_EQ(dm.Vendors().size(), 1u);
    // The full text in order: the vendor's name, phone and address, the column captions, then each
    // list's name followed by its items. Lists and items are in alphabetical order, and in all
    // three rows the total is twice the cost, as in 3.00 and 6.00.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Materials Purchased From Signs Supply"), QStringLiteral("555-0303"),
                                  QStringLiteral("1 Main St"), QStringLiteral("Springfield, IL 62701"),
                                  QStringLiteral("Cost Total"), QStringLiteral("Edging"), QStringLiteral("Trim 3.00 6.00"),
                                  QStringLiteral("Hardware"), QStringLiteral("Anchor 0.75 1.50"),
                                  QStringLiteral("Bolt 1.25 2.50")}))
        << Joined(lines);
    // An empty choice means no vendor, not all of them.
    s.VendorsToPrint.clear();
    EXPECT_TRUE(Body(dm, s).isEmpty());
}

// TEST_P defines tests without running them; this line supplies the engines they run on. The plain
// TEST above does not depend on it.
INSTANTIATE_BOTH_ENGINES(GeneralReports);

} // namespace
