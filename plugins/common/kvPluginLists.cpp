#include "kvPluginLists.h"

#include "kvError.h"

TkvIntfPtr<IQLHostServices> kvHostServicesOf(IInterface* aHost)
{
    auto services = kvQuery<IQLHostServices>(aHost);
    if (!services)
        throw EkvError(QStringLiteral("Interface not supported"));
    return services;
}

void kvRegisterPluginAndLists(const TkvIntfPtr<IQLHostServices>& aServices, const QString& aName,
                              const QString& aPluginID, TkvRootMenu aMenu, const QString& aCaption,
                              const QImage& aMenuImage, std::span<const TkvPluginListRow> aLists)
{
    aServices->RegisterVisualPlugin(aName, aPluginID, aMenu, aCaption, QString(), aMenuImage, QImage());
    const auto lists = aServices->GetListManager();
    for (const TkvPluginListRow& row : aLists)
        lists->RegisterList(QLatin1String(row.Name), QLatin1String(row.Singular), QLatin1String(row.Plural), row.Type,
                            aCaption, aPluginID, QImage(), row.InItemsMenu, QLatin1String(row.Editor),
                            row.HelpContext);
}
