#pragma once
#include "kvWindow.h"
