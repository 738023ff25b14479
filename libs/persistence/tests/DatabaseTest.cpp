// Objects in the database: storing, retrieving, conflicts, hooks,
// transactions, parts and link rows, and reads that fail.

#include "PersistenceTestSupport.h"

#include "ClassMetadata.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentXML.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <future>
#include <thread>

#include <sqlite3.h>

using namespace PersistenceTest;

// The expected values are kept as XML text because the contact has to be gone before it is read: a
// retrieve hands back an instance that is still live, and the comparison would then be of an
// object with itself.
TEST_P(DatabaseTest, EveryAttributeKindRoundTrips)
{
    QString id;
    QByteArray expected;
    {
        auto contact = FullContact(fBroker.get());
        contact->Store();
        id = contact->Id();
        expected = TPersistentXML::ObjectToUtf8(contact.Get());
    }
    // Zero live objects shows that leaving the block freed the contact with all it held, so the
    // retrieve below has to build everything from the rows.
    EXPECT_EQ(fBroker->LiveObjectCount(), 0);
    auto loaded = TPersistentObject::Retrieve(QStringLiteral("TTestContact"), id);
    ASSERT_TRUE(loaded);
    ExpectSameValues(TPersistentXML::ObjectFromUtf8(expected).Get(), loaded.Get());
    EXPECT_EQ(loaded->Attribute(QStringLiteral("Friend"))->ValueObject()->Value(QStringLiteral("Name")).toString(),
              QStringLiteral("Friend"));
    EXPECT_EQ(loaded->Attribute(QStringLiteral("Tags"))->Item(1)->Value(QStringLiteral("Name")).toString(),
              QStringLiteral("blue"));
    // A part read from the database must point back to the very object that was loaded with it.
    EXPECT_EQ(loaded->Attribute(QStringLiteral("Logo"))->ValueObject()->Owner(), loaded.Get());
    EXPECT_FALSE(loaded->IsChanged());

    // Values read and stored again untouched stay as they were.
    loaded->SetValue(QStringLiteral("Age"), 43);
    loaded->Store();
    loaded = {};
    auto again = TPersistentObject::Retrieve(QStringLiteral("TTestContact"), id);
    // The 123 milliseconds are the fragile bit of this value: they have gone through two writes
    // and two reads by now, the second write made for a change to Age alone.
    EXPECT_EQ(again->Value(QStringLiteral("Born")).toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 123)));
    EXPECT_EQ(again->Value(QStringLiteral("Age")).toInt(), 43);
    // The first store counted the contact to 1 and the store after the change of Age to 2; the
    // retrieves in between add nothing.
    EXPECT_EQ(again->UpdateCount(), 2);

    // Defaults and empty values come back as they went.
    auto blank = New(QStringLiteral("TTestCustomer"));
    // The object is stored as a TTestCustomer and asked for below as a TTestContact, so this also
    // checks that a lookup by the more general class finds it.
    blank->Store();
    const QString blankId = blank->Id();
    const QByteArray blankXml = TPersistentXML::ObjectToUtf8(blank.Get());
    blank = {};
    ExpectSameValues(TPersistentXML::ObjectFromUtf8(blankXml).Get(),
                     TPersistentObject::Retrieve(QStringLiteral("TTestContact"), blankId).Get());
}

TEST_P(DatabaseTest, OneLiveInstanceAndPolymorphicRetrieve)
{
    auto job = New(QStringLiteral("TTestJob"));
    job->SetValue(QStringLiteral("DueDate"), QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    job->Store();
    auto doc = New(QStringLiteral("TTestDoc"));
    doc->Store();
    const QString jobId = job->Id(), docId = doc->Id();

    // While job is held, a retrieve by its Id gives the same pointer, even when the caller asks
    // for the more general TTestDoc.
    EXPECT_EQ(TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), jobId).Get(), job.Get());
    // Both handles are dropped so that the next retrieve cannot be answered from memory and has to
    // find the class from the rows.
    job = {};
    doc = {};
    auto first = TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), jobId);
    ASSERT_TRUE(first);
    // Asked for as a TTestDoc, the row still comes back as what was stored, with the DueDate that
    // belongs to the job.
    EXPECT_EQ(first->ClassName(), QStringLiteral("TTestJob"));
    EXPECT_EQ(first->Value(QStringLiteral("DueDate")).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    EXPECT_EQ(TPersistentObject::Retrieve(QStringLiteral("TTestJob"), jobId).Get(), first.Get());
    // An object of the wrong class gives an empty result and no exception, just like an Id that
    // does not exist. A plain TTestDoc is not a TTestJob, though the reverse holds.
    EXPECT_FALSE(TPersistentObject::Retrieve(QStringLiteral("TTestJob"), docId));
    // The job is live at this point under the same Id, so matching the Id alone is not enough: the
    // class asked for has to fit too.
    EXPECT_FALSE(TPersistentObject::Retrieve(QStringLiteral("TTestLine"), jobId));
    EXPECT_FALSE(TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), QStringLiteral("no such id")));
    EXPECT_EQ(first->UpdateCount(), 1);
}

