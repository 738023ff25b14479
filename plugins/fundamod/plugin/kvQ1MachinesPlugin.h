#pragma once

// The non-visual plug-in "Q1MachinesPlugin": the first generation's machines
// and configurations for the program's importer, which creates it by name
// and asks it for IqQ1ImportFactory. Each call reads the first generation's
// tables in the folder of the per-machine setting, opening and closing them
// within the call.

#include "kvModuleController.h"
#include "kvQ1Machines.h"

class TkvQ1MachinesPlugin final : public TkvNonVisualPlugin<IHYNonVisualPlugin, IqQ1ImportFactory>
{
public:
    TkvIntfPtr<IqTPMachines> TPMachines() override { return FReader.TPMachines(); }
    TkvIntfPtr<IqInkjetMachines> InkjetMachines() override { return FReader.InkjetMachines(); }
    TkvIntfPtr<IqSSPluginConfiguration> SSPluginConfiguration() override { return FReader.SSPluginConfiguration(); }
    TkvIntfPtr<IqSPGPluginConfiguration> SPGPluginConfiguration() override
    {
        return FReader.SPGPluginConfiguration();
    }
    TkvIntfPtr<IqEMBPluginConfiguration> EMBPluginConfiguration() override
    {
        return FReader.EMBPluginConfiguration();
    }

private:
    TkvQ1MachinesReader FReader;
};

inline const QString Q1MachinesPluginName = QStringLiteral("Q1MachinesPlugin");
