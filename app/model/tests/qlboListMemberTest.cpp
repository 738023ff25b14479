/*
 * Checks how a list member behaves in memory and what StoreMe writes for it. The plain tests
 * create a TQLboTestMember, change it through its setters or the IkvListMember interface, and look
 * at defaults, refusals and validation messages. The database test stores a member and then reads
 * its row with SQL, because the object and its columns can differ on purpose.
 */
#include "Attribute.h"
#include "ModelTestClasses.h"
#include "ModelTestSupport.h"
#include "qlboErrors.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

TObjectRef<TQLboTestMember> NewMember()
{
    // Create returns the base type, so the object is cast and given a typed reference while o
    // still holds it.
    auto o = TPersistentObject::Create(QStringLiteral("TQLboTestMember"));
    return TObjectRef<TQLboTestMember>(dynamic_cast<TQLboTestMember*>(o.Get()));
}

} // namespace

TEST(QLboListMember, NewMemberDefaultsAndDescriptionFill)
{
    // The second of slack keeps the check true even if the creation stamp is cut to whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto m = NewMember();
    EXPECT_TRUE(m->Active());
    EXPECT_FALSE(m->Locked());
    EXPECT_GE(m->CreatedDateTime(), before);
    m->SetUniqueListName(QStringLiteral("Banner"));
    EXPECT_EQ(m->Description(), QStringLiteral("Banner"));
    // The first name filled the blank description; a rename must leave that text alone.
    m->SetUniqueListName(QStringLiteral("Banner 2"));
    EXPECT_EQ(m->Description(), QStringLiteral("Banner"));
    EXPECT_EQ(m->Name(), QStringLiteral("Banner 2"));
}

TEST(QLboListMember, ActiveLockedAndBuiltIn)
{
    auto m = NewMember();
    m->SetLocked(true);
    EXPECT_FALSE(m->CanDeactivate());
    EXPECT_FALSE(m->CanDelete());
    m->SetActive(false); // the setter does not consult Locked
    EXPECT_FALSE(m->Active());

    auto builtIn = NewMember();
    // The Id alone brings the refusal: the member is otherwise as NewMember made it.
    builtIn->SetId(QStringLiteral("qsystem - InProcessFlag"));
    try {
        builtIn->SetActive(false);
        FAIL();
    } catch (const EQLboError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("This item cannot be made inactive because it is a basic part of Quillary."));
    }
    EXPECT_TRUE(builtIn->Active());
    // Through the contract interface as well.
    auto intf = qlQueryBo<IkvListMember>(builtIn.Get());
    ASSERT_TRUE(intf);
    EXPECT_THROW(intf->SetActive(false), EQLboError);
    EXPECT_EQ(intf->GetID(), builtIn->Id());
}

TEST(QLboListMember, ValidationMessagesAndEmbeddedMembers)
{
    auto m = NewMember();
    EXPECT_FALSE(m->IsValid());
    // Both problems are reported together, in this order, not just the first one found.
    EXPECT_EQ(m->ValidationResults(),
              QStringList({"Name cannot be blank", "ListID cannot be blank"}));
    // Part is embedded in its owner, so it is valid with the same blank name and list that fail
    // above.
    auto* part = dynamic_cast<TQLboTestMember*>(m->Attribute(QStringLiteral("Part"))->ValueObject());
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->IsValid());
}

class QLboListMemberDb : public ModelDbTest
{
};

TEST_P(QLboListMemberDb, StampsAndIdAsUniqueName)
{
    auto m = NewMember();
    EXPECT_THROW(m->StoreMe(), EQLboInvalidOperation);
    EXPECT_TRUE(m->ModifiedDateTime().isValid()); // stamped before validation

    auto speed = NewMember();
    // With the Id cleared, StoreMe has to supply one, checked below by its 32 characters.
    speed->SetId(QString());
    speed->SetUseIDForUniqueListName(true);
    speed->SetListID(QStringLiteral("Speeds"));
    speed->SetUniqueListName(QStringLiteral("Fast"));
    speed->StoreMe();
    EXPECT_EQ(speed->Id().size(), 32);
    EXPECT_EQ(speed->UniqueListName(), QStringLiteral("Fast"));
    // The object still answers with "Fast", while its row holds the Id in UniqueListName and the
    // name in Name.
    QSqlQuery q = Broker()->Execute(QStringLiteral("SELECT UniqueListName, Name FROM TestMembers WHERE Id=?"),
                                    {speed->Id()});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), speed->Id());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Fast"));
}

INSTANTIATE_BOTH_ENGINES(QLboListMemberDb);
