/*
 * Runs the import of the first generation's data by walking the table returned by Steps and
 * calling one member function per entry. List steps share one frame: BeginStep checks that the run
 * is still wanted, ClearList empties the target list, ForEachRow feeds table rows to a callback,
 * and CompleteStep and RefreshList close the step. Estimates, jobs and archives go through
 * ImportDocuments instead, which lends the run's state to a TQ1DocumentImport. fProcessing is the
 * shared stop flag, tested at the start of a step and before each row, while fWhere holds the
 * position reported to the progress callback. Run must set these up first and has its closing work
 * done by a scope guard, so that work also happens when a step throws.
 */
#include "kvQ1Importer.h"

#include "fgTable.h"
#include "kvHighNumberManager.h"
#include "kvLists.h"
#include "kvQ1DocumentImport.h"
#include "kvQ1ImportLists.h"
#include "kvRegistry.h"
#include "kvUtils.h"
#include "kvuiDMCodeSite.h"
#include "qlboListMember.h"
#include "qlboSystemSettings.h"
#include "qlboUser.h"

#include <QDateTime>
#include <QScopeGuard>

namespace {

const QString cSeparator(57, QLatin1Char('-'));

QString Now()
{
    return kvFormatDateTime(QDateTime::currentDateTime());
}

QString TimeOfDay()
{
    return QLocale().toString(QTime::currentTime(), QLocale::LongFormat);
}

} // namespace

TkvQ1Importer::TkvQ1Importer(const TFirstGenDatabase& aDatabase, TkvIntfPtr<IqQ1ImportFactory> aMachines)
    : fDatabase(aDatabase), fMachineFactory(std::move(aMachines))
{
    fDatabase.SetMemoCutHandler([this](const TFirstGenMemoCut& aCut) { LogMemoCut(aCut); });
}

void TkvQ1Importer::LogMemoCut(const TFirstGenMemoCut& aCut)
{
    // A table read twice (a look-up, the detail rows of the documents)
    // reports its cuts again.
    const QString key = QStringLiteral("%1/%2/%3").arg(aCut.Table.toLower()).arg(aCut.Record).arg(aCut.Field);
    // The key leaves out the reason and the held size and folds the case of the table name, so the
    // same field reached through differently cased table names still gives one log line per run.
    if (fLoggedCuts.contains(key))
        return;
    fLoggedCuts.insert(key);
    // The record index counts from 0 and the log counts from 1: index 4 is written as record 5,
    // the same numbering ForEachRow uses for skipped rows.
    LogLine(QStringLiteral("Memo cut: table %1, record %2, field %3: only its first %4 bytes were read (%5).")
                .arg(aCut.Table)
                .arg(aCut.Record + 1)
                .arg(aCut.Field)
                .arg(aCut.Held)
                .arg(aCut.Reason));
}

TkvQ1Importer::~TkvQ1Importer() = default;

void TkvQ1Importer::SetNoteUser(TQLboUser* aUser)
{
    fNoteUser = TObjectRef<TQLboUser>(aUser);
}

