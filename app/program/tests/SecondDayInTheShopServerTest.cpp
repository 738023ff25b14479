// The second day in the shop on a throwaway quillary-server: the first
// generation's data imported into the server's database, the day's work
// done at this station, and a second station, in a process of its own,
// that sees the new estimate and the imported customers in its lists.
#include "DayOnTheServer.h"
#include "SecondDayInTheShop.h"

#include "QuillaryTest.h"
#include "TestServer.h"
#include "kvSessions.h"
#include "kvuiEditEstimateJobForms.h"
#include "qlboFinDoc.h"

#include <QProcess>
#include <QScopeGuard>

namespace {

using QuillaryDay::cPatience;

TEST_F(SecondDayInTheShop, OnAServerWithASecondStation)
{
    if (!TTestServer::PostgresInstalled() && !QuillaryTest::PostgresRequired())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    TTestServer server;
    QString error;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    // The station leaves before its server stops, however the day ends: a
    // station still logged in would be taking its connection up again.
    const auto leave = qScopeGuard([] { SessionManager()->Logout(); });
    bool joined = false;
    QuillaryDay::PrepareTheStation(server, {}, &joined);
    ASSERT_NO_FATAL_FAILURE(StartOnTheServer(server.ServerPath()));
    EXPECT_TRUE(joined);

    // The import needs the database to itself.
    ASSERT_NO_FATAL_FAILURE(TakeSingleUserMode());
    ASSERT_NO_FATAL_FAILURE(ImportTheFirstGeneration());
    EXPECT_FALSE(SessionManager()->IsLocalSession());
    ASSERT_NO_FATAL_FAILURE(ImportContacts());
    ASSERT_NO_FATAL_FAILURE(WorkOutTheHourlyRate());

    // The second station follows the open list while the estimate is made.
    std::unique_ptr<QProcess> station = server.StartStation(QStringLiteral("openlist"));
    const QString ready = TTestServer::WaitForLine(*station, QStringLiteral("READY"), cPatience);
    ASSERT_TRUE(ready.startsWith(QLatin1String("READY"))) << ready.toStdString();
    ASSERT_NO_FATAL_FAILURE(EstimateWithEveryPlugin());
    const QString number = OpenEstimate()->FinDoc()->Number();
    EXPECT_TRUE(QuillaryDay::OpenListShows(*station, number + QLatin1Char(' ') + EstimateCustomer()));
    station->kill();
    station->waitForFinished();

    // Its customer list holds the imported customers and the contacts.
    std::unique_ptr<QProcess> customers = server.StartStation(QStringLiteral("customers"));
    const QString line = TTestServer::WaitForLine(*customers, QStringLiteral("CUSTOMERS "), cPatience);
    ASSERT_TRUE(line.startsWith(QLatin1String("CUSTOMERS "))) << line.toStdString();
    const QStringList names = line.mid(10).split(QLatin1Char(';'));
    for (const QString& name : ImportedCustomers() + ContactCustomers())
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " not in " << line.toStdString();
    customers->waitForFinished(cPatience);

    ASSERT_NO_FATAL_FAILURE(ConvertAndPrintTheJobPapers());
    ASSERT_NO_FATAL_FAILURE(PrintTheReports());
    ASSERT_NO_FATAL_FAILURE(BringTheAccountsUpToDate());
    ASSERT_NO_FATAL_FAILURE(QuoteForAnImportedContact());
}

} // namespace
