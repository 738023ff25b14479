#pragma once

// The editors of the program: the edit-form factory, every editor's
// registration with it, and the host windows the plug-ins reach through
// the host services (the "Item Not In List" question, a list member's
// editor). Part of the editing library's start-up.
void kvuiEditFormsInitialize();
void kvuiEditFormsFinalize();
