/*
 * Reads class models from XML and checks what they answer about classes, tables and indexes, what
 * they write back and what they refuse. The tests build their own models, mostly from one shared
 * XML resource, so the order they run in does not matter; the one process-wide setting touched,
 * Qt's hash seed, is put back by the test that changes it. Models arrive by loading, by merging
 * another model or by adding classes in code. Loading and merging must refuse a bad model and
 * leave the class count as it was, while classes added one by one are checked later, when they are
 * used or validated.
 */
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentObject.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QHashFunctions>

namespace {

// A path into Qt's resources, so the XML must be built into the test program. The expected names,
// tables and column orders below are those of this model, and a change to it must be followed
// there.
const QString kModelResource = QStringLiteral(":/persistence-test/PersistenceTestModel.xml");

// Keeps the order of the list it is given, so a comparison with the result checks the order of the
// attributes as well as their presence.
QStringList Names(const std::vector<const TAttributeMetadata*>& aAttributes)
{
    QStringList names;
    for (const auto* a : aAttributes)
        names << a->Name();
    return names;
}

// Writes one text per table, in layout order, as table, colon and attribute names: TTestJob gives
// "FinDocs:Initialized,Number,Total,Customer,LineItems" and then "Jobs:DueDate,Deposits".
QStringList LayoutOf(const TClassMetadata* aClass)
{
    QStringList result;
    const auto& all = aClass->AllAttributes();
    for (const auto& t : aClass->Layout()) {
        QStringList names;
        // A layout holds positions in the list of all attributes, inherited ones included, not in
        // the class's own list.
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
    // An embedded class has no table name of its own and gives an empty text, not an error.
    EXPECT_EQ(m.TableName(QStringLiteral("TTestCustomer")), QString()); // embedded
    EXPECT_TRUE(m.IsA(QStringLiteral("TTestJob"), QStringLiteral("TTestBase")));
    // The relation goes upwards only: TTestDoc is an ancestor of TTestJob, so the reverse question
    // is false.
    EXPECT_FALSE(m.IsA(QStringLiteral("TTestDoc"), QStringLiteral("TTestJob")));
    // Inherited attributes come before the class's own, here DueDate and Deposits last. Layout
    // positions count in this order.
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
    // The link table is named after the table that holds the attribute, not the class asked:
    // LineItems lies in FinDocs, so a job's lines are linked through FinDocs_LineItems and not
    // Jobs_LineItems.
    EXPECT_EQ(job->LinkTableName(job->AttributeIndex(QStringLiteral("LineItems"))), QStringLiteral("FinDocs_LineItems"));
    // The topmost stored class, whose table comes first in the layout; the embedded TTestBase
    // above it does not count.
    EXPECT_EQ(job->RootStoredClass()->Name(), QStringLiteral("TTestDoc"));

    const TClassMetadata* discount = m.FindClass(QStringLiteral("TTestDiscountLine"));
    EXPECT_EQ(LayoutOf(discount),
              (QStringList{"LineItems:Initialized,Description,Price,Order,Children", "DiscountLineItems:Percent"}));
    EXPECT_EQ(discount->LinkTableName(discount->AttributeIndex(QStringLiteral("Children"))),
              QStringLiteral("LineItems_Children"));

    const TClassMetadata* customer = m.FindClass(QStringLiteral("TTestCustomer"));
    // An embedded class below a stored one adds no second table, so its own CreditLimit must lie
    // in Contacts with the rest.
    ASSERT_EQ(customer->Layout().size(), 1u);
    EXPECT_EQ(customer->AttributeTable(customer->AttributeIndex(QStringLiteral("CreditLimit"))), QStringLiteral("Contacts"));
    EXPECT_FALSE(m.FindClass(QStringLiteral("TTestAddress"))->IsStorable());

    // An index goes to the table of its columns, a reference by its Id; an
    // index of an embedded ancestor goes to each stored class's table.
    const TIndexMetadata& byCustomer = m.FindClass(QStringLiteral("TTestDoc"))->OwnIndexes().front();
    // The index is declared by TTestDoc but placed for TTestJob. Both its columns lie in FinDocs,
    // the first of the job's two tables, so it goes there.
    const TIndexPlacement onJobs = job->PlaceIndex(byCustomer);
    EXPECT_EQ(onJobs.Table, QStringLiteral("FinDocs"));
    EXPECT_EQ(onJobs.Columns, (QStringList{"CustomerId", "Number"}));
    const TIndexMetadata& byKind = m.FindClass(QStringLiteral("TTestBase"))->OwnIndexes().front();
    EXPECT_EQ(discount->PlaceIndex(byKind).Table, QStringLiteral("LineItems"));
    // Class is a column the index may name although it is not among the attributes listed for
    // these classes.
    EXPECT_EQ(customer->PlaceIndex(byKind).Columns, (QStringList{"Class", "Initialized"}));
}

// The written form (and so the model checksum) depends only on the model.
TEST(ModelTest, WrittenFormIsStable)
{
    TPersistentModel first;
    first.LoadFromFile(kModelResource);
    // The reference text that a reread, another hash seed and another order of adding are compared
    // with below.
    const QByteArray text = first.ToXML();

    TPersistentModel reread;
    reread.LoadFromXML(text);
    EXPECT_EQ(reread.ToXML(), text);

    // Another run hashes with another seed: the text must not follow it.
    QHashSeed::setDeterministicGlobalSeed();
    // Built after the seed is set, because a QHash takes its seed when it is filled; a model
    // loaded earlier would still follow the old one.
    TPersistentModel otherRun;
    otherRun.LoadFromFile(kModelResource);
    const QByteArray otherText = otherRun.ToXML();
    // The seed belongs to the whole process, so it goes back to random before the comparison and
    // for the tests that follow.
    QHashSeed::resetRandomGlobalSeed();
    EXPECT_EQ(otherText, text);

    // The same classes added in another order write the same text.
    TPersistentModel other;
    const QStringList names = first.ClassNames();
    // Backwards, so a class may be added before its parent; AddClass takes the parent as a name
    // and does not look it up.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const TClassMetadata* source = first.FindClass(*it);
        // The copy takes what the class declares itself. Inherited attributes copied along would
        // be written a second time, and the text would differ.
        auto c = std::make_unique<TClassMetadata>(source->Name(), source->ParentName(), source->Storage(),
                                                  source->ExplicitTableName());
        for (const auto& a : source->OwnAttributes())
            c->AddAttribute(std::make_unique<TAttributeMetadata>(*a));
        for (const TIndexMetadata& i : source->OwnIndexes())
            c->AddIndex(i);
        other.AddClass(std::move(c));
    }
    EXPECT_EQ(QCryptographicHash::hash(other.ToXML(), QCryptographicHash::Md5),
              QCryptographicHash::hash(text, QCryptographicHash::Md5));
    // The exact spelling and order of the XML attributes are fixed here, since any change to them
    // changes the checksum of an unchanged model.
    EXPECT_TRUE(text.contains("<Attribute Name=\"LineItems\" Kind=\"Parts\" Class=\"TTestLine\" Storage=\"External\"/>"));
    EXPECT_TRUE(text.contains("<Index Name=\"ByKind\" Columns=\"Class,Initialized\"/>"));
}

TEST(ModelTest, MergeKeepsClassesAlreadyPresentAndSnapshotStaysAsItWas)
{
    TPersistentModel live;
    live.LoadFromFile(kModelResource);
    // Taken before the merge: the copy must share nothing that the merge changes.
    const auto snapshot = live.Clone();

    TPersistentModel plugin;
    // TTestTag clashes with a class of the live model, under another table and with another
    // attribute. TPluginWidget names a parent that this text does not hold; it is found in the
    // model merged into.
    plugin.LoadFromXML(R"(<Model>
        <Class Name="TTestTag" Storage="Stored" Table="OtherTags"><Attribute Name="Color" Kind="String" Size="9"/></Class>
        <Class Name="TPluginWidget" Parent="TTestBase" Storage="Embedded"><Attribute Name="Width" Kind="Float"/></Class>
      </Model>)");
    // Merge returns the names of the classes it added, so the clashing TTestTag is missing from
    // the list.
    EXPECT_EQ(live.Merge(plugin), QStringList{QStringLiteral("TPluginWidget")});

    const TClassMetadata* tag = live.FindClass(QStringLiteral("TTestTag"));
    // The class already present stays whole: neither the table nor the attributes of the newcomer
    // are mixed into it.
    EXPECT_EQ(tag->TableName(), QStringLiteral("Tags"));
    EXPECT_NE(tag->FindAttribute(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(tag->FindAttribute(QStringLiteral("Color")), nullptr);
    EXPECT_TRUE(live.IsA(QStringLiteral("TPluginWidget"), QStringLiteral("TTestBase")));
    EXPECT_EQ(snapshot->FindClass(QStringLiteral("TPluginWidget")), nullptr);
    // A name already taken gives null and replaces nothing, so a caller must check the result
    // before using it.
    EXPECT_EQ(live.AddClass(QStringLiteral("TTestTag")), nullptr);
}

TEST(ModelTest, MalformedModelIsAnError)
{
    // Some cases are broken XML, others good XML with a missing or unknown value. Id is refused as
    // an attribute's name, though indexes further down name it as a column without declaring it.
    const char* const cases[] = {
        "not xml at all",
        "<Classes/>",
        "<Model><Class/></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"X\" Kind=\"Whatever\"/></Class></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"X\" Kind=\"Reference\"/></Class></Model>",
        "<Model><Class Name=\"A\" Storage=\"Sometimes\"/></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"X\" Kind=\"String\"></Class></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"Id\" Kind=\"String\"/></Class></Model>",
        "<Model><Class Name=\"A\"><Attribute Name=\"X\" Kind=\"String\" Size=\"ten\"/></Class></Model>",
        "<Model><Class Name=\"A\"><Index Columns=\"X\"/></Class></Model>",
    };
    for (const char* text : cases) {
        TPersistentModel m;
        EXPECT_THROW(m.LoadFromXML(text), EPersistenceError) << text;
        // Several cases fail inside class A, after its element was opened; the half-read class
        // must not stay in the model.
        EXPECT_EQ(m.ClassCount(), 0) << text;
    }
}

// Each model is well-formed but unsound; it is refused whole, with the
// library and the class named, and nothing of it joins the model.
TEST(ModelTest, UnsoundModelIsRefusedWhole)
{
    const struct
    {
        // The class the message must name. Where two classes are each other's parent, that is
        // THen, the first in the text.
        const char* Class;
        // What stands between the Model tags. It may refer to classes of the shared model, such as
        // TTestContact or TTestJob, which is loaded first.
        const char* Body;
        // A part of the expected message, matched with its case, so rewording an error in the
        // library can fail a case here.
        const char* Message;
    } cases[] = {
        {"TBad", R"(<Class Name="TBad" Storage="Stored"><Attribute Name="X INT); DROP TABLE Tags; --" Kind="String"/></Class>)",
         "not a plain name"},
        {"TBad;--", R"(<Class Name="TBad;--" Storage="Stored"/>)", "not a plain name"},
        {"TBad", R"(<Class Name="TBad" Storage="Stored" Table="Tags (Id TEXT); --"/>)", "table name"},
        {"TBad", R"(<Class Name="TBad"><Attribute Name="X" Kind="String" StorageName="1X"/></Class>)", "storage name"},
        {"TBad", R"(<Class Name="TBad" Parent="TNowhere"/>)", "parent class TNowhere does not exist"},
        {"TBad", R"(<Class Name="TBad"><Attribute Name="P" Kind="Parts" Class="TNowhere"/></Class>)", "TNowhere"},
        {"TBad", R"(<Class Name="TBad"><Attribute Name="R" Kind="Reference" Class="Tags t"/></Class>)", "plain name"},
        {"THen", R"(<Class Name="THen" Parent="TEgg"/><Class Name="TEgg" Parent="THen"/>)", "its own ancestor"},
        {"TBad", R"(<Class Name="TBad" Parent="TBad"/>)", "its own ancestor"},
        {"TBad", R"(<Class Name="TBad"/><Class Name="TBad"/>)", "declared twice"},
        {"TBad", R"(<Class Name="TBad"><Attribute Name="Name" Kind="String"/><Attribute Name="NAME" Kind="Memo"/></Class>)",
         "declared twice"},
        {"TBad", R"(<Class Name="TBad" Parent="TTestContact"><Attribute Name="Age" Kind="Float"/></Class>)",
         "declared by TTestContact"},
        {"TBad",
         R"(<Class Name="TBad" Storage="Stored"><Attribute Name="Customer" Kind="Reference" Class="TTestContact"/>
              <Attribute Name="CustomerId" Kind="String"/></Class>)",
         "column CustomerId"},
        {"TBad", R"(<Class Name="TBad" Storage="Stored"><Attribute Name="A" Kind="Part" Class="TTestAddress" Storage="External"/></Class>)",
         "not stored"},
        {"TBad", R"(<Class Name="TBad"><Attribute Name="A" Kind="String" Storage="External"/></Class>)", "no part"},
        {"TBad", R"(<Class Name="TBad"><Attribute Name="A" Kind="String" Size="-1"/></Class>)", "negative size"},
        {"TBad", R"(<Class Name="TBad" Storage="Stored"><Index Name="I" Columns="Nope"/></Class>)", "no attribute Nope"},
        {"TBad", R"(<Class Name="TBad" Storage="Stored"><Attribute Name="P" Kind="Parts" Class="TTestPhone"/>
              <Index Name="I" Columns="P"/></Class>)",
         "no column to index"},
        {"TBad", R"(<Class Name="TBad" Parent="TTestJob" Storage="Stored"><Index Name="I" Columns="DueDate,Number"/></Class>)",
         "lie in the tables"},
        {"TBad", R"(<Class Name="TBad" Storage="Stored"><Attribute Name="A" Kind="String"/>
              <Index Name="I" Columns="A"/><Index Name="i" Columns="Id"/></Class>)",
         "index i is declared twice"},
        {"TBad", R"(<Class Name="TBad" Storage="Stored"><Index Name="I; DROP" Columns="Id"/></Class>)", "index name"},
    };
    for (const auto& c : cases) {
        TPersistentModel m;
        m.LoadFromFile(kModelResource);
        // Counted after the shared model is loaded, so the check shows that its classes survive
        // the refusal and none is added.
        const int before = m.ClassCount();
        const QByteArray text = QByteArray("<Model>") + c.Body + "</Model>";
        try {
            // The second argument is the name the message must quote as the source of the bad
            // model.
            m.LoadFromXML(text, QStringLiteral("bad.xml"));
            ADD_FAILURE() << "accepted: " << c.Body;
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("\"bad.xml\""))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("class %1").arg(QLatin1String(c.Class)))) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.what();
        }
        EXPECT_EQ(m.ClassCount(), before) << c.Body;

        // Merged from a model of its own, it is refused the same way.
        TPersistentModel library;
        try {
            // Loaded without the shared model, so a fault that shows only against its classes may
            // pass here and must then be caught by Merge.
            library.LoadFromXML(text);
        } catch (const EPersistenceError&) {
            continue; // refused already on its own
        }
        EXPECT_THROW(m.Merge(library, QStringLiteral("bad.xml")), EPersistenceError) << c.Body;
        EXPECT_EQ(m.ClassCount(), before) << c.Body;
    }
}

