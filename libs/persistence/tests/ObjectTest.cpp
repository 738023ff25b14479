/*
 * Exercises persistent objects in memory, without a broker: creation, ownership, change
 * announcements, cloning, reference counts, refused calls, observers and the guard over changed
 * marks. The log tests build a small tree with New, clear gLog, make one edit and compare the hook
 * entries in their exact order, so an extra or misplaced hook fails as surely as a lacking one.
 * The short Ids such as "D" and "L1" make those entries readable. Since gLog is shared by all
 * objects, it has to be cleared after the set-up and before the edit under test.
 */
#include "PersistenceTestSupport.h"

#include "PersistenceError.h"
#include "kvCurrency.h"

#include <QRegularExpression>

#include <functional>

using namespace PersistenceTest;

namespace {

// Empties the shared log before each test. The creation test reads entries from index 0 and would
// otherwise find what an earlier test left behind.
class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { gLog.clear(); }
};

} // namespace

TEST_F(ObjectTest, NewObjectGetsAnIdDefaultsAndTheCreationHooks)
{
    auto c = New(QStringLiteral("TTestCustomer"));
    // A generated Id is 32 upper-case hexadecimal digits, without braces or hyphens.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(c->Id()).hasMatch()) << c->Id().toStdString();
    EXPECT_NE(New(QStringLiteral("TTestCustomer"))->Id(), c->Id());
    EXPECT_EQ(c->UpdateCount(), 0);
    // Building the object may set values, as Initialize does with an Initialized attribute, yet a
    // new object has to come out unmarked.
    EXPECT_FALSE(c->IsChanged());
    EXPECT_EQ(c->Value(QStringLiteral("Age")).toInt(), 7);
    EXPECT_TRUE(c->Value(QStringLiteral("Active")).toBool());
    EXPECT_EQ(c->Attribute(QStringLiteral("CreditLimit"))->AsCurrency(), Currency::FromRaw(1005000));
    // Only the first four entries are compared, because the second customer created above has
    // logged its own hooks behind them. Three entries carry the class name and the fourth the Id,
    // so the Id has to be in place by AfterCreate.
    EXPECT_EQ(gLog.mid(0, 4), (QStringList{"TTestCustomer.BeforeCreateAttributes", "TTestCustomer.AfterCreateAttributes",
                                           "TTestCustomer.Initialize", c->Id() + ".AfterCreate"}));
    EXPECT_EQ(c->ClassName(), QStringLiteral("TTestCustomer"));
    EXPECT_TRUE(c->IsA(QStringLiteral("TTestContact")));

    // An Id set by hand need not have the generated form: spaces, hyphens and other lengths are
    // kept as given.
    c->SetId(QStringLiteral("qSystem - Any Length Id"));
    EXPECT_EQ(c->Id(), QStringLiteral("qSystem - Any Length Id"));
    // An unknown class name throws; callers of Create do not get a null object for it.
    EXPECT_THROW(TPersistentObject::Create(QStringLiteral("TNoSuchClass")), EPersistenceError);
}

