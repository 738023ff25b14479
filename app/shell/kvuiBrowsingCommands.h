#pragma once

// Gives the main window's browsing commands their windows: "Open" the
// estimates and jobs, "View Purchase Orders..." the purchase orders and
// "Find Transactions" the search, each a single child window.

class TMainForm;

void kvWireBrowsingCommands(TMainForm* aMainForm);
