#pragma once

// Request documents in the accounting program's qbXML format: the envelope
// (declaration, qbxml version, QBXML, QBXMLMsgsRq that stops on the first
// error) around one request whose elements follow the schema's order. Text
// is escaped by the XML writer; numbers and dates are written by qbFormat.
// A value longer than its field accepts is never sent: the builder raises
// EqbError naming the field and its limit before writing anything.

#include "qbTypes.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

// The qbXML version the requests declare.
inline constexpr const char* qbXmlVersion = "13.0";

struct TqbListQuery
{
    // Particular records by list ID; when given, the filters are not sent
    // (the schema allows one or the other).
    QStringList ListIDs;
    TqbActiveStatus ActiveStatus = TqbActiveStatus::ActiveOnly;
    std::optional<TqbNameFilter> NameFilter;
};

// The connection test: the company file's own record.
QByteArray qbCompanyQueryRq();
QByteArray qbCustomerQueryRq(const TqbListQuery& aQuery);
// Items of every type.
QByteArray qbItemQueryRq(const TqbListQuery& aQuery);
// Sales-tax items only.
QByteArray qbItemSalesTaxQueryRq(const TqbListQuery& aQuery);

// A new customer: empty fields are left out; IsActive is sent only when
// false.
QByteArray qbCustomerAddRq(const TqbCustomer& aCustomer);
// The customer with every text cut to what its field holds, except the
// name, which identifies the customer and is never cut: a name too long
// still makes qbCustomerAddRq refuse.
TqbCustomer qbCustomerCutToLimits(const TqbCustomer& aCustomer);
// A change of the customer aCustomer.ListID at aCustomer.EditSequence: every
// field is sent, an empty one clearing what the accounting program holds.
QByteArray qbCustomerModRq(const TqbCustomer& aCustomer);
// A new sales-tax item with no rate of its own.
QByteArray qbItemSalesTaxAddRq(const QString& aName, const QString& aDescription);
// An invoice, estimate or sales receipt (a sales receipt carries no
// purchase order number: PONumber is left out).
QByteArray qbTxnAddRq(TqbTxnKind aKind, const TqbTransaction& aTransaction);

// "Invoice", "Estimate", "SalesReceipt": the stem of the request names.
QString qbTxnElement(TqbTxnKind aKind);
// "invoice", "estimate", "sales receipt": as the user reads it.
QString qbTxnCaption(TqbTxnKind aKind);
