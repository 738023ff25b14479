// The day in the shop on a throwaway quillary-server: this process is the
// station that runs the day through its main window; a second station, in
// a process of its own, follows the open list of estimates and jobs. The
// backup is written by the server and opened in a fresh local folder.
#include "DayInTheShop.h"
#include "DayOnTheServer.h"

#include "QuillaryTest.h"
#include "TestServer.h"
#include "kvSecretStore.h"
#include "kvSessions.h"
#include "kvuiDialogScript.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

namespace {

using QuillaryDay::cPatience;
using QuillaryDay::OpenListShows;

TEST_F(DayInTheShop, OnAServerWithASecondStation)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    // The station leaves before its server stops, however the day ends: a
    // station still logged in would be taking its connection up again.
    const auto leave = qScopeGuard([] { SessionManager()->Logout(); });
    // What the shop's administrator set up on this computer; the station
    // asks for the two lines the server printed when it first connects,
    // and keeps them.
    bool joined = false;
    QuillaryDay::PrepareTheStation(
        server, [this](QWidget* aDialog) { Snap(aDialog, QStringLiteral("server-access")); }, &joined);

    ASSERT_NO_FATAL_FAILURE(StartOnTheServer(server.ServerPath()));
    EXPECT_TRUE(joined);
    EXPECT_EQ(kvServerAccessSecret(), server.Secret());
    ASSERT_NO_FATAL_FAILURE(CheckTheFirstStart());

    // The second station reads the open list of the database just built.
    std::unique_ptr<QProcess> station = server.StartStation(QStringLiteral("openlist"));
    const QString ready = TTestServer::WaitForLine(*station, QStringLiteral("READY"), cPatience);
    ASSERT_TRUE(ready.startsWith(QLatin1String("READY"))) << ready.toStdString();
    EXPECT_FALSE(ready.contains(QStringLiteral("Acme Signs"))) << ready.toStdString();

    ASSERT_NO_FATAL_FAILURE(AddCustomerAndVendor());
    ASSERT_NO_FATAL_FAILURE(QuoteAndSave());
    // The estimate stored here appears in the other station's open list.
    EXPECT_TRUE(OpenListShows(*station, QStringLiteral("1000 Acme Signs")));
    ASSERT_NO_FATAL_FAILURE(ReopenTheEstimate());
    ASSERT_NO_FATAL_FAILURE(ConvertAndInvoice());
    ASSERT_NO_FATAL_FAILURE(OrderTheSheets());

    // A backup on a server needs single-user mode, which the ribbon's
    // command takes (the second station reads the database without a
    // session of its own, so it does not stand in the way).
    ASSERT_NO_FATAL_FAILURE(TakeSingleUserMode());
    // The server writes the backup and hands it over; it opens in a fresh
    // folder here, after the question about leaving the server.
    const QString archive = BackUp();
    ASSERT_NO_FATAL_FAILURE(RestoreIntoAFreshFolder(
        archive, {QStringLiteral("You are attempting to connect to a local data folder, but you were previously "
                                 "connected to an Quillary Multi-User server.\r\n\r\nPlease keep in mind that any "
                                 "work you do in the local database will not be visible to the clients connected to "
                                 "the multi-user server nor can those changes be merged with the data on the "
                                 "multi-user server.\r\n\r\nBasically, we just want to be sure this is what you "
                                 "intend before connecting you to the local folder.\r\n\r\nProceed?")}));
    ASSERT_NO_FATAL_FAILURE(CloseAndStartAgain());
    station->kill();
    station->waitForFinished();
}

} // namespace
