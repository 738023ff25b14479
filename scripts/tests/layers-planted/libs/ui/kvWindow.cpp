// Fault: an upward include in quotes.
#include "kvWindow.h"
#include "kvModel.h"
