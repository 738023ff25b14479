// A pricing plug-in library for the document editor tests: re-pricing a
// line makes its breakdown its price (all material cost) and counts the
// calls, which the tests read through DocFixtureRepriceCount.
#include "FixturePricingForm.h"
#include "kvIntf.h"
#include "kvModuleController.h"

#include <QImage>

#include <atomic>
#include <stdexcept>

namespace {

const QString FixturePluginID = QStringLiteral("D0C0FFEED0C0FFEED0C0FFEED0C0FFEE");
// It only ever grows, so a test takes a reading first and compares the difference.
std::atomic<int> gRepriced{0};

class TDocFixturePricingPlugin : public TFixturePricingForm
{
public:
    TDocFixturePricingPlugin() : TFixturePricingForm(FixturePluginID, false, 300, 200) {}

    void RecalculateLineItem(IkvLineItem* aLineItem) override
    {
        ++gRepriced;
        TkvIntfPtr<IkvHardNumbers> numbers = aLineItem->_GetHardNumbers();
        // The whole price goes into material cost and the other parts become zero, so the
        // breakdown adds up to the line's total: a line of 10 gets 10 + 0 + 0 + 0.
        numbers->SetMaterialCost(aLineItem->GetTotal());
        numbers->SetMaterialMarkup(Currency());
        numbers->SetDesignLabor(Currency());
        numbers->SetProductionLabor(Currency());
    }
};

class TDocFixtureController : public TkvModuleController
{
public:
    TDocFixtureController() : TkvModuleController(QStringLiteral("DocFixture.Library"))
    {
        AddPluginFactory<TDocFixturePricingPlugin>(QStringLiteral("DocFixturePricing"),
                                                   QStringLiteral("Fixture Signs"));
    }

protected:
    void HostChanged(IInterface* aHost) override
    {
        // Without a host there are no services to register with.
        if (!aHost)
            return;
        const auto services = kvQuery<IQLHostServices>(aHost);
        if (!services)
            throw std::runtime_error("The host does not offer its services");
        // The name must equal the one given to AddPluginFactory, and the ID the one the plug-in is
        // constructed with.
        services->RegisterVisualPlugin(QStringLiteral("DocFixturePricing"), FixturePluginID, kvrmQuickQuote,
                                       QStringLiteral("Fixture Signs"), QString(), QImage(), QImage());
    }
};

} // namespace

// C linkage and default visibility keep the plain name in the library's symbol table, where the
// tests look it up.
extern "C" __attribute__((visibility("default"))) int DocFixtureRepriceCount()
{
    return gRepriced.load();
}

KV_EXPORT_MODULE_CONTROLLER(TDocFixtureController)
