#pragma once

// Response documents of the accounting program read back: the status of
// the one response (statusCode, statusSeverity, statusMessage) and the
// records it carries. Severity "Error" raises EqbError with the program's
// message; status 1 on a query means that nothing matched, which is an
// empty answer and no error.

#include "qbTypes.h"
#include "qbXmlElement.h"

#include <QByteArray>

struct TqbStatus
{
    int Code = 0;
    QString Severity;
    QString Message;
};

class TqbResponse
{
public:
    // Reads the response to aRequest ("CustomerQuery": the element
    // CustomerQueryRs). Raises EqbError when the document is not a qbXML
    // response to that request or its status is an error.
    static TqbResponse Parse(const QByteArray& aDocument, const QString& aRequest);

    const TqbStatus& Status() const { return fStatus; }
    bool NothingFound() const { return fStatus.Code == 1; }
    // The response element; its children are the records.
    const TqbXmlElement& Element() const { return fElement; }

private:
    TqbStatus fStatus;
    TqbXmlElement fElement;
};

TqbCompany qbParseCompany(const TqbResponse& aResponse);
// The CustomerRet records of a query, add or modification.
QList<TqbCustomer> qbParseCustomers(const TqbResponse& aResponse);
// The item records of every type (ItemServiceRet, ItemDiscountRet, ...).
QList<TqbItem> qbParseItems(const TqbResponse& aResponse);
// The one transaction an add returned (InvoiceRet, EstimateRet,
// SalesReceiptRet).
TqbTxnRet qbParseTxn(const TqbResponse& aResponse, TqbTxnKind aKind);

// The reference aElement of aRet (its ListID and FullName).
TqbRef qbReadRef(const TqbXmlElement& aRet, const QString& aElement);
TqbCustomer qbReadCustomer(const TqbXmlElement& aRet);
// An item record of any type; no value for an element that is none.
std::optional<TqbItem> qbReadItem(const TqbXmlElement& aRet);
// A transaction record (InvoiceRet, ...) of the given kind.
TqbTxnRet qbReadTxn(const TqbXmlElement& aRet, TqbTxnKind aKind);
TqbAddress qbReadAddress(const TqbXmlElement* aAddress);
