#pragma once

// Small builders the plug-ins' windows and settings dialogs share.

#include <QString>

class IQLHostServices;
class QComboBox;
class QWidget;

// Fills aBox with the host's one-dimensional unit names (inches to metres
// when there is no host or it names none).
void kvFillDistanceUnits(QComboBox* aBox, IQLHostServices* aServices);
