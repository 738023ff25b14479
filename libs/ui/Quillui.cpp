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
bool gInitialized = false;
}

void QuillUiInitialize()
{
    if (gInitialized)
        return;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    DialogService = new TkvDialogService;
    louiMessageDlgInitialize();
    TWebGateway::SetConfirmFunction([](const QString& aQuestion) {
        return DialogService->MessageDlg(aQuestion, mtConfirmation, mbOK | mbCancel) == mrOk;
    });
    kvuiDM_AssetsInitialize();
    if (DM_Assets && QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(DM_Assets->ProgramIcon());
    loSingletonChildFormsControllerInitialize();
    kvProgressInitialize();
    gInitialized = true;
}

void QuillUiFinalize()
{
    if (!gInitialized)
        return;
    kvProgressFinalize();
    loSingletonChildFormsControllerFinalize();
    kvuiDM_AssetsFinalize();
    TWebGateway::SetConfirmFunction({});
    delete DialogService;
    DialogService = nullptr;
    gInitialized = false;
}

bool QuillUiIsInitialized()
{
    return gInitialized;
}
