#include "PersistenceTestSupport.h"

#include "ClassMetadata.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "PersistentXML.h"
#include "Selector.h"
#include "kvCurrency.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <thread>

#include <sqlite3.h>

using namespace PersistenceTest;

namespace {

QStringList Lower(const QStringList& aNames)
{
    QStringList result;
    for (const QString& n : aNames)
        result << n.toLower();
    result.sort();
    return result;
}

QStringList Ids(const std::vector<TPersistentObjectRef>& aObjects)
{
    QStringList ids;
    for (const auto& o : aObjects)
        ids << o->Value(QStringLiteral("Name")).toString();
    return ids;
}

// The test model grown by a column, two classes (one with a link table)
// and a unique index on two columns.
std::unique_ptr<TPersistentModel> NewerModel()
{
    auto newer = TPersistentModel::Live()->Clone();
    const_cast<TClassMetadata*>(newer->FindClass(QStringLiteral("TTestContact")))
        ->AddAttribute(QStringLiteral("Nickname"), TAttributeKind::String, 30)
        ->SetIndexed(true);
    TClassMetadata* note = newer->AddClass(QStringLiteral("TTestNote"), QString(), TClassStorage::Stored, QStringLiteral("Notes"));
    note->AddAttribute(QStringLiteral("Text"), TAttributeKind::Memo);
    note->AddAttribute(QStringLiteral("Tags"), TAttributeKind::References)->SetTargetClassName(QStringLiteral("TTestTag"));
    note->AddAttribute(QStringLiteral("Kind"), TAttributeKind::String, 10);
    note->AddIndex({QStringLiteral("KindText"), {QStringLiteral("Kind"), QStringLiteral("Id")}, true});
    newer->AddClass(QStringLiteral("TTestMemo"), QString(), TClassStorage::Stored, QStringLiteral("Memos"))
        ->AddAttribute(QStringLiteral("Text"), TAttributeKind::Memo);
    return newer;
}

} // namespace

TEST_P(DatabaseTest, BuildsTablesJoinedOnIdAndLinkTables)
{
    EXPECT_EQ(Lower(fBroker->ColumnNames(QStringLiteral("Jobs"))),
              Lower({"Class", "Id", "UpdateCount", "DueDate", "Deposits"}));
    EXPECT_EQ(Lower(fBroker->ColumnNames(QStringLiteral("FinDocs"))),
              Lower({"Class", "Id", "UpdateCount", "Initialized", "Number", "Total", "CustomerClass", "CustomerId"}));
    EXPECT_EQ(Lower(fBroker->ColumnNames(QStringLiteral("DiscountLineItems"))),
              Lower({"Class", "Id", "UpdateCount", "Percent"}));
    const QStringList contacts = Lower(fBroker->ColumnNames(QStringLiteral("Contacts")));
    for (const char* column : {"creditlimit", "friendclass", "friendid", "logoclass", "logoid", "address", "phones"})
        EXPECT_TRUE(contacts.contains(QLatin1String(column))) << column;
    EXPECT_FALSE(contacts.contains(QStringLiteral("tags")));
    for (const char* link : {"FinDocs_LineItems", "LineItems_Children", "Contacts_Tags"})
        EXPECT_EQ(Lower(fBroker->ColumnNames(QString::fromLatin1(link))),
                  Lower({"Id", "ParentClass", "ParentID", "ChildClass", "ChildID", "SequenceNo"}))
            << link;
    EXPECT_TRUE(Lower(fBroker->IndexNames(QStringLiteral("Contacts"))).contains(QStringLiteral("ix_contacts_name")));
    EXPECT_TRUE(Lower(fBroker->IndexNames(QStringLiteral("Contacts"))).contains(QStringLiteral("ix_contacts_friendid")));
    const struct
    {
        const char* Table;
        const char* Index;
    } declared[] = {{"Contacts", "ix_contacts_bykind"},
                    {"FinDocs", "ix_findocs_bykind"},
                    {"LineItems", "ix_lineitems_bykind"},
                    {"FinDocs", "ix_findocs_numberpercustomer"}};
    for (const auto& d : declared)
        EXPECT_TRUE(Lower(fBroker->IndexNames(QString::fromLatin1(d.Table))).contains(QLatin1String(d.Index))) << d.Index;

    // Raw SQL of reports names the tables and joins them on Id.
    auto job = New(QStringLiteral("TTestJob"));
    job->SetValue(QStringLiteral("Number"), QStringLiteral("J-1"));
    job->Attribute(QStringLiteral("Total"))->SetAsCurrency(*Currency::FromString(QStringLiteral("10.0001")));
    job->Store();
    auto doc = New(QStringLiteral("TTestDoc"));
    doc->Attribute(QStringLiteral("Total"))->SetAsCurrency(*Currency::FromString(QStringLiteral("0.0002")));
    doc->Store();
    QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT f.Number FROM FinDocs f JOIN Jobs j ON j.Id = f.Id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("J-1"));
    EXPECT_FALSE(q.next());
    QSqlQuery sum =
        fBroker->Execute(QStringLiteral("SELECT %1 FROM FinDocs").arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(sum.next());
    EXPECT_EQ(TBroker::ReadMoneySum(sum.value(0)).ToString(), QStringLiteral("10.0003"));
}