// A value set deep inside part lists reaches every owner up to the root.
TEST_F(ObjectTest, ChangeInNestedPartListReachesTheRootOwner)
{
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    auto line = New(QStringLiteral("TTestLine"), QStringLiteral("L1"));
    auto child = New(QStringLiteral("TTestLine"), QStringLiteral("L2"));
    // Builds D > L1 > L2, where L1 sits in D's LineItems and L2 in L1's Children.
    doc->Attribute(QStringLiteral("LineItems"))->Add(line.Get());
    line->Attribute(QStringLiteral("Children"))->Add(child.Get());
    EXPECT_EQ(child->Owner(), line.Get());
    EXPECT_EQ(child->OwnerAttributeName(), QStringLiteral("Children"));
    EXPECT_EQ(line->Owner(), doc.Get());
    // Adding the parts has changed the document, so the mark is cleared here. Otherwise the later
    // IsChanged check would pass without the child's edit.
    doc->SetChanged(false);

    gLog.clear();
    child->SetValue(QStringLiteral("Description"), QStringLiteral("Vinyl"));
    // Each level finishes its own AttributeChanged and Changed before its owner is told. An owner
    // is told of its direct part only: D hears of L1, not of L2, and names the attribute that
    // holds that part.
    EXPECT_EQ(gLog, (QStringList{
                        "L2.AttributeChanged(Description)", "L2.Changed",
                        "L1.OwnedObjectChanged(L2)", "L1.AttributeChanged(Children)", "L1.Changed",
                        "D.OwnedObjectChanged(L1)", "D.AttributeChanged(LineItems)", "D.Changed",
                    }));
    EXPECT_TRUE(doc->IsChanged());

    // Changes made with handling off are announced through the same chain;
    // nothing is announced while the part's changes are disabled.
    gLog.clear();
    // The log is already empty here, so the check below also shows that clearing a mark runs no
    // hook.
    doc->SetChanged(false);
    child->DisableChanges();
    child->NotifyChanged();
    EXPECT_TRUE(gLog.isEmpty()) << gLog.join(QLatin1Char(' ')).toStdString();
    child->EnableChanges();
    child->NotifyChanged();
    // NotifyChanged names no attribute, so the chain starts at L2.Changed, without an
    // AttributeChanged for L2. One chain only is expected: the call made while changes were
    // disabled is not caught up by EnableChanges.
    EXPECT_EQ(gLog, (QStringList{"L2.Changed", "L1.OwnedObjectChanged(L2)", "L1.AttributeChanged(Children)", "L1.Changed",
                                 "D.OwnedObjectChanged(L1)", "D.AttributeChanged(LineItems)", "D.Changed"}));
    EXPECT_TRUE(doc->IsChanged());

    // An embedded part reaches its owner the same way.
    auto contact = New(QStringLiteral("TTestContact"), QStringLiteral("C"));
    TPersistentObject* address = contact->Attribute(QStringLiteral("Address"))->ValueObject();
    // The address exists as soon as the contact does. It gets its Id before the log is cleared, so
    // that its entries start with "A".
    address->SetId(QStringLiteral("A"));
    gLog.clear();
    address->SetValue(QStringLiteral("City"), QStringLiteral("Leeds"));
    EXPECT_EQ(gLog, (QStringList{"A.AttributeChanged(City)", "A.Changed", "C.OwnedObjectChanged(A)",
                                 "C.AttributeChanged(Address)", "C.Changed"}));
}

TEST_F(ObjectTest, ContainerChangesAndDisabledChanges)
{
    auto contact = New(QStringLiteral("TTestContact"), QStringLiteral("C"));
    auto phone = New(QStringLiteral("TTestPhone"), QStringLiteral("P"));
    TAttribute* phones = contact->Attribute(QStringLiteral("Phones"));
    gLog.clear();
    phones->Add(phone.Get());
    phones->Remove(phone.Get());
    // Add and Remove log the same four entries, so the two calls together give eight.
    const QStringList once{"C.BeforeContentChange(Phones)", "C.AfterContentChange(Phones)",
                           "C.AttributeChanged(Phones)", "C.Changed"};
    EXPECT_EQ(gLog, once + once);
    // Remove ends the ownership, which is what lets the same phone be added again below. The local
    // reference keeps it alive in between.
    EXPECT_EQ(phone->Owner(), nullptr);

    // Setting the value it already has is no change.
    contact->SetValue(QStringLiteral("Age"), 7);
    // Still the eight entries from Add and Remove: 7 is the default Age, so setting it adds none.
    EXPECT_EQ(gLog.size(), 8);

    // DisableChanges counts: handlers stay off until the last EnableChanges.
    contact->SetChanged(false);
    contact->DisableChanges();
    contact->DisableChanges();
    gLog.clear();
    contact->SetValue(QStringLiteral("Name"), QStringLiteral("quiet"));
    // Two disables less one enable leave one in force, so the Add below is silent too.
    contact->EnableChanges();
    phones->Add(phone.Get());
    EXPECT_TRUE(gLog.isEmpty()) << gLog.join(QLatin1Char(' ')).toStdString();
    // Disabling silences the handlers only; the changed mark is still set by edits made meanwhile.
    EXPECT_TRUE(contact->IsChanged());
    contact->EnableChanges();
    contact->SetValue(QStringLiteral("Name"), QStringLiteral("loud"));
    // Neither the quiet name nor the silent Add is announced late; only the edit made after the
    // last enable is logged.
    EXPECT_EQ(gLog, (QStringList{"C.AttributeChanged(Name)", "C.Changed"}));
}

