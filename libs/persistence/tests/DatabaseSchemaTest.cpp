// The database the builder makes from the model: tables, columns, indexes
// and what a newer model adds; names that are reserved words; the server
// connection's settings.

#include "PersistenceTestSupport.h"
#include "QuillaryWait.h"

#include "ClassMetadata.h"
#include "DatabaseBuilder.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "Selector.h"
#include "kvCurrency.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <thread>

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
        // Go on once the other connection waits for the lock or has
        // finished; where the wait cannot be seen, at once (either order
        // must succeed).
        auto waiting = [&] {
            return CountRows(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                            "AND wait_event_type = 'Lock'"))
                > 0;
        };
        const QDeadlineTimer deadline(QuillaryTest::EventCeilingMS);
        while (IsPostgres() && !finished && !waiting() && !deadline.hasExpired())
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
