// A document's tax details against an independent calculation: generated
// documents with nested groups, quantity discounts, discount lines, a
// document discount and two taxes; each tax's detail is worked out here
// exactly in decimal from that tax's lines alone.
#include "PeopleTestSupport.h"
#include "qlboDiscount.h"
#include "qlboDiscountLineItem.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// An exact decimal: Mantissa x 10^-Scale. Arithmetic that would overflow
// fails the test rather than lose digits.
struct TDec
{
    __int128 Mantissa = 0;
    int Scale = 0;

    static TDec Of(const QString& aText)
    {
        TDec d;
        const bool negative = aText.startsWith(QLatin1Char('-'));
        bool fraction = false;
        for (QChar c : aText) {
            if (c == QLatin1Char('.')) {
                fraction = true;
                continue;
            }
            if (!c.isDigit())
                continue;
            d.Mantissa = d.Mantissa * 10 + c.digitValue();
            if (fraction)
                ++d.Scale;
        }
        if (negative)
            d.Mantissa = -d.Mantissa;
        return d.Normal();
    }
    static TDec Of(const char* aText) { return Of(QString::fromLatin1(aText)); }
    // A double with few decimals (a quantity or a percentage), exactly.
    static TDec OfDouble(double aValue) { return Of(QString::number(aValue, 'f', 6)); }
    static TDec Of(Currency aAmount) { return TDec{aAmount.Raw(), 4}.Normal(); }

    TDec Normal() const
    {
        TDec d = *this;
        while (d.Scale > 0 && d.Mantissa % 10 == 0) {
            d.Mantissa /= 10;
            --d.Scale;
        }
        return d;
    }
    static __int128 Mul(__int128 a, __int128 b)
    {
        __int128 r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            ADD_FAILURE() << "decimal overflow";
        return r;
    }
    static __int128 Pow10(int aPower)
    {
        __int128 p = 1;
        for (int i = 0; i < aPower; ++i)
            p = Mul(p, 10);
        return p;
    }
    TDec Rescaled(int aScale) const { return {Mul(Mantissa, Pow10(aScale - Scale)), aScale}; }
    friend TDec operator+(TDec a, TDec b)
    {
        const int scale = std::max(a.Scale, b.Scale);
        return TDec{a.Rescaled(scale).Mantissa + b.Rescaled(scale).Mantissa, scale}.Normal();
    }
    friend TDec operator-(TDec a, TDec b) { return a + TDec{-b.Mantissa, b.Scale}; }
    friend TDec operator*(TDec a, TDec b) { return TDec{Mul(a.Mantissa, b.Mantissa), a.Scale + b.Scale}.Normal(); }
    TDec Abs() const { return {Mantissa < 0 ? -Mantissa : Mantissa, Scale}; }
    friend bool operator<=(TDec a, TDec b)
    {
        const int scale = std::max(a.Scale, b.Scale);
        return a.Rescaled(scale).Mantissa <= b.Rescaled(scale).Mantissa;
    }
    long double ToLongDouble() const
    {
        return static_cast<long double>(Mantissa) / static_cast<long double>(Pow10(Scale));
    }
};

const TDec kHalfUnit = TDec::Of("0.00005"); // one rounding to four decimals
const TDec kOne = TDec::Of("1");
const TDec kHundredth = TDec::Of("0.01");

// One line of a generated document, as the calculation here sees it.
struct TNode
{
    enum TKind { Plain, Group, Discount } Kind = Plain;
    TObjectRef<TQLboLineItem> Line;
    int Tax = -1;          // a plain line's tax: 0, 1 or none
    TDec Factor = kOne;    // a group: quantity x (1 - its quantity discount)
    TDec Percent;          // a discount line's Each
    std::vector<TNode> Children;
};

class TGenerator
{
public:
    TGenerator(std::vector<TQLboSalesTax*> aTaxes, TQLboQuantityDiscount* aRule) : fTaxes(aTaxes), fRule(aRule) {}

    int Pick(int aCount) { return int(fRandom() % unsigned(aCount)); }

    TNode Plain()
    {
        TNode n;
        n.Line = NewObject<TQLboLineItem>("TQLboLineItem");
        n.Tax = Pick(3) - 1;
        n.Line->SetSalesTax(n.Tax < 0 ? nullptr : fTaxes[n.Tax]);
        n.Line->SetQuantityDiscount(Pick(2) ? fRule : nullptr);
        const double each = (1 + Pick(99999)) / 100.0;
        n.Line->SetNonDiscountedEachPrice(each);
        n.Line->SetEach(each);
        const double quantities[] = {1, 1, 1, 2, 5, 12};
        n.Line->SetQuantity(quantities[Pick(6)]);
        return n;
    }

