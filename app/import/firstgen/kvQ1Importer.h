#pragma once

// The run of an import of the first generation's data: 31 steps in a fixed
// order, each clearing its list, reading one first-generation table (or the
// machines plug-in) row by row and storing one list member per row. The
// runner works without a window: it writes its log lines, pumps the user
// interface once per row and reports where it is through the callbacks the
// window gives it.
//
// Errors: a row that fails is skipped and logged with the reason (its step
// goes on with the next row);
// any other error (a missing table, a failing call of the machines plug-in,
// a failing store in the shop defaults) ends the run: the later steps do not
// run, the closing actions still do, and the error goes on to the caller.

#include "NewObject.h"
#include "fgDatabase.h"
#include "PersistentObject.h"
#include "kvError.h"
#include "kvInterface.h"
#include "kvQ1MachinesIntf.h"
#include "kvTypes.h"
#include "kvUnits.h"
#include "qlboListMember.h"
#include "qlboUser.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TFirstGenRecord;
class TFirstGenTable;
class TQ1DocumentImport;
class TkvCachedList;
class TQLboCompany;

// Where a run stands: the step (1-based) of how many, its caption, and the
// row (1-based, 0 before the first) of how many in its table.
struct TkvQ1Progress
{
    int Step = 0;
    int StepCount = 0;
    QString Caption;
    int Row = 0;
    int RowCount = 0;
};

class TkvQ1Importer
{
public:
    // The longest document title the system settings keep.
    static constexpr int cTitleLength = 35;

    using TLogFunc = std::function<void(const QString& aLine)>;
    using TPumpFunc = std::function<void()>;
    using TProgressFunc = std::function<void(const TkvQ1Progress& aProgress)>;

    // One step of the run: its caption as the log writes it, and its work.
    struct TStep
    {
        QString Caption;
        void (TkvQ1Importer::*Run)();
    };

    // aMachines may be empty: no library provides the machines plug-in; the
    // machine steps then log so and import nothing.
    TkvQ1Importer(const TFirstGenDatabase& aDatabase, TkvIntfPtr<IqQ1ImportFactory> aMachines);
    ~TkvQ1Importer();
    // The database's memo-cut handler points at this runner.
    TkvQ1Importer(const TkvQ1Importer&) = delete;
    TkvQ1Importer& operator=(const TkvQ1Importer&) = delete;

    void SetLog(TLogFunc aLog) { fLog = std::move(aLog); }
    void SetPump(TPumpFunc aPump) { fPump = std::move(aPump); }
    void SetProgress(TProgressFunc aProgress) { fProgress = std::move(aProgress); }
    // The user whose notes the customers' first-generation notes become (the
    // logged-in user).
    void SetNoteUser(TQLboUser* aUser);

    // The 31 steps in their order.
    static const std::vector<TStep>& Steps();

    // Runs every step. Returns normally when the run completed (also after a
    // cancel); raises the error that ended it otherwise. Either way the
    // closing actions have run.
    void Run();
    // Stops the run: the running step finishes its row and completes, every
    // later step returns at once.
    void Cancel() { fProcessing = false; }
    bool Processing() const { return fProcessing; }
    // Whether the last run got to its end (completed or cancelled).
    bool Completed() const { return fCompleted; }

    // The highest first-generation document number met by the document
    // steps (the document import's TQ1ImportContext::HighestNumber, carried
    // from step to step); the estimate counter takes it at the end of a run
    // in which the document steps ran.
    qint32 HighestNumber() const { return fHighestNumber; }
    void NoteDocumentNumber(qint32 aNumber);

    // "UseMM" of the first generation: lengths in millimetres, else inches.
    static bool UseMetricUnits();
    static TQLUnit LengthUnit();

    // Appends a line to the log, with separator lines of 57 hyphens.
    void LogLine(const QString& aText, bool aSeparatorBefore = false, bool aSeparatorAfter = false);

    // The steps, public so that each can be run alone in a test.
    void ImportShopDefaults();
    void ImportEstimateTerms();
    void ImportInvoiceTerms();
    void ImportInkjetPrinters();
    void ImportThermalPrinters();
    void ImportVendors();
    void ImportCustomers();
    void ImportSalespeople();
    void ImportInkjetInks();
    void ImportSilkScreeningInks();
    void ImportThreads();
    void ImportGarments();
    void ImportRepeatLaborItems();
    void ImportRetailItems();
    void ImportOneDimensionalItems();
    void ImportTwoDimensionalItems();
    void ImportThermalSubstrates();
    void ImportPrintMedia();
    void ImportVinyls();
    void ImportSubstrates();
    void ImportLaminates();
    void ImportMountingSubstrates();
    void ImportDiscounts();
    void ImportFoils();
    void ImportDefaultSSPress();
    void ImportDefaultSPGPress();
    void ImportDefaultEmbroideryMachine();
    void ImportJobStatusFlags();
    void ImportEstimates();
    void ImportJobs();
    void ImportArchives();

