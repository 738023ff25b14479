#include "Broker.h"
#include "QuillaryTest.h"
#include "QuillaryWait.h"
#include "kvDM_DB.h"
#include "kvuiDBStressTester.h"
#include "kvuiDialogScript.h"
#include "UiTestSupport.h"
#include "kvSettingsController.h"
#include "kvuiHealthCheckForm.h"
#include "kvuiSettingsEditorFrame.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QLineEdit>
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
    // The statements run on a thread of their own: a click starts them.
    const auto run = [&] {
        QTest::mouseClick(execute, Qt::LeftButton);
        ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return !form.RunsStatements(); }));
    };
    sql->setPlainText(QStringLiteral("INSERT INTO Settings (Class, Id, UpdateCount, Value) VALUES ('TkvboSetting', "
                                     "'Joe''s', 1, 'x')"));
    run();
    EXPECT_EQ(results->toPlainText(), QStringLiteral("Rows Affected: 1"));
    sql->setPlainText(QStringLiteral("SELECT Id FROM Settings"));
    run();
    EXPECT_EQ(form.findChild<QTableView*>(QStringLiteral("grdResults"))->model()->rowCount(), 1);
    EXPECT_EQ(results->toPlainText(), QStringLiteral("1 row"));
    // A result that names a column twice is shown whole.
    sql->setPlainText(QStringLiteral("SELECT Id, Value, Id FROM Settings"));
    run();
    const QAbstractItemModel* rows = form.findChild<QTableView*>(QStringLiteral("grdResults"))->model();
    ASSERT_EQ(rows->columnCount(), 3);
    EXPECT_EQ(rows->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Id (2)"));
    EXPECT_EQ(rows->index(0, 2).data().toString(), QStringLiteral("Joe's"));
    sql->setPlainText(QStringLiteral("SELECT nonsense FROM nowhere"));
    run();
    EXPECT_TRUE(results->toPlainText().startsWith(QStringLiteral("Error: ")));
    // Several statements run one after the other.
    sql->setPlainText(QStringLiteral("UPDATE Settings SET Value='y' WHERE Id='Joe''s';\n"
                                     "DELETE FROM Settings WHERE Value='y';"));
    run();
    EXPECT_EQ(results->toPlainText(), QStringLiteral("Rows Affected: 2"));

    int backups = 0;
    form.OnBackupNow = [&] { ++backups; };
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnBackupNow")), Qt::LeftButton);
    EXPECT_EQ(backups, 1);
}

