// A server file that reaches into the station's database layer: the server
// stands on the wire and the backup libraries only.
#include "Station.h"
