#include "kvDebugCommands.h"

#include "PersistentXML.h"
#include "kvError.h"
#include "kvSQLTunnelNexus.h"
#include "kvSessions.h"
#include "kvuiDBStressTester.h"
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

QString tr(const char* aText)
{
    return QCoreApplication::translate("TMainForm", aText);
}

void RequireDatabase()
{
    if (!SessionManager()->IsLoggedIn())
        throw EkvError(tr("Open a database first."));
}

} // namespace

void kvAddDebugCommands(TMainForm* aMainForm, std::function<bool()> aWelcomeWizard)
{
    QMenu* menu = aMainForm->AddDebugGroup();
    aMainForm->AddDebugCommand(QStringLiteral("acKillSessions"), tr("! Kill Sessions"), [] {
        RequireDatabase();
        kvgSqlTunnel->kvExecuteQuery(QStringLiteral("DELETE FROM Sessions"));
    });
    aMainForm->AddDebugCommand(QStringLiteral("acSwitchToCheckedOutMode"), tr("Switch to \"Checked Out\" Mode"), [] {
        RequireDatabase();
        SystemSettings->SetCheckedOut(true);
        SystemSettings->Store();
    });
    aMainForm->AddDebugCommand(QStringLiteral("acImportXMLObjects"), tr("Import XML Objects"), [] {
        RequireDatabase();
        const QString file = DialogService->OpenFileName(tr("Import XML Objects"), QString(), tr("XML files (*.xml)"));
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
    aMainForm->AddDebugCommand(QStringLiteral("acStressTestDatabase"), tr("Stress Test Database..."), [aMainForm] {
        QDialog dialog(aMainForm);
        dialog.setObjectName(QStringLiteral("DBTesterDialog"));
        dialog.setWindowTitle(tr("Database Stress Tester"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new TDBTesterForm(&dialog));
        dialog.exec();
    });
    aMainForm->AddDebugCommand(QStringLiteral("acDebugWelcomeWizard"), tr("Welcome Wizard"),
                               [aWelcomeWizard = std::move(aWelcomeWizard)] {
                                   if (aWelcomeWizard)
                                       aWelcomeWizard();
                               });
    menu->addSeparator()->setData(TMainForm::cFixedEntryTag);
}
