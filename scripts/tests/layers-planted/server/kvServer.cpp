// Fault: the server reaching into the station's database: it stands on the
// wire and the backup libraries only.
#include "kvStation.h"
