// Line items and documents: discount lines, quantity discounts, groups and
// their breakdowns, tax details, the totals of estimates, jobs and purchase
// orders, how far a change travels, and whole documents stored and read
// back on both engines.
#include "Attribute.h"
#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "kvError.h"
#include "PeopleTestSupport.h"
#include "qlboCustomer.h"
#include "qlboDeposit.h"
#include "qlboDiscount.h"
#include "qlboDiscountLineItem.h"
#include "qlboEstimate.h"
#include "qlboFinDoc.h"
#include "qlboHardNumbers.h"
#include "qlboJob.h"
#include "qlboLineItem.h"
#include "qlboPurchaseOrder.h"
#include "qlboPurchaseOrderLineItem.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"
#include "qlboServices.h"
#include "qlboSystemSettings.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <thread>

namespace {

TObjectRef<TQLboSalesTax> Rate(double aPercent, const char* aId)
{
    auto t = NewObject<TQLboSalesTax>("TQLboSalesTax");
    t->SetId(QString::fromLatin1(aId));
    t->SetPercentage(aPercent);
    return t;
}

// A plain line of aQuantity at aEach, without a quantity-discount rule.
TObjectRef<TQLboLineItem> Line(double aEach, double aQuantity = 1, TQLboSalesTax* aTax = nullptr)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetSalesTax(aTax);
    line->SetNonDiscountedEachPrice(aEach);
    line->SetEach(aEach);
    line->SetQuantity(aQuantity);
    line->Recalculate();
    return line;
}

TObjectRef<TQLboLineItem> Group(std::initializer_list<TQLboLineItem*> aChildren)
{
    auto group = NewObject<TQLboLineItem>("TQLboLineItem");
    group->SetQuantityDiscount(nullptr);
    group->SetIsGroupItem(true);
    for (TQLboLineItem* child : aChildren)
        group->AddLineItem(child);
    return group;
}

TObjectRef<TQLboDiscountLineItem> DiscountLine(double aEach)
{
    auto line = NewObject<TQLboDiscountLineItem>("TQLboDiscountLineItem");
    line->SetEach(aEach);
    return line;
}

TObjectRef<TQLboDiscount> Discount(double aPercent)
{
    auto d = NewObject<TQLboDiscount>("TQLboDiscount");
    d->SetPercentage(aPercent);
    return d;
}

TObjectRef<TQLboEstimate> Estimate(std::initializer_list<TQLboLineItem*> aLines)
{
    auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
    doc->SetTaxExempt(false);
    for (TQLboLineItem* line : aLines)
        doc->LineItem()->AddLineItem(line);
    return doc;
}

TEST(LineItems, DiscountLinesCountTheLinesSinceThePreviousOne)
{
    auto first = DiscountLine(-10);
    auto second = DiscountLine(-10);
    auto leading = DiscountLine(-10);
    auto a = Line(100), b = Line(50), c = Line(200);
    auto root = Group({leading.Get(), a.Get(), b.Get(), first.Get(), c.Get(), second.Get()});
    root->RecalculateTree();
    EXPECT_EQ(leading->Total(), Currency());
    EXPECT_EQ(first->Total(), Money("-15.00"));
    EXPECT_EQ(second->Total(), Money("-20.00"));
    EXPECT_EQ(root->Total(), Money("315.00"));

    // A change above a discount line reaches it and the group.
    b->SetEach(150);
    b->SetNonDiscountedEachPrice(150);
    EXPECT_EQ(first->Total(), Money("-25.00"));
    EXPECT_EQ(root->Total(), Money("405.00"));

    const std::pair<double, double> clamps[] = {{-150, -100}, {120, 100}, {-10, -10}, {-100, -100}};
    for (const auto& [given, stored] : clamps) {
        auto d = DiscountLine(given);
        EXPECT_EQ(d->Each(), stored) << given;
        d->SetQuantity(5);
        EXPECT_EQ(d->Quantity(), 1) << given;
    }
}

TEST(LineItems, QuantityDiscountRuleAndOverriddenGroups)
{
    auto rule = NewObject<TQLboQuantityDiscount>("TQLboQuantityDiscount");
    rule->SetId(QStringLiteral("Q"));
    const struct
    {
        double Quantity;
        bool Apply;
        double Each;
        const char* Total;
    } cases[] = {
        {12, true, 9.00, "108.00"}, {4, true, 10.00, "40.00"},  {30, true, 7.50, "225.00"},
        {12, false, 10.00, "120.00"}, {0, true, 10.00, "10.00"}, // a zero quantity counts as one
    };
    for (const auto& c : cases) {
        auto line = Line(10);
        line->SetQuantityDiscount(rule.Get());
        line->SetApplyQuantityDiscount(c.Apply);
        line->SetQuantity(c.Quantity);
        EXPECT_DOUBLE_EQ(line->Each(), c.Each) << c.Quantity;
        EXPECT_EQ(line->Total(), Money(c.Total)) << c.Quantity;
    }

    // An overridden group keeps its own price; no quantity discount applies.
    auto group = Group({Line(10).Get(), Line(20).Get()});
    group->SetQuantityDiscount(rule.Get());
    group->RecalculateTree();
    EXPECT_EQ(group->Total(), Money("30.00"));
    group->SetOverridden(true);
    group->SetEach(25);
    group->SetQuantity(6);
    EXPECT_DOUBLE_EQ(group->Each(), 25);
    EXPECT_EQ(group->Total(), Money("150.00"));

    // A line of the free-form plug-in loses its rule at its next pass.
    auto freeForm = Line(10, 12);
    freeForm->SetQuantityDiscount(rule.Get());
    freeForm->SetPluginName(kvFreeFormPluginName);
    freeForm->Recalculate();
    EXPECT_TRUE(freeForm->QDiscID().isEmpty());
    EXPECT_FALSE(freeForm->QuantityDiscount());
    EXPECT_FALSE(freeForm->ApplyQuantityDiscount());
}

