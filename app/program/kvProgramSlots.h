#pragma once

// The slots, hooks and registries that the program's start must fill: the
// windows the host services open for the plug-ins, the list browser of the
// document editors, the services the shell's lists and browsers call, the
// panes one part shows inside another's windows, the permission level the
// windows apply, and the factories and report registries that open
// windows. An empty one is a button or link that does nothing in the
// program as shipped, however well its window works in a test that fills
// the slot itself.

#include <QString>

#include <functional>
#include <vector>

struct TkvProgramSlot
{
    QString Name;
    // Whether the running program has filled it.
    std::function<bool()> Filled;
};

// Every slot, in the order of the layers that own them.
const std::vector<TkvProgramSlot>& kvProgramSlots();
// The names of the slots still empty.
QStringList kvEmptyProgramSlots();

// The program's start fills each slot through this, naming it: a fill
// whose slot the list lacks is then found as surely as a listed slot left
// empty.
void kvFillProgramSlot(const QString& aSlot, const std::function<void()>& aFill);
// The slots filled through kvFillProgramSlot that the list does not hold.
QStringList kvUnlistedProgramFills();