// A database built from a smaller model: connecting with the current one
// adds what the database lacks, reports each step, and drops nothing.
TEST_P(DatabaseTest, BuilderAddsWhatTheModelHasAndTheDatabaseLacks)
{
    fBroker->Execute(QStringLiteral("CREATE TABLE Legacy (Id VARCHAR(10))"));
    fBroker->Execute(QStringLiteral("INSERT INTO Legacy (Id) VALUES ('kept')"));
    fBroker->Execute(QStringLiteral("ALTER TABLE Tags ADD COLUMN Retired INTEGER"));
    auto contact = New(QStringLiteral("TTestContact"), QStringLiteral("C"));
    contact->SetValue(QStringLiteral("Name"), QStringLiteral("before"));
    contact->Store();
    auto tag = New(QStringLiteral("TTestTag"), QStringLiteral("T"));
    tag->Store();

    struct TEvents
    {
        int Before = -1, Done = 0;
        QStringList Steps, Errors;
    };
    auto watch = [](TDatabaseBuilder& aBuilder, TEvents& aEvents) {
        aBuilder.OnBeforeCommands = [&](int n) { aEvents.Before = n; };
        aBuilder.OnAfterCommand = [&](int, const TBuildCommand& c) { aEvents.Steps << c.Description(); };
        aBuilder.OnAfterCommands = [&] { ++aEvents.Done; };
        aBuilder.OnCommandError = [&](const TBuildCommand& c, const QString&) { aEvents.Errors << c.Description(); };
    };

    // Nothing lacking: no command runs; the events still come.
    TEvents same;
    TDatabaseBuilder current(fBroker.get());
    watch(current, same);
    EXPECT_EQ(current.Build(), 0);
    EXPECT_EQ(same.Before, 0);
    EXPECT_EQ(same.Done, 1);

    auto newer = NewerModel();
    auto broker = NewBroker(newer.get());
    TEvents events;
    TDatabaseBuilder upgrade(broker.get());
    watch(upgrade, events);
    EXPECT_EQ(upgrade.Build(), 0);
    EXPECT_EQ(events.Steps, (QStringList{"Add column Contacts.Nickname", "Create table Memos", "Create table Notes",
                                         "Create table Notes_Tags", "Create index IX_Contacts_Nickname on Contacts",
                                         "Create index IX_Notes_Tags_ParentID on Notes_Tags",
                                         "Create index UQ_Notes_KindText on Notes"}));
    EXPECT_EQ(events.Before, int(events.Steps.size()));
    EXPECT_EQ(events.Done, 1);
    EXPECT_TRUE(events.Errors.isEmpty());
    EXPECT_TRUE(TDatabaseBuilder(broker.get()).BuildCommands().empty());

    // The new classes store and read back; the old rows keep their values.
    auto note = TPersistentObject::Create(QStringLiteral("TTestNote"), newer.get());
    note->SetBroker(broker.get());
    note->SetValue(QStringLiteral("Text"), QStringLiteral("hello"));
    note->Attribute(QStringLiteral("Tags"))->AddReference(QStringLiteral("TTestTag"), QStringLiteral("T"));
    note->Store();
    auto memo = TPersistentObject::Create(QStringLiteral("TTestMemo"), newer.get());
    memo->SetBroker(broker.get());
    memo->Store();
    auto reader = NewBroker(newer.get());
    auto read = reader->RetrieveObject(QStringLiteral("TTestNote"), note->Id());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Value(QStringLiteral("Text")).toString(), QStringLiteral("hello"));
    EXPECT_EQ(read->Attribute(QStringLiteral("Tags"))->ItemId(0), QStringLiteral("T"));
    EXPECT_TRUE(reader->RetrieveObject(QStringLiteral("TTestMemo"), memo->Id()));
    auto old = reader->RetrieveObject(QStringLiteral("TTestContact"), QStringLiteral("C"));
    EXPECT_EQ(old->Value(QStringLiteral("Name")).toString(), QStringLiteral("before"));
    EXPECT_EQ(old->Value(QStringLiteral("Nickname")).toString(), QString());
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Legacy WHERE Id = 'kept'")), 1);
    EXPECT_TRUE(Lower(fBroker->ColumnNames(QStringLiteral("Tags"))).contains(QStringLiteral("retired")));
}

// The steps run in one transaction: when one fails, the others are still
// tried and reported, then none of them stays.
TEST_P(DatabaseTest, BuildThatFailsChangesNothing)
{
    for (const char* id : {"A", "B"}) {
        auto tag = New(QStringLiteral("TTestTag"), QString::fromLatin1(id));
        tag->SetValue(QStringLiteral("Name"), QStringLiteral("same"));
        tag->Store();
    }
    auto newer = NewerModel();
    const_cast<TClassMetadata*>(newer->FindClass(QStringLiteral("TTestTag")))
        ->AddIndex({QStringLiteral("Name"), {QStringLiteral("Name")}, true});
    TDatabaseBuilder builder(fBroker.get(), newer.get());
    QStringList errors, steps;
    builder.OnAfterCommand = [&](int, const TBuildCommand& c) { steps << c.Description(); };
    builder.OnCommandError = [&](const TBuildCommand& c, const QString&) { errors << c.Description(); };
    EXPECT_EQ(builder.Build(), 1);
    EXPECT_EQ(errors, QStringList{"Create index UQ_Tags_Name on Tags"});
    EXPECT_EQ(steps.size(), 8);
    EXPECT_FALSE(fBroker->HasTable(QStringLiteral("Notes")));
    EXPECT_FALSE(Lower(fBroker->ColumnNames(QStringLiteral("Contacts"))).contains(QStringLiteral("nickname")));

    fBroker->Execute(QStringLiteral("UPDATE Tags SET Name = 'other' WHERE Id = 'B'"));
    EXPECT_EQ(builder.Build(), 0);
    EXPECT_TRUE(fBroker->HasTable(QStringLiteral("Notes")));
    auto third = New(QStringLiteral("TTestTag"));
    third->SetValue(QStringLiteral("Name"), QStringLiteral("same"));
    EXPECT_THROW(third->Store(), EPersistenceError);
}

