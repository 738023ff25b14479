// Fault: a tool including the support of a library's tests (its samples
// are fine).
#include "kvShell.h"
#include "UiTestSupport.h"
#include "fgSampleWriter.h"
int main() {}