TEST_F(ObjectTest, CloneCopiesValuesAndPartsWithANewId)
{
    auto original = FullContact();
    gLog.clear();
    auto copy = original->Clone();
    EXPECT_NE(copy->Id(), original->Id());
    // The assign hooks run on the copy and are logged under its final Id, so the copy has that Id
    // before any value is assigned.
    EXPECT_TRUE(gLog.contains(copy->Id() + QStringLiteral(".BeforeAssign")));
    // AfterAssign has to be the very last entry, after whatever copying the values and parts logs.
    EXPECT_EQ(gLog.last(), copy->Id() + QStringLiteral(".AfterAssign"));
    for (const char* name : {"Name", "Remarks", "Age", "Rating", "Balance", "Active", "Born", "Photo", "Data"})
        EXPECT_EQ(copy->Value(QString::fromLatin1(name)), original->Value(QString::fromLatin1(name))) << name;

    // Parts are copies owned by the clone; references point to the same objects.
    TPersistentObject* address = copy->Attribute(QStringLiteral("Address"))->ValueObject();
    EXPECT_NE(address, original->Attribute(QStringLiteral("Address"))->ValueObject());
    EXPECT_EQ(address->Owner(), copy.Get());
    EXPECT_EQ(address->Value(QStringLiteral("City")).toString(), QStringLiteral("Springfield"));
    ASSERT_EQ(copy->Attribute(QStringLiteral("Phones"))->Count(), 2);
    // Item 1 is the second phone FullContact adds, so this checks the order of the copied parts as
    // well as their values.
    EXPECT_EQ(copy->Attribute(QStringLiteral("Phones"))->Item(1)->Value(QStringLiteral("Number")).toString(),
              QStringLiteral("555-0199"));
    EXPECT_EQ(copy->Attribute(QStringLiteral("Friend"))->ValueObject(),
              original->Attribute(QStringLiteral("Friend"))->ValueObject());
    EXPECT_EQ(copy->Attribute(QStringLiteral("Tags"))->Item(0), original->Attribute(QStringLiteral("Tags"))->Item(0));

    auto tag = New(QStringLiteral("TTestTag"));
    // Assign needs a fitting class: a tag cannot take over the values of a contact.
    EXPECT_THROW(tag->Assign(*original), EPersistenceError);
}

TEST_F(ObjectTest, ReferenceCountFreesObjectAndItsParts)
{
    // Other objects may be alive already, so the test compares with this count and not with zero.
    const int before = gLiveObjects;
    {
        auto doc = New(QStringLiteral("TTestDoc"));
        auto line = New(QStringLiteral("TTestLine"));
        doc->Attribute(QStringLiteral("LineItems"))->Add(line.Get());
        TPersistentObject* raw = doc.Get();
        // AddRef and Release return the new count: doc holds one, raw makes it 2, and Release
        // brings it back to 1. The two calls must balance, or the document would outlive the
        // block.
        EXPECT_EQ(raw->AddRef(), 2);
        EXPECT_EQ(raw->Release(), 1);
        EXPECT_EQ(gLiveObjects, before + 2);
    }
    // Locals end in reverse order, so line's reference goes before doc's. The count gets back to
    // its start only if the dying document also lets go of the part in its list.
    EXPECT_EQ(gLiveObjects, before);
}