const std::vector<TkvQ1Importer::TStep>& TkvQ1Importer::Steps()
{
    // Built once, on the first call. The position in this table is the running order and the step
    // number shown to the user, and its size is the step count, so an entry added or moved here
    // changes both without further edits in Run.
    static const std::vector<TStep> steps = {
        {QStringLiteral("Shop Defaults"), &TkvQ1Importer::ImportShopDefaults},
        {QStringLiteral("Estimate Terms"), &TkvQ1Importer::ImportEstimateTerms},
        {QStringLiteral("Invoice Terms"), &TkvQ1Importer::ImportInvoiceTerms},
        {QStringLiteral("Inkjet Printers"), &TkvQ1Importer::ImportInkjetPrinters},
        {QStringLiteral("Thermal Printers"), &TkvQ1Importer::ImportThermalPrinters},
        {QStringLiteral("Vendors"), &TkvQ1Importer::ImportVendors},
        {QStringLiteral("Customers"), &TkvQ1Importer::ImportCustomers},
        {QStringLiteral("Salespeople"), &TkvQ1Importer::ImportSalespeople},
        {QStringLiteral("Inkjet Inks"), &TkvQ1Importer::ImportInkjetInks},
        {QStringLiteral("Silk Screening Inks"), &TkvQ1Importer::ImportSilkScreeningInks},
        {QStringLiteral("Threads"), &TkvQ1Importer::ImportThreads},
        {QStringLiteral("Garments"), &TkvQ1Importer::ImportGarments},
        {QStringLiteral("Repeat Labor Items"), &TkvQ1Importer::ImportRepeatLaborItems},
        {QStringLiteral("Retail Items"), &TkvQ1Importer::ImportRetailItems},
        {QStringLiteral("One Dimensional Items"), &TkvQ1Importer::ImportOneDimensionalItems},
        {QStringLiteral("Two Dimensional Items"), &TkvQ1Importer::ImportTwoDimensionalItems},
        {QStringLiteral("Thermal Substrates"), &TkvQ1Importer::ImportThermalSubstrates},
        {QStringLiteral("Print Media"), &TkvQ1Importer::ImportPrintMedia},
        {QStringLiteral("Vinyls"), &TkvQ1Importer::ImportVinyls},
        {QStringLiteral("Substrates"), &TkvQ1Importer::ImportSubstrates},
        {QStringLiteral("Laminates"), &TkvQ1Importer::ImportLaminates},
        {QStringLiteral("Mounting Substrates"), &TkvQ1Importer::ImportMountingSubstrates},
        {QStringLiteral("Discounts"), &TkvQ1Importer::ImportDiscounts},
        {QStringLiteral("Foils"), &TkvQ1Importer::ImportFoils},
        {QStringLiteral("Default Silk Screened Signs Press"), &TkvQ1Importer::ImportDefaultSSPress},
        {QStringLiteral("Default Silk Screened Garments Press"), &TkvQ1Importer::ImportDefaultSPGPress},
        {QStringLiteral("Default Embroidery Machine"), &TkvQ1Importer::ImportDefaultEmbroideryMachine},
        {QStringLiteral("Job Status Flags"), &TkvQ1Importer::ImportJobStatusFlags},
        {QStringLiteral("Estimates"), &TkvQ1Importer::ImportEstimates},
        {QStringLiteral("Jobs"), &TkvQ1Importer::ImportJobs},
        {QStringLiteral("Archives"), &TkvQ1Importer::ImportArchives},
    };
    return steps;
}

bool TkvQ1Importer::UseMetricUnits()
{
    return TFirstGenDatabase::UseMM();
}

TQLUnit TkvQ1Importer::LengthUnit()
{
    return UseMetricUnits() ? euMillimeters : euInches;
}

void TkvQ1Importer::NoteDocumentNumber(qint32 aNumber)
{
    // The number only ever rises: with 1200 noted, a later 1150 leaves 1200 in place, so documents
    // may arrive in any order.
    fHighestNumber = std::max(fHighestNumber, aNumber);
}

void TkvQ1Importer::LogLine(const QString& aText, bool aSeparatorBefore, bool aSeparatorAfter)
{
    if (!fLog)
        return;
    if (aSeparatorBefore)
        fLog(cSeparator);
    fLog(aText);
    if (aSeparatorAfter)
        fLog(cSeparator);
}

