#include "QuillaryReports.h"

#include "kvReportRegistries.h"

void QuillaryReportsInitialize()
{
    if (!ReportRegistry)
        ReportRegistry = new TkvReportRegistry;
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
