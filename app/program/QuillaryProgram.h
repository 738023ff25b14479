#pragma once

#include "QuillaryEdit.h"
#include "QuillaryReports.h"
#include "QuillaryShell.h"

// The program put together. QuillaryProgramInitialize starts every layer in
// order (counted, kvStartup.h) and installs what the layers need of each
// other (printing from the document lists, the plug-ins' details on
// printouts, the recent documents the editors remember, the list browsers
// of the editors and plug-ins, the windows' permission level; the whole
// list in kvProgramSlots.h);
// QuillaryProgramFinalize ends them in reverse.
// kvWireMainForm gives the main window's commands their windows: the
// editors through the edit-form factory, the lists, the dashboards, the
// tools and the plug-in and report menus.

class TMainForm;

void QuillaryProgramInitialize();
void QuillaryProgramFinalize();

inline constexpr TkvLibrary QuillaryProgramLibrary{&QuillaryProgramInitialize, &QuillaryProgramFinalize};

void kvWireMainForm(TMainForm* aMainForm);
