#include "Broker.h"
#include "QuillaryTest.h"
#include "kvBackupNotice.h"
#include "kvDM_DB.h"
#include "kvShellSessionHost.h"
#include "kvSettingsController.h"
#include "kvUtils.h"
#include "kvuiBackupRestoreDataFilesDlg.h"
#include "kvuiDialogScript.h"
#include "kvuiRestoreWhenDisconnectedWizard.h"
#include "louiMessageDlgIntf.h"
#include "qldbBackupRestoreController.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class BackupRestoreDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDB = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
        fFolder = QuillaryTest::NewTempFolder();
        ASSERT_TRUE(fDB->Connect(QuillaryTest::NewTempFolder(), true));
        fController = std::make_unique<TBackupRestoreControllerDM>(fDB);
        Dialog.SetController(fController.get(), true);
        Dialog.OnTerminate = [this] { ++Terminated; };
        Dialog.show();
        Backup = Dialog.findChild<QPushButton*>(QStringLiteral("btnBackup"));
        Restore = Dialog.findChild<QPushButton*>(QStringLiteral("btnRestore"));
        Cancel = Dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        Close = Dialog.findChild<QPushButton*>(QStringLiteral("btnClose"));
        Label = Dialog.findChild<QLabel*>(QStringLiteral("ProgressLbl"));
        ASSERT_TRUE(Backup && Restore && Cancel && Close && Label);
    }
    void TearDown() override
    {
        fController.reset();
        fDB->Disconnect(false);
        kvgDatabase = nullptr;
    }
    QString File(const QString& aName) const { return QDir(fFolder).filePath(aName); }
    void BackupTo(const QString& aFile)
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Backup your data files to"), TkvPromptAnswer::Text(aFile));
        QTest::mouseClick(Backup, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }

    TDM_DB* fDB = nullptr;
    QString fFolder;
    std::unique_ptr<TBackupRestoreControllerDM> fController;
    TBackupRestoreDataFilesDlg Dialog;
    QPushButton* Backup = nullptr;
    QPushButton* Restore = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Close = nullptr;
    QLabel* Label = nullptr;
    int Terminated = 0;
};

} // namespace

TEST_F(BackupRestoreDialogTest, BackupRecordsTheDayAndRestoreEndsTheProgram)
{
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Backup / Restore Data Files"));
    EXPECT_EQ(Dialog.HelpContext(), 1240);
    EXPECT_TRUE(Backup->isDefault());
    EXPECT_FALSE(Cancel->isVisible());
    BackupTo(File(QStringLiteral("monday")));
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("monday.zip"))));
    EXPECT_EQ(kvgSettingsStore->GetSettingValue(QStringLiteral("LAST_DB_BACKUP_DATE"), QString()),
              QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(Label->text(), QStringLiteral("Done."));
    EXPECT_TRUE(Close->isVisible());
    EXPECT_FALSE(Cancel->isVisible());
    EXPECT_TRUE(Dialog.findChild<QTabWidget*>(QStringLiteral("Pages"))->isEnabled());

    // The warning's Cancel restores nothing; OK restores and asks for the
    // restart.
    fDB->Broker()->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, UniqueListName, ListID) VALUES "
                                          "('TQLboTerms', 'T1', 1, 'Net 5', 'Terms')"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Choose the backup to restore"),
                      TkvPromptAnswer::Text(File(QStringLiteral("monday.zip"))));
        script.Expect(QStringLiteral("Do you really want to restore the database stored in %1 and over-write the "
                                     "current database?")
                          .arg(File(QStringLiteral("monday.zip"))),
                      mrCancel);
        QTest::mouseClick(Restore, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        // A check-out file is a backup too: the choice offers both.
        EXPECT_EQ(script.Prompts().at(0).Filter, QStringLiteral("Zip Files (*.zip);;Quillary Checkout Files (*.qco)"));
    }
    EXPECT_EQ(fDB->Broker()->Execute(QStringLiteral("SELECT Id FROM Terms")).next(), true);
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Choose the backup to restore"),
                      TkvPromptAnswer::Text(File(QStringLiteral("monday.zip"))));
        script.Expect(QStringLiteral("Do you really want to restore the database stored in %1 and over-write the "
                                     "current database?")
                          .arg(File(QStringLiteral("monday.zip"))),
                      mrOk);
        script.Expect(QStringLiteral("Quillary must be restarted to use the restored database."), mrOk);
        QTest::mouseClick(Restore, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(Terminated, 1);
    EXPECT_FALSE(fDB->Broker()->Execute(QStringLiteral("SELECT Id FROM Terms")).next());
}

// Cancel asks; No lets the run go on, Yes stops it; either way the dialog
// closes once the run has returned.
TEST_F(BackupRestoreDialogTest, CancelAsksAndClosesAfterTheRun)
{
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        Dialog.show();
        const QString file = File(QStringLiteral("run%1.zip").arg(answer));
        TkvDialogScript script;
        script.Expect(QStringLiteral("Backup your data files to"), TkvPromptAnswer::Text(file));
        script.Expect(QStringLiteral("Are you sure you want to cancel the operation?"), answer);
        QTimer::singleShot(0, Cancel, [this] { Cancel->click(); });
        QTest::mouseClick(Backup, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(QFile::exists(file), answer == mrNo);
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.result(), mrCancel);
    }
}

