// The row-based cost breakdown of a line: its list of rows, the rows as the
// pricing plug-ins see them, its stored total, and the breakdown written
// and read back with its line, as XML and on both engines.
#include "Attribute.h"
#include "ItemsTestSupport.h"
#include "ModelTestSupport.h"
#include "PeopleTestSupport.h"
#include "PersistenceError.h"
#include "PersistentXML.h"
#include "qlboHardNumbers2.h"
#include "qlboLineItem.h"
#include "qlboMeasure.h"

#include <gtest/gtest.h>

namespace {

// The class is given twice, as T for the compiler and as aClass for NewObject, and a caller must
// keep the two in step.
template <class T>
TObjectRef<T> Row(const char* aClass, const char* aAmount, TkvHardNumbers2Column aColumn,
                  TkvHardNumbers2Category aCategory, const char* aDescription)
{
    auto row = NewObject<T>(aClass);
    row->SetAmount(Money(aAmount));
    row->SetColumn(aColumn);
    row->SetCategory(aCategory);
    row->SetDescription(QString::fromLatin1(aDescription));
    return row;
}

// Vinyl 12.50 of cost and 7.5 of markup on 3 ft, 45 minutes of production
// labour: one row of each class.
void FillBreakdown(TQLboHardNumbers2* aBreakdown)
{
    auto material = Row<TQLboHardNumbers2MaterialItem>("TQLboHardNumbers2MaterialItem", "12.50", hn2Expenses,
                                                       hn2MatCosts, "Vinyl");
    // The part is declared as the measure base class: a row holds one of
    // its kinds.
    auto length = NewObject<TQLboDistanceMeasure>("TQLboDistanceMeasure");
    // Value and unit are separate facts that must both survive storage; ExpectFilledBreakdown
    // looks at each.
    length->SetMeasurement(3, euFeet);
    material->Attribute(QStringLiteral("Measure"))->SetValueObject(length.Get());
    auto labor = Row<TQLboHardNumbers2LaborItem>("TQLboHardNumbers2LaborItem", "33.75", hn2Expenses,
                                                 hn2OverheadProductionLabor, "Weeding");
    labor->SetMinutes(45);
    auto markup = Row<TQLboHardNumbers2Item>("TQLboHardNumbers2Item", "7.5", hn2Profits, hn2MatMarkups, "Markup");
    aBreakdown->AddItem(material.Get());
    aBreakdown->AddItem(labor.Get());
    aBreakdown->AddItem(markup.Get());
    // Equals 12.50 + 33.75 + 7.5, but it is set by hand because adding rows does not supply the
    // total.
    aBreakdown->SetTotal(Money("53.75"));
}

// The breakdown FillBreakdown made, as it reads back.
void ExpectFilledBreakdown(TQLboHardNumbers2* aBreakdown)
{
    // A failed ASSERT leaves only this helper, not the test that called it. It has to come first,
    // as the code below reads rows 0 to 2.
    ASSERT_EQ(aBreakdown->ItemCount(), 3);
    // Has to match FillBreakdown row for row and in the same order, since the rows are compared by
    // index.
    const struct
    {
        const char* Class;
        const char* Amount;
        TkvHardNumbers2Column Column;
        TkvHardNumbers2Category Category;
        const char* Description;
    } expected[] = {
        {"TQLboHardNumbers2MaterialItem", "12.50", hn2Expenses, hn2MatCosts, "Vinyl"},
        {"TQLboHardNumbers2LaborItem", "33.75", hn2Expenses, hn2OverheadProductionLabor, "Weeding"},
        {"TQLboHardNumbers2Item", "7.5", hn2Profits, hn2MatMarkups, "Markup"},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& e = expected[i];
        TQLboHardNumbers2ItemData* row = aBreakdown->GetItems(i);
        ASSERT_TRUE(row) << i;
        // The class is checked by name because a row read back as a plain item could still carry
        // the right amount, column and category.
        EXPECT_EQ(row->ClassName(), QString::fromLatin1(e.Class)) << i;
        EXPECT_EQ(row->Amount(), Money(e.Amount)) << i;
        EXPECT_EQ(row->Column(), e.Column) << i;
        EXPECT_EQ(row->Category(), e.Category) << i;
        EXPECT_EQ(row->Description(), QString::fromLatin1(e.Description)) << i;
    }
    // The measure belongs to the material class alone, so the cast must succeed before it can be
    // read; a row of another class gives null and stops at the assertion.
    auto* material = dynamic_cast<TQLboHardNumbers2MaterialItem*>(aBreakdown->GetItems(0));
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->Measure());
    EXPECT_EQ(material->Measure()->ClassName(), QStringLiteral("TQLboDistanceMeasure"));
    // The number and the unit are compared apart, so a length converted to 36 inches would fail
    // although it is as long as 3 feet.
    EXPECT_EQ(material->Measure()->GetValue(), 3);
    EXPECT_EQ(material->Measure()->GetUnitType(), euFeet);
    auto* labor = dynamic_cast<TQLboHardNumbers2LaborItem*>(aBreakdown->GetItems(1));
    ASSERT_TRUE(labor);
    EXPECT_EQ(labor->GetMinutes(), 45);
    EXPECT_EQ(aBreakdown->Total(), Money("53.75"));
}