TEST(LineItems, NonPrintingChildrenLeaveThePrintedTotalsButNotTheBreakdown)
{
    auto tax = Rate(10, "T");
    auto shown = Line(10, 1, tax.Get()), hidden = Line(20, 1, tax.Get());
    hidden->SetPrint(false);
    for (TQLboLineItem* l : {shown.Get(), hidden.Get()})
        l->HardNumbers()->SetMaterialCost(Money("4.00"));
    auto group = Group({shown.Get(), hidden.Get()});
    group->RecalculateTree();
    EXPECT_EQ(group->Total(), Money("30.00"));

    group->SetIgnoreNonPrintingSubItems(true);
    group->Recalculate();
    EXPECT_EQ(group->Total(), Money("10.00"));
    EXPECT_EQ(group->GetSalesTaxAmt(), Money("1.00"));
    shown->SetPrint(false);
    group->Recalculate();
    EXPECT_EQ(group->Total(), Currency());
    EXPECT_EQ(group->GetSalesTaxAmt(), Currency());
    EXPECT_EQ(group->HardNumbers()->GetMaterialCost(), Money("8.00"));
}

// A group keeps its worked-out tax only inside a tree pass opened on its
// own thread: a pass open on another thread meanwhile does not make this
// thread's kept figure good, so a changed rate shows at once.
TEST(LineItems, AGroupKeepsItsTaxOnlyInsideAPassOfItsOwnThread)
{
    auto tax = Rate(10, "T");
    auto line = Line(10, 1, tax.Get());
    auto group = Group({line.Get()});
    std::promise<void> opened;
    std::promise<void> finished;
    std::thread other([&opened, done = finished.get_future()] {
        const TQLboLineItem::TTreeTaxScope pass;
        opened.set_value();
        done.wait();
    });
    const auto join = qScopeGuard([&] {
        finished.set_value();
        other.join();
    });
    opened.get_future().wait();
    group->Recalculate();
    EXPECT_EQ(group->GetSalesTaxAmt(), Money("1.00"));
    tax->SetPercentage(20);
    EXPECT_EQ(group->GetSalesTaxAmt(), Money("2.00"));
}

TEST(LineItems, TaxDetailsByTax)
{
    auto a = Rate(5, "A"), b = Rate(8, "B");
    auto group = Group({Line(100, 1, a.Get()).Get(), Line(50, 1, b.Get()).Get(), Line(10, 1, a.Get()).Get(),
                        Line(7, 1, nullptr).Get()});
    group->SetQuantity(2);
    group->RecalculateTree();
    TQLSalesTaxDetails details;
    group->FetchSalesTaxDetails(details, 0, false, 1);
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details[0].SalesTaxID, QStringLiteral("A"));
    EXPECT_EQ(details[0].Amount, Money("11.00"));
    EXPECT_EQ(details[1].SalesTaxID, QStringLiteral("B"));
    EXPECT_EQ(details[1].Amount, Money("8.00"));
    EXPECT_EQ(group->GetSalesTaxAmt(), Money("19.00"));
}

TEST(Documents, DiscountTaxAndTotal)
{
    auto tax = Rate(8, "T8");
    auto line = Line(100, 1, tax.Get());
    auto doc = Estimate({line.Get()});
    auto discount = Discount(10);
    doc->SetDiscount(discount.Get());
    EXPECT_EQ(doc->Subtotal(), Money("100.00"));
    EXPECT_EQ(doc->DiscountAmt(), Money("10.00"));
    EXPECT_EQ(doc->SalesTaxAmount(), Money("7.20"));
    EXPECT_EQ(doc->Total(), Money("97.20"));
    EXPECT_EQ(doc->LineItem()->HardNumbers()->GetJobDiscount(), Money("-10.00"));

    // A new line updates every total in the same pass.
    doc->LineItem()->AddLineItem(Line(50).Get());
    EXPECT_EQ(doc->Subtotal(), Money("150.00"));
    EXPECT_EQ(doc->DiscountAmt(), Money("15.00"));
    EXPECT_EQ(doc->Total(), Money("142.20"));

    doc->SetTaxExempt(true);
    EXPECT_EQ(doc->SalesTaxAmount(), Currency());
    EXPECT_EQ(doc->Total(), Money("135.00"));
    QStringList lines{QStringLiteral("stale")};
    doc->FetchSalesTaxDetails(lines, false);
    EXPECT_TRUE(lines.isEmpty());
}

// The details always add up to the document's tax: the last line takes the
// difference the rounding of each line left, also when it is the only one.
TEST(Documents, TaxDetailsAddUpToTheTax)
{
    auto a = Rate(6.25, "A"), b = Rate(6.25, "B");
    const struct
    {
        std::vector<TQLboSalesTax*> Taxes;
        QStringList Expected;
    } cases[] = {
        {{a.Get(), a.Get()}, {QStringLiteral("A=1.25")}},
        {{a.Get(), b.Get(), b.Get()}, {QStringLiteral("A=0.63"), QStringLiteral("B=1.25")}},
    };
    for (const auto& c : cases) {
        auto doc = Estimate({});
        std::vector<TObjectRef<TQLboLineItem>> lines;
        for (TQLboSalesTax* t : c.Taxes) {
            lines.push_back(Line(10, 1, t));
            doc->LineItem()->AddLineItem(lines.back().Get());
        }
        QStringList details;
        doc->FetchSalesTaxDetails(details, false);
        EXPECT_EQ(details, c.Expected);
        TQLSalesTaxDetails amounts;
        doc->FetchSalesTaxDetails(amounts, false);
        Currency sum;
        for (const auto& d : amounts)
            sum += d.Amount;
        EXPECT_EQ(sum, doc->SalesTaxAmount());
    }
}

