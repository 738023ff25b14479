#include "qbSimulatedCompany.h"

#include "qbError.h"
#include "qbFormat.h"
#include "qbRequests.h"
#include "qbResponses.h"
#include "qbSimulatedRecords.h"
#include "qbXmlElement.h"

#include <QSet>
#include <QXmlStreamWriter>

#include <cmath>

// The answer to one request: its status and the records it returns.
struct TqbSimulatedCompany::TReply
{
    int Code = 0;
    QString Message = QStringLiteral("Status OK");
    QList<TqbXmlElement> Records;

    bool IsError() const { return Code >= 1000 || Code < 0; }
};

namespace {

struct TRefusal
{
    int Code;
    QString Message;
};

[[noreturn]] void Refuse(int aCode, const QString& aMessage)
{
    throw TRefusal{aCode, aMessage};
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool NameMatches(const QString& aName, const TqbXmlElement* aFilter)
{
    if (!aFilter)
        return true;
    const QString criterion = aFilter->ChildText(QStringLiteral("MatchCriterion"));
    const QString name = aFilter->ChildText(QStringLiteral("Name"));
    if (criterion == QLatin1String("StartsWith"))
        return aName.startsWith(name, Qt::CaseInsensitive);
    if (criterion == QLatin1String("EndsWith"))
        return aName.endsWith(name, Qt::CaseInsensitive);
    return aName.contains(name, Qt::CaseInsensitive);
}

bool StatusMatches(bool aActive, const TqbXmlElement& aQuery)
{
    const QString status = aQuery.ChildText(QStringLiteral("ActiveStatus"));
    if (status == QLatin1String("All"))
        return true;
    if (status == QLatin1String("InactiveOnly"))
        return !aActive;
    return aActive; // ActiveOnly, the schema's default
}

// Every text of an add or modification within its field's limit.
void CheckLengths(const TqbXmlElement& aElement, const TqbField& aNameField)
{
    static const TqbField cFields[] = {
        qbFields::CompanyName, qbFields::FirstName, qbFields::LastName, qbFields::Contact,
        qbFields::Phone,       qbFields::AltPhone,  qbFields::Fax,      qbFields::Email,
        qbFields::City,        qbFields::State,     qbFields::PostalCode, qbFields::Country,
        qbFields::RefNumber,   qbFields::PONumber,  qbFields::Memo,     qbFields::Desc,
        qbFields::ItemDesc};
    for (const TqbXmlElement& child : aElement.Children) {
        if (!child.Children.isEmpty()) {
            CheckLengths(child, aNameField);
            continue;
        }
        int limit = -1;
        if (child.Name == QLatin1String("Name"))
            limit = aNameField.MaxLength;
        else if (child.Name.startsWith(QLatin1String("Addr")))
            limit = qbFields::AddressLine.MaxLength;
        for (const TqbField& f : cFields)
            if (child.Name == QLatin1String(f.Element))
                limit = f.MaxLength;
        if (limit >= 0 && qbCharacterCount(child.Text) > limit)
            Refuse(3070, QStringLiteral("The string \"%1\" in the field \"%2\" is too long.").arg(child.Text, child.Name));
    }
}

[[noreturn]] void NameInUse(const QString& aName)
{
    Refuse(3100, QStringLiteral("The name \"%1\" of the list element is already in use.").arg(aName));
}

void Require(const QString& aValue, const QString& aField, const QString& aObject)
{
    if (aValue.trimmed().isEmpty())
        Refuse(3180, QStringLiteral("There was an error when saving a %1.  QuickBooks error message: %2 is missing.")
                         .arg(aObject, aField));
}

// The fields of a customer that aElement carries; absent ones stay.
void MergeCustomer(TqbCustomer& c, const TqbXmlElement& e)
{
    const std::pair<const char*, QString*> texts[] = {
        {"Name", &c.Name},   {"CompanyName", &c.CompanyName}, {"FirstName", &c.FirstName},
        {"LastName", &c.LastName}, {"Phone", &c.Phone},       {"AltPhone", &c.AltPhone},
        {"Fax", &c.Fax},     {"Email", &c.Email},             {"Contact", &c.Contact}};
    for (const auto& [name, field] : texts)
        if (const TqbXmlElement* child = e.Child(QString::fromLatin1(name)))
            *field = child->Text;
    if (const TqbXmlElement* active = e.Child(QStringLiteral("IsActive")))
        c.IsActive = active->Text.trimmed() == QLatin1String("true");
    for (auto [name, address] : {std::pair{"BillAddress", &c.BillAddress}, std::pair{"ShipAddress", &c.ShipAddress}}) {
        const TqbXmlElement* a = e.Child(QString::fromLatin1(name));
        if (!a)
            continue;
        const std::pair<const char*, QString*> lines[] = {
            {"Addr1", &address->Addr1}, {"Addr2", &address->Addr2}, {"Addr3", &address->Addr3},
            {"Addr4", &address->Addr4}, {"Addr5", &address->Addr5}, {"City", &address->City},
            {"State", &address->State}, {"PostalCode", &address->PostalCode}, {"Country", &address->Country}};
        for (const auto& [line, field] : lines)
            if (const TqbXmlElement* child = a->Child(QString::fromLatin1(line)))
                *field = child->Text;
    }
}

void WriteElement(QXmlStreamWriter& w, const TqbXmlElement& e)
{
    w.writeStartElement(e.Name);
    for (const auto& [name, value] : e.Attributes)
        w.writeAttribute(name, value);
    for (const TqbXmlElement& child : e.Children)
        WriteElement(w, child);
    if (e.Children.isEmpty() && !e.Text.isEmpty())
        w.writeCharacters(e.Text);
    w.writeEndElement();
}

} // namespace

TqbSimulatedCompany::TqbSimulatedCompany(const QString& aCompanyName, TClock aClock)
    : fCompanyName(aCompanyName),
      fClock(std::move(aClock)),
      fFixedTime(QDate(2026, 1, 5), QTime(9, 0), Qt::OffsetFromUTC, -5 * 3600)
{
}

QDateTime TqbSimulatedCompany::Now()
{
    if (fClock)
        return fClock();
    fFixedTime = fFixedTime.addSecs(1);
    return fFixedTime;
}

QString TqbSimulatedCompany::NextListID(const QDateTime& aNow)
{
    return QStringLiteral("%1-%2").arg(fNextList++, 8, 16, QLatin1Char('0')).arg(aNow.toSecsSinceEpoch()).toUpper();
}

QString TqbSimulatedCompany::NextEditSequence(const QString& aPrevious, const QDateTime& aNow) const
{
    const qint64 now = aNow.toSecsSinceEpoch();
    const qint64 previous = aPrevious.toLongLong();
    return QString::number(std::max(now, previous + 1));
}

void TqbSimulatedCompany::AddSampleRecords()
{
    auto item = [this](TqbItemType aType, const QString& aName, const QString& aDesc, bool aActive = true) {
        TqbItem i;
        i.Type = aType;
        i.Name = aName;
        i.FullName = aName;
        i.Description = aDesc;
        i.IsActive = aActive;
        AddItemRecord(i);
    };
    item(TqbItemType::Service, QStringLiteral("Signs"), QStringLiteral("Signs and lettering"));
    item(TqbItemType::Service, QStringLiteral("Design"), QStringLiteral("Design work"));
    item(TqbItemType::Service, QStringLiteral("Installation"), QStringLiteral("Installation on site"));
    item(TqbItemType::NonInventory, QStringLiteral("Banners"), QStringLiteral("Printed banners"));
    item(TqbItemType::Discount, QStringLiteral("Discount"), QStringLiteral("Discount"));
    item(TqbItemType::SalesTax, QStringLiteral("State Tax"), QStringLiteral("State sales tax"));
    item(TqbItemType::Service, QStringLiteral("Old Vinyl Work"), QStringLiteral("No longer offered"), false);

    auto customer = [this](const QString& aName, const QString& aCompany, const QString& aContact,
                           const QString& aPhone, bool aActive = true) {
        TqbCustomer c;
        c.Name = aName;
        c.CompanyName = aCompany;
        c.Contact = aContact;
        c.Phone = aPhone;
        c.IsActive = aActive;
        c.BillAddress.Addr1 = aCompany;
        c.BillAddress.Addr2 = aContact;
        c.BillAddress.Addr3 = QStringLiteral("12 Main Street");
        c.BillAddress.City = QStringLiteral("Springfield");
        c.BillAddress.State = QStringLiteral("IL");
        c.BillAddress.PostalCode = QStringLiteral("62701");
        AddCustomerRecord(c);
    };
    customer(QStringLiteral("Acme Hardware"), QStringLiteral("Acme Hardware Inc."), QStringLiteral("Ann Lee"),
             QStringLiteral("217-555-0101"));
    customer(QStringLiteral("Blue Cafe"), QStringLiteral("Blue Cafe"), QStringLiteral("Bob Stone"),
             QStringLiteral("217-555-0102"));
    customer(QStringLiteral("Closed Bakery"), QStringLiteral("Closed Bakery"), QStringLiteral("Cy Park"),
             QStringLiteral("217-555-0103"), false);
}

TqbCustomer& TqbSimulatedCompany::AddCustomerRecord(const TqbCustomer& aCustomer)
{
    TqbCustomer c = aCustomer;
    const QDateTime now = Now();
    c.ListID = NextListID(now);
    c.TimeCreated = now;
    c.TimeModified = now;
    c.EditSequence = NextEditSequence(QString(), now);
    c.FullName = c.Name;
    fCustomerByListID.insert(c.ListID, fCustomers.size());
    fCustomerByName.insert(c.Name.toCaseFolded(), fCustomers.size());
    fCustomers.append(c);
    ++fChangeCount;
    return fCustomers.last();
}

TqbItem& TqbSimulatedCompany::AddItemRecord(const TqbItem& aItem)
{
    TqbItem i = aItem;
    const QDateTime now = Now();
    i.ListID = NextListID(now);
    i.TimeCreated = now;
    i.TimeModified = now;
    i.EditSequence = NextEditSequence(QString(), now);
    if (i.FullName.isEmpty())
        i.FullName = i.Name;
    fItems.append(i);
    ++fChangeCount;
    return fItems.last();
}

void TqbSimulatedCompany::Touch(const QString& aListID)
{
    if (TqbCustomer* c = CustomerByListID(aListID)) {
        const QDateTime now = Now();
        c->TimeModified = now;
        c->EditSequence = NextEditSequence(c->EditSequence, now);
        ++fChangeCount;
    }
}

const TqbCustomer* TqbSimulatedCompany::FindCustomer(const QString& aNameOrListID) const
{
    const auto i = fCustomerByListID.constFind(aNameOrListID);
    return i != fCustomerByListID.cend() ? &fCustomers.at(*i) : CustomerByName(aNameOrListID);
}

const TqbItem* TqbSimulatedCompany::FindItem(const QString& aNameOrListID) const
{
    for (const TqbItem& i : fItems)
        if (i.ListID == aNameOrListID || SameName(i.FullName, aNameOrListID))
            return &i;
    return nullptr;
}

TqbCustomer* TqbSimulatedCompany::CustomerByListID(const QString& aListID)
{
    const auto i = fCustomerByListID.constFind(aListID);
    return i == fCustomerByListID.cend() ? nullptr : &fCustomers[*i];
}

const TqbCustomer* TqbSimulatedCompany::CustomerByName(const QString& aName) const
{
    const auto i = fCustomerByName.constFind(aName.toCaseFolded());
    return i == fCustomerByName.cend() ? nullptr : &fCustomers.at(*i);
}

void TqbSimulatedCompany::IndexCustomers()
{
    fCustomerByListID.clear();
    fCustomerByName.clear();
    for (qsizetype i = 0; i < fCustomers.size(); ++i) {
        fCustomerByListID.insert(fCustomers.at(i).ListID, i);
        fCustomerByName.insert(fCustomers.at(i).Name.toCaseFolded(), i);
    }
}

void TqbSimulatedCompany::Open(const QString& aApplicationName)
{
    if (aApplicationName.trimmed().isEmpty())
        throw EqbError(QStringLiteral("QuickBooks refused the connection: the application gave no name."));
    if (!fFileOpen)
        throw EqbError(QStringLiteral("Could not connect to QuickBooks. Open your company file in QuickBooks "
                                      "on this machine and try again."));
    fApplicationName = aApplicationName;
    fOpen = true;
}

void TqbSimulatedCompany::Close()
{
    fOpen = false;
}

QByteArray TqbSimulatedCompany::ProcessRequest(const QByteArray& aRequest)
{
    if (!fOpen)
        throw EqbError(QStringLiteral("The connection to QuickBooks is not open."));
    if (!fFileOpen)
        throw EqbError(QStringLiteral("QuickBooks closed the company file."));
    const TqbXmlElement root = TqbXmlElement::Parse(aRequest, QStringLiteral("request sent to QuickBooks"));
    const TqbXmlElement* messages = root.Child(QStringLiteral("QBXMLMsgsRq"));
    if (root.Name != QLatin1String("QBXML") || !messages)
        throw EqbError(QStringLiteral("QuickBooks found an error when parsing the provided XML text stream."));
    const bool stopOnError = messages->Attribute(QStringLiteral("onError")) != QLatin1String("continueOnError");

    QByteArray response;
    QXmlStreamWriter w(&response);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("QBXML"));
    w.writeStartElement(QStringLiteral("QBXMLMsgsRs"));
    for (const TqbXmlElement& request : messages->Children) {
        const TReply reply = Handle(request);
        TqbXmlElement rs;
        rs.Name = request.Name.chopped(2) + QStringLiteral("Rs");
        if (request.HasAttribute(QStringLiteral("requestID")))
            rs.Attributes.append({QStringLiteral("requestID"), request.Attribute(QStringLiteral("requestID"))});
        rs.Attributes.append({QStringLiteral("statusCode"), QString::number(reply.Code)});
        rs.Attributes.append({QStringLiteral("statusSeverity"), reply.IsError() ? QStringLiteral("Error")
                                                               : reply.Code >= 500 ? QStringLiteral("Warn")
                                                                                   : QStringLiteral("Info")});
        rs.Attributes.append({QStringLiteral("statusMessage"), reply.Message});
        rs.Children = reply.Records;
        WriteElement(w, rs);
        if (reply.IsError() && stopOnError)
            break;
    }
    w.writeEndDocument();
    return response;
}