TEST_P(DatabaseTest, StaleStoreFailsAndIgnoringStoreSucceeds)
{
    auto mine = New(QStringLiteral("TTestContact"));
    EXPECT_EQ(mine->UpdateCount(), 0);
    mine->Store();
    mine->SetValue(QStringLiteral("Name"), QStringLiteral("mine 2"));
    mine->Store();
    EXPECT_EQ(mine->UpdateCount(), 2);

    // Live instances are kept for each broker, so a second broker gives a second copy of the same
    // row, as another workstation would have. Its copy starts at count 2 and its store makes the
    // row 3.
    auto otherBroker = NewBroker();
    auto theirs = otherBroker->RetrieveObject(QStringLiteral("TTestContact"), mine->Id());
    ASSERT_TRUE(theirs);
    ASSERT_NE(theirs.Get(), mine.Get());
    theirs->SetValue(QStringLiteral("Name"), QStringLiteral("theirs"));
    theirs->Store();
    EXPECT_EQ(theirs->UpdateCount(), 3);

    mine->SetValue(QStringLiteral("Name"), QStringLiteral("mine 3"));
    // The copy holds count 2 while the row is at 3, which is how the conflict is noticed. The
    // failed store must leave the count at 2; if it moved to 3, a plain retry would match the row
    // and overwrite the other change unseen.
    EXPECT_THROW(mine->Store(), EPersistenceConflict);
    EXPECT_EQ(mine->UpdateCount(), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts WHERE Name = ?"), {QStringLiteral("theirs")}), 1);
    // An ignoring store counts on from the row and not from its own copy: the row is at 3, so it
    // becomes 4. Counting from the copy's 2 would give 3 again, and the other broker's copy, also
    // at 3, would wrongly pass as current.
    mine->Store(TConflictAction::Ignore);
    EXPECT_EQ(mine->UpdateCount(), 4);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts WHERE Name = ? AND UpdateCount = 4"),
                        {QStringLiteral("mine 3")}), 1);

    // Their copy is stale now; so is a dispose of it.
    EXPECT_THROW(theirs->Dispose(), EPersistenceConflict);
    // Whatever shows their copy hears that it was read again.
    QString shown;
    theirs->AddChangeObserver([&](TPersistentObject* aObject) { shown = aObject->Value(QStringLiteral("Name")).toString(); });
    theirs->Refresh();
    EXPECT_EQ(shown, QStringLiteral("mine 3"));
    EXPECT_EQ(theirs->Value(QStringLiteral("Name")).toString(), QStringLiteral("mine 3"));
    EXPECT_EQ(theirs->UpdateCount(), 4);
    // The same dispose was refused before; the refresh brought the copy to count 4, which matches
    // the row, so now it goes through.
    theirs->Dispose();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts")), 0);
    // With the row gone, a refresh has nothing to read and fails, and a normal store finds no row
    // with the count 4 it expects, which is reported as a conflict.
    EXPECT_THROW(mine->Refresh(), EPersistenceError);
    EXPECT_THROW(mine->Store(), EPersistenceConflict);
    mine->Store(TConflictAction::Ignore); // writes it anew
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts")), 1);
}

TEST_P(DatabaseTest, HookOrderForNewLoadStoreAndDispose)
{
    // Hooks that run while an object is being built are logged under the class name, the later
    // ones under the object's Id. These three come first however the object comes about: created,
    // retrieved or read from XML.
    const QStringList built{"TTestTag.BeforeCreateAttributes", "TTestTag.AfterCreateAttributes", "TTestTag.Initialize"};
    auto c = New(QStringLiteral("TTestTag"));
    EXPECT_EQ(gLog, built + QStringList({c->Id() + ".AfterCreate"}));
    // A fixed Id replaces the generated one so that the log entries expected below can be written
    // out.
    c->SetId(QStringLiteral("T"));
    gLog.clear();
    c->Store();
    // Without a transaction opened by the caller, the store commits on its own, and so the commit
    // hook follows AfterStore at once.
    EXPECT_EQ(gLog, (QStringList{"T.BeforeStore", "T.AfterStore", "T.AfterCommitTransaction"}));
    c = {};

    gLog.clear();
    c = TPersistentObject::Retrieve(QStringLiteral("TTestTag"), QStringLiteral("T"));
    EXPECT_EQ(gLog, built + QStringList({"T.AfterRetrieve"}));

    // Loading a full object runs no change handler; its embedded part is
    // read from its XML column as a loaded object, with the same hooks.
    QString id, addressId;
    {
        auto full = FullContact(fBroker.get());
        full->Store();
        id = full->Id();
        addressId = full->Attribute(QStringLiteral("Address"))->ValueObject()->Id();
    }
    gLog.clear();
    auto full = TPersistentObject::Retrieve(QStringLiteral("TTestContact"), id);
    for (const QString& entry : std::as_const(gLog))
        EXPECT_FALSE(entry.contains(QStringLiteral("Change"))) << entry.toStdString();
    EXPECT_EQ(gLog.mid(0, 3), (QStringList{"TTestContact.BeforeCreateAttributes", "TTestContact.AfterCreateAttributes",
                                           "TTestContact.Initialize"}));
    // The address is expected under the Id it had when the contact was stored, so an embedded part
    // keeps its Id through the XML column.
    EXPECT_EQ(gLog.mid(gLog.indexOf(QStringLiteral("TTestAddress.BeforeCreateAttributes")), 4),
              (QStringList{"TTestAddress.BeforeCreateAttributes", "TTestAddress.AfterCreateAttributes",
                           "TTestAddress.Initialize", addressId + ".AfterRetrieve"}));
    // The owner's AfterRetrieve comes last, when its parts have been read, so the hook can rely on
    // them.
    EXPECT_EQ(gLog.last(), id + QStringLiteral(".AfterRetrieve"));

    // Read from XML: built, created new, then the values assigned.
    gLog.clear();
    auto read = TPersistentXML::ObjectFromXML(QStringLiteral("<TTestTag><Id>X</Id><Name>n</Name></TTestTag>"));
    // The size is asserted before the fourth entry is read; with a shorter log the index would be
    // out of range.
    ASSERT_EQ(gLog.size(), 6) << gLog.join(QLatin1Char(' ')).toStdString();
    // Reading XML first creates an object with an Id of its own and then assigns the one from the
    // text. BeforeAssign is therefore logged under the generated Id, taken here from the
    // AfterCreate entry, and AfterAssign under X.
    const QString fresh = gLog[3].section(QLatin1Char('.'), 0, 0);
    EXPECT_EQ(gLog, built + QStringList({fresh + ".AfterCreate", fresh + ".BeforeAssign", "X.AfterAssign"}));

    // Nothing was changed in c since it was read at count 1, but this store still counts it to 2,
    // which is the version the dispose below removes.
    c->Store();
    EXPECT_EQ(c->DisposedUpdateCount(), 0);
    gLog.clear();
    c->Dispose();
    EXPECT_EQ(gLog, (QStringList{"T.BeforeDispose", "T.AfterDispose"}));
    // A count of 0 marks an object without a row, the same state as a new one.
    EXPECT_EQ(c->UpdateCount(), 0);
    // Which stored version went is still known.
    EXPECT_EQ(c->DisposedUpdateCount(), 2);
}