// A model put together in code is checked before anything is made of it:
// classes that are each other's parent give an error, not a hang.
TEST(ModelTest, CircularParentsFailInsteadOfHanging)
{
    TPersistentModel m;
    // AddClass accepts a parent that does not exist yet, which is what lets this circle and the
    // orphan below be built at all.
    m.AddClass(QStringLiteral("THen"), QStringLiteral("TEgg"));
    m.AddClass(QStringLiteral("TEgg"), QStringLiteral("THen"));
    m.AddClass(QStringLiteral("TOrphan"), QStringLiteral("TNowhere"));
    for (const char* name : {"THen", "TEgg", "TOrphan"}) {
        EXPECT_THROW(TPersistentObject::Create(QString::fromLatin1(name), &m), EPersistenceError) << name;
        // No class is called TAnything, so the search cannot stop early: from THen it goes to TEgg
        // and back to THen, and must notice the circle. For TOrphan it reaches a parent that is
        // not there, which is an error too and not a plain false.
        EXPECT_THROW(m.FindClass(QString::fromLatin1(name))->IsA(QStringLiteral("TAnything")), EPersistenceError) << name;
    }
    // Validate reports the same faults for the model as a whole, without an object being created.
    EXPECT_THROW(m.Validate(), EPersistenceError);
}
