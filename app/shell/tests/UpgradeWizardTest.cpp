// An older database opened from the program: the connection asks the shell's
// host, which runs the upgrade wizard; the wizard is driven as a user would.
#include "Broker.h"
#include "OldLayoutFixture.h"
#include "QuillaryTest.h"
#include "SqliteBroker.h"
#include "kvDM_DB.h"
#include "kvError.h"
#include "kvRegistry.h"
#include "kvShellDatabaseHost.h"
#include "kvboModelVersion.h"
#include "kvuiDialogScript.h"
#include "loDBEvolver.h"
#include "louiDBEvolverForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kAdmin = QStringLiteral("qSystem - Default Admin User");

// A data folder holding a database of the previous generation's layout.
QString MakeOldDatabase(double aVersion)
{
    const QString folder = QuillaryTest::NewTempFolder();
    TSqliteBroker broker(QDir(folder).filePath(TDM_DB::DatabaseFileName()));
    broker.Connect();
    TOldLayoutFixture f(&broker);
    f.CreateTables(aVersion);
    f.SetCounters(QStringLiteral("E-7"), QStringLiteral("31"));
    f.AddUser(kAdmin, QStringLiteral("Admin"));
    f.AddDocument(QStringLiteral("DOC-1"), QStringLiteral("TQLboJob"), QStringLiteral("31"),
                  TOldLayoutFixture::LineItem({QStringLiteral("Description=Pat's banner"), QStringLiteral("Total=99.5")}));
    f.AddCustomer(QStringLiteral("C1"), QStringLiteral("Acme"), QStringLiteral("Pays late"));
    broker.Disconnect();
    return folder;
}

// The model version stored in a data folder's database, or in a database
// file.
double StoredVersion(const QString& aPath)
{
    TSqliteBroker broker(QFileInfo(aPath).isDir() ? QDir(aPath).filePath(TDM_DB::DatabaseFileName()) : aPath);
    broker.Connect();
    QSqlQuery q = broker.Execute(QStringLiteral("SELECT ModelVersionNumber FROM ModelVersion"));
    const double version = q.next() ? q.value(0).toDouble() : -1;
    q.finish();
    broker.Disconnect();
    return version;
}

// Acts on the wizard whenever it is the modal window: aStep is called with
// it until it returns false (the wizard closed, or the test is done).
class TWizardDriver
{
public:
    explicit TWizardDriver(std::function<void(TDBEvolverForm*)> aStep) : fStep(std::move(aStep))
    {
        QObject::connect(&fTimer, &QTimer::timeout, [this] {
            if (auto* w = qobject_cast<TDBEvolverForm*>(QApplication::activeModalWidget()); w && w->isVisible()) {
                Seen = true;
                fStep(w);
            }
        });
        fTimer.start(20);
    }
    bool Seen = false;

private:
    std::function<void(TDBEvolverForm*)> fStep;
    QTimer fTimer;
};

QPushButton* Button(TDBEvolverForm* aWizard, const char* aName)
{
    auto* b = aWizard->findChild<QPushButton*>(QString::fromLatin1(aName));
    EXPECT_TRUE(b) << aName;
    return b;
}

class UpgradeWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fHolder = TkvIntfPtr<IkvDatabase>(fDB = new TDM_DB);
        fPreviousDB = DM_DB;
        DM_DB = fDB;
        fDB->SetHost(std::make_unique<TkvShellDatabaseHost>(fDB));
    }
    void TearDown() override
    {
        fDB->Disconnect(false);
        DM_DB = fPreviousDB;
    }
    TDM_DB* fDB = nullptr;
    TDM_DB* fPreviousDB = nullptr;
    TkvIntfPtr<IkvDatabase> fHolder;
};

