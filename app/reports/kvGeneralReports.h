#pragma once

// The management reports of the Reports menu, registered in the order the
// menu's registry keeps them. The customer and vendor dashboards open three
// of them by these captions.

#include <QString>

class TkvReportRegistry;

extern const QString cCustomerHistoryCaption;
extern const QString cMaterialsByVendorCaption;
extern const QString cConversionReportCaption;

void kvRegisterGeneralReports(TkvReportRegistry& aRegistry);
