#include "kvWindow.h"
