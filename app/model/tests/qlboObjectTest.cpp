/*
 * Tests how business objects recalculate, validate, export to CSV, name themselves and guard their
 * built-in records. A small test order makes each pass visible through its Passes counter, and its
 * Inside callback runs code in the middle of a pass. Setting a trigger attribute asks for a pass,
 * which runs at once or, within a batch, when the batch closes. The QLboObject tests work in
 * memory, while the QLboObjectDb tests store and delete rows and run once for each database
 * engine.
 */
#include "Attribute.h"
#include "EventRecorder.h"
#include "ModelTestClasses.h"
#include "ModelTestSupport.h"
#include "qlboErrors.h"
#include "qlboSalesTax.h"

#include <gtest/gtest.h>

namespace {

// Creates the order by class name through the persistence layer, so the construction hooks run as
// they do for other objects. The local reference holds the object until the typed one has taken
// it.
TObjectRef<TQLboTestOrder> NewOrder()
{
    auto o = TPersistentObject::Create(QStringLiteral("TQLboTestOrder"));
    return TObjectRef<TQLboTestOrder>(dynamic_cast<TQLboTestOrder*>(o.Get()));
}

} // namespace

TEST(QLboObject, ConstructionDoesNotRecalculateAndTriggersDo)
{
    auto order = NewOrder();
    EXPECT_EQ(order->Passes, 0);
    EXPECT_TRUE(order->Initialized());
    EXPECT_TRUE(order->IsNew());
    // The id is given when the object is created, so it is there before anything is stored.
    EXPECT_EQ(order->Id().size(), 32);
    // Started after the order exists, so it counts only the passes of the two setters below.
    TEventRecorder events;
    order->SetQuantity(3);
    order->SetPrice(2.5);
    EXPECT_DOUBLE_EQ(order->Total(), 7.5);
    EXPECT_EQ(order->Passes, 2);
    EXPECT_EQ(events.Count(kvecObjectRecalculated), 2);
    // A change of a non-trigger attribute does not recalculate.
    order->SetValue(QStringLiteral("Note"), QStringLiteral("x"));
    EXPECT_EQ(order->Passes, 2);
}

TEST(QLboObject, SwitchDoesNotNestAndReentryIsIgnored)
{
    auto order = NewOrder();
    // The switch is a flag and not a counter: two calls to turn it off are undone by one call to
    // turn it on.
    order->RecalculateOff();
    order->RecalculateOff();
    order->SetPrice(4);
    EXPECT_EQ(order->Passes, 0);
    order->RecalculateOn();
    // The price set while the switch was off is not made up for later. The single pass counted
    // here belongs to this change alone.
    order->SetPrice(5);
    EXPECT_EQ(order->Passes, 1);

    // A call to Recalculate from inside a pass returns without starting another. Otherwise this
    // callback would call itself without end; the count rises by one only.
    order->Inside = [](TQLboTestOrder* o) { o->Recalculate(); };
    order->Recalculate();
    EXPECT_EQ(order->Passes, 2);
}

TEST(QLboObject, HooksRunInOrderAroundThePass)
{
    auto order = NewOrder();
    QStringList calls;
    // Declared after the list it appends to, so the observer is gone before the list is.
    TkvEventObserver observer([&](const TkvEvent& e) {
        if (e.Code() == kvecObjectRecalculated)
            calls << QStringLiteral("5001");
    });
    order->SetBeforeRecalculate([&](TQLboObject* o) {
        EXPECT_EQ(o, order.Get());
        calls << QStringLiteral("before");
    });
    order->Inside = [&](TQLboTestOrder* o) {
        EXPECT_TRUE(o->IsRecalculating());
        EXPECT_FALSE(o->CanRecalculate());
        calls << QStringLiteral("pass");
    };
    order->SetAfterRecalculate([&](TQLboObject*) { calls << QStringLiteral("after"); });
    order->Recalculate();
    // The event is sent once the pass has ended but before the after-callback, so a listener sees
    // the new figures first.
    EXPECT_EQ(calls, QStringList({"before", "pass", "5001", "after"}));
}

