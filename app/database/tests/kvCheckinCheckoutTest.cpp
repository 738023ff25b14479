// Working away from the shop, on both engines: check-out of the shop's
// database, changes in the checked-out copy, the merge file, and check-in at
// the shop, with what happens when both ends changed the same object.
#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "NewObject.h"
#include "PersistentXML.h"
#include "QuillaryTest.h"
#include "kvCheckinCheckoutDlgController.h"
#include "kvRegistry.h"
#include "kvSecretStore.h"
#include "qlboCheckoutTrail.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboErrors.h"
#include "qlboLineItem.h"
#include "qlboMeasure.h"
#include "qlboSystemSettings.h"
#include "qldbBackupRestoreController.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The loaded system-settings record as the trail sees it: whatever the
// database it stands for says.
class TStoredSettings : public TkvInterfacedObject<IkvSystemSettings>
{
public:
    // The broker is borrowed, not owned. The fixture's TearDown drops the settings source that
    // makes these objects before it disconnects the database behind the broker.
    explicit TStoredSettings(TBroker* aBroker) : fBroker(aBroker) {}
    QString GetID() override { return kvSystemSettingsObjectID; }
    void SetID(const QString&) override {}
    void StoreMe() override {}
    QString InstantClassName() override { return QStringLiteral("TQLboSystemSettings"); }
    // The question goes to the database on each call instead of being answered from a stored flag,
    // so the reply follows whatever was restored into it. The other getters return fixed values.
    bool GetCheckedOut() override { return TkvCheckinCheckoutDlgController::IsCheckedOutCopy(fBroker); }
    qint32 GetDefaultUnits() override { return 0; }
    QString GetDefSalesTaxID() override { return {}; }
    double GetProfitLaborPercentage() override { return 20; }
    void SetProfitLaborPercentage(double) override {}

private:
    TBroker* fBroker;
};

