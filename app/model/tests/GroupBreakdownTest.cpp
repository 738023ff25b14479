// A group keeps its children's breakdowns summed between passes; whatever
// happens to a child, the group's breakdown must stay the children's sum.
#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TAmounts = TQLboHardNumbers::TAmounts;

// The references set to null and the amounts set here make a line whose breakdown comes from the
// two texts alone. Money unwraps the parsed amount without a check, so each text must be a
// readable number.
TObjectRef<TQLboLineItem> CostedLine(const char* aMaterial, const char* aLabor)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    line->SetQuantityDiscount(nullptr);
    line->SetEach(10);
    line->HardNumbers()->SetMaterialCost(Money(aMaterial));
    line->HardNumbers()->SetProductionLabor(Money(aLabor));
    return line;
}

TObjectRef<TQLboLineItem> CostedGroup(std::initializer_list<TQLboLineItem*> aChildren, double aQuantity = 1)
{
    auto group = NewObject<TQLboLineItem>("TQLboLineItem");
    group->SetQuantityDiscount(nullptr);
    group->SetIsGroupItem(true);
    group->SetQuantity(aQuantity);
    for (TQLboLineItem* child : aChildren)
        group->AddLineItem(child);
    return group;
}

// root: A (quantity 2: a1, a2, inner (b1)), B (c1, c2)
struct TTree
{
    // Members are initialised in the order they are declared, so the lines must stand before the
    // groups that take them, and inner before a.
    TObjectRef<TQLboLineItem> a1 = CostedLine("1.00", "2.00"), a2 = CostedLine("3.00", "0.50");
    TObjectRef<TQLboLineItem> b1 = CostedLine("7.00", "1.25");
    TObjectRef<TQLboLineItem> c1 = CostedLine("11.00", "0"), c2 = CostedLine("0.10", "0.20");
    TObjectRef<TQLboLineItem> inner = CostedGroup({b1.Get()});
    // The quantity of 2 doubles what the group shows: the material is 2 x (1.00 + 3.00 + 7.00) =
    // 22.00, which the root then adds as it stands.
    TObjectRef<TQLboLineItem> a = CostedGroup({a1.Get(), a2.Get(), inner.Get()}, 2);
    TObjectRef<TQLboLineItem> b = CostedGroup({c1.Get(), c2.Get()});
    TObjectRef<TQLboLineItem> root = CostedGroup({a.Get(), b.Get()});
};

void Move(TQLboLineItem* aLine, TQLboLineItem* aTo, int aIndex)
{
    // Holds the line between its removal and its insertion, when no group has it. The line must be
    // in a group already, since its parent is used without a null check.
    const TObjectRef<TQLboLineItem> keep(aLine);
    aLine->ParentLineItem()->RemoveLineItem(aLine);
    aTo->InsertLineItem(aIndex, aLine);
}

// The sum a group must show, worked out afresh from its children.
void ExpectFreshSum(TQLboLineItem* aGroup)
{
    TAmounts sum{};
    for (int i = 0; i < aGroup->LineItemCount(); ++i) {
        TQLboLineItem* child = aGroup->GetLineItems(i);
        // Nested groups are checked first, so a wrong figure deep in the tree is also reported for
        // the group where it arises.
        if (child->IsGroupItem())
            ExpectFreshSum(child);
        // A child group's amounts already include its own quantity, so they are added unscaled;
        // only the quantity of aGroup is applied, in the comparison below. An empty group leaves
        // the sum at zero and must show zeros.
        const TAmounts amounts = child->HardNumbers()->Amounts();
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += amounts[k];
    }
    const TAmounts shown = aGroup->HardNumbers()->Amounts();
    for (size_t k = 0; k < sum.size(); ++k) {
        // The job discount is the one amount left out of the comparison.
        if (k != TQLboHardNumbers::hnJobDiscount) {
            EXPECT_EQ(shown[k], sum[k] * aGroup->Quantity())
                << TQLboHardNumbers::AmountNames()[k].toStdString() << " of a group of "
                << aGroup->LineItemCount();
        }
    }
}

TEST(GroupBreakdown, StaysTheSumOfTheChildrenAfterEachChange)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TTree&)> Change;
        // ExpectFreshSum trusts the children's own figures, so this fixed amount catches a change
        // that never reached the root. Moving a2 to b, for example, gives 2 x (1 + 7) + (11 + 3 +
        // 0.10) = 30.10.
        const char* RootMaterial; // worked out by hand
    };
    const TCase cases[] = {
        // root = 2 x (1 + 3 + 7) + (11 + 0.10) = 33.10
        {"nothing", [](TTree&) {}, "33.10"},
        {"a child's breakdown", [](TTree& t) { t.c2->HardNumbers()->SetMaterialCost(Money("0.60")); }, "33.60"},
        {"a breakdown two groups down", [](TTree& t) { t.b1->HardNumbers()->SetMaterialCost(Money("8.00")); },
         "35.10"},
        {"a breakdown changed with changes switched off",
         [](TTree& t) {
             // The new amount is set while changes are off, yet the next pass must pick it up: 2 x
             // (1 + 4 + 7) + 11.10 = 35.10.
             t.a2->HardNumbers()->DisableChanges();
             t.a2->HardNumbers()->SetMaterialCost(Money("4.00"));
             t.a2->HardNumbers()->EnableChanges();
         },
         "35.10"},
        {"a child added", [](TTree& t) { t.b->AddLineItem(CostedLine("5.00", "1.00").Get()); }, "38.10"},
        {"a child removed", [](TTree& t) { t.a->RemoveLineItem(t.a1.Get()); }, "31.10"},
        {"a child moved to another group", [](TTree& t) { Move(t.a2.Get(), t.b.Get(), 1); }, "30.10"},
        {"two children swapped between groups of the same size",
         [](TTree& t) {
             // After both moves a again has three children and b two, so a group that only
             // compared its child count would keep a stale sum.
             Move(t.a1.Get(), t.b.Get(), 0);
             Move(t.c1.Get(), t.a.Get(), 0);
         },
         "43.10"}, // 2 x (11 + 3 + 7) + (1 + 0.10)
        {"a group emptied", [](TTree& t) { t.b->ClearLineItems(); }, "22.00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTree t;
        // This first pass gives the groups their sums before the change, so the second one has old
        // figures to replace.
        t.root->RecalculateTree();
        ExpectFreshSum(t.root.Get());
        c.Change(t);
        t.root->RecalculateTree();
        ExpectFreshSum(t.root.Get());
        EXPECT_EQ(t.root->HardNumbers()->GetMaterialCost(), Money(c.RootMaterial));
        // A second pass with nothing changed keeps the same figures.
        t.root->RecalculateTree();
        ExpectFreshSum(t.root.Get());
    }
}

} // namespace