// Two connections bring one database up to a newer model at once: the one
// that reads the catalogue second waits for the first to finish and finds
// nothing left to add, rather than failing on "duplicate column name" or
// "type already exists". The second starts while the first holds its plan.
TEST_P(DatabaseTest, TwoConnectionsBuildingAtOnceBothSucceed)
{
    auto mine = NewerModel(), theirs = NewerModel();
    auto broker = NewBroker(mine.get());
    TDatabaseBuilder first(broker.get());
    int theirFailures = -1;
    QString theirError;
    std::atomic<bool> finished = false;
    std::thread station;
    first.OnBeforeCommands = [&](int aCount) {
        EXPECT_EQ(aCount, 7);
        station = std::thread([&] {
            try {
                auto other = NewBroker(theirs.get());
                theirFailures = TDatabaseBuilder(other.get()).Build();
            } catch (const EPersistenceError& e) {
                theirError = e.Message();
            }
            finished = true;
        });
        // Go on once the other connection waits for the lock (or, where
        // that cannot be seen, after a while) or has finished.
        QElapsedTimer waited;
        waited.start();
        auto waiting = [&] {
            return IsPostgres()
                && CountRows(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                            "AND wait_event_type = 'Lock'"))
                > 0;
        };
        while (!finished && !waiting() && waited.elapsed() < 1000)
            QThread::msleep(20);
    };
    QStringList errors;
    first.OnCommandError = [&](const TBuildCommand& c, const QString& e) { errors << c.Description() + ": " + e; };
    const int failures = first.Build();
    station.join();
    EXPECT_EQ(failures, 0) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(theirError.isEmpty()) << theirError.toStdString();
    EXPECT_EQ(theirFailures, 0);
    EXPECT_TRUE(TDatabaseBuilder(broker.get()).BuildCommands().empty());
    EXPECT_TRUE(Lower(fBroker->ColumnNames(QStringLiteral("Contacts"))).contains(QStringLiteral("nickname")));
}

// Names from a model reach SQL text as they are: a model that is not sound
// is refused before any of it does, on the engine where it once dropped a
// table too.
TEST_P(DatabaseTest, UnsoundModelNeverReachesTheDatabase)
{
    auto evil = TPersistentModel::Live()->Clone();
    evil->AddClass(QStringLiteral("TEvil"), QString(), TClassStorage::Stored, QStringLiteral("Evil"))
        ->AddAttribute(QStringLiteral("X INT); DROP TABLE Tags; --"), TAttributeKind::String);
    EXPECT_THROW(TDatabaseBuilder(fBroker.get(), evil.get()).Build(), EPersistenceError);
    auto broker = NewBroker(evil.get());
    auto o = TPersistentObject::Create(QStringLiteral("TEvil"), evil.get());
    o->SetBroker(broker.get());
    EXPECT_THROW(o->Store(), EPersistenceError);
    EXPECT_TRUE(fBroker->HasTable(QStringLiteral("Tags")));
    EXPECT_FALSE(fBroker->HasTable(QStringLiteral("Evil")));
}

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
    EXPECT_EQ(fBroker->LiveObjectCount(), 0);
    auto loaded = TPersistentObject::Retrieve(QStringLiteral("TTestContact"), id);
    ASSERT_TRUE(loaded);
    ExpectSameValues(TPersistentXML::ObjectFromUtf8(expected).Get(), loaded.Get());
    EXPECT_EQ(loaded->Attribute(QStringLiteral("Friend"))->ValueObject()->Value(QStringLiteral("Name")).toString(),
              QStringLiteral("Friend"));
    EXPECT_EQ(loaded->Attribute(QStringLiteral("Tags"))->Item(1)->Value(QStringLiteral("Name")).toString(),
              QStringLiteral("blue"));
    EXPECT_EQ(loaded->Attribute(QStringLiteral("Logo"))->ValueObject()->Owner(), loaded.Get());
    EXPECT_FALSE(loaded->IsChanged());

    // Values read and stored again untouched stay as they were.
    loaded->SetValue(QStringLiteral("Age"), 43);
    loaded->Store();
    loaded = {};
    auto again = TPersistentObject::Retrieve(QStringLiteral("TTestContact"), id);
    EXPECT_EQ(again->Value(QStringLiteral("Born")).toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 123)));
    EXPECT_EQ(again->Value(QStringLiteral("Age")).toInt(), 43);
    EXPECT_EQ(again->UpdateCount(), 2);

    // Defaults and empty values come back as they went.
    auto blank = New(QStringLiteral("TTestCustomer"));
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

    EXPECT_EQ(TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), jobId).Get(), job.Get());
    job = {};
    doc = {};
    auto first = TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), jobId);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ClassName(), QStringLiteral("TTestJob"));
    EXPECT_EQ(first->Value(QStringLiteral("DueDate")).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    EXPECT_EQ(TPersistentObject::Retrieve(QStringLiteral("TTestJob"), jobId).Get(), first.Get());
    EXPECT_FALSE(TPersistentObject::Retrieve(QStringLiteral("TTestJob"), docId));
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

    auto otherBroker = NewBroker();
    auto theirs = otherBroker->RetrieveObject(QStringLiteral("TTestContact"), mine->Id());
    ASSERT_TRUE(theirs);
    ASSERT_NE(theirs.Get(), mine.Get());
    theirs->SetValue(QStringLiteral("Name"), QStringLiteral("theirs"));
    theirs->Store();
    EXPECT_EQ(theirs->UpdateCount(), 3);

    mine->SetValue(QStringLiteral("Name"), QStringLiteral("mine 3"));
    EXPECT_THROW(mine->Store(), EPersistenceConflict);
    EXPECT_EQ(mine->UpdateCount(), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts WHERE Name = ?"), {QStringLiteral("theirs")}), 1);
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
    theirs->Dispose();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts")), 0);
    EXPECT_THROW(mine->Refresh(), EPersistenceError);
    EXPECT_THROW(mine->Store(), EPersistenceConflict);
    mine->Store(TConflictAction::Ignore); // writes it anew
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts")), 1);
}

TEST_P(DatabaseTest, HookOrderForNewLoadStoreAndDispose)
{
    const QStringList built{"TTestTag.BeforeCreateAttributes", "TTestTag.AfterCreateAttributes", "TTestTag.Initialize"};
    auto c = New(QStringLiteral("TTestTag"));
    EXPECT_EQ(gLog, built + QStringList({c->Id() + ".AfterCreate"}));
    c->SetId(QStringLiteral("T"));
    gLog.clear();
    c->Store();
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
    EXPECT_EQ(gLog.mid(gLog.indexOf(QStringLiteral("TTestAddress.BeforeCreateAttributes")), 4),
              (QStringList{"TTestAddress.BeforeCreateAttributes", "TTestAddress.AfterCreateAttributes",
                           "TTestAddress.Initialize", addressId + ".AfterRetrieve"}));
    EXPECT_EQ(gLog.last(), id + QStringLiteral(".AfterRetrieve"));

    // Read from XML: built, created new, then the values assigned.
    gLog.clear();
    auto read = TPersistentXML::ObjectFromXML(QStringLiteral("<TTestTag><Id>X</Id><Name>n</Name></TTestTag>"));
    ASSERT_EQ(gLog.size(), 6) << gLog.join(QLatin1Char(' ')).toStdString();
    const QString fresh = gLog[3].section(QLatin1Char('.'), 0, 0);
    EXPECT_EQ(gLog, built + QStringList({fresh + ".AfterCreate", fresh + ".BeforeAssign", "X.AfterAssign"}));

    c->Store();
    EXPECT_EQ(c->DisposedUpdateCount(), 0);
    gLog.clear();
    c->Dispose();
    EXPECT_EQ(gLog, (QStringList{"T.BeforeDispose", "T.AfterDispose"}));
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
    EXPECT_FALSE(gLog.contains(QStringLiteral("A.AfterCommitTransaction")));
    fBroker->CommitTransaction();
    EXPECT_EQ(gLog.mid(gLog.size() - 2), (QStringList{"A.AfterCommitTransaction", "B.AfterCommitTransaction"}));

    auto c = New(QStringLiteral("TTestTag"), QStringLiteral("C"));
    fBroker->BeginTransaction();
    c->Store();
    a->SetValue(QStringLiteral("Name"), QStringLiteral("changed"));
    a->Store();
    fBroker->RollbackTransaction();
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
    EXPECT_EQ(doc->Attribute(QStringLiteral("LineItems"))->Item(0)->UpdateCount(), 0);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 0);

    // Inside the caller's transaction the first line was written already:
    // the transaction cannot commit any more.
    fBroker->BeginTransaction();
    EXPECT_THROW(doc->Store(), EPersistenceError);
    EXPECT_THROW(fBroker->CommitTransaction(), EPersistenceError);
    EXPECT_FALSE(fBroker->InTransaction());
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 0);
    EXPECT_EQ(doc->Attribute(QStringLiteral("LineItems"))->Item(0)->UpdateCount(), 0);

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
        auto other = NewBroker();
        auto theirs = other->RetrieveObject(QStringLiteral("TTestDoc"), QStringLiteral("D"));
        theirs->SetValue(QStringLiteral("Number"), QStringLiteral("theirs"));
        theirs->Store();
    }

    group->SetValue(QStringLiteral("Description"), QStringLiteral("two children"));
    group->Attribute(QStringLiteral("Children"))->Add(New(QStringLiteral("TTestLine"), QStringLiteral("C2")).Get());
    EXPECT_THROW(doc->Store(), EPersistenceConflict);
    EXPECT_TRUE(group->IsChanged());
    EXPECT_TRUE(group->Attribute(QStringLiteral("Children"))->IsModified());
    EXPECT_EQ(group->UpdateCount(), 1);
    EXPECT_EQ(group->Attribute(QStringLiteral("Children"))->Item(1)->UpdateCount(), 0);

    doc->Store(TConflictAction::Ignore);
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
    EXPECT_EQ(doc->UpdateCount(), 2);
    EXPECT_EQ(lines->Item(1)->UpdateCount(), 1);
    lines->RemoveAt(1);
    doc->Store();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems WHERE Id = 'L2'")), 0);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs_LineItems")), 1);
}