// The fixture holds two databases: the shop's, which is DB() of the base class, and the copy's in
// fRoad. The default broker and the source of the system settings are shared by the whole process,
// so they have to be switched whenever a test moves from one end to the other. The usual order is
// CheckOut, GoOnTheRoad, edits through the road's broker, MergeFile, BackAtTheShop, and then Merge
// into fShop.
class CheckinCheckoutTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp just returns to here, so it has to be
        // checked before DB() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        fFolder = QuillaryTest::NewTempFolder();
        ASSERT_TRUE(DB()->Connect(Path(), true));
        fShop = DB()->Broker();
        auto settings = TPersistentObject::Create(QStringLiteral("TQLboSystemSettings"));
        // The record is stored under the fixed id by which TStoredSettings and the tests look for
        // it.
        settings->SetId(kvSystemSettingsObjectID);
        settings->SetBroker(fShop);
        settings->Store();
    }
    void TearDown() override
    {
        // The source goes first because its callback holds the road's broker, which is about to
        // lose its connection.
        qlSetSystemSettingsSource(nullptr);
        // DB is still null when the scratch database could not be created. In that case
        // GoOnTheRoad returned before it switched the default broker, so there is nothing to undo.
        if (fRoad && fRoad->DB) {
            fRoad->DB->Disconnect(false);
            TBroker::SetDefault(fShop);
        }
        DatabaseTest::TearDown();
    }

    QString File(const QString& aName) const { return QDir(fFolder).filePath(aName); }

    // With a null broker the object is left without one, which is how Line() makes its items.
    template <class T>
    static TObjectRef<T> New(const char* aClass, TBroker* aBroker)
    {
        auto o = NewObject<T>(aClass);
        if (aBroker)
            o->SetBroker(aBroker);
        return o;
    }
    TObjectRef<TQLboCustomer> Customer(const QString& aName, TBroker* aBroker)
    {
        auto customer = New<TQLboCustomer>("TQLboCustomer", aBroker);
        customer->SetCompanyName(aName);
        customer->Store();
        return customer;
    }
    // ListID is set along with the name, so the entry is stored as a member of the "Terms" list.
    TObjectRef<TPersistentObject> Terms(const QString& aName, TBroker* aBroker)
    {
        auto terms = New<TPersistentObject>("TQLboTerms", aBroker);
        terms->SetValue(QStringLiteral("UniqueListName"), aName);
        terms->SetValue(QStringLiteral("ListID"), QStringLiteral("Terms"));
        terms->Store();
        return terms;
    }
    // The line has no broker and is not stored here. Estimate() adds it to a document and stores
    // that.
    static TObjectRef<TQLboLineItem> Line(const QString& aDescription, int aQuantity)
    {
        auto line = New<TQLboLineItem>("TQLboLineItem", nullptr);
        line->SetValue(QStringLiteral("Description"), aDescription);
        line->SetValue(QStringLiteral("Quantity"), aQuantity);
        return line;
    }
    // Quantities follow the order of the texts, starting at 1: {"Banner", "Yard sign"} gives
    // Banner 1 and Yard sign 2. That way the lines of a document differ in more than their text.
    // No number is set here, and the numbering test reads the one the estimate has once this
    // returns.
    TObjectRef<TQLboEstimate> Estimate(TQLboCustomer* aCustomer, const QStringList& aLines, TBroker* aBroker)
    {
        auto doc = New<TQLboEstimate>("TQLboEstimate", aBroker);
        doc->SetCustomer(aCustomer);
        int quantity = 1;
        for (const QString& text : aLines)
            doc->LineItem()->AddLineItem(Line(text, quantity++).Get());
        doc->Store();
        return doc;
    }
    static std::string Values(const TObjectRef<TPersistentObject>& aObject) { return MergedValues(aObject); }
    // The reference that comes back is empty when the object is not in that broker's database, and
    // the tests use this to check for deletions.
    static TObjectRef<TPersistentObject> Get(const char* aClass, const QString& aId, TBroker* aBroker)
    {
        return TPersistentObject::Retrieve(QString::fromLatin1(aClass), aId, aBroker);
    }

    // The copy of the shop's check-out file on a database of its own, of
    // this test's engine, recording its changes.
    struct TRoad
    {
        // Scratch is declared first so that it is destroyed last, after Holder has let go of the
        // database object that was connected to it.
        TScratchDatabase Scratch;
        TDM_DB* DB = nullptr;
        // Holder keeps the database object by its interface, while DB is the plain pointer used to
        // call the class itself.
        TkvIntfPtr<IkvDatabase> Holder;
        TBroker* Broker() const { return DB->Broker(); }
    };
    // Builds the second database, connects to it, restores the check-out file into it and then
    // makes it the current one. The ASSERT macros leave this method but not the test that called
    // it, so each caller checks HasFatalFailure() before it touches fRoad.
    void GoOnTheRoad(const QString& aCheckoutFile)
    {
        fRoad = std::make_unique<TRoad>();
        QString reason;
        ASSERT_TRUE(fRoad->Scratch.Create(GetParam(), QStringLiteral("qlroad"), &reason)) << reason.toStdString();
        fRoad->DB = new TDM_DB;
        fRoad->Holder = TkvIntfPtr<IkvDatabase>(fRoad->DB);
        ScriptHost(fRoad->DB);
        QString path = fRoad->Scratch.Folder();
        // On Postgres the path carries just a name, the host and the port, for example
        // road-server@localhost:5432. User, database and password are looked up elsewhere, so they
        // must be written before Connect. On the other engine the path is simply the scratch
        // folder.
        if (fRoad->Scratch.IsPostgres()) {
            const auto& c = fRoad->Scratch.Connection();
            RegGate->RegCU()->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerUserName"), c.User);
            RegGate->RegCU()->WriteString(QStringLiteral("Connection"), QStringLiteral("ServerDatabase"),
                                          fRoad->Scratch.DatabaseName());
            kvSetServerAccessSecret(c.Password.toUtf8());
            path = QStringLiteral("road-server@%1:%2").arg(c.Host).arg(c.Port);
        }
        ASSERT_TRUE(fRoad->DB->Connect(path, true));
        TBackupRestoreControllerDM restore(fRoad->DB);
        restore.Restore(aCheckoutFile);
        // The callback captures the broker pointer by value and makes a new settings object each
        // time it is asked. From here on, code that asks for the system settings sees what the
        // restored copy says, and not the shop.
        qlSetSystemSettingsSource([broker = fRoad->Broker()] {
            return TkvIntfPtr<IkvSystemSettings>(new TStoredSettings(broker));
        });
        TBroker::SetDefault(fRoad->Broker());
    }
    // Switches the process-wide settings back without closing the road's database. A test can
    // therefore still read the copy through its broker after the check-in and compare both ends.
    void BackAtTheShop()
    {
        qlSetSystemSettingsSource(nullptr);
        TBroker::SetDefault(fShop);
    }
    // The file name is the same each time, so a test that checks out repeatedly has just the
    // latest file.
    QString CheckOut()
    {
        const QString file = File(QStringLiteral("road.qco"));
        TBackupRestoreControllerDM backup(DB());
        TkvCheckinCheckoutDlgController().CheckOut(backup, file, fShop);
        return file;
    }
    // Throws EQLboError when the copy has recorded no changes, so a test has to edit something in
    // the copy first.
    QString MergeFile()
    {
        const QString file = File(QStringLiteral("changes.qlg"));
        TkvCheckinCheckoutDlgController().GenerateMergeFile(file, fRoad->Broker());
        return file;
    }

    QString fFolder;
    TBroker* fShop = nullptr;
    // Empty until GoOnTheRoad is called. TearDown relies on that to tell whether there is a second
    // database to close.
    std::unique_ptr<TRoad> fRoad;
};