TEST_P(DatabaseTest, TransactionsCommitTogetherOrNotAtAll)
{
    auto a = New(QStringLiteral("TTestTag"), QStringLiteral("A"));
    auto b = New(QStringLiteral("TTestTag"), QStringLiteral("B"));
    fBroker->BeginTransaction();
    a->Store();
    b->Store();
    // Both stores are done, but their commit hooks wait for the caller's commit and then run in
    // the order of the stores.
    EXPECT_FALSE(gLog.contains(QStringLiteral("A.AfterCommitTransaction")));
    fBroker->CommitTransaction();
    EXPECT_EQ(gLog.mid(gLog.size() - 2), (QStringList{"A.AfterCommitTransaction", "B.AfterCommitTransaction"}));

    auto c = New(QStringLiteral("TTestTag"), QStringLiteral("C"));
    fBroker->BeginTransaction();
    c->Store();
    a->SetValue(QStringLiteral("Name"), QStringLiteral("changed"));
    a->Store();
    fBroker->RollbackTransaction();
    // The rollback takes back the counts in memory along with the rows: c goes from 1 to 0 and is
    // new again, a goes from 2 to 1.
    EXPECT_EQ(c->UpdateCount(), 0);
    EXPECT_EQ(a->UpdateCount(), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Tags")), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Tags WHERE UpdateCount = 1")), 2);
    a->Store(); // the rolled-back count still matches the row
    EXPECT_EQ(a->UpdateCount(), 2);
}

TEST_P(DatabaseTest, RefusingHooksLeaveTheDatabaseAsItWas)
{
    auto tag = New(QStringLiteral("TTestTag"), QStringLiteral("T"));
    // One entry in the form of the log, Id and hook name, selects the hook that throws. It stays
    // in force until it is replaced or cleared, so the tag is refused again in the transaction
    // below.
    gFailOn = QStringLiteral("T.BeforeStore");
    EXPECT_THROW(tag->Store(), EPersistenceError);
    EXPECT_EQ(tag->UpdateCount(), 0);

    // A refused store inside a transaction wrote nothing: the rest commits.
    auto other = New(QStringLiteral("TTestTag"), QStringLiteral("U"));
    fBroker->BeginTransaction();
    other->Store();
    EXPECT_THROW(tag->Store(), EPersistenceError);
    fBroker->CommitTransaction();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Tags")), 1);

    gFailOn = QStringLiteral("U.BeforeDispose");
    EXPECT_THROW(other->Dispose(), EPersistenceError);
    EXPECT_EQ(other->UpdateCount(), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Tags")), 1);

    // A part that refuses undoes its owner's whole store.
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    for (const char* id : {"L1", "L2"})
        doc->Attribute(QStringLiteral("LineItems"))->Add(New(QStringLiteral("TTestLine"), QString::fromLatin1(id)).Get());
    gFailOn = QStringLiteral("L2.BeforeStore");
    EXPECT_THROW(doc->Store(), EPersistenceError);
    EXPECT_EQ(doc->UpdateCount(), 0);
    // The first line refused nothing itself, yet its count must be back at 0 with the owner's. A
    // count of 1 without a row behind it would make the next store look for a row that does not
    // exist.
    EXPECT_EQ(doc->Attribute(QStringLiteral("LineItems"))->Item(0)->UpdateCount(), 0);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 0);

    // Inside the caller's transaction the first line was written already:
    // the transaction cannot commit any more.
    fBroker->BeginTransaction();
    EXPECT_THROW(doc->Store(), EPersistenceError);
    // The failed commit also ends the transaction, with nothing written. The last store of this
    // test relies on that: it must not land in a transaction left open.
    EXPECT_THROW(fBroker->CommitTransaction(), EPersistenceError);
    EXPECT_FALSE(fBroker->InTransaction());
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 0);
    EXPECT_EQ(doc->Attribute(QStringLiteral("LineItems"))->Item(0)->UpdateCount(), 0);

    // With the refusal lifted, the same objects are stored without any repair by the caller, which
    // works because each failed attempt put their counts back to 0.
    gFailOn.clear();
    doc->Store();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 2);
}

