/*
 * Joins the report, edit and shell libraries into one program. At start it fills the slots through
 * which other layers reach windows and reports they do not know, and at stop it empties them.
 * Wiring the main form then gives each menu command its handler. Documents go through Edit to the
 * edit-form factory, lists through BrowseList or single child windows, and visual plug-ins either
 * into a new estimate or into a host window. The handlers look up the global services when they
 * run, not when they are installed.
 */
#include "QuillaryProgram.h"

#include "QLEditFormFactoryIntf.h"
#include "QuillaryEdit.h"
#include "QuillaryReports.h"
#include "QuillaryShell.h"
#include "dmListReports.h"
#include "frLabelSelector.h"
#include "frmDocumentReports.h"
#include "frmFinDoc.h"
#include "kvAllocator.h"
#include "kvIntfImpl.h"
#include "kvCheckinCheckoutDlg.h"
#include "kvDM_DB.h"
#include "kvGodObject.h"
#include "kvNotesReport.h"
#include "kvPluginObject.h"
#include "kvProgramSlots.h"
#include "kvQuickQuote.h"
#include "kvRegistry.h"
#include "kvReportRegistries.h"
#include "kvSessions.h"
#include "kvplHydraHostDatamodule.h"
#include "kvplPluginDetailsSource.h"
#include "kvuiBackupRestoreDataFilesDlg.h"
#include "kvuiBasicEditDocumentForm.h"
#include "kvuiBrowseFormFactory.h"
#include "kvuiBrowseListsForm.h"
#include "kvuiDialogService.h"
#include "kvuiEditFormFactory.h"
#include "kvuiHealthCheckForm.h"
#include "kvuiCheckedOutCopyNotice.h"
#include "kvuiMainForm.h"
#include "kvuiNewFinDocOpenListForm.h"
#include "kvuiPurchaseOrderOpenListForm.h"
#include "louiSearchForm.h"
#include "kvuiNewOpenListFrame.h"
#include "kvuiPluginHostForm.h"
#include "kvuiContactConduitWizard.h"
#include "kvuiQ1DataImporterForm.h"
#include "kvuiRestoreWhenDisconnectedWizard.h"
#include "kvuiWelcomeWizard.h"
#include "loCustomerDashboard.h"
#include "loDBConnectionInfo.h"
#include "loDM_MRU_OpenList.h"
#include "loEditLineItemGroupForm.h"
#include "loJobTimerController.h"
#include "loManageAllTemplatesForm.h"
#include "loMergeCustomersWizardForm.h"
#include "loNotesFrame.h"
#include "loPluginListDisplayController.h"
#include "loSingletonChildFormsController.h"
#include "loVendorDashboard.h"
#include "louiPluginListDisplayEditorDlg.h"
#include "qlboBaseDoc.h"
#include "qlboEstimate.h"
#include "qlboLineItem.h"
#include "qlboPurchaseOrder.h"
#include "qlboRecentDocuments.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"
#include "qldbBackupRestoreController.h"
#ifdef QUILLARY_DEV_TOOLS
#include "kvAssert.h"
#include "kvDebugCommands.h"
#include "loLineItemsFrame.h"
#endif

#include <QCoreApplication>

#include <memory>

