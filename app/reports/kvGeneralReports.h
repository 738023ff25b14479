#pragma once

// The management reports of the Reports menu, registered in the order the
// menu's registry keeps them. The customer and vendor dashboards open three
// of them by the captions kept with the panes they share.

#include "kvuiPanes.h"

class TkvReportRegistry;

void kvRegisterGeneralReports(TkvReportRegistry& aRegistry);
