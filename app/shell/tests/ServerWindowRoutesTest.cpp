// The main window's routes that take another way when the database is a
// multi-user server's, driven as a user drives them through a throwaway
// quillary-server joined from the ribbon, and the same routes on a local
// data folder: the Switch Modes command and the About box's connection
// details.
#include "Broker.h"
#include "ServerStationTest.h"
#include "TestServer.h"
#include "UiTestSupport.h"
#include "kvDM_DB.h"
#include "kvSessions.h"
#include "kvuiAboutForm.h"
#include "kvuiDialogScript.h"
#include "kvuiMainForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kLockTaken = QStringLiteral(
    "You are now the only user who can use this database until you disconnect or release your lock on the "
    "database.");
const QString kLockRefused =
    QStringLiteral("Cannot obtain an exclusive lock because others are currently logged in to the multi-user "
                   "database.\r\rAsk them to log out and then you can obtain an exclusive lock.");
const QString kLockReleased =
    QStringLiteral("You have released your lock on the database.  Other users may now connect to the database.");

class ServerWindowRoutesTest : public ServerStationTest
{
protected:
    // The exclusive locks granted on the server, as another station's
    // connection sees them.
    int LocksSeenByAnotherStation() const
    {
        const std::unique_ptr<TBroker> other = fDB->NewConnection();
        QSqlQuery q = other->Execute(QStringLiteral(
            "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid <> pg_backend_pid()"));
        return q.next() ? q.value(0).toInt() : -1;
    }
    bool CaptionEndsWith(const char* aTail) const { return Form->windowTitle().endsWith(QString::fromLatin1(aTail)); }
};

} // namespace

// Switch Modes is there on a server only, where it takes and gives back the
// server's exclusive lock, and is refused while another station is in; a
// local folder is the station's alone, in
// single-user mode however the user reached it.
TEST_F(ServerWindowRoutesTest, SwitchModesOnAServerTakesItsLockAndALocalFolderNeedsNone)
{
    struct TRow
    {
        const char* Name;
        TWay Way;
        QString Path;
        bool Server;
    };
    const TRow rows[] = {
        {"the server typed in the server box", TWay::ServerBox, Server().ServerPath(), true},
        {"a folder from Connect To Local Folder", TWay::LocalFolderCommand, fFolder, false},
        {"a folder typed in the server box", TWay::ServerBox, fFolder, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Join(row.Way, row.Path);
        if (!SessionManager()->IsLoggedIn())
            continue;
        EXPECT_EQ(SessionManager()->IsLocalSession(), !row.Server);
        EXPECT_EQ(Form->CommandVisible(QStringLiteral("acSwitchModes")), row.Server);
        if (row.Server) {
            // Joined in multi-user mode; the command takes the lock the
            // other stations see, and gives it back.
            EXPECT_FALSE(SessionManager()->SingleUserMode());
            EXPECT_TRUE(CaptionEndsWith(" - [Multi-UserMode]")) << Form->windowTitle().toStdString();
            EXPECT_EQ(LocksSeenByAnotherStation(), 0);
            TkvDialogScript script;
            // Refused while another station is in, with the reason.
            auto other = Server().StartStation(QStringLiteral("session"));
            ASSERT_EQ(TTestServer::WaitForLine(*other, QStringLiteral("READY")), QStringLiteral("READY"));
            const auto tell = [&other](const char* aCommand) {
                other->write(QByteArray(aCommand) + '\n');
                return TTestServer::WaitForLine(*other, QString(), 60000);
            };
            ASSERT_EQ(tell("multi"), QStringLiteral("IN SHARED"));
            script.Expect(kLockRefused, mrOk);
            Run("acSwitchModes");
            EXPECT_EQ(script.Prompts().last().Type, mtError);
            EXPECT_FALSE(SessionManager()->SingleUserMode());
            EXPECT_TRUE(CaptionEndsWith(" - [Multi-UserMode]")) << Form->windowTitle().toStdString();
            EXPECT_EQ(LocksSeenByAnotherStation(), 0);
            // Alone again, the station takes the lock.
            ASSERT_EQ(tell("out"), QStringLiteral("OUT"));
            script.Expect(kLockTaken, mrOk);
            Run("acSwitchModes");
            EXPECT_TRUE(SessionManager()->SingleUserMode());
            EXPECT_TRUE(CaptionEndsWith(" - [Single-UserMode]")) << Form->windowTitle().toStdString();
            EXPECT_EQ(Form->Command(QStringLiteral("acSwitchModes"))->text(),
                      QStringLiteral("Switch to multi-&user mode"));
            EXPECT_EQ(LocksSeenByAnotherStation(), 1);
            script.Expect(kLockReleased, mrOk);
            Run("acSwitchModes");
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_FALSE(SessionManager()->SingleUserMode());
            EXPECT_TRUE(CaptionEndsWith(" - [Multi-UserMode]")) << Form->windowTitle().toStdString();
            EXPECT_EQ(LocksSeenByAnotherStation(), 0);
        } else {
            // Nothing to switch: the work that needs single-user mode is
            // open to the user at once.
            EXPECT_TRUE(SessionManager()->SingleUserMode());
            EXPECT_TRUE(CaptionEndsWith(" - [Single-UserMode]")) << Form->windowTitle().toStdString();
        }
        Run("acCloseDatabase");
        EXPECT_FALSE(SessionManager()->IsLoggedIn());
        EXPECT_FALSE(Form->CommandVisible(QStringLiteral("acSwitchModes"))) << "disconnected";
    }
}

// "Connection Details" names a server where it names a local folder: the
// kind of database and the place the user joined.
TEST_F(ServerWindowRoutesTest, AboutBoxNamesTheServerAsItNamesALocalFolder)
{
    // The About box opened from the ribbon, its "Connection Details"
    // clicked: what the message says.
    const auto details = [this] {
        QString said;
        kvWhenModal([&said] {
            QWidget* modal = QApplication::activeModalWidget();
            const auto close = qScopeGuard([modal] {
                if (modal)
                    modal->close();
            });
            auto* about = qobject_cast<TAboutForm*>(modal);
            ASSERT_NE(about, nullptr);
            TkvDialogScript script;
            script.Expect(QString(), mrOk);
            QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("RzButton1")), Qt::LeftButton);
            ASSERT_EQ(script.Prompts().size(), 1);
            EXPECT_EQ(script.Prompts().first().Type, mtInformation);
            said = script.Prompts().first().Text;
        });
        Run("acAbout");
        return said;
    };
    EXPECT_EQ(details(), QStringLiteral("You are not currently connected to a database."));
    const std::pair<QString, QString> rows[] = {
        {Server().ServerPath(), QStringLiteral("Multi-User Server")},
        {fFolder, QStringLiteral("Local Folder")},
    };
    for (const auto& [path, kind] : rows) {
        SCOPED_TRACE(kind.toStdString());
        Join(path == fFolder ? TWay::LocalFolderCommand : TWay::ServerBox, path);
        EXPECT_EQ(details(), QStringLiteral("Database Connection Details:\n\nYou are connected to a ") + kind +
                                 QStringLiteral(" located at:\n") + QDir::cleanPath(path));
        Run("acCloseDatabase");
    }
}