TEST_P(CheckinCheckoutTest, OnlyTheExportedCopyIsCheckedOutAndEachEndRefusesTheOthersCommands)
{
    auto settings = Get("TQLboSystemSettings", kvSystemSettingsObjectID, fShop);
    // The count is taken before the check-out, so one extra store of the settings would show as a
    // difference afterwards.
    const qint32 updates = settings->UpdateCount();
    const QString file = CheckOut();

    // The shop: not checked out, not even stored again.
    EXPECT_FALSE(TkvCheckinCheckoutDlgController::IsCheckedOutCopy(fShop));
    // Read from the table by SQL, past the object already loaded in settings. The next check then
    // covers that object in memory.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT UpdateCount FROM SystemSettings")).toInt(), updates);
    EXPECT_FALSE(settings->Value(QStringLiteral("CheckedOut")).toBool());
    EXPECT_EQ(TBackupRestoreControllerDM::ReadManifest(file).Format, QStringLiteral("quillary-backup"));

    // The shop's database has no merge file to give.
    try {
        // The call has to throw. If it returns, the ADD_FAILURE after it reports the missing
        // refusal, and the same pattern is used for the other refusals below.
        TkvCheckinCheckoutDlgController().GenerateMergeFile(File(QStringLiteral("x.qlg")), fShop);
        ADD_FAILURE() << "a merge file from the shop's database";
    } catch (const EQLboError& e) {
        EXPECT_EQ(e.Message(), TkvCheckinCheckoutDlgController::ShopDatabaseHasNoMergeFileMessage());
    }

    GoOnTheRoad(file);
    // A fatal failure inside GoOnTheRoad does not end the test by itself, and the next line would
    // use a database that is not there.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(TkvCheckinCheckoutDlgController::IsCheckedOutCopy(fRoad->Broker()));
    // The copy neither checks out again nor takes merge files.
    TBackupRestoreControllerDM backup(fRoad->DB);
    try {
        TkvCheckinCheckoutDlgController().CheckOut(backup, File(QStringLiteral("again.qco")), fRoad->Broker());
        ADD_FAILURE() << "a check-out of a checked out copy";
    } catch (const EQLboError& e) {
        EXPECT_EQ(e.Message(), TkvCheckinCheckoutDlgController::CheckedOutCopyCannotCheckOutMessage());
    }
    // The refusal has to come before the export starts, or a partial file would be left behind.
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("again.qco"))));
    // No x.xml was written by this test, so the message expected below can only appear if the copy
    // is refused before the file is read. Both extensions have to meet the same refusal.
    for (const char* name : {"x.qlg", "x.xml"}) {
        try {
            TkvCheckinCheckoutDlgController().Merge(File(QString::fromLatin1(name)), fRoad->Broker());
            ADD_FAILURE() << "a check-in into a checked out copy";
        } catch (const EQLboError& e) {
            EXPECT_EQ(e.Message(), TkvCheckinCheckoutDlgController::CheckedOutCopyCannotCheckInMessage());
        }
    }
    // An empty trail gives no merge file.
    try {
        // Nothing was edited since the restore, so this also shows that restoring the rows is not
        // itself recorded as a change.
        MergeFile();
        ADD_FAILURE() << "a merge file without changes";
    } catch (const EQLboError& e) {
        EXPECT_EQ(e.Message(), TkvCheckinCheckoutDlgController::NoChangesMessage());
    }
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("changes.qlg"))));
}