// Neither engine keeps a NUL character or half of a surrogate pair alike:
// such a text is refused on both, in a value or in an Id.
TEST_P(DatabaseTest, TextsTheEnginesCannotKeepAlikeAreRefused)
{
    const std::pair<QString, const char*> texts[] = {
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), "NUL character"},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), "not valid Unicode"},
    };
    for (const auto& [text, why] : texts) {
        const std::function<void(TPersistentObject*)> setters[] = {
            [&](TPersistentObject* c) { c->SetValue(QStringLiteral("Name"), text); },
            [&](TPersistentObject* c) { c->SetValue(QStringLiteral("Remarks"), text); },
            [&](TPersistentObject* c) {
                c->Attribute(QStringLiteral("Address"))->ValueObject()->SetValue(QStringLiteral("Street"), text);
            },
            [&](TPersistentObject* c) { c->SetId(text); },
            [&](TPersistentObject* c) {
                c->Attribute(QStringLiteral("Friend"))->SetValueObject(New(QStringLiteral("TTestContact"), text).Get());
            },
            [&](TPersistentObject* c) { c->Attribute(QStringLiteral("Tags"))->Add(New(QStringLiteral("TTestTag"), text).Get()); },
        };
        for (const auto& set : setters) {
            auto contact = New(QStringLiteral("TTestContact"));
            set(contact.Get());
            try {
                contact->Store();
                ADD_FAILURE() << "stored";
            } catch (const EPersistenceError& e) {
                // An embedded part's text is refused as XML first.
                EXPECT_TRUE(e.Message().contains(QLatin1String(why)) || e.Message().contains(QLatin1String("XML cannot carry")))
                    << e.what();
            }
            EXPECT_EQ(contact->UpdateCount(), 0);
        }
        EXPECT_THROW(fBroker->Execute(QStringLiteral("INSERT INTO Tags (Class, Id, UpdateCount, Name) VALUES (?, ?, ?, ?)"),
                                      {QStringLiteral("TTestTag"), QStringLiteral("X"), 1, text}),
                     EPersistenceError);
        TSelector s;
        s.SetCommand(QStringLiteral("SELECT * FROM TTestTag WHERE Name = :Name"));
        s.SetParam(QStringLiteral("Name"), text);
        EXPECT_THROW(s.Open(), EPersistenceError);
    }
    for (const char* table : {"Contacts", "Contacts_Tags", "Tags"})
        EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;

    // No object has such an Id: asking for one finds none, not the object
    // whose Id the engine made of it.
    for (const char* id : {"a", "a?b"})
        New(QStringLiteral("TTestTag"), QString::fromLatin1(id))->Store();
    auto reader = NewBroker();
    for (const auto& [text, why] : texts)
        EXPECT_FALSE(reader->RetrieveObject(QStringLiteral("TTestTag"), text)) << why;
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
    discount = {};
    doc->Store();

    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), 5);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM DiscountLineItems WHERE Percent = 12.5")), 1);
    QSqlQuery links = fBroker->Execute(QStringLiteral(
        "SELECT ParentClass, ParentID, ChildClass, ChildID, SequenceNo FROM FinDocs_LineItems ORDER BY SequenceNo"));
    QStringList rows;
    while (links.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5").arg(links.value(0).toString(), links.value(1).toString(),
                                                      links.value(2).toString(), links.value(3).toString(),
                                                      links.value(4).toString());
    EXPECT_EQ(rows, (QStringList{"TTestDoc D TTestLine L1 1", "TTestDoc D TTestDiscountLine L2 2", "TTestDoc D TTestLine L3 3"}));
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems_Children WHERE ParentID = 'L2'")), 2);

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
    lines->RemoveAt(0);
    doc->Store();
    EXPECT_EQ(nested->UpdateCount(), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems WHERE Description = 'deep'")), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems WHERE Id = 'L1'")), 0);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT MIN(SequenceNo) FROM FinDocs_LineItems")), 1);

    doc->Dispose();
    for (const char* table : {"FinDocs", "LineItems", "DiscountLineItems", "FinDocs_LineItems", "LineItems_Children"})
        EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts")), 1); // references are not followed
}

