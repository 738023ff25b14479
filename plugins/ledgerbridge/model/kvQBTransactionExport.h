#pragma once

// The export of the shop's estimates and jobs to the accounting program:
// the documents' rows with the action chosen for each, the association of
// their customers with QuickBooks customers (or "<< Create As New >>"), and
// the export itself, which adds each document as an estimate, an invoice or
// a sales receipt, numbered by the link's settings, with its lines' items
// from the item maps, its taxes and its discount, and logs what happened.
// What it writes back is the QuickBooks reference: the document's and the
// customer's AcctLinkID. A document whose export fails keeps its AcctLinkID.

#include "kvIntf.h"
#include "qbTypes.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>

class IqbConnection;
class MemTable;
class TkvQBMapManager;
class TkvpboQBSettings;

enum class TkvQBExportAction { DoNothing, Estimate, Invoice, SalesReceipt };

// "Do Nothing", "Export As Estimate", "Export As Invoice", "Export As Sales
// Receipt", in that order.
QStringList kvQBExportActionTexts();
QString kvQBExportActionText(TkvQBExportAction aAction);
TkvQBExportAction kvQBExportActionFromText(const QString& aText);

// Which documents the transaction grid shows.
enum class TkvQBDocumentChoice { EstimatesAndJobs = 0, EstimatesOnly = 1, JobsOnly = 2 };

inline const QString kvQBEstimateClass = QStringLiteral("TQLboEstimate");
inline const QString kvQBJobClass = QStringLiteral("TQLboJob");
inline const QString kvQBCreateAsNew = QStringLiteral("<< Create As New >>");
inline const QString kvQBTaxCalculated = QStringLiteral("Tax Calculated");

// One estimate or job as the host lists it for the link.
struct TkvQBExportRow
{
    QString ID;
    QString AcctLinkID;
    QString Number;
    QString Class;
    QDateTime Date;
    QString Status;
    QString Customer;
    QString Description;
    TkvQBExportAction Action = TkvQBExportAction::DoNothing;

    bool IsJob() const { return Class.compare(kvQBJobClass, Qt::CaseInsensitive) == 0; }
    // Whether the transaction grid shows the row under these choices.
    bool Shows(bool aIncludeExported, TkvQBDocumentChoice aChoice) const;
};

// The host's estimates and jobs that are not archived, each with "Do Nothing".
QList<TkvQBExportRow> kvQBLoadTransactions(IQLHostServices* aHost);
// The same rows read from the host's table.
QList<TkvQBExportRow> kvQBRowsFromTable(const MemTable& aTable);

class TkvQBTransactionExporter
{
public:
    using TLog = std::function<void(const QString&)>;

    TkvQBTransactionExporter(IQLHostServices* aHost, TkvQBMapManager* aMaps, TkvpboQBSettings* aSettings,
                             std::shared_ptr<IqbConnection> aConnection);
    ~TkvQBTransactionExporter();

    // False when the maps give no QuickBooks item for the default
    // association: nothing can be exported.
    bool IsConfigured() const;

    // "Export transactions using today's date" (on by default).
    void SetUseTodaysDate(bool aValue) { fUseTodaysDate = aValue; }

    // Reads the active QuickBooks customers.
    void RetrieveQuickBooksCustomers();
    // Their names, sorted without regard to case.
    QStringList QuickBooksCustomerNames() const;
    // Adds an association row for each customer of the rows to export that
    // has none yet: the QuickBooks customer of its AcctLinkID, else the one
    // of its name in any case, else "<< Create As New >>". Rows present keep
    // their choice.
    void PrepareCustomerMappings(const QList<TkvQBExportRow>& aRows);
    // The association rows in the order they were added: program customer's
    // unique name, QuickBooks name or "<< Create As New >>".
    const QList<QPair<QString, QString>>& Associations() const { return fAssociations; }
    void SetAssociation(const QString& aCustomer, const QString& aQuickBooksName);

    // Exports the rows whose action is not "Do Nothing", in order; every
    // step goes to aLog (and to Log()).
    void ExportTransactions(const QList<TkvQBExportRow>& aRows);
    void SetLogSink(TLog aSink) { fSink = std::move(aSink); }
    const QStringList& Log() const { return fLog; }

    // The QuickBooks item of a line, of a sales tax and of a discount.
    QString QBItemIDForLineItem(IkvLineItem* aLine) const;
    QString QBItemIDForSalesTax(const QString& aTaxID) const;
    QString QBItemIDForDiscount(IkvDiscount* aDiscount) const;

private:
    void AddLog(const QString& aText, bool aRule = false);
    TkvIntfPtr<IkvFinDoc> FetchDocument(const TkvQBExportRow& aRow) const;
    void EnsureTaxPlaceholder();
    QString FindQuickBooksCustomerName(const QString& aName) const;
    void ExportCustomer(IkvCustomer* aCustomer);
    QString AddQuickBooksCustomer(IkvCustomer* aCustomer);
    QString ExportDocument(TqbTxnKind aKind, IkvFinDoc* aDoc);
    QString SystemListName(const QString& aListID) const;

    TkvIntfPtr<IQLHostServices> fHost;
    TkvQBMapManager* fMaps;
    TkvpboQBSettings* fSettings;
    std::shared_ptr<IqbConnection> fConnection;
    bool fUseTodaysDate = true;
    // Name=ListID, sorted; ListID=Name in search order.
    QList<QPair<QString, QString>> fQBCustList;
    QList<QPair<QString, QString>> fQBCustListNamesAsValues;
    QStringList fFreshlyAddedCustomers;
    QList<QPair<QString, QString>> fAssociations;
    QStringList fLog;
    TLog fSink;
};
