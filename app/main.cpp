#include "JustOne.h"
#include "QuillaryProgram.h"
#include "kvGodObject.h"
#include "kvuiDialogService.h"
#include "kvuiMainForm.h"
#include "kvuiSplashForm.h"
#include "loReconnectionController.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Without a display the program shows its main window to a picture: every
// question is answered with its first positive button (written to the
// error stream), the window is drawn once the start-up login is over, and
// the program ends.
class TUnattendedResponder : public IkvPromptResponder
{
public:
    TkvPromptAnswer Answer(const TkvPrompt& aPrompt) override
    {
        std::fprintf(stderr, "quillary: answered without a display: %s\n", qUtf8Printable(aPrompt.Text));
        if (aPrompt.Kind != TkvPromptKind::Message)
            return TkvPromptAnswer::Result(mrCancel);
        for (const auto& [button, result] : {std::pair{mbOK, mrOk}, std::pair{mbYes, mrYes}})
            if (aPrompt.Buttons & button)
                return TkvPromptAnswer::Result(result);
        return TkvPromptAnswer::Result(mrCancel);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillary"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLARY_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Quillary"));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Draws the main window after the start-up login to <png> and ends."), QStringLiteral("png"));
    options.addOption(screenshot);
    options.process(app);

    // A second copy ends at once, before it shows anything or connects.
    TXJustOne justOne;
    if (!justOne.Check())
        return 0;

    TkvStartup startup{QuillaryProgramLibrary};

    int rc = 0;
    {
        TUnattendedResponder unattended;
        const QString picture = options.value(screenshot);
        if (!picture.isEmpty())
            DialogService->InstallResponder(&unattended);

        QPointer<TSplashForm> splash = ShowSplash();
        TMainForm mainForm;
        kvWireMainForm(&mainForm);
        QObject::connect(&mainForm, &TMainForm::SystemInitializationFailed, &mainForm, [splash] {
            if (splash)
                splash->close();
        });
        if (!picture.isEmpty()) {
            QObject::connect(&mainForm, &TMainForm::SystemInitializationFailed, &mainForm, [&mainForm, picture] {
                mainForm.grab().save(picture, "PNG");
                QTextStream(stdout) << QFileInfo(picture).absoluteFilePath() << "\n";
                QApplication::exit(1);
            }, Qt::QueuedConnection);
            mainForm.SetReconnection([&mainForm, picture] {
                const auto draw = [&mainForm, picture] {
                    mainForm.grab().save(picture, "PNG");
                    QTextStream(stdout) << QFileInfo(picture).absoluteFilePath() << "\n";
                    QApplication::exit(0);
                };
                try {
                    TReconnectionController controller;
                    controller.Execute();
                } catch (...) {
                    QTimer::singleShot(0, &mainForm, draw);
                    throw;
                }
                QTimer::singleShot(0, &mainForm, draw);
            });
            mainForm.resize(1280, 800);
            mainForm.show();
        } else {
            mainForm.showMaximized();
        }
        rc = app.exec();
        if (!picture.isEmpty())
            DialogService->RemoveResponder(&unattended);
        kvgGodObject->FinalizeSystem();
    }

    return rc;
}
