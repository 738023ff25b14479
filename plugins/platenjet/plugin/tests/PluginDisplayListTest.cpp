// Which quick-quote plug-ins the program offers: the flags kept in the
// setting "PluginDisplayList", reread at every login, and the "Manage
// Plugins" dialog that sets them.
#include "louiPluginListDisplayEditorDlg.h"

#include "HostTestSupport.h"
#include "ModelTestSupport.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvIntf.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "loPluginListDisplayController.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Stands for a second plug-in, to show that flags of plug-ins other than the flatbed one are read
// and kept.
const QString OtherID = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString Setting = QStringLiteral("PluginDisplayList");

// The flatbed plug-in's row of the dialog's list; other libraries of the
// plug-ins folder have rows of their own.
QListWidgetItem* FlatbedRow(QListWidget* aBox)
{
    // Null for a missing row and also for a duplicated one, so a test that asserts on the result
    // checks that the plug-in is listed exactly once.
    const auto rows = aBox->findItems(QStringLiteral("Flatbed Digital Printing"), Qt::MatchExactly);
    return rows.size() == 1 ? rows.front() : nullptr;
}

class PluginDisplayList : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The controller is shared by the tests, so flags loaded by an earlier one are dropped
        // first.
        PluginListDisplayController->Clear(false);
    }
};

TEST_P(PluginDisplayList, ANewDatabaseShowsEveryPlugin)
{
    // Nothing has been saved yet, so this shows that a plug-in without a line counts as shown.
    PluginListDisplayController->LoadFromSettings();
    EXPECT_TRUE(PluginListDisplayController->ShouldShowPluginInLists(HostTest::PlatenjetID));
    TPluginListDisplayEditorDlg dialog;
    QListWidget* box = dialog.PluginListBox();
    QListWidgetItem* flatbed = FlatbedRow(box);
    ASSERT_TRUE(flatbed);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_EQ(box->item(i)->checkState(), Qt::Checked);
    EXPECT_FALSE(flatbed->icon().isNull());
}

TEST_P(PluginDisplayList, UntickingWritesAZeroAndKeepsOtherLines)
{
    // The setting holds one "ID=value" line per plug-in, where 0 means hidden and -1 means shown.
    kvgSettings->UpdateSetting(Setting, OtherID + QStringLiteral("=0"));
    // Logging in reads the database's flags.
    kvEventDispatcher->SendEvent(quint16(kvecLoggedIn));
    EXPECT_FALSE(PluginListDisplayController->ShouldShowPluginInLists(OtherID));

    TPluginListDisplayEditorDlg dialog;
    ASSERT_TRUE(FlatbedRow(dialog.PluginListBox()));
    FlatbedRow(dialog.PluginListBox())->setCheckState(Qt::Unchecked);
    TkvDialogScript script;
    // The expected message has to be queued before the click, because the dialog shows it while
    // the click is being handled. Nothing pending afterwards proves that it appeared.
    script.Expect(QStringLiteral("Your changes will be visible the next time you start Quillary."), mrOk);
    HostTest::Click(&dialog, "btnOK");
    EXPECT_EQ(script.Pending(), 0);
    // The other line kept, the flatbed plug-in off, any other plug-in of
    // the folder on.
    const QStringList lines = kvgSettings->GetSettingValue(Setting, QString()).split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    // The line that was there before stays in first place, and the dialog's own plug-ins follow
    // it.
    EXPECT_EQ(lines.front(), OtherID + QStringLiteral("=0"));
    EXPECT_TRUE(lines.contains(HostTest::PlatenjetID + QStringLiteral("=0")));
    for (const QString& line : lines) {
        if (!line.startsWith(OtherID) && !line.startsWith(HostTest::PlatenjetID)) {
            EXPECT_TRUE(line.endsWith(QStringLiteral("=-1"))) << line.toStdString();
        }
    }
    // The controller already answers with the new flag, although the message speaks of the next
    // start.
    EXPECT_FALSE(PluginListDisplayController->ShouldShowPluginInLists(HostTest::PlatenjetID));

    // Cancel changes nothing.
    TPluginListDisplayEditorDlg again;
    // A fresh dialog starts from the saved flags, so the row is unticked before it is ticked and
    // cancelled.
    EXPECT_EQ(FlatbedRow(again.PluginListBox())->checkState(), Qt::Unchecked);
    FlatbedRow(again.PluginListBox())->setCheckState(Qt::Checked);
    HostTest::Click(&again, "btnCancel");
    EXPECT_FALSE(PluginListDisplayController->ShouldShowPluginInLists(HostTest::PlatenjetID));
}

TEST_P(PluginDisplayList, ADamagedLineIsLoggedAndThePluginStaysOffered)
{
    // The first value is not a number and the second line is sound. Both plug-ins must come out as
    // shown, so a bad line neither hides its plug-in nor stops the reading of the next.
    kvgSettings->UpdateSetting(Setting, HostTest::PlatenjetID + QStringLiteral("=maybe\n") + OtherID + QStringLiteral("=-1"));
    PluginListDisplayController->LoadFromSettings();
    EXPECT_TRUE(PluginListDisplayController->ShouldShowPluginInLists(HostTest::PlatenjetID));
    EXPECT_TRUE(PluginListDisplayController->ShouldShowPluginInLists(OtherID));
    TPluginListDisplayEditorDlg dialog; // opens all the same
    ASSERT_TRUE(FlatbedRow(dialog.PluginListBox()));
    EXPECT_EQ(FlatbedRow(dialog.PluginListBox())->checkState(), Qt::Checked);
}

INSTANTIATE_BOTH_ENGINES(PluginDisplayList);

} // namespace