TEST_P(DatabaseTest, SelectorBindsEveryValue)
{
    const struct
    {
        const char* Class;
        const char* Name;
        int Age;
    } people[] = {{"TTestContact", "O'Brien", 30}, {"TTestContact", "x' OR '1'='1", 31},
                  {"TTestContact", "Smith", 40},   {"TTestCustomer", "Smith", 50}};
    for (const auto& p : people) {
        auto c = New(QString::fromLatin1(p.Class));
        c->SetValue(QStringLiteral("Name"), QString::fromLatin1(p.Name));
        c->SetValue(QStringLiteral("Age"), p.Age);
        c->Store();
    }

    TSelector s;
    s.SetCommand(QStringLiteral("SELECT * FROM TTestContact WHERE Name = :Name"));
    for (const char* name : {"O'Brien", "x' OR '1'='1"}) {
        s.SetParam(QStringLiteral("Name"), QString::fromLatin1(name));
        EXPECT_EQ(Ids(s.Open()), QStringList{QString::fromLatin1(name)});
        EXPECT_FALSE(s.Sql().contains(QLatin1String(name)));
    }
    s.SetParam(QStringLiteral("Name"), QStringLiteral("'; DROP TABLE Contacts; --"));
    EXPECT_TRUE(s.Open().empty());
    EXPECT_TRUE(fBroker->HasTable(QStringLiteral("Contacts")));

    const struct
    {
        const char* Command;
        QStringList Expected;
    } queries[] = {
        {"select * from TTestContact where UPPER(Name) = UPPER(:Name)", {"Smith"}},
        {"SELECT * FROM ANY TTestContact WHERE Name = 'Smith' ORDER BY Age DESC", {"Smith", "Smith"}},
        {"SELECT * FROM TTestContact WHERE Name = 'O''Brien' AND Age = 30", {"O'Brien"}},
        {"SELECT * FROM TTestContact WHERE Name = \"O'Brien\"", {"O'Brien"}},
        {"SELECT * FROM TTestContact ORDER BY Age", {"O'Brien", "x' OR '1'='1", "Smith"}},
        {"SELECT * FROM TTestCustomer", {"Smith"}},
    };
    for (const auto& q : queries) {
        TSelector query;
        query.SetCommand(QString::fromLatin1(q.Command));
        query.SetParam(QStringLiteral("Name"), QStringLiteral("sMITH"));
        const auto found = query.Open();
        EXPECT_EQ(Ids(found), q.Expected) << q.Command;
        if (QString::fromLatin1(q.Command).contains(QLatin1String("DESC"))) {
            ASSERT_EQ(found.size(), 2u);
            EXPECT_EQ(found[0]->ClassName(), QStringLiteral("TTestCustomer"));
        }
    }

    // References compare by Id; a found object is the live instance.
    auto customer = TSelector(fBroker.get());
    customer.SetCommand(QStringLiteral("SELECT * FROM TTestCustomer"));
    auto smith = customer.Open().front();
    auto doc = New(QStringLiteral("TTestDoc"));
    doc->Attribute(QStringLiteral("Customer"))->SetValueObject(smith.Get());
    doc->Store();
    TSelector byCustomer;
    byCustomer.SetCommand(QStringLiteral("SELECT * FROM TTestDoc WHERE Customer = :c"));
    byCustomer.SetParam(QStringLiteral("c"), smith->Id());
    const auto docs = byCustomer.Open();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].Get(), doc.Get());

    for (const char* bad : {"SELECT * FROM TTestContact WHERE Nope = 1", "SELECT * FROM TTestContact WHERE Name = :Missing",
                            "SELECT Name FROM TTestContact", "SELECT * FROM TNoSuchClass", "SELECT * FROM TTestAddress",
                            "SELECT * FROM TTestContact WHERE Name = 'open", "SELECT * FROM TTestContact; DELETE"}) {
        TSelector query;
        query.SetCommand(QString::fromLatin1(bad));
        EXPECT_THROW(query.Open(), EPersistenceError) << bad;
    }
}

// Hostile nesting ends in a short, clear error, not in a stack overflow.
TEST_P(DatabaseTest, DeeplyNestedSelectorIsAClearError)
{
    const QString where = QStringLiteral("SELECT * FROM TTestContact WHERE ");
    const struct
    {
        QString Command;
        const char* Message;
    } cases[] = {
        {where + QStringLiteral("UPPER(").repeated(50000) + QStringLiteral("Name") + QStringLiteral(")").repeated(50000)
             + QStringLiteral(" = 'x'"),
         "nested more than 32 levels"},
        {where + QStringLiteral("(").repeated(50000) + QStringLiteral("Name = 'x'") + QStringLiteral(")").repeated(50000),
         "a value or an attribute expected"},
    };
    for (const auto& c : cases) {
        TSelector s;
        s.SetCommand(c.Command);
        try {
            s.Open();
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.what();
            EXPECT_LT(e.Message().size(), 500);
        }
    }
    TSelector shallow;
    shallow.SetCommand(where + QStringLiteral("UPPER(UPPER(Name)) = 'X'"));
    EXPECT_TRUE(shallow.Open().empty());
}

