// Fault: a plug-in's model including a Qt Widgets header.
#include <QtWidgets/QLabel>