TqbSimulatedCompany::TReply TqbSimulatedCompany::Handle(const TqbXmlElement& aRequest)
{
    try {
        const QString& n = aRequest.Name;
        if (!n.endsWith(QLatin1String("Rq")))
            Refuse(1030, QStringLiteral("The element %1 is not a request.").arg(n));
        if (n == QLatin1String("CompanyQueryRq"))
            return CompanyQuery();
        if (n == QLatin1String("CustomerQueryRq"))
            return CustomerQuery(aRequest);
        if (n == QLatin1String("ItemQueryRq"))
            return ItemQuery(aRequest, false);
        if (n == QLatin1String("ItemSalesTaxQueryRq"))
            return ItemQuery(aRequest, true);
        const QString stem = n.chopped(2);
        const TqbXmlElement* body = aRequest.Child(stem);
        if (!body)
            Refuse(1030, QStringLiteral("The request %1 carries no %2.").arg(n, stem));
        if (stem == QLatin1String("CustomerAdd"))
            return CustomerAdd(*body);
        if (stem == QLatin1String("CustomerMod"))
            return CustomerMod(*body);
        if (stem == QLatin1String("ItemSalesTaxAdd"))
            return ItemSalesTaxAdd(*body);
        for (TqbTxnKind kind : {TqbTxnKind::Invoice, TqbTxnKind::Estimate, TqbTxnKind::SalesReceipt})
            if (stem == qbTxnElement(kind) + QStringLiteral("Add"))
                return TxnAdd(kind, *body);
        Refuse(1030, QStringLiteral("The request %1 is not supported by this company file.").arg(n));
    } catch (const TRefusal& r) {
        TReply reply;
        reply.Code = r.Code;
        reply.Message = r.Message;
        return reply;
    }
}

