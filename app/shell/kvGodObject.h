#pragma once

// The start-up of the system once the main window shows: the database
// module (published as kvgDatabase), the program's model snapshot, the
// plug-in libraries, then event 8001 (system initialised). The plug-ins are
// loaded by the program's plug-in host, which the program hands in as the
// loader (the shell does not link the host).

#include <functional>

class TkvGodObject
{
public:
    using TPluginLoader = std::function<void()>;

    void SetPluginLoader(TPluginLoader aLoader) { fPluginLoader = std::move(aLoader); }
    bool HasPluginLoader() const { return bool(fPluginLoader); }

    // Raises what a step raises; 8001 is then not sent. The cursor is the
    // hourglass while it runs and the default afterwards, also on failure.
    // A database module made earlier is kept.
    void InitializeSystem();
    // Closes the connection without asking and lets go of the module.
    void FinalizeSystem() noexcept;

private:
    TPluginLoader fPluginLoader;
};

extern TkvGodObject* kvgGodObject;
