#include "kvModel.h"