TqbSimulatedCompany::TReply TqbSimulatedCompany::CompanyQuery()
{
    TReply reply;
    TqbXmlElement ret;
    ret.Name = QStringLiteral("CompanyRet");
    qbAddText(ret, QStringLiteral("CompanyName"), fCompanyName);
    reply.Records.append(ret);
    return reply;
}

namespace {

// Status 1: a query that matched nothing.
template <typename TReplyType>
TReplyType NothingFound(TReplyType aReply)
{
    if (aReply.Records.isEmpty()) {
        aReply.Code = 1;
        aReply.Message = QStringLiteral("A query request did not find a matching object in QuickBooks");
    }
    return aReply;
}

QStringList ListIDsOf(const TqbXmlElement& aQuery)
{
    QStringList ids;
    for (const TqbXmlElement& c : aQuery.Children)
        if (c.Name == QLatin1String("ListID"))
            ids.append(c.Text);
    return ids;
}

} // namespace

TqbSimulatedCompany::TReply TqbSimulatedCompany::CustomerQuery(const TqbXmlElement& aRequest)
{
    TReply reply;
    const QStringList ids = ListIDsOf(aRequest);
    const TqbXmlElement* filter = aRequest.Child(QStringLiteral("NameFilter"));
    for (const TqbCustomer& c : fCustomers) {
        const bool match = ids.isEmpty() ? StatusMatches(c.IsActive, aRequest) && NameMatches(c.FullName, filter)
                                         : ids.contains(c.ListID);
        if (match)
            reply.Records.append(qbCustomerRetElement(c));
    }
    return NothingFound(reply);
}