// A store that fails leaves every object as it was before, so that the
// retry writes the parts stored before the failure again.
TEST_P(DatabaseTest, StoreRetriedAfterAConflictWritesEveryPart)
{
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    auto group = New(QStringLiteral("TTestLine"), QStringLiteral("G"));
    group->Attribute(QStringLiteral("Children"))->Add(New(QStringLiteral("TTestLine"), QStringLiteral("C1")).Get());
    doc->Attribute(QStringLiteral("LineItems"))->Add(group.Get());
    doc->Store();
    {
        // The other broker's store moves the row of D to count 2 while doc still holds 1, so the
        // next normal store of the tree runs into a conflict at its owner.
        auto other = NewBroker();
        auto theirs = other->RetrieveObject(QStringLiteral("TTestDoc"), QStringLiteral("D"));
        theirs->SetValue(QStringLiteral("Number"), QStringLiteral("theirs"));
        theirs->Store();
    }

    group->SetValue(QStringLiteral("Description"), QStringLiteral("two children"));
    group->Attribute(QStringLiteral("Children"))->Add(New(QStringLiteral("TTestLine"), QStringLiteral("C2")).Get());
    EXPECT_THROW(doc->Store(), EPersistenceConflict);
    // These marks tell a store what there is to write. Were they cleared by the failed attempt,
    // the retry would pass over the new description and the link row of C2 and still report
    // success.
    EXPECT_TRUE(group->IsChanged());
    EXPECT_TRUE(group->Attribute(QStringLiteral("Children"))->IsModified());
    EXPECT_EQ(group->UpdateCount(), 1);
    // C2 was added after the first store and must count as not yet stored, so that the retry
    // writes it as a new row.
    EXPECT_EQ(group->Attribute(QStringLiteral("Children"))->Item(1)->UpdateCount(), 0);

    doc->Store(TConflictAction::Ignore);
    // Reading through fBroker would give back the live group; another broker shows what really
    // reached the tables.
    auto reader = NewBroker();
    auto read = reader->RetrieveObject(QStringLiteral("TTestLine"), QStringLiteral("G"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Value(QStringLiteral("Description")).toString(), QStringLiteral("two children"));
    ASSERT_EQ(read->Attribute(QStringLiteral("Children"))->Count(), 2);
    EXPECT_EQ(read->Attribute(QStringLiteral("Children"))->ItemId(1), QStringLiteral("C2"));
}

// Rolled back, a store or dispose is as if it never ran.
TEST_P(DatabaseTest, StoreAfterARollbackWritesEverythingAgain)
{
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    TAttribute* lines = doc->Attribute(QStringLiteral("LineItems"));
    lines->Add(New(QStringLiteral("TTestLine"), QStringLiteral("L1")).Get());
    doc->Store();

    fBroker->BeginTransaction();
    lines->Item(0)->SetValue(QStringLiteral("Description"), QStringLiteral("changed"));
    lines->Add(New(QStringLiteral("TTestLine"), QStringLiteral("L2")).Get());
    doc->Store();
    fBroker->RollbackTransaction();
    // The store inside the transaction had cleared the change marks. The rollback must set them
    // again, or the store that follows would leave out both the changed description and L2.
    EXPECT_TRUE(doc->IsChanged());
    doc->Store();
    {
        auto reader = NewBroker();
        auto read = reader->RetrieveObject(QStringLiteral("TTestDoc"), QStringLiteral("D"));
        TAttribute* readLines = read->Attribute(QStringLiteral("LineItems"));
        ASSERT_EQ(readLines->Count(), 2);
        EXPECT_EQ(readLines->Item(0)->Value(QStringLiteral("Description")).toString(), QStringLiteral("changed"));
    }

    // After a rolled-back dispose the document still knows the parts the
    // database holds, so one taken out afterwards is deleted.
    fBroker->BeginTransaction();
    doc->Dispose();
    fBroker->RollbackTransaction();
    // The document was stored once, rolled back to 1 and stored again, so it stands at 2. L2 was
    // first stored in the transaction that was undone, which makes its lasting count 1. The
    // rolled-back dispose alters neither.
    EXPECT_EQ(doc->UpdateCount(), 2);
    EXPECT_EQ(lines->Item(1)->UpdateCount(), 1);
    lines->RemoveAt(1);
    doc->Store();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems WHERE Id = 'L2'")), 0);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs_LineItems")), 1);
}