TEST(Documents, JobTotalLeavesOutTheDeposit)
{
    auto job = NewObject<TQLboJob>("TQLboJob");
    job->SetTaxExempt(true);
    auto line = Line(500);
    job->LineItem()->AddLineItem(line.Get());
    job->Deposit()->SetTotal(Money("200.00"));
    EXPECT_EQ(job->Total(), Money("300.00"));
    job->Deposit()->SetTotal(Currency());
    EXPECT_EQ(job->Total(), Money("500.00"));
}

TEST(Documents, PurchaseOrderKeepsFourDecimals)
{
    auto po = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
    const auto addLine = [&](int aQuantity, const char* aEach, bool aTaxable) {
        auto line = NewObject<TQLboPOLineItem>("TQLboPOLineItem");
        line->SetQuantity(aQuantity);
        line->SetEach(Money(aEach));
        line->SetTaxable(aTaxable);
        po->AddLineItem(line.Get());
    };
    auto tax = Rate(5, "T5");
    auto discount = Discount(10);
    addLine(2, "10.00", true);
    addLine(1, "5.00", false);
    po->SetDiscount(discount.Get());
    po->SetSalesTax(tax.Get());
    EXPECT_EQ(po->Subtotal(), Money("25.00"));
    EXPECT_EQ(po->DiscountAmount(), Money("2.50"));
    EXPECT_EQ(po->SalesTaxAmount(), Money("0.90"));
    EXPECT_EQ(po->Total(), Money("23.40"));

    auto po2 = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
    auto tax2 = Rate(7.25, "T7");
    auto line = NewObject<TQLboPOLineItem>("TQLboPOLineItem");
    line->SetEach(Money("10.01"));
    line->SetTaxable(true);
    po2->AddLineItem(line.Get());
    po2->SetSalesTax(tax2.Get());
    EXPECT_EQ(po2->SalesTaxAmount(), Money("0.7257"));
}

// An order takes its discount and its tax as a document does: the exact
// percentage of the amount, rounded once, halves to even (7.5 % of 1.01 is
// 0.07575, so 0.0758; in doubles it came to 0.0757).
TEST(Documents, PurchaseOrderTakesExactPercentages)
{
    struct Case {
        double discountPercent; // 0: no discount
        double taxPercent;      // 0: no tax
        const char* discount;
        const char* tax;
        const char* total;
    };
    const Case cases[] = {
        {7.5, 0, "0.0758", "0", "0.9342"},
        {0, 7.5, "0", "0.0758", "1.0858"},
        {7.5, 50, "0.0758", "0.4671", "1.4013"}, // the tax on 1.01 less 0.0758
    };
    for (const Case& c : cases) {
        auto po = NewObject<TQLboPurchaseOrder>("TQLboPurchaseOrder");
        auto line = NewObject<TQLboPOLineItem>("TQLboPOLineItem");
        line->SetQuantity(1);
        line->SetEach(Money("1.01"));
        line->SetTaxable(true);
        po->AddLineItem(line.Get());
        auto discount = Discount(c.discountPercent);
        auto tax = Rate(c.taxPercent, "T");
        if (c.discountPercent != 0)
            po->SetDiscount(discount.Get());
        if (c.taxPercent != 0)
            po->SetSalesTax(tax.Get());
        EXPECT_EQ(po->DiscountAmount(), Money(c.discount)) << c.discountPercent << " / " << c.taxPercent;
        EXPECT_EQ(po->SalesTaxAmount(), Money(c.tax)) << c.discountPercent << " / " << c.taxPercent;
        EXPECT_EQ(po->Total(), Money(c.total)) << c.discountPercent << " / " << c.taxPercent;
    }
}

// A value changed three levels down recalculates each line above it, and
// the document, once.
TEST(Documents, NestedChangeRecalculatesEachAncestorOnce)
{
    auto leaf = Line(10);
    auto inner = Group({leaf.Get(), Line(5).Get(), DiscountLine(-10).Get()});
    auto outer = Group({inner.Get(), Line(1).Get()});
    auto doc = Estimate({outer.Get(), DiscountLine(-10).Get()});
    doc->RecalculateAll();
    EXPECT_EQ(doc->Total(), Money("13.05"));

    std::map<TQLboObject*, int> passes;
    const auto count = [&](TQLboObject* aSender) { ++passes[aSender]; };
    for (TQLboObject* o : std::initializer_list<TQLboObject*>{inner.Get(), outer.Get(), doc->LineItem(), doc.Get()})
        o->SetAfterRecalculate(count);
    leaf->SetEach(20);
    EXPECT_EQ(doc->Total(), Money("21.15"));
    for (TQLboObject* o : std::initializer_list<TQLboObject*>{inner.Get(), outer.Get(), doc->LineItem(), doc.Get()})
        EXPECT_EQ(passes[o], 1) << (o == doc.Get() ? "doc" : o == doc->LineItem() ? "root" : o == outer.Get() ? "outer" : "inner");
}

// Shares of an amount are rounded once from the exact decimal product: a
// percentage such as 7.5 or 17.5 has no exact binary fraction / 100, and a
// half ten-thousandth must not fall to the wrong side for that.
TEST(LineItems, DiscountLineRoundsTheExactShare)
{
    const struct
    {
        double Each;
        double Above;
        const char* Total;
    } cases[] = {{-7.5, 1.01, "-0.0758"}, {-17.5, 2.01, "-0.3518"}, {7.5, 1.01, "0.0758"}};
    for (const auto& c : cases) {
        auto discount = DiscountLine(c.Each);
        auto root = Group({Line(c.Above).Get(), discount.Get()});
        root->RecalculateTree();
        EXPECT_EQ(discount->Total(), Money(c.Total)) << c.Each;
    }
}