TEST(QLboObject, FailedPassLeavesRecalculationOn)
{
    auto order = NewOrder();
    order->Inside = [](TQLboTestOrder*) { throw EQLboError(QStringLiteral("boom")); };
    EXPECT_THROW(order->SetPrice(2), EQLboError);
    // A pass that throws must put all three states back. If the switch stayed off, later changes
    // would silently leave the total as it was.
    EXPECT_TRUE(order->CanRecalculate());
    EXPECT_FALSE(order->IsRecalculating());
    EXPECT_FALSE(order->ChangesDisabled());
    order->Inside = nullptr;
    // The next change works as usual: price 3 times the starting quantity of 1 gives 3.
    order->SetPrice(3);
    EXPECT_DOUBLE_EQ(order->Total(), 3);
}

TEST(QLboObject, ChangeInsideAPartRecalculatesTheOwner)
{
    auto order = NewOrder();
    order->SetPrice(10);
    // The change climbs from the embedded line to its order, which adds the amount to its own
    // product: 10 x 1 + 5 = 15.
    order->Line()->SetAmount(5);
    EXPECT_DOUBLE_EQ(order->Total(), 15);
}

// A pass run directly answers what was asked of the object before it; what
// is asked after it runs again when the batch closes.
TEST(QLboObject, ADirectPassAnswersTheAskedPassesBeforeIt)
{
    auto order = NewOrder();
    {
        TQLboRecalculationBatch batch;
        order->SetPrice(2);
        order->SetQuantity(3);
        // Both setters only ask for a pass while the batch is open. This call runs one at once and
        // settles both requests, so closing the batch adds none.
        order->Recalculate();
        EXPECT_EQ(order->Passes, 1);
    }
    EXPECT_EQ(order->Passes, 1);
    EXPECT_DOUBLE_EQ(order->Total(), 6);
    {
        TQLboRecalculationBatch batch;
        order->SetPrice(4);
        order->Recalculate();
        // Asked for after the direct pass, so it is still open when the batch closes. That makes a
        // third pass, with 4 x 5 = 20.
        order->SetQuantity(5);
        EXPECT_EQ(order->Passes, 2);
    }
    EXPECT_EQ(order->Passes, 3);
    EXPECT_DOUBLE_EQ(order->Total(), 20);
}

TEST(QLboObject, DisplayNamesFromTheClassName)
{
    struct TCase
    {
        const char* Class;
        const char* Singular;
        const char* Plural;
    };
    // Each capital starts a word, so "PO" comes out as "P O". A final "s" is dropped for the
    // singular, and a name ending in "x" takes "es" in the plural.
    for (const TCase& c : {TCase{"TQLboSalesTax", "Sales Tax", "Sales Taxes"}, TCase{"TQLboTerms", "Term", "Terms"},
                           TCase{"TQLboPOLineItem", "P O Line Item", "P O Line Items"},
                           TCase{"TQLboBusiness", "Busines", "Busines"},
                           TCase{"TQLboCustomer", "Customer", "Customers"}}) {
        EXPECT_EQ(TQLboObject::SingularNameOf(QString::fromLatin1(c.Class)), QString::fromLatin1(c.Singular)) << c.Class;
        EXPECT_EQ(TQLboObject::PluralNameOf(QString::fromLatin1(c.Class)), QString::fromLatin1(c.Plural)) << c.Class;
    }
}

TEST(QLboObject, CsvFollowsReferencesAndEscapesQuotes)
{
    auto order = NewOrder();
    // The note holds both a quote and a comma. Every field is put in quotes and a quote inside it
    // is doubled, so the comma does not split the field.
    order->SetValue(QStringLiteral("Note"), QStringLiteral("12\" x 18\", vinyl"));
    order->SetPrice(2);
    auto tax = TPersistentObject::Create(QStringLiteral("TQLboSalesTax"));
    auto* salesTax = dynamic_cast<TQLboSalesTax*>(tax.Get());
    salesTax->SetUniqueListName(QStringLiteral("State"));
    salesTax->SetPercentage(6);
    order->Attribute(QStringLiteral("Tax"))->SetValueObject(salesTax);

    // Attributes in name order; the reference's columns carry its name; the
    // embedded line, never touched, has no object and adds nothing.
    const QString header = order->CSVExportHeader(QString());
    EXPECT_EQ(header, QStringLiteral("\"Note\",\"Tax.Active\",\"Tax.Category\",\"Tax.CreatedDateTime\","
                                     "\"Tax.Description\",\"Tax.ModifiedDateTime\",\"Tax.Name\",\"Tax.Percentage\","
                                     "\"Total\""));
    const QString data = order->CSVExportData();
    // Only the two ends are compared; the creation time that stands between them is left open.
    EXPECT_TRUE(data.startsWith(QStringLiteral("\"12\"\" x 18\"\", vinyl\",\"True\",\"\",\""))) << data.toStdString();
    EXPECT_TRUE(data.endsWith(QStringLiteral("\"State\",\"\",\"\",\"6\",\"2\""))) << data.toStdString();
    // Numbers in plain decimals, the shortest that read back the same.
    salesTax->SetPercentage(8.2);
    order->SetPrice(100000);
    // A large number must not turn into exponent form, nor 8.2 show its binary rounding.
    EXPECT_TRUE(order->CSVExportData().endsWith(QStringLiteral("\"8.2\",\"100000\"")))
        << order->CSVExportData().toStdString();

    auto line = TPersistentObject::Create(QStringLiteral("TQLboTestLine"));
    EXPECT_EQ(static_cast<TQLboObject*>(line.Get())->CSVExportData(), QString());
}

