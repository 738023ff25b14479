#pragma once

// Small builders the plug-ins' windows and settings dialogs share.

#include <QString>

class IQLHostServices;
class QComboBox;
class QGroupBox;
class QWidget;

// A group box with its title, named aName.
QGroupBox* kvNewGroup(const QString& aName, const QString& aTitle, QWidget* aParent);

// Fills aBox with the host's one-dimensional unit names (inches to metres
// when there is no host or it names none).
void kvFillDistanceUnits(QComboBox* aBox, IQLHostServices* aServices);