TEST(Documents, DiscountAmountRoundsTheExactShare)
{
    const struct
    {
        double Percent;
        double Subtotal;
        const char* Amount;
    } cases[] = {{7.5, 1.01, "0.0758"}, {17.5, 2.01, "0.3518"}};
    for (const auto& c : cases) {
        auto line = Line(c.Subtotal);
        auto doc = Estimate({line.Get()});
        auto discount = Discount(c.Percent);
        doc->SetDiscount(discount.Get());
        EXPECT_EQ(doc->DiscountAmt(), Money(c.Amount)) << c.Percent;
        EXPECT_EQ(doc->LineItem()->HardNumbers()->GetJobDiscount(), -Money(c.Amount)) << c.Percent;
    }
}

// 5 % of 60.00 less 92.5 %: 0.225 of tax, to the cent 0.23; 1 - 0.925 in
// doubles lies further below 0.075 than the cent rounding tolerates.
TEST(Documents, TaxLessADeepDiscountKeepsItsHalfCent)
{
    auto tax = Rate(5, "T5");
    auto line = Line(60, 1, tax.Get());
    auto doc = Estimate({line.Get()});
    auto discount = Discount(92.5);
    doc->SetDiscount(discount.Get());
    EXPECT_EQ(doc->SalesTaxAmount(), Money("0.23"));
    EXPECT_EQ(doc->Total(), Money("4.73"));
}

TEST(HardNumbers, LabourProfitShareRoundsTheExactProduct)
{
    auto settings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    settings->SetProfitLaborPercentage(30);
    const auto unload = qScopeGuard([] { SetSystemSettings(nullptr); });
    SetSystemSettings(settings.Get());
    auto hn = NewObject<TQLboHardNumbers>("TQLboHardNumbers");
    hn->SetDesignLabor(Money("0.0005"));     // 0.00015: the half goes to the even 0.0002
    hn->SetProductionLabor(Money("0.0025")); // 0.00075: to 0.0008
    EXPECT_EQ(hn->ProfitDesignLabor(), Money("0.0002"));
    EXPECT_EQ(hn->OverheadDesignLabor(), Money("0.0003"));
    EXPECT_EQ(hn->ProfitProductionLabor(), Money("0.0008"));
    EXPECT_EQ(hn->OverheadProductionLabor(), Money("0.0017"));
}

// A price of one ten-thousandth against a huge profit: the percentage is
// the largest whole number the type holds, not a wrapped one.
TEST(HardNumbers, ProfitPercentageBeyondTheIntegerRange)
{
    auto hn = NewObject<TQLboHardNumbers>("TQLboHardNumbers");
    hn->SetMaterialMarkup(Money("900000000000000.0001"));
    hn->SetMaterialCost(Money("-900000000000000"));
    EXPECT_EQ(hn->ProfitPercentage(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(hn->ExpensePercentage(), 100 - std::numeric_limits<qint32>::max());
}

// A rule of 7.5 % per 5 pieces: 5 pieces take 7.5 % off.
TObjectRef<TQLboQuantityDiscount> SevenAndAHalfPerFive()
{
    auto rule = NewObject<TQLboQuantityDiscount>("TQLboQuantityDiscount");
    rule->SetId(QStringLiteral("Q75"));
    rule->SetDiscountPerNumPieces(7.5);
    return rule;
}

TEST(LineItems, QuantityDiscountRoundsTheExactShare)
{
    auto rule = SevenAndAHalfPerFive();
    auto line = Line(1.01);
    line->SetQuantityDiscount(rule.Get());
    line->SetQuantity(5);
    // 1.01 x 7.5 % = 0.07575, rounded to 0.0758.
    EXPECT_DOUBLE_EQ(line->Each(), 0.9342);
}

// The share is the exact percentage of the price each, rounded once, halves
// to even, as a document's discount is; a price each of more than four
// decimals is not cut to four first. A negative quantity takes the
// discount of its magnitude.
TEST(LineItems, QuantityDiscountTakesTheExactPercentage)
{
    struct Case {
        double each;
        double percentPerStep;
        qint32 pieces;
        double quantity;
        double expectedEach;
        const char* expectedTotal;
    };
    const Case cases[] = {
        {4772.75, 2.5, 12, 12, 4653.4312, "55841.17"},   // 119.31875 off
        {4772.75, 2.5, 12, -12, 4653.4312, "-55841.17"},
        {1.01, 7.5, 5, 5, 0.9342, "4.67"},               // 0.07575 off
        {100.0 / 3, 5, 5, 5, 100.0 / 3 - 1.6667, "158.33"}, // 1.66666...: not 1.666665
    };
    for (const Case& c : cases) {
        auto rule = NewObject<TQLboQuantityDiscount>("TQLboQuantityDiscount");
        rule->SetDiscountPerNumPieces(c.percentPerStep);
        rule->SetNumPieces(c.pieces);
        auto line = Line(c.each);
        line->SetQuantityDiscount(rule.Get());
        line->SetQuantity(c.quantity);
        EXPECT_DOUBLE_EQ(line->Each(), c.expectedEach) << c.each << " x " << c.quantity;
        EXPECT_EQ(line->Total(), Money(c.expectedTotal)) << c.each << " x " << c.quantity;
    }
}

TEST(LineItems, GroupTaxTakesTheExactQuantityDiscount)
{
    auto rule = SevenAndAHalfPerFive();
    auto tax = Rate(10, "T");
    auto group = Group({Line(0.10, 1, tax.Get()).Get()});
    group->SetQuantityDiscount(rule.Get());
    group->SetQuantity(5);
    group->RecalculateTree();
    // 0.0100 x 5 = 0.0500, less 7.5 %: 0.04625, the half to the even 0.0462.
    EXPECT_EQ(group->GetSalesTaxAmt(), Money("0.0462"));
    EXPECT_EQ(group->GetSalesTaxAmtOld(), Money("0.0462"));
    TQLSalesTaxDetails details;
    group->FetchSalesTaxDetails(details, 0, false, 1);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0].Amount, Money("0.0462"));
}