TqbSimulatedCompany::TReply TqbSimulatedCompany::ItemQuery(const TqbXmlElement& aRequest, bool aSalesTaxOnly)
{
    TReply reply;
    const QStringList ids = ListIDsOf(aRequest);
    const TqbXmlElement* filter = aRequest.Child(QStringLiteral("NameFilter"));
    for (const TqbItem& i : fItems) {
        if (aSalesTaxOnly && i.Type != TqbItemType::SalesTax)
            continue;
        const bool match = ids.isEmpty() ? StatusMatches(i.IsActive, aRequest) && NameMatches(i.FullName, filter)
                                         : ids.contains(i.ListID);
        if (match)
            reply.Records.append(qbItemRetElement(i));
    }
    return NothingFound(reply);
}

TqbSimulatedCompany::TReply TqbSimulatedCompany::CustomerAdd(const TqbXmlElement& aAdd)
{
    CheckLengths(aAdd, qbFields::CustomerName);
    TqbCustomer c;
    MergeCustomer(c, aAdd);
    Require(c.Name, QStringLiteral("Name"), QStringLiteral("customer"));
    if (CustomerByName(c.Name))
        NameInUse(c.Name);
    TReply reply;
    reply.Records.append(qbCustomerRetElement(AddCustomerRecord(c)));
    return reply;
}

