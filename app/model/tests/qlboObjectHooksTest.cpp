// The recalculation switch through an object's construction hooks, for new,
// loaded and XML-read objects, and a recalculated part's owner chain.
#include "Attribute.h"
#include "ModelTestClasses.h"
#include "ModelTestSupport.h"
#include "PersistentModel.h"
#include "PersistentXML.h"

#include <gtest/gtest.h>

namespace {

// An order that notes the recalculation switch after each hook and what its
// owner hears; its part "Inner" is another probe.
class TQLboTestProbe : public TQLboTestOrder
{
public:
    using TQLboTestOrder::TQLboTestOrder;
    // Static because the hooks run while the object is still being built, before a test holds a
    // pointer to it. An outer probe and its inner part write to the same list, which puts their
    // calls in one sequence.
    static QStringList Log;

protected:
    // The base hook runs before the note, so the suffix shows the switch as the base class left
    // it.
    void BeforeCreateAttributes() override { TQLboTestOrder::BeforeCreateAttributes(); Note("BeforeCreateAttributes"); }
    void AfterCreateAttributes() override { TQLboTestOrder::AfterCreateAttributes(); Note("AfterCreateAttributes"); }
    void Initialize() override { TQLboTestOrder::Initialize(); Note("Initialize"); }
    void AfterCreate() override { TQLboTestOrder::AfterCreate(); Note("AfterCreate"); }
    void AfterRetrieve() override { TQLboTestOrder::AfterRetrieve(); Note("AfterRetrieve"); }
    void BeforeAssign() override { TQLboTestOrder::BeforeAssign(); Note("BeforeAssign"); }
    void AfterAssign() override { TQLboTestOrder::AfterAssign(); Note("AfterAssign"); }
    void OwnedObjectChanged(TPersistentObject* aPart) override
    {
        TQLboTestOrder::OwnedObjectChanged(aPart);
        Log << QStringLiteral("OwnedObjectChanged");
    }
    void AttributeChanged(TAttribute* aAttribute) override
    {
        // Noted before the base call, so this entry stands ahead of anything the base call adds to
        // the log.
        Log << QStringLiteral("AttributeChanged(%1)").arg(aAttribute->Name());
        TQLboTestOrder::AttributeChanged(aAttribute);
    }

private:
    void Note(const char* aHook)
    {
        Log << QString::fromLatin1(aHook) + (CanRecalculate() ? QStringLiteral(":on") : QStringLiteral(":off"));
    }
};

QStringList TQLboTestProbe::Log;

class QLboObjectHooks : public ModelDbTest
{
protected:
    static void SetUpTestSuite()
    {
        // The live model is shared by the whole test program. If an earlier set-up already merged
        // the class, there is nothing left to do.
        if (TPersistentModel::Live()->FindClass(QStringLiteral("TQLboTestProbe")))
            return;
        TPersistentModel probe;
        // The part has the class of its owner. That can only work because a part is not built
        // along with its owner: the logs expected below hold one set of hooks for each object
        // made.
        probe.LoadFromXML(R"(<Model><Class Name="TQLboTestProbe" Parent="TQLboTestOrder" Storage="Embedded">
            <Attribute Name="Inner" Kind="Part" Class="TQLboTestProbe"/></Class></Model>)");
        TPersistentModel::Live()->Merge(probe);
        TPersistentModel::RegisterFactory(QStringLiteral("TQLboTestProbe"), MakeObjectFactory<TQLboTestProbe>());
    }
    void SetUp() override
    {
        ModelDbTest::SetUp();
        TQLboTestProbe::Log.clear();
    }
    // An object of another class gives an empty reference, which the ASSERT_TRUE after each call
    // catches. The argument keeps the object alive while the new reference is taken.
    static TObjectRef<TQLboTestProbe> Probe(TObjectRef<TPersistentObject> aObject)
    {
        return TObjectRef<TQLboTestProbe>(dynamic_cast<TQLboTestProbe*>(aObject.Get()));
    }
};

TEST_P(QLboObjectHooks, RecalculationIsOffWhileAnObjectIsBuilt)
{
    // These three steps are the same for a new, a loaded and an XML-read object; only what follows
    // them differs. The switch is on again between the attributes and Initialize.
    const QStringList built{"BeforeCreateAttributes:off", "AfterCreateAttributes:on", "Initialize:off"};
    auto probe = Probe(TPersistentObject::Create(QStringLiteral("TQLboTestProbe")));
    ASSERT_TRUE(probe);
    EXPECT_EQ(TQLboTestProbe::Log, built + QStringList({"AfterCreate:on"}));
    EXPECT_EQ(probe->Passes, 0);

    // Note triggers no pass, so the two passes counted below come from quantity and price. It is
    // filled because an order with a blank note is refused when stored.
    probe->SetValue(QStringLiteral("Note"), QStringLiteral("n"));
    probe->SetQuantity(2);
    probe->SetPrice(3);
    EXPECT_EQ(probe->Passes, 2);
    probe->StoreMe();
    const QString id = probe->Id();
    const QString xml = TPersistentXML::ObjectToXML(probe.Get());
    // Lets go of the stored object before it is retrieved; the log expected below is that of an
    // object built anew.
    probe = {};

    TQLboTestProbe::Log.clear();
    auto loaded = Probe(TPersistentObject::Retrieve(QStringLiteral("TQLboTestProbe"), id));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(TQLboTestProbe::Log, built + QStringList({"AfterRetrieve:on"}));
    EXPECT_EQ(loaded->Passes, 0);
    // The total of 2 x 3 = 6 comes from the stored data, since no pass has run on the loaded
    // object.
    EXPECT_DOUBLE_EQ(loaded->Total(), 6);

    TQLboTestProbe::Log.clear();
    auto read = Probe(TPersistentXML::ObjectFromXML(xml));
    ASSERT_TRUE(read);
    // Reading XML is a creation followed by an assignment, so AfterCreate appears here although
    // the object existed before.
    EXPECT_EQ(TQLboTestProbe::Log, built + QStringList({"AfterCreate:on", "BeforeAssign:off", "AfterAssign:on"}));
    EXPECT_EQ(read->Passes, 0);
    // The quantity of 2 came with the XML, so one pass gives 2 x 4 = 8.
    read->SetPrice(4);
    EXPECT_EQ(read->Passes, 1);
    EXPECT_DOUBLE_EQ(read->Total(), 8);
}

// A pass inside a part runs with change handling off; afterwards the owner
// hears of it through the persistence layer's owner chain.
TEST_P(QLboObjectHooks, RecalculatedPartTellsItsOwner)
{
    auto outer = Probe(TPersistentObject::Create(QStringLiteral("TQLboTestProbe")));
    auto* inner = dynamic_cast<TQLboTestProbe*>(outer->Attribute(QStringLiteral("Inner"))->ValueObject());
    ASSERT_TRUE(inner);
    // Clears the flag so that the IsChanged check below proves the part's pass set it. Building
    // the part also fills the log, hence the clearing that follows.
    outer->SetChanged(false);
    TQLboTestProbe::Log.clear();
    inner->Recalculate();
    EXPECT_EQ(inner->Passes, 1);
    EXPECT_EQ(TQLboTestProbe::Log, QStringList({"OwnedObjectChanged", "AttributeChanged(Inner)"}));
    EXPECT_TRUE(outer->IsChanged());

    // Nothing reaches an owner whose changes are disabled.
    outer->DisableChanges();
    TQLboTestProbe::Log.clear();
    inner->Recalculate();
    // Only the news to the owner is held back; the part itself has recalculated again.
    EXPECT_EQ(inner->Passes, 2);
    EXPECT_TRUE(TQLboTestProbe::Log.isEmpty());
    outer->EnableChanges();
}

INSTANTIATE_BOTH_ENGINES(QLboObjectHooks);

} // namespace