// The details of each tax come from that tax's lines through the same
// quantities and discounts as the document's tax; the last line takes only
// what the rounding of each line leaves.
TEST(Documents, TaxDetailsFollowEachTaxThroughGroups)
{
    auto a = Rate(6.25, "A"), b = Rate(6.25, "B");
    auto rule = NewObject<TQLboQuantityDiscount>("TQLboQuantityDiscount"); // 10 % for 12 pieces
    rule->SetId(QStringLiteral("Q"));
    // Outer group of 10 around a group of 1 around 100.00 taxed A.
    const auto nested = [&] {
        auto outer = Group({Group({Line(100, 1, a.Get()).Get()}).Get()});
        outer->SetQuantity(10);
        return outer;
    };
    // A group of 12 that names the rule but does not apply it.
    const auto unapplied = [&] {
        auto group = Group({Line(16, 1, a.Get()).Get()});
        group->SetQuantityDiscount(rule.Get());
        group->SetApplyQuantityDiscount(false);
        group->SetQuantity(12);
        return group;
    };
    const struct
    {
        const char* Name;
        std::function<TObjectRef<TQLboEstimate>()> Make;
        const char* Tax;
        QStringList Details;
    } cases[] = {
        {"nested", [&] { return Estimate({nested().Get(), Line(1, 1, b.Get()).Get()}); }, "62.56",
         {"A=62.5", "B=0.06"}},
        {"quantity discount not applied", [&] { return Estimate({unapplied().Get(), Line(8, 1, b.Get()).Get()}); },
         "12.50", {"A=12", "B=0.5"}},
        // The discount line takes 10 % of the outer group's 1000.00 and of
        // its 62.50 of tax.
        {"discount line under a nested group",
         [&] { return Estimate({nested().Get(), DiscountLine(-10).Get(), Line(1, 1, b.Get()).Get()}); }, "56.31",
         {"A=56.25", "B=0.06"}},
        // 0.625 each, 1.25 together: the last line gives back the cent.
        {"a cent over", [&] { return Estimate({Line(10, 1, a.Get()).Get(), Line(10, 1, b.Get()).Get()}); }, "1.25",
         {"A=0.63", "B=0.62"}},
    };
    for (const auto& c : cases) {
        auto doc = c.Make();
        doc->RecalculateAll();
        EXPECT_EQ(doc->SalesTaxAmount(), Money(c.Tax)) << c.Name;
        QStringList details;
        doc->FetchSalesTaxDetails(details, false);
        EXPECT_EQ(details, c.Details) << c.Name;
    }
}

// Three taxes whose lines each round up: the cents are one over the tax,
// and the last line, at 0.00, cannot give it back.
TEST(Documents, TaxDetailsAreNeverPushedBelowZero)
{
    auto a = Rate(10, "A"), b = Rate(10, "B"), c = Rate(10, "C");
    auto doc = Estimate({Line(0.05, 1, a.Get()).Get(), Line(0.05, 1, b.Get()).Get(), Line(0.04, 1, c.Get()).Get()});
    // 0.005 + 0.005 + 0.004 = 0.014: a tax of 0.01, lines of 0.01, 0.01, 0.00.
    EXPECT_EQ(doc->SalesTaxAmount(), Money("0.01"));
    TQLSalesTaxDetails details;
    doc->FetchSalesTaxDetails(details, false);
    ASSERT_EQ(details.size(), 3);
    Currency sum;
    for (const auto& d : details) {
        EXPECT_GE(d.Amount, Currency()) << d.SalesTaxID.toStdString();
        sum += d.Amount;
    }
    EXPECT_EQ(sum, Money("0.01"));
    EXPECT_EQ(details[2].Amount, Currency());
}

// A line that does not print inside a printing group is part of the group's
// printed price and tax, so it has its detail line; a document line that
// does not print has neither.
TEST(Documents, PrintedTaxDetailsCoverThePrintedTax)
{
    auto t = Rate(10, "T"), u = Rate(10, "U");
    const struct
    {
        bool Printing;
        bool Ignore;
        const char* Tax;
        QStringList Details;
    } cases[] = {
        {true, true, "10.00", {"T=10"}},
        {true, false, "10.00", {"T=10"}},
        {false, false, "15.00", {"T=10", "U=5"}},
        {false, true, "15.00", {"T=10"}}, // the details of the printing lines only
    };
    for (const auto& c : cases) {
        auto hidden = Line(100, 1, t.Get());
        hidden->SetPrint(false);
        auto hiddenLine = Line(50, 1, u.Get());
        hiddenLine->SetPrint(false);
        auto doc = Estimate({Group({hidden.Get()}).Get(), hiddenLine.Get()});
        doc->SetIgnoreNonPrintingLineItemsWhenRecalculating(c.Printing);
        EXPECT_EQ(doc->SalesTaxAmount(), Money(c.Tax)) << c.Printing << c.Ignore;
        QStringList details;
        doc->FetchSalesTaxDetails(details, c.Ignore);
        EXPECT_EQ(details, c.Details) << c.Printing << c.Ignore;
    }
}