    // Sets fProcessing for a step run on its own (tests).
    void SetProcessing(bool aValue) { fProcessing = aValue; }

private:
    // The step shape, piece by piece.
    // False when the run has been stopped; else logs the start line.
    bool BeginStep(const QString& aCaption);
    // Logs "Clearing List", registers the list when missing and, unless
    // aKeepMembers, deletes its members.
    TkvCachedList* ClearList(const QString& aListName, bool aKeepMembers = false);
    std::unique_ptr<TFirstGenTable> OpenQ1Table(const QString& aTableName) const;
    // For each row until the end or a stop: pump once, then aRow inside its
    // own protection block (an error skips the row).
    void ForEachRow(const TFirstGenTable& aTable, const std::function<void(const TFirstGenRecord&)>& aRow);
    // Progress per row for loops that do not read a table.
    bool NextRow(int aRow, int aRowCount);
    // Logs a row that aError made the step skip, named as aRow.
    void LogSkipped(const QString& aRow, const std::exception& aError);
    void CompleteStep(const QString& aCaption);
    void RefreshList(const QString& aListName);
    // A new list member of aClass in aListName, named aName.
    template <class T>
    TObjectRef<T> NewMember(const char* aClass, const QString& aListName, const QString& aName);
    void Imported(const TQLboListMember& aMember);

    // A step of the common shape: start, clear, rows, completion, refresh.
    void RunListStep(const QString& aCaption, const QString& aTableName, const QString& aListName,
                     const std::function<void(const TFirstGenRecord&)>& aRow, bool aRefreshFirst = false);

    // Materials.
    void SetMaterialCommon(TQLboListMember& aMember, const TFirstGenRecord& aRecord, bool aMarkupAsCurrency = false);
    void ImportSheetMaterial(const QString& aCaption, const QString& aTableName, const QString& aListName,
                             const QString& aHeightColumn, const QString& aHeightUnitColumn, bool aAutoEnterSize,
                             bool aFoil);
    void ImportDimensionalItems(const QString& aCaption, const QString& aListName, const QString& aSoldBy);
    // Machines.
    bool HaveMachines(const QString& aCaption);
    template <class TMachines, class TXml>
    void ImportPrinters(const QString& aCaption, const QString& aListName, TMachines aMachines, TXml aXml);
    // The XML of a press for its own Id, from the configuration read first.
    using TPressXml = std::function<QString(const QString& aOwnId)>;
    using TPressXmlSource = std::function<TPressXml()>;
    void ImportPress(const QString& aCaption, const QString& aListName, const QString& aName, const QString& aId,
                     const TPressXmlSource& aConfiguration);
    // Documents: one of the document import's steps, with this run's log,
    // processing flag, pump, progress, units and highest number.
    void ImportDocuments(void (TQ1DocumentImport::*aStep)());

    void CloseRun();
    // Logs a memo or picture that could only be read in part, once per
    // table, record and field.
    void LogMemoCut(const TFirstGenMemoCut& aCut);

    TFirstGenDatabase fDatabase;
    TkvIntfPtr<IqQ1ImportFactory> fMachineFactory;
    TObjectRef<TQLboUser> fNoteUser;
    TLogFunc fLog;
    TPumpFunc fPump;
    TProgressFunc fProgress;
    TkvQ1Progress fWhere;
    bool fProcessing = false;
    bool fCompleted = false;
    bool fDocumentStepsRan = false;
    qint32 fHighestNumber = 0;
    QSet<QString> fLoggedCuts;
};

// The lines of an address text: one list entry per line, whatever the line
// breaks.
QStringList kvQ1AddressLines(const QString& aAddress);
// Splits an address (one line per entry) into the billing fields of
// aCompany: the line naming the company and the one naming its contact are
// dropped, the last line with a comma is "City, State Zip", up to two lines
// above it are the street lines.
void kvQ1ParseAddress(QStringList aAddress, TQLboCompany& aCompany);

// The XML of the machines: numbers as plain decimal text (the shortest that
// reads back the same), texts escaped.
QString kvQ1InkjetPrinterXml(IqInkjetMachine& aMachine, const QString& aOwnId);
QString kvQ1ThermalPrinterXml(IqTPMachine& aMachine, const QString& aOwnId);
// The thermal printer's speed in square units per minute: (speed, unit).
std::pair<double, TQLUnit> kvQ1ThermalSpeed(double aPrintSpeed, const QString& aUnits);
QString kvQ1SSPressXml(IqSSPluginConfiguration& aConfiguration, const QString& aOwnId);
QString kvQ1SPGPressXml(IqSPGPluginConfiguration& aConfiguration, const QString& aOwnId);
QString kvQ1EmbroideryMachineXml(IqEMBPluginConfiguration& aConfiguration, const QString& aOwnId);

template <class T>
TObjectRef<T> TkvQ1Importer::NewMember(const char* aClass, const QString& aListName, const QString& aName)
{
    TObjectRef<T> member = NewObject<T>(aClass);
    member->SetListID(aListName);
    member->SetUniqueListName(aName);
    return member;
}