void TkvQ1Importer::Run()
{
    // The flags, the logged cuts and the highest number are reset here, so that a second run on
    // the same object neither suppresses memo-cut lines nor inherits a number from the first.
    fProcessing = true;
    fCompleted = false;
    fDocumentStepsRan = false;
    fLoggedCuts.clear();
    fHighestNumber = 0;
    const bool autoRefresh = kvgListRegistry ? kvgListRegistry->AutoRefresh() : true;
    if (kvgListRegistry)
        kvgListRegistry->SetAutoRefresh(false);
    // Declared before the first step, so it runs on a normal return and while an exception passes
    // through. It restores the refresh setting found at the start rather than simply turning it
    // on, then marks the lists, because automatic refreshing was off while they changed.
    const auto close = qScopeGuard([this, autoRefresh] {
        if (kvgListRegistry) {
            kvgListRegistry->SetAutoRefresh(autoRefresh);
            kvgListRegistry->MarkAllListsForRefreshment();
        }
        CloseRun();
    });

    LogLine(QStringLiteral("Importing Quillary 1.x Data: ") + Now(), true, true);
    LogLine(QString());
    const std::vector<TStep>& steps = Steps();
    fWhere = TkvQ1Progress();
    fWhere.StepCount = int(steps.size());
    // A cancel does not leave this loop. The remaining steps are still called and return at once
    // on their own check of fProcessing, which is also why progress is reported only while that
    // flag is set.
    for (size_t i = 0; i < steps.size(); ++i) {
        fWhere.Step = int(i) + 1;
        fWhere.Caption = steps[i].Caption;
        fWhere.Row = 0;
        fWhere.RowCount = 0;
        if (fProgress && fProcessing)
            fProgress(fWhere);
        (this->*steps[i].Run)();
    }
    LogLine(QString());
    LogLine(QStringLiteral("Import complete: ") + TimeOfDay(), true, true);
    // Reached only when no step threw, so a run ended by an error does not mark the data as
    // imported.
    if (SystemSettings) {
        SystemSettings->SetQ1DataImported(true);
        SystemSettings->Store();
    }
    fCompleted = true;
}

void TkvQ1Importer::CloseRun()
{
    fProcessing = false;
    // The estimate counter follows the imported documents: once the
    // document steps have replaced the old documents, and only then (a run
    // that stopped before them leaves the old documents and their counter).
    if (fDocumentStepsRan && kvgHighNumberManager) {
        // This runs inside the scope guard of Run, possibly while another exception is under way.
        // An exception leaving it there would terminate the program, so it is reported here and
        // goes no further.
        try {
            kvgHighNumberManager->SetHighNumber(kvHighEstimateNumber, QString::number(fHighestNumber));
        } catch (const std::exception& e) {
            CSErrors.SendException(e);
        }
    }
}

bool TkvQ1Importer::BeginStep(const QString& aCaption)
{
    if (!fProcessing)
        return false;
    LogLine(QStringLiteral("Importing ") + aCaption + QStringLiteral(": ") + Now(), true);
    return true;
}

TkvCachedList* TkvQ1Importer::ClearList(const QString& aListName, bool aKeepMembers)
{
    LogLine(QStringLiteral("Clearing List"));
    TkvCachedList* list = kvQ1EnsureList(aListName);
    // This throw lies outside the per-row protection of ForEachRow, so a list that cannot be
    // provided ends the whole run instead of skipping a row.
    if (!list)
        throw EkvError(QStringLiteral("There is no list named %1.").arg(aListName));
    if (!aKeepMembers)
        list->DisposeAllItemsInList(true);
    return list;
}