// Adds, changes and deletes of documents, list members and customers made
// in the copy arrive at the shop exactly; what the copy did not touch stays
// as the shop has it.
TEST_P(CheckinCheckoutTest, TheCopysEditsArriveAtTheShopExactly)
{
    auto changed = Customer(QStringLiteral("Changed on the road"), fShop);
    auto deleted = Customer(QStringLiteral("Deleted on the road"), fShop);
    auto untouched = Customer(QStringLiteral("Untouched"), fShop);
    auto terms = Terms(QStringLiteral("Net 30"), fShop);
    auto doc = Estimate(changed.Get(), {QStringLiteral("Banner"), QStringLiteral("Yard sign")}, fShop);
    // The doomed estimate belongs to the untouched customer, so deleting the document must leave
    // its customer as it was.
    auto doomedDoc = Estimate(untouched.Get(), {QStringLiteral("Decal")}, fShop);
    const QString file = CheckOut();

    GoOnTheRoad(file);
    ASSERT_FALSE(HasFatalFailure());
    TBroker* road = fRoad->Broker();
    auto roadChanged = Get("TQLboCustomer", changed->Id(), road);
    roadChanged->SetValue(QStringLiteral("CompanyName"), QStringLiteral("Changed on the road, twice"));
    // The customer is stored twice with a different field each time. The shop has to end up with
    // both the new name and the new zip code.
    roadChanged->Store();
    roadChanged->SetValue(QStringLiteral("BZip"), QStringLiteral("90210"));
    roadChanged->Store();
    Get("TQLboCustomer", deleted->Id(), road)->Dispose();
    auto added = Customer(QStringLiteral("Met on the road"), road);
    added->SetValue(QStringLiteral("BCity"), QStringLiteral("Springfield"));
    // A second store of an object that was added in the copy: the shop must receive the customer
    // with its city, not the state of the first store.
    added->Store();
    auto roadTerms = Get("TQLboTerms", terms->Id(), road);
    roadTerms->SetValue(QStringLiteral("UniqueListName"), QStringLiteral("Net 45"));
    roadTerms->Store();
    auto addedTerms = Terms(QStringLiteral("Due on receipt"), road);
    // The line items need the concrete class, so the object is cast and put in a reference of its
    // own, which holds it after the temporary from Get() is gone.
    auto roadDoc = TObjectRef<TQLboEstimate>(dynamic_cast<TQLboEstimate*>(Get("TQLboEstimate", doc->Id(), road).Get()));
    roadDoc->LineItem()->GetLineItems(0)->SetValue(QStringLiteral("Description"), QStringLiteral("Banner, 4 x 8"));
    // One store now carries a changed line, an untouched one and a new one: "Banner, 4 x 8", "Yard
    // sign" and "Install".
    roadDoc->LineItem()->AddLineItem(Line(QStringLiteral("Install"), 1).Get());
    roadDoc->Store();
    // Customer and estimate are both new to the shop, so the check-in must bring over the link
    // between two added objects as well.
    auto addedDoc = Estimate(added.Get(), {QStringLiteral("Truck lettering"), QStringLiteral("Logo")}, road);
    Get("TQLboEstimate", doomedDoc->Id(), road)->Dispose();

    const QString merge = MergeFile();
    // Writing the merge file empties the trail, so the same changes would not go into a second
    // file.
    EXPECT_TRUE(TQLboCheckOutTrail::AllRows(road).isEmpty());

    BackAtTheShop();
    QStringList messages;
    TkvCheckinCheckoutDlgController controller([&](const QString& aText, qint32 aPercent) {
        // Calls with a percent of -1 carry a line of text for the user. Calls with another percent
        // are left out of the list.
        if (aPercent == -1)
            messages << aText;
    });
    controller.Merge(merge, fShop);

    // Every object the copy holds now, as the shop holds it now.
    const std::pair<const char*, QString> arrived[] = {
        {"TQLboCustomer", changed->Id()},   {"TQLboCustomer", added->Id()},  {"TQLboTerms", terms->Id()},
        {"TQLboTerms", addedTerms->Id()},   {"TQLboEstimate", doc->Id()},    {"TQLboEstimate", addedDoc->Id()},
        {"TQLboCustomer", untouched->Id()},
    };
    for (const auto& [cls, id] : arrived) {
        auto atShop = Get(cls, id, fShop);
        auto onRoad = Get(cls, id, road);
        ASSERT_TRUE(atShop) << cls << " " << id.toStdString();
        ASSERT_TRUE(onRoad);
        EXPECT_EQ(Values(atShop), Values(onRoad));
    }
    EXPECT_FALSE(Get("TQLboCustomer", deleted->Id(), fShop));
    EXPECT_FALSE(Get("TQLboEstimate", doomedDoc->Id(), fShop));
    // Three customers at the check-out, less the deleted one, plus the one met on the road, makes
    // three.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toInt(), 3);
    // The shop's database stays the shop's.
    EXPECT_FALSE(TkvCheckinCheckoutDlgController::IsCheckedOutCopy(fShop));
    // The shop changed nothing in the meantime, so no object may be treated as a conflict.
    EXPECT_EQ(messages.filter(QStringLiteral("Keeping the shop's version")).size(), 0);

    // The same file once more changes nothing: its adds are found, its
    // changes are the shop's version already.
    const QString before = TPersistentXML::ObjectToXML(Get("TQLboEstimate", addedDoc->Id(), fShop).Get());
    controller.Merge(merge, fShop);
    // The whole document is compared as XML, so a line added a second time would show up here, for
    // instance four lines where there were two.
    EXPECT_EQ(TPersistentXML::ObjectToXML(Get("TQLboEstimate", addedDoc->Id(), fShop).Get()), before);
}

