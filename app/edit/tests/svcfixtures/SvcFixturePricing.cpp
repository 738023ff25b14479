// A small pricing plug-in library for the host-services tests: one pricing
// plug-in (a window) and one plug-in without a window, registered with the
// host when the controller receives it, together with a list of media.
#include "kvIntf.h"
#include "kvModuleController.h"

#include <QImage>

#include <stdexcept>

namespace {

const QString FixturePluginID = QStringLiteral("5EC0FFEE5EC0FFEE5EC0FFEE5EC0FFEE");

class TSvcFixturePricingPlugin : public TkvVisualPluginForm<IkvPricingPlugin>
{
public:
    void Hide() override { QWidget::hide(); }
    void Show() override { QWidget::show(); }
    QString GetPluginID() override { return FixturePluginID; }
    void CloseQuery(bool& CanClose) override { CanClose = true; }
    bool GetAlwaysModal() override { return false; }
    qint32 GetDesiredClientHeight() override { return 200; }
    qint32 GetDesiredClientWidth() override { return 300; }
    TkvNotifyEvent GetOnClickOK() override { return FOnClickOK; }
    TkvNotifyEvent GetOnClickCancel() override { return FOnClickCancel; }
    void SetOnClickOK(const TkvNotifyEvent& aValue) override { FOnClickOK = aValue; }
    void SetOnClickCancel(const TkvNotifyEvent& aValue) override { FOnClickCancel = aValue; }
    void EditLineItem(IkvLineItem*, bool, const QString&) override {}
    void RecalculateLineItem(IkvLineItem*) override {}
    QString GetWorkOrderDetailsXML(IkvLineItem*) override { return QStringLiteral("<WorkOrderDetails/>"); }
    QString GetJobManifestDetailsXML(IkvLineItem*) override { return QStringLiteral("<LineItemDetails/>"); }
    bool GetIsNew() override { return false; }
    bool HasDefaultData() override { return false; }
    QString GetDefaultData() override { return QString(); }

private:
    TkvNotifyEvent FOnClickOK;
    TkvNotifyEvent FOnClickCancel;
};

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
    void HostChanged(IInterface* aHost) override
    {
        if (!aHost)
            return;
        const auto services = kvQuery<IQLHostServices>(aHost);
        if (!services)
            throw std::runtime_error("The host does not offer its services");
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
