// The recent documents: the ordered list in the user's settings, its
// announcements, and the main window's pane that opens them.
#include "DatabaseTestSupport.h"
#include "EventRecorder.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvDM_DB.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvShellSessionHost.h"
#include "kvuiDM_Assets.h"
#include "kvuiDialogScript.h"
#include "kvuiMainForm.h"
#include "kvuiRibbon.h"
#include "loDM_MRU_OpenList.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboUser.h"

#include <QIcon>
#include <QImage>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Exercises the recent documents list first alone and then through the main window. Entries are
// added newest first, kept as bar-separated strings in one section of the user's settings, and
// adding or removing one raises kvecRecentDocumentsChanged. The first fixture only empties that
// section; the second adds a database, a session and a form, whose ribbon pane mirrors the shared
// DM_MRU_OpenList row by row. A row chosen in the pane leads by its index to the entry, then to
// the stored object, and finally to the document opener.
const QString kSection = QStringLiteral("OpenListMostRecentItems");

// Reduces a list to its ids in list order, so that a single comparison checks membership and order
// together.
QStringList Ids(const TDM_MRU_OpenList& aList)
{
    QStringList ids;
    for (int i = 0; i < aList.Count(); ++i)
        ids << aList.GetItems(i).InstantID;
    return ids;
}

// Erases the section before a test, so that entries left by an aborted run cannot count, and again
// afterwards. Lists are built in the test bodies, after SetUp, and therefore start empty.
class RecentDocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegGate->RegCU()->EraseSection(kSection); }
    void TearDown() override { RegGate->RegCU()->EraseSection(kSection); }
};

TEST_F(RecentDocumentsTest, KeepsTheNineNewestInOrderAcrossRuns)
{
    TDM_MRU_OpenList list;
    // The list holds nine entries, so adding ID10 pushes ID1 off the end and leaves ID10 down to
    // ID2.
    for (int i = 1; i <= 10; ++i)
        list.AddOpenListItem(QStringLiteral("TQLboEstimate"), QStringLiteral("ID%1").arg(i), QString::number(i),
                             QStringLiteral("Customer %1").arg(i), QStringLiteral("Sign %1").arg(i));
    const QStringList nine = {"ID10", "ID9", "ID8", "ID7", "ID6", "ID5", "ID4", "ID3", "ID2"};
    EXPECT_EQ(Ids(list), nine) << "the first one added is gone";

    // Created after the ten adds, so the count of one below belongs to the re-add alone.
    TEventRecorder events;
    // The id matches ID5 despite its case, so the old entry is replaced and the new spelling kept.
    // The list stays at nine entries and ID2 is not pushed out.
    list.AddOpenListItem(QStringLiteral("TQLboJob"), QStringLiteral("id5"), QStringLiteral("J-5"),
                         QStringLiteral("Five"), QStringLiteral("Moved"));
    EXPECT_EQ(Ids(list), (QStringList{"id5", "ID10", "ID9", "ID8", "ID7", "ID6", "ID4", "ID3", "ID2"}))
        << "a re-add moves to the top, whatever the letter case";
    ASSERT_EQ(events.Count(kvecRecentDocumentsChanged), 1);
    // The announcement carries the new top entry in the same string form that Entries() returns.
    EXPECT_EQ(events.Events.back().Text, list.Entries().first());

    // The next run reads the same order.
    TDM_MRU_OpenList next;
    EXPECT_EQ(next.Entries(), list.Entries());
    // Reads through an object of its own on the same file and path, so the check does not lean on
    // what the RegCU object holds. The stored keys count from 1, while GetItems counts from 0.
    TkvRegIniFile reread(TkvRegRoot::CurrentUser, RegGate->RegCU()->FileName(), RegGate->RegCU()->Path());
    EXPECT_EQ(reread.ReadString(kSection, QStringLiteral("Item1"), {}), list.Entries().first());
}

TEST_F(RecentDocumentsTest, FieldsSplitAtBarsAndRemovalAlwaysAnnounces)
{
    TDM_MRU_OpenList list;
    // Bars inside a value are not escaped. "Bright|Signs" becomes two fields, so the customer
    // reads "Bright", the hint reads "Signs", and "Banner" slips one place beyond the hint.
    list.AddOpenListItem(QStringLiteral("TQLboEstimate"), QStringLiteral("A"), QStringLiteral("E-1"),
                         QStringLiteral("Bright|Signs"), QStringLiteral("Banner"));
    list.AddOpenListItem(QStringLiteral("TQLboJob"), QStringLiteral("B"), QStringLiteral("J-1"),
                         QStringLiteral("Acme"), QStringLiteral("Vinyl|letters"));
    // Index 0 is the job, added last. Its hint ends at the bar, and "letters" falls into a further
    // field.
    EXPECT_EQ(list.GetItems(0).HintText, QStringLiteral("Vinyl"));
    EXPECT_EQ(list.GetItems(1).CustomerName, QStringLiteral("Bright"));
    EXPECT_EQ(list.GetItems(1).HintText, QStringLiteral("Signs"));

    TEventRecorder events;
    // Matches no entry, yet it counts as one of the three announcements expected below.
    list.RemoveOpenListItem(QStringLiteral("not listed"));
    list.RemoveOpenListItem(QStringLiteral("B"));
    list.RemoveOpenListItem(QStringLiteral("A"));
    EXPECT_EQ(events.Count(kvecRecentDocumentsChanged), 3);
    // After the last removal there is no top entry left to report, so the text is empty.
    EXPECT_TRUE(events.Events.back().Text.isEmpty());
    // A fresh list loads from the settings, which shows that the removals were stored too.
    EXPECT_EQ(TDM_MRU_OpenList().Count(), 0);
}