    TNode Group(int aDepth)
    {
        TNode n;
        n.Kind = TNode::Group;
        n.Line = NewObject<TQLboLineItem>("TQLboLineItem");
        n.Line->SetIsGroupItem(true);
        n.Line->SetQuantityDiscount(Pick(4) ? fRule : nullptr);
        n.Line->SetApplyQuantityDiscount(Pick(5) != 0);
        const double quantities[] = {1, 1, 2, 2.5, 3, 5, 6, 10, 12};
        n.Line->SetQuantity(quantities[Pick(9)]);
        const int count = 1 + Pick(4);
        for (int i = 0; i < count; ++i)
            n.Children.push_back(Child(aDepth + 1));
        for (const TNode& child : n.Children)
            n.Line->AddLineItem(child.Line.Get());
        double percent = 0;
        if (n.Line->QuantityDiscount() && n.Line->ApplyQuantityDiscount())
            percent = fRule->DiscountPercentForQuantity(n.Line->Quantity());
        n.Factor = TDec::OfDouble(n.Line->Quantity()) * (kOne - TDec::OfDouble(percent) * kHundredth);
        return n;
    }

    TNode DiscountLine()
    {
        TNode n;
        n.Kind = TNode::Discount;
        auto line = NewObject<TQLboDiscountLineItem>("TQLboDiscountLineItem");
        const double percents[] = {-10, -7.5, -25, 5, -100, 12.5};
        line->SetEach(percents[Pick(6)]);
        n.Percent = TDec::OfDouble(line->Each());
        n.Line = line;
        return n;
    }

    TNode Child(int aDepth)
    {
        const int kind = Pick(10);
        TNode n = kind < 2 ? DiscountLine() : kind < 5 && aDepth < 3 ? Group(aDepth) : Plain();
        if (Pick(10) == 0)
            n.Line->SetPrint(false);
        return n;
    }

private:
    std::mt19937 fRandom{20261215};
    std::vector<TQLboSalesTax*> fTaxes;
    TQLboQuantityDiscount* fRule;
};

struct TExact
{
    TDec Share; // the tax's exact share
    TDec Error; // how far the model's four-decimal share may lie from it
};

// Of one tax, the exact share of the lines aLines[aIndex] (with the lines
// before it in the same section for a discount line).
TExact ShareOf(const std::vector<TNode>& aLines, size_t aIndex, int aTax, const std::vector<TDec>& aRates,
               bool aPrintingOnly = false);

TExact GroupShare(const TNode& aGroup, int aTax, const std::vector<TDec>& aRates, bool aPrintingOnly)
{
    TExact sum;
    for (size_t i = 0; i < aGroup.Children.size(); ++i) {
        if (aPrintingOnly && !aGroup.Children[i].Line->Print())
            continue;
        const TExact child = ShareOf(aGroup.Children, i, aTax, aRates);
        sum.Share = sum.Share + child.Share;
        sum.Error = sum.Error + child.Error;
    }
    // Times the quantity and less the discount (a rounding each), and what
    // the rounding of each tax on its own left against the group's amount
    // (two taxes and the amount: six roundings at most).
    return {sum.Share * aGroup.Factor, sum.Error * aGroup.Factor.Abs() + kHalfUnit * TDec::Of("8")};
}

TExact ShareOf(const std::vector<TNode>& aLines, size_t aIndex, int aTax, const std::vector<TDec>& aRates,
               bool aPrintingOnly)
{
    const TNode& n = aLines[aIndex];
    switch (n.Kind) {
    case TNode::Plain:
        if (n.Tax != aTax)
            return {};
        return {aRates[aTax] * TDec::Of(n.Line->Total()), kHalfUnit};
    case TNode::Group:
        return GroupShare(n, aTax, aRates, aPrintingOnly);
    case TNode::Discount: {
        TExact above;
        for (size_t i = aIndex; i-- > 0 && aLines[i].Kind != TNode::Discount;) {
            const TExact line = ShareOf(aLines, i, aTax, aRates);
            above.Share = above.Share + line.Share;
            above.Error = above.Error + line.Error;
        }
        const TDec part = n.Percent * kHundredth;
        return {above.Share * part, above.Error * part.Abs() + kHalfUnit};
    }
    }
    return {};
}

