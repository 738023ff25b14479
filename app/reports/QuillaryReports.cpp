#include "QuillaryReports.h"

#include "dmListReports.h"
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
    if (!ListReportsDataModule)
        ListReportsDataModule = new TListReportsDataModule;
}

void QuillaryReportsFinalize()
{
    delete ListReportsDataModule;
    ListReportsDataModule = nullptr;
    delete ReportRegistry;
    ReportRegistry = nullptr;
    delete ListReportRegistry;
    ListReportRegistry = nullptr;
}