TEST_P(DatabaseTest, StoreWritesOwnerPartsAndLinkRowsAndDisposeRemovesParts)
{
    auto customer = New(QStringLiteral("TTestContact"), QStringLiteral("C"));
    customer->Store();
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    doc->Attribute(QStringLiteral("Customer"))->SetValueObject(customer.Get());
    TAttribute* lines = doc->Attribute(QStringLiteral("LineItems"));
    lines->Add(New(QStringLiteral("TTestLine"), QStringLiteral("L1")).Get());
    auto discount = New(QStringLiteral("TTestDiscountLine"), QStringLiteral("L2"));
    discount->SetValue(QStringLiteral("Percent"), 12.5);
    for (const char* id : {"L2a", "L2b"})
        discount->Attribute(QStringLiteral("Children"))->Add(New(QStringLiteral("TTestLine"), QString::fromLatin1(id)).Get());
    lines->Add(discount.Get());
    lines->Add(New(QStringLiteral("TTestLine"), QStringLiteral("L3")).Get());
    // The local handle is let go so that the discount line lives by its document alone; otherwise
    // the check for zero live objects further down would fail.
    discount = {};
    doc->Store();

    // Five rows are L1, L2, L3 and the nested L2a and L2b. The discount line has a row here for
    // what it shares with other lines and a second one in DiscountLineItems for its Percent.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 5);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM DiscountLineItems WHERE Percent = 12.5")), 1);
    QSqlQuery links = fBroker->Execute(QStringLiteral(
        "SELECT ParentClass, ParentID, ChildClass, ChildID, SequenceNo FROM FinDocs_LineItems ORDER BY SequenceNo"));
    QStringList rows;
    while (links.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5").arg(links.value(0).toString(), links.value(1).toString(),
                                                      links.value(2).toString(), links.value(3).toString(),
                                                      links.value(4).toString());
    // SequenceNo counts from 1, while Item counts from 0. ChildClass names the actual class of the
    // part, here TTestDiscountLine for L2, although the attribute holds lines of both classes.
    EXPECT_EQ(rows, (QStringList{"TTestDoc D TTestLine L1 1", "TTestDoc D TTestDiscountLine L2 2", "TTestDoc D TTestLine L3 3"}));
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems_Children WHERE ParentID = 'L2'")), 2);

    // The pointer in lines belongs to the document and must not be used from here until it is set
    // again from the retrieved one.
    doc = {};
    customer = {};
    EXPECT_EQ(fBroker->LiveObjectCount(), 0);
    doc = TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    lines = doc->Attribute(QStringLiteral("LineItems"));
    ASSERT_EQ(lines->Count(), 3);
    EXPECT_EQ(lines->Item(1)->ClassName(), QStringLiteral("TTestDiscountLine"));
    EXPECT_EQ(lines->Item(1)->Owner(), doc.Get());
    EXPECT_EQ(lines->Item(1)->OwnerAttributeName(), QStringLiteral("LineItems"));
    TPersistentObject* nested = lines->Item(1)->Attribute(QStringLiteral("Children"))->Item(1);
    EXPECT_EQ(nested->Id(), QStringLiteral("L2b"));

    // A change deep down is stored with the owner; a removed part goes away.
    nested->SetValue(QStringLiteral("Description"), QStringLiteral("deep"));
    // Removing L1 frees only that line; nested points into L2, which stays in the list, and so
    // remains valid.
    lines->RemoveAt(0);
    doc->Store();
    EXPECT_EQ(nested->UpdateCount(), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems WHERE Description = 'deep'")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems WHERE Id = 'L1'")), 0);
    // The lines left are numbered afresh: L2 and L3 had 2 and 3 and now have 1 and 2.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT MIN(SequenceNo) FROM FinDocs_LineItems")), 1);

    doc->Dispose();
    for (const char* table : {"FinDocs", "LineItems", "DiscountLineItems", "FinDocs_LineItems", "LineItems_Children"})
        EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts")), 1); // references are not followed
}

