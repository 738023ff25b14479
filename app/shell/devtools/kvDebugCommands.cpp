#include "kvDebugCommands.h"

#include "kvDebugDataCommands.h"
#include "kvDebugSampleCommands.h"

#include "PersistentXML.h"
#include "kvError.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvuiDBStressTester.h"
#include "kvuiBrowseFormFactory.h"
#include "kvuiDialogService.h"
#include "kvuiMainForm.h"
#include "loFakerForm.h"
#include "qlboSystemSettings.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Creates the visual plug-in, calls it once (for its window) and lets it go.
void ShowPluginOnce(const TkvDebugServices& aServices, const QString& aName)
{
    if (!aServices.CreateVisualPlugin || !aServices.ReleaseVisualPlugin)
        throw EkvError(kvDebugTr("The plug-in framework has not started."));
    TkvIntfPtr<IHYVisualPlugin> plugin = aServices.CreateVisualPlugin(aName);
    if (!plugin)
        throw EkvError(kvDebugTr("The plugin \"%1\" is not installed.").arg(aName));
    plugin->GetForm();
    aServices.ReleaseVisualPlugin(plugin);
}

} // namespace

QString kvDebugTr(const char* aText)
{
    return QCoreApplication::translate("TMainForm", aText);
}

void kvDebugRequireDatabase()
{
    if (!SessionManager()->IsLoggedIn())
        throw EkvError(kvDebugTr("Open a database first."));
}

void kvAddDebugCommands(TMainForm* aMainForm, TkvDebugServices aServices)
{
    QMenu* menu = aMainForm->AddDebugGroup();
    aMainForm->AddDebugCommand(QStringLiteral("acKillSessions"), kvDebugTr("! Kill Sessions"), [] {
        kvDebugRequireDatabase();
        kvgSqlTunnel->kvExecuteQuery(QStringLiteral("DELETE FROM Sessions"));
    });
    aMainForm->AddDebugCommand(QStringLiteral("acSwitchToCheckedOutMode"),
                               kvDebugTr("Switch to \"Checked Out\" Mode"), [] {
        kvDebugRequireDatabase();
        SystemSettings->SetCheckedOut(true);
        SystemSettings->Store();
    });
    aMainForm->AddDebugCommand(QStringLiteral("acImportXMLObjects"), kvDebugTr("Import XML Objects"), [] {
        kvDebugRequireDatabase();
        const QString file = DialogService->OpenFileName(kvDebugTr("Import XML Objects"), QString(),
                                                         kvDebugTr("XML files (*.xml)"));
        if (file.isEmpty())
            return;
        QFile input(file);
        std::vector<TObjectRef<TPersistentObject>> objects;
        if (input.open(QIODevice::ReadOnly)) {
            try {
                objects = TPersistentXML::ObjectsFromXML(QString::fromUtf8(input.readAll()));
            } catch (const std::exception&) {
                // A text that cannot be read imports nothing.
            }
        }
        for (const auto& object : objects)
            object->Store();
        DialogService->ShowMessage(QStringLiteral("done!"));
    });
    aMainForm->AddDebugCommand(QStringLiteral("acFaker"), QStringLiteral("FAKER"), [] { TFakerForm::Run(); });
    aMainForm->AddDebugCommand(QStringLiteral("acStressTestDatabase"), kvDebugTr("Stress Test Database..."),
                               [aMainForm] {
                                   QDialog dialog(aMainForm);
                                   dialog.setObjectName(QStringLiteral("DBTesterDialog"));
                                   dialog.setWindowTitle(kvDebugTr("Database Stress Tester"));
                                   auto* layout = new QVBoxLayout(&dialog);
                                   layout->addWidget(new TDBTesterForm(&dialog));
                                   dialog.exec();
                               });
    aMainForm->AddDebugCommand(QStringLiteral("acDebugWelcomeWizard"), kvDebugTr("Welcome Wizard"),
                               [wizard = aServices.WelcomeWizard] {
                                   if (wizard)
                                       wizard();
                               });
    aMainForm->AddDebugCommand(QStringLiteral("acBrowseGarments"), kvDebugTr("Browse Garments"), [] {
        kvDebugRequireDatabase();
        kvgBrowseFormFactory->BrowseList(QStringLiteral("Garments_AcctLink"), true);
    });
    // The developer's samples, probes and data tools after them.
    kvAddDebugSampleCommands(aMainForm);
    aMainForm->AddDebugCommand(QStringLiteral("acDebugShowPlugin"), kvDebugTr("Show a Plugin - get an error"),
                               [aServices] {
                                   ShowPluginOnce(aServices, QString::fromLatin1(kvDebugMissingPluginName));
                               });
    kvAddDebugDataCommands(aMainForm, aServices);
    menu->addSeparator()->setData(TMainForm::cFixedEntryTag);
}