// The detail text is stored and exchanged: invariant decimals, every
// decimal the amount has and none more, whatever the station's locale.
TEST(Documents, TaxDetailTextIsInvariant)
{
    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    auto a = Rate(6.25, "A"), b = Rate(6.25, "B");
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        QLocale::setDefault(locale);
        const std::pair<const char*, const char*> amounts[] = {
            {"2.375", "X=2.375"}, {"0.63", "X=0.63"}, {"9", "X=9"}, {"-0.5", "X=-0.5"}, {"1234567.25", "X=1234567.25"}};
        for (const auto& [amount, text] : amounts)
            EXPECT_EQ(qlSalesTaxDetailText({QStringLiteral("X"), Money(amount)}), QString::fromLatin1(text))
                << locale.name().toStdString() << " " << amount;
        auto doc = Estimate({Line(10, 1, a.Get()).Get(), Line(20, 1, b.Get()).Get()});
        QStringList details;
        doc->FetchSalesTaxDetails(details, false);
        EXPECT_EQ(details, QStringList({"A=0.63", "B=1.25"})) << locale.name().toStdString();
        QStringList lines;
        a->FetchAmountsForTotal(lines, 10, 0);
        EXPECT_EQ(lines, QStringList{"A=0.63"}) << locale.name().toStdString();
    }
}

class DocumentsDb : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fSaved = qlDBServices();
        // A counter of our own in place of the database layer's.
        qlDBServices().PlaceholderNumber = [this](const QString&) { return QString::number(fNext); };
        qlDBServices().ReliableNumber = [this](const QString&) { return QString::number(fNext++); };
        fCustomer = NewObject<TQLboCustomer>("TQLboCustomer");
        fCustomer->SetCompanyName(QStringLiteral("Acme"));
        fCustomer->StoreMe();
    }
    void TearDown() override
    {
        fCustomer = {};
        qlDBServices() = fSaved;
        ModelDbTest::TearDown();
    }
    TQLboCustomer* Customer() const { return fCustomer.Get(); }
    int fNext = 1000;

private:
    TqlDBServices fSaved;
    TObjectRef<TQLboCustomer> fCustomer;
};

TEST_P(DocumentsDb, WholeDocumentIsStoredAndReadBackAsStored)
{
    auto tax = Rate(8, "T8");
    tax->SetUniqueListName(QStringLiteral("State"));
    tax->StoreMe();
    auto discount = Discount(10);
    discount->SetUniqueListName(QStringLiteral("Ten"));
    discount->StoreMe();
    auto doc = Estimate({Group({Line(60, 1, tax.Get()).Get(), Line(40, 1, tax.Get()).Get()}).Get(),
                         Line(20).Get(), DiscountLine(-50).Get()});
    doc->SetCustomer(Customer());
    doc->SetDiscount(discount.Get());
    doc->LineItem()->GetLineItems(0)->HardNumbers()->SetMaterialCost(Money("12.34"));
    EXPECT_EQ(doc->Number(), QStringLiteral("1000"));
    doc->StoreMe();
    EXPECT_EQ(doc->Number(), QStringLiteral("1000"));
    EXPECT_EQ(doc->NumericNumber(), 1000);
    // A second store keeps the number.
    doc->SetDescription(QStringLiteral("Storefront"));
    doc->StoreMe();
    EXPECT_EQ(doc->Number(), QStringLiteral("1000"));
    const QString id = doc->Id();
    EXPECT_EQ(doc->SalesTaxAmount(), Money("3.60"));
    EXPECT_EQ(doc->Total(), Money("57.60"));
    doc = {};
    // Loading recalculates nothing: a stored total stays as stored.
    Broker()->Execute(QStringLiteral("UPDATE FinDocs SET Total = ? WHERE Id = ?"),
                      {Broker()->BindCurrency(Money("57.61").Raw()), id});

    auto stored = Reread<TQLboEstimate>("TQLboEstimate", id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Total(), Money("57.61"));
    EXPECT_EQ(stored->SalesTaxAmount(), Money("3.60"));
    TQLboLineItem* root = stored->LineItem();
    ASSERT_EQ(root->LineItemCount(), 3);
    TQLboLineItem* group = root->GetLineItems(0);
    ASSERT_EQ(group->LineItemCount(), 2);
    EXPECT_EQ(group->GetLineItems(0)->SalesTax()->Percentage(), 8);
    EXPECT_EQ(group->HardNumbers()->GetMaterialCost(), Money("12.34"));
    EXPECT_TRUE(root->GetLineItems(2)->IsDiscountLine());
    EXPECT_EQ(root->GetLineItems(2)->Total(), Money("-60.00"));
    EXPECT_EQ(stored->Customer()->Id(), Customer()->Id());

    // Read back, the document goes on recalculating.
    group->GetLineItems(1)->SetTotal(Money("140.00"));
    EXPECT_EQ(group->GetLineItems(1)->Total(), Money("140.00"));
    EXPECT_EQ(group->Total(), Money("200.00"));
    EXPECT_EQ(stored->Subtotal(), Money("110.00"));
    EXPECT_EQ(stored->Total(), Money("106.20"));
}

// The lines are written before the document's own row: a refused document
// row leaves none of its lines behind, and the counter is not advanced.
TEST_P(DocumentsDb, FailedStoreWritesNothingAndTakesTheNumberAgain)
{
    const QString table = Broker()->Identifier(QStringLiteral("FinDocs"));
    if (GetParam() == TTestEngine::PostgreSQL) {
        Broker()->Execute(QStringLiteral("CREATE FUNCTION refuse_document() RETURNS trigger AS $$ BEGIN "
                                         "RAISE EXCEPTION 'document refused'; END $$ LANGUAGE plpgsql"));
        Broker()->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW "
                                         "EXECUTE FUNCTION refuse_document()")
                              .arg(table));
    } else {
        Broker()->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'document refused'); END")
                              .arg(table));
    }
    int taken = 0;
    qlDBServices().ReliableNumber = [&](const QString&) {
        ++taken;
        return QString::number(fNext++);
    };
    auto doc = Estimate({Group({Line(10).Get(), Line(20).Get()}).Get()});
    doc->SetCustomer(Customer());
    EXPECT_THROW(doc->StoreMe(), EkvError);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs")), 0);
    EXPECT_EQ(RowCount(QStringLiteral("LineItems")), 0);

    Broker()->Execute(GetParam() == TTestEngine::PostgreSQL ? QStringLiteral("DROP TRIGGER refuse ON %1").arg(table)
                                                            : QStringLiteral("DROP TRIGGER refuse"));
    // Still numbering itself, the document takes a number again.
    doc->StoreMe();
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(doc->Number(), QStringLiteral("1001"));
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs")), 1);
    EXPECT_EQ(RowCount(QStringLiteral("LineItems")), 4);
}