// Statements that take long run while the window paints and says so; Cancel
// Statements stops them, and nothing of them is kept.
TEST_F(ShellDatabaseTest, DirectSqlRunsAsTheWindowPaintsAndCancelsKeepingNothing)
{
    THealthCheckForm form;
    form.show();
    form.findChild<QComboBox*>(QStringLiteral("cbTool"))->setCurrentIndex(3);
    auto* sql = form.findChild<QPlainTextEdit*>(QStringLiteral("memSQL"));
    auto* results = form.findChild<QPlainTextEdit*>(QStringLiteral("memResults"));
    auto* execute = form.findChild<QPushButton*>(QStringLiteral("btnExecute"));
    auto* cancel = form.findChild<QPushButton*>(QStringLiteral("btnCancelStatements"));
    EXPECT_FALSE(cancel->isEnabled());
    const auto count = [] {
        QSqlQuery q = DM_DB->Broker()->Execute(QStringLiteral("SELECT COUNT(*) FROM Settings"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    const int before = count();
    // A query without end, after a change.
    sql->setPlainText(QStringLiteral("DELETE FROM Settings;\nWITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                     "FROM c) SELECT count(*) FROM c"));
    QTest::mouseClick(execute, Qt::LeftButton);
    ASSERT_TRUE(form.RunsStatements());
    EXPECT_FALSE(execute->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(results->toPlainText(), QStringLiteral("The statements are running..."));
    // The window paints meanwhile.
    EXPECT_FALSE(form.grab().isNull());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QuillaryTest::WaitUntil([&] { return !form.RunsStatements(); }));
    const QString said = results->toPlainText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Error: The statements were cancelled at statement ")) &&
                said.endsWith(QStringLiteral(" of 2, and none of them was kept.")))
        << said.toStdString();
    EXPECT_TRUE(execute->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(count(), before);

    // Closing the window while they run cancels them too.
    QTest::mouseClick(execute, Qt::LeftButton);
    ASSERT_TRUE(form.RunsStatements());
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    EXPECT_FALSE(form.RunsStatements());
    EXPECT_EQ(count(), before);
}

// "Backup Now" offers the restore page only once its gate let it (the
// program closes its windows there); a refusal opens nothing, and without a
// gate only the backup page is there.
TEST_F(ShellDatabaseTest, BackupNowOffersTheRestoreOnlyThroughItsGate)
{
    enum class TGate { None, Agrees, Refuses };
    struct TCase
    {
        const char* Name;
        TGate Gate;
        bool Opens;
        bool RestoreOffered;
    };
    const TCase cases[] = {{"no gate", TGate::None, true, false},
                           {"gate agrees", TGate::Agrees, true, true},
                           {"gate refuses", TGate::Refuses, false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        THealthCheckForm form;
        form.show();
        int asked = 0;
        if (c.Gate != TGate::None)
            form.RestoreGate = [&] {
                ++asked;
                return c.Gate == TGate::Agrees;
            };
        bool opened = false;
        bool restoreOffered = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* tabs = QApplication::activeModalWidget()
                ? QApplication::activeModalWidget()->findChild<QTabWidget*>(QStringLiteral("Pages"))
                : nullptr;
            if (!tabs)
                return;
            opened = true;
            restoreOffered = tabs->isTabVisible(tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("tsRestore"))));
            QApplication::activeModalWidget()->close();
        });
        watch.start();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnBackupNow")), Qt::LeftButton);
        watch.stop();
        EXPECT_EQ(asked, c.Gate == TGate::None ? 0 : 1);
        EXPECT_EQ(opened, c.Opens);
        EXPECT_EQ(restoreOffered, c.RestoreOffered);
    }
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

namespace {

// The editor open in the grid's current cell.
QLineEdit* OpenEditor(QTableView* aGrid)
{
    return qobject_cast<QLineEdit*>(aGrid->indexWidget(aGrid->currentIndex()));
}

// The grid's cell as a user reaches it: a click on it, then F2 to edit.
QLineEdit* EditCell(QTableView* aGrid, int aRow, int aColumn)
{
    const QModelIndex cell = aGrid->model()->index(aRow, aColumn);
    QTest::mouseClick(aGrid->viewport(), Qt::LeftButton, {}, aGrid->visualRect(cell).center());
    QTest::keyClick(aGrid, Qt::Key_F2);
    return OpenEditor(aGrid);
}

QString Cell(QTableView* aGrid, int aRow, int aColumn)
{
    return aGrid->model()->index(aRow, aColumn).data().toString();
}

int RowOf(QTableView* aGrid, const QString& aName)
{
    for (int row = 0; row < aGrid->model()->rowCount(); ++row)
        if (Cell(aGrid, row, 0) == aName)
            return row;
    return -1;
}

} // namespace

TEST_F(ShellDatabaseTest, SettingsEditorInsertsEditsAndDeletes)
{
    kvgSettingsStore->UpdateSetting(QStringLiteral("Alpha"), QStringLiteral("1"));
    kvgSettingsStore->UpdateSetting(QStringLiteral("Beta"), QStringLiteral("2"));
    THealthCheckForm form;
    form.show();
    form.findChild<QComboBox*>(QStringLiteral("cbTool"))->setCurrentIndex(4);
    auto* grid = form.findChild<QTableView*>(QStringLiteral("grdSettings"));
    auto* editor = form.findChild<TkvSettingsEditorFrame*>();
    const auto button = [&](const char* aName) {
        return form.findChild<QPushButton*>(QString::fromLatin1(aName));
    };
    ASSERT_TRUE(grid && editor);
    const int rows = grid->model()->rowCount();
    ASSERT_GE(rows, 2);
    EXPECT_FALSE(button("btnPostSetting")->isEnabled());

    // Insert: the new row's name is being edited; Tab goes on to its value.
    QTest::mouseClick(button("btnInsertSetting"), Qt::LeftButton);
    EXPECT_EQ(editor->State(), TkvSettingsEditorFrame::dsInsert);
    EXPECT_FALSE(button("btnRefreshSettings")->isEnabled());
    auto* name = OpenEditor(grid);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->maxLength(), 255);
    QTest::keyClicks(name, QStringLiteral("Gamma"));
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_TRUE(OpenEditor(grid));
    EXPECT_EQ(grid->currentIndex().column(), 1);
    QTest::keyClicks(OpenEditor(grid), QStringLiteral("three"));
    QTest::mouseClick(button("btnPostSetting"), Qt::LeftButton);
    EXPECT_EQ(editor->State(), TkvSettingsEditorFrame::dsBrowse);
    EXPECT_EQ(kvgSettingsStore->GetSettingValue(QStringLiteral("Gamma"), QString()), QStringLiteral("three"));

    // A name that is taken is refused; the row stays for the user to mend
    // or cancel.
    QTest::mouseClick(button("btnInsertSetting"), Qt::LeftButton);
    ASSERT_TRUE(OpenEditor(grid));
    QTest::keyClicks(OpenEditor(grid), QStringLiteral("Alpha"));
    {
        TkvDialogScript script;
        script.Expect(QStringLiteral("There is already a setting named Alpha"), mrOk);
        QTest::mouseClick(button("btnPostSetting"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(editor->State(), TkvSettingsEditorFrame::dsInsert);
    QTest::mouseClick(button("btnCancelSetting"), Qt::LeftButton);
    EXPECT_EQ(grid->model()->rowCount(), rows + 1);

    // A stored value edited and cancelled comes back; edited again and left
    // for another row, it is posted.
    const int alpha = RowOf(grid, QStringLiteral("Alpha"));
    const int beta = RowOf(grid, QStringLiteral("Beta"));
    ASSERT_TRUE(alpha >= 0 && beta >= 0);
    QLineEdit* value = EditCell(grid, alpha, 1);
    ASSERT_TRUE(value);
    value->setText(QStringLiteral("changed"));
    // The editor hands its text over once it has handled the key.
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->State() == TkvSettingsEditorFrame::dsEdit; }, 5000));
    QTest::mouseClick(button("btnCancelSetting"), Qt::LeftButton);
    EXPECT_EQ(Cell(grid, alpha, 1), QStringLiteral("1"));
    value = EditCell(grid, alpha, 1);
    ASSERT_TRUE(value);
    value->setText(QStringLiteral("11"));
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->State() == TkvSettingsEditorFrame::dsEdit; }, 5000));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(beta, 0)).center());
    EXPECT_EQ(editor->State(), TkvSettingsEditorFrame::dsBrowse);
    EXPECT_EQ(kvgSettingsStore->GetSettingValue(QStringLiteral("Alpha"), QString()), QStringLiteral("11"));
    // The stored name cannot be edited.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(alpha, 0)).testFlag(Qt::ItemIsEditable));

    // Delete asks first (Beta is the current row).
    {
        TkvDialogScript script;
        script.Expect(TkvSettingsEditorFrame::DeleteQuestion(), mrCancel);
        script.Expect(TkvSettingsEditorFrame::DeleteQuestion(), mrOk);
        QTest::mouseClick(button("btnDeleteSetting"), Qt::LeftButton);
        EXPECT_TRUE(kvgSettingsStore->SettingExists(QStringLiteral("Beta")));
        QTest::mouseClick(button("btnDeleteSetting"), Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_FALSE(kvgSettingsStore->SettingExists(QStringLiteral("Beta")));
    EXPECT_EQ(grid->model()->rowCount(), rows);

    // Refresh reads what others changed.
    kvgSettingsStore->UpdateSetting(QStringLiteral("Alpha"), QStringLiteral("from elsewhere"));
    QTest::mouseClick(button("btnRefreshSettings"), Qt::LeftButton);
    EXPECT_EQ(Cell(grid, RowOf(grid, QStringLiteral("Alpha")), 1), QStringLiteral("from elsewhere"));
}

// A setting typed and confirmed with Enter but not posted goes with OK: a
// second Enter (OK is the default button) posts it; one that cannot be
// posted keeps the window open with it, and Escape asks before it goes.
TEST_F(ShellDatabaseTest, SettingsEditorPostsTheSettingBeingEditedOnOK)
{
    kvgSettingsStore->UpdateSetting(QStringLiteral("Alpha"), QStringLiteral("1"));
    THealthCheckForm form;
    kvWhenModal([&] {
        // A failed step leaves the window open: it goes all the same.
        const auto closeAnyway = qScopeGuard([&] {
            if (form.isVisible())
                form.reject();
        });
        QApplication::setActiveWindow(&form);
        form.findChild<QComboBox*>(QStringLiteral("cbTool"))->setCurrentIndex(4);
        auto* grid = form.findChild<QTableView*>(QStringLiteral("grdSettings"));
        auto* editor = form.findChild<TkvSettingsEditorFrame*>();
        ASSERT_TRUE(grid && editor);

        QLineEdit* value = EditCell(grid, RowOf(grid, QStringLiteral("Alpha")), 1);
        ASSERT_TRUE(value);
        value->setText(QStringLiteral("typed"));
        QTest::keyClick(value, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->State() == TkvSettingsEditorFrame::dsEdit; }, 5000));
        {
            // Escape asks; No keeps the window and the row.
            TkvDialogScript script;
            script.Expect(QStringLiteral("Discard Changes?"), mrNo);
            QTest::keyClick(grid, Qt::Key_Escape);
            EXPECT_EQ(script.Pending(), 0);
        }
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(editor->State(), TkvSettingsEditorFrame::dsEdit);

        // A name that is taken cannot be posted: OK says so and stays.
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btnInsertSetting")), Qt::LeftButton);
        EXPECT_EQ(kvgSettingsStore->GetSettingValue(QStringLiteral("Alpha"), QString()), QStringLiteral("typed"));
        ASSERT_TRUE(OpenEditor(grid));
        OpenEditor(grid)->setText(QStringLiteral("Alpha"));
        QTest::keyClick(OpenEditor(grid), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenEditor(grid); }, 5000));
        {
            TkvDialogScript script;
            script.Expect(QStringLiteral("There is already a setting named Alpha"), mrOk);
            QTest::keyClick(grid, Qt::Key_Return);
            EXPECT_EQ(script.Pending(), 0);
        }
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(editor->State(), TkvSettingsEditorFrame::dsInsert);

        // Mended, the name goes with OK.
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(OpenEditor(grid));
        OpenEditor(grid)->setText(QStringLiteral("Beta"));
        QTest::keyClick(OpenEditor(grid), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenEditor(grid); }, 5000));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_EQ(form.GoModal(poScreenCenter, false), mrOk);
    EXPECT_TRUE(kvgSettingsStore->SettingExists(QStringLiteral("Beta")));
}
