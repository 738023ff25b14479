// The about box: the build it names and the connection it reports.
#include "DatabaseTestSupport.h"
#include "QuillaryTest.h"
#include "UiTestSupport.h"
#include "kvDM_DB.h"
#include "kvSessions.h"
#include "kvShellSessionHost.h"
#include "kvUtils.h"
#include "kvuiAboutForm.h"
#include "kvuiDialogScript.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutBoxTest, NamesTheBuildAndTheConnection)
{
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("about"));
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
    const auto done = qScopeGuard([] {
        TSessionManager::ReleaseInstance();
        DM_DB->Disconnect(false);
        DM_DB = nullptr;
        kvgDatabase = nullptr;
    });

    TAboutForm about;
    about.show();
    kvProcessEvents();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Quillary"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), kvBuildVersionStringBranding());
    EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("Image"))->isVisible());
    EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("Image1"))->isVisible());

    auto* details = about.findChild<QPushButton*>(QStringLiteral("RzButton1"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("You are not currently connected to a database."), mrOk);
        QTest::mouseClick(details, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    LoginQuietly(folder);
    TkvDialogScript script;
    script.Expect(QStringLiteral("Database Connection Details:\n\nYou are connected to a Local Folder located at:\n") +
                      DM_DB->DatabaseLocation(),
                  mrOk);
    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_EQ(script.Pending(), 0);
    SessionManager()->Logout();
}

} // namespace
