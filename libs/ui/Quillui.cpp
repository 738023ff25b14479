/*
 * Pairs one start routine with one stop routine and hands both to a TkvLibraryStart object, to
 * which the three public functions forward. Stopping undoes the steps in roughly the reverse
 * order.
 */
#include "Quillui.h"

#include "kvProgress.h"
#include "kvuiDM_Assets.h"
#include "kvuiDialogService.h"
#include "kvuiWebGateway.h"
#include "loSingletonChildFormsController.h"
#include "louiMessageDlg.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

void StartQuillUi()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    DialogService = new TkvDialogService;
    louiMessageDlgInitialize();
    // The function looks up DialogService when a question is asked, so the service must exist by
    // then.
    TWebGateway::SetConfirmFunction([](const QString& aQuestion) {
        return DialogService->MessageDlg(aQuestion, mtConfirmation, mbOK | mbCancel) == mrOk;
    });
    kvuiDM_AssetsInitialize();
    // An icon the program has already set is kept.
    if (DM_Assets && QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(DM_Assets->ProgramIcon());
    loSingletonChildFormsControllerInitialize();
    kvProgressInitialize();
}

void StopQuillUi()
{
    kvProgressFinalize();
    loSingletonChildFormsControllerFinalize();
    kvuiDM_AssetsFinalize();
    // Cleared before the delete, since the installed function calls through DialogService.
    TWebGateway::SetConfirmFunction({});
    delete DialogService;
    DialogService = nullptr;
}

constinit TkvLibraryStart gQuillUiStart({QuillbaseLibrary}, &StartQuillUi, &StopQuillUi);

} // namespace

void QuillUiInitialize()
{
    gQuillUiStart.Initialize();
}

void QuillUiFinalize()
{
    gQuillUiStart.Finalize();
}

bool QuillUiIsInitialized()
{
    return gQuillUiStart.IsInitialized();
}