TqbSimulatedCompany::TReply TqbSimulatedCompany::CustomerMod(const TqbXmlElement& aMod)
{
    CheckLengths(aMod, qbFields::CustomerName);
    const QString listID = aMod.ChildText(QStringLiteral("ListID"));
    TqbCustomer* stored = CustomerByListID(listID);
    if (!stored)
        Refuse(3120, QStringLiteral("Object \"%1\" specified in the request cannot be found.").arg(listID));
    const QString sequence = aMod.ChildText(QStringLiteral("EditSequence"));
    if (sequence != stored->EditSequence)
        Refuse(3200, QStringLiteral("The provided edit sequence \"%1\" is out-of-date.").arg(sequence));
    TqbCustomer c = *stored;
    MergeCustomer(c, aMod);
    Require(c.Name, QStringLiteral("Name"), QStringLiteral("customer"));
    if (const TqbCustomer* other = CustomerByName(c.Name); other && other->ListID != listID)
        NameInUse(c.Name);
    const QDateTime now = Now();
    c.FullName = c.Name;
    c.TimeModified = now;
    c.EditSequence = NextEditSequence(stored->EditSequence, now);
    fCustomerByName.remove(stored->Name.toCaseFolded());
    fCustomerByName.insert(c.Name.toCaseFolded(), fCustomerByListID.value(listID));
    *stored = c;
    ++fChangeCount;
    TReply reply;
    reply.Records.append(qbCustomerRetElement(*stored));
    return reply;
}

TqbSimulatedCompany::TReply TqbSimulatedCompany::ItemSalesTaxAdd(const TqbXmlElement& aAdd)
{
    CheckLengths(aAdd, qbFields::ItemName);
    TqbItem i;
    i.Type = TqbItemType::SalesTax;
    i.Name = aAdd.ChildText(QStringLiteral("Name"));
    i.Description = aAdd.ChildText(QStringLiteral("ItemDesc"));
    Require(i.Name, QStringLiteral("Name"), QStringLiteral("sales tax item"));
    for (const TqbItem& other : fItems)
        if (SameName(other.FullName, i.Name))
            NameInUse(i.Name);
    TReply reply;
    reply.Records.append(qbItemRetElement(AddItemRecord(i)));
    return reply;
}

