#pragma once

// The developer commands of the main window's Debug group: killing every
// session, switching the database to the checked-out mode, importing
// objects from XML, the anonymiser, the database stress tester and the
// welcome wizard run again. Only a developer build's composition adds
// them; the program as shipped has neither the group nor the commands.

#include <functional>

class TMainForm;

// aWelcomeWizard: what the "Welcome Wizard" command runs.
void kvAddDebugCommands(TMainForm* aMainForm, std::function<bool()> aWelcomeWizard);
