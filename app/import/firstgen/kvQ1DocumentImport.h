#pragma once

// The last three steps of the first-generation import: estimates, jobs and
// archived documents with their line items. Each document keeps its
// first-generation number; its customer, discount, salesperson and status
// are found by name in the lists the earlier steps filled (a customer that
// is not there is created once and remembered); each line gets the plug-in
// name and XML of its item type. Archived documents are recalculated and
// stay archived. A document row that fails anywhere is skipped whole, and
// the log says which and why.
//
// The importer window hands in what the steps need of it through
// TQ1ImportContext: the log, whether the run goes on, the event pump and
// the highest document number met, which becomes the estimate counter at
// the end of the run.

#include <QHash>
#include <QString>

#include <exception>
#include <functional>

class TFirstGenDatabase;
class TFirstGenRecord;
class TFirstGenTable;
class TQLboFinDoc;
struct TQ1ItemLookups;

struct TQ1ImportContext
{
    // Appends aText to the log, with a separator line before and/or after.
    std::function<void(const QString& aText, bool aSeparatorBefore, bool aSeparatorAfter)> LogLine;
    // False once the user has cancelled: the running step stops at its next
    // row and later steps do nothing.
    std::function<bool()> Processing;
    // Called once per row, so that the window repaints and Cancel is heard.
    std::function<void()> ProcessEvents;
    // Where the step stands: the document (1-based) of how many.
    std::function<void(int aRow, int aRowCount)> Progress;
    // Lengths in millimetres rather than inches (the first generation's
    // "UseMM").
    bool UseMetricUnits = false;
    // The highest first-generation ID of the estimates and jobs imported;
    // only grows. The runner hands in what earlier steps met and takes it
    // back after each step.
    qint32 HighestNumber = 0;
};

// The log line of a row that an error made the import skip: the row as
// the log names it ("Estimate #1200", "record 3 of the table supplier")
// and the error's message.
QString kvQ1SkippedLine(const QString& aRow, const std::exception& aError);

// The customers the document steps had to create, by name in any letter
// case: Id of the stored customer. Kept for the life of the program, so a
// second run finds them too.
class TQ1ImportedCustomerNames
{
public:
    static TQ1ImportedCustomerNames& Instance();
    QString Find(const QString& aName) const { return fIDs.value(aName.toLower()); }
    void Add(const QString& aName, const QString& aID) { fIDs.insert(aName.toLower(), aID); }
    void Clear() { fIDs.clear(); }

private:
    QHash<QString, QString> fIDs;
};

class TQ1DocumentImport
{
public:
    TQ1DocumentImport(const TFirstGenDatabase& aDatabase, TQ1ImportContext& aContext);

    // The estimates step: every estimate deleted, then "estimate.db" imported.
    void ImportEstimates();
    // The jobs step: every job deleted, then "jobs.db" imported.
    void ImportJobs();
    // The archives step: "archives.db" added as archived estimates and jobs.
    void ImportArchives();

    // Deletes every stored document of that class (archived or not) with
    // its line items, proof images, file attachments and custom messages,
    // in one transaction.
    static void DeleteDocuments(const QString& aClassName);

private:
    enum class TKind { Estimates, Jobs, Archives };
    void Import(TKind aKind);
    void ImportDocument(TKind aKind, const TFirstGenRecord& aRow, const TFirstGenTable& aItems,
                        const QVector<int>& aItemRows, const TQ1ItemLookups& aLookups);
    void Log(const QString& aText, bool aBefore = false, bool aAfter = false) const;
    bool Processing() const;

    const TFirstGenDatabase& fDatabase;
    TQ1ImportContext& fContext;
};
