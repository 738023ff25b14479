// Materials: cost, markup and total kept in step, and the inventory moves.
#include "Attribute.h"
#include "ItemsTestSupport.h"
#include "qlboErrors.h"
#include "qlboPartItem.h"
#include "qlboVendor.h"

#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace {

// A part item stands in for materials in general in the tests below.
TObjectRef<TQLboPartItem> NewMaterial()
{
    return NewObject<TQLboPartItem>("TQLboPartItem");
}

} // namespace

TEST(QLboMaterialItem, NewMaterialDefaults)
{
    auto m = NewMaterial();
    EXPECT_EQ(m->Cost(), Currency());
    EXPECT_EQ(m->Total(), Currency());
    EXPECT_EQ(m->Markup()->GetPercentage(), 100);
    // The factor is 1 plus the percentage over 100, so 100 percent doubles the cost.
    EXPECT_EQ(m->Markup()->Factor(), 2);
    EXPECT_EQ(m->InventoryOnHand(), 0);
    EXPECT_EQ(m->InventoryReserved(), 0);
    EXPECT_EQ(m->InventoryOnOrder(), 0);
    EXPECT_EQ(m->DefaultQuantity(), 1);
    EXPECT_EQ(m->ListID(), QStringLiteral("RetailItems_AcctLink"));
    // CalcState tells which value drives the calculation; a new material starts from its cost, and
    // a markup edit turns it to csMarkup.
    EXPECT_EQ(m->CalcState(), csCost);
}

// Whichever of cost, markup and total changed last decides the other two.
TEST(QLboMaterialItem, CostMarkupAndTotalFollowTheLastChange)
{
    using Step = std::function<void(TQLboPartItem*)>;
    // Steps run in order on a new material; Total and Percentage are what must stand after the
    // last one.
    struct Case
    {
        const char* What;
        std::vector<Step> Steps;
        const char* Total;
        double Percentage;
    };
    // The steps keep only the pointer to the amount, which is fine for string literals because
    // they live as long as the program.
    const auto cost = [](const char* a) { return Step([a](TQLboPartItem* m) { m->SetCost(Money(a)); }); };
    const auto total = [](const char* a) { return Step([a](TQLboPartItem* m) { m->SetTotal(Money(a)); }); };
    const auto percent = [](double p) { return Step([p](TQLboPartItem* m) { m->Markup()->SetPercentage(p); }); };
    // For example, cost 10 and total 25 give a factor of 2.5, so 150 percent; a later cost of 20
    // keeps that markup and gives 50. With a cost of 0 there is nothing to divide by, so the 100
    // percent stays.
    const Case cases[] = {
        {"a cost doubles", {cost("10")}, "20", 100},
        {"a total after the cost sets the markup", {cost("10"), total("25")}, "25", 150},
        {"a lower total", {cost("10"), total("15")}, "15", 50},
        {"a total at cost", {cost("10"), total("10")}, "10", 0},
        {"a total below cost", {cost("10"), total("9")}, "9", -10},
        {"an odd total", {cost("3"), total("4")}, "4", 100.0 / 3},
        {"a total without cost keeps the markup", {cost("0"), total("30")}, "30", 100},
        {"a markup edit after a total", {cost("10"), total("25"), percent(20)}, "12", 20},
        {"a cost after a total", {cost("10"), total("25"), cost("20")}, "50", 150},
        {"a cost after a markup edit", {percent(35), cost("19.99")}, "26.9865", 35},
    };
    for (const Case& c : cases) {
        auto m = NewMaterial();
        for (const Step& step : c.Steps)
            step(m.Get());
        EXPECT_EQ(m->Total(), Money(c.Total)) << c.What;
        // Compared with a tolerance because a markup such as 100 / 3 has no exact binary value.
        EXPECT_DOUBLE_EQ(m->Markup()->GetPercentage(), c.Percentage) << c.What;
    }
}

