#include "QuillaryProgram.h"

#include "QuillaryDatabase.h"
#include "QuillaryEdit.h"
#include "QuillaryModel.h"
#include "QuillaryReports.h"
#include "QuillaryShell.h"
#include "Quillbase.h"
#include "Quillmods.h"
#include "Quillui.h"
#include "frmDocumentReports.h"
#include "frmFinDoc.h"
#include "kvCheckinCheckoutDlg.h"
#include "kvGodObject.h"
#include "kvplHydraHostDatamodule.h"
#include "kvplPluginDetailsSource.h"
#include "kvuiBrowseFormFactory.h"
#include "kvuiBrowseListsForm.h"
#include "kvuiMainForm.h"
#include "kvuiNewOpenListFrame.h"
#include "loCustomerDashboard.h"
#include "loJobTimerController.h"
#include "loMergeCustomersWizardForm.h"
#include "loSingletonChildFormsController.h"
#include "loVendorDashboard.h"

#include <memory>

namespace {

bool gInitialized = false;

// The document lists print through the report dialogs.
void PrintDocument(const QString& aReport, TPersistentObject* aDocument)
{
    std::unique_ptr<TBaseReportForm> form;
    if (aReport == QLatin1String("Estimate"))
        form.reset(kvNewForm<TEstimateReportForm>());
    else if (aReport == QLatin1String("Invoice"))
        form.reset(kvNewForm<TInvoiceReportForm>());
    else if (aReport == QLatin1String("WorkOrder"))
        form.reset(kvNewForm<TWorkOrderReportForm>());
    else if (aReport == QLatin1String("PackingSlip"))
        form.reset(kvNewForm<TPackingSlipReportForm>());
    else if (aReport == QLatin1String("PurchaseOrder"))
        form.reset(kvNewForm<TPurchaseOrderReportForm>());
    if (form)
        form->GoModal(aDocument);
}

} // namespace

void QuillaryProgramInitialize()
{
    if (gInitialized)
        return;
    gInitialized = true;
    QuillbaseInitialize();
    QuillUiInitialize();
    QuillaryModelInitialize();
    QuillmodsInitialize();
    QuillaryDatabaseInitialize();
    QuillaryReportsInitialize();
    QuillaryEditInitialize();
    QuillaryShellInitialize();
    kvOpenListServices().Print = PrintDocument;
    // The customer browser merges customers, the document lists time jobs.
    kvBrowseListServices().MergeCustomers = [](TQLboCustomer* aCustomer) {
        TMergeCustomersWizardForm().GoModal(aCustomer);
    };
    kvOpenListServices().ShowJobTimer = [](const QString& aJobID, bool aStart) {
        JobTimerController->ShowJobTimerForm(aJobID, aStart);
    };
    // The printouts name each line's pricing plug-in and print its details.
    kvplInstallPluginDetailsSource(HydraHostDatamodule);
    // The system's start loads the plug-in libraries of the plugins folder.
    kvgGodObject->SetPluginLoader([] { HydraHostDatamodule->LoadModules(); });
}

void QuillaryProgramFinalize()
{
    if (!gInitialized)
        return;
    gInitialized = false;
    kvOpenListServices().Print = nullptr;
    kvBrowseListServices().MergeCustomers = nullptr;
    kvOpenListServices().ShowJobTimer = nullptr;
    QuillaryShellFinalize();
    kvplRemovePluginDetailsSource();
    QuillaryEditFinalize();
    QuillaryReportsFinalize();
    QuillaryDatabaseFinalize();
    QuillmodsFinalize();
    QuillaryModelFinalize();
    QuillUiFinalize();
    QuillbaseFinalize();
}

void kvWireMainForm(TMainForm* aMainForm)
{
    kvWireBrowseCommands(aMainForm);
    aMainForm->SetCommandHandler(QStringLiteral("acCustomerDashboard"),
                                 [] { SingletonChildForms->ShowForm<TCustomerDashboard>(); });
    aMainForm->SetCommandHandler(QStringLiteral("acVendorDashboard"),
                                 [] { SingletonChildForms->ShowForm<TVendorDashboard>(); });
    kvInstallCheckinCheckout(aMainForm);
}
