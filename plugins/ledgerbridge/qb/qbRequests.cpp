#include "qbRequests.h"

#include "qbFormat.h"

#include <QXmlStreamWriter>

namespace {

// One request document being written.
class TRequestDocument
{
public:
    explicit TRequestDocument(const QString& aRequest) : fWriter(&fDocument)
    {
        fWriter.setAutoFormatting(true);
        fWriter.setAutoFormattingIndent(2);
        fWriter.writeStartDocument();
        fWriter.writeProcessingInstruction(QStringLiteral("qbxml"),
                                           QStringLiteral("version=\"%1\"").arg(QLatin1String(qbXmlVersion)));
        fWriter.writeStartElement(QStringLiteral("QBXML"));
        fWriter.writeStartElement(QStringLiteral("QBXMLMsgsRq"));
        fWriter.writeAttribute(QStringLiteral("onError"), QStringLiteral("stopOnError"));
        fWriter.writeStartElement(aRequest + QStringLiteral("Rq"));
        fWriter.writeAttribute(QStringLiteral("requestID"), QStringLiteral("1"));
    }

    QByteArray Finish()
    {
        fWriter.writeEndDocument();
        return fDocument;
    }

    void Start(const QString& aElement) { fWriter.writeStartElement(aElement); }
    void End() { fWriter.writeEndElement(); }
    void Text(const QString& aElement, const QString& aValue) { fWriter.writeTextElement(aElement, aValue); }
    // Written only when there is a value.
    void Optional(const QString& aElement, const QString& aValue)
    {
        if (!aValue.isEmpty())
            Text(aElement, aValue);
    }

    void Ref(const QString& aElement, const TqbRef& aRef)
    {
        if (aRef.IsEmpty())
            return;
        Start(aElement);
        Optional(QStringLiteral("ListID"), aRef.ListID);
        Optional(QStringLiteral("FullName"), aRef.FullName);
        End();
    }

    // aAll: every element, empty ones included (a modification).
    void Address(const QString& aElement, const TqbAddress& a, bool aAll)
    {
        if (!aAll && a.IsEmpty())
            return;
        Start(aElement);
        const std::pair<const char*, const QString*> parts[] = {
            {"Addr1", &a.Addr1}, {"Addr2", &a.Addr2}, {"Addr3", &a.Addr3}, {"Addr4", &a.Addr4},
            {"Addr5", &a.Addr5}, {"City", &a.City},   {"State", &a.State}, {"PostalCode", &a.PostalCode},
            {"Country", &a.Country}};
        for (const auto& [name, value] : parts)
            Field(QString::fromLatin1(name), *value, aAll);
        End();
    }