// Names that are SQL words are quoted wherever the layer writes them.
TEST_P(DatabaseTest, ReservedWordsServeAsTableAndColumnNames)
{
    auto member = New(QStringLiteral("TTestContact"));
    member->Store();
    auto group = New(QStringLiteral("TTestGroup"));
    group->SetValue(QStringLiteral("Select"), QStringLiteral("from"));
    group->Attribute(QStringLiteral("Members"))->Add(member.Get());
    group->Store();
    const QString id = group->Id();
    group = {};
    group = TPersistentObject::Retrieve(QStringLiteral("TTestGroup"), id);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Value(QStringLiteral("Select")).toString(), QStringLiteral("from"));
    EXPECT_EQ(group->Attribute(QStringLiteral("Members"))->Item(0), member.Get());

    TSelector s;
    s.SetCommand(QStringLiteral("SELECT * FROM TTestGroup WHERE Select = :s ORDER BY Select"));
    s.SetParam(QStringLiteral("s"), QStringLiteral("from"));
    EXPECT_EQ(s.Open().size(), 1u);
    const QString table = fBroker->Identifier(QStringLiteral("Group"));
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM %1_Members").arg(QStringLiteral("Group"))), 1);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, fBroker->Identifier(QStringLiteral("Select"))),
                        {QStringLiteral("from")}), 1);
    group->Dispose();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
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
    gLog.clear();
    doc->Store();
    // Every part is asked before anything is written; the AfterStore hooks
    // follow in the order the objects were stored, the owner last.
    const QStringList stores = gLog.filter(QStringLiteral("Store"));
    ASSERT_EQ(stores.size(), 2 * (kLines + 12 + 1));
    EXPECT_EQ(stores.first(), QStringLiteral("D.BeforeStore"));
    EXPECT_EQ(stores[kLines + 12], QStringLiteral("L299.BeforeStore"));
    EXPECT_EQ(stores[kLines + 13], QStringLiteral("L0c0.AfterStore"));
    EXPECT_EQ(stores.last(), QStringLiteral("D.AfterStore"));

    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems")), kLines + 12);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM DiscountLineItems")), 43);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs_LineItems WHERE ParentID = 'D'")), kLines);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs_LineItems l JOIN LineItems i ON i.Id = l.ChildID "
                                       "WHERE l.SequenceNo = i.%1 + 1")
                            .arg(fBroker->Identifier(QStringLiteral("Order")))),
              kLines);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM LineItems_Children")), 12);

    auto check = [&](TPersistentObject* aDoc, int aCount) {
        TAttribute* read = aDoc->Attribute(QStringLiteral("LineItems"));
        ASSERT_EQ(read->Count(), aCount);
        for (int i = 0; i < aCount; ++i) {
            TPersistentObject* line = read->Item(i);
            ASSERT_EQ(line->Value(QStringLiteral("Order")).toInt(), i);
            EXPECT_EQ(line->Value(QStringLiteral("Description")).toString(), QStringLiteral("line %1 'quoted' ?").arg(i));
            EXPECT_EQ(line->ClassName(), QLatin1String(isDiscount(i) ? "TTestDiscountLine" : "TTestLine")) << i;
            if (isDiscount(i)) {
                EXPECT_EQ(line->Value(QStringLiteral("Percent")).toDouble(), i / 10.0) << i;
            }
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
    auto wide = TPersistentModel::Live()->Clone();
    TClassMetadata* owner = wide->AddClass(QStringLiteral("TTestSheet"), QString(), TClassStorage::Stored,
                                           QStringLiteral("Sheets"));
    TAttributeMetadata* cells = owner->AddAttribute(QStringLiteral("Cells"), TAttributeKind::Parts);
    cells->SetTargetClassName(QStringLiteral("TTestWide"));
    cells->SetStorage(TPartStorage::External);
    TClassMetadata* row = wide->AddClass(QStringLiteral("TTestWide"), QString(), TClassStorage::Stored,
                                         QStringLiteral("WideRows"));
    constexpr int kColumns = 300;
    for (int c = 0; c < kColumns; ++c)
        row->AddAttribute(QStringLiteral("C%1").arg(c), TAttributeKind::Integer);
    auto broker = NewBroker(wide.get());
    ASSERT_EQ(TDatabaseBuilder(broker.get()).Build(), 0);

    constexpr int kRows = 260;
    auto sheet = TPersistentObject::Create(QStringLiteral("TTestSheet"), wide.get());
    sheet->SetBroker(broker.get());
    for (int r = 0; r < kRows; ++r) {
        auto values = TPersistentObject::Create(QStringLiteral("TTestWide"), wide.get());
        for (int c = 0; c < kColumns; c += 37)
            values->SetValue(QStringLiteral("C%1").arg(c), r * 1000 + c);
        sheet->Attribute(QStringLiteral("Cells"))->Add(values.Get());
    }
    sheet->Store();
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM WideRows")), kRows);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT C296 FROM WideRows WHERE C0 = 259000")), 259296);
}

