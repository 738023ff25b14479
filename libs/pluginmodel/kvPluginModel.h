#pragma once

// The plug-in business objects of Quillmods: every class that the pricing
// plug-ins and list-member editors share.

#include "kvPluginLineItem.h"
#include "kvPluginListMembers.h"
#include "kvPluginObject.h"
#include "kvPluginSettings.h"
#include "kvPluginUtils.h"
