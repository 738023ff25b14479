#pragma once

// The Debug group's data tools: the open database's lists exported as a
// defaults file, a pricing template copied a hundred times, one file
// attached many times to a customer, and the program's XML schema and the
// company logo shown or logged.

#include "kvDebugCommands.h"

class TMainForm;

void kvAddDebugDataCommands(TMainForm* aMainForm, const TkvDebugServices& aServices);

// The defaults file a typed name writes: aName + ".xml" in the desktop
// folder. A name that holds a folder separator or is ".." raises EkvError.
QString kvDebugDefaultsFilePath(const QString& aName);
