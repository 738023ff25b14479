// Check-in at the shop: every item of a merge file applied, or none.
#include "DatabaseTestSupport.h"
#include "PersistentXML.h"
#include "kvCheckin.h"
#include "kvLists.h"
#include "qlboCustomer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts on a freshly connected database, builds the same shop and list of check-in
// items through MakeShopAndChanges, runs TkvCheckin on them, and then reads the tables with SQL.
// The objects kept as members supply the Ids to look up. Their own field values are not evidence
// of what was applied.
class CheckinTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base SetUp may skip the test or fail fatally, and neither stops this function,
        // because a gtest fatal failure only returns from the function it happens in. Hence the
        // check before connecting.
        DatabaseTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(DB()->Connect(Path(), true));
        }
    }
    // Makes a customer in memory only. Tests use it for objects the shop must not have yet, and
    // for a copy's version of a stored one once SetId has given it the same Id.
    static TObjectRef<TQLboCustomer> NewCustomer(const QString& aName)
    {
        auto o = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(o.Get()));
        customer->SetCompanyName(aName);
        return customer;
    }
    TObjectRef<TQLboCustomer> StoredCustomer(const QString& aName)
    {
        auto customer = NewCustomer(aName);
        customer->StoreMe();
        return customer;
    }
    // Builds one merge item as a check-out copy would send it. The object is turned into XML here,
    // so the record keeps no pointer to it and a temporary object may be passed.
    static TkvCheckinRecord Item(TkvCheckoutOperation aOperation, const TPersistentObject* aObject)
    {
        TkvCheckinRecord item;
        item.Operation = aOperation;
        item.ClassName = aObject->ClassName();
        item.ID = aObject->Id();
        // A delete needs only class and Id, so its ObjectStr stays empty.
        if (aOperation != atDelete)
            item.ObjectStr = TPersistentXML::ObjectToXML(aObject);
        return item;
    }
    // What the database holds, not what objects in memory say.
    QString NameInDatabase(const QString& aId)
    {
        const QVariant name = Scalar(QStringLiteral("SELECT CompanyName FROM Customers WHERE Id = ?"), {aId});
        return name.isValid() ? name.toString() : QStringLiteral("<none>");
    }
    qint32 CustomerCount() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toInt(); }

    // The shop's database, and the copy's changes to it.
    void MakeShopAndChanges()
    {
        changed = StoredCustomer(QStringLiteral("Changed at the road"));
        deleted = StoredCustomer(QStringLiteral("Deleted at the road"));
        kept = StoredCustomer(QStringLiteral("Kept by the shop"));

        // The road versions are separate objects that borrow the shop's Ids and are never stored
        // here. The shop's rows therefore keep their old names until a check-in is applied.
        auto changedInCopy = NewCustomer(QStringLiteral("Changed, road version"));
        changedInCopy->SetId(changed->Id());
        changedInCopy->SetValue(QStringLiteral("BZip"), QStringLiteral("99999"));
        auto keptInCopy = NewCustomer(QStringLiteral("Kept, road version"));
        keptInCopy->SetId(kept->Id());
        added = NewCustomer(QStringLiteral("Added at the road"));
        modifiedUnknown = NewCustomer(QStringLiteral("Modified, unknown at the shop"));
        const QString neverThere = TPersistentObject::GenerateId();

        // No object exists for this delete, so the record is filled by hand instead of through
        // Item.
        TkvCheckinRecord goneItem;
        goneItem.Operation = atDelete;
        goneItem.ClassName = QStringLiteral("TQLboCustomer");
        goneItem.ID = neverThere;
        // The order matters to the tests, which refer to items by index: 0 adds a new customer, 1
        // adds one the shop has, 2 modifies a known one, 3 modifies an unknown one, 4 deletes a
        // known one and 5 deletes one that was never there.
        items = {Item(atAdd, added.Get()),          Item(atAdd, keptInCopy.Get()),
                 Item(atModify, changedInCopy.Get()), Item(atModify, modifiedUnknown.Get()),
                 Item(atDelete, deleted.Get()),      goneItem};
    }

    TObjectRef<TQLboCustomer> changed, deleted, kept, added, modifiedUnknown;
    QList<TkvCheckinRecord> items;
};