// A store queues the rows of its whole tree and writes them a table at a
// time, in statements of several rows; the AfterStore hooks run once they
// are written. 300 lines do not fill a whole number of statements.
TEST_P(DatabaseTest, LargeTreeIsWrittenTogetherAndReadBackInOrder)
{
    constexpr int kLines = 300;
    // Ids are any text: one holds what a list of Ids would have to escape.
    auto childId = [](int i, int c) {
        return i == 0 && c == 1 ? QStringLiteral("odd \"id\" \\ , {x}") : QStringLiteral("L%1c%2").arg(i).arg(c);
    };
    // Every seventh line is a discount line, with a table of its own.
    auto isDiscount = [](int i) { return i % 7 == 3; };
    auto newLine = [&](int i, const QString& aId) {
        auto line = New(QLatin1String(isDiscount(i) ? "TTestDiscountLine" : "TTestLine"), aId);
        line->SetValue(QStringLiteral("Order"), i);
        // The quotes and the question mark have a meaning in SQL text, so a value that got into a
        // statement as text, or was taken for a placeholder, would show up when it is read back.
        line->SetValue(QStringLiteral("Description"), QStringLiteral("line %1 'quoted' ?").arg(i));
        if (isDiscount(i))
            line->SetValue(QStringLiteral("Percent"), i / 10.0);
        return line;
    };
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    TAttribute* lines = doc->Attribute(QStringLiteral("LineItems"));
    for (int i = 0; i < kLines; ++i) {
        auto line = newLine(i, QStringLiteral("L%1").arg(i));
        if (i % 50 == 0)
            for (int c = 0; c < 2; ++c)
                line->Attribute(QStringLiteral("Children"))->Add(New(QStringLiteral("TTestLine"), childId(i, c)).Get());
        lines->Add(line.Get());
    }
    // Creating the lines logs hooks as well; only those of the store are wanted below.
    gLog.clear();
    doc->Store();
    // Every part is asked before anything is written; the AfterStore hooks
    // follow in the order the objects were stored, the owner last.
    const QStringList stores = gLog.filter(QStringLiteral("Store"));
    // Every fiftieth line has two children: 0, 50, 100, 150, 200 and 250 give 12. With 300 lines
    // and the document that makes 313 objects, each with a BeforeStore and an AfterStore, 626
    // entries in all.
    ASSERT_EQ(stores.size(), 2 * (kLines + 12 + 1));
    EXPECT_EQ(stores.first(), QStringLiteral("D.BeforeStore"));
    EXPECT_EQ(stores[kLines + 12], QStringLiteral("L299.BeforeStore"));
    EXPECT_EQ(stores[kLines + 13], QStringLiteral("L0c0.AfterStore"));
    EXPECT_EQ(stores.last(), QStringLiteral("D.AfterStore"));

    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), kLines + 12);
    // Discount lines are 3, 10, 17 and so on up to 297: (297 - 3) / 7 + 1 = 43.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM DiscountLineItems")), 43);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs_LineItems WHERE ParentID = 'D'")), kLines);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs_LineItems l JOIN LineItems i ON i.Id = l.ChildID "
                                       "WHERE l.SequenceNo = i.%1 + 1")
                            .arg(fBroker->Identifier(QStringLiteral("Order")))),
              kLines);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems_Children")), 12);

    // An ASSERT in here leaves only the lambda, so a failed check is recorded but the test carries
    // on after the call.
    auto check = [&](TPersistentObject* aDoc, int aCount) {
        TAttribute* read = aDoc->Attribute(QStringLiteral("LineItems"));
        ASSERT_EQ(read->Count(), aCount);
        for (int i = 0; i < aCount; ++i) {
            TPersistentObject* line = read->Item(i);
            ASSERT_EQ(line->Value(QStringLiteral("Order")).toInt(), i);
            EXPECT_EQ(line->Value(QStringLiteral("Description")).toString(), QStringLiteral("line %1 'quoted' ?").arg(i));
            EXPECT_EQ(line->ClassName(), QLatin1String(isDiscount(i) ? "TTestDiscountLine" : "TTestLine")) << i;
            if (isDiscount(i)) {
                // The doubles are compared exactly: a column or a conversion that rounds would
                // fail here.
                EXPECT_EQ(line->Value(QStringLiteral("Percent")).toDouble(), i / 10.0) << i;
            }
            // The first condition matters for the lines added later: 300 is a multiple of 50 too,
            // but it gets no children.
            EXPECT_EQ(line->Attribute(QStringLiteral("Children"))->Count(), i < kLines && i % 50 == 0 ? 2 : 0) << i;
        }
    };
    doc = {};
    lines = nullptr;
    ASSERT_EQ(fBroker->LiveObjectCount(), 0);
    doc = TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    check(doc.Get(), kLines);
    for (int i : {0, 50})
        EXPECT_EQ(doc->Attribute(QStringLiteral("LineItems"))->Item(i)->Attribute(QStringLiteral("Children"))->Item(1)->Id(),
                  childId(i, 1));

    // Stored again with changed and added lines, it reads back the same
    // through another connection.
    lines = doc->Attribute(QStringLiteral("LineItems"));
    lines->Item(10)->SetValue(QStringLiteral("Description"), QStringLiteral("line 10 'quoted' ?"));
    for (int i = kLines; i < kLines + 20; ++i)
        lines->Add(newLine(i, QString()).Get());
    doc->Store();
    auto reader = NewBroker();
    auto read = reader->RetrieveObject(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    ASSERT_TRUE(read);
    check(read.Get(), kLines + 20);
}

