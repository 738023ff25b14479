#include "kvStation.h"
