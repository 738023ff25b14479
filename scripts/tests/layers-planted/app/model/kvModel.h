#pragma once
#include "kvBase.h"
