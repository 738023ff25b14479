#include "Broker.h"
#include "QuillaryTest.h"
#include "kvDM_DB.h"
#include "kvuiDBStressTester.h"
#include "kvuiDialogScript.h"
#include "kvuiHealthCheckForm.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ShellDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDB = new TDM_DB;
        kvgDatabase = TkvIntfPtr<IkvDatabase>(fDB);
        DM_DB = fDB;
        ASSERT_TRUE(fDB->Connect(QuillaryTest::NewTempFolder(), true));
    }
    void TearDown() override
    {
        fDB->Disconnect(false);
        kvgDatabase = nullptr;
    }
    TDM_DB* fDB = nullptr;
};

} // namespace

TEST_F(ShellDatabaseTest, HealthCheckToolsRunFromTheirPages)
{
    THealthCheckForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillary Health Check"));
    auto* tools = form.findChild<QComboBox*>(QStringLiteral("cbTool"));
    ASSERT_TRUE(tools);
    QStringList captions;
    for (int i = 0; i < tools->count(); ++i)
        captions << tools->itemText(i);
    EXPECT_EQ(captions, QStringList({"Duplicate Index Value Repair Tool", "TQLboHardNumbers Error",
                                     "Clean up proof image links", "Direct SQL Tool", "Settings Editor"}));
    EXPECT_TRUE(form.findChild<QPushButton*>(QStringLiteral("btnOK"))->isDefault());

    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnRepair0")), Qt::LeftButton);
    EXPECT_TRUE(form.findChild<QPlainTextEdit*>(QStringLiteral("memLog0"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("No duplicates exist, all is well.")));

    tools->setCurrentIndex(3);
    auto* sql = form.findChild<QPlainTextEdit*>(QStringLiteral("memSQL"));
    auto* results = form.findChild<QPlainTextEdit*>(QStringLiteral("memResults"));
    auto* execute = form.findChild<QPushButton*>(QStringLiteral("btnExecute"));
    sql->setPlainText(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', "
                                     "'Joe''s', 1, 'x')"));
    QTest::mouseClick(execute, Qt::LeftButton);
    EXPECT_EQ(results->toPlainText(), QStringLiteral("Rows Affected: 1"));
    sql->setPlainText(QStringLiteral("SELECT Id FROM Settings"));
    QTest::mouseClick(execute, Qt::LeftButton);
    EXPECT_EQ(form.findChild<QTableView*>(QStringLiteral("grdResults"))->model()->rowCount(), 1);
    sql->setPlainText(QStringLiteral("SELECT nonsense FROM nowhere"));
    QTest::mouseClick(execute, Qt::LeftButton);
    EXPECT_TRUE(results->toPlainText().startsWith(QStringLiteral("Error: ")));

    int backups = 0;
    form.OnBackupNow = [&] { ++backups; };
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnBackupNow")), Qt::LeftButton);
    EXPECT_EQ(backups, 1);
}

// No thread for a count of 0; each thread's 63 lines reach the log.
TEST_F(ShellDatabaseTest, StressTesterLogsEachThreadsLines)
{
    TDBTesterForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Database Stress Tester"));
    auto* count = form.findChild<QSpinBox*>(QStringLiteral("edtThreadCount"));
    auto* start = form.findChild<QPushButton*>(QStringLiteral("btnStart"));
    auto* log = form.findChild<QPlainTextEdit*>(QStringLiteral("memLog"));
    ASSERT_TRUE(count && start && log);
    EXPECT_EQ(count->value(), 25);
    count->setValue(0);
    QTest::mouseClick(start, Qt::LeftButton);
    form.WaitForThreads();
    EXPECT_TRUE(log->toPlainText().isEmpty());

    count->setValue(3);
    QTest::mouseClick(start, Qt::LeftButton);
    form.WaitForThreads();
    const QStringList lines = log->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3 * 63);
    QMap<QString, int> perThread;
    for (const QString& line : lines)
        ++perThread[line.section(QStringLiteral(": "), 0, 0)];
    // Two threads may draw the same name: then they share a count.
    int total = 0;
    for (const int n : perThread)
        total += n;
    EXPECT_EQ(total, 189);
    for (const int n : perThread)
        EXPECT_EQ(n % 63, 0);
    // No user is logged in, so no session row takes the writes: every round
    // says it failed, and the window counts them.
    EXPECT_EQ(lines.filter(QStringLiteral(": ... FAILED to update User Session: ")).size(), 93);
    EXPECT_EQ(lines.filter(QStringLiteral(": ... Updated User Session")).size(), 0);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lblFailures"))->text(),
              QStringLiteral("Failed session updates: 93"));
}
