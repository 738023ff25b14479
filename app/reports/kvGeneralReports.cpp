/*
 * Enters eight report dialogs in the registry, each with its caption, category, permission level
 * and a function that creates its form. No form is built here; that happens when ShowReport calls
 * the function.
 */
#include "kvGeneralReports.h"

#include "frmDocumentListReports.h"
#include "frmPartyReports.h"
#include "kvReportRegistries.h"


namespace {

// The returned lambda captures nothing and makes a new form at each call, which the caller then
// owns.
template <class TForm>
TkvReportFormClass FormClass()
{
    return [] { return static_cast<TBaseReportForm*>(new TForm); };
}

} // namespace

void kvRegisterGeneralReports(TkvReportRegistry& aRegistry)
{
    // Level 0 is listed for everyone, while any other level is left out of MenuCaptions for a
    // plGeneralUser. The caption is also the key, so a repeated one is ignored.
    aRegistry.RegisterReport(QStringLiteral("Open Estimates"), rcGeneral, 0, FormClass<TOpenEstimatesReportForm>());
    aRegistry.RegisterReport(QStringLiteral("Transactions By Date"), rcGeneral, 1,
                             FormClass<TTransactionsByDateReportForm>());
    aRegistry.RegisterReport(cCustomerHistoryCaption, rcGeneral, 1, FormClass<TCustomerHistoryReportForm>());
    aRegistry.RegisterReport(QStringLiteral("Work In Progress Report"), rcJobManagement, 0,
                             FormClass<TWIPReportForm>());
    aRegistry.RegisterReport(cMaterialsByVendorCaption, rcGeneral, 1, FormClass<TMaterialsByVendorReportForm>());
    aRegistry.RegisterReport(cConversionReportCaption, rcJobManagement, 1, FormClass<TConversionReportForm>());
    aRegistry.RegisterReport(QStringLiteral("Sales By Salesperson"), rcGeneral, 1,
                             FormClass<TSalesBySalespersonReportForm>());
    aRegistry.RegisterReport(QStringLiteral("Work In Progress Report (Summary)"), rcJobManagement, 0,
                             FormClass<TWIPSummaryReportForm>());
}