// No stored amount reads back different from what was stored: PostgreSQL
// keeps every amount of the range; SQLite keeps those below 2^39 (a double
// holds them to the ten-thousandth) and refuses a larger one at store,
// before anything is written. Read back as an object, by a selector and by
// plain SQL, and summed exactly.
TEST_P(DatabaseTest, AmountsReadBackExactlyOrAreRefusedAtStore)
{
    const struct
    {
        const char* Amount;
        bool SqliteKeeps;
    } cases[] = {
        {"0.0000", true},
        {"0.0001", true},
        {"-0.0001", true},
        {"99999999999.9999", true},
        {"-99999999999.9999", true},
        {"274877906943.9999", true}, // 2^38 neighbourhood
        {"274877906944.0001", true},
        {"549755813887.9999", true}, // the largest SQLite keeps
        {"-549755813887.9999", true},
        {"549755813888.0000", false}, // 2^39
        {"-549755813888.0000", false},
        {"999999999999.9999", false},
        {"12345678901234.5678", false},
        {"-922337203685477.5807", false}, // the smallest amount, then the largest
        {"922337203685477.5807", false},
    };
    Currency total;
    QStringList stored;
    for (const auto& c : cases) {
        const QString amount = QString::fromLatin1(c.Amount);
        SCOPED_TRACE(c.Amount);
        auto doc = New(QStringLiteral("TTestDoc"));
        doc->Attribute(QStringLiteral("Total"))->SetAsCurrency(Currency::Parse(amount));
        if (!IsPostgres() && !c.SqliteKeeps) {
            try {
                doc->Store();
                ADD_FAILURE() << "stored";
            } catch (const EPersistenceError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Cannot store the TTestDoc %1: the amount %2 of Total is beyond the "
                                                      "largest amount this database keeps exactly, 549755813887.9999")
                                           .arg(doc->Id(), amount));
            }
            EXPECT_EQ(doc->UpdateCount(), 0);
            EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM FinDocs WHERE Id = ?"), {doc->Id()}), 0);
            EXPECT_THROW(fBroker->BindCurrency(Currency::Parse(amount).Raw()), EPersistenceError);
            continue;
        }
        doc->Store();
        stored << doc->Id();
        total += Currency::Parse(amount);
        auto reader = NewBroker();
        auto read = reader->RetrieveObject(QStringLiteral("TTestDoc"), doc->Id());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Attribute(QStringLiteral("Total"))->AsCurrency().ToString(), amount);
        TSelector s(reader.get());
        s.SetCommand(QStringLiteral("SELECT * FROM TTestDoc WHERE Total = :Total"));
        s.SetParam(QStringLiteral("Total"), QVariant::fromValue(Currency::Parse(amount)));
        const auto found = s.Open();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->Id(), doc->Id());
        QSqlQuery q = reader->Execute(QStringLiteral("SELECT Total FROM FinDocs WHERE Id = ?"), {doc->Id()});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(TBroker::ReadMoney(q.value(0)).ToString(), amount);
    }
    // The exact sum, over no rows too.
    QSqlQuery sum = fBroker->Execute(
        QStringLiteral("SELECT %1 FROM FinDocs WHERE Total IS NOT NULL").arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(sum.next());
    EXPECT_EQ(TBroker::ReadMoneySum(sum.value(0)).ToString(), total.ToString());
    QSqlQuery none = fBroker->Execute(
        QStringLiteral("SELECT %1 FROM FinDocs WHERE Id = 'none'").arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(none.next());
    EXPECT_TRUE(TBroker::ReadMoneySum(none.value(0)).IsZero());
}

// A plain SUM adds binary doubles on SQLite; the sum of the dialect adds
// ten-thousandths. 10,000 times 1,234,567.8901 is 12,345,678,901.
TEST_P(DatabaseTest, SumsOfMoneyAreExact)
{
    auto doc = New(QStringLiteral("TTestDoc"), QStringLiteral("D"));
    doc->Attribute(QStringLiteral("Total"))->SetAsCurrency(Currency::Parse(QStringLiteral("1234567.8901")));
    doc->Store();
    fBroker->Execute(QStringLiteral("INSERT INTO FinDocs (Class, Id, UpdateCount, Total) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                                    "SELECT f.Class, f.Id || CAST(n.i AS VARCHAR(10)), f.UpdateCount, f.Total "
                                    "FROM FinDocs f, n WHERE f.Id = 'D'"));
    QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT COUNT(*), %1 FROM FinDocs").arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10000);
    EXPECT_EQ(TBroker::ReadMoneySum(q.value(1)).ToString(), QStringLiteral("12345678901.0000"));
    // A negative term and a group each.
    fBroker->Execute(QStringLiteral("UPDATE FinDocs SET Total = ? WHERE Id = 'D'"),
                     {fBroker->BindCurrency(Currency::Parse(QStringLiteral("-549755813887.9999")).Raw())});
    QSqlQuery grouped = fBroker->Execute(QStringLiteral("SELECT Id = 'D', %1 FROM FinDocs GROUP BY Id = 'D' ORDER BY 1")
                                             .arg(fBroker->MoneySum(QStringLiteral("Total"))));
    ASSERT_TRUE(grouped.next());
    EXPECT_EQ(TBroker::ReadMoneySum(grouped.value(1)).ToString(), QStringLiteral("12344444333.1099"));
    ASSERT_TRUE(grouped.next());
    EXPECT_EQ(TBroker::ReadMoneySum(grouped.value(1)).ToString(), QStringLiteral("-549755813887.9999"));
}

// Every amount SQLite keeps comes back, read and summed, exactly: every
// fraction at the top of the range and below 2^38 and 2^37, both signs.
TEST_P(DatabaseTest, EveryFractionBelowTheLimitRoundTripsOnSqlite)
{
    if (IsPostgres())
        GTEST_SKIP() << "NUMERIC keeps every digit";
    fBroker->Execute(QStringLiteral("CREATE TABLE Amounts (Id INTEGER, Amount NUMERIC(19,4))"));
    std::vector<qint64> raws;
    for (const qint64 whole : {(qint64(1) << 39) - 1, (qint64(1) << 38) - 1, qint64(1) << 38, (qint64(1) << 37) - 1})
        for (qint64 fraction = 0; fraction < 10000; ++fraction)
            for (const qint64 sign : {1, -1})
                raws.push_back(sign * (whole * 10000 + fraction));
    fBroker->BeginTransaction();
    {
        auto insert = fBroker->Prepare(QStringLiteral("INSERT INTO Amounts (Id, Amount) VALUES (?, ?)"));
        for (size_t i = 0; i < raws.size(); ++i) {
            insert->Bind(0, qint64(i));
            insert->Bind(1, fBroker->BindCurrency(raws[i]));
            ASSERT_TRUE(insert->Execute()) << insert->ErrorText().toStdString();
        }
    }
    fBroker->CommitTransaction();
    auto read = fBroker->Prepare(QStringLiteral("SELECT Id, Amount, %1 FROM Amounts GROUP BY Id ORDER BY Id")
                                     .arg(fBroker->MoneySum(QStringLiteral("Amount"))));
    ASSERT_TRUE(read->Execute());
    size_t rows = 0;
    QStringList wrong;
    while (read->Next()) {
        const qint64 expected = raws[size_t(read->Value(0).toLongLong())];
        ++rows;
        if (TBroker::ReadMoney(read->Value(1)).Raw() != expected || TBroker::ReadMoneySum(read->Value(2)).Raw() != expected)
            wrong << QStringLiteral("%1 read as %2, summed as %3")
                         .arg(Currency::FromRaw(expected).ToString(), read->Value(1).toString(), read->Value(2).toString());
    }
    EXPECT_EQ(rows, raws.size());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, first: " << wrong.mid(0, 5).join("; ").toStdString();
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

    std::promise<void> readIt, goOn;
    std::future<void> read = readIt.get_future(), go = goOn.get_future();
    qint32 theirCount = 0;
    QString theirError;
    std::atomic<bool> finished = false;
    std::thread station([&] {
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
            theirError = e.Message();
        }
        if (!told)
            readIt.set_value();
        finished = true;
    });
    read.wait();
    fBroker->BeginTransaction();
    fBroker->Execute(QStringLiteral("UPDATE Tags SET UpdateCount = 2, Name = 'mine' WHERE Id = 'T'"));
    // A copy read between the two stores, while the other station still
    // waits to write.
    auto mine = fBroker->RetrieveObject(QStringLiteral("TTestTag"), QStringLiteral("T"));
    goOn.set_value();
    // Commit once the other station waits for the row.
    while (!finished && CountRows(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                 "AND wait_event_type = 'Lock'")) == 0)
        QThread::yieldCurrentThread();
    fBroker->CommitTransaction();
    station.join();
    ASSERT_TRUE(theirError.isEmpty()) << theirError.toStdString();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->UpdateCount(), 2);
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
    mine->Store(TConflictAction::Ignore);
    doc->Store(TConflictAction::Ignore);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts_Tags")), 2);
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Logos")), 1);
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
    auto* db = *static_cast<sqlite3* const*>(fBroker->Database().driver()->handle().constData());
    int steps = 0;
    const auto stop = qScopeGuard([db] { sqlite3_progress_handler(db, 0, nullptr, nullptr); });
    bool read = false;
    int failures = 0;
    for (int budget = 1; !read && budget < 200000; budget += 7) {
        steps = budget;
        sqlite3_progress_handler(db, 1, [](void* aSteps) { return --*static_cast<int*>(aSteps) == 0 ? 1 : 0; }, &steps);
        try {
            auto doc = TPersistentObject::Retrieve(QStringLiteral("TTestDoc"), QStringLiteral("D"));
            ASSERT_TRUE(doc) << "after " << budget << " steps";
            ASSERT_EQ(doc->Attribute(QStringLiteral("LineItems"))->Count(), kLines) << "after " << budget << " steps";
            read = true;
        } catch (const EPersistenceError&) {
            ++failures;
        }
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        ASSERT_EQ(fBroker->LiveObjectCount(), 0);
    }
    EXPECT_TRUE(read);
    EXPECT_GT(failures, 0);
}