TEST_F(UpgradeWizardTest, OlderDatabaseOpensThroughTheWizardWithBackupAndCopyForThePreviousProgram)
{
    const QString folder = MakeOldDatabase(2.5);
    // The previous program remembers this folder; the copy kept for it
    // takes its place there.
    RegGate->RegCU_V2()->WriteString(QStringLiteral("ConnectionInfo"), QStringLiteral("PathToDatabase"),
                                     QDir::toNativeSeparators(folder) + QStringLiteral("/"));
    QString log;
    QStringList pages;
    bool continueV2Selected = false;
    TWizardDriver driver([&](TDBEvolverForm* w) {
        if (!pages.isEmpty() && pages.last() == QString::number(w->PageIndex()))
            return;
        pages << QString::number(w->PageIndex());
        switch (w->PageIndex()) {
        case TDBEvolverForm::pgBackup: QTest::mouseClick(Button(w, "btnBackup"), Qt::LeftButton); break;
        case TDBEvolverForm::pgDataFileLocation:
            continueV2Selected = w->findChild<QRadioButton*>(QStringLiteral("rbContinueV2"))->isChecked();
            QTest::mouseClick(Button(w, "btnLocationNext"), Qt::LeftButton);
            break;
        case TDBEvolverForm::pgUpgrade:
            EXPECT_TRUE(Button(w, "btnUpgradeNow")->isDefault());
            QTest::mouseClick(Button(w, "btnUpgradeNow"), Qt::LeftButton);
            break;
        case TDBEvolverForm::pgFinished:
            log = w->LogText();
            EXPECT_TRUE(Button(w, "btnFinish")->isDefault());
            QTest::keyClick(w, Qt::Key_Return);
            break;
        default: ADD_FAILURE() << "page " << w->PageIndex(); w->done(mrCancel);
        }
    });
    ASSERT_TRUE(fDB->Connect(folder, true));
    EXPECT_TRUE(driver.Seen);
    EXPECT_EQ(pages, QStringList({"0", "1", "2", "3"}));
    EXPECT_TRUE(continueV2Selected);
    EXPECT_DOUBLE_EQ(StoredVersion(folder), kvCurrentModelVersion);

    const QStringList lines = log.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Connected to local folder: ") + QDir::toNativeSeparators(folder));
    const qsizetype backedUp = lines.indexOf(QStringLiteral("Backed up your local data files to:"));
    ASSERT_GE(backedUp, 0) << log.toStdString();
    const QString backup = QDir::fromNativeSeparators(lines.value(backedUp + 1));
    EXPECT_EQ(QFileInfo(backup).absolutePath(), QDir(folder).absolutePath());
    // The backup holds the data before the upgrade.
    EXPECT_DOUBLE_EQ(StoredVersion(backup), 2.5);
    // The copy for the previous program holds the data as it was.
    const QString v2 = QDir(folder).filePath(TloDBEvolver::V2BackupFolderName(QDate::currentDate()));
    ASSERT_TRUE(QFileInfo::exists(QDir(v2).filePath(TDM_DB::DatabaseFileName()))) << log.toStdString();
    EXPECT_DOUBLE_EQ(StoredVersion(v2), 2.5);
    EXPECT_EQ(QDir::fromNativeSeparators(RegGate->RegCU_V2()->ReadString(QStringLiteral("ConnectionInfo"),
                                                                         QStringLiteral("PathToDatabase"), QString())),
              v2);
    EXPECT_TRUE(lines.contains(QStringLiteral("Extracting line items into their own table...")));
    EXPECT_EQ(lines.last(), QStringLiteral("Done."));
}

// Ctrl+Shift on the backup button goes on without a backup; the forced
// failure is rolled back by the upgrade's transaction, the data folder is
// not cleared (there is no backup to put back), the log can be copied, and
// "Close" leaves the database unopened and as it was.
TEST_F(UpgradeWizardTest, FailureWithoutBackupIsRolledBackAndTheLogCanBeCopied)
{
    const QString folder = MakeOldDatabase(2.5);
    QString log;
    TkvDialogScript script;
    script.Expect(QStringLiteral("Upgrade log copied to clipboard."), mrOk);
    script.Expect(QString(), mrOk); // the connection's "failed to upgrade" message
    int lastPage = -1;
    TWizardDriver driver([&](TDBEvolverForm* w) {
        if (w->PageIndex() == lastPage)
            return;
        lastPage = w->PageIndex();
        switch (w->PageIndex()) {
        case TDBEvolverForm::pgBackup:
            QTest::mouseClick(Button(w, "btnBackup"), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case TDBEvolverForm::pgDataFileLocation:
        {
            // On its round mark: the middle of the wide button lies beyond its text.
            auto* radio = w->findChild<QRadioButton*>(QStringLiteral("rbJustUpgrading"));
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            EXPECT_TRUE(radio->isChecked());
        }
            QTest::mouseClick(Button(w, "btnLocationNext"), Qt::LeftButton);
            break;
        case TDBEvolverForm::pgUpgrade:
            w->findChild<QCheckBox*>(QStringLiteral("cbForceFailure"))->setChecked(true);
            QTest::mouseClick(Button(w, "btnUpgradeNow"), Qt::LeftButton);
            break;
        case TDBEvolverForm::pgFailed:
            log = w->LogText();
            QTest::mouseClick(Button(w, "btnCopyLog"), Qt::LeftButton);
            QTest::mouseClick(Button(w, "btnClose"), Qt::LeftButton);
            break;
        default: ADD_FAILURE() << "page " << w->PageIndex(); w->done(mrCancel);
        }
    });
    EXPECT_THROW(fDB->Connect(folder, true), EkvSilentAbort);
    EXPECT_FALSE(fDB->IsConnected());
    EXPECT_EQ(script.Pending(), 0);
    const QStringList lines = log.split(QLatin1Char('\n'));
    EXPECT_FALSE(lines.contains(QStringLiteral("Beginning backup (could take up to 2 minutes)...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ERROR: Failed to upgrade your data files.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Failed to update your data files (FORCED, Debug)")))
        << log.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Successfully Rolled Back Changes."));
    EXPECT_EQ(QApplication::clipboard()->text(), log);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(TDM_DB::DatabaseFileName())));
    EXPECT_DOUBLE_EQ(StoredVersion(folder), 2.5);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(TloDBEvolver::V2BackupFolderName(QDate::currentDate()))))
        << log.toStdString();
}

} // namespace
