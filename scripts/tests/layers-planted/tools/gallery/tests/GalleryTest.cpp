/*
 * Pulls in kvWindow.h and QWidget through UiTestSupport.h, so it builds only with Qt Widgets; the
 * program itself does nothing.
 */
#include "UiTestSupport.h"
int main() {}
