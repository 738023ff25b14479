#include "qbResponses.h"

#include "qbError.h"
#include "qbFormat.h"
#include "qbRequests.h"

namespace {

[[noreturn]] void NotAResponse(const QString& aRequest, const QString& aWhy)
{
    throw EqbError(QStringLiteral("QuickBooks gave no answer to the %1 request: %2").arg(aRequest, aWhy));
}

// A record's time, or an invalid one when it is missing or malformed: one
// bad time stamp does not make the whole answer unreadable (a customer's
// TimeModifiedText keeps what was sent, for ModifiedTime to report).
QDateTime OptionalTime(const TqbXmlElement& aRet, const QString& aElement)
{
    const QString text = aRet.ChildText(aElement);
    if (text.isEmpty())
        return QDateTime();
    try {
        return qbParseDateTime(text, aElement);
    } catch (const EqbError&) {
        return QDateTime();
    }
}

bool BoolOf(const TqbXmlElement& aRet, const QString& aElement, bool aDefault)
{
    const TqbXmlElement* e = aRet.Child(aElement);
    return e ? e->Text.trimmed() == QLatin1String("true") : aDefault;
}

} // namespace

TqbRef qbReadRef(const TqbXmlElement& aRet, const QString& aElement)
{
    return {aRet.ChildText(aElement, QStringLiteral("ListID")), aRet.ChildText(aElement, QStringLiteral("FullName"))};
}

TqbResponse TqbResponse::Parse(const QByteArray& aDocument, const QString& aRequest)
{
    const TqbXmlElement root = TqbXmlElement::Parse(aDocument, QStringLiteral("response from QuickBooks"));
    if (root.Name != QLatin1String("QBXML"))
        NotAResponse(aRequest, QStringLiteral("the document is not a qbXML response"));
    const TqbXmlElement* messages = root.Child(QStringLiteral("QBXMLMsgsRs"));
    const TqbXmlElement* rs = messages ? messages->Child(aRequest + QStringLiteral("Rs")) : nullptr;
    if (!rs)
        NotAResponse(aRequest, QStringLiteral("the response holds no %1Rs").arg(aRequest));

    TqbResponse r;
    r.fElement = *rs;
    bool ok = false;
    r.fStatus.Code = rs->Attribute(QStringLiteral("statusCode")).toInt(&ok);
    r.fStatus.Severity = rs->Attribute(QStringLiteral("statusSeverity"));
    r.fStatus.Message = rs->Attribute(QStringLiteral("statusMessage"));
    if (!ok)
        NotAResponse(aRequest, QStringLiteral("its status code is missing"));
    if (r.fStatus.Severity.compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0) {
        const QString message = r.fStatus.Message.isEmpty() ? QStringLiteral("QuickBooks refused the request.")
                                                            : r.fStatus.Message;
        throw EqbError(QStringLiteral("%1 (QuickBooks status %2)").arg(message).arg(r.fStatus.Code),
                       r.fStatus.Code);
    }
    return r;
}

TqbCompany qbParseCompany(const TqbResponse& aResponse)
{
    const TqbXmlElement* ret = aResponse.Element().Child(QStringLiteral("CompanyRet"));
    return {ret ? ret->ChildText(QStringLiteral("CompanyName")) : QString()};
}

TqbAddress qbReadAddress(const TqbXmlElement* e)
{
    TqbAddress a;
    if (!e)
        return a;
    a.Addr1 = e->ChildText(QStringLiteral("Addr1"));
    a.Addr2 = e->ChildText(QStringLiteral("Addr2"));
    a.Addr3 = e->ChildText(QStringLiteral("Addr3"));
    a.Addr4 = e->ChildText(QStringLiteral("Addr4"));
    a.Addr5 = e->ChildText(QStringLiteral("Addr5"));
    a.City = e->ChildText(QStringLiteral("City"));
    a.State = e->ChildText(QStringLiteral("State"));
    a.PostalCode = e->ChildText(QStringLiteral("PostalCode"));
    a.Country = e->ChildText(QStringLiteral("Country"));
    return a;
}