// Each refused call throws EPersistenceError, and the final count shows that the refused Add of a
// phone left the list as it was, with its one line.
TEST_F(ObjectTest, MisuseIsRefused)
{
    auto doc = New(QStringLiteral("TTestDoc"));
    auto other = New(QStringLiteral("TTestDoc"));
    auto line = New(QStringLiteral("TTestLine"));
    TAttribute* lines = doc->Attribute(QStringLiteral("LineItems"));
    lines->Add(line.Get());
    EXPECT_THROW(other->Attribute(QStringLiteral("LineItems"))->Add(line.Get()), EPersistenceError); // owned already
    EXPECT_THROW(line->Attribute(QStringLiteral("Children"))->Add(line.Get()), EPersistenceError);   // itself
    // The temporary reference lives until the end of the full statement, so the raw pointer stays
    // valid during Add.
    EXPECT_THROW(lines->Add(New(QStringLiteral("TTestPhone")).Get()), EPersistenceError);             // wrong class
    EXPECT_THROW(doc->Attribute(QStringLiteral("NoSuchAttribute")), EPersistenceError);
    // Number takes text in the other tests; an integer setter is refused, not converted. Likewise
    // Total does not take text with a decimal comma.
    EXPECT_THROW(doc->Attribute(QStringLiteral("Number"))->SetAsInteger(3), EPersistenceError);
    EXPECT_THROW(doc->Attribute(QStringLiteral("Total"))->SetValue(QStringLiteral("12,5")), EPersistenceError);
    EXPECT_THROW(lines->Item(5), EPersistenceError);
    EXPECT_EQ(lines->Count(), 1);
}

// Observers hear every change whose handlers run, the root hearing its
// parts', and may drop themselves (or others) while they are told.
TEST_F(ObjectTest, ChangeObserversHearTheObjectAndItsParts)
{
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    auto line = New(QStringLiteral("TTestLine"), QStringLiteral("L1"));
    QStringList heard;
    // Declared ahead of the lambda, which captures it by reference and reads it only when called.
    // By then AddChangeObserver has returned and the variable holds the real handle.
    int second = 0;
    const int first = doc->AddChangeObserver([&](TPersistentObject* aObject) {
        heard << QStringLiteral("first:") + aObject->Id();
    });
    second = doc->AddChangeObserver([&](TPersistentObject* aObject) {
        heard << QStringLiteral("second:") + aObject->Id();
        aObject->RemoveChangeObserver(second); // once only
    });
    doc->Attribute(QStringLiteral("LineItems"))->Add(line.Get());
    // Observers are called in the order they were added, and removing the second during its own
    // call does not disturb the round.
    EXPECT_EQ(heard, (QStringList{"first:D", "second:D"}));

    heard.clear();
    line->SetValue(QStringLiteral("Description"), QStringLiteral("Vinyl"));
    // The edit was made on L1, but the observer is handed D, the object it was registered on.
    EXPECT_EQ(heard, QStringList{"first:D"});

    // Nothing while changes are off; the announcement afterwards is heard.
    heard.clear();
    doc->DisableChanges();
    doc->SetValue(QStringLiteral("Number"), QStringLiteral("quiet"));
    // The edit is not queued: after EnableChanges it takes the explicit NotifyChanged for the
    // observer to hear, once.
    EXPECT_TRUE(heard.isEmpty());
    doc->EnableChanges();
    doc->NotifyChanged();
    EXPECT_EQ(heard, QStringList{"first:D"});

    doc->RemoveChangeObserver(first);
    heard.clear();
    doc->SetValue(QStringLiteral("Number"), QStringLiteral("loud"));
    EXPECT_TRUE(heard.isEmpty());
}

