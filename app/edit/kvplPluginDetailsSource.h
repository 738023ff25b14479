#pragma once

// What the printouts learn from the pricing plug-ins, answered by the
// plug-in host module: a plug-in's caption by name, and a line's work-order
// or job-manifest detail XML from a fresh instance of the line's plug-in,
// released again at once. The reports sit below the host, so the program
// installs this at start and takes it away before the host module goes.

class THydraHostDatamodule;

void kvplInstallPluginDetailsSource(THydraHostDatamodule* aHost);
void kvplRemovePluginDetailsSource();