TqbCustomer qbReadCustomer(const TqbXmlElement& r)
{
    TqbCustomer c;
    c.ListID = r.ChildText(QStringLiteral("ListID"));
    c.TimeCreated = OptionalTime(r, QStringLiteral("TimeCreated"));
    c.TimeModified = OptionalTime(r, QStringLiteral("TimeModified"));
    c.TimeModifiedText = r.ChildText(QStringLiteral("TimeModified"));
    c.EditSequence = r.ChildText(QStringLiteral("EditSequence"));
    c.Name = r.ChildText(QStringLiteral("Name"));
    c.FullName = r.ChildText(QStringLiteral("FullName"));
    if (c.FullName.isEmpty())
        c.FullName = c.Name;
    c.IsActive = BoolOf(r, QStringLiteral("IsActive"), true);
    c.CompanyName = r.ChildText(QStringLiteral("CompanyName"));
    c.FirstName = r.ChildText(QStringLiteral("FirstName"));
    c.LastName = r.ChildText(QStringLiteral("LastName"));
    c.BillAddress = qbReadAddress(r.Child(QStringLiteral("BillAddress")));
    c.ShipAddress = qbReadAddress(r.Child(QStringLiteral("ShipAddress")));
    c.Phone = r.ChildText(QStringLiteral("Phone"));
    c.AltPhone = r.ChildText(QStringLiteral("AltPhone"));
    c.Fax = r.ChildText(QStringLiteral("Fax"));
    c.Email = r.ChildText(QStringLiteral("Email"));
    c.Contact = r.ChildText(QStringLiteral("Contact"));
    return c;
}

QList<TqbCustomer> qbParseCustomers(const TqbResponse& aResponse)
{
    QList<TqbCustomer> result;
    for (const TqbXmlElement& e : aResponse.Element().Children)
        if (e.Name == QLatin1String("CustomerRet"))
            result.append(qbReadCustomer(e));
    return result;
}

std::optional<TqbItem> qbReadItem(const TqbXmlElement& e)
{
    if (!e.Name.endsWith(QLatin1String("Ret")))
        return std::nullopt;
    const std::optional<TqbItemType> type = qbItemTypeFromElement(e.Name.chopped(3));
    if (!type)
        return std::nullopt;
    TqbItem item;
    item.Type = *type;
    item.ListID = e.ChildText(QStringLiteral("ListID"));
    item.TimeCreated = OptionalTime(e, QStringLiteral("TimeCreated"));
    item.TimeModified = OptionalTime(e, QStringLiteral("TimeModified"));
    item.EditSequence = e.ChildText(QStringLiteral("EditSequence"));
    item.Name = e.ChildText(QStringLiteral("Name"));
    item.FullName = e.ChildText(QStringLiteral("FullName"));
    if (item.FullName.isEmpty())
        item.FullName = item.Name;
    item.IsActive = BoolOf(e, QStringLiteral("IsActive"), true);
    item.Description = e.ChildText(QStringLiteral("ItemDesc"));
    if (item.Description.isEmpty())
        item.Description = e.ChildText(QStringLiteral("SalesOrPurchase"), QStringLiteral("Desc"));
    return item;
}

QList<TqbItem> qbParseItems(const TqbResponse& aResponse)
{
    QList<TqbItem> result;
    for (const TqbXmlElement& e : aResponse.Element().Children)
        if (std::optional<TqbItem> item = qbReadItem(e))
            result.append(*item);
    return result;
}

TqbTxnRet qbParseTxn(const TqbResponse& aResponse, TqbTxnKind aKind)
{
    const QString stem = qbTxnElement(aKind);
    const TqbXmlElement* r = aResponse.Element().Child(stem + QStringLiteral("Ret"));
    if (!r)
        NotAResponse(stem + QStringLiteral("Add"), QStringLiteral("the response holds no %1Ret").arg(stem));
    return qbReadTxn(*r, aKind);
}

TqbTxnRet qbReadTxn(const TqbXmlElement& r, TqbTxnKind aKind)
{
    const QString stem = qbTxnElement(aKind);
    TqbTxnRet t;
    t.Kind = aKind;
    t.TxnID = r.ChildText(QStringLiteral("TxnID"));
    t.TimeCreated = OptionalTime(r, QStringLiteral("TimeCreated"));
    t.TimeModified = OptionalTime(r, QStringLiteral("TimeModified"));
    t.EditSequence = r.ChildText(QStringLiteral("EditSequence"));
    t.TxnNumber = r.ChildText(QStringLiteral("TxnNumber"));
    t.Customer = qbReadRef(r, QStringLiteral("CustomerRef"));
    const QString date = r.ChildText(QStringLiteral("TxnDate"));
    if (!date.isEmpty())
        t.TxnDate = qbParseDate(date, QStringLiteral("TxnDate"));
    t.RefNumber = r.ChildText(QStringLiteral("RefNumber"));
    const QString subtotal = r.ChildText(QStringLiteral("Subtotal"));
    if (!subtotal.isEmpty())
        t.Subtotal = qbParseAmount(subtotal, QStringLiteral("Subtotal"));
    for (const TqbXmlElement& e : r.Children)
        if (e.Name == stem + QStringLiteral("LineRet"))
            ++t.LineCount;
    return t;
}