TEST_P(DocumentsDb, DocumentsNeedACustomer)
{
    auto doc = Estimate({Line(10).Get()});
    EXPECT_THROW(doc->StoreMe(), EkvError);
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs")), 0);
    EXPECT_EQ(fNext, 1000);
}

TEST_P(DocumentsDb, CustomerMergeWithAndWithoutArchives)
{
    for (bool withArchives : {false, true}) {
        auto other = NewObject<TQLboCustomer>("TQLboCustomer");
        other->SetCompanyName(withArchives ? QStringLiteral("Acme Inc") : QStringLiteral("ACME"));
        other->StoreMe();
        std::vector<QString> ids;
        for (const char* cls : {"TQLboEstimate", "TQLboEstimate", "TQLboJob", "TQLboJob"}) {
            auto doc = TPersistentObject::Create(QString::fromLatin1(cls));
            auto* finDoc = dynamic_cast<TQLboFinDoc*>(doc.Get());
            finDoc->SetCustomer(other.Get());
            finDoc->SetArchived(ids.size() == 3);
            finDoc->StoreMe();
            ids.push_back(finDoc->Id());
        }
        // A document in memory sees its new customer.
        auto open = Reread<TQLboFinDoc>("TQLboEstimate", ids[0]);
        ASSERT_TRUE(open);

        const TQLboCustomerMerge result = Customer()->MergeOtherCustomer(other.Get(), withArchives);
        EXPECT_EQ(result.MovedDocuments.value(QStringLiteral("TQLboEstimate")), 2);
        EXPECT_EQ(result.MovedDocuments.value(QStringLiteral("TQLboJob")), withArchives ? 2 : 1);
        EXPECT_EQ(result.ArchivedDocumentsKept, withArchives ? 0 : 1);
        EXPECT_EQ(result.OtherCustomerDeleted, withArchives);
        EXPECT_EQ(open->Customer(), Customer());
        EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("CustomerId = ?"), {other->Id()}),
                  withArchives ? 0 : 1);
        EXPECT_EQ(RowCount(QStringLiteral("Customers"), QStringLiteral("Id = ?"), {other->Id()}), withArchives ? 0 : 1);
        if (!withArchives) {
            EXPECT_FALSE(Reread<TQLboCustomer>("TQLboCustomer", other->Id())->Active());
        }
    }
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("CustomerId = ?"), {Customer()->Id()}), 7);
    EXPECT_THROW(Customer()->MergeOtherCustomer(Customer(), true), EkvError);
}

// A customer that cannot be deactivated or deleted stops the merge: no
// document moves and both customers stay usable.
TEST_P(DocumentsDb, CustomerMergeThatFailsMovesNothing)
{
    const bool pg = GetParam() == TTestEngine::PostgreSQL;
    const QString table = Broker()->Identifier(QStringLiteral("Customers"));
    if (pg) {
        Broker()->Execute(QStringLiteral("CREATE FUNCTION refuse_customer() RETURNS trigger AS $$ BEGIN "
                                         "RAISE EXCEPTION 'customer refused'; END $$ LANGUAGE plpgsql"));
        Broker()->Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OR DELETE ON %1 FOR EACH ROW "
                                         "EXECUTE FUNCTION refuse_customer()").arg(table));
    } else {
        Broker()->Execute(QStringLiteral("CREATE TRIGGER refuse_u BEFORE UPDATE ON %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'customer refused'); END").arg(table));
        Broker()->Execute(QStringLiteral("CREATE TRIGGER refuse_d BEFORE DELETE ON %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'customer refused'); END").arg(table));
    }
    auto other = NewObject<TQLboCustomer>("TQLboCustomer");
    other->SetCompanyName(QStringLiteral("Other"));
    other->StoreMe();
    auto doc = Estimate({Line(10).Get()});
    doc->SetCustomer(other.Get());
    doc->StoreMe();
    for (bool withArchives : {false, true}) {
        EXPECT_THROW(Customer()->MergeOtherCustomer(other.Get(), withArchives), EkvError) << withArchives;
        EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("CustomerId = ?"), {other->Id()}), 1);
        EXPECT_EQ(doc->Customer(), other.Get());
        EXPECT_TRUE(other->Active());
        EXPECT_FALSE(other->IsNew());
        EXPECT_EQ(RowCount(QStringLiteral("Customers"), QStringLiteral("Id = ?"), {other->Id()}), 1);
    }
    if (pg)
        Broker()->Execute(QStringLiteral("DROP TRIGGER refuse ON %1").arg(table));
    else {
        Broker()->Execute(QStringLiteral("DROP TRIGGER refuse_u"));
        Broker()->Execute(QStringLiteral("DROP TRIGGER refuse_d"));
    }
    other->SetWebsite(QStringLiteral("example.org"));
    EXPECT_NO_THROW(other->StoreMe());
    const auto result = Customer()->MergeOtherCustomer(other.Get(), true);
    EXPECT_EQ(result.MovedDocuments.value(QStringLiteral("TQLboEstimate")), 1);
    EXPECT_EQ(doc->Customer(), Customer());
}