    void Field(const QString& aElement, const QString& aValue, bool aAll)
    {
        if (aAll)
            Text(aElement, aValue);
        else
            Optional(aElement, aValue);
    }

private:
    QByteArray fDocument;
    QXmlStreamWriter fWriter;
};

QString ActiveStatusText(TqbActiveStatus aStatus)
{
    switch (aStatus) {
    case TqbActiveStatus::ActiveOnly:
        return QStringLiteral("ActiveOnly");
    case TqbActiveStatus::InactiveOnly:
        return QStringLiteral("InactiveOnly");
    case TqbActiveStatus::All:
        break;
    }
    return QStringLiteral("All");
}

QString MatchText(TqbMatch aMatch)
{
    switch (aMatch) {
    case TqbMatch::StartsWith:
        return QStringLiteral("StartsWith");
    case TqbMatch::EndsWith:
        return QStringLiteral("EndsWith");
    case TqbMatch::Contains:
        break;
    }
    return QStringLiteral("Contains");
}

QByteArray ListQuery(const QString& aRequest, const TqbListQuery& aQuery)
{
    TRequestDocument d(aRequest);
    if (!aQuery.ListIDs.isEmpty()) {
        for (const QString& id : aQuery.ListIDs)
            d.Text(QStringLiteral("ListID"), id);
    } else {
        d.Text(QStringLiteral("ActiveStatus"), ActiveStatusText(aQuery.ActiveStatus));
        if (aQuery.NameFilter) {
            d.Start(QStringLiteral("NameFilter"));
            d.Text(QStringLiteral("MatchCriterion"), MatchText(aQuery.NameFilter->Match));
            d.Text(QStringLiteral("Name"), aQuery.NameFilter->Name);
            d.End();
        }
    }
    return d.Finish();
}

// Calls aVisit(text, field) for every text of the customer (const or not).
template <typename TCustomer, typename TVisit>
void ForEachText(TCustomer& c, TVisit&& aVisit)
{
    aVisit(c.Name, qbFields::CustomerName);
    aVisit(c.CompanyName, qbFields::CompanyName);
    aVisit(c.FirstName, qbFields::FirstName);
    aVisit(c.LastName, qbFields::LastName);
    for (auto* a : {&c.BillAddress, &c.ShipAddress}) {
        for (auto* line : {&a->Addr1, &a->Addr2, &a->Addr3, &a->Addr4, &a->Addr5})
            aVisit(*line, qbFields::AddressLine);
        aVisit(a->City, qbFields::City);
        aVisit(a->State, qbFields::State);
        aVisit(a->PostalCode, qbFields::PostalCode);
        aVisit(a->Country, qbFields::Country);
    }
    aVisit(c.Phone, qbFields::Phone);
    aVisit(c.AltPhone, qbFields::AltPhone);
    aVisit(c.Fax, qbFields::Fax);
    aVisit(c.Email, qbFields::Email);
    aVisit(c.Contact, qbFields::Contact);
}

void CheckCustomer(const TqbCustomer& aCustomer)
{
    ForEachText(aCustomer, [](const QString& aText, const TqbField& aField) { qbCheckLength(aText, aField); });
}

// The customer's fields in the schema's order, after the ones that start
// an add or a modification.
void CustomerFields(TRequestDocument& d, const TqbCustomer& c, bool aAll)
{
    d.Field(QStringLiteral("Name"), c.Name, aAll);
    if (aAll || !c.IsActive)
        d.Text(QStringLiteral("IsActive"), qbBoolText(c.IsActive));
    d.Field(QStringLiteral("CompanyName"), c.CompanyName, aAll);
    d.Field(QStringLiteral("FirstName"), c.FirstName, aAll);
    d.Field(QStringLiteral("LastName"), c.LastName, aAll);
    d.Address(QStringLiteral("BillAddress"), c.BillAddress, aAll);
    d.Address(QStringLiteral("ShipAddress"), c.ShipAddress, aAll);
    d.Field(QStringLiteral("Phone"), c.Phone, aAll);
    d.Field(QStringLiteral("AltPhone"), c.AltPhone, aAll);
    d.Field(QStringLiteral("Fax"), c.Fax, aAll);
    d.Field(QStringLiteral("Email"), c.Email, aAll);
    d.Field(QStringLiteral("Contact"), c.Contact, aAll);
}

} // namespace

QString qbTxnElement(TqbTxnKind aKind)
{
    switch (aKind) {
    case TqbTxnKind::Estimate:
        return QStringLiteral("Estimate");
    case TqbTxnKind::SalesReceipt:
        return QStringLiteral("SalesReceipt");
    case TqbTxnKind::Invoice:
        break;
    }
    return QStringLiteral("Invoice");
}

QString qbTxnCaption(TqbTxnKind aKind)
{
    switch (aKind) {
    case TqbTxnKind::Estimate:
        return QStringLiteral("estimate");
    case TqbTxnKind::SalesReceipt:
        return QStringLiteral("sales receipt");
    case TqbTxnKind::Invoice:
        break;
    }
    return QStringLiteral("invoice");
}

QByteArray qbCompanyQueryRq()
{
    return TRequestDocument(QStringLiteral("CompanyQuery")).Finish();
}

QByteArray qbCustomerQueryRq(const TqbListQuery& aQuery)
{
    return ListQuery(QStringLiteral("CustomerQuery"), aQuery);
}

QByteArray qbItemQueryRq(const TqbListQuery& aQuery)
{
    return ListQuery(QStringLiteral("ItemQuery"), aQuery);
}

QByteArray qbItemSalesTaxQueryRq(const TqbListQuery& aQuery)
{
    return ListQuery(QStringLiteral("ItemSalesTaxQuery"), aQuery);
}

