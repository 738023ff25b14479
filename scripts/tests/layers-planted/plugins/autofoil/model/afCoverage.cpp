// Fault: a plug-in's model including the window layer.
#include "kvWindow.h"
