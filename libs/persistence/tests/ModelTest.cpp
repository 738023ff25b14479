#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QHashFunctions>

namespace {

const QString kModelResource = QStringLiteral(":/persistence-test/PersistenceTestModel.xml");

QStringList Names(const std::vector<const TAttributeMetadata*>& aAttributes)
{
    QStringList names;
    for (const auto* a : aAttributes)
        names << a->Name();
    return names;
}

QStringList LayoutOf(const TClassMetadata* aClass)
{
    QStringList result;
    const auto& all = aClass->AllAttributes();
    for (const auto& t : aClass->Layout()) {
        QStringList names;
        for (int i : t.Attributes)
            names << all[size_t(i)]->Name();
        result << t.TableName + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return result;
}

} // namespace

TEST(ModelTest, LooksUpClassesTablesAndInheritedAttributes)
{
    TPersistentModel m;
    m.LoadFromFile(kModelResource);
    EXPECT_NE(m.FindClass(QStringLiteral("TTestJob")), nullptr);
    EXPECT_EQ(m.FindClass(QStringLiteral("ttestjob")), nullptr); // exact names only
    EXPECT_THROW(m.ClassByName(QStringLiteral("TNoSuchClass")), EPersistenceError);
    EXPECT_EQ(m.TableName(QStringLiteral("TTestJob")), QStringLiteral("Jobs"));
    EXPECT_EQ(m.TableName(QStringLiteral("TTestCustomer")), QString()); // embedded
    EXPECT_TRUE(m.IsA(QStringLiteral("TTestJob"), QStringLiteral("TTestBase")));
    EXPECT_FALSE(m.IsA(QStringLiteral("TTestDoc"), QStringLiteral("TTestJob")));
    EXPECT_EQ(Names(m.FindClass(QStringLiteral("TTestJob"))->AllAttributes()),
              (QStringList{"Initialized", "Number", "Total", "Customer", "LineItems", "DueDate", "Deposits"}));
}

// A stored class below a stored class gets a second table with its own
// attributes; embedded ancestors and descendants share the stored table.
TEST(ModelTest, PlacesAttributesInTheirTables)
{
    TPersistentModel m;
    m.LoadFromFile(kModelResource);
    const TClassMetadata* job = m.FindClass(QStringLiteral("TTestJob"));
    EXPECT_EQ(LayoutOf(job), (QStringList{"FinDocs:Initialized,Number,Total,Customer,LineItems", "Jobs:DueDate,Deposits"}));
    EXPECT_EQ(job->LinkTableName(job->AttributeIndex(QStringLiteral("LineItems"))), QStringLiteral("FinDocs_LineItems"));
    EXPECT_EQ(job->RootStoredClass()->Name(), QStringLiteral("TTestDoc"));

    const TClassMetadata* discount = m.FindClass(QStringLiteral("TTestDiscountLine"));
    EXPECT_EQ(LayoutOf(discount),
              (QStringList{"LineItems:Initialized,Description,Price,Order,Children", "DiscountLineItems:Percent"}));
    EXPECT_EQ(discount->LinkTableName(discount->AttributeIndex(QStringLiteral("Children"))),
              QStringLiteral("LineItems_Children"));

    const TClassMetadata* customer = m.FindClass(QStringLiteral("TTestCustomer"));
    ASSERT_EQ(customer->Layout().size(), 1u);
    EXPECT_EQ(customer->AttributeTable(customer->AttributeIndex(QStringLiteral("CreditLimit"))), QStringLiteral("Contacts"));
    EXPECT_FALSE(m.FindClass(QStringLiteral("TTestAddress"))->IsStorable());
}

// The written form (and so the model checksum) depends only on the model.
TEST(ModelTest, WrittenFormIsStable)
{
    TPersistentModel first;
    first.LoadFromFile(kModelResource);
    const QByteArray text = first.ToXML();

    TPersistentModel reread;
    reread.LoadFromXML(text);
    EXPECT_EQ(reread.ToXML(), text);

    // Another run hashes with another seed: the text must not follow it.
    QHashSeed::setDeterministicGlobalSeed();
    TPersistentModel otherRun;
    otherRun.LoadFromFile(kModelResource);
    const QByteArray otherText = otherRun.ToXML();
    QHashSeed::resetRandomGlobalSeed();
    EXPECT_EQ(otherText, text);

    // The same classes added in another order write the same text.
    TPersistentModel other;
    const QStringList names = first.ClassNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const TClassMetadata* source = first.FindClass(*it);
        auto c = std::make_unique<TClassMetadata>(source->Name(), source->ParentName(), source->Storage(),
                                                  source->ExplicitTableName());
        for (const auto& a : source->OwnAttributes())
            c->AddAttribute(std::make_unique<TAttributeMetadata>(*a));
        other.AddClass(std::move(c));
    }
    EXPECT_EQ(QCryptographicHash::hash(other.ToXML(), QCryptographicHash::Md5),
              QCryptographicHash::hash(text, QCryptographicHash::Md5));
    EXPECT_TRUE(text.contains("<Attribute Name=\"LineItems\" Kind=\"Parts\" Class=\"TTestLine\" Storage=\"External\"/>"));
}

TEST(ModelTest, MergeKeepsClassesAlreadyPresentAndSnapshotStaysAsItWas)
{
    TPersistentModel live;
    live.LoadFromFile(kModelResource);
    const auto snapshot = live.Clone();

    TPersistentModel plugin;
    plugin.LoadFromXML(R"(<Model>
        <Class Name="TTestTag" Storage="Stored" Table="OtherTags"><Attribute Name="Color" Kind="String" Size="9"/></Class>
        <Class Name="TPluginWidget" Parent="TTestBase" Storage="Embedded"><Attribute Name="Width" Kind="Float"/></Class>
      </Model>)");
    EXPECT_EQ(live.Merge(plugin), QStringList{QStringLiteral("TPluginWidget")});

    const TClassMetadata* tag = live.FindClass(QStringLiteral("TTestTag"));
    EXPECT_EQ(tag->TableName(), QStringLiteral("Tags"));
    EXPECT_NE(tag->FindAttribute(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(tag->FindAttribute(QStringLiteral("Color")), nullptr);
    EXPECT_TRUE(live.IsA(QStringLiteral("TPluginWidget"), QStringLiteral("TTestBase")));
    EXPECT_EQ(snapshot->FindClass(QStringLiteral("TPluginWidget")), nullptr);
    EXPECT_EQ(live.AddClass(QStringLiteral("TTestTag")), nullptr);
}

TEST(ModelTest, MalformedModelIsAnError)
{
    const char* const cases[] = {
        "not xml at all",
        "<Classes/>",
        "<Model><Class/></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"X\" Kind=\"Whatever\"/></Class></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"X\" Kind=\"Reference\"/></Class></Model>",
        "<Model><Class Name=\"A\" Storage=\"Sometimes\"/></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"X\" Kind=\"String\"></Class></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"Id\" Kind=\"String\"/></Class></Model>",
    };
    for (const char* text : cases) {
        TPersistentModel m;
        EXPECT_THROW(m.LoadFromXML(text), EPersistenceError) << text;
        EXPECT_EQ(m.ClassCount(), 0) << text;
    }
}
