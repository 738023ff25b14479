/*
 * Fills the shared details source with two functions that capture the host module by plain
 * pointer, so they must be removed before that module is freed.
 */
#include "kvplPluginDetailsSource.h"

#include "dmWorkOrder.h"
#include "kvplHydraHostDatamodule.h"
#include "qlboLineItem.h"

#include <QScopeGuard>

void kvplInstallPluginDetailsSource(THydraHostDatamodule* aHost)
{
    TkvPluginDetailsSource& source = kvPluginDetailsSource();
    if (!aHost) {
        // Installing with no host equals removing: both functions become empty.
        source = TkvPluginDetailsSource();
        return;
    }
    source.Caption = [aHost](const QString& aPluginName) { return aHost->PluginCaption(aPluginName); };
    source.Details = [aHost](const QString& aPluginName, TQLboLineItem* aLine,
                             TkvPluginDetailsSource::TKind aKind) -> QString {
        TkvModuleManager* modules = aHost->ModuleManager();
        if (!aLine || !modules || !modules->PluginIsRegistered(aPluginName))
            return QString();
        TkvIntfPtr<IHYVisualPlugin> instance = modules->CreateVisualPlugin(aPluginName);
        // Declared between the instance and its pricing interface, so on leaving, the pricing
        // reference is dropped first and the instance released next, also when a plug-in call
        // throws. The XML is already in the return value by then.
        const auto release = qScopeGuard([&] { modules->ReleaseInstance(instance); });
        const TkvIntfPtr<IkvPricingPlugin> pricing = kvQuery<IkvPricingPlugin>(instance);
        if (!pricing)
            return QString();
        auto* line = static_cast<IkvLineItem*>(aLine);
        return aKind == TkvPluginDetailsSource::WorkOrderDetails ? pricing->GetWorkOrderDetailsXML(line)
                                                                 : pricing->GetJobManifestDetailsXML(line);
    };
}

void kvplRemovePluginDetailsSource()
{
    kvPluginDetailsSource() = TkvPluginDetailsSource();
}