// Takes one breakdown through adding, inserting, replacing, removing and clearing, and compares
// the order of the rows after the steps by joining their one-letter descriptions.
TEST(HardNumbers2, RowsKeepTheirPlacesThroughTheListOperations)
{
    auto breakdown = NewObject<TQLboHardNumbers2>("TQLboHardNumbers2");
    EXPECT_EQ(breakdown->ItemCount(), 0);
    EXPECT_EQ(breakdown->Total(), Currency());

    auto a = Row<TQLboHardNumbers2Item>("TQLboHardNumbers2Item", "1", hn2Expenses, hn2MatCosts, "a");
    auto b = Row<TQLboHardNumbers2Item>("TQLboHardNumbers2Item", "2", hn2Profits, hn2Upcharges, "b");
    auto c = Row<TQLboHardNumbers2Item>("TQLboHardNumbers2Item", "3", hn2Profits, hn2Discounts, "c");
    auto d = Row<TQLboHardNumbers2Item>("TQLboHardNumbers2Item", "4", hn2Profits, hn2Adjustments, "d");
    // AddItem returns the index the row got. Row c first lands at 1, and inserting b there pushes
    // it to 2.
    EXPECT_EQ(breakdown->AddItem(a.Get()), 0);
    EXPECT_EQ(breakdown->AddItem(c.Get()), 1);
    breakdown->InsertItem(1, b.Get());
    // Captures the breakdown by reference and reads it afresh on each call, so the same lambda
    // serves after every change.
    auto order = [&] {
        QString s;
        for (int i = 0; i < breakdown->ItemCount(); ++i)
            s += breakdown->GetItems(i)->Description();
        return s;
    };
    EXPECT_EQ(order(), QStringLiteral("abc"));
    EXPECT_EQ(breakdown->IndexOfItem(c.Get()), 2);
    // A row that is not in the list and a null pointer both give -1 rather than an error.
    EXPECT_EQ(breakdown->IndexOfItem(d.Get()), -1);
    EXPECT_EQ(breakdown->IndexOfItem(nullptr), -1);

    // Putting a row back at its own place keeps it; another replaces it.
    breakdown->SetItems(1, b.Get());
    EXPECT_EQ(order(), QStringLiteral("abc"));
    EXPECT_EQ(b->Description(), QStringLiteral("b"));
    // Replacing leaves the count at three: d takes the place of b, and c stays at 2.
    breakdown->SetItems(1, d.Get());
    EXPECT_EQ(order(), QStringLiteral("adc"));

    // RemoveItem takes the row and returns the index it had, so a second call for the same row
    // finds nothing and gives -1.
    EXPECT_EQ(breakdown->RemoveItem(a.Get()), 0);
    EXPECT_EQ(breakdown->RemoveItem(a.Get()), -1);
    EXPECT_EQ(order(), QStringLiteral("dc"));
    // DeleteItem goes by index instead; after a has gone, index 1 is c.
    breakdown->DeleteItem(1);
    EXPECT_EQ(order(), QStringLiteral("d"));
    breakdown->ClearItems();
    EXPECT_EQ(breakdown->ItemCount(), 0);
}