// Work that sets values and sets them back leaves the marks as they were,
// and whoever watches hears that the object is no longer changed; work
// whose result differs anywhere in the tree leaves every mark set.
TEST_F(ObjectTest, ChangedMarkGuardPutsTheMarksBackOnlyWhenNothingDiffers)
{
    // One piece of work on the tree D > L1 > L2. Work labels a failure, Run receives the three
    // objects from root to leaf, and Restored says whether the marks should be clear afterwards.
    struct TCase
    {
        const char* Work;
        std::function<void(TPersistentObject* aDoc, TPersistentObject* aLine, TPersistentObject* aChild)> Run;
        bool Restored;
    };
    // Some cases capture this helper by reference, so it must be declared before the table and
    // outlive it.
    const auto set = [](TPersistentObject* aObject, const char* aName, const QVariant& aValue) {
        aObject->SetValue(QString::fromLatin1(aName), aValue);
    };
    const std::vector<TCase> cases = {
        {"values set and set back at every level",
         [&](auto* d, auto* l, auto* c) {
             set(d, "Number", QStringLiteral("x"));
             set(c, "Price", 12.5);
             set(l, "Description", QStringLiteral("y"));
             set(c, "Price", 0);
             set(l, "Description", QStringLiteral("Banner"));
             set(d, "Number", QString());
         },
         true},
        {"a part taken out and put back in its place",
         [](auto* d, auto* l, auto*) {
             TAttribute* lines = d->Attribute(QStringLiteral("LineItems"));
             // Holds L1 while it belongs to no list, between Remove and Add.
             TObjectRef<TPersistentObject> keep(l);
             lines->Remove(l);
             lines->Add(l);
         },
         true},
        {"nothing done at all", [](auto*, auto*, auto*) {}, true},
        {"a value deep down left different",
         [&](auto*, auto*, auto* c) { set(c, "Description", QStringLiteral("Vinyl")); }, false},
        {"a part replaced by an equal one",
         [](auto*, auto* l, auto* c) {
             TAttribute* children = l->Attribute(QStringLiteral("Children"));
             // The copy has the same Id and Description as the part it replaces, yet the case
             // expects the marks to stay: an equal part is still a different object.
             auto copy = New(QStringLiteral("TTestLine"), c->Id());
             copy->SetValue(QStringLiteral("Description"), c->Value(QStringLiteral("Description")));
             children->Remove(c);
             children->Add(copy.Get());
         },
         false},
        {"a reference pointed elsewhere",
         [](auto* d, auto*, auto*) { d->Attribute(QStringLiteral("Customer"))->SetReference(QStringLiteral("TTestContact"), QStringLiteral("C9")); },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Work);
        auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
        auto line = New(QStringLiteral("TTestLine"), QStringLiteral("L1"));
        auto child = New(QStringLiteral("TTestLine"), QStringLiteral("L2"));
        doc->Attribute(QStringLiteral("LineItems"))->Add(line.Get());
        line->Attribute(QStringLiteral("Children"))->Add(child.Get());
        // Set before the marks are cleared, so Description counts as modified from the start while
        // Number does not. The IsModified checks below rest on this difference.
        line->SetValue(QStringLiteral("Description"), QStringLiteral("Banner"));
        for (TPersistentObject* o : {doc.Get(), line.Get(), child.Get()})
            o->SetChanged(false);
        int heard = 0;
        bool changedWhenHeard = true;
        // Keeps only the state seen at the latest call, since during the work itself the observer
        // may rightly find the document changed.
        doc->AddChangeObserver([&](TPersistentObject* aObject) {
            ++heard;
            changedWhenHeard = aObject->IsChanged();
        });
        {
            // The guard compares and restores when it goes out of scope, so the checks have to
            // stand after the closing brace.
            TChangedMarkGuard guard(doc.Get());
            c.Run(doc.Get(), line.Get(), child.Get());
        }
        EXPECT_EQ(doc->IsChanged(), !c.Restored);
        if (c.Restored) {
            EXPECT_FALSE(line->IsChanged());
            EXPECT_FALSE(child->IsChanged());
            EXPECT_FALSE(doc->Attribute(QStringLiteral("Number"))->IsModified()) << "never set before";
            EXPECT_TRUE(line->Attribute(QStringLiteral("Description"))->IsModified()) << "set before";
            // A case that does nothing may never call the observer, and changedWhenHeard would
            // then still hold its initial true.
            if (heard > 0) {
                EXPECT_FALSE(changedWhenHeard) << "the last word the observer heard";
            }
        }
    }

    // A mark that was set stays set, whatever the work did.
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    // The document is already marked when the guard starts. Number then goes from "7" to "8" and
    // back, so nothing differs, but the guard must not clear a mark it did not see being set.
    doc->SetValue(QStringLiteral("Number"), QStringLiteral("7"));
    {
        TChangedMarkGuard guard(doc.Get());
        doc->SetValue(QStringLiteral("Number"), QStringLiteral("8"));
        doc->SetValue(QStringLiteral("Number"), QStringLiteral("7"));
        EXPECT_TRUE(guard.Finish());
        // Finish does its work once; neither this second call nor the destructor after it may
        // touch the mark.
        EXPECT_FALSE(guard.Finish()) << "once only";
    }
    EXPECT_TRUE(doc->IsChanged());
}