TEST_F(BackupRestoreDialogTest, ReminderAfterMoreThanSixDays)
{
    const QString setting = QStringLiteral("LAST_DB_BACKUP_DATE");
    int opened = 0;
    const auto open = [&] { ++opened; };
    // No date yet: today is recorded, nothing asked.
    EXPECT_FALSE(TkvBackupNotice::Execute(QDate(2026, 3, 10), open));
    EXPECT_EQ(kvgSettingsStore->GetSettingValue(setting, QString()), QStringLiteral("2026-03-10"));
    EXPECT_FALSE(TkvBackupNotice::Execute(QDate(2026, 3, 16), open)); // six days
    // The date as the windows show it, whatever form the setting holds.
    const QString reminder = QStringLiteral("[Database Backup Reminder]The last time you backed up your database was "
                                            "%1 (a week or more ago).||Would you like to back up your database now?")
                                 .arg(kvFormatDate(QDate(2026, 3, 10)));
    {
        TkvDialogScript script;
        script.Expect(reminder, mrNo);
        EXPECT_TRUE(TkvBackupNotice::Execute(QDate(2026, 3, 17), open)); // seven
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(opened, 0);
    {
        TkvDialogScript script;
        script.Expect(reminder, mrYes);
        EXPECT_TRUE(TkvBackupNotice::Execute(QDate(2026, 4, 1), open));
    }
    EXPECT_EQ(opened, 1);
    // A date the settings hold in another form, and one that is no date.
    kvgSettingsStore->UpdateSetting(setting, QStringLiteral("not a date"));
    EXPECT_FALSE(TkvBackupNotice::Execute(QDate(2026, 4, 1), open));
    // Told not to ask again: no question at all.
    kvgSettingsStore->UpdateSetting(setting, QStringLiteral("2026-03-10"));
    loStoreDontShowSetting(TkvBackupNotice::ReminderKey());
    EXPECT_FALSE(TkvBackupNotice::Execute(QDate(2026, 4, 1), open));
    EXPECT_EQ(opened, 1);
}

// The program's session host reminds at logout: the session manager calls it
// for every login above the lowest level outside a checked-out copy.
TEST_F(BackupRestoreDialogTest, TheProgramsLogoutRemindsOfAnOldBackup)
{
    const QDate last = QDate::currentDate().addDays(-10);
    kvgSettingsStore->UpdateSetting(QStringLiteral("LAST_DB_BACKUP_DATE"), last.toString(Qt::ISODate));
    TkvDialogScript script;
    script.Expect(QStringLiteral("[Database Backup Reminder]The last time you backed up your database was %1 (a week "
                                 "or more ago).||Would you like to back up your database now?")
                      .arg(kvFormatDate(last)),
                  mrNo);
    TkvShellSessionHost().BackupNotice();
    EXPECT_EQ(script.Pending(), 0);
}

// The wizard restores an archive into a folder with no database open, and
// refuses a file that is no backup of a whole database.
TEST(RestoreWizard, RestoresIntoAFolderWhileDisconnected)
{
    const QString folder = QuillaryTest::NewTempFolder();
    const QString archive = QDir(folder).filePath(QStringLiteral("shop.zip"));
    {
        TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
        auto* db = static_cast<TDM_DB*>(holder.Get());
        ASSERT_TRUE(db->Connect(QuillaryTest::NewTempFolder(), true));
        db->Broker()->Execute(QStringLiteral("INSERT INTO Terms (Class, Id, UpdateCount, UniqueListName, ListID) "
                                             "VALUES ('TQLboTerms', 'T1', 1, 'Net 5', 'Terms')"));
        TBackupRestoreControllerDM(db).Backup(archive);
        db->Disconnect(false);
    }
    const QString junk = QDir(folder).filePath(QStringLiteral("junk.zip"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an archive");
    }

    TRestoreWhenDisconnectedWizard wizard;
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Restore Quillary Backup"));
    auto* browseFile = wizard.findChild<QPushButton*>(QStringLiteral("btnBrowseFile"));
    auto* browseFolder = wizard.findChild<QPushButton*>(QStringLiteral("btnBrowseFolder"));
    ASSERT_TRUE(browseFile && browseFolder);
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Choose the backup to restore"), TkvPromptAnswer::Text(junk));
        script.Expect(junk + QStringLiteral(" is not a valid Quillary 2 Backup File"), mrOk);
        QTest::mouseClick(browseFile, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(wizard.BackupFile().isEmpty());
    EXPECT_FALSE(wizard.NextBtn->isEnabled());
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Choose the backup to restore"), TkvPromptAnswer::Text(archive));
        QTest::mouseClick(browseFile, Qt::LeftButton);
    }
    ASSERT_TRUE(wizard.NextBtn->isEnabled());
    QTest::mouseClick(wizard.NextBtn, Qt::LeftButton);
    const QString target = QuillaryTest::NewTempFolder() + QStringLiteral("/restored");
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("Choose the folder to restore into"), TkvPromptAnswer::Text(target));
        QTest::mouseClick(browseFolder, Qt::LeftButton);
    }
    QTest::mouseClick(wizard.NextBtn, Qt::LeftButton);
    EXPECT_EQ(wizard.PageIndex(), 3);
    EXPECT_FALSE(wizard.BackBtn->isEnabled());
    EXPECT_TRUE(wizard.ConnectNow());
    EXPECT_EQ(wizard.RestoreFolder(), target);

    TkvIntfPtr<IkvDatabase> holder(new TDM_DB);
    auto* db = static_cast<TDM_DB*>(holder.Get());
    ASSERT_TRUE(db->Connect(target, true));
    QSqlQuery q = db->Broker()->Execute(QStringLiteral("SELECT UniqueListName FROM Terms"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Net 5"));
    q.finish();
    db->Disconnect(false);
}
