#include "kvBase.h"
