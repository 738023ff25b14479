// The configuration wizard of the QuickBooks link, loaded from the plug-ins
// folder beside the gallery as the program loads it, against the simulated
// company: each of its three pages.
#include "GalleryWindows.h"

#include "QuillaryEdit.h"
#include "kvModuleManager.h"
#include "kvRegistry.h"
#include "kvplHydraHostDatamodule.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>

void TGalleryWindows::LedgerbridgeWindows()
{
    TkvStartup editing{QuillaryEditLibrary};
    HydraHostDatamodule->LoadModules();
    const QString wizard = QStringLiteral("ConfigureLedgerbridgePlugin");
    if (!PluginModuleManager->PluginIsRegistered(wizard)) {
        fProblems << QStringLiteral("ledgerbridge: the Ledgerbridge library was not found in %1")
                         .arg(HydraHostDatamodule->PluginFolder());
        return;
    }
    RegGate->RegLMPlain()->WriteString(QStringLiteral("QuickBooks"), QStringLiteral("Company"), QStringLiteral("Simulated"));
    auto plugin = PluginModuleManager->CreateVisualPlugin(wizard);
    auto visual = kvQuery<IkvVisualPlugin>(plugin.Get());
    QWidget* form = visual->GetForm();
    form->resize(visual->GetDesiredClientWidth(), visual->GetDesiredClientHeight());
    form->show();
    Settle(form, 100);
    Save(QStringLiteral("qb-configure-introduction"), form);

    auto* next = form->findChild<QPushButton*>(QStringLiteral("btnNext"));
    next->click();
    Settle(form, 100);
    auto* pages = form->findChild<QStackedWidget*>(QStringLiteral("pcWizard"));
    if (!pages || pages->currentWidget()->objectName() != QLatin1String("tsItemMap"))
        fProblems << QStringLiteral("ledgerbridge: the wizard did not reach its item maps");
    // One member picked, as the user does before ">".
    if (auto* members = form->findChild<QTreeView*>(QStringLiteral("grdMembers"));
        members && members->model()->rowCount() > 0 && members->model()->rowCount(members->model()->index(0, 0)) > 0)
        members->selectionModel()->select(members->model()->index(0, 0, members->model()->index(0, 0)),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Settle(form, 100);
    Save(QStringLiteral("qb-configure-item-map"), form);

    next->click();
    if (auto* own = form->findChild<QCheckBox*>(QStringLiteral("cbUseOwnNumbering")))
        own->setChecked(true);
    Settle(form, 100);
    Save(QStringLiteral("qb-configure-settings"), form);

    visual = nullptr; // before the window goes
    PluginModuleManager->ReleaseInstance(plugin);
    RegGate->RegLMPlain()->DeleteKey(QStringLiteral("QuickBooks"), QStringLiteral("Company"));
}