TEST(QLboMaterialItem, MarkupFactorAndItsWholePercentage)
{
    auto m = NewMaterial();
    m->SetCost(Money("8"));
    // Writing the factor is a markup edit: 1.25 becomes 25 percent and the total follows as 8 x
    // 1.25 = 10.
    m->Markup()->SetFactor(1.25);
    EXPECT_EQ(m->Markup()->GetPercentage(), 25);
    EXPECT_EQ(m->Markup()->Factor(), 1.25);
    EXPECT_EQ(m->Total(), Money("10"));
    EXPECT_EQ(m->CalcState(), csMarkup);

    // The whole percentage is cut, never rounded, and 150 read back from a
    // division stays 150.
    const std::pair<const char*, qint32> totals[] = {{"20", 150}, {"19.99", 149}, {"7", -12}, {"7.99", 0}, {"8", 0}};
    // The cost is still 8. A total of 19.99 gives 149.875 percent, cut to 149; 7 gives -12.5, cut
    // towards zero to -12; 7.99 gives -0.125, which becomes 0.
    for (const auto& [total, percentage] : totals) {
        m->SetTotal(Money(total));
        EXPECT_EQ(m->GetMarkupPercentage(), percentage) << total;
    }
    // A replaced markup part recalculates the total.
    m->SetCost(Money("10"));
    auto markup = NewObject<TQLboMarkup>("TQLboMarkup");
    markup->SetPercentage(40);
    // The new part brings its own percentage, so the total becomes 10 x 1.4 = 14 with no further
    // call.
    m->SetMarkup(markup.Get());
    EXPECT_EQ(m->Total(), Money("14"));

    auto intf = qlQueryBo<IkvMaterialItem>(m.Get());
    ASSERT_TRUE(intf);
    // The interface works on the same material, so a cost set through it is marked up by the
    // replaced part: 20 x 1.4 = 28.
    intf->SetCost(Money("20"));
    EXPECT_EQ(intf->GetTotal(), Money("28"));
    EXPECT_EQ(intf->GetMarkupPercentage(), 40);
    intf->SetPartNumber(QStringLiteral("PN-7"));
    EXPECT_EQ(m->PartNumber(), QStringLiteral("PN-7"));
    EXPECT_TRUE(qlQueryBo<IkvPartItem>(m.Get()));
}