// Both ends changed the customer: the shop's version is never replaced
// without asking; asked, the user chooses.
TEST_P(CheckinCheckoutTest, AnObjectChangedAtBothEndsIsNotOverwrittenSilently)
{
    // Each row gives the shop's action, the user's answer, the company name that must be stored in
    // the end and how often the user is asked. The first row has no conflict; the others differ
    // only in who decides.
    struct TCase
    {
        const char* Name;
        bool ShopChanges;
        // -1: no one to ask; 0: the user keeps the shop's; 1: takes the road's.
        int Answer;
        const char* Expected;
        int Asked;
    } cases[] = {
        {"only the road changed it", false, -1, "road", 0},
        {"both, nobody to ask", true, -1, "shop", 0},
        {"both, the user keeps the shop's", true, 0, "shop", 1},
        {"both, the user takes the road's", true, 1, "road", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto customer = Customer(QStringLiteral("Before"), fShop);
        // The check-out comes before the shop's change, so the copy starts from "Before" in all
        // the cases.
        const QString file = CheckOut();
        if (c.ShopChanges) {
            customer->SetCompanyName(QStringLiteral("shop"));
            customer->Store();
        }
        GoOnTheRoad(file);
        ASSERT_FALSE(HasFatalFailure());
        // Stored twice in the copy: still one change against the shop's.
        auto roadObject = Get("TQLboCustomer", customer->Id(), fRoad->Broker());
        auto* roadCustomer = dynamic_cast<TQLboCustomer*>(roadObject.Get());
        roadCustomer->SetCompanyName(QStringLiteral("on the way"));
        roadCustomer->Store();
        roadCustomer->SetCompanyName(QStringLiteral("road"));
        roadCustomer->Store();
        const QString merge = MergeFile();
        // The copy is closed and released here because the next case builds a new one. With fRoad
        // empty, TearDown no longer puts the default broker back, so BackAtTheShop has to follow.
        fRoad->DB->Disconnect(false);
        fRoad.reset();
        BackAtTheShop();

        int asked = 0;
        TkvCheckinConflictResolver resolve;
        // An empty resolver stands for having nobody to ask. The check-in must then keep the
        // shop's version by itself.
        if (c.Answer >= 0)
            resolve = [&](const TkvCheckinConflict& aConflict) {
                ++asked;
                EXPECT_EQ(aConflict.ID, customer->Id());
                // The customer as the shop lists it.
                EXPECT_EQ(aConflict.Description, QStringLiteral("Customer Before"));
                // True takes the road's version and false keeps the shop's. The description
                // checked above still says "Before" although the company name is "shop" by now.
                return c.Answer == 1;
            };
        TkvCheckinCheckoutDlgController().Merge(merge, fShop, resolve);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT CompanyName FROM Customers WHERE Id = ?"), {customer->Id()}).toString(),
                  QString::fromLatin1(c.Expected));
        EXPECT_EQ(asked, c.Asked);
        // Clears the table so that the next case starts with a single customer.
        fShop->Execute(QStringLiteral("DELETE FROM Customers"));
    }
}

