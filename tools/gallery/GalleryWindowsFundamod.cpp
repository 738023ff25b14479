// The hourly-rate wizard of the Fundamod library, loaded from the plug-ins
// folder beside the gallery as the program loads it: each of its four
// pages, over the worksheet it stores on first opening.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "QuillaryEdit.h"
#include "kvIntfImpl.h"
#include "kvModuleManager.h"
#include "qlboUser.h"
#include "qlboUserPermissions.h"
#include "kvplHydraHostDatamodule.h"
#include "kvuiDialogScript.h"

#include <QCoreApplication>
#include <QTabWidget>

void TGalleryWindows::FundamodWindows()
{
    TkvStartup editing{QuillaryEditLibrary};
    HydraHostDatamodule->LoadModules();
    const QString wizard = QStringLiteral("HourlyRateWizard");
    if (!PluginModuleManager->PluginIsRegistered(wizard)) {
        fProblems << QStringLiteral("fundamod: the Fundamod library was not found in %1")
                         .arg(HydraHostDatamodule->PluginFolder());
        return;
    }
    // The wizard opens for a manager only.
    auto manager = NewObject<TQLboUser>("TQLboUser");
    manager->Permission()->SetPermissionLevel(plManager);
    if (auto* services = dynamic_cast<TIQLHostServices*>(HydraHostDatamodule->HostServices().Get()))
        services->SetLoggedInUserSource([&manager] { return manager.Get(); });
    auto plugin = PluginModuleManager->CreateVisualPlugin(wizard);
    auto visual = kvQuery<IkvVisualPlugin>(plugin.Get());
    QWidget* form = visual->GetForm();
    form->resize(visual->GetDesiredClientWidth(), visual->GetDesiredClientHeight());
    form->show();
    const char* const pages[] = {"welcome", "overhead", "work", "summary"};
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("pcWizard"));
    for (int i = 0; i < 4 && tabs; ++i) {
        tabs->setCurrentIndex(i);
        Settle(form, 100);
        Save(QStringLiteral("hourly-rate-wizard-%1").arg(QLatin1String(pages[i])), form);
    }
    visual = nullptr; // before the window goes
    PluginModuleManager->ReleaseInstance(plugin);
    if (auto* services = dynamic_cast<TIQLHostServices*>(HydraHostDatamodule->HostServices().Get()))
        services->SetLoggedInUserSource(nullptr);
}