// A suite name of its own, because gtest does not let TEST and TEST_P cases share one.
class QLboObjectDb : public ModelDbTest
{
};

TEST_P(QLboObjectDb, InvalidObjectIsNotStored)
{
    auto order = NewOrder();
    // Breaks two rules at once, as the note is blank as well. The message names the object and
    // then gives each failure on its own line.
    order->SetQuantity(0);
    try {
        order->StoreMe();
        FAIL() << "stored an invalid object";
    } catch (const EQLboInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot save Test Order: Quantity must be positive\nNote cannot be blank"));
    }
    // The failures stay on the object after the throw, so a caller can still read them one by one.
    EXPECT_EQ(order->ValidationResults().size(), 2);
    EXPECT_EQ(RowCount(QStringLiteral("TestOrders")), 0);
    EXPECT_TRUE(order->IsNew());

    TEventRecorder events;
    order->SetQuantity(1);
    order->SetValue(QStringLiteral("Note"), QStringLiteral("ok"));
    order->StoreMe();
    EXPECT_FALSE(order->IsNew());
    EXPECT_EQ(RowCount(QStringLiteral("TestOrders")), 1);
    // An ASSERT, because the next line reads the last recorded event and needs the list not to be
    // empty.
    ASSERT_EQ(events.Count(kvecObjectStored), 1);
    EXPECT_EQ(events.Events.back().ClassName, QStringLiteral("TQLboTestOrder"));
}

TEST_P(QLboObjectDb, BuiltInRecordsCannotBeDeleted)
{
    // The first two ids begin alike apart from their case, so the test shows that case does not
    // matter; the third is matched without that beginning.
    for (const char* id : {"qSystem - Default QuanDisc", "QSYSTEM - odd case", "FB6DD8FBFE81F04982F9763D4348B3C7"}) {
        auto member = TPersistentObject::Create(QStringLiteral("TQLboTestMember"));
        member->SetId(QString::fromLatin1(id));
        member->SetValue(QStringLiteral("UniqueListName"), QString::fromLatin1(id));
        member->SetValue(QStringLiteral("ListID"), QStringLiteral("Test"));
        member->Store();
        try {
            member->Dispose();
            FAIL() << id;
        } catch (const EQLboError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("This item cannot be deleted because it is a basic part of Quillary."));
        }
    }
    // A refused deletion must happen before the row is touched: all three members are still
    // stored.
    EXPECT_EQ(RowCount(QStringLiteral("TestMembers")), 3);

    // "Default Sales Tax" is no built-in record.
    auto member = TPersistentObject::Create(QStringLiteral("TQLboTestMember"));
    member->SetId(QStringLiteral("Default Sales Tax"));
    member->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Default"));
    member->SetValue(QStringLiteral("ListID"), QStringLiteral("Test"));
    member->Store();
    TEventRecorder events;
    member->Dispose();
    EXPECT_EQ(events.Count(kvecObjectDisposed), 1);
    // The fourth member was stored and deleted again, which brings the count back to three.
    EXPECT_EQ(RowCount(QStringLiteral("TestMembers")), 3);
}

INSTANTIATE_BOTH_ENGINES(QLboObjectDb);