// A delete made in the copy removes the shop's object only when the shop
// did not change it since the check-out; otherwise the shop's change stays
// and the check-in says why. A merge file that does not say which version
// the copy started from deletes as it comes.
TEST_P(CheckinCheckoutTest, ADeleteNeverRemovesAChangeTheShopMadeMeanwhile)
{
    // Three deletes with different pasts: A was changed by nobody, B by the shop after the
    // check-out, and C by the copy before it was deleted there.
    auto a = Customer(QStringLiteral("A, unchanged at the shop"), fShop);
    auto b = Customer(QStringLiteral("B, changed at the shop"), fShop);
    auto c = Customer(QStringLiteral("C, changed on the road first"), fShop);
    const QString file = CheckOut();
    b->SetValue(QStringLiteral("BZip"), QStringLiteral("12345"));
    // Stored after the check-out file was written, so the shop's B is newer than the version the
    // copy starts from.
    b->Store();

    GoOnTheRoad(file);
    ASSERT_FALSE(HasFatalFailure());
    TBroker* road = fRoad->Broker();
    Get("TQLboCustomer", a->Id(), road)->Dispose();
    Get("TQLboCustomer", b->Id(), road)->Dispose();
    auto roadC = Get("TQLboCustomer", c->Id(), road);
    roadC->SetValue(QStringLiteral("BZip"), QStringLiteral("55555"));
    roadC->Store();
    // C was stored once more in the copy before its delete. The delete must be measured against
    // the version at the check-out; measured against the copy's later one, it would look like a
    // mismatch and C would stay at the shop.
    roadC->Dispose();
    const QString merge = MergeFile();
    BackAtTheShop();

    QStringList messages;
    TkvCheckinCheckoutDlgController controller([&](const QString& aText, qint32 aPercent) {
        if (aPercent == -1)
            messages << aText;
    });
    controller.Merge(merge, fShop);
    EXPECT_FALSE(Get("TQLboCustomer", a->Id(), fShop));
    EXPECT_FALSE(Get("TQLboCustomer", c->Id(), fShop));
    auto kept = Get("TQLboCustomer", b->Id(), fShop);
    ASSERT_TRUE(kept);
    // The shop's own zip code is still there, so the object was kept as it was and not deleted and
    // added again from the copy.
    EXPECT_EQ(kept->Value(QStringLiteral("BZip")).toString(), QStringLiteral("12345"));
    const QString skipped = QStringLiteral("Skipping the deletion of Customer %1: it was changed at the shop after "
                                           "the check-out...")
                                .arg(b->Value(QStringLiteral("UniqueListName")).toString());
    EXPECT_TRUE(messages.contains(skipped)) << messages.join(u'\n').toStdString();
    // Two messages, for A and C. The one for B begins with "Skipping the deletion" and does not
    // match this text.
    EXPECT_EQ(messages.filter(QStringLiteral("Deleting ")).size(), 2) << messages.join(u'\n').toStdString();

    // The same deletes from a file that does not carry the counts.
    QString xml = TkvMergeFile::ExtractXML(merge);
    // One count for each of the three deletes. Checking this first makes sure there is something
    // for the next step to remove.
    ASSERT_EQ(xml.count(QStringLiteral("BaseUpdateCount")), 3) << xml.toStdString();
    xml.remove(QRegularExpression(QStringLiteral("<Object BaseUpdateCount=\"[0-9]+\"/>")));
    TkvMergeFile::WriteArchive(merge, xml);
    // A and C are already gone at the shop, so their deletes arrive a second time and must pass
    // without failing. B now goes too, because nothing in the file says which version the copy
    // had.
    controller.Merge(merge, fShop);
    EXPECT_FALSE(Get("TQLboCustomer", b->Id(), fShop));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toInt(), 0);
}

