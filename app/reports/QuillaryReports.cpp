#include "QuillaryReports.h"

#include "kvGeneralReports.h"
#include "kvReportRegistries.h"

void QuillaryReportsInitialize()
{
    if (!ReportRegistry) {
        ReportRegistry = new TkvReportRegistry;
        kvRegisterGeneralReports(*ReportRegistry);
    }
    if (!ListReportRegistry)
        ListReportRegistry = new TkvListReportRegistry;
}

void QuillaryReportsFinalize()
{
    delete ReportRegistry;
    ReportRegistry = nullptr;
    delete ListReportRegistry;
    ListReportRegistry = nullptr;
}
