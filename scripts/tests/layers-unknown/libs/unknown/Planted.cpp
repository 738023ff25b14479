// A file in a folder no layer names, reaching up into the window layer.
#include "Shell.h"
