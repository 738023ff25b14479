// Fault: a library including its own samples, which stand above it.
#include "kvBase.h"
#include "fgSampleWriter.h"