// Adds what the pane needs to the emptied settings: a database in a temporary folder, a session
// host and a logged-in main form.
class RecentPaneTest : public RecentDocumentsTest
{
protected:
    void SetUp() override
    {
        RecentDocumentsTest::SetUp();
        fFolder = QuillaryTest::NewTempFolder(QStringLiteral("recent"));
        // Both globals refer to this one object; kvgDatabase holds it through an interface
        // pointer.
        auto* db = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
        DM_DB = db;
        SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
        // The shared list outlives a single test, so it is cleared in addition to the section
        // being erased.
        DM_MRU_OpenList->Clear();
        Form = std::make_unique<TMainForm>();
        Form->SetDiscovery([](int) { return QStringList(); });
        LoginQuietly(fFolder);
    }
    // Takes things down in dependency order. The form goes first, while the session, database and
    // list it uses still exist; the database is disconnected before kvgDatabase lets go of it. The
    // list is cleared before the base class erases the section, so nothing that Clear might write
    // stays behind.
    void TearDown() override
    {
        Form.reset();
        TSessionManager::ReleaseInstance();
        if (DM_DB)
            DM_DB->Disconnect(false);
        DM_DB = nullptr;
        kvgDatabase = nullptr;
        DM_MRU_OpenList->Clear();
        RecentDocumentsTest::TearDown();
    }
    QString fFolder;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(RecentPaneTest, ThePaneListsOpensAndDropsWhatIsGone)
{
    // Any stored object will do for the pane (a document needs a customer).
    TObjectRef<TPersistentObject> estimate = TPersistentObject::Create(QStringLiteral("TQLboUser"));
    dynamic_cast<TQLboUser*>(estimate.Get())->SetUniqueListName(QStringLiteral("Stored"));
    estimate->Store();
    DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboEstimate"), QStringLiteral("gone"), QStringLiteral("E-9"),
                                     QStringLiteral("Nobody"), QStringLiteral("Deleted long ago"));
    // Added last, so it becomes row 0 and the entry with the unknown id becomes row 1.
    DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboUser"), estimate->Id(), QStringLiteral("E-1"),
                                     QStringLiteral("Bright Signs"), QStringLiteral("Banner"));
    QListWidget* pane = Form->Ribbon()->RecentItemsPane();
    ASSERT_EQ(pane->count(), 2);
    // The label joins number and customer, and the hint becomes the tooltip.
    EXPECT_EQ(pane->item(0)->text(), QStringLiteral("E-1: Bright Signs"));
    EXPECT_EQ(pane->item(0)->toolTip(), QStringLiteral("Banner"));

    QList<QString> opened;
    Form->SetDocumentOpener([&](const TObjectRef<TPersistentObject>& aDocument) { opened << aDocument->Id(); });
    // Emitting the ribbon's signal stands in for a click on that row. The opener has run by the
    // time emit returns, so the result can be checked at once.
    emit Form->Ribbon()->RecentItemChosen(0);
    EXPECT_EQ(opened, QList<QString>{estimate->Id()});

    // Has to exist before the signal is emitted, because the message appears, and needs its
    // answer, during the emit.
    TkvDialogScript script;
    script.Expect(TMainForm::DocumentGoneMessage(), mrOk);
    // No stored object has the id "gone", so the form reports it and drops the entry, and the pane
    // shrinks from two rows to one.
    emit Form->Ribbon()->RecentItemChosen(1);
    EXPECT_EQ(opened.size(), 1) << "nothing opens";
    EXPECT_EQ(DM_MRU_OpenList->Count(), 1);
    EXPECT_EQ(pane->count(), 1);
}

