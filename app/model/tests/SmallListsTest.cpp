#include "Attribute.h"
#include "PeopleTestSupport.h"
#include "qlboCoverLetter.h"
#include "qlboCustomMessage.h"
#include "qlboDiscount.h"
#include "qlboFinDocCustomMessage.h"
#include "qlboJobStatusFlag.h"
#include "qlboQuantityDiscount.h"
#include "qlboSalesTax.h"
#include "qlboTerms.h"
#include "qlboUpcharge.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TObjectRef<TQLboSalesTax> Rate(double aPercent, const QString& aId = QString())
{
    auto t = NewObject<TQLboSalesTax>("TQLboSalesTax");
    if (!aId.isEmpty())
        t->SetId(aId);
    t->SetPercentage(aPercent);
    return t;
}

TObjectRef<TQLboSalesTax> TaxGroup(std::initializer_list<TQLboSalesTax*> aMembers)
{
    auto g = NewObject<TQLboSalesTax>("TQLboSalesTax");
    g->SetTaxType(stGroup);
    for (TQLboSalesTax* m : aMembers)
        g->AddSalesTax(m);
    return g;
}

} // namespace

TEST(SalesTax, NewTaxIsAZeroRate)
{
    auto t = NewObject<TQLboSalesTax>("TQLboSalesTax");
    EXPECT_EQ(t->TaxType(), stRate);
    EXPECT_EQ(t->Percentage(), 0);
    EXPECT_EQ(t->ListID(), QStringLiteral("SalesTaxes"));
    EXPECT_EQ(t->PluralName(), QStringLiteral("Sales Taxes"));
    EXPECT_EQ(t->SingularName(), QStringLiteral("Sales Tax"));
    EXPECT_EQ(t->TaxTotalFor(1000).Raw(), 0);
}

TEST(SalesTax, GroupPercentageIsTheSumOfItsMembers)
{
    auto a = Rate(5), b = Rate(2);
    auto g = TaxGroup({a.Get(), b.Get()});
    EXPECT_DOUBLE_EQ(g->Percentage(), 7);
    g->SetPercentage(8);
    EXPECT_DOUBLE_EQ(g->Value(QStringLiteral("Percentage")).toDouble(), 7);
    g->SetFactor(0.08);
    EXPECT_DOUBLE_EQ(g->Value(QStringLiteral("Percentage")).toDouble(), 8);
    EXPECT_DOUBLE_EQ(g->Percentage(), 7);
    // Back to a rate: members gone, the last combined percentage stays.
    g->SetTaxType(stRate);
    EXPECT_EQ(g->SalesTaxCount(), 0);
    EXPECT_DOUBLE_EQ(g->Percentage(), 7);
}

TEST(SalesTax, TaxOnAnAmount)
{
    auto six = Rate(6), oneHalf = Rate(1.5), sevenHalf = Rate(7.5);
    auto g = TaxGroup({six.Get(), oneHalf.Get()});
    EXPECT_EQ(g->TaxTotalFor(99.99), Currency::FromString(QStringLiteral("7.50")).value());
    EXPECT_EQ(sevenHalf->TaxTotalFor(99.99), Currency::FromString(QStringLiteral("7.4993")).value());
    auto empty = TaxGroup({});
    EXPECT_EQ(empty->TaxTotalFor(99.99).Raw(), 0);
    // Members of members are followed; a group inside itself does not loop.
    auto outer = TaxGroup({g.Get(), sevenHalf.Get()});
    EXPECT_DOUBLE_EQ(outer->Percentage(), 15);
    outer->AddSalesTax(outer.Get());
    EXPECT_DOUBLE_EQ(outer->Percentage(), 15);
    EXPECT_EQ(outer->TaxTotalFor(100), Currency::FromUnits(15));
    QStringList lines;
    outer->FetchAmountsForTotal(lines, 100, 0);
    EXPECT_EQ(lines.size(), 3);
    outer->RemoveSalesTax(outer.Get());
}

