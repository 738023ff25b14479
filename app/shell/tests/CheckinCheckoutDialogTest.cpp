// The check-in/check-out dialog and the checked-out notice, offscreen, driven
// as a user would: clicks, with the dialog service answering the prompts.
#include "Broker.h"
#include "PersistentXML.h"
#include "QuillaryTest.h"
#include "kvCheckinCheckoutDlg.h"
#include "kvCheckinCheckoutDlgController.h"
#include "kvDM_DB.h"
#include "kvMergeFile.h"
#include "kvuiCheckedOutCopyNotice.h"
#include "kvuiDialogScript.h"
#include "kvuiGuard.h"
#include "kvuiMainForm.h"
#include "qlboCheckoutTrail.h"
#include "qlboCustomer.h"
#include "qlboMeasure.h"
#include "qlboSystemSettings.h"
#include "qldbBackupRestoreController.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class CheckinCheckoutDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDB = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
        fFolder = QuillaryTest::NewTempFolder();
        ASSERT_TRUE(fDB->Connect(QuillaryTest::NewTempFolder(), true));
        auto settings = TPersistentObject::Create(QStringLiteral("TQLboSystemSettings"));
        settings->SetId(kvSystemSettingsObjectID);
        settings->Store();
        fController = std::make_unique<TBackupRestoreControllerDM>(fDB);
    }
    void TearDown() override
    {
        qlSetSystemSettingsSource(nullptr);
        fController.reset();
        fDB->Disconnect(false);
        kvgDatabase = nullptr;
    }
    QString File(const QString& aName) const { return QDir(fFolder).filePath(aName); }
    template <class T>
    T* Child(TCheckinCheckoutDlg& aDialog, const char* aName)
    {
        T* child = aDialog.findChild<T*>(QString::fromLatin1(aName));
        EXPECT_TRUE(child) << aName;
        return child;
    }
    static QStringList VisiblePages(TCheckinCheckoutDlg& aDialog)
    {
        auto* pages = aDialog.findChild<QTabWidget*>(QStringLiteral("Pages"));
        QStringList shown;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                shown << pages->tabText(i);
        return shown;
    }
    static TObjectRef<TQLboCustomer> NewCustomer(const QString& aName)
    {
        auto o = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
        TObjectRef<TQLboCustomer> customer(dynamic_cast<TQLboCustomer*>(o.Get()));
        customer->SetCompanyName(aName);
        return customer;
    }

    TDM_DB* fDB = nullptr;
    QString fFolder;
    std::unique_ptr<TBackupRestoreControllerDM> fController;
};

// At the shop: the check-out and check-in pages; the check-out file is the
// checked-out copy; a merge file is checked in with its log shown.
TEST_F(CheckinCheckoutDialogTest, TheShopChecksOutAndChecksIn)
{
    TCheckinCheckoutDlg dialog;
    dialog.SetController(fController.get(), TkvCheckinCheckoutDlgController::IsCheckedOutCopy());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Check data in or out"));
    EXPECT_EQ(VisiblePages(dialog), QStringList({QStringLiteral("Check out"), QStringLiteral("Check in")}));
    EXPECT_EQ(dialog.HelpContext(), 1270);
    auto* checkOut = Child<QPushButton>(dialog, "btnCheckOut");
    EXPECT_TRUE(checkOut->isDefault());
    EXPECT_EQ(Child<QLabel>(dialog, "ProgressLbl")->text(), QStringLiteral("Ready"));

    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Check out data to"), TkvPromptAnswer::Text(File(QStringLiteral("laptop"))));
        QTest::mouseClick(checkOut, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    const QString checkoutFile = File(QStringLiteral("laptop.qco"));
    ASSERT_TRUE(QFile::exists(checkoutFile));
    EXPECT_FALSE(TkvCheckinCheckoutDlgController::IsCheckedOutCopy());
    EXPECT_TRUE(Child<QPushButton>(dialog, "btnClose")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "btnCancel")->isVisible());

    // A merge file from the road: one customer added.
    auto added = NewCustomer(QStringLiteral("Met on the road"));
    TkvCheckinRecord item;
    item.Operation = atAdd;
    item.ClassName = added->ClassName();
    item.ID = added->Id();
    item.ObjectStr = TPersistentXML::ObjectToXML(added.Get());
    const QString merge = File(QStringLiteral("road.qlg"));
    TkvMergeFile::WriteArchive(merge, TkvMergeFile::BuildXML({item}));

    auto* pages = Child<QTabWidget>(dialog, "Pages");
    pages->setCurrentWidget(Child<QWidget>(dialog, "tsCheckIn"));
    EXPECT_EQ(dialog.HelpContext(), 1290);
    auto* log = Child<QPlainTextEdit>(dialog, "memLog");
    EXPECT_FALSE(log->isVisible());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Select the merge file"), TkvPromptAnswer::Text(merge));
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCheckIn"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(log->toPlainText().contains(QStringLiteral("Adding Customer Met on the road...")))
        << log->toPlainText().toStdString();
    EXPECT_TRUE(log->toPlainText().endsWith(QStringLiteral("Done.")));
    EXPECT_TRUE(TPersistentObject::Retrieve(QStringLiteral("TQLboCustomer"), added->Id()));

    // A damaged file is refused with the reason; the controls come back.
    QFile damaged(File(QStringLiteral("damaged.qlg")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a zip");
    damaged.close();
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Select the merge file"), TkvPromptAnswer::Text(damaged.fileName()));
        script.Expect(QString(), mrOk);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCheckIn"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        ASSERT_EQ(script.Prompts().size(), 2);
        EXPECT_TRUE(script.Prompts()[1].Text.startsWith(QStringLiteral("XML Merge File Not Valid: ")))
            << script.Prompts()[1].Text.toStdString();
    }
    EXPECT_TRUE(pages->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dialog, "btnClose")->isEnabled());
}

