#pragma once

// Panes that one part of the program shows inside a window of another part
// that cannot include it (the shell's follow-up navigator inside the
// customer dashboard of the editors): the part that owns the pane registers
// a factory under a name when it starts, the window asks for a pane by that
// name and gets none when nothing is registered.

#include <QString>

#include <functional>

class QWidget;

using TkvPaneFactory = std::function<QWidget*(QWidget* aParent)>;

// An empty factory removes the name.
void kvRegisterPane(const QString& aName, TkvPaneFactory aFactory);
// A new pane made by the factory of that name, null when there is none.
QWidget* kvCreatePane(const QString& aName, QWidget* aParent);

// The follow-up navigator of the open estimates.
inline const QString kvOpenEstimatesFollowUpPane = QStringLiteral("OpenEstimatesFollowUp");
