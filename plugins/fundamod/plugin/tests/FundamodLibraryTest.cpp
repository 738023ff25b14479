// The library frame: what the controller registers with a host, and the
// machines plug-in created by name as the importer creates it.
#include "PluginHostTest.h"
#include "TestHost.h"

#include "fgDatabase.h"
#include "fgFixtureTables.h"
#include "kvQ1MachinesIntf.h"

#include <gtest/gtest.h>

namespace {

TEST(FundamodLibrary, RegistersTheWizardInTheManagementMenu)
{
    TkvIntfPtr<TTestHost> host(new TTestHost);
    PluginModules->SetHost(host->AsInterface());
    ASSERT_TRUE(host->RegisteredPlugins.contains(QStringLiteral("HourlyRateWizard")));
    EXPECT_EQ(host->RegisteredPlugins.value(QStringLiteral("HourlyRateWizard")), kvrmManagement);
#ifdef QUILLARY_DEV_TOOLS
    EXPECT_EQ(host->RegisteredPlugins.value(QStringLiteral("TestVisualPlugin")), kvrmDebug);
#else
    EXPECT_FALSE(host->RegisteredPlugins.contains(QStringLiteral("TestVisualPlugin")));
    EXPECT_FALSE(PluginModules->CreateVisualPlugin(QStringLiteral("TestVisualPlugin")));
#endif
    // The machines import is not offered in any menu.
    EXPECT_FALSE(host->RegisteredPlugins.contains(QStringLiteral("Q1MachinesPlugin")));
    // No host: nothing registered, nothing raised.
    PluginModules->SetHost(nullptr);
}

TEST(FundamodLibrary, MachinesPluginReadsTheFolderOfTheSetting)
{
    const QString folder = fgFixtureFolder(QStringLiteral("plugin"));
    fgWriteMachinesFixture(folder);
    TFirstGenDatabase::SetDataFolderSetting(folder);
    auto plugin = PluginModules->CreateNonVisualPlugin(QStringLiteral("Q1MachinesPlugin"));
    ASSERT_TRUE(plugin);
    const auto factory = kvQuery<IqQ1ImportFactory>(plugin.Get());
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->TPMachines()->GetMachineCount(), 2);
    EXPECT_EQ(factory->EMBPluginConfiguration()->GetNumHeads(), 6);
    TFirstGenDatabase::SetDataFolderSetting(QString());
    PluginModules->ReleaseInstance(plugin);
}

} // namespace