// A floating value reads back as it was stored on both engines; one that
// SQLite cannot keep (not a number) is refused on both.
TEST_P(DatabaseTest, FloatingValuesReadBackAlikeOnBothEngines)
{
    const double kept[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 0.1 + 0.2};
    for (double value : kept) {
        auto contact = New(QStringLiteral("TTestContact"));
        contact->SetValue(QStringLiteral("Rating"), value);
        contact->Store();
        auto reader = NewBroker();
        auto read = reader->RetrieveObject(QStringLiteral("TTestContact"), contact->Id());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Value(QStringLiteral("Rating")).toDouble(), value);
    }
    auto contact = New(QStringLiteral("TTestContact"));
    contact->SetValue(QStringLiteral("Rating"), std::numeric_limits<double>::quiet_NaN());
    try {
        contact->Store();
        ADD_FAILURE() << "stored";
    } catch (const EPersistenceError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Rating"))) << e.what();
    }
    EXPECT_EQ(contact->UpdateCount(), 0);
}

// A text longer than its attribute's size is refused on both engines with
// the attribute named (SQLite would keep it whole, PostgreSQL refuse it);
// the size counts characters, not halves of surrogate pairs.
TEST_P(DatabaseTest, TextLongerThanItsSizeIsRefusedOnBothEngines)
{
    const QString fits = QString(49, QLatin1Char('\'')) + QStringLiteral("\U0001F600");
    auto contact = New(QStringLiteral("TTestContact"));
    contact->SetValue(QStringLiteral("Name"), fits);
    contact->Store();
    auto reader = NewBroker();
    EXPECT_EQ(reader->RetrieveObject(QStringLiteral("TTestContact"), contact->Id())->Value(QStringLiteral("Name")).toString(),
              fits);

    for (const QString& tooLong : {fits + QLatin1Char('x'), QString(10000, QLatin1Char('x'))}) {
        contact->SetValue(QStringLiteral("Name"), tooLong);
        try {
            contact->Store();
            ADD_FAILURE() << "stored";
        } catch (const EPersistenceError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("Name")) && e.Message().contains(QLatin1String("50"))) << e.what();
        }
        EXPECT_EQ(contact->UpdateCount(), 1);
        EXPECT_TRUE(contact->IsChanged());
    }
    EXPECT_EQ(CountRows(QStringLiteral("SELECT COUNT(*) FROM Contacts WHERE UpdateCount = 1")), 1);
}

// A page of a user's list is sorted from a few thousand rows: parallel
// workers would cost more to start than the sort, so every connection,
// the first and those of other threads, starts them only for far heavier
// statements.
TEST_P(DatabaseTest, ServerConnectionsLeaveParallelPlansToHeavyStatements)
{
    if (!IsPostgres())
        GTEST_SKIP() << "the server's planner";
    auto other = NewBroker();
    for (TBroker* broker : {fBroker.get(), other.get()}) {
        QSqlQuery q = broker->Execute(QStringLiteral("SHOW parallel_setup_cost"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("10000"));
    }
}

INSTANTIATE_BOTH_ENGINES(DatabaseTest);
