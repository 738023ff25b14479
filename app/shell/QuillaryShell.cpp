#include "QuillaryShell.h"

#include "kvGodObject.h"
#include "kvShellSessionHost.h"
#include "kvuiBrowseFormFactory.h"
#include "kvuiFinDocOpenListFrame.h"
#include "kvuiHelpWindow.h"
#include "kvuiPanes.h"
#include "kvuiPurchaseOrderOpenListFrame.h"
#include "loDM_MRU_OpenList.h"
#include "loDM_OpenEstimatesController.h"
#include "loDM_SearchController.h"
#include "loFollowUpFrame.h"
#include "qlboServices.h"

#include <memory>

namespace {

void StartQuillaryShell()
{
    SessionManager()->SetHost(std::make_unique<TkvShellSessionHost>());
    kvgGodObject = new TkvGodObject;
    DM_MRU_OpenList = new TDM_MRU_OpenList;
    kvgBrowseFormFactory = new TkvBrowseFormFactory;
    // Every window's F1 and Help button, and Help Contents, open the user
    // guide in the help window.
    THelpWindow::Install();
    DM_SearchController = new TDM_SearchController;
    DMOpenEstimates = new TDMOpenEstimates;
    // The customer dashboard shows the follow-up navigator under its
    // customers.
    kvRegisterPane(kvOpenEstimatesFollowUpPane, [](QWidget* aParent) { return new TFollowUpFrame(aParent); });
    // The dashboards show the open lists, narrowed to their customer or
    // vendor.
    kvRegisterPane(kvFinDocOpenListPane, [](QWidget* aParent) { return new TFinDocOpenListFrame(aParent); });
    kvRegisterPane(kvPurchaseOrderOpenListPane,
                   [](QWidget* aParent) { return new TPurchaseOrderOpenListFrame(aParent); });
    // A deleted document leaves the recent items (the model cannot see the
    // shell, so it calls through its services).
    qlDBServices().ForgetRecentDocument = [](const QString& aDocumentID) {
        if (DM_MRU_OpenList)
            DM_MRU_OpenList->RemoveOpenListItem(aDocumentID);
    };
}

void StopQuillaryShell()
{
    qlDBServices().ForgetRecentDocument = nullptr;
    kvRegisterPane(kvOpenEstimatesFollowUpPane, nullptr);
    kvRegisterPane(kvFinDocOpenListPane, nullptr);
    kvRegisterPane(kvPurchaseOrderOpenListPane, nullptr);
    delete DMOpenEstimates;
    DMOpenEstimates = nullptr;
    delete DM_SearchController;
    DM_SearchController = nullptr;
    delete kvgBrowseFormFactory;
    kvgBrowseFormFactory = nullptr;
    delete DM_MRU_OpenList;
    DM_MRU_OpenList = nullptr;
    THelpWindow::Remove();
    delete kvgGodObject;
    kvgGodObject = nullptr;
    TSessionManager::ReleaseInstance();
}

constinit TkvLibraryStart gQuillaryShellStart({QuillUiLibrary, QuillaryDatabaseLibrary}, &StartQuillaryShell,
                                              &StopQuillaryShell);

} // namespace

void QuillaryShellInitialize()
{
    gQuillaryShellStart.Initialize();
}

void QuillaryShellFinalize()
{
    gQuillaryShellStart.Finalize();
}