TEST_P(CheckinTest, EachOperationAsTheShopFindsIt)
{
    MakeShopAndChanges();
    QStringList messages;
    TkvCheckin::Apply(items, nullptr, [&](const QString& aText, qint32 aPercent) {
        // Only messages reported with a percentage of -1 are kept. They come one per item, so they
        // can be matched to the items by index.
        if (aPercent == -1)
            messages << aText;
    });

    EXPECT_EQ(NameInDatabase(added->Id()), QStringLiteral("Added at the road"));
    // An object the shop already has is not replaced by an Add.
    EXPECT_EQ(NameInDatabase(kept->Id()), QStringLiteral("Kept by the shop"));
    EXPECT_EQ(NameInDatabase(changed->Id()), QStringLiteral("Changed, road version"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT BZip FROM Customers WHERE Id = ?"), {changed->Id()}).toString(),
              QStringLiteral("99999"));
    // A Modify of an object the shop lacks adds it.
    EXPECT_EQ(NameInDatabase(modifiedUnknown->Id()), QStringLiteral("Modified, unknown at the shop"));
    EXPECT_EQ(NameInDatabase(deleted->Id()), QStringLiteral("<none>"));
    // Three customers at the start, plus the added one and the unknown modified one, less the
    // deleted one: 3 + 2 - 1 = 4. The skipped Add and the delete of an unknown Id change nothing.
    EXPECT_EQ(CustomerCount(), 4);

    // ASSERT rather than EXPECT, since the lines below index into the list. The delete of the
    // unknown Id gets a message too, though its wording is left open.
    ASSERT_EQ(messages.size(), 6);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Adding "))) << messages[0].toStdString();
    // The name in the skip message is the one from the merge item, not the shop's "Kept by the
    // shop".
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("Kept, road version already found, skipping...")))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("Merging "))) << messages[2].toStdString();
    EXPECT_TRUE(messages[3].startsWith(QStringLiteral("Adding "))) << messages[3].toStdString();
    EXPECT_TRUE(messages[4].startsWith(QStringLiteral("Deleting "))) << messages[4].toStdString();
}

TEST_P(CheckinTest, AFailureHalfWayAppliesNothing)
{
    MakeShopAndChanges();
    const qint32 before = CustomerCount();
    // The customers' list, as the windows read it, follows what the
    // database holds after the check-in, not what it held on the way.
    TkvCachedList* customers = kvgListRegistry->FindList(QStringLiteral("Customers"));
    ASSERT_NE(customers, nullptr);
    // Loads the list before the check-in, so that it already holds names that a half-applied
    // check-in could leave out of date.
    customers->Refresh(true);
    // The last argument is a hook called with an item's index. Throwing at index 4 puts the
    // failure at the known delete, after the two Adds and two Modifies before it, so there is work
    // to undo.
    EXPECT_THROW(TkvCheckin::Apply(items, nullptr, {},
                                   [](qint32 aIndex) {
                                       if (aIndex == 4)
                                           throw EkvError(QStringLiteral("The disk is full."));
                                   }),
                 EkvError);
    EXPECT_EQ(CustomerCount(), before);
    EXPECT_EQ(NameInDatabase(added->Id()), QStringLiteral("<none>"));
    EXPECT_EQ(NameInDatabase(changed->Id()), QStringLiteral("Changed at the road"));
    EXPECT_EQ(NameInDatabase(modifiedUnknown->Id()), QStringLiteral("<none>"));
    // An unknown name gives an empty Id. The list must know neither the customer added on the way
    // nor miss the one due for deletion.
    EXPECT_EQ(customers->ListMemberIDForName(QStringLiteral("Added at the road")), QString());
    EXPECT_EQ(customers->ListMemberIDForName(QStringLiteral("Deleted at the road")), deleted->Id());
    // The list must still refresh itself after the exception, or the windows would go on showing
    // old names.
    EXPECT_TRUE(customers->AutoRefresh());

    // The same check-in once the fault is gone applies in full.
    TkvCheckin::Apply(items);
    EXPECT_EQ(NameInDatabase(changed->Id()), QStringLiteral("Changed, road version"));
    EXPECT_EQ(NameInDatabase(deleted->Id()), QStringLiteral("<none>"));
    EXPECT_EQ(customers->ListMemberIDForName(QStringLiteral("Added at the road")), added->Id());
    EXPECT_EQ(customers->ListMemberIDForName(QStringLiteral("Deleted at the road")), QString());
    // The list belongs to the global registry and outlives this test, so its entries are dropped
    // before another test uses a different database.
    customers->Clear();
}

