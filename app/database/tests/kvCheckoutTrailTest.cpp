// The check-out trail: what a checked-out copy records of its own changes,
// one net row per object, on both engines.
#include "DatabaseTestSupport.h"
#include "kvCheckout.h"
#include "kvEvents.h"
#include "kvMergeFile.h"
#include "qlboCheckoutTrail.h"
#include "qlboCustomer.h"
#include "qlboMeasure.h"
#include "qlboNote.h"
#include "qlboUser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The loaded system-settings record as the trail sees it: only CheckedOut
// counts.
class TCheckedOutSettings : public TkvInterfacedObject<IkvSystemSettings>
{
public:
    // Public so that Load can set it. The getter reads it at each call.
    bool CheckedOut = true;
    QString GetID() override { return QStringLiteral("qSystem - System Settings Object"); }
    void SetID(const QString&) override {}
    void StoreMe() override {}
    QString InstantClassName() override { return QStringLiteral("TQLboSystemSettings"); }
    bool GetCheckedOut() override { return CheckedOut; }
    qint32 GetDefaultUnits() override { return 0; }
    QString GetDefSalesTaxID() override { return {}; }
    double GetProfitLaborPercentage() override { return 20; }
    void SetProfitLaborPercentage(double) override {}
};

// The tests switch the trail on or off by calling Load, change customers through the ordinary
// store and dispose calls, and then read the AuditTrail table. Objects stored before Load(true)
// stand for what the shop had at check-out, and later ones for what the copy did.
class CheckoutTrailTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(DB()->Connect(Path(), true));
        }
    }
    void TearDown() override
    {
        // The settings source is global. It is reset before the base teardown so that no later
        // test finds itself in a checked-out copy.
        qlSetSystemSettingsSource(nullptr);
        DatabaseTest::TearDown();
    }
    // A settings record is loaded from now on, checked out or not.
    TCheckedOutSettings* Load(bool aCheckedOut)
    {
        fSettings = TkvIntfPtr<TCheckedOutSettings>(new TCheckedOutSettings);
        fSettings->CheckedOut = aCheckedOut;
        // The lambda captures its own counted pointer, so the settings object lives as long as the
        // source does, even once fSettings points elsewhere.
        qlSetSystemSettingsSource([s = fSettings] { return TkvIntfPtr<IkvSystemSettings>(s.Get()); });
        return fSettings.Get();
    }
    TObjectRef<TQLboCustomer> StoredCustomer(const QString& aName)
    {
        auto o = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(o.Get()));
        customer->SetCompanyName(aName);
        customer->StoreMe();
        return customer;
    }
    // Operation per object Id.
    QMap<QString, qint32> Trail()
    {
        // Keyed by object Id, so a second row for one object would replace the first in this map.
        // RowCount counts the table's rows themselves.
        QMap<QString, qint32> rows;
        for (const auto& row : TQLboCheckOutTrail::AllRows())
            rows.insert(row->AuditObjectID(), row->AuditOperation());
        return rows;
    }
    qint32 RowCount() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditTrail")).toInt(); }

    TkvIntfPtr<TCheckedOutSettings> fSettings;
};

TEST_P(CheckoutTrailTest, TheShopsOwnDatabaseRecordsNothing)
{
    // Stored while no settings source is set, the state before login. Both that state and a loaded
    // record that is not checked out must leave the trail empty.
    StoredCustomer(QStringLiteral("Before login"));
    Load(false);
    auto customer = StoredCustomer(QStringLiteral("Acme"));
    customer->SetCompanyName(QStringLiteral("Acme Signs"));
    customer->StoreMe();
    customer->Dispose();
    EXPECT_EQ(RowCount(), 0);
}