// Both ends number new estimates from the same counter: a number the shop
// gave meanwhile is not given twice, and one the shop never gave is kept
// and moves the shop's counter past it.
TEST_P(CheckinCheckoutTest, NumbersGivenAtBothEndsAreNotGivenTwice)
{
    auto customer = Customer(QStringLiteral("Numbered"), fShop);
    // One number is used up before the check-out, so both ends go on from a counter that has
    // already moved.
    Estimate(customer.Get(), {QStringLiteral("Before the check-out")}, fShop);
    const QString file = CheckOut();

    GoOnTheRoad(file);
    ASSERT_FALSE(HasFatalFailure());
    auto roadObject = Get("TQLboCustomer", customer->Id(), fRoad->Broker());
    auto* roadCustomer = dynamic_cast<TQLboCustomer*>(roadObject.Get());
    auto clash = Estimate(roadCustomer, {QStringLiteral("Road sign")}, fRoad->Broker());
    auto free = Estimate(roadCustomer, {QStringLiteral("Second road sign")}, fRoad->Broker());
    // Kept as text before the check-in, to compare with what the shop holds afterwards.
    const QString freeNumber = free->Number();
    const QString merge = MergeFile();
    BackAtTheShop();
    // Meanwhile the shop gave the first of those numbers.
    auto atShop = Estimate(customer.Get(), {QStringLiteral("Shop sign")}, fShop);
    // The number is set by hand, so the clash is certain and does not depend on what the shop's
    // counter would have given.
    atShop->SetNumber(clash->Number());
    atShop->Store();

    QStringList messages;
    TkvCheckinCheckoutDlgController([&](const QString& aText, qint32 aPercent) {
        if (aPercent == -1)
            messages << aText;
    }).Merge(merge, fShop);
    // Both estimates are looked up by id, because the number of one of them is expected to change.
    auto clashObject = Get("TQLboEstimate", clash->Id(), fShop);
    auto freeObject = Get("TQLboEstimate", free->Id(), fShop);
    auto* clashAtShop = dynamic_cast<TQLboEstimate*>(clashObject.Get());
    auto* freeAtShop = dynamic_cast<TQLboEstimate*>(freeObject.Get());
    ASSERT_TRUE(clashAtShop && freeAtShop);
    EXPECT_EQ(freeAtShop->Number(), freeNumber);
    EXPECT_NE(clashAtShop->Number(), atShop->Number());
    // The replacement must avoid the copy's other number as well. If the road gave 102 and 103 and
    // the shop has its own 102, the clashing estimate may become neither 102 nor 103.
    EXPECT_NE(clashAtShop->Number(), freeNumber);
    // Exactly one message: the estimate whose number was free is not reported as renumbered.
    EXPECT_EQ(messages.filter(QStringLiteral("was taken at the shop")).size(), 1) << messages.join(u'\n').toStdString();
    // The next estimate of the shop takes a number nobody has.
    auto next = Estimate(customer.Get(), {QStringLiteral("Next")}, fShop);
    EXPECT_FALSE(QStringList({atShop->Number(), freeNumber, clashAtShop->Number()}).contains(next->Number()))
        << next->Number().toStdString();
}