TEST(SalesTax, AmountLinesPerRate)
{
    auto x = Rate(5, QStringLiteral("X"));
    QStringList lines{QStringLiteral("old")};
    x->FetchAmountsForTotal(lines, 200, 10);
    EXPECT_EQ(lines, QStringList{QStringLiteral("X=9")});
    auto y = Rate(2.5, QStringLiteral("Y"));
    auto g = TaxGroup({x.Get(), y.Get()});
    g->FetchAmountsForTotal(lines, 200, 10);
    EXPECT_EQ(lines, QStringList({"X=9", "Y=4.5"}));
    auto intf = qlQueryBo<IkvSalesTax>(g.Get());
    ASSERT_TRUE(intf);
    EXPECT_EQ(intf->GetSalesTaxCount(), 2);
    EXPECT_EQ(intf->_GetSalesTaxes(1)->GetID(), QStringLiteral("Y"));
    EXPECT_DOUBLE_EQ(intf->GetFactor(), 0.075);

    // Large amounts: plain digits, no group separators and no exponent, and
    // the invariant decimal point whatever the user's locale.
    const QLocale saved;
    const struct
    {
        QLocale::Language Language;
        QLocale::Territory Territory;
        double Total;
        const char* Line;
    } cases[] = {{QLocale::English, QLocale::UnitedStates, 20000, "X=900"},
                 {QLocale::English, QLocale::UnitedStates, 400000, "X=18000"},
                 {QLocale::English, QLocale::UnitedStates, 22222222.2, "X=1000000"},
                 {QLocale::German, QLocale::Germany, 30000.3, "X=1350.01"}};
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.Language, c.Territory));
        x->FetchAmountsForTotal(lines, c.Total, 10);
        EXPECT_EQ(lines, QStringList{QString::fromLatin1(c.Line)}) << c.Line;
    }
    QLocale::setDefault(saved);
}

// A discount of 92.5 % leaves 7.5 % of the tax: 1 - 0.925 in doubles falls
// further below 0.075 than the rounding's tolerance, and the half cent of
// 5 % of 60.00 x 7.5 % (0.225) was lost.
TEST(SalesTax, AmountLinesKeepTheHalfCentOfADeepDiscount)
{
    auto x = Rate(5, QStringLiteral("X"));
    const std::pair<double, const char*> cases[] = {{60, "X=0.23"}, {172, "X=0.65"}};
    QStringList lines;
    for (const auto& [total, line] : cases) {
        x->FetchAmountsForTotal(lines, total, 92.5);
        EXPECT_EQ(lines, QStringList{QString::fromLatin1(line)}) << total;
    }
}

TEST(QuantityDiscount, StepsUpToTheCeiling)
{
    auto q = NewObject<TQLboQuantityDiscount>("TQLboQuantityDiscount");
    EXPECT_EQ(q->ListID(), QStringLiteral("QuantityDiscounts"));
    const std::pair<double, double> cases[] = {{4, 0}, {5, 5}, {12, 10}, {30, 25}, {2.9, 0}, {1.00005, 0}, {1, 0}};
    for (const auto& [quantity, percent] : cases)
        EXPECT_DOUBLE_EQ(q->DiscountPercentForQuantity(quantity), percent) << quantity;
    // No positive step size, no discount; a negative one is no exception.
    for (qint32 pieces : {0, -5}) {
        q->SetNumPieces(pieces);
        for (double quantity : {0.0, 3.0, 50.0})
            EXPECT_EQ(q->DiscountPercentForQuantity(quantity), 0) << pieces << " pieces, quantity " << quantity;
    }
}

TEST(SmallLists, DefaultsAndArithmetic)
{
    auto up = NewObject<TQLboUpcharge>("TQLboUpcharge");
    up->SetValue(15);
    up->SetQuantity(3);
    EXPECT_DOUBLE_EQ(up->GetTotal(), 45);
    EXPECT_TRUE(up->ListID().isEmpty());

    auto terms = NewObject<TQLboTerms>("TQLboTerms");
    EXPECT_EQ(terms->GetTermsType(), ttEstimateTerms);
    EXPECT_EQ(terms->ListID(), QStringLiteral("Terms"));
    EXPECT_EQ(terms->SingularName(), QStringLiteral("Term"));

    auto flag = NewObject<TQLboJobStatusFlag>("TQLboJobStatusFlag");
    EXPECT_EQ(flag->StatusFlagType(), sftJob);
    EXPECT_EQ(flag->ListID(), QStringLiteral("JobStatusFlags"));

    auto discount = NewObject<TQLboDiscount>("TQLboDiscount");
    EXPECT_EQ(discount->ListID(), QStringLiteral("Discounts"));
    discount->SetFactor(0.125);
    EXPECT_DOUBLE_EQ(discount->Percentage(), 12.5);

    EXPECT_EQ(NewObject<TQLboCoverLetter>("TQLboCoverLetter")->ListID(), QStringLiteral("CoverLetters"));
    auto message = NewObject<TQLboCustomMessage>("TQLboCustomMessage");
    EXPECT_EQ(message->ListID(), QStringLiteral("CustomMessages"));
    message->SetUniqueListName(QStringLiteral("Thanks"));
    message->SetDescription(QStringLiteral("Thank you for your order."));
    auto copy = NewObject<TQLboFinDocCustomMessage>("TQLboFinDocCustomMessage");
    copy->CopyFrom(*message);
    message->SetDescription(QStringLiteral("changed"));
    EXPECT_EQ(copy->Title(), QStringLiteral("Thanks"));
    EXPECT_EQ(copy->Message(), QStringLiteral("Thank you for your order."));
}
