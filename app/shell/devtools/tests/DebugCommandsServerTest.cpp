// The developer commands that take another way on a multi-user server,
// run from the main window's Debug group (wired as a developer build wires
// it) on a station joined to a throwaway quillary-server, and the same
// commands on a local data folder: the stress tester's connections and the
// anonymiser's refusal.
#include "Broker.h"
#include "ServerStationTest.h"
#include "TestServer.h"
#include "kvDM_DB.h"
#include "kvDebugCommands.h"
#include "kvSessions.h"
#include "kvuiDBStressTester.h"
#include "kvuiDialogScript.h"
#include "kvuiMainForm.h"
#include "qlboUserSession.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class DebugCommandsServerTest : public ServerStationTest
{
protected:
    void SetUp() override
    {
        ServerStationTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        kvAddDebugCommands(Form.get(), TkvDebugServices());
    }
    // Runs aName; aInside gets the modal window the command opens (closed
    // after it). The name of that window's class, empty when none opened.
    QString RunModal(const char* aName, const std::function<void(QWidget*)>& aInside = {})
    {
        QString opened;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !opened.isEmpty())
                return;
            opened = QString::fromLatin1(modal->metaObject()->className());
            if (aInside)
                aInside(modal);
            modal->close();
        });
        watch.start();
        Run(aName);
        return opened;
    }
    QVariant Scalar(const QString& aSql, const QVariantList& aValues = {}) const
    {
        QSqlQuery q = fDB->Broker()->Execute(aSql, aValues);
        return q.next() ? q.value(0) : QVariant();
    }
};

} // namespace

// The stress tester keeps the session alive from threads on connections of
// their own: through the server they join as the station joined it, and
// every write lands as on one machine.
TEST_F(DebugCommandsServerTest, StressTesterWritesThroughTheServerAsOnOneMachine)
{
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "local folder");
        Join(server ? TWay::ServerBox : TWay::LocalFolderCommand, server ? Server().ServerPath() : fFolder);
        if (!SessionManager()->IsLoggedIn())
            continue;
        EXPECT_EQ(SessionManager()->IsLocalSession(), !server);
        const QString session = SessionManager()->UserSession()->Id();
        fDB->Broker()->Execute(QStringLiteral("UPDATE Sessions SET KeepAliveDateTime=NULL WHERE Id=?"), {session});
        QStringList lines;
        int threads = 0;
        int failures = -1;
        QString label;
        const QString opened = RunModal("acStressTestDatabase", [&](QWidget* aDialog) {
            auto* form = aDialog->findChild<TDBTesterForm*>();
            ASSERT_NE(form, nullptr);
            // As many threads as the window offers.
            threads = form->findChild<QSpinBox*>(QStringLiteral("edtThreadCount"))->value();
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnStart")), Qt::LeftButton);
            form->WaitForThreads();
            lines = form->findChild<QPlainTextEdit*>(QStringLiteral("memLog"))->toPlainText().split(QLatin1Char('\n'));
            failures = form->Failures();
            label = form->findChild<QLabel*>(QStringLiteral("lblFailures"))->text();
        });
        EXPECT_EQ(opened, QStringLiteral("QDialog"));
        EXPECT_EQ(threads, 25);
        EXPECT_EQ(lines.size(), threads * 63);
        EXPECT_EQ(lines.filter(QStringLiteral(": ... Updated User Session")).size(), threads * 31)
            << lines.filter(QStringLiteral("FAILED")).value(0).toStdString();
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(label, QStringLiteral("Failed session updates: 0"));
        EXPECT_FALSE(Scalar(QStringLiteral("SELECT KeepAliveDateTime FROM Sessions WHERE Id=?"), {session}).isNull());
        Run("acCloseDatabase");
    }
}

// The anonymiser rewrites what it finds: a server's database is refused,
// naming it, where a local folder is asked about and opened.
TEST_F(DebugCommandsServerTest, AnonymiserRefusesTheServerAndAsksForALocalFolder)
{
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "local folder");
        const QString path = server ? Server().ServerPath() : fFolder;
        Join(server ? TWay::ServerBox : TWay::LocalFolderCommand, path);
        if (!SessionManager()->IsLoggedIn())
            continue;
        TkvDialogScript script;
        if (server)
            script.Expect(QStringLiteral("The anonymiser rewrites the data it finds. It runs on a copy in a local "
                                         "data folder, never on the shop's server database (%1).")
                              .arg(path),
                          mrOk);
        else
            script.Expect(QStringLiteral("Replace the customers, users, salespeople, proof copyright text, "
                                         "transaction numbers and descriptions of the database in %1 with invented "
                                         "data? This cannot be undone.")
                              .arg(fDB->DatabaseLocation()),
                          mrOk);
        const QString opened = RunModal("acFaker");
        EXPECT_EQ(script.Pending(), 0);
        ASSERT_EQ(script.Prompts().size(), 1);
        EXPECT_EQ(script.Prompts().first().Type, server ? mtError : mtWarning);
        EXPECT_EQ(opened, server ? QString() : QStringLiteral("TFakerForm"));
        Run("acCloseDatabase");
    }
}
