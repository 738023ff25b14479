#include "qbSimulatedRecords.h"

#include "qbFormat.h"
#include "qbRequests.h"
#include "qbSimulatedCompany.h"

namespace {

TqbXmlElement Element(const QString& aName, const QString& aText = QString())
{
    TqbXmlElement e;
    e.Name = aName;
    e.Text = aText;
    return e;
}

void AddRef(TqbXmlElement& aParent, const QString& aName, const TqbRef& aRef)
{
    if (aRef.IsEmpty())
        return;
    TqbXmlElement ref = Element(aName);
    qbAddText(ref, QStringLiteral("ListID"), aRef.ListID);
    qbAddText(ref, QStringLiteral("FullName"), aRef.FullName);
    aParent.Children.append(ref);
}

void AddAddress(TqbXmlElement& aParent, const QString& aName, const TqbAddress& a)
{
    if (a.IsEmpty())
        return;
    TqbXmlElement e = Element(aName);
    qbAddText(e, QStringLiteral("Addr1"), a.Addr1);
    qbAddText(e, QStringLiteral("Addr2"), a.Addr2);
    qbAddText(e, QStringLiteral("Addr3"), a.Addr3);
    qbAddText(e, QStringLiteral("Addr4"), a.Addr4);
    qbAddText(e, QStringLiteral("Addr5"), a.Addr5);
    qbAddText(e, QStringLiteral("City"), a.City);
    qbAddText(e, QStringLiteral("State"), a.State);
    qbAddText(e, QStringLiteral("PostalCode"), a.PostalCode);
    qbAddText(e, QStringLiteral("Country"), a.Country);
    aParent.Children.append(e);
}

// ListID, TimeCreated, TimeModified, EditSequence: how every list record
// starts.
void AddListHeader(TqbXmlElement& e, const QString& aListID, const QDateTime& aCreated, const QDateTime& aModified,
                   const QString& aEditSequence)
{
    qbAddText(e, QStringLiteral("ListID"), aListID);
    qbAddText(e, QStringLiteral("TimeCreated"), qbDateTimeText(aCreated));
    qbAddText(e, QStringLiteral("TimeModified"), qbDateTimeText(aModified));
    qbAddText(e, QStringLiteral("EditSequence"), aEditSequence);
}

} // namespace

void qbAddText(TqbXmlElement& aParent, const QString& aName, const QString& aText)
{
    if (!aText.isEmpty())
        aParent.Children.append(Element(aName, aText));
}

TqbXmlElement qbCustomerRetElement(const TqbCustomer& c)
{
    TqbXmlElement e = Element(QStringLiteral("CustomerRet"));
    AddListHeader(e, c.ListID, c.TimeCreated, c.TimeModified, c.EditSequence);
    qbAddText(e, QStringLiteral("Name"), c.Name);
    qbAddText(e, QStringLiteral("FullName"), c.FullName);
    qbAddText(e, QStringLiteral("IsActive"), qbBoolText(c.IsActive));
    qbAddText(e, QStringLiteral("Sublevel"), QStringLiteral("0"));
    qbAddText(e, QStringLiteral("CompanyName"), c.CompanyName);
    qbAddText(e, QStringLiteral("FirstName"), c.FirstName);
    qbAddText(e, QStringLiteral("LastName"), c.LastName);
    AddAddress(e, QStringLiteral("BillAddress"), c.BillAddress);
    AddAddress(e, QStringLiteral("ShipAddress"), c.ShipAddress);
    qbAddText(e, QStringLiteral("Phone"), c.Phone);
    qbAddText(e, QStringLiteral("AltPhone"), c.AltPhone);
    qbAddText(e, QStringLiteral("Fax"), c.Fax);
    qbAddText(e, QStringLiteral("Email"), c.Email);
    qbAddText(e, QStringLiteral("Contact"), c.Contact);
    qbAddText(e, QStringLiteral("Balance"), QStringLiteral("0.00"));
    qbAddText(e, QStringLiteral("TotalBalance"), QStringLiteral("0.00"));
    return e;
}