// A hook that refuses once the rows are written undoes the whole store.
TEST_P(DatabaseTest, RefusedAfterStoreLeavesNothingOfTheTree)
{
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    for (const char* id : {"L1", "L2"})
        doc->Attribute(QStringLiteral("LineItems"))->Add(New(QStringLiteral("TTestLine"), QString::fromLatin1(id)).Get());
    // When L2 refuses, L1 has already had its AfterStore and the document, which comes last, has
    // not. The rows of all three must go all the same, and the counts return to 0 so that the
    // retry writes them as new.
    gFailOn = QStringLiteral("L2.AfterStore");
    EXPECT_THROW(doc->Store(), EPersistenceError);
    gFailOn.clear();
    EXPECT_EQ(doc->UpdateCount(), 0);
    EXPECT_EQ(doc->Attribute(QStringLiteral("LineItems"))->Item(0)->UpdateCount(), 0);
    for (const char* table : {"FinDocs", "LineItems", "FinDocs_LineItems"})
        EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    doc->Store();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs_LineItems")), 2);
}

// Rows of many columns take fewer rows to a statement: PostgreSQL takes at
// most 65,535 values in one.
TEST_P(DatabaseTest, WideRowsStayWithinTheValuesOfOneStatement)
{
    // The extra classes are added to a copy of the model, so the live one used by the other tests
    // stays as it is.
    auto wide = TPersistentModel::Live()->Clone();
    TClassMetadata* owner = wide->AddClass(QStringLiteral("TTestSheet"), QString(), TClassStorage::Stored,
                                           QStringLiteral("Sheets"));
    TAttributeMetadata* cells = owner->AddAttribute(QStringLiteral("Cells"), TAttributeKind::Parts);
    cells->SetTargetClassName(QStringLiteral("TTestWide"));
    // External parts get rows of their own in WideRows; embedded ones would go into an XML column
    // and fill no wide statement.
    cells->SetStorage(TPartStorage::External);
    TClassMetadata* row = wide->AddClass(QStringLiteral("TTestWide"), QString(), TClassStorage::Stored,
                                         QStringLiteral("WideRows"));
    constexpr int kColumns = 300;
    for (int c = 0; c < kColumns; ++c)
        row->AddAttribute(QStringLiteral("C%1").arg(c), TAttributeKind::Integer);
    auto broker = NewBroker(wide.get());
    ASSERT_EQ(TDatabaseBuilder(broker.get()).Build(), 0);

    // 260 rows of 300 columns are 78,000 values, more than one statement can hold, even before the
    // Id is counted. At most 218 such rows fit into 65,535, so the store has to split them.
    constexpr int kRows = 260;
    auto sheet = TPersistentObject::Create(QStringLiteral("TTestSheet"), wide.get());
    sheet->SetBroker(broker.get());
    for (int r = 0; r < kRows; ++r) {
        auto values = TPersistentObject::Create(QStringLiteral("TTestWide"), wide.get());
        // Only every 37th column is set, C0 to C296, to a value that tells row and column; the
        // other columns are left unset but still count towards the width of the row.
        for (int c = 0; c < kColumns; c += 37)
            values->SetValue(QStringLiteral("C%1").arg(c), r * 1000 + c);
        sheet->Attribute(QStringLiteral("Cells"))->Add(values.Get());
    }
    sheet->Store();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM WideRows")), kRows);
    // This selects a value and not a count. The row with C0 = 259000 is the last one, r = 259, and
    // its C296 is 259 * 1000 + 296 = 259296, so values must not slip between columns or rows where
    // the statements are split.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT C296 FROM WideRows WHERE C0 = 259000")), 259296);
}

// Two stations overwrite the same object at once: the second waits for the
// first and counts on from its store, so that a copy read in between is
// stale afterwards. The first station writes by SQL, so that only the
// second one's thread runs the recording hooks.
TEST_P(DatabaseTest, OverwritesAtOnceCountOnFromEachOther)
{
    if (!IsPostgres())
        GTEST_SKIP() << "stations share a database on the server";
    New(QStringLiteral("TTestTag"), QStringLiteral("T"))->Store();

    // The two promises set the order: readIt says that the other station has its copy at count 1,
    // goOn lets it write.
    std::promise<void> readIt, goOn;
    std::future<void> read = readIt.get_future(), go = goOn.get_future();
    qint32 theirCount = 0;
    QString theirError;
    std::atomic<bool> finished = false;
    std::thread station([&] {
        // A promise can be set only once, hence the flag. If opening the broker or reading fails,
        // readIt is still set after the catch, or the main thread would wait for ever.
        bool told = false;
        try {
            auto broker = NewBroker();
            auto theirs = broker->RetrieveObject(QStringLiteral("TTestTag"), QStringLiteral("T"));
            readIt.set_value();
            told = true;
            go.wait();
            theirs->SetValue(QStringLiteral("Name"), QStringLiteral("theirs"));
            theirs->Store(TConflictAction::Ignore);
            theirCount = theirs->UpdateCount();
        } catch (const EPersistenceError& e) {
            // An exception that leaves the thread's function ends the program, so the error is
            // kept as text and checked in the main thread after the join.
            theirError = e.Message();
        }
        if (!told)
            readIt.set_value();
        // This also ends the polling loop below when the station fails or gets through without
        // waiting for a lock.
        finished = true;
    });
    read.wait();
    fBroker->BeginTransaction();
    // The update holds the row locked until the commit and moves it from count 1 to 2.
    fBroker->Execute(QStringLiteral("UPDATE Tags SET UpdateCount = 2, Name = 'mine' WHERE Id = 'T'"));
    // A copy read between the two stores, while the other station still
    // waits to write.
    auto mine = fBroker->RetrieveObject(QStringLiteral("TTestTag"), QStringLiteral("T"));
    goOn.set_value();
    // Commit once the other station waits for the row.
    while (!finished && CountRows(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                 "AND wait_event_type = 'Lock'")) == 0)
        QThread::yieldCurrentThread();
    // The commit releases the row, and the waiting store can go on. The ASSERT checks come after
    // the join, since returning with the thread still joinable would end the program.
    fBroker->CommitTransaction();
    station.join();
    ASSERT_TRUE(theirError.isEmpty()) << theirError.toStdString();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->UpdateCount(), 2);
    // The station read count 1 but found 2 when its turn came, and so wrote 3. Had it counted from
    // its own copy it would have written 2, the count mine holds, and the store of mine would have
    // overwritten it without a conflict.
    EXPECT_EQ(theirCount, 3);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT UpdateCount FROM Tags WHERE Name = 'theirs'")), 3);
    EXPECT_THROW(mine->Store(), EPersistenceConflict);
}

