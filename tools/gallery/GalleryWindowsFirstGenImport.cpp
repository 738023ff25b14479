// The first-generation importer: before a run, during one (the progress and
// the log as they stand at the customers) and after it. The run imports a
// small first-generation data set, written when the gallery runs, into a
// scratch database of its own, so that the sample keeps its lists.
#include "GalleryWindows.h"

#include "NewObject.h"
#include "fgFixtureImportTables.h"
#include "Broker.h"
#include "fgFixtureTables.h"
#include "kvDM_DB.h"
#include "kvQ1MachinesIntf.h"
#include "kvuiDialogScript.h"
#include "kvuiQ1DataImporterForm.h"
#include "qlboSystemSettings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

void WriteFirstGenerationData(const QString& aFolder)
{
    fgWriteEmptyImportTables(aFolder);
    fgWriteMachinesFixture(aFolder);
    fgWriteImportTable(aFolder, QStringLiteral("shop"),
                       {{{"CombinedProductionRate", 65.0}, {"CombinedDesignRate", 80.0}, {"TaxRate", 7.0},
                         {"QDPBEvery", 10}, {"QDPercent", 1.0}, {"QDMax", 15.0},
                         {"DefEstimateTitle", QStringLiteral("Estimate")}}});
    fgWriteImportTable(aFolder, QStringLiteral("terms"), {{{"Terms", QStringLiteral("50% deposit, balance on delivery")}}});
    fgWriteImportTable(aFolder, QStringLiteral("invterms"), {{{"Terms", QStringLiteral("Net 30")}}});
    fgWriteImportTable(aFolder, QStringLiteral("supplier"),
                       {{{"Company", QStringLiteral("Sign Supply Co")},
                         {"Address", QStringLiteral("40 Mill Rd\r\nPort Jervis, NY 12771")}}});
    TFixtureRows customers;
    for (const char* name : {"Harbour Cafe", "Miller & Sons, Builders", "Northside Dental", "Riverbend Realty",
                             "Bright Dental", "Lakeview Marina", "Summit Church", "Oak Street Bakery"})
        customers.append({{"Company", QString::fromUtf8(name)}, {"Address", QStringLiteral("1 Main St\r\nMilford, PA 18337")}});
    fgWriteImportTable(aFolder, QStringLiteral("customer"), customers);
    fgWriteImportTable(aFolder, QStringLiteral("salespeople"), {{{"Name", QStringLiteral("Dana Ortiz")}}});
    fgWriteImportTable(aFolder, QStringLiteral("vinyl"),
                       {{{"Code", QStringLiteral("Oracal 651 Black")}, {"Cost", 32.0}, {"Height", 10.0},
                         {"H_Units", QStringLiteral("yds")}, {"Width", 24.0}, {"W_Units", QStringLiteral("in")},
                         {"Supplier", QStringLiteral("Sign Supply Co")}}});
    fgWriteImportTable(aFolder, QStringLiteral("jobstatusflags"),
                       {{{"Description", QStringLiteral("Completed")}}, {{"Description", QStringLiteral("In Process")}}});
}

} // namespace

void TGalleryWindows::FirstGenImportWindows()
{
    QTemporaryDir data;
    QTemporaryDir scratch;
    if (!data.isValid() || !scratch.isValid())
        return;
    WriteFirstGenerationData(data.path());

    auto form = std::make_unique<TQ1DataImporterForm>();
    Save(QStringLiteral("q1-importer-start"), form.get());

    // A database of its own for the run.
    const TkvIntfPtr<IkvDatabase> sample = kvgDatabase;
    TDM_DB* const sampleModule = DM_DB;
    TQLboSystemSettings* const sampleSettings = SystemSettings;
    TBroker* const sampleBroker = TBroker::Default();
    auto* db = new TDM_DB;
    kvgDatabase = TkvIntfPtr<IkvDatabase>(db);
    DM_DB = db;
    TObjectRef<TQLboSystemSettings> settings;
    const auto release = qScopeGuard([&] {
        SetSystemSettings(sampleSettings);
        settings = {};
        DM_DB->Disconnect(false);
        DM_DB = sampleModule;
        kvgDatabase = sample;
        TBroker::SetDefault(sampleBroker);
    });
    DM_DB->Connect(scratch.path(), true);
    settings = NewObject<TQLboSystemSettings>("TQLboSystemSettings");
    settings->Store();
    SetSystemSettings(settings.Get());

    TkvDialogScript script;
    // The folder chooser (its caption is longer in the long-texts pass).
    script.Expect(QString(), TkvPromptAnswer::Text(data.path()));
    form->show();
    form->ConnectToData();

    // While the customers are imported: the step, the row and the log.
    auto* progress = form->findChild<QLabel*>(QStringLiteral("lblProgress"));
    bool during = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!during && progress && progress->text().contains(QStringLiteral("row 5 of 8"))) {
            during = true;
            Save(QStringLiteral("q1-importer-running"), form.get());
            form->show();
        }
    });
    watcher.start(0);
    form->ImportNow();
    watcher.stop();
    Save(QStringLiteral("q1-importer-after-run"), form.get());
    form->hide();
}