// Deactivating the other customer must not write over what another station
// stored in it meanwhile: the merge stops on the conflict and moves nothing.
TEST_P(DocumentsDb, CustomerMergeKeepsAnotherStationsChangeToTheOtherCustomer)
{
    auto other = NewObject<TQLboCustomer>("TQLboCustomer");
    other->SetCompanyName(QStringLiteral("Other"));
    other->StoreMe();
    auto doc = Estimate({Line(10).Get()});
    doc->SetCustomer(other.Get());
    doc->StoreMe();
    Broker()->Execute(QStringLiteral("UPDATE Customers SET Website = ?, UpdateCount = UpdateCount + 1 WHERE Id = ?"),
                      {QStringLiteral("station-b.example"), other->Id()});
    EXPECT_THROW(Customer()->MergeOtherCustomer(other.Get(), false), EkvError);
    EXPECT_EQ(RowCount(QStringLiteral("Customers"), QStringLiteral("Id = ? AND Website = ?"),
                       {other->Id(), QStringLiteral("station-b.example")}),
              1);
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("CustomerId = ?"), {other->Id()}), 1);
    EXPECT_EQ(doc->Customer(), other.Get());
    EXPECT_TRUE(other->Active());
}

// A document open with changes not yet stored would lose them when read
// again after the move: the merge is refused before anything moves.
TEST_P(DocumentsDb, CustomerMergeWaitsForUnsavedDocumentChanges)
{
    auto other = NewObject<TQLboCustomer>("TQLboCustomer");
    other->SetCompanyName(QStringLiteral("Other"));
    other->StoreMe();
    auto doc = Estimate({Line(10).Get()});
    doc->SetCustomer(other.Get());
    doc->StoreMe();
    doc->SetDescription(QStringLiteral("unsaved"));
    EXPECT_THROW(Customer()->MergeOtherCustomer(other.Get(), true), EkvError);
    EXPECT_EQ(doc->Description(), QStringLiteral("unsaved"));
    EXPECT_EQ(RowCount(QStringLiteral("FinDocs"), QStringLiteral("CustomerId = ?"), {other->Id()}), 1);
    EXPECT_EQ(RowCount(QStringLiteral("Customers"), QStringLiteral("Id = ?"), {other->Id()}), 1);

    doc->StoreMe();
    Customer()->MergeOtherCustomer(other.Get(), true);
    EXPECT_EQ(doc->Customer(), Customer());
    EXPECT_EQ(Reread<TQLboEstimate>("TQLboEstimate", doc->Id())->Description(), QStringLiteral("unsaved"));
}

// Runs aWork on a thread with a small stack, as a worker or a station with
// a tight stack would, and hands back what it threw.
void OnSmallStack(const std::function<void()>& aWork)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            aWork();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->setStackSize(256 * 1024);
    thread->start();
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

// A document of 5,000 lines (500 groups of 10 lines of 1.00 each) stored and
// read back recalculates after a change of every line in one batch, in
// whole and after a change deep down, without the passes nesting on the
// stack: each pass runs from one loop.
TEST_P(DocumentsDb, FiveThousandLinesRecalculateOnASmallStack)
{
    auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
    doc->SetTaxExempt(false);
    doc->SetCustomer(Customer());
    {
        TQLboRecalculationBatch batch;
        for (int g = 0; g < 500; ++g) {
            auto group = Group({});
            for (int i = 0; i < 10; ++i)
                group->AddLineItem(Line(1).Get());
            doc->LineItem()->AddLineItem(group.Get());
        }
    }
    doc->StoreMe();
    const QString id = doc->Id();
    doc = {};
    auto stored = Reread<TQLboEstimate>("TQLboEstimate", id);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->LineItem()->LineItemCount(), 500);

    // Every line changed in one batch: 5,000 passes, then 500 groups.
    OnSmallStack([&] {
        TQLboRecalculationBatch batch;
        for (int g = 0; g < 500; ++g)
            for (int i = 0; i < 10; ++i)
                stored->LineItem()->GetLineItems(g)->GetLineItems(i)->SetQuantity(2);
    });
    EXPECT_EQ(stored->Subtotal(), Money("10000.00"));
    OnSmallStack([&] { stored->RecalculateAll(); });
    EXPECT_EQ(stored->Total(), Money("10000.00"));
    // 1 line of the last group from 2.00 to 4.00: 10000.00 + 2.00.
    TQLboLineItem* last = stored->LineItem()->GetLineItems(499);
    OnSmallStack([&] { last->GetLineItems(9)->SetTotal(Money("4.00")); });
    EXPECT_EQ(last->Total(), Money("22.00"));
    EXPECT_EQ(stored->Total(), Money("10002.00"));
}

// Groups filled before they join the document, all in one batch (a paste,
// an import): the root line and the document are worked out once, after
// every group, not again after each one.
TEST_P(DocumentsDb, GroupsBuiltBeforeJoiningRecalculateTheDocumentOnce)
{
    auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
    doc->SetTaxExempt(true);
    doc->SetCustomer(Customer());
    int documentPasses = 0;
    int rootPasses = 0;
    doc->SetAfterRecalculate([&](TQLboObject*) { ++documentPasses; });
    doc->LineItem()->SetAfterRecalculate([&](TQLboObject*) { ++rootPasses; });
    {
        TQLboRecalculationBatch batch;
        for (int g = 0; g < 20; ++g) {
            auto group = Group({});
            for (int i = 0; i < 3; ++i)
                group->AddLineItem(Line(1).Get());
            doc->LineItem()->AddLineItem(group.Get());
        }
    }
    EXPECT_EQ(rootPasses, 1);
    EXPECT_EQ(documentPasses, 1);
    // 20 groups of 3 lines of 1.00.
    EXPECT_EQ(doc->Subtotal(), Money("60.00"));
    EXPECT_EQ(doc->LineItem()->GetLineItems(19)->Total(), Money("3.00"));
}

INSTANTIATE_BOTH_ENGINES(DocumentsDb);

} // namespace