// The session's keep-alive during a check-out and during a backup, its tick
// forced among the rows of a table that the server reads through a cursor
// (a table of the shop's own, of a type the model does not make): the timer
// rests, the tick skips its beat without failing, and every row reaches the
// archive.
TEST_P(CheckinCheckoutTest, AKeepAliveAmongTheRowsLeavesNoneOut)
{
    if (!IsPostgres())
        GTEST_SKIP() << "a server's cursor";
    ASSERT_TRUE(StartQuietSession(Path()));
    // Set up once the session has started, so the session is released however the test ends,
    // including at a failed assertion further down.
    const auto logout = qScopeGuard([] { TSessionManager::ReleaseInstance(); });
    TSessionManager* sessions = SessionManager();
    // Taken again after the session start, so the rest of the test works with the broker that DB()
    // has now.
    fShop = DB()->Broker();
    fShop->Execute(QStringLiteral("CREATE TABLE ShopExtras (Amount INTEGER)"));
    fShop->Execute(QStringLiteral("INSERT INTO ShopExtras SELECT generate_series(1, 5000)"));
    // The time stamp before any forced tick. If it is unchanged after a run, the ticks wrote
    // nothing to the session's row.
    const QDateTime stamped = Scalar(QStringLiteral("SELECT KeepAliveDateTime FROM Sessions")).toDateTime();

    // Both exports go through the same controller and its progress callbacks, so one loop can
    // check them alike. Each returns the file whose manifest is read afterwards.
    const struct
    {
        const char* Name;
        std::function<QString(TBackupRestoreControllerDM&)> Run;
    } runs[] = {
        {"check-out",
         [&](TBackupRestoreControllerDM& aController) {
             const QString file = File(QStringLiteral("road.qco"));
             TkvCheckinCheckoutDlgController().CheckOut(aController, file, fShop);
             return file;
         }},
        {"backup",
         [&](TBackupRestoreControllerDM& aController) {
             const QString file = File(QStringLiteral("shop.zip"));
             aController.Backup(file);
             return file;
         }},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Name);
        TBackupRestoreControllerDM controller(DB());
        bool inExtras = false;
        int ticks = 0;
        // The two callbacks share inExtras: this one learns from the message which table is being
        // worked on, and the next one uses it to act among the rows of ShopExtras alone.
        controller.OnProgress = [&](const QString& aMessage, int, bool&) {
            inExtras = aMessage.contains(QStringLiteral("ShopExtras"), Qt::CaseInsensitive);
        };
        controller.OnItemProgress = [&](const QString&, int aPercent, bool&) {
            // 0 and 100 are left out because they mark the ends of the table. A value in between
            // means that reading has begun and is not finished, which is when a tick could disturb
            // the cursor.
            if (!inExtras || aPercent <= 0 || aPercent >= 100)
                return;
            EXPECT_FALSE(sessions->KeepAliveTimerActive());
            // The timer is at rest, so the tick is called by hand, on the same connection that is
            // reading the rows.
            sessions->KeepUserSessionAlive();
            ++ticks;
        };
        const QString file = run.Run(controller);
        // Without this the test could pass with no tick having fallen among the rows, as the
        // checks in the callback would not have run.
        EXPECT_GT(ticks, 0);
        EXPECT_EQ(sessions->FailedHeartbeatCount(), 0);
        // The rest is for the length of the export only; the timer must be running again when it
        // returns.
        EXPECT_TRUE(sessions->KeepAliveTimerActive());
        // Starts at -1, so a table that is missing from the manifest can be told from one archived
        // with no rows.
        qint64 rows = -1;
        for (const TBackupTableInfo& t : TBackupRestoreControllerDM::ReadManifest(file).Tables)
            if (t.Name.compare(QStringLiteral("ShopExtras"), Qt::CaseInsensitive) == 0)
                rows = t.Rows;
        EXPECT_EQ(rows, 5000);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT KeepAliveDateTime FROM Sessions")).toDateTime(), stamped);
    }
}

// Runs the tests above once for each engine; GetParam() in GoOnTheRoad gives the copy the same
// engine as the shop.
INSTANTIATE_BOTH_ENGINES(CheckinCheckoutTest);

} // namespace
