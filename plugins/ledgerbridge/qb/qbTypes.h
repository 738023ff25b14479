#pragma once

// The records the link exchanges with the accounting program, as plain
// values: what a request carries and what a response gives back.

#include "kvCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A reference to a list record: by its list ID, or else by its full name.
struct TqbRef
{
    QString ListID;
    QString FullName;

    bool IsEmpty() const { return ListID.isEmpty() && FullName.isEmpty(); }
    bool operator==(const TqbRef&) const = default;
};

// Which records a query returns.
enum class TqbActiveStatus { ActiveOnly, InactiveOnly, All };

// How a name filter matches.
enum class TqbMatch { StartsWith, Contains, EndsWith };

struct TqbNameFilter
{
    TqbMatch Match = TqbMatch::Contains;
    QString Name;
};

// An address aggregate: up to five lines, then city, state, postal code and
// country.
struct TqbAddress
{
    QString Addr1, Addr2, Addr3, Addr4, Addr5;
    QString City, State, PostalCode, Country;

    bool IsEmpty() const;
    bool operator==(const TqbAddress&) const = default;
};

struct TqbCustomer
{
    // Given by the accounting program; ListID and EditSequence are sent
    // back with a modification.
    QString ListID;
    QString EditSequence;
    QDateTime TimeCreated;
    QDateTime TimeModified;     // invalid when missing or malformed
    QString TimeModifiedText;   // as the accounting program sent it
    QString FullName;

    QString Name;
    bool IsActive = true;
    QString CompanyName;
    QString FirstName;
    QString LastName;
    TqbAddress BillAddress;
    TqbAddress ShipAddress;
    QString Phone;
    QString AltPhone;
    QString Fax;
    QString Email;
    QString Contact;

    // When the accounting program last changed the customer; raises
    // EqbError naming the customer when it sent no readable time.
    QDateTime ModifiedTime() const;
};

enum class TqbItemType {
    Service,
    NonInventory,
    OtherCharge,
    Inventory,
    InventoryAssembly,
    FixedAsset,
    Subtotal,
    Discount,
    Payment,
    SalesTax,
    SalesTaxGroup,
    Group
};

// The element name of an item type's record ("ItemServiceRet" without its
// "Ret": "ItemService"), and the type of such a name.
QString qbItemTypeElement(TqbItemType aType);
std::optional<TqbItemType> qbItemTypeFromElement(const QString& aElement);

struct TqbItem
{
    QString ListID;
    QString EditSequence;
    QDateTime TimeCreated;
    QDateTime TimeModified;
    QString Name;
    QString FullName; // the name with its parents' ("Signs:Banners")
    TqbItemType Type = TqbItemType::Service;
    bool IsActive = true;
    QString Description;
};

// The company file that answered a connection test.
struct TqbCompany
{
    QString CompanyName;
};

enum class TqbTxnKind { Invoice, Estimate, SalesReceipt };

// One line of a transaction. Quantity and rate are optional: a line with a
// rate alone charges the rate once; a line with an amount alone charges the
// amount.
struct TqbTxnLine
{
    TqbRef Item;
    QString Desc;
    std::optional<double> Quantity;
    std::optional<Currency> Rate;
    std::optional<Currency> Amount;
};

struct TqbTransaction
{
    TqbRef Customer;
    std::optional<QDate> TxnDate;  // the accounting program's today when absent
    QString RefNumber;             // numbered by the accounting program when empty
    QString PONumber;              // not on sales receipts
    TqbRef ItemSalesTax;
    QString Memo;
    QList<TqbTxnLine> Lines;
};

// A transaction as the accounting program stored it.
struct TqbTxnRet
{
    TqbTxnKind Kind = TqbTxnKind::Invoice;
    QString TxnID;
    QString EditSequence;
    QDateTime TimeCreated;
    QDateTime TimeModified;
    QString TxnNumber;
    QString RefNumber;
    TqbRef Customer;
    QDate TxnDate;
    Currency Subtotal;
    int LineCount = 0;
};