// The total is what was set, whatever the rows add up to; the plug-ins
// read the rows and the total through the contract.
TEST(HardNumbers2, ContractShowsTheRowsAndTheTotalAsGiven)
{
    auto breakdown = NewObject<TQLboHardNumbers2>("TQLboHardNumbers2");
    FillBreakdown(breakdown.Get());
    // Differs on purpose from the 53.75 the rows add up to, so a total worked out from the rows
    // would fail here.
    breakdown->SetTotal(Money("99.99"));
    EXPECT_EQ(breakdown->Total(), Money("99.99"));

    TkvIntfPtr<IkvHardNumbers2> contract = kvQuery<IkvHardNumbers2>(breakdown.Get());
    ASSERT_TRUE(contract);
    EXPECT_EQ(contract->GetItemCount(), 3);
    EXPECT_EQ(contract->GetTotal(), Money("99.99"));
    TkvIntfPtr<IkvHardNumbers2Item> labor = contract->_GetItems(1);
    ASSERT_TRUE(labor);
    EXPECT_EQ(labor->GetAmount(), Money("33.75"));
    EXPECT_EQ(labor->GetCategory(), hn2OverheadProductionLabor);
    // The minutes are not on the general row contract; they are reached by querying the row for
    // the labour one.
    auto minutes = kvQuery<IkvHardNumbers2LaborItem>(labor);
    ASSERT_TRUE(minutes);
    EXPECT_EQ(minutes->GetMinutes(), 45);
    // Row 2 is the plain markup item, which has no labour contract, so the query must come back
    // empty.
    EXPECT_FALSE(kvQuery<IkvHardNumbers2LaborItem>(contract->_GetItems(2)));
    // Written through the contract, read on the row.
    labor->SetColumn(hn2Profits);
    labor->SetAmount(Money("-1.25"));
    EXPECT_EQ(breakdown->GetItems(1)->Column(), hn2Profits);
    EXPECT_EQ(breakdown->GetItems(1)->Amount(), Money("-1.25"));
    // With three rows the valid indexes are 0 to 2, so the first one past the end must throw.
    EXPECT_THROW(contract->_GetItems(3), EPersistenceError);
}

TEST(HardNumbers2, XmlKeepsEveryRowWithItsClass)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    FillBreakdown(line->HardNumbers2());
    auto copy = TPersistentXML::ObjectFromXML(TPersistentXML::ObjectToXML(line.Get()));
    // The pointer is borrowed from copy, which has to stay in scope for as long as the line read
    // back is used.
    auto* read = dynamic_cast<TQLboLineItem*>(copy.Get());
    ASSERT_TRUE(read);
    ExpectFilledBreakdown(read->HardNumbers2());
}

// Adds nothing to the base; a fixture of its own gives these tests their own suite name, which the
// instantiation at the end refers to.
class HardNumbers2Db : public ModelDbTest
{
};

TEST_P(HardNumbers2Db, BreakdownIsStoredAndReadBackWithItsLine)
{
    auto line = NewObject<TQLboLineItem>("TQLboLineItem");
    FillBreakdown(line->HardNumbers2());
    line->StoreMe();
    // The id is taken before the line is released, since it is all that is left to find the stored
    // line by.
    const QString id = line->Id();
    // Drops the test's reference so that the next read has to come from the database and not from
    // the object just filled.
    line = {};
    auto read = Reread<TQLboLineItem>("TQLboLineItem", id);
    ASSERT_TRUE(read);
    ExpectFilledBreakdown(read->HardNumbers2());

    // A changed row is written again with the line; an emptied breakdown
    // reads back empty.
    read->HardNumbers2()->GetItems(2)->SetAmount(Money("8.25"));
    read->StoreMe();
    read = {};
    read = Reread<TQLboLineItem>("TQLboLineItem", id);
    ASSERT_EQ(read->HardNumbers2()->ItemCount(), 3);
    EXPECT_EQ(read->HardNumbers2()->GetItems(2)->Amount(), Money("8.25"));
    read->HardNumbers2()->ClearItems();
    // The total is kept apart from the rows, so clearing them is not relied on to reset it.
    read->HardNumbers2()->SetTotal(Currency());
    read->StoreMe();
    read = {};
    read = Reread<TQLboLineItem>("TQLboLineItem", id);
    EXPECT_EQ(read->HardNumbers2()->ItemCount(), 0);
    EXPECT_EQ(read->HardNumbers2()->Total(), Currency());
}

// A TEST_P runs only when its suite is instantiated; without this line the storage test would run
// on neither engine.
INSTANTIATE_BOTH_ENGINES(HardNumbers2Db);

} // namespace
