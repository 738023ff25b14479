#include "kvDebugSampleCommands.h"

#include "kvDebugCommands.h"
#include "kvError.h"
#include "kvuiDMCodeSite.h"
#include "kvuiDialogService.h"
#include "kvuiMainForm.h"
#include "louiMessageDlgIntf.h"

#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QMdiArea>

namespace {

struct TMessageSample
{
    const char* ObjectName;
    const char* Caption;
    TMsgDlgType Type;
    const char* Text;
};

const TMessageSample cMessageSamples[] = {
    {"acDebugMessageInformation", "QLMessageDlg: Information", mtInformation,
     "This is a sample information message."},
    {"acDebugMessageError", "QLMessageDlg: Error", mtError, "This is a sample error message."},
    {"acDebugMessageWarning", "QLMessageDlg: Warning", mtWarning, "This is a sample warning message."},
    {"acDebugMessageConfirmation", "QLMessageDlg: Confirmation", mtConfirmation,
     "This is a sample confirmation message."},
};

QAction* AddCheckButton(TMainForm* aMainForm, const QString& aObjectName, const QString& aText)
{
    QAction* check = aMainForm->AddDebugCommand(aObjectName, aText, [] {});
    check->setCheckable(true);
    return check;
}

void AddMessageSamples(TMainForm* aMainForm)
{
    QAction* cancelVisible = AddCheckButton(aMainForm, QStringLiteral("miCancelButtonVisibleDEBUG"),
                                            kvDebugTr("Cancel Button Visible"));
    QAction* dontShow = AddCheckButton(aMainForm, QStringLiteral("miDontShowThisAgainDEBUG"),
                                       kvDebugTr("Don't Show This Again"));
    for (const TMessageSample& sample : cMessageSamples) {
        aMainForm->AddDebugCommand(QString::fromLatin1(sample.ObjectName), kvDebugTr(sample.Caption),
                                   [sample, cancelVisible, dontShow] {
                                       QString key;
                                       if (dontShow->isChecked()
                                           && !DialogService->InputQuery(kvDebugTr("Setting"),
                                                                         kvDebugTr("Enter a setting key value"), key))
                                           return;
                                       loMessageDlg(kvDebugTr(sample.Text), sample.Type,
                                                    cancelVisible->isChecked() ? TMsgDlgButtons(mbOK | mbCancel)
                                                                               : TMsgDlgButtons(mbOK),
                                                    0, key);
                                   });
    }
    const QString withCaption = QString::fromLatin1(kvDebugCaptionSample);
    aMainForm->AddDebugCommand(QStringLiteral("acDebugWithACaption"), kvDebugTr("With A Caption"), [withCaption] {
        loMessageDlg(withCaption, mtInformation, mbOK, 0, QString());
    });
    aMainForm->AddDebugCommand(QStringLiteral("acDebugWithoutACaption"), kvDebugTr("Without A Caption"), [withCaption] {
        loMessageDlg(withCaption.mid(withCaption.indexOf(QLatin1Char(']')) + 1), mtInformation, mbOK, 0, QString());
    });
}

void AddWindowSizes(TMainForm* aMainForm)
{
    const QSize sizes[] = {{800, 600}, {1024, 768}, {1280, 1024}};
    for (const QSize size : sizes) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        aMainForm->AddDebugCommand(QStringLiteral("acDebugWindowSize") + name, kvDebugTr("Window Size: ") + name,
                                   [aMainForm, size] {
                                       aMainForm->setWindowState(Qt::WindowNoState);
                                       aMainForm->resize(size);
                                   });
    }
}

} // namespace

void kvAddDebugSampleCommands(TMainForm* aMainForm)
{
    AddMessageSamples(aMainForm);
    AddWindowSizes(aMainForm);
    aMainForm->AddDebugCommand(QStringLiteral("acDebugMDIChildCount"), kvDebugTr("Send MDI Child Count to CodeSite"),
                               [aMainForm] {
                                   CSMisc.Send(QStringLiteral("MDIChildCount"),
                                               QVariant(qsizetype(aMainForm->MdiArea()->subWindowList().size())));
                               });
    aMainForm->AddDebugCommand(QStringLiteral("acDebugSystemFormatStrings"), kvDebugTr("Show System Format Strings"),
                               [] {
                                   DialogService->ShowMessage(QStringLiteral("Currency String: ")
                                                              + QLocale().currencySymbol());
                               });
    aMainForm->AddDebugCommand(QStringLiteral("acDebugMergePluginActions"), kvDebugTr("Merge Plugin Actions"),
                               [aMainForm] { aMainForm->MergePluginMenus(); });
    aMainForm->AddDebugCommand(QStringLiteral("acDebugUnMergePluginActions"), kvDebugTr("UnMerge Plugin Actions"),
                               [aMainForm] { aMainForm->ApplyPermissions(); });
    aMainForm->AddDebugCommand(QStringLiteral("acToggleCodeSite"), kvDebugTr("Toggle CodeSite"),
                               [] { DMCodeSite->Toggle(); });
    aMainForm->AddDebugCommand(QStringLiteral("acDebugAbout"), kvDebugTr("About"), [aMainForm] {
        if (QAction* about = aMainForm->Command(QStringLiteral("acAbout")))
            about->trigger();
    });
}