TqbXmlElement qbItemRetElement(const TqbItem& i)
{
    TqbXmlElement e = Element(qbItemTypeElement(i.Type) + QStringLiteral("Ret"));
    AddListHeader(e, i.ListID, i.TimeCreated, i.TimeModified, i.EditSequence);
    qbAddText(e, QStringLiteral("Name"), i.Name);
    const bool hasFullName = i.Type != TqbItemType::SalesTax && i.Type != TqbItemType::SalesTaxGroup
                             && i.Type != TqbItemType::Group && i.Type != TqbItemType::Payment;
    if (hasFullName)
        qbAddText(e, QStringLiteral("FullName"), i.FullName);
    qbAddText(e, QStringLiteral("IsActive"), qbBoolText(i.IsActive));
    if (hasFullName)
        qbAddText(e, QStringLiteral("Sublevel"), QString::number(i.FullName.count(QLatin1Char(':'))));
    if (i.Type == TqbItemType::Service || i.Type == TqbItemType::NonInventory || i.Type == TqbItemType::OtherCharge) {
        TqbXmlElement sales = Element(QStringLiteral("SalesOrPurchase"));
        qbAddText(sales, QStringLiteral("Desc"), i.Description);
        if (!sales.Children.isEmpty())
            e.Children.append(sales);
    } else {
        qbAddText(e, QStringLiteral("ItemDesc"), i.Description);
    }
    return e;
}

TqbXmlElement qbTxnRetElement(const TqbSimulatedTxn& aTxn)
{
    const TqbTxnRet& r = aTxn.Ret;
    const TqbTransaction& t = aTxn.Content;
    const QString stem = qbTxnElement(r.Kind);
    TqbXmlElement e = Element(stem + QStringLiteral("Ret"));
    qbAddText(e, QStringLiteral("TxnID"), r.TxnID);
    qbAddText(e, QStringLiteral("TimeCreated"), qbDateTimeText(r.TimeCreated));
    qbAddText(e, QStringLiteral("TimeModified"), qbDateTimeText(r.TimeModified));
    qbAddText(e, QStringLiteral("EditSequence"), r.EditSequence);
    qbAddText(e, QStringLiteral("TxnNumber"), r.TxnNumber);
    AddRef(e, QStringLiteral("CustomerRef"), r.Customer);
    qbAddText(e, QStringLiteral("TxnDate"), qbDateText(r.TxnDate));
    qbAddText(e, QStringLiteral("RefNumber"), r.RefNumber);
    if (r.Kind != TqbTxnKind::SalesReceipt)
        qbAddText(e, QStringLiteral("PONumber"), t.PONumber);
    qbAddText(e, QStringLiteral("Subtotal"), qbAmountText(r.Subtotal));
    AddRef(e, QStringLiteral("ItemSalesTaxRef"), t.ItemSalesTax);
    qbAddText(e, QStringLiteral("Memo"), t.Memo);
    for (qsizetype i = 0; i < t.Lines.size(); ++i) {
        const TqbTxnLine& line = t.Lines.at(i);
        TqbXmlElement l = Element(stem + QStringLiteral("LineRet"));
        qbAddText(l, QStringLiteral("TxnLineID"), QStringLiteral("%1-%2").arg(r.TxnID).arg(i + 1));
        AddRef(l, QStringLiteral("ItemRef"), line.Item);
        qbAddText(l, QStringLiteral("Desc"), line.Desc);
        if (line.Quantity)
            qbAddText(l, QStringLiteral("Quantity"), qbQuantityText(*line.Quantity));
        if (line.Rate)
            qbAddText(l, QStringLiteral("Rate"), qbPriceText(*line.Rate));
        qbAddText(l, QStringLiteral("Amount"), qbAmountText(aTxn.LineAmounts.value(i)));
        e.Children.append(l);
    }
    return e;
}