TqbRef TqbSimulatedCompany::ResolveCustomer(const TqbRef& aRef, const QString& aWhere) const
{
    const TqbCustomer* c = aRef.ListID.isEmpty() ? CustomerByName(aRef.FullName) : FindCustomer(aRef.ListID);
    if (c && !aRef.ListID.isEmpty() && c->ListID != aRef.ListID)
        c = nullptr; // a list ID is never taken for a name
    if (!c)
        Refuse(3140, QStringLiteral("There is an invalid reference to QuickBooks Customer \"%1\" in the %2.")
                         .arg(aRef.ListID.isEmpty() ? aRef.FullName : aRef.ListID, aWhere));
    return {c->ListID, c->FullName};
}

TqbRef TqbSimulatedCompany::ResolveItem(const TqbRef& aRef, const QString& aWhere, bool aSalesTaxOnly) const
{
    const TqbItem* found = nullptr;
    for (const TqbItem& each : fItems)
        if (aRef.ListID.isEmpty() ? SameName(each.FullName, aRef.FullName) : each.ListID == aRef.ListID)
            found = &each;
    if (!found || (aSalesTaxOnly && found->Type != TqbItemType::SalesTax && found->Type != TqbItemType::SalesTaxGroup))
        Refuse(3140, QStringLiteral("There is an invalid reference to QuickBooks %1 \"%2\" in the %3.")
                         .arg(aSalesTaxOnly ? QStringLiteral("ItemSalesTax") : QStringLiteral("Item"),
                              aRef.ListID.isEmpty() ? aRef.FullName : aRef.ListID, aWhere));
    return {found->ListID, found->FullName};
}

TqbSimulatedCompany::TReply TqbSimulatedCompany::TxnAdd(TqbTxnKind aKind, const TqbXmlElement& aAdd)
{
    CheckLengths(aAdd, qbFields::CustomerName);
    const QString where = qbTxnElement(aKind);

    TqbSimulatedTxn txn;
    TqbTransaction& t = txn.Content;
    const TqbRef customer = qbReadRef(aAdd, QStringLiteral("CustomerRef"));
    if (customer.IsEmpty())
        Require(QString(), QStringLiteral("CustomerRef"), qbTxnCaption(aKind));
    t.Customer = ResolveCustomer(customer, where);
    const QString date = aAdd.ChildText(QStringLiteral("TxnDate"));
    const QDateTime now = Now();
    if (!date.isEmpty()) {
        try {
            t.TxnDate = qbParseDate(date, QStringLiteral("TxnDate"));
        } catch (const EqbError&) {
            Refuse(3020, QStringLiteral("There was an error when converting the date value \"%1\" in the field "
                                        "\"TxnDate\".").arg(date));
        }
    }
    t.RefNumber = aAdd.ChildText(QStringLiteral("RefNumber"));
    t.PONumber = aAdd.ChildText(QStringLiteral("PONumber"));
    t.Memo = aAdd.ChildText(QStringLiteral("Memo"));
    const TqbRef tax = qbReadRef(aAdd, QStringLiteral("ItemSalesTaxRef"));
    if (!tax.IsEmpty())
        t.ItemSalesTax = ResolveItem(tax, where, true);

    Currency subtotal;
    for (const TqbXmlElement& e : aAdd.Children) {
        if (e.Name != where + QStringLiteral("LineAdd"))
            continue;
        TqbTxnLine line;
        const TqbRef item = qbReadRef(e, QStringLiteral("ItemRef"));
        if (!item.IsEmpty())
            line.Item = ResolveItem(item, where + QStringLiteral(" line"), false);
        line.Desc = e.ChildText(QStringLiteral("Desc"));
        try {
            if (e.HasChild(QStringLiteral("Quantity"))) {
                bool ok = false;
                const QString text = e.ChildText(QStringLiteral("Quantity"));
                line.Quantity = text.toDouble(&ok);
                if (!ok || !std::isfinite(*line.Quantity))
                    Refuse(3000, QStringLiteral("There was an error when converting the quantity \"%1\" in the field "
                                                "\"Quantity\".").arg(text));
            }
            if (e.HasChild(QStringLiteral("Rate")))
                line.Rate = qbParseAmount(e.ChildText(QStringLiteral("Rate")), QStringLiteral("Rate"));
            if (e.HasChild(QStringLiteral("Amount")))
                line.Amount = qbParseAmount(e.ChildText(QStringLiteral("Amount")), QStringLiteral("Amount"));
        } catch (const EqbError& error) {
            Refuse(3000, error.Message());
        }
        Currency amount;
        if (line.Amount)
            amount = *line.Amount;
        else if (line.Rate)
            amount = (*line.Rate * line.Quantity.value_or(1.0)).RoundedToCentsHalfEven();
        txn.LineAmounts.append(amount);
        subtotal += amount;
        t.Lines.append(line);
    }
    if (t.Lines.isEmpty())
        Require(QString(), where + QStringLiteral("LineAdd"), qbTxnCaption(aKind));

    const int kind = static_cast<int>(aKind);
    if (t.RefNumber.isEmpty())
        t.RefNumber = QString::number(fNextRefNumber[kind]++);
    TqbTxnRet& r = txn.Ret;
    r.Kind = aKind;
    r.TxnID = QStringLiteral("%1-%2").arg(fNextTxn++, 0, 16).arg(now.toSecsSinceEpoch()).toUpper();
    r.TimeCreated = now;
    r.TimeModified = now;
    r.EditSequence = NextEditSequence(QString(), now);
    r.TxnNumber = QString::number(fNextTxnNumber++);
    r.RefNumber = t.RefNumber;
    r.Customer = t.Customer;
    r.TxnDate = t.TxnDate.value_or(now.date());
    r.Subtotal = subtotal;
    r.LineCount = static_cast<int>(t.Lines.size());
    fTransactions.append(txn);
    ++fChangeCount;
    TReply reply;
    reply.Records.append(qbTxnRetElement(fTransactions.last()));
    return reply;
}

