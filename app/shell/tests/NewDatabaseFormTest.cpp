#include "QuillaryTest.h"
#include "kvDM_DB.h"
#include "kvError.h"
#include "kvRegistry.h"
#include "kvSessions.h"
#include "kvuiDialogScript.h"
#include "kvuiNewDatabaseForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kSelectFolder = QStringLiteral("Select folder for new database");
const QString kFailed = QStringLiteral("Failed to create database.");
const QString kCreated = QStringLiteral("Database successfully created!");

class NewDatabaseFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDB = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
        Form.SetSession(
            [this](const TConnectionInfo* aInfo, bool aQuiet, bool aWelcomeWizard, const QString& aUser) {
                EXPECT_FALSE(aQuiet);
                EXPECT_FALSE(aWelcomeWizard);
                EXPECT_TRUE(aUser.isEmpty());
                EXPECT_NE(QApplication::overrideCursor(), nullptr) << "hourglass while logging in";
                Logins << aInfo->PathToDatabase();
                if (!Refusal.isEmpty())
                    throw EkvError(Refusal);
            },
            [this] { ++Logouts; });
        Create = Form.findChild<QPushButton*>(QStringLiteral("btnCreateDatabase"));
        SelectFolder = Form.findChild<QPushButton*>(QStringLiteral("btnSelectFolder"));
        Folder = Form.findChild<QLineEdit*>(QStringLiteral("edtFolder"));
        ASSERT_TRUE(Create && SelectFolder && Folder);
        Form.show();
    }
    void TearDown() override
    {
        kvgDatabase = nullptr;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Picks the folder through the folder dialog.
    void Pick(const QString& aFolder)
    {
        TkvDialogScript script;
        script.Expect(kSelectFolder, TkvPromptAnswer::Text(aFolder));
        QTest::mouseClick(SelectFolder, Qt::LeftButton);
    }
    // Clicks "Create Database", expecting exactly that message.
    void CreateExpecting(const QString& aMessage)
    {
        TkvDialogScript script;
        script.Expect(aMessage, mrOk);
        QTest::mouseClick(Create, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }

    TDM_DB* fDB = nullptr;
    TNewDatabaseForm Form;
    QPushButton* Create = nullptr;
    QPushButton* SelectFolder = nullptr;
    QLineEdit* Folder = nullptr;
    QString Refusal;
    QStringList Logins;
    int Logouts = 0;
};

} // namespace

// Until a folder is picked the create button stays hidden and the default is
// the data root's "Data" folder; a cancelled choice changes nothing.
TEST_F(NewDatabaseFormTest, PickingAFolder)
{
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("New Database"));
    EXPECT_EQ(Form.HelpContext(), 2520);
    EXPECT_EQ(QDir::cleanPath(Form.PathName()),
              QDir::cleanPath(QuillaryTest::DataRoot() + QStringLiteral("/Quillary/Data")));
    EXPECT_EQ(Folder->text(), QStringLiteral("Click the Select Folder button >>"));
    EXPECT_TRUE(Folder->isReadOnly());
    EXPECT_FALSE(Create->isVisible());
    EXPECT_FALSE(Form.findChild<QLabel*>(QStringLiteral("lblProgress"))->isVisible());

    Pick(QString());
    EXPECT_FALSE(Create->isVisible());

    const QString folder = QuillaryTest::NewTempFolder();
    Pick(folder);
    EXPECT_TRUE(Create->isVisible());
    EXPECT_TRUE(Form.findChild<QLabel*>(QStringLiteral("lblProgress"))->isVisible());
    EXPECT_EQ(Folder->text(), folder);
    EXPECT_EQ(Form.PathName(), folder);
}

// A new database in a folder that does not exist yet: the folder is made,
// the database built there, and the login goes to it.
TEST_F(NewDatabaseFormTest, CreatesTheDatabaseAndLogsInToIt)
{
    const QString folder = QuillaryTest::NewTempFolder() + QStringLiteral("/shop/data");
    Pick(folder);
    CreateExpecting(kCreated);
    EXPECT_TRUE(TDM_DB::FolderContainsQ2DataFiles(folder));
    EXPECT_EQ(Logins, QStringList{folder});
    ASSERT_NE(Form.ConnectionInfo(), nullptr);
    EXPECT_EQ(Form.ConnectionInfo()->ConnectionMode(), cmSingleUser);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.result(), mrOk);
    EXPECT_EQ(Logouts, 0);
}

// A refused login logs out and reports the failure; the database stays.
TEST_F(NewDatabaseFormTest, AFailedLoginLogsOutAndFails)
{
    const QString folder = QuillaryTest::NewTempFolder();
    Pick(folder);
    Refusal = QStringLiteral("refused");
    CreateExpecting(kFailed);
    EXPECT_EQ(Logouts, 1);
    EXPECT_EQ(Form.result(), mrCancel);
    EXPECT_TRUE(TDM_DB::FolderContainsQ2DataFiles(folder));
}

// A folder that already holds a database is not overwritten without consent
// (the module's question, declined here); nothing is logged in.
TEST_F(NewDatabaseFormTest, DecliningToReplaceADatabaseFails)
{
    const QString folder = QuillaryTest::NewTempFolder();
    ASSERT_TRUE(fDB->CreateDatabaseInFolder(folder));
    QFile database(QDir(folder).filePath(TDM_DB::DatabaseFileName()));
    const qint64 size = database.size();
    Pick(folder);
    CreateExpecting(kFailed);
    EXPECT_TRUE(Logins.isEmpty());
    EXPECT_EQ(Form.result(), mrCancel);
    EXPECT_EQ(database.size(), size);
}

// A folder that cannot be made is reported by name; nothing else happens.
TEST_F(NewDatabaseFormTest, AFolderThatCannotBeMade)
{
    const QString blocker = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = blocker + QStringLiteral("/data");
    Pick(folder);
    CreateExpecting(QStringLiteral("Failed to create folder ") + folder);
    EXPECT_TRUE(Logins.isEmpty());
    EXPECT_TRUE(Form.isVisible());
}

// With the session manager: the new database is open and the built-in
// administrator logged in to it.
TEST_F(NewDatabaseFormTest, LogsInThroughTheSessionManager)
{
    const auto cleanUp = qScopeGuard([] {
        TSessionManager::ReleaseInstance();
        RegGate->RegCU()->EraseSection(QStringLiteral("ConnectionInfo"));
    });
    Form.SetSession({}, {});
    const QString folder = QuillaryTest::NewTempFolder();
    Pick(folder);
    CreateExpecting(kCreated);
    EXPECT_EQ(Form.result(), mrOk);
    ASSERT_TRUE(SessionManager()->IsLoggedIn());
    EXPECT_EQ(QDir::cleanPath(fDB->DatabaseLocation()), QDir::cleanPath(folder));
    EXPECT_EQ(RegGate->RegCU()->ReadString(QStringLiteral("ConnectionInfo"), QStringLiteral("PathToDatabase"), QString()),
              folder);
    SessionManager()->Logout();
}
