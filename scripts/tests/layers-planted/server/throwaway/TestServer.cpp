// Fault: the throwaway server reaching into the station's database.
#include "kvStation.h"
