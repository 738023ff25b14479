#pragma once

// The persistent class whose objects are the members of a list of a type:
// the list registry's caches and the plug-ins' look-ups both hear from the
// event bus which class was stored, and know their list by its type.

#include "kvTypes.h"

#include <QString>

// The member class of a list type (empty for ltUnknown).
QString kvListMemberClassName(TkvListType aListType);
