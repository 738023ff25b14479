#pragma once

// The version of the plug-in contract: the interfaces, their operations and
// their order as the host and a plug-in library see them. Raise it whenever
// one of them changes, so that a library built against the old ones is
// refused instead of called through a table that no longer matches.

#include <QtGlobal>

inline constexpr quint32 HYContractVersion = 1;

// Every plug-in library exports the version it was built for as an
// extern "C" constant of this name (a quint32; KV_EXPORT_MODULE_CONTROLLER
// defines it), which the host reads before it resolves the entry point:
// reading it runs none of the library's code.
inline constexpr char HYModuleContractVersionName[] = "HYModuleContractVersion";
