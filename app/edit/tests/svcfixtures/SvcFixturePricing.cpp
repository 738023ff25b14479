// A small pricing plug-in library for the host-services tests: one pricing
// plug-in (a window) and one plug-in without a window, registered with the
// host when the controller receives it, together with a list of media.
#include "FixturePricingForm.h"
#include "kvIntf.h"
#include "kvModuleController.h"

#include <QImage>

#include <stdexcept>

namespace {

// The window's constructor, its registration with the host and the media list all pass this one
// ID, so the three stay in step when it changes.
const QString FixturePluginID = QStringLiteral("5EC0FFEE5EC0FFEE5EC0FFEE5EC0FFEE");

class TSvcFixturePricingPlugin : public TFixturePricingForm
{
public:
    TSvcFixturePricingPlugin() : TFixturePricingForm(FixturePluginID, false, 300, 200) {}
};

// Gets a factory in the controller's constructor, but HostChanged registers nothing with the host
// for it.
class TSvcFixtureHelper : public TkvNonVisualPlugin<IHYNonVisualPlugin>
{
};

class TSvcFixtureController : public TkvModuleController
{
public:
    TSvcFixtureController() : TkvModuleController(QStringLiteral("SvcFixture.Library"))
    {
        AddPluginFactory<TSvcFixtureHelper>(QStringLiteral("SvcFixtureHelper"));
        AddPluginFactory<TSvcFixturePricingPlugin>(QStringLiteral("SvcFixturePricing"),
                                                   QStringLiteral("Fixture Banners"));
    }

protected:
    // Runs after the constructor has added both factories, so the plug-in named to the host here
    // already has one.
    void HostChanged(IInterface* aHost) override
    {
        // A null host has no services to ask for; earlier registrations are not undone here.
        if (!aHost)
            return;
        const auto services = kvQuery<IQLHostServices>(aHost);
        // Thrown before the first registration, so a host without services gets neither the
        // plug-in nor the list.
        if (!services)
            throw std::runtime_error("The host does not offer its services");
        // Name and caption repeat those given to AddPluginFactory; change them together.
        services->RegisterVisualPlugin(QStringLiteral("SvcFixturePricing"), FixturePluginID, kvrmQuickQuote,
                                       QStringLiteral("Fixture Banners"), QStringLiteral("Banners"), QImage(),
                                       QImage());
        services->GetListManager()->RegisterList(QStringLiteral("SvcFixtureMedia"), QStringLiteral("Banner Medium"),
                                                 QStringLiteral("Banner Media"), ltTwoDimensionalItem,
                                                 QStringLiteral("Banners"), FixturePluginID, QImage(), true,
                                                 QString(), 4321);
    }
};

} // namespace

KV_EXPORT_MODULE_CONTROLLER(TSvcFixtureController)