std::unique_ptr<TFirstGenTable> TkvQ1Importer::OpenQ1Table(const QString& aTableName) const
{
    // The first generation named its tables with the extension.
    QString name = aTableName;
    // The three characters of the extension are cut in any case: both "Vendors.db" and
    // "VENDORS.DB" lose their ending, and a name without it passes unchanged.
    if (name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        name.chop(3);
    return fDatabase.OpenTable(name);
}

bool TkvQ1Importer::NextRow(int aRow, int aRowCount)
{
    // The pump comes before the test because it may deliver the user's cancel, which clears
    // fProcessing. In this order the cancel takes effect before the next row is touched.
    if (fPump)
        fPump();
    if (!fProcessing)
        return false;
    fWhere.Row = aRow + 1;
    fWhere.RowCount = aRowCount;
    if (fProgress)
        fProgress(fWhere);
    return true;
}

void TkvQ1Importer::ForEachRow(const TFirstGenTable& aTable, const std::function<void(const TFirstGenRecord&)>& aRow)
{
    const int count = aTable.RecordCount();
    // The row is read inside the try block as well, so a record that cannot be read is skipped
    // just like one the callback rejects. A stop leaves the loop between rows, never in the middle
    // of one.
    for (int i = 0; i < count; ++i) {
        if (!NextRow(i, count))
            break;
        try {
            aRow(aTable.Record(i));
        } catch (const std::exception& e) {
            // The row is skipped; the step goes on with the next one.
            LogSkipped(QStringLiteral("record %1 of the table %2").arg(i + 1).arg(aTable.Name()), e);
        }
    }
}

void TkvQ1Importer::LogSkipped(const QString& aRow, const std::exception& aError)
{
    CSErrors.SendException(aError);
    LogLine(kvQ1SkippedLine(aRow, aError));
}

void TkvQ1Importer::CompleteStep(const QString& aCaption)
{
    LogLine(QStringLiteral("Completed ") + aCaption + Now(), false, true);
}

void TkvQ1Importer::RefreshList(const QString& aListName)
{
    // A list that is not registered is passed over silently, as is a missing registry.
    if (kvgListRegistry)
        if (TkvCachedList* list = kvgListRegistry->FindList(aListName))
            list->Refresh(false, 45);
}

void TkvQ1Importer::Imported(const TQLboListMember& aMember)
{
    LogLine(QStringLiteral("Imported ") + aMember.UniqueListName());
}

void TkvQ1Importer::RunListStep(const QString& aCaption, const QString& aTableName, const QString& aListName,
                                const std::function<void(const TFirstGenRecord&)>& aRow, bool aRefreshFirst)
{
    // After a cancel during the rows the step still refreshes its list and logs its completion;
    // only the steps after it are turned away here. aRefreshFirst merely decides whether the
    // refresh comes before or after the completion line.
    if (!BeginStep(aCaption))
        return;
    ClearList(aListName);
    const std::unique_ptr<TFirstGenTable> table = OpenQ1Table(aTableName);
    ForEachRow(*table, aRow);
    if (aRefreshFirst)
        RefreshList(aListName);
    CompleteStep(aCaption);
    if (!aRefreshFirst)
        RefreshList(aListName);
}

void TkvQ1Importer::ImportDocuments(void (TQ1DocumentImport::*aStep)())
{
    if (!fProcessing)
        return;
    // From here on the old documents are being replaced: the counter
    // follows the imported ones at the end of the run, whatever happens.
    fDocumentStepsRan = true;
    // The context is made anew for each document step. Its callbacks reach into this runner and so
    // see a cancel at once, whereas the units and the highest number are copies taken now.
    TQ1ImportContext context;
    context.LogLine = [this](const QString& aText, bool aBefore, bool aAfter) { LogLine(aText, aBefore, aAfter); };
    context.Processing = [this] { return fProcessing; };
    context.ProcessEvents = [this] {
        if (fPump)
            fPump();
    };
    context.Progress = [this](int aRow, int aRowCount) {
        // The row is taken as the document import passes it, without the 1 that NextRow adds to
        // its index.
        fWhere.Row = aRow;
        fWhere.RowCount = aRowCount;
        if (fProgress && fProcessing)
            fProgress(fWhere);
    };
    context.UseMetricUnits = UseMetricUnits();
    context.HighestNumber = fHighestNumber;
    // The copy of the highest number is brought back even if the step throws, so that CloseRun
    // still sees the documents met so far. The guard is declared after the context and therefore
    // runs before the context is destroyed.
    const auto noteHighest = qScopeGuard([this, &context] { NoteDocumentNumber(context.HighestNumber); });
    TQ1DocumentImport documents(fDatabase, context);
    (documents.*aStep)();
}

void TkvQ1Importer::ImportEstimates()
{
    ImportDocuments(&TQ1DocumentImport::ImportEstimates);
}

void TkvQ1Importer::ImportJobs()
{
    ImportDocuments(&TQ1DocumentImport::ImportJobs);
}

void TkvQ1Importer::ImportArchives()
{
    ImportDocuments(&TQ1DocumentImport::ImportArchives);
}
