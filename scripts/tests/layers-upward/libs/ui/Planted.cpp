// A window-layer file that reaches up into the application's model.
#include "Upper.h"
