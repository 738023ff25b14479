// A library's tests may use its samples.
#include "fgSampleWriter.h"
