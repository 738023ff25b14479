#pragma once

// A company file of the accounting program simulated in the process: it
// answers the same request documents with the same response documents, so
// the link can be tested, and tried by a shop, without the accounting
// program. It holds customers, items (service, discount and sales-tax
// items among them) and the transactions added to it; list IDs, edit
// sequences and times come from an injected clock, so runs are
// deterministic. It refuses what the accounting program refuses, each with
// its status: a name already in use (3100), a text too long for its field
// (3070), a reference to a record it does not hold (3140), a record to
// change that it does not hold (3120), an out-of-date edit sequence
// (3200), a record without what it needs (3180).

#include "qbConnection.h"
#include "qbTypes.h"

#include <QHash>
#include <QList>

#include <functional>

class TqbXmlElement;

// One transaction as the simulated company keeps it: its stored record,
// the request's content with every reference resolved to list ID and full
// name, and each line's amount.
struct TqbSimulatedTxn
{
    TqbTxnRet Ret;
    TqbTransaction Content;
    QList<Currency> LineAmounts;
};

class TqbSimulatedCompany : public IqbConnection
{
public:
    using TClock = std::function<QDateTime()>;

    // An empty company named aCompanyName. Without a clock, time starts at
    // a fixed moment and moves one second per reading.
    explicit TqbSimulatedCompany(const QString& aCompanyName = QStringLiteral("Sample Sign Company"),
                                 TClock aClock = TClock());

    // Adds the sample records: service items, a discount item, a sales-tax
    // item, an inactive item, and a few customers (one inactive).
    void AddSampleRecords();

    // Whether the accounting program has this company file open: while it
    // has not, Open fails as it would.
    void SetCompanyFileOpen(bool aOpen) { fFileOpen = aOpen; }

    // IqbConnection
    void Open(const QString& aApplicationName) override;
    bool IsOpen() const override { return fOpen; }
    QByteArray ProcessRequest(const QByteArray& aRequest) override;
    void Close() override;

    const QString& CompanyName() const { return fCompanyName; }
    // The application name of the last Open.
    const QString& ApplicationName() const { return fApplicationName; }
    const QList<TqbCustomer>& Customers() const { return fCustomers; }
    const QList<TqbItem>& Items() const { return fItems; }
    const QList<TqbSimulatedTxn>& Transactions() const { return fTransactions; }
    const TqbCustomer* FindCustomer(const QString& aNameOrListID) const;
    const TqbItem* FindItem(const QString& aNameOrListID) const;

    // Records added directly, as if typed into the accounting program.
    TqbCustomer& AddCustomerRecord(const TqbCustomer& aCustomer);
    TqbItem& AddItemRecord(const TqbItem& aItem);
    // The customer changed in the accounting program itself: new edit
    // sequence and time modified.
    void Touch(const QString& aListID);

    // The whole company as a document of its own (what
    // TqbSimulatedCompanyFile keeps in the data folder) and back. Load
    // replaces everything; for a document it cannot read it raises EqbError
    // and leaves the company as it was.
    QByteArray Save() const;
    void Load(const QByteArray& aDocument);
    // Grows with every change a request or a direct record makes.
    quint64 ChangeCount() const { return fChangeCount; }

    // The answer to one request (for the request handlers).
    struct TReply;

private:

    QDateTime Now();
    QString NextListID(const QDateTime& aNow);
    QString NextEditSequence(const QString& aPrevious, const QDateTime& aNow) const;

    TReply Handle(const TqbXmlElement& aRequest);
    TReply CompanyQuery();
    TReply CustomerQuery(const TqbXmlElement& aRequest);
    TReply ItemQuery(const TqbXmlElement& aRequest, bool aSalesTaxOnly);
    TReply CustomerAdd(const TqbXmlElement& aAdd);
    TReply CustomerMod(const TqbXmlElement& aMod);
    TReply ItemSalesTaxAdd(const TqbXmlElement& aAdd);
    TReply TxnAdd(TqbTxnKind aKind, const TqbXmlElement& aAdd);

    TqbCustomer* CustomerByListID(const QString& aListID);
    const TqbCustomer* CustomerByName(const QString& aName) const;
    // Rebuilds the look-ups of the customers by list ID and by name.
    void IndexCustomers();
    TqbRef ResolveCustomer(const TqbRef& aRef, const QString& aWhere) const;
    TqbRef ResolveItem(const TqbRef& aRef, const QString& aWhere, bool aSalesTaxOnly) const;

    QString fCompanyName;
    TClock fClock;
    QDateTime fFixedTime;
    bool fFileOpen = true;
    bool fOpen = false;
    QString fApplicationName;
    quint32 fNextList = 0x80000001u;
    quint32 fNextTxn = 1;
    int fNextTxnNumber = 1;
    int fNextRefNumber[3] = {1, 1, 1};
    QList<TqbCustomer> fCustomers;
    QHash<QString, qsizetype> fCustomerByListID;
    QHash<QString, qsizetype> fCustomerByName; // case-folded

    QList<TqbItem> fItems;
    QList<TqbSimulatedTxn> fTransactions;
    quint64 fChangeCount = 0;
};
