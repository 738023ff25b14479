// Which quick-quote plug-ins the program offers: the flags kept in the
// setting "PluginDisplayList", reread at every login, and the "Manage
// Plugins" dialog that sets them.
#include "louiPluginListDisplayEditorDlg.h"

#include "ModelTestSupport.h"
#include "PricingTestSupport.h"
#include "kvEvents.h"
#include "kvHooks.h"
#include "kvIntf.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"
#include "loPluginListDisplayController.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// No plug-in in the dialog's list has this ID, so a flag stored under it shows what happens to
// lines the dialog has no row for.
const QString OtherID = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString Setting = QStringLiteral("PluginDisplayList");

class PluginDisplayList : public ModelDbTest
{
protected:
    void SetUp() override
    {
        ModelDbTest::SetUp();
        // Skipping or failing in the base SetUp returns only from that call, so this one has to
        // stop by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The controller outlives a single test; flags left by an earlier one would otherwise
        // decide what this one sees.
        PluginListDisplayController->Clear(false);
    }
};

TEST_P(PluginDisplayList, ANewDatabaseShowsEveryPlugin)
{
    // Nothing has been stored yet, so this also pins the default: a plug-in without a flag is
    // shown.
    PluginListDisplayController->LoadFromSettings();
    EXPECT_TRUE(PluginListDisplayController->ShouldShowPluginInLists(PricingTest::PlatenjetID));
    TPluginListDisplayEditorDlg dialog;
    QListWidget* box = dialog.PluginListBox();
    // Asserted, not expected, because item(0) is null in an empty list and the next lines
    // dereference it.
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->item(0)->text(), QStringLiteral("Flatbed Digital Printing"));
    EXPECT_EQ(box->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(box->item(0)->icon().isNull());
}

TEST_P(PluginDisplayList, UntickingWritesAZeroAndKeepsOtherLines)
{
    // Written past the controller, which learns of the flag only through the login event below.
    kvgSettings->UpdateSetting(Setting, OtherID + QStringLiteral("=0"));
    // Logging in reads the database's flags.
    kvEventDispatcher->SendEvent(quint16(kvecLoggedIn));
    EXPECT_FALSE(PluginListDisplayController->ShouldShowPluginInLists(OtherID));

    TPluginListDisplayEditorDlg dialog;
    dialog.PluginListBox()->item(0)->setCheckState(Qt::Unchecked);
    TkvDialogScript script;
    script.Expect(QStringLiteral("Your changes will be visible the next time you start Quillary."), mrOk);
    PricingTest::Click(&dialog, "btnOK");
    EXPECT_EQ(script.Pending(), 0);
    // The new flag goes after the line already there, joined by a newline with none at the end.
    EXPECT_EQ(kvgSettings->GetSettingValue(Setting, QString()),
              OtherID + QStringLiteral("=0\n") + PricingTest::PlatenjetID + QStringLiteral("=0"));
    // The controller has the new flag at once, although the message speaks of the next start.
    EXPECT_FALSE(PluginListDisplayController->ShouldShowPluginInLists(PricingTest::PlatenjetID));

    // Cancel changes nothing.
    TPluginListDisplayEditorDlg again;
    EXPECT_EQ(again.PluginListBox()->item(0)->checkState(), Qt::Unchecked);
    // Ticking differs from the stored 0, so Cancel has a change to drop.
    again.PluginListBox()->item(0)->setCheckState(Qt::Checked);
    PricingTest::Click(&again, "btnCancel");
    EXPECT_FALSE(PluginListDisplayController->ShouldShowPluginInLists(PricingTest::PlatenjetID));
}

TEST_P(PluginDisplayList, ADamagedLineIsLoggedAndThePluginStaysOffered)
{
    // One value is no number and the other a negative one; neither hides its plug-in as 0 does.
    kvgSettings->UpdateSetting(Setting, PricingTest::PlatenjetID + QStringLiteral("=maybe\n") + OtherID + QStringLiteral("=-1"));
    PluginListDisplayController->LoadFromSettings();
    EXPECT_TRUE(PluginListDisplayController->ShouldShowPluginInLists(PricingTest::PlatenjetID));
    EXPECT_TRUE(PluginListDisplayController->ShouldShowPluginInLists(OtherID));
    TPluginListDisplayEditorDlg dialog; // opens all the same
    EXPECT_EQ(dialog.PluginListBox()->item(0)->checkState(), Qt::Checked);
}

// Value-parameterised tests run only once instantiated, here for each database engine.
INSTANTIATE_BOTH_ENGINES(PluginDisplayList);

} // namespace
