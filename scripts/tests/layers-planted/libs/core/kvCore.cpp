// Fault: an upward include in angle brackets.
#include <kvWindow.h>