namespace {

const QString cCompanyElement = QStringLiteral("SimulatedCompany");

TqbSimulatedTxn ReadTxn(const TqbXmlElement& e, TqbTxnKind aKind)
{
    TqbSimulatedTxn txn;
    txn.Ret = qbReadTxn(e, aKind);
    TqbTransaction& t = txn.Content;
    t.Customer = txn.Ret.Customer;
    t.TxnDate = txn.Ret.TxnDate;
    t.RefNumber = txn.Ret.RefNumber;
    t.PONumber = e.ChildText(QStringLiteral("PONumber"));
    t.ItemSalesTax = qbReadRef(e, QStringLiteral("ItemSalesTaxRef"));
    t.Memo = e.ChildText(QStringLiteral("Memo"));
    for (const TqbXmlElement& l : e.Children) {
        if (l.Name != qbTxnElement(aKind) + QStringLiteral("LineRet"))
            continue;
        TqbTxnLine line;
        line.Item = qbReadRef(l, QStringLiteral("ItemRef"));
        line.Desc = l.ChildText(QStringLiteral("Desc"));
        if (l.HasChild(QStringLiteral("Quantity")))
            line.Quantity = l.ChildText(QStringLiteral("Quantity")).toDouble();
        const Currency amount = qbParseAmount(l.ChildText(QStringLiteral("Amount")), QStringLiteral("Amount"));
        if (l.HasChild(QStringLiteral("Rate")))
            line.Rate = qbParseAmount(l.ChildText(QStringLiteral("Rate")), QStringLiteral("Rate"));
        else
            line.Amount = amount;
        t.Lines.append(line);
        txn.LineAmounts.append(amount);
    }
    return txn;
}

} // namespace

QByteArray TqbSimulatedCompany::Save() const
{
    TqbXmlElement root;
    root.Name = cCompanyElement;
    root.Attributes = {{QStringLiteral("name"), fCompanyName},
                       {QStringLiteral("nextList"), QString::number(fNextList)},
                       {QStringLiteral("nextTxn"), QString::number(fNextTxn)},
                       {QStringLiteral("nextTxnNumber"), QString::number(fNextTxnNumber)},
                       {QStringLiteral("nextRefNumbers"), QStringLiteral("%1 %2 %3")
                                                              .arg(fNextRefNumber[0])
                                                              .arg(fNextRefNumber[1])
                                                              .arg(fNextRefNumber[2])}};
    for (const TqbCustomer& c : fCustomers)
        root.Children.append(qbCustomerRetElement(c));
    for (const TqbItem& i : fItems)
        root.Children.append(qbItemRetElement(i));
    for (const TqbSimulatedTxn& t : fTransactions)
        root.Children.append(qbTxnRetElement(t));
    QByteArray document;
    QXmlStreamWriter w(&document);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    WriteElement(w, root);
    w.writeEndDocument();
    return document;
}