// Overwriting an object someone else disposed of writes it anew, whole:
// its parts with rows of their own and its link rows too.
TEST_P(DatabaseTest, OverwritingADisposedObjectWritesItWhole)
{
    auto mine = FullContact(fBroker.get());
    mine->Store();
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    auto l1 = New(QStringLiteral("TTestLine"), QStringLiteral("L1"));
    l1->Attribute(QStringLiteral("Children"))->Add(New(QStringLiteral("TTestLine"), QStringLiteral("L1c")).Get());
    doc->Attribute(QStringLiteral("LineItems"))->Add(l1.Get());
    doc->Store();
    {
        auto other = NewBroker();
        other->RetrieveObject(QStringLiteral("TTestContact"), mine->Id())->Dispose();
        other->RetrieveObject(QStringLiteral("TTestDoc"), QStringLiteral("D"))->Dispose();
    }
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 0);
    // Both objects are unchanged in memory since their store, so writing only what changed would
    // leave out the tags, the logo and the lines, whose rows went with the dispose.
    mine->Store(TConflictAction::Ignore);
    doc->Store(TConflictAction::Ignore);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts_Tags")), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Logos")), 1);
    // The two rows are L1 and its child L1c, so the rewriting reaches the nested level too.
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs_LineItems")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems_Children")), 1);
}

// A read that fails part way through its rows is an error, never a short
// list: a document read with some of its lines would lose the others when
// it is stored again. SQLite is interrupted once, after ever more steps.
TEST_P(DatabaseTest, ReadFailingPartWayIsAnError)
{
    if (IsPostgres())
        GTEST_SKIP() << "the steps of SQLite's own connection are counted";
    constexpr int kLines = 40;
    {
        auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
        for (int i = 0; i < kLines; ++i)
            doc->Attribute(QStringLiteral("LineItems"))->Add(New(QStringLiteral("TTestLine")).Get());
        doc->Store();
    }
    // The driver's handle is a QVariant that holds the sqlite3 pointer. It is the broker's own
    // connection, so the handler set on it interrupts the reads made through that broker.
    auto* db = *static_cast<sqlite3* const*>(fBroker->Database().driver()->handle().constData());
    int steps = 0;
    // The handler points to the local variable steps. The guard removes it when an ASSERT returns
    // early too, and being declared after steps it runs before that variable is gone.
    const auto stop = qScopeGuard([db] { sqlite3_progress_handler(db, 0, nullptr, nullptr); });
    bool read = false;
    int failures = 0;
    // The budgets 1, 8, 15 and so on move the interruption further into the read each time, until
    // one is large enough for the read to finish; the upper limit keeps the loop from running on.
    for (int budget = 1; !read && budget < 200000; budget += 7) {
        steps = budget;
        // SQLite calls the handler after each step and stops the statement when it returns a value
        // other than 0. With a budget of 8 the eighth call does so; after that the counter is
        // negative, so later statements of the same read run undisturbed and could hide the
        // failure.
        sqlite3_progress_handler(db, 1, [](void* aSteps) { return --*static_cast<int*>(aSteps) == 0 ? 1 : 0; }, &steps);
        try {
            auto doc = TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), QStringLiteral("D"));
            // An interrupted read must not look like a missing object either, so an empty result
            // fails here as much as a short list does.
            ASSERT_TRUE(doc) << "after " << budget << " steps";
            ASSERT_EQ(doc->Attribute(QStringLiteral("LineItems"))->Count(), kLines) << "after " << budget << " steps";
            read = true;
        } catch (const EPersistenceError&) {
            ++failures;
        }
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        // Objects built before the failure must be released again; one left live and half read
        // could be handed out by the next retrieve.
        ASSERT_EQ(fBroker->LiveObjectCount(), 0);
    }
    EXPECT_TRUE(read);
    // At least one failure shows that the interruptions did hit the read and that the loop did not
    // simply succeed at once.
    EXPECT_GT(failures, 0);
}

// Tests written with TEST_P run only once they are instantiated. The two that suit a single engine
// skip themselves by asking IsPostgres.
INSTANTIATE_BOTH_ENGINES(DatabaseTest);
