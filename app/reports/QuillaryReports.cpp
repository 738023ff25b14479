/*
 * Makes both report registries and the list reports' data module at library start and frees them
 * at the end. Initialize and Finalize go through one start object that knows the libraries beneath
 * this one and the two functions to run.
 */
#include "QuillaryReports.h"

#include "dmListReports.h"
#include "kvGeneralReports.h"
#include "kvReportOutput.h"
#include "kvReportRegistries.h"

#include <QDateTime>

namespace {

void StartQuillaryReports()
{
    // What the mail programs of earlier runs were given and no longer need.
    kvRemoveStaleMailings(QDateTime::currentDateTime());
    ReportRegistry = new TkvReportRegistry;
    kvRegisterGeneralReports(*ReportRegistry);
    ListReportRegistry = new TkvListReportRegistry;
    ListReportsDataModule = new TListReportsDataModule;
}

void StopQuillaryReports()
{
    // The data module goes first, while both registries still exist.
    delete ListReportsDataModule;
    ListReportsDataModule = nullptr;
    delete ReportRegistry;
    ReportRegistry = nullptr;
    delete ListReportRegistry;
    ListReportRegistry = nullptr;
}

constinit TkvLibraryStart gQuillaryReportsStart({QuillUiLibrary, QuillaryModelLibrary}, &StartQuillaryReports,
                                                &StopQuillaryReports);

} // namespace

void QuillaryReportsInitialize()
{
    gQuillaryReportsStart.Initialize();
}

void QuillaryReportsFinalize()
{
    gQuillaryReportsStart.Finalize();
}