// In a checked-out copy only the merge file page shows; saving it clears
// the trail and says so; the shop's commands refuse even when called.
TEST_F(CheckinCheckoutDialogTest, ACheckedOutCopySavesItsMergeFileOnly)
{
    fDB->Broker()->Execute(QStringLiteral("UPDATE SystemSettings SET CheckedOut = ?"),
                           {fDB->Broker()->BindBoolean(true)});
    class TCopy : public TkvInterfacedObject<IkvSystemSettings>
    {
    public:
        QString GetID() override { return kvSystemSettingsObjectID; }
        void SetID(const QString&) override {}
        void StoreMe() override {}
        QString InstantClassName() override { return QStringLiteral("TQLboSystemSettings"); }
        bool GetCheckedOut() override { return true; }
        qint32 GetDefaultUnits() override { return 0; }
        QString GetDefSalesTaxID() override { return {}; }
        double GetProfitLaborPercentage() override { return 20; }
        void SetProfitLaborPercentage(double) override {}
    };
    qlSetSystemSettingsSource([] { return TkvIntfPtr<IkvSystemSettings>(new TCopy); });
    NewCustomer(QStringLiteral("Quoted on the road"))->StoreMe();
    ASSERT_EQ(TQLboCheckOutTrail::AllRows().size(), 1);

    TCheckinCheckoutDlg dialog;
    dialog.SetController(fController.get(), TkvCheckinCheckoutDlgController::IsCheckedOutCopy());
    dialog.show();
    EXPECT_EQ(VisiblePages(dialog), QStringList({QStringLiteral("Prepare merge file")}));
    EXPECT_EQ(dialog.HelpContext(), 1280);
    const QString merge = File(QStringLiteral("tuesday.qlg"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Save merge file"), TkvPromptAnswer::Text(File(QStringLiteral("tuesday"))));
        script.Expect(TCheckinCheckoutDlg::MergeHistoryClearedMessage(), mrOk);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnSaveMergeFile"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(TkvMergeFile::Read(merge).size(), 1);
    EXPECT_TRUE(TQLboCheckOutTrail::AllRows().isEmpty());

    // Called directly, check-in refuses the copy and nothing is applied.
    {
        TkvDialogScript script;
        script.Expect(TkvCheckinCheckoutDlgController::CheckedOutCopyCannotCheckInMessage(), mrOk);
        kvRunGuarded([&] { dialog.Merge(merge); });
        EXPECT_EQ(script.Pending(), 0);
    }
}

TEST_F(CheckinCheckoutDialogTest, TheNoticeListsWhatACopyCannotDo)
{
    TCheckedOutCopyNoticeForm notice;
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("Checked Out Copy"));
    EXPECT_EQ(notice.HelpContext(), 1270);
    EXPECT_EQ(notice.findChild<QLabel*>(QStringLiteral("lblHeading"))->text(),
              QStringLiteral("  Checked Out Copy - Please Read"));
    const QStringList six = TCheckedOutCopyNoticeForm::Restrictions();
    ASSERT_EQ(six.size(), 6);
    EXPECT_EQ(notice.findChild<QLabel*>(QStringLiteral("lblRestriction6"))->text(),
              QStringLiteral("6. You cannot convert estimates to jobs or revert jobs to estimates."));
    auto* ok = notice.findChild<QPushButton*>(QStringLiteral("btnOK"));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->isDefault());
    QTimer::singleShot(0, ok, [ok] { ok->click(); });
    EXPECT_EQ(notice.GoModal(poScreenCenter, false), mrOk);
}

} // namespace