// A markup percentage beyond the 32-bit whole numbers the contract gives
// is refused with a clear error, never wrapped.
TEST(QLboMaterialItem, MarkupBeyondTheWholeNumbersIsRefused)
{
    auto m = NewMaterial();
    m->SetCost(Money("10"));
    // The fraction is cut before the limit matters, so values less than one beyond either end of
    // the 32-bit range are still accepted. The first two values in the loop below are the nearest
    // whole numbers that are not.
    m->Markup()->SetPercentage(2147483647.5);
    EXPECT_EQ(m->GetMarkupPercentage(), 2147483647);
    m->Markup()->SetPercentage(-2147483648.5);
    EXPECT_EQ(m->GetMarkupPercentage(), -2147483648);
    for (const double beyond : {2147483648.0, -2147483649.0, 1e19, -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(beyond);
        // Each pass leaves a bad value in the attribute, so a known 40 is put back first; it also
        // shows that the refused setter changed nothing.
        m->Markup()->SetPercentage(40);
        EXPECT_THROW(m->Markup()->SetPercentage(beyond), ERangeError);
        EXPECT_EQ(m->Markup()->GetPercentage(), 40);
        // Written to the attribute directly: read and store refuse it. (The
        // material is not recalculated: its total could not be held.)
        m->RecalculateOff();
        // Writing the attribute skips the check made by SetPercentage, which is how the tests
        // reach the checks in GetMarkupPercentage and IsValid.
        m->Markup()->Attribute(QStringLiteral("Percentage"))->SetAsFloat(beyond);
        m->RecalculateOn();
        EXPECT_THROW(m->GetMarkupPercentage(), ERangeError);
        EXPECT_FALSE(m->Markup()->IsValid());
    }
    // A total that works back to such a markup is refused too.
    m->Markup()->SetPercentage(40);
    m->SetCost(Money("0.0001"));
    // 1000000 / 0.0001 is a factor of 10,000,000,000, about a million million percent and far past
    // 2147483647.
    EXPECT_THROW(m->SetTotal(Money("1000000")), ERangeError);
}

// Moves of 5 from counters that start at 10 each: the change of (on hand,
// reserved, on order).
TEST(QLboMaterialItem, InventoryMoves)
{
    struct Case
    {
        TInventoryAdjustmentStatus From, To;
        double OnHand, Reserved, OnOrder;
    };
    // These are fourteen of the sixteen pairs of the four statuses; the other two are refused and
    // tested further down.
    const Case cases[] = {
        {isNone, isNone, 0, 0, 0},           {isNone, isOnReserve, 0, 5, 0},     {isNone, isOnOrder, 0, 0, 5},
        {isNone, isOnHand, 5, 0, 0},         {isOnReserve, isNone, 0, -5, 0},    {isOnReserve, isOnReserve, 0, 0, 0},
        {isOnReserve, isOnHand, 5, -5, 0},   {isOnOrder, isNone, 0, 0, -5},      {isOnOrder, isOnOrder, 0, 0, 0},
        {isOnOrder, isOnHand, 5, 0, -5},     {isOnHand, isNone, -5, 0, 0},       {isOnHand, isOnReserve, -5, 5, 0},
        {isOnHand, isOnOrder, -5, 0, 5},     {isOnHand, isOnHand, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto m = NewMaterial();
        m->SetInventoryOnHand(10);
        m->SetInventoryReserved(10);
        m->SetInventoryOnOrder(10);
        // The quantity leaves From and enters To, and isNone has no counter. From isOnReserve to
        // isOnHand, reserved goes from 10 to 5, on hand from 10 to 15, and on order stays at 10.
        m->AdjustInventory(5, c.From, c.To);
        EXPECT_EQ(m->InventoryOnHand(), 10 + c.OnHand) << c.From << "->" << c.To;
        EXPECT_EQ(m->InventoryReserved(), 10 + c.Reserved) << c.From << "->" << c.To;
        EXPECT_EQ(m->InventoryOnOrder(), 10 + c.OnOrder) << c.From << "->" << c.To;
    }

    // There and back again; counters may go below zero.
    auto m = NewMaterial();
    // The counters start at 0, so this move takes on hand to -5 and reserved to 5 before the next
    // one brings both back.
    m->AdjustInventory(5, isOnHand, isOnReserve);
    m->AdjustInventory(5, isOnReserve, isOnHand);
    EXPECT_EQ(m->InventoryOnHand(), 0);
    EXPECT_EQ(m->InventoryReserved(), 0);
    m->AdjustInventory(2.5, isOnHand, isNone);
    EXPECT_EQ(m->InventoryOnHand(), -2.5);

    // Between reserve and order nothing moves.
    const std::tuple<TInventoryAdjustmentStatus, TInventoryAdjustmentStatus, const char*> refused[] = {
        {isOnReserve, isOnOrder, "Cannot move inventory from On Reserve to On Order"},
        {isOnOrder, isOnReserve, "Cannot move inventory from On Order to On Reserve"}};
    for (const auto& [from, to, message] : refused) {
        // ADD_FAILURE, unlike FAIL, lets the loop go on, so the second pair is tried even if the
        // first is wrongly accepted.
        try {
            m->AdjustInventory(1, from, to);
            ADD_FAILURE() << message;
        } catch (const EQLboError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(message));
        }
    }
    // A refused move must not be half done: neither the counter it would leave nor the one it
    // would enter has changed.
    EXPECT_EQ(m->InventoryReserved(), 0);
    EXPECT_EQ(m->InventoryOnOrder(), 0);
}

// The item keeps a copy of its vendor's name and phone; clearing the vendor
// keeps the copies.
TEST(QLboItem, CopiesItsVendorsNameAndPhone)
{
    auto m = NewMaterial();
    auto vendor = NewObject<TQLboVendor>("TQLboVendor");
    // The name and phone are set before the vendor is assigned, so that SetVendor has something to
    // copy.
    vendor->SetUniqueListName(QStringLiteral("Sign Supply Co"));
    vendor->SetPhone1(QStringLiteral("555-0100"));
    m->SetVendor(vendor.Get());
    EXPECT_EQ(m->Vendor(), vendor.Get());
    EXPECT_EQ(m->VendorName(), QStringLiteral("Sign Supply Co"));
    EXPECT_EQ(m->VendorPhone(), QStringLiteral("555-0100"));
    m->SetVendor(nullptr);
    EXPECT_EQ(m->Vendor(), nullptr);
    // The reference is gone but the text remains, so the name is not read through Vendor.
    EXPECT_EQ(m->VendorName(), QStringLiteral("Sign Supply Co"));
    EXPECT_EQ(m->VendorPhone(), QStringLiteral("555-0100"));
}
