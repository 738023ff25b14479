#pragma once

// The developer commands of the main window's Debug group: message and
// window samples, log probes, data tools (killing every session, the
// checked-out mode, importing objects from XML, exporting the defaults,
// copying templates, adding attachments), the anonymiser, the database
// stress tester and the welcome wizard run again. Only a developer build's
// composition adds them; the program as shipped has neither the group nor
// the commands.

#include "kvIntf.h"
#include "kvModuleIntf.h"

#include <QString>

#include <functional>

class TMainForm;

// What the commands need of parts the shell does not link; the program's
// composition sets them. A command whose part is not set says so.
struct TkvDebugServices
{
    // What the "Welcome Wizard" command runs.
    std::function<bool()> WelcomeWizard;
    // The plug-in framework's new instance of a visual plug-in (empty when
    // none has that name), and how an instance is let go.
    std::function<TkvIntfPtr<IHYVisualPlugin>(const QString& aPluginName)> CreateVisualPlugin;
    std::function<void(TkvIntfPtr<IHYVisualPlugin>& aPlugin)> ReleaseVisualPlugin;
    // The host's template manager.
    std::function<TkvIntfPtr<IkvTemplateManager>()> TemplateManager;
};

void kvAddDebugCommands(TMainForm* aMainForm, TkvDebugServices aServices);

// The commands' texts, in the main window's translation context.
QString kvDebugTr(const char* aText);
// Raises "Open a database first." when nobody is logged in.
void kvDebugRequireDatabase();

// The visual plug-in "Show a Plugin - get an error" asks for: none is
// registered under this name.
inline constexpr const char* kvDebugMissingPluginName = "ListTestPlugin";

// The plug-in whose templates "Create 100 Vinyl Signs Templates" copies.
inline constexpr const char* kvDebugTemplatePluginID = "A0AA736CC7D94DFBAC1A50293315C5DB";
