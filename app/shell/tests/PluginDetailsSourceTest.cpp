// The printouts learn the pricing plug-ins' captions and detail texts from
// the plug-in host module, through the source the program installs at start.
#include "PersistentModel.h"
#include "PersistentObject.h"
#include "dmWorkOrder.h"
#include "kvplHydraHostDatamodule.h"
#include "kvplPluginDetailsSource.h"
#include "qlboLineItem.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

// Follows the shared details source through its life beside a host module that has loaded a
// fixture plug-in: empty callbacks, then installed ones that answer by plug-in name, then empty
// callbacks again. An unknown name yields an empty string rather than an error, and the last
// argument alone selects which of the two detail texts comes back. The source is installed with a
// pointer to the local host, so it has to be removed while that host still exists.
TEST(PluginDetailsSource, ThePrintoutsAskTheLoadedPluginsForCaptionsAndDetails)
{
    TPersistentModel model;
    THydraHostDatamodule host;
    host.SetPluginFolder(QStringLiteral(QUILLARY_HOSTMODULE_FIXTURE_DIR));
    host.SetModel(&model);
    host.LoadModules();

    const TkvPluginDetailsSource& source = kvPluginDetailsSource();
    EXPECT_FALSE(source.Caption) << "nothing before the program installs it";
    kvplInstallPluginDetailsSource(&host);
    // Declared after the host, so it runs before the host is destroyed, even when a fatal
    // assertion leaves the test early. On the normal path it is a second removal.
    const auto remove = qScopeGuard([] { kvplRemovePluginDetailsSource(); });
    ASSERT_TRUE(source.Caption && source.Details);

    EXPECT_EQ(source.Caption(QStringLiteral("HostFixturePricing")), QStringLiteral("Fixture Pricing"));
    EXPECT_TRUE(source.Caption(QStringLiteral("NotInstalled")).isEmpty());

    TObjectRef<TPersistentObject> line = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
    auto* item = dynamic_cast<TQLboLineItem*>(line.Get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(source.Details(QStringLiteral("HostFixturePricing"), item, TkvPluginDetailsSource::WorkOrderDetails),
              QStringLiteral("<WorkOrderDetails/>"));
    EXPECT_EQ(source.Details(QStringLiteral("HostFixturePricing"), item, TkvPluginDetailsSource::JobManifestDetails),
              QStringLiteral("<LineItemDetails/>"));
    EXPECT_TRUE(source.Details(QStringLiteral("NotInstalled"), item, TkvPluginDetailsSource::WorkOrderDetails).isEmpty());

    kvplRemovePluginDetailsSource();
    EXPECT_FALSE(source.Caption) << "taken away before the host module goes";
}