TEST_P(CheckinTest, ARefusedMergeFileAppliesNothing)
{
    MakeShopAndChanges();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merge.qlg"));
    // A good item first, then one whose Id is not an object Id.
    QString xml = TkvMergeFile::BuildXML(items);
    // The replaced Id belongs to item 4, so four sound items stand before the bad one. An
    // unchanged count afterwards shows that none of them was kept.
    xml.replace(QStringLiteral("<Id>%1</Id>").arg(deleted->Id()), QStringLiteral("<Id>qSystem - Default Admin User</Id>"));
    TkvMergeFile::WriteArchive(path, xml);
    const qint32 before = CustomerCount();
    EXPECT_THROW(TkvCheckin::MergeCheckinFile(path), EkvMergeFileError);
    EXPECT_EQ(CustomerCount(), before);

    // Writes the unaltered items to the same path, which shows that the Id alone caused the
    // refusal.
    TkvMergeFile::WriteArchive(path, TkvMergeFile::BuildXML(items));
    QStringList progress;
    // Unlike the filter in the first test, this callback keeps messages whatever their percentage,
    // so the steps around the items, from extracting to "Done.", are recorded as well.
    TkvCheckin::MergeCheckinFile(path, nullptr, [&](const QString& aText, qint32) { progress << aText; });
    EXPECT_EQ(CustomerCount(), 4);
    EXPECT_EQ(progress.first(), QStringLiteral("Extracting XML from QLG file..."));
    EXPECT_EQ(progress.last(), QStringLiteral("Done."));
}

// Ids are unique across tables: an item under the Id of another class's row
// is refused, and the check-in leaves everything as it was.
TEST_P(CheckinTest, AnItemUnderTheIdOfAnotherClassIsRefused)
{
    auto terms = TPersistentObject::Create(QStringLiteral("TQLboTerms"));
    terms->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Net 30"));
    terms->Store();
    const qint32 before = CustomerCount();
    // Each operation is tried with the same Id, since Add, Modify and Delete could each miss the
    // clash in their own way.
    for (const TkvCheckoutOperation operation : {atAdd, atModify, atDelete}) {
        auto impostor = NewCustomer(QStringLiteral("Posing as terms"));
        impostor->SetId(terms->Id());
        // The sound Add comes first, so the count below would rise by one if the check-in kept
        // what preceded the refused item.
        const QList<TkvCheckinRecord> refused = {Item(atAdd, NewCustomer(QStringLiteral("Good one")).Get()),
                                                 Item(operation, impostor.Get())};
        try {
            TkvCheckin::Apply(refused);
            ADD_FAILURE() << "applied " << int(operation);
        } catch (const EkvMergeFileError& e) {
            // The message has to name the class that really owns the Id, not the class the item
            // claims. EXPECT_THROW could not check this, hence the try block.
            EXPECT_TRUE(e.Message().contains(QLatin1String("TQLboTerms"))) << e.Message().toStdString();
        }
        EXPECT_EQ(CustomerCount(), before) << int(operation);
        // The terms row must survive, above all in the delete round, where the item carries its
        // Id.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Terms WHERE Id = ?"), {terms->Id()}).toInt(), 1);
    }
}

// TEST_P bodies run only through an instantiation; this one runs them for both database engines.
INSTANTIATE_BOTH_ENGINES(CheckinTest);

} // namespace