TEST_F(RecentPaneTest, DeletingAStoredDocumentTakesItOffTheList)
{
    TObjectRef<TPersistentObject> customer = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    dynamic_cast<TQLboCustomer*>(customer.Get())->SetCompanyName(QStringLiteral("Acme"));
    // The estimate needs a customer, so this one is stored first.
    dynamic_cast<TQLboCustomer*>(customer.Get())->StoreMe();
    TObjectRef<TPersistentObject> document = TPersistentObject::Create(QStringLiteral("TQLboEstimate"));
    auto* estimate = dynamic_cast<TQLboEstimate*>(document.Get());
    estimate->SetCustomer(dynamic_cast<TQLboCustomer*>(customer.Get()));
    estimate->SetDescription(QStringLiteral("Door vinyl"));
    estimate->StoreMe();
    DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboEstimate"), estimate->Id(), QStringLiteral("E-1"),
                                     QStringLiteral("Acme"), QStringLiteral("Door vinyl"));
    // A second entry that must survive, proving that disposal removes just the entry with the
    // matching id.
    DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboJob"), QStringLiteral("other"), QStringLiteral("J-1"),
                                     QStringLiteral("Bright Signs"), QStringLiteral("Banner"));
    ASSERT_EQ(Form->Ribbon()->RecentItemsPane()->count(), 2);

    TEventRecorder events;
    // Nothing here calls RemoveOpenListItem; disposing of the stored document is enough to update
    // the list, the pane and the settings.
    estimate->Dispose();
    EXPECT_EQ(Ids(*DM_MRU_OpenList), QStringList{QStringLiteral("other")});
    EXPECT_EQ(events.Count(kvecRecentDocumentsChanged), 1);
    EXPECT_EQ(Form->Ribbon()->RecentItemsPane()->count(), 1);
    EXPECT_EQ(TDM_MRU_OpenList().Count(), 1) << "the stored list too";
}

// An estimate and the job made from it share number and customer, so their
// entries read alike: each shows the image of its own class and opens its
// own document.
TEST_F(RecentPaneTest, AnEstimateAndItsJobShowTheirOwnImagesAndOpenThemselves)
{
    ASSERT_NE(DM_Assets, nullptr);
    TObjectRef<TPersistentObject> customer = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    dynamic_cast<TQLboCustomer*>(customer.Get())->SetCompanyName(QStringLiteral("Acme Signs"));
    dynamic_cast<TQLboCustomer*>(customer.Get())->StoreMe();
    // Filled in loop order: ids[0] is the estimate and ids[1] the job. The pane shows them the
    // other way round, with the job in row 0.
    QStringList ids;
    for (const char* name : {"TQLboEstimate", "TQLboJob"}) {
        TObjectRef<TPersistentObject> object = TPersistentObject::Create(QString::fromLatin1(name));
        auto* document = dynamic_cast<TQLboFinDoc*>(object.Get());
        ASSERT_NE(document, nullptr);
        document->SetCustomer(dynamic_cast<TQLboCustomer*>(customer.Get()));
        document->SetNumber(QStringLiteral("1000"));
        document->StoreMe();
        ids << document->Id();
        DM_MRU_OpenList->AddOpenListItem(QString::fromLatin1(name), document->Id(), QStringLiteral("1000"),
                                         QStringLiteral("Acme Signs"), QString());
    }
    QListWidget* pane = Form->Ribbon()->RecentItemsPane();
    ASSERT_EQ(pane->count(), 2);
    // Asks for the pixmap at the image list's own size and converts both sides to one format,
    // since QImage treats images of different formats as unequal.
    const auto image = [](const QIcon& aIcon) {
        return aIcon.pixmap(DM_Assets->QLboClassImages.Size()).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto classImage = [](const char* aClass) {
        const int index = TDM_Assets::DocumentGlyphIndex(QString::fromLatin1(aClass));
        return DM_Assets->QLboClassImages.Image(index).convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(pane->item(0)->text(), QStringLiteral("Job 1000: Acme Signs"));
    EXPECT_EQ(pane->item(1)->text(), QStringLiteral("Estimate 1000: Acme Signs"));
    EXPECT_EQ(image(pane->item(0)->icon()), classImage("TQLboJob"));
    EXPECT_EQ(image(pane->item(1)->icon()), classImage("TQLboEstimate"));
    // Without this, the two checks above would also pass if both classes shared one image.
    EXPECT_NE(image(pane->item(0)->icon()), image(pane->item(1)->icon()));

    QStringList opened;
    Form->SetDocumentOpener([&](const TObjectRef<TPersistentObject>& aDocument) {
        // Records the class along with the id, so that a document opened as the wrong class would
        // show up.
        opened << aDocument->ClassName() + QLatin1Char(':') + aDocument->Id();
    });
    emit Form->Ribbon()->RecentItemChosen(0);
    emit Form->Ribbon()->RecentItemChosen(1);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("TQLboJob:") + ids[1], QStringLiteral("TQLboEstimate:") + ids[0]}));

    // A purchase order has its image too; any other class shows none.
    DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboPurchaseOrder"), QStringLiteral("P1"), QStringLiteral("7"),
                                     QStringLiteral("Vinyl Supply"), QString());
    DM_MRU_OpenList->AddOpenListItem(QStringLiteral("TQLboCustomer"), QStringLiteral("C1"), QString(),
                                     QStringLiteral("Acme Signs"), QString());
    // Rows are now customer 0, purchase order 1, job 2 and estimate 3.
    ASSERT_EQ(pane->count(), 4);
    EXPECT_TRUE(pane->item(0)->icon().isNull());
    EXPECT_EQ(image(pane->item(1)->icon()), classImage("TQLboPurchaseOrder"));
    EXPECT_NE(image(pane->item(1)->icon()), image(pane->item(2)->icon()));
}

} // namespace