void TqbSimulatedCompany::Load(const QByteArray& aDocument)
{
    const TqbXmlElement root = TqbXmlElement::Parse(aDocument, QStringLiteral("simulated company"));
    const QStringList next = root.Attribute(QStringLiteral("nextRefNumbers")).split(QLatin1Char(' '));
    bool okList = false, okTxn = false, okNumber = false;
    const quint32 nextList = root.Attribute(QStringLiteral("nextList")).toUInt(&okList);
    const quint32 nextTxn = root.Attribute(QStringLiteral("nextTxn")).toUInt(&okTxn);
    const int nextTxnNumber = root.Attribute(QStringLiteral("nextTxnNumber")).toInt(&okNumber);
    if (root.Name != cCompanyElement || next.size() != 3 || !okList || !okTxn || !okNumber)
        throw EqbError(QStringLiteral("The simulated company could not be read: it is not a company document."));
    QList<TqbCustomer> customers;
    QList<TqbItem> items;
    QList<TqbSimulatedTxn> transactions;
    for (const TqbXmlElement& e : root.Children) {
        if (e.Name == QLatin1String("CustomerRet")) {
            customers.append(qbReadCustomer(e));
        } else if (std::optional<TqbItem> item = qbReadItem(e)) {
            items.append(*item);
        } else {
            for (TqbTxnKind kind : {TqbTxnKind::Invoice, TqbTxnKind::Estimate, TqbTxnKind::SalesReceipt})
                if (e.Name == qbTxnElement(kind) + QStringLiteral("Ret"))
                    transactions.append(ReadTxn(e, kind));
        }
    }
    // Two records of one list ID or customer name would answer requests
    // for the one with the other; numbering goes on past every ID held, so
    // that none is handed out twice.
    QSet<QString> listIDs, names;
    quint32 listAfter = nextList, txnAfter = nextTxn;
    const auto counter = [](const QString& aID) { return aID.section(QLatin1Char('-'), 0, 0).toUInt(nullptr, 16); };
    const auto refuse = [](const QString& aWhat) {
        throw EqbError(QStringLiteral("The simulated company could not be read: %1").arg(aWhat));
    };
    for (const TqbCustomer& c : std::as_const(customers)) {
        if (c.ListID.isEmpty() || c.Name.isEmpty())
            refuse(QStringLiteral("a customer has no list ID or no name."));
        if (listIDs.contains(c.ListID) || names.contains(c.Name.toCaseFolded()))
            refuse(QStringLiteral("the customer %1 is held twice.").arg(c.Name));
        listIDs.insert(c.ListID);
        names.insert(c.Name.toCaseFolded());
        listAfter = std::max(listAfter, counter(c.ListID) + 1);
    }
    for (const TqbItem& i : std::as_const(items)) {
        if (i.ListID.isEmpty() || listIDs.contains(i.ListID))
            refuse(QStringLiteral("the item %1 has no list ID of its own.").arg(i.Name));
        listIDs.insert(i.ListID);
        listAfter = std::max(listAfter, counter(i.ListID) + 1);
    }
    for (const TqbSimulatedTxn& t : std::as_const(transactions))
        txnAfter = std::max(txnAfter, counter(t.Ret.TxnID) + 1);
    if (listAfter == 0 || txnAfter == 0)
        refuse(QStringLiteral("its numbering has run out."));

    fCompanyName = root.Attribute(QStringLiteral("name"));
    fNextList = listAfter;
    fNextTxn = txnAfter;
    fNextTxnNumber = nextTxnNumber;
    for (int i = 0; i < 3; ++i)
        fNextRefNumber[i] = std::max(1, next.at(i).toInt());
    fCustomers = customers;
    fItems = items;
    fTransactions = transactions;
    IndexCustomers();
}