QByteArray qbCustomerAddRq(const TqbCustomer& aCustomer)
{
    CheckCustomer(aCustomer);
    TRequestDocument d(QStringLiteral("CustomerAdd"));
    d.Start(QStringLiteral("CustomerAdd"));
    CustomerFields(d, aCustomer, false);
    d.End();
    return d.Finish();
}

TqbCustomer qbCustomerCutToLimits(const TqbCustomer& aCustomer)
{
    TqbCustomer c = aCustomer;
    ForEachText(c, [](QString& aText, const TqbField& aField) {
        if (&aField != &qbFields::CustomerName)
            aText = qbCut(aText, aField);
    });
    return c;
}

QByteArray qbCustomerModRq(const TqbCustomer& aCustomer)
{
    CheckCustomer(aCustomer);
    TRequestDocument d(QStringLiteral("CustomerMod"));
    d.Start(QStringLiteral("CustomerMod"));
    d.Text(QStringLiteral("ListID"), aCustomer.ListID);
    d.Text(QStringLiteral("EditSequence"), aCustomer.EditSequence);
    CustomerFields(d, aCustomer, true);
    d.End();
    return d.Finish();
}

QByteArray qbItemSalesTaxAddRq(const QString& aName, const QString& aDescription)
{
    qbCheckLength(aName, qbFields::ItemName);
    qbCheckLength(aDescription, qbFields::ItemDesc);
    TRequestDocument d(QStringLiteral("ItemSalesTaxAdd"));
    d.Start(QStringLiteral("ItemSalesTaxAdd"));
    d.Text(QStringLiteral("Name"), aName);
    d.Optional(QStringLiteral("ItemDesc"), aDescription);
    d.End();
    return d.Finish();
}

QByteArray qbTxnAddRq(TqbTxnKind aKind, const TqbTransaction& t)
{
    qbCheckLength(t.RefNumber, qbFields::RefNumber);
    if (aKind != TqbTxnKind::SalesReceipt)
        qbCheckLength(t.PONumber, qbFields::PONumber);
    qbCheckLength(t.Memo, qbFields::Memo);
    for (const TqbTxnLine& line : t.Lines)
        qbCheckLength(line.Desc, qbFields::Desc);
    // Numbers are checked (and written) before anything goes out.
    QStringList quantities, rates, amounts;
    const auto number = [](const auto& aValue, auto aText, const TqbField& aField) {
        if (!aValue)
            return QString();
        const QString text = aText(*aValue);
        qbCheckDigits(text, aField);
        return text;
    };
    for (const TqbTxnLine& line : t.Lines) {
        quantities.append(number(line.Quantity, qbQuantityText, qbFields::Quantity));
        rates.append(number(line.Rate, qbPriceText, qbFields::Rate));
        amounts.append(number(line.Amount, qbAmountText, qbFields::Amount));
    }

    const QString stem = qbTxnElement(aKind);
    TRequestDocument d(stem + QStringLiteral("Add"));
    d.Start(stem + QStringLiteral("Add"));
    d.Ref(QStringLiteral("CustomerRef"), t.Customer);
    if (t.TxnDate)
        d.Text(QStringLiteral("TxnDate"), qbDateText(*t.TxnDate));
    d.Optional(QStringLiteral("RefNumber"), t.RefNumber);
    if (aKind != TqbTxnKind::SalesReceipt)
        d.Optional(QStringLiteral("PONumber"), t.PONumber);
    d.Ref(QStringLiteral("ItemSalesTaxRef"), t.ItemSalesTax);
    d.Optional(QStringLiteral("Memo"), t.Memo);
    for (qsizetype i = 0; i < t.Lines.size(); ++i) {
        const TqbTxnLine& line = t.Lines.at(i);
        d.Start(stem + QStringLiteral("LineAdd"));
        d.Ref(QStringLiteral("ItemRef"), line.Item);
        d.Optional(QStringLiteral("Desc"), line.Desc);
        d.Optional(QStringLiteral("Quantity"), quantities.at(i));
        if (line.Rate)
            d.Text(QStringLiteral("Rate"), rates.at(i));
        if (line.Amount)
            d.Text(QStringLiteral("Amount"), amounts.at(i));
        d.End();
    }
    d.End();
    return d.Finish();
}
