// Fault: a tool including the support of a library's tests.
#include "kvShell.h"
#include "UiTestSupport.h"
int main() {}