TEST(TaxDetails, EachTaxGetsItsOwnShareInGeneratedDocuments)
{
    auto a = NewObject<TQLboSalesTax>("TQLboSalesTax");
    a->SetId(QStringLiteral("A"));
    a->SetPercentage(6.25);
    auto b = NewObject<TQLboSalesTax>("TQLboSalesTax");
    b->SetId(QStringLiteral("B"));
    b->SetPercentage(8.875);
    const std::vector<TDec> rates{TDec::Of("0.0625"), TDec::Of("0.08875")};
    auto rule = NewObject<TQLboQuantityDiscount>("TQLboQuantityDiscount"); // 5 % per 5 pieces, up to 25 %
    rule->SetId(QStringLiteral("Q"));
    const double discounts[] = {0, 10, 7.5, 12.5};
    std::vector<TObjectRef<TQLboDiscount>> discountObjects;
    for (double percent : discounts) {
        discountObjects.push_back(NewObject<TQLboDiscount>("TQLboDiscount"));
        discountObjects.back()->SetPercentage(percent);
    }

    TGenerator generator({a.Get(), b.Get()}, rule.Get());
    // A cent for the rounding of the line, a cent for the last line, which
    // takes what the rounding of each line left.
    const TDec centRoundings = TDec::Of("0.015");
    for (int docNo = 0; docNo < 2000; ++docNo) {
        auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
        doc->SetTaxExempt(false);
        const int discount = generator.Pick(4);
        if (discount)
            doc->SetDiscount(discountObjects[discount].Get());
        TNode root;
        root.Kind = TNode::Group;
        const int count = 1 + generator.Pick(5);
        for (int i = 0; i < count; ++i)
            root.Children.push_back(generator.Child(1));
        for (const TNode& child : root.Children)
            doc->LineItem()->AddLineItem(child.Line.Get());
        const bool printing = generator.Pick(4) == 0;
        doc->SetIgnoreNonPrintingLineItemsWhenRecalculating(printing);
        doc->RecalculateAll();

        TQLSalesTaxDetails details;
        doc->FetchSalesTaxDetails(details, printing);
        const TDec remaining = kOne - TDec::OfDouble(discounts[discount]) * kHundredth;
        Currency sum;
        for (int tax = 0; tax < 2; ++tax) {
            const QString id = tax == 0 ? QStringLiteral("A") : QStringLiteral("B");
            const TExact exact = GroupShare(root, tax, rates, printing);
            Currency detail;
            bool found = false;
            for (const TQLSalesTaxDetail& d : std::as_const(details))
                if (d.SalesTaxID == id) {
                    EXPECT_FALSE(found) << "two lines of " << id.toStdString();
                    detail = d.Amount;
                    found = true;
                }
            const TDec expected = exact.Share * remaining;
            const TDec allowance = exact.Error * remaining + centRoundings;
            EXPECT_TRUE((TDec::Of(detail) - expected).Abs() <= allowance)
                << "document " << docNo << ", tax " << id.toStdString() << ": " << detail.ToString().toStdString()
                << " against " << double(expected.ToLongDouble()) << " +- " << double(allowance.ToLongDouble());
            // Never pushed below zero by the rounding of another line (a
            // discount line below a line that does not print can make a
            // printed share negative).
            if (TDec() <= expected) {
                EXPECT_GE(detail, Currency()) << "document " << docNo << ", tax " << id.toStdString();
            }
            EXPECT_EQ(detail.Raw() % 100, 0) << "document " << docNo;
            sum += detail;
        }
        EXPECT_EQ(sum, doc->SalesTaxAmount()) << "document " << docNo;
        if (HasFailure())
            break;
    }
}

// The groups' taxes worked out while the whole tree was recalculated do not
// outlive it: a pass of the document after a change of rate takes the new
// rate.
TEST(TaxDetails, ADocumentPassAfterTheWholeTreeTakesTheRateOfTheMoment)
{
    auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
    tax->SetPercentage(6.25);
    auto doc = NewObject<TQLboEstimate>("TQLboEstimate");
    doc->SetTaxExempt(false);
    auto group = NewObject<TQLboLineItem>("TQLboLineItem");
    group->SetIsGroupItem(true);
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetSalesTax(tax.Get());
    line->SetQuantityDiscount(nullptr);
    line->SetEach(100);
    group->AddLineItem(line.Get());
    doc->LineItem()->AddLineItem(group.Get());
    doc->RecalculateAll();
    EXPECT_EQ(doc->SalesTaxAmount(), Currency::FromRaw(62500)); // 6.25 % of 100.00
    tax->SetPercentage(10);
    doc->Recalculate();
    EXPECT_EQ(doc->SalesTaxAmount(), Currency::FromRaw(100000)); // 10 % of 100.00
}

} // namespace
