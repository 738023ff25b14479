#include "kvDM_DB.h"
#include "kvError.h"
#include "kvuiDialogScript.h"
#include "kvuiSelectMultiUserServerDlg.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ServerDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dialog.SetDiscovery([this](int aTimeoutMS) {
            Scans.push_back(aTimeoutMS);
            if (!Failure.isEmpty())
                throw EkvError(Failure);
            return Network;
        });
        Dialog.SetSession(
            [this](const TConnectionInfo* aInfo, bool aQuiet, bool aWelcomeWizard, const QString& aUser) {
                EXPECT_FALSE(aQuiet);
                EXPECT_FALSE(aWelcomeWizard);
                EXPECT_TRUE(aUser.isEmpty());
                EXPECT_EQ(aInfo->ConnectionMode(), cmMultiUser);
                Logins << aInfo->PathToDatabase();
                if (!Refusal.isEmpty())
                    throw EkvError(Refusal);
            },
            [this] { return LoggedIn; });
        List = Dialog.findChild<QTreeWidget*>(QStringLiteral("DatabaseListView"));
        Connect = Dialog.findChild<QAction*>(QStringLiteral("acConnect"));
        ConnectButton = Dialog.findChild<QPushButton*>(QStringLiteral("btnConnect"));
        Rescan = Dialog.findChild<QPushButton*>(QStringLiteral("btnRescan"));
        ASSERT_TRUE(List && Connect && ConnectButton && Rescan);
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < List->topLevelItemCount(); ++i)
            rows << List->topLevelItem(i)->text(0);
        return rows;
    }

    TSelectMultiUserServerDlg Dialog;
    QTreeWidget* List = nullptr;
    QAction* Connect = nullptr;
    QPushButton* ConnectButton = nullptr;
    QPushButton* Rescan = nullptr;
    QStringList Network;
    QString Failure;
    QString Refusal;
    bool LoggedIn = false;
    std::vector<int> Scans;
    QStringList Logins;
};

} // namespace

// Opening scans once; with nobody answering the list stays empty and Connect
// cannot be used; Rescan repeats the 120 ms scan and lists the answers in
// their order.
TEST_F(ServerDialogTest, ScanFillsTheListAndConnectNeedsASelection)
{
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Select Multi-User Network Server"));
    Dialog.show();
    EXPECT_EQ(Scans, std::vector<int>{120});
    EXPECT_EQ(List->topLevelItemCount(), 0);
    EXPECT_FALSE(Connect->isEnabled());
    EXPECT_FALSE(ConnectButton->isEnabled());

    Network = {QStringLiteral("QuillaryServer2011@10.0.0.7"), QStringLiteral("Back Office@10.0.0.9:16005")};
    QTest::mouseClick(Rescan, Qt::LeftButton);
    EXPECT_EQ(Scans, (std::vector<int>{120, 120}));
    EXPECT_EQ(Rows(), Network);
    EXPECT_FALSE(List->topLevelItem(0)->icon(0).isNull());
    EXPECT_FALSE(Connect->isEnabled());

    List->setCurrentItem(List->topLevelItem(1));
    EXPECT_TRUE(Connect->isEnabled());
    EXPECT_TRUE(ConnectButton->isEnabled());

    // A rescan that finds nobody takes the selection with the rows.
    Network.clear();
    QTest::mouseClick(Rescan, Qt::LeftButton);
    EXPECT_EQ(List->topLevelItemCount(), 0);
    EXPECT_FALSE(Connect->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A scan that fails shows its error and leaves no hourglass behind.
TEST_F(ServerDialogTest, AFailedScanRestoresTheCursor)
{
    Dialog.show();
    Failure = QStringLiteral("The network cannot be reached.");
    TkvDialogScript script;
    script.Expect(Failure, mrOk);
    QTest::mouseClick(Rescan, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Connect logs in to the chosen server as multi-user and closes with OK only
// once logged in; a refused login shows its message and keeps the dialog.
TEST_F(ServerDialogTest, ConnectLogsInToTheChosenServer)
{
    Network = {QStringLiteral("QuillaryServer2011@10.0.0.7"), QStringLiteral("Back Office@10.0.0.9")};
    Dialog.show();
    List->setCurrentItem(List->topLevelItem(1));

    Refusal = QStringLiteral("User Admin has an exclusive lock on the database.  The lock must be released before you "
                             "can connect.");
    {
        TkvDialogScript script;
        script.Expect(Refusal, mrOk);
        QTest::mouseClick(ConnectButton, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(Dialog.isVisible());

    Refusal.clear();
    Connect->trigger(); // the login ended without a user
    EXPECT_TRUE(Dialog.isVisible());

    LoggedIn = true;
    QTest::mouseClick(ConnectButton, Qt::LeftButton);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), mrOk);
    EXPECT_EQ(Logins, QStringList(3, QStringLiteral("Back Office@10.0.0.9")));
}

// Without a discovery of its own the dialog asks the database module's host.
TEST(ServerDialogDefaultsTest, ScansThroughTheDatabaseModulesHost)
{
    class THost : public TkvDatabaseHost
    {
    public:
        QStringList DiscoverServers(int aTimeoutMS) override
        {
            return {QStringLiteral("Shop@10.0.0.%1").arg(aTimeoutMS)};
        }
    };
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    const auto release = qScopeGuard([] { kvgDatabase = nullptr; });
    db->SetHost(std::make_unique<THost>());
    TSelectMultiUserServerDlg dialog;
    dialog.show();
    const auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("DatabaseListView"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Shop@10.0.0.120"));
}