namespace {

// The document lists print through the report dialogs.
void PrintDocument(const QString& aReport, TPersistentObject* aDocument)
{
    // Stays empty for a report name that is not listed, and then nothing is shown. Names must
    // match exactly, including their case.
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

// Opens an object in its editor: modeless, or modal (then the result).
int Edit(TPersistentObject* aObject, bool aModeless)
{
    // A null object, one of another class and a missing factory all answer mrCancel, so a caller
    // handles them just like a user who cancelled.
    auto* object = dynamic_cast<TQLboObject*>(aObject);
    if (!object || !EditFormFactory)
        return mrCancel;
    return EditFormFactory->EditItem(object, aModeless);
}

// Whether the program has an editor for the object's class.
bool HasEditor(TPersistentObject* aObject)
{
    // The question can only be put to the concrete factory class, so any other factory, or none,
    // counts as having no editor.
    auto* factory = dynamic_cast<TEditFormFactory*>(EditFormFactory.Get());
    auto* object = dynamic_cast<TQLboObject*>(aObject);
    return factory && object && factory->GetEditFormClass(object);
}

// A new document of a class, opened in its editor.
void NewDocument(const QString& aClassName)
{
    // This reference ends when the function returns, while the modeless editor is still open. The
    // editor therefore has to hold a reference of its own.
    const TObjectRef<TPersistentObject> document = TPersistentObject::Create(aClassName);
    Edit(document.Get(), true);
}

// The estimate of a new line priced in a pricing plug-in, opened in its
// editor; nothing when the line was cancelled.
void QuickQuote(const QString& aPluginName)
{
    // Written before the plug-in runs, so a quote that is cancelled still changes which plug-in
    // was used last.
    if (RegGate)
        RegGate->RegCU()->WriteString(QStringLiteral("Quick Quote"), QStringLiteral("Most Recent Plugin"),
                                      aPluginName);
    const TObjectRef<TQLboEstimate> estimate = kvQuickQuote(aPluginName);
    if (!estimate)
        return;
    // The new line's description becomes the estimate's. The count is checked first because an
    // estimate without lines has no item 0 to read.
    if (estimate->LineItem()->LineItemCount() > 0)
        estimate->SetDescription(estimate->LineItem()->GetLineItems(0)->Description());
    Edit(estimate.Get(), true);
}

// A management or debug plug-in in a window of its own. A modeless window
// frees itself when closed; a modal one, or one whose plug-in could not be
// made, is freed here.
void ShowVisualPlugin(const QString& aPluginName)
{
    std::unique_ptr<TPluginHostForm> host(kvNewForm<TPluginHostForm>());
    host->Go(aPluginName);
    // Asked only after Go, since the answer depends on how the window was shown. Freeing a
    // modeless window here would take it away as soon as it appeared.
    if (host->IsModeless())
        host.release();
}

// A new group edited in its editor; on OK, a new estimate holding it.
void NewLineItemGroup()
{
    auto object = TPersistentObject::Create(QStringLiteral("TQLboLineItem"));
    TObjectRef<TQLboLineItem> group(dynamic_cast<TQLboLineItem*>(object.Get()));
    group->SetIsGroupItem(true);
    group->SetDescription(QStringLiteral("Line Item Group"));
    {
        // The inner block ends the editor before the estimate's editor opens. On any result but
        // mrOk the group is dropped together with its reference.
        TEditLineItemGroupForm editor;
        if (editor.GoModal(group.Get(), QString()) != mrOk)
            return;
    }
    auto estimate =
        kvObjectAs<TQLboEstimate>(TPersistentObject::Create(QStringLiteral("TQLboEstimate")), "estimate");
    // Read after the editor has closed, so the estimate carries the name the user gave the group
    // and not the default set above.
    estimate->SetDescription(group->Description());
    estimate->LineItem()->AddLineItem(group.Get());
    Edit(estimate.Get(), true);
}

// The visual plug-ins as the main window's plug-in menus show them.
std::vector<TkvPluginMenuEntry> PluginMenuEntries()
{
    std::vector<TkvPluginMenuEntry> entries;
    // Without the plug-in host there are no entries, and the menus simply stay empty.
    if (!HydraHostDatamodule)
        return entries;
    const TkvVisualPluginDescriptorList& descriptors = HydraHostDatamodule->VisualPluginDescriptors();
    const TkvImageList& images = HydraHostDatamodule->VisualPluginImageList();
    for (qint32 i = 0; i < descriptors.Count(); ++i) {
        const TkvVisualPluginDescriptor* descriptor = descriptors.GetItem(i);
        TkvPluginMenuEntry entry;
        entry.Caption = descriptor->Caption();
        entry.Category = descriptor->Category();
        entry.ID = descriptor->ID();
        entry.RootMenu = descriptor->RootMenu();
        // A negative index means that there is no image, and the entry keeps its empty icon. The
        // category's image follows the same rule.
        if (descriptor->ImageIndex() >= 0)
            entry.Icon = images.Icon(descriptor->ImageIndex());
        if (descriptor->CategoryImageIndex() >= 0)
            entry.CategoryIcon = images.Icon(descriptor->CategoryImageIndex());
        // Without a controller everything is shown. A hidden plug-in still gets its entry, with
        // Shown set to false, so leaving it out is up to the menu.
        entry.Shown = !PluginListDisplayController || PluginListDisplayController->ShouldShowPluginInLists(entry.ID);
        // Copied because the handlers run long after this loop and must not depend on the
        // descriptor still being there.
        const QString name = descriptor->PluginName();
        // The root menu decides what a click does: a pricing plug-in makes a line for a new
        // estimate, and any other opens in a window of its own.
        if (entry.RootMenu == kvrmQuickQuote)
            entry.Handler = [name] { QuickQuote(name); };
        else
            entry.Handler = [name] { ShowVisualPlugin(name); };
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The first generation's data imported over the current data; once an
// import ran, the program ends so that it starts again on the new data.
void ImportQ1Data()
{
    // The question appears only if an earlier import is on record, and any answer but OK ends
    // here. Without settings the import goes ahead unasked.
    if (SystemSettings && SystemSettings->Q1DataImported() &&
        DialogService->MessageDlg(QStringLiteral("You have previously imported your Quillary 1.98+ Data.  Do you wish "
                                                 "to do so again?"),
                                  mtWarning, mbOK | mbCancel) != mrOk)
        return;
    // Carries the result out of the block, so that the importer form is gone before the user is
    // logged out.
    bool imported = false;
    {
        TQ1DataImporterForm importer;
        imported = importer.GoModal(poScreenCenter, false) == mrOk;
    }
    if (!imported)
        return;
    DialogService->MessageDlg(QStringLiteral("Quillary must be restarted to use the restored database."), mtInformation,
                              mbOK);
    SessionManager()->Logout();
    // Queued, so this handler and the command that called it return before the event loop ends.
    // Logging out comes first, while the program is still fully running.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool RunWelcomeWizard()
{
    TWelcomeWizard wizard;
    // The wizard opens plug-ins through this callback, which gives them the same host window as
    // the plug-in menus.
    wizard.RunVisualPlugin = [](const QString& aPluginName) { ShowVisualPlugin(aPluginName); };
    // Only finishing with OK counts as success; closing the wizard in any other way gives false.
    return wizard.GoModal(poScreenCenter, false) == mrOk;
}

// Opens a list's browser: the list commands, the "..." beside the
// editors' look-ups and the plug-ins' list-edit buttons.
void BrowseList(const QString& aListName, bool aModal)
{
    if (kvgBrowseFormFactory)
        kvgBrowseFormFactory->BrowseList(aListName, aModal);
}

// The lists and the document lists open in single child windows: "Open"
// the estimates and jobs, "View Purchase Orders..." the purchase orders,
// "Find Transactions" the search, and each list command ("acCustomers",
// "acTerms"...) its list's browser.
void WireListCommands(TMainForm* aMainForm)
{
    aMainForm->SetCommandHandler(QStringLiteral("acOpen"),
                                 [] { SingletonChildForms->ShowForm<TNewFinDocOpenListForm>(); });
    aMainForm->SetCommandHandler(QStringLiteral("acViewPurchaseOrders"),
                                 [] { SingletonChildForms->ShowForm<TPurchaseOrderOpenListForm>(); });
    aMainForm->SetCommandHandler(QStringLiteral("acFindTransactions"),
                                 [] { SingletonChildForms->ShowForm<TSearchForm>(); });
    // Left the command's name, right the name by which the browser factory knows the list. Both
    // are plain text, so the compiler does not catch a misspelling, and they may differ, as
    // acStatusFlags and JobStatusFlags do.
    const std::pair<const char*, const char*> lists[] = {
        {"acCustomers", "Customers"},
        {"acVendors", "Vendors"},
        {"acSalespeople", "Salespeople"},
        {"acLaborRates", "LaborRates_AcctLink"},
        {"acSalesTaxes", "SalesTaxes"},
        {"acDiscounts", "Discounts"},
        {"acTerms", "Terms"},
        {"acCustomMessages", "CustomMessages"},
        {"acCoverLetters", "CoverLetters"},
        {"acQuantityDiscounts", "QuantityDiscounts"},
        {"acUpcharges", "Upcharges"},
        {"acStatusFlags", "JobStatusFlags"},
        {"acSetUpUsers", "Users"},
    };
    for (const auto& [command, list] : lists) {
        // Made into a string of its own and captured by value, because the handler outlives this
        // turn of the loop. The false opens the browser modeless.
        const QString name = QString::fromLatin1(list);
        aMainForm->SetCommandHandler(QString::fromLatin1(command), [name] { BrowseList(name, false); });
    }
}

// What the layers need of each other, installed once they all run. Each
// fill names its slot on the start-up list (kvProgramSlots.h).
void StartQuillaryProgram()
{
    kvSetUpAllocator();
    // Each call pairs a slot's name with the step that sets it. A new slot that points into this
    // program usually needs a matching line in StopQuillaryProgram.
    const auto fill = &kvFillProgramSlot;
    // The windows apply the logged-in user's level.
    fill(QStringLiteral("windows' permission level"),
         [] { TBasicForm::SetPermissionLevelSource(&TMainForm::LoggedInLevel); });
    // The editors' and the plug-ins' list buttons open the shell's browsers.
    fill(QStringLiteral("document editors' list browser"), [] { TBasicEditDocumentForm::SetListBrowser(BrowseList); });
    // Uses the plug-in host's data module without a check, so that module has to exist before this
    // start runs.
    fill(QStringLiteral("host window BrowseList"), [] { HydraHostDatamodule->HostWindows().BrowseList = BrowseList; });
    fill(QStringLiteral("open list printing"), [] { kvOpenListServices().Print = PrintDocument; });
    // The customer browser merges customers, the document lists time jobs.
    fill(QStringLiteral("browser merge customers"), [] {
        kvBrowseListServices().MergeCustomers = [](TQLboCustomer* aCustomer) {
            TMergeCustomersWizardForm().GoModal(aCustomer);
        };
    });
    // The browsers print their lists' reports and labels through the
    // reports library.
    fill(QStringLiteral("browser list reports"), [] {
        // Without the registry the browser gets an empty list of reports and so has none to offer.
        kvBrowseListServices().ListReports = [](TkvListType aListType, const QString& aListNameSingular) {
            return ListReportRegistry ? ListReportRegistry->EntriesForList(aListType, aListNameSingular)
                                      : QStringList();
        };
    });
    fill(QStringLiteral("browser run list report"), [] {
        kvBrowseListServices().RunListReport = [](qint32 aId, TkvCachedList* aList, bool aActiveOnly,
                                                  bool aPreview) {
            // Checked each time a report is asked for, so the slot can be filled whether or not
            // the data module exists yet.
            if (!ListReportsDataModule)
                return;
            if (aPreview)
                ListReportsDataModule->ShowReportForId(aId, aList, aActiveOnly);
            else
                ListReportsDataModule->PrintReportForId(aId, aList, aActiveOnly);
        };
    });
    fill(QStringLiteral("browser mailing labels"), [] {
        kvBrowseListServices().MailingLabels = [](TkvCachedList* aList, bool aActiveOnly, bool aPreview) {
            TLabelSelectorForm selector;
            // The module is tested first, so the user is not asked for a label when nothing could
            // be printed. Cancelling the choice ends here too.
            if (!ListReportsDataModule || !selector.Execute())
                return;
            // The selector's dialog has closed by now, but the object must live on until here
            // because the chosen label is read from it.
            if (aPreview)
                ListReportsDataModule->ShowMailingLabels(selector.SelectedLabelDefinition(), aList, aActiveOnly);
            else
                ListReportsDataModule->PrintMailingLabels(selector.SelectedLabelDefinition(), aList, aActiveOnly);
        };
    });
    fill(QStringLiteral("open list job timer"), [] {
        kvOpenListServices().ShowJobTimer = [](const QString& aJobID, bool aStart) {
            JobTimerController->ShowJobTimerForm(aJobID, aStart);
        };
    });
    // The dashboards open the management reports for their customer or
    // vendor, and the notes frames print their notes.
    fill(QStringLiteral("dashboards' reports"), [] {
        TBasicDashboardForm::SetReportOpener([](const QString& aCaption, TPersistentObject* aObject) {
            // The caption is what identifies the report, and the object narrows it to one customer
            // or vendor. The main window uses the same registry with no object.
            if (ReportRegistry)
                ReportRegistry->ShowReport(aCaption, aObject);
        });
    });
    fill(QStringLiteral("notes report"), [] { TContactNotesFrame::SetNotesReport(kvPreviewNotesReport); });
    // The editors put the documents they show on the recent documents.
    fill(QStringLiteral("recent documents of the editors"), [] {
        // The function returns the slot itself by reference, so assigning to the call's result is
        // what installs the handler.
        qlRememberRecentDocument() = [](const QString& aClassName, const QString& aDocumentID,
                                        const QString& aNumber, const QString& aCustomerName, const QString& aHint) {
            if (DM_MRU_OpenList)
                DM_MRU_OpenList->AddOpenListItem(aClassName, aDocumentID, aNumber, aCustomerName, aHint);
        };
    });
    // The printouts name each line's pricing plug-in and print its details.
    fill(QStringLiteral("printouts' plug-in details"), [] { kvplInstallPluginDetailsSource(HydraHostDatamodule); });
    // The system's start loads the plug-in libraries of the plugins folder.
    fill(QStringLiteral("plug-in loader"),
         [] { kvgGodObject->SetPluginLoader([] { HydraHostDatamodule->LoadModules(); }); });
    // The first-generation importer reads the machines through Fundamod's
    // non-visual plug-in, created by name.
    fill(QStringLiteral("first-generation machines source"), [] {
        TQ1DataImporterForm::SetMachinesSource([]() -> TkvIntfPtr<IqQ1ImportFactory> {
            // No plug-in manager gives an empty pointer, which the importer has to expect.
            if (!PluginModuleManager)
                return {};
            const auto plugin = PluginModuleManager->CreateNonVisualPlugin(QStringLiteral("Q1MachinesPlugin"));
            // The local plug-in reference ends with this return, so the interface pointer handed
            // back is what has to keep the plug-in alive for the importer.
            return kvQuery<IqQ1ImportFactory>(plugin.Get());
        });
    });
}

// Empties the slots so that no layer still running can call into windows or services that are
// going away. Each slot stands alone, so the order of the lines does not matter.
void StopQuillaryProgram()
{
    TBasicForm::SetPermissionLevelSource(nullptr);
    TBasicEditDocumentForm::SetListBrowser(nullptr);
    // Tested here, unlike at the start, because the data module may already be gone when the
    // program stops.
    if (HydraHostDatamodule)
        HydraHostDatamodule->HostWindows().BrowseList = nullptr;
    TQ1DataImporterForm::SetMachinesSource({});
    kvOpenListServices().Print = nullptr;
    kvBrowseListServices().MergeCustomers = nullptr;
    kvBrowseListServices().ListReports = nullptr;
    kvBrowseListServices().RunListReport = nullptr;
    kvBrowseListServices().MailingLabels = nullptr;
    kvOpenListServices().ShowJobTimer = nullptr;
    TBasicDashboardForm::SetReportOpener(nullptr);
    TContactNotesFrame::SetNotesReport(nullptr);
    qlRememberRecentDocument() = nullptr;
    kvplRemovePluginDetailsSource();
}

// Names the three libraries this program builds on, together with the functions that run at its
// start and stop. Being constinit, the object is set up at compile time and is ready before any
// constructor of another global runs, whatever the link order.
constinit TkvLibraryStart gQuillaryProgramStart({QuillaryReportsLibrary, QuillaryEditLibrary, QuillaryShellLibrary},
                                                &StartQuillaryProgram, &StopQuillaryProgram);

} // namespace

void QuillaryProgramInitialize()
{
    gQuillaryProgramStart.Initialize();
}

void QuillaryProgramFinalize()
{
    gQuillaryProgramStart.Finalize();
}

// Installs the handlers only; none of the services is touched until a command is chosen. Some
// handlers keep aMainForm as a bare pointer, so they must not be used after the form is destroyed.
void kvWireMainForm(TMainForm* aMainForm)
{
    WireListCommands(aMainForm);
    aMainForm->SetCommandHandler(QStringLiteral("acCustomerDashboard"),
                                 [] { SingletonChildForms->ShowForm<TCustomerDashboard>(); });
    aMainForm->SetCommandHandler(QStringLiteral("acVendorDashboard"),
                                 [] { SingletonChildForms->ShowForm<TVendorDashboard>(); });
    aMainForm->SetCommandHandler(QStringLiteral("acCheckInOut"), [] {
        // Without an open database the command does nothing and says nothing.
        if (!DM_DB || !DM_DB->IsConnected())
            return;
        // Declared before the dialog that works on it, so it is still there when the dialog is
        // destroyed.
        TBackupRestoreControllerDM controller(DM_DB);
        TCheckinCheckoutDlg dialog;
        dialog.GoModal(&controller);
    });
    aMainForm->SetCheckedOutNotice([] {
        TCheckedOutCopyNoticeForm notice;
        notice.GoModal(poScreenCenter, false);
    });

    // Documents: the editors through the edit-form factory.
    aMainForm->SetDocumentOpener([](const TObjectRef<TPersistentObject>& aDocument) { Edit(aDocument.Get(), true); });
    aMainForm->SetCommandHandler(QStringLiteral("acNewEstimate"), [] { NewDocument(QStringLiteral("TQLboEstimate")); });
    aMainForm->SetCommandHandler(QStringLiteral("acNewJob"), [] { NewDocument(QStringLiteral("TQLboJob")); });
    aMainForm->SetCommandHandler(QStringLiteral("acNewPurchaseOrder"), [] {
        // Made through the class's own Create, which takes the logged-in user, and not through
        // NewDocument, which knows only a class name.
        const TObjectRef<TQLboPurchaseOrder> order = TQLboPurchaseOrder::Create(LoggedInUser());
        // Asked before editing, so the user gets a message when the program has no editor for the
        // order.
        if (!HasEditor(order.Get())) {
            DialogService->ShowMessage(TMainForm::NotAvailableHint());
            return;
        }
        Edit(order.Get(), true);
    });
    aMainForm->SetCommandHandler(QStringLiteral("acLineItemGroup"), [] { NewLineItemGroup(); });
    // No job is named here, whereas the document lists pass the id of the job they stand on.
    aMainForm->SetCommandHandler(QStringLiteral("acJobTimer"),
                                 [] { JobTimerController->ShowJobTimerForm(QString(), true); });
    // Hands over the function and not its result, so the main window gets the plug-ins as they are
    // at the time it asks.
    aMainForm->SetPluginMenuSource(PluginMenuEntries);
    // The two callbacks belong together: the first lists the captions a permission level may see,
    // and the second opens a report by that same caption. No object is passed, so the report is
    // not tied to one customer or vendor.
    aMainForm->SetReportSource(
        [](TkvUserPermissionLevel aLevel) { return ReportRegistry ? ReportRegistry->MenuCaptions(aLevel) : QStringList(); },
        [](const QString& aCaption) {
            if (ReportRegistry)
                ReportRegistry->ShowReport(aCaption, nullptr);
        });

    // Lists and plug-ins.
    aMainForm->SetCommandHandler(QStringLiteral("acTemplates"),
                                 [] { SingletonChildForms->ShowForm<TManageAllTemplatesForm>(); });
    aMainForm->SetCommandHandler(QStringLiteral("acManagePlugins"), [] {
        TPluginListDisplayEditorDlg dialog;
        dialog.GoModal(poMainFormCenter, false);
    });

    // Administration and tools.
    aMainForm->SetCommandHandler(QStringLiteral("acSystemSettings"), [] {
        // Edited modally, unlike documents, so the command returns only when the settings editor
        // has closed.
        if (SystemSettings)
            Edit(SystemSettings, false);
    });
    aMainForm->SetCommandHandler(QStringLiteral("acBackupRestore"), [] {
        // The same rule as for check-in and check-out: the controller works on an open database,
        // so without one the command ends here.
        if (!DM_DB || !DM_DB->IsConnected())
            return;
        TBackupRestoreControllerDM controller(DM_DB);
        TBackupRestoreDataFilesDlg dialog;
        dialog.GoModal(&controller, false);
    });
    aMainForm->SetCommandHandler(QStringLiteral("acRestoreBackupFile"), [aMainForm] {
        TRestoreWhenDisconnectedWizard wizard;
        // ConnectNow counts only after OK. The login then goes to the folder that was just
        // restored, in single-user mode.
        if (wizard.GoModal(poScreenCenter, false) == mrOk && wizard.ConnectNow())
            aMainForm->LoginTo(wizard.RestoreFolder(), cmSingleUser);
    });
    aMainForm->SetCommandHandler(QStringLiteral("acImportContacts"), [] {
        TContactConduitWizard wizard;
        wizard.GoModal(poScreenCenter, false);
    });
    aMainForm->SetCommandHandler(QStringLiteral("acImportQ1Data"), [] { ImportQ1Data(); });
    aMainForm->SetCommandHandler(QStringLiteral("acHealthCheck"), [aMainForm] {
        THealthCheckForm form;
        // Lets the health check ask the main window whether everything may be closed before it
        // restores data.
        form.RestoreGate = [aMainForm] { return aMainForm->CloseAllRule(); };
        form.GoModal(poScreenCenter, false);
    });
    // The same function serves the developer commands below, so both ways run the identical
    // wizard.
    aMainForm->SetWelcomeWizard(RunWelcomeWizard);
#ifdef QUILLARY_DEV_TOOLS
    TkvDebugServices debug;
    debug.WelcomeWizard = RunWelcomeWizard;
    debug.CreateVisualPlugin = [](const QString& aName) {
        // Fails with a readable message when the plug-in host is not running, where the next line
        // would otherwise use a null pointer.
        kvAssert(PluginModuleManager, QStringLiteral("The plug-in host module has not started"));
        return PluginModuleManager->CreateVisualPlugin(aName);
    };
    debug.ReleaseVisualPlugin = [](TkvIntfPtr<IHYVisualPlugin>& aPlugin) {
        PluginModuleManager->ReleaseInstance(aPlugin);
    };
    debug.TemplateManager = [] {
        // Both the data module and its services must exist, since the template manager is reached
        // through the two of them.
        kvAssert(HydraHostDatamodule && HydraHostDatamodule->HostServices(),
                 QStringLiteral("The plug-in host module has not started"));
        return HydraHostDatamodule->HostServices()->GetTemplateManager();
    };
    // The services are moved into the call, so debug must not be used after this line.
    kvAddDebugCommands(aMainForm, std::move(debug));
    // The line grids' own developer controls: recalculating by hand and a
    // line's plug-in data.
    TLineItemsFrame::SetDeveloperControls(true);
#endif
}