TEST_P(CheckoutTrailTest, OneNetRowPerObject)
{
    // These objects exist before the check-out, and the number of stores matters: one store gives
    // an update count of 1, and the second store of doomed makes it 2. The base counts are
    // compared with these numbers below.
    auto before = StoredCustomer(QStringLiteral("Existing"));
    auto doomed = StoredCustomer(QStringLiteral("Existing, deleted"));
    doomed->StoreMe();
    auto changedThenDeleted = StoredCustomer(QStringLiteral("Existing, changed, deleted"));
    // The note needs a user. Storing the user before the trail is on keeps it out of the expected
    // rows.
    auto user = TPersistentObject::Create(QStringLiteral("TQLboUser"));
    user->SetValue(QStringLiteral("Name"), QStringLiteral("Dana"));
    user->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Dana"));
    user->Store();
    // From here on changes are recorded.
    Load(true);

    // An Add followed by two changes stays an Add, as the shop has never seen the object.
    auto added = StoredCustomer(QStringLiteral("Added"));
    added->SetCompanyName(QStringLiteral("Added, changed"));
    added->StoreMe();
    added->SetCompanyName(QStringLiteral("Added, changed twice"));
    added->StoreMe();

    // Added and deleted within the copy, the object means nothing to the shop, so its row must
    // vanish and its Id is absent from the expected map.
    auto fleeting = StoredCustomer(QStringLiteral("Added and deleted"));
    fleeting->Dispose();

    before->SetCompanyName(QStringLiteral("Existing, changed"));
    before->StoreMe();
    doomed->Dispose();
    // A change followed by a deletion nets to a Delete.
    changedThenDeleted->SetCompanyName(QStringLiteral("Changed"));
    changedThenDeleted->StoreMe();
    changedThenDeleted->Dispose();

    // A part (the note) records nothing by itself: its owner's store does.
    auto noted = StoredCustomer(QStringLiteral("With a note"));
    auto o = TPersistentObject::Create(QStringLiteral("TQLboNote"));
    TObjectRef<TQLboNote> note(dynamic_cast<TQLboNote*>(o.Get()));
    note->SetNote(QStringLiteral("Call first."));
    note->SetUser(dynamic_cast<TQLboUser*>(user.Get()));
    // The owner is stored a second time here, now with its note. Its row remains an Add, and
    // neither note nor user appears in the trail.
    noted->AddNote(note.Get());
    noted->StoreMe();

    const QMap<QString, qint32> expected = {
        {added->Id(), atAdd},           {before->Id(), atModify}, {doomed->Id(), atDelete},
        {changedThenDeleted->Id(), atDelete}, {noted->Id(), atAdd},
    };
    EXPECT_EQ(Trail(), expected);
    // Each object's update count at check-out, whatever the copy did to it
    // before; not known for objects the copy added.
    QMap<QString, qint32> bases;
    for (const auto& row : TQLboCheckOutTrail::AllRows())
        bases.insert(row->AuditObjectID(), row->BaseUpdateCount());
    // The base is the count before the copy's first change. changedThenDeleted was stored once
    // more in the copy, yet its base remains 1, while the two added objects have 0.
    const QMap<QString, qint32> expectedBases = {
        {added->Id(), 0}, {before->Id(), 1}, {doomed->Id(), 2}, {changedThenDeleted->Id(), 1}, {noted->Id(), 0},
    };
    EXPECT_EQ(bases, expectedBases);
    for (const auto& row : TQLboCheckOutTrail::AllRows()) {
        EXPECT_EQ(row->AuditObjectClass(), QStringLiteral("TQLboCustomer"));
        EXPECT_TRUE(row->Timestamp().isValid());
    }
    EXPECT_EQ(TQLboCheckOutTrail::Find(QStringLiteral("TQLboCustomer"), added->Id())->HumanizedAuditOperation(),
              QStringLiteral("Add"));
    // The audited object can be fetched while it exists. For a deleted one the row remains but the
    // object comes back empty.
    ASSERT_TRUE(TQLboCheckOutTrail::Find(QStringLiteral("TQLboCustomer"), added->Id())->AuditObject());
    EXPECT_FALSE(TQLboCheckOutTrail::Find(QStringLiteral("TQLboCustomer"), doomed->Id())->AuditObject());

    TQLboCheckOutTrail::Clear();
    EXPECT_EQ(RowCount(), 0);
    // After the trail was cleared a new trail starts.
    added->SetCompanyName(QStringLiteral("Again"));
    // The same customer that was an Add before the clearing is now a Modify, because with its old
    // row gone it counts as an object that already existed.
    added->StoreMe();
    EXPECT_EQ(Trail(), (QMap<QString, qint32>{{added->Id(), atModify}}));
}

TEST_P(CheckoutTrailTest, SessionsAndSettingsRecordNothing)
{
    Load(true);
    // Each object is stored twice to cover both a first store and a later change, with the trail
    // switched on.
    for (const char* className : {"TQLboUserSession", "TQLboSystemSettings"}) {
        auto o = TPersistentObject::Create(QString::fromLatin1(className));
        o->Store();
        o->Store();
    }
    EXPECT_EQ(RowCount(), 0);
}

TEST_P(CheckoutTrailTest, RowsComeInTheOrderTheyWereMade)
{
    Load(true);
    for (int i = 0; i < 12; ++i)
        StoredCustomer(QStringLiteral("Customer %1").arg(i));
    const auto rows = TQLboCheckOutTrail::AllRows();
    ASSERT_EQ(rows.size(), 12);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const auto& a = rows[i - 1];
        const auto& b = rows[i];
        // Rows made in quick succession can share a timestamp, so the Id decides between them. The
        // comparison is strict, which also rules out the same row appearing twice.
        EXPECT_TRUE(a->Timestamp() < b->Timestamp() || (a->Timestamp() == b->Timestamp() && a->Id() < b->Id()))
            << i;
    }
}

TEST_P(CheckoutTrailTest, ImpossibleChangesLeaveTheRowAsItWas)
{
    Load(true);
    // A row says Modify, and then an object of that Id is stored for the
    // first time: the row stays, the store stands.
    const QString id = TPersistentObject::GenerateId();
    // The row is written by hand, because ordinary changes would not produce a Modify for an
    // object that has yet to be stored.
    auto row = TQLboCheckOutTrail::New(QStringLiteral("TQLboCustomer"), id);
    row->SetAuditOperation(atModify);
    row->Store();
    auto o = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(o.Get()));
    customer->SetId(id);
    customer->SetCompanyName(QStringLiteral("Twice new"));
    customer->StoreMe(); // the bus swallows the trail's error
    EXPECT_EQ(Trail(), (QMap<QString, qint32>{{id, atModify}}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Id = ?"), {id}).toInt(), 1);
    // Calling the observer directly goes round the bus, so the error that the bus swallowed above
    // reaches the test.
    EXPECT_THROW(kvgCheckoutObserver->InternalObserveEvent(TkvEvent(kvecObjectStored, customer.Get())),
                 EkvCheckoutTrailError);

    // A row marked for deletion takes no further change.
    customer->Dispose();
    // Disposing is allowed after a Modify and turns the row into a Delete. Only the change after
    // that is refused.
    EXPECT_EQ(Trail(), (QMap<QString, qint32>{{id, atDelete}}));
    // The same deletion is reported a second time, straight to the observer. It must throw and
    // leave the Delete row in place.
    EXPECT_THROW(kvgCheckoutObserver->InternalObserveEvent(TkvEvent(kvecObjectDisposed, customer.Get())),
                 EkvCheckoutTrailError);
    EXPECT_EQ(Trail(), (QMap<QString, qint32>{{id, atDelete}}));
}

INSTANTIATE_BOTH_ENGINES(CheckoutTrailTest);

} // namespace
