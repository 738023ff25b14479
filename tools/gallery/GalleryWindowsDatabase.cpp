/*
 * Walks through the windows that accompany a database from setup to upgrade: backup, restore,
 * health check, welcome, stress test and upgrade. Some states are staged by setting pages and log
 * lines directly, while the Direct SQL pictures come from statements that are really run. The
 * order within a form matters, because one object is carried from picture to picture and keeps its
 * earlier state.
 */
#include "GalleryWindows.h"

#include "kvuiBackupRestoreDataFilesDlg.h"
#include "kvuiDBStressTester.h"
#include "kvuiHealthCheckForm.h"
#include "kvuiSettingsEditorFrame.h"
#include "kvuiWelcomeWizard.h"
#include "kvDBDefaults.h"
#include "NewObject.h"
#include "PersistentObject.h"
#include "kvuiRestoreWhenDisconnectedWizard.h"
#include "kvuiSalesTaxDlg.h"
#include "qlboSalesTax.h"
#include "louiDBEvolverForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>

void TGalleryWindows::DatabaseLifeWindows()
{
    TBackupRestoreDataFilesDlg backup;
    backup.SetController(nullptr, true);
    Save(QStringLiteral("backup-restore"), &backup);

    TRestoreWhenDisconnectedWizard restore;
    Save(QStringLiteral("restore-wizard-file"), &restore);
    restore.findChild<QLineEdit*>(QStringLiteral("edtFolder"))->setText(QStringLiteral("/home/shop/Quillary/Data"));
    // Pages are set directly instead of stepping through the wizard, which is how it gets from
    // page 1 to page 3 without passing page 2.
    restore.PageControl->setCurrentIndex(1);
    Save(QStringLiteral("restore-wizard-folder"), &restore);
    restore.PageControl->setCurrentIndex(3);
    Save(QStringLiteral("restore-wizard-finished"), &restore);

    THealthCheckForm health;
    Save(QStringLiteral("health-check"), &health);
    {
        // The Settings Editor with a new setting being typed in.
        health.findChild<QComboBox*>(QStringLiteral("cbTool"))->setCurrentIndex(4);
        auto* settings = health.findChild<TkvSettingsEditorFrame*>();
        health.show();
        settings->Insert();
        // The name goes into the line edit that the table opens for the new row. Without such an
        // editor the picture is still taken, just with no name typed.
        if (auto* name = settings->findChild<QTableView*>()->findChild<QLineEdit*>())
            name->setText(QStringLiteral("ShopMotto"));
        Save(QStringLiteral("health-check-settings-editing"), &health);
        // Drops the half-entered setting before the same form is switched to another tool.
        settings->Cancel();
    }
    {
        // Direct SQL with a refusal of several lines in its Results box.
        health.findChild<QComboBox*>(QStringLiteral("cbTool"))->setCurrentIndex(3);
        health.findChild<QPlainTextEdit*>(QStringLiteral("memSQL"))
            ->setPlainText(QStringLiteral("UPDATE Settings SET Value = 'x' WHERE Id = 'ShopMotto';\nCOMMIT;"));
        health.show();
        health.ExecuteStatements();
        // ExecuteStatements can return while the statements still run, so events are handled until
        // they finish. Saving earlier would show an incomplete result.
        while (health.RunsStatements())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        Save(QStringLiteral("health-check-direct-sql-refused"), &health);
        // A query's rows below its count.
        health.findChild<QPlainTextEdit*>(QStringLiteral("memSQL"))
            ->setPlainText(QStringLiteral("SELECT UniqueListName, Percentage FROM SalesTaxes ORDER BY UniqueListName"));
        health.show();
        health.ExecuteStatements();
        while (health.RunsStatements())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        Save(QStringLiteral("health-check-direct-sql-rows"), &health);
        // Statements still running, which Cancel Statements would stop.
        health.findChild<QPlainTextEdit*>(QStringLiteral("memSQL"))
            ->setPlainText(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                          "SELECT count(*) FROM c"));
        // The recursive query has no limit and never ends by itself, so the picture is sure to
        // catch it running. That is also why there is no waiting loop before Save.
        health.ExecuteStatements();
        Save(QStringLiteral("health-check-direct-sql-running"), &health);
        // After the cancel, the loop waits until the query has really stopped, before the code
        // goes on to use the database and, at the end, destroys the form.
        health.CancelStatements();
        while (health.RunsStatements())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    // The built-in labour rates a new database is seeded with.
    if (!TPersistentObject::Retrieve(QStringLiteral("TQLboLaborRate"), QStringLiteral("qSystem - Design Labor Rate")))
        TDefaults().Execute();
    TWelcomeWizard welcome;
    Save(QStringLiteral("welcome-wizard-welcome"), &welcome);
    // The rates page comes next, which is why the labour rates are seeded before the wizard is
    // made.
    welcome.Next();
    Save(QStringLiteral("welcome-wizard-rates"), &welcome);
    welcome.Next();
    Save(QStringLiteral("welcome-wizard-taxes"), &welcome);
    {
        // Its "Add": one small dialog for the tax's name and percentage.
        const auto tax = NewObject<TQLboSalesTax>("TQLboSalesTax");
        tax->SetUniqueListName(QStringLiteral("State Tax"));
        tax->SetPercentage(6.5);
        TSalesTaxDlg dialog(&welcome);
        // The timer is set before Edit, because it has to fire while Edit is handling the dialog's
        // events. It takes the picture and then rejects the dialog, which lets Edit return. With
        // the dialog as context, the call is dropped if the dialog is gone.
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            Save(QStringLiteral("welcome-wizard-sales-tax"), &dialog);
            dialog.reject();
        });
        dialog.Edit(tax.Get());
    }

    TDBTesterForm stress;
    Save(QStringLiteral("stress-tester"), &stress);

    TDBEvolverForm upgrade;
    upgrade.SetPriorModelVersion(QStringLiteral("2.5"));
    Save(QStringLiteral("upgrade-wizard-backup"), &upgrade);
    // These lines only fill the log for the pictures; no backup is made here, and the failure
    // further down is staged the same way.
    for (const char* line : {"Beginning backup (could take up to 2 minutes)...", "Backed up your local data files to:",
                             "/home/shop/Quillary/Data/Backup-2026-03-02.db", ""})
        upgrade.Log(QString::fromLatin1(line));
    upgrade.ShowPage(TDBEvolverForm::pgDataFileLocation);
    Save(QStringLiteral("upgrade-wizard-location"), &upgrade);
    upgrade.ShowPage(TDBEvolverForm::pgUpgrade);
    Save(QStringLiteral("upgrade-wizard-upgrade"), &upgrade);
    for (const char* line : {"", "ERROR: Failed to upgrade your data files.",
                             "Failed to update your data files (FORCED, Debug)", "Rolling back changes...", "",
                             "Successfully Rolled Back Changes."})
        upgrade.Log(QString::fromLatin1(line));
    upgrade.ShowPage(TDBEvolverForm::pgFailed);
    Save(QStringLiteral("upgrade-wizard-failed"), &upgrade);
}
