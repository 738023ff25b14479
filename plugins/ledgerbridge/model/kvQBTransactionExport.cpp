#include "kvQBTransactionExport.h"

#include "MemTable.h"
#include "kvAssert.h"
#include "kvError.h"
#include "kvLedgerbridgeMaps.h"
#include "kvLedgerbridgeModel.h"
#include "kvUtils.h"
#include "qbObjectSearch.h"
#include "qbRequests.h"
#include "qbSession.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString ExportTr(const char* aText) { return QCoreApplication::translate("TkvQBTransactionExporter", aText); }

const QString cTaxList = QStringLiteral("SalesTaxes");
const QString cDiscountList = QStringLiteral("Discounts");

QString Now() { return kvFormatDateTime(QDateTime::currentDateTime()); }

const QString* ValueOf(const QList<QPair<QString, QString>>& aList, const QString& aKey,
                       Qt::CaseSensitivity aCase = Qt::CaseSensitive)
{
    for (const auto& entry : aList)
        if (entry.first.compare(aKey, aCase) == 0)
            return &entry.second;
    return nullptr;
}

} // namespace

QStringList kvQBExportActionTexts()
{
    return {ExportTr("Do Nothing"), ExportTr("Export As Estimate"), ExportTr("Export As Invoice"), ExportTr("Export As Sales Receipt")};
}

QString kvQBExportActionText(TkvQBExportAction aAction) { return kvQBExportActionTexts().at(int(aAction)); }

TkvQBExportAction kvQBExportActionFromText(const QString& aText)
{
    const int index = int(kvQBExportActionTexts().indexOf(aText));
    return index < 0 ? TkvQBExportAction::DoNothing : TkvQBExportAction(index);
}

bool TkvQBExportRow::Shows(bool aIncludeExported, TkvQBDocumentChoice aChoice) const
{
    if (!aIncludeExported && !AcctLinkID.isEmpty())
        return false;
    switch (aChoice) {
    case TkvQBDocumentChoice::EstimatesOnly:
        return Class.compare(kvQBEstimateClass, Qt::CaseInsensitive) == 0;
    case TkvQBDocumentChoice::JobsOnly:
        return IsJob();
    case TkvQBDocumentChoice::EstimatesAndJobs:
        break;
    }
    return true;
}

QList<TkvQBExportRow> kvQBRowsFromTable(const MemTable& aTable)
{
    const auto column = [&aTable](const char* aName) { return aTable.ColumnIndex(QLatin1String(aName)); };
    const int id = column("Id"), link = column("AcctLinkID"), number = column("Number"), cls = column("Class"),
              date = column("Date"), status = column("Status"), customer = column("Customer"),
              description = column("Description");
    const auto text = [&aTable](int aRow, int aColumn) {
        return aColumn < 0 ? QString() : aTable.Value(aRow, aColumn).toString();
    };
    QList<TkvQBExportRow> rows;
    rows.reserve(aTable.RowCount());
    for (int r = 0; r < aTable.RowCount(); ++r) {
        TkvQBExportRow row;
        row.ID = text(r, id);
        row.AcctLinkID = text(r, link);
        row.Number = text(r, number);
        row.Class = text(r, cls);
        row.Date = date < 0 ? QDateTime() : aTable.Value(r, date).toDateTime();
        row.Status = text(r, status);
        row.Customer = text(r, customer);
        row.Description = text(r, description);
        rows.append(row);
    }
    return rows;
}

QList<TkvQBExportRow> kvQBLoadTransactions(IQLHostServices* aHost)
{
    MemTable table;
    aHost->GetFinDocsAsMemTableForAcctLink(&table);
    return kvQBRowsFromTable(table);
}

TkvQBTransactionExporter::TkvQBTransactionExporter(IQLHostServices* aHost, TkvQBMapManager* aMaps,
                                                   TkvpboQBSettings* aSettings,
                                                   std::shared_ptr<IqbConnection> aConnection)
    : fHost(aHost), fMaps(aMaps), fSettings(aSettings), fConnection(std::move(aConnection))
{
}

TkvQBTransactionExporter::~TkvQBTransactionExporter() = default;

bool TkvQBTransactionExporter::IsConfigured() const
{
    const TkvpboQBItemMap* map = fMaps ? fMaps->DefaultMap() : nullptr;
    return map && !map->AcctLinkID().isEmpty();
}

void TkvQBTransactionExporter::AddLog(const QString& aText, bool aRule)
{
    fLog.append(aText);
    if (fSink)
        fSink(aText);
    if (aRule) {
        fLog.append(QString(64, QLatin1Char('-')));
        if (fSink)
            fSink(fLog.last());
    }
}

void TkvQBTransactionExporter::RetrieveQuickBooksCustomers()
{
    TqbObjectSearch search(fConnection);
    search.SetQueryType(TqbQueryType::Customers);
    search.SetActiveOnly(true);
    search.Search();
    fQBCustList.clear();
    fQBCustListNamesAsValues.clear();
    for (const TqbCustomer& customer : search.Customers()) {
        fQBCustList.append({customer.Name, customer.ListID});
        fQBCustListNamesAsValues.append({customer.ListID, customer.Name});
    }
    std::stable_sort(fQBCustList.begin(), fQBCustList.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
}

QStringList TkvQBTransactionExporter::QuickBooksCustomerNames() const
{
    QStringList names;
    for (const auto& entry : fQBCustList)
        names.append(entry.first);
    return names;
}

TkvIntfPtr<IkvFinDoc> TkvQBTransactionExporter::FetchDocument(const TkvQBExportRow& aRow) const
{
    TkvIntfPtr<IkvFinDoc> doc;
    if (aRow.IsJob())
        doc = kvQuery<IkvFinDoc>(fHost->RetrieveJobById(aRow.ID));
    else
        doc = kvQuery<IkvFinDoc>(fHost->RetrieveEstimateById(aRow.ID));
    kvAssert(bool(doc), QStringLiteral("The document %1 could not be fetched").arg(aRow.Number));
    return doc;
}

void TkvQBTransactionExporter::PrepareCustomerMappings(const QList<TkvQBExportRow>& aRows)
{
    for (const TkvQBExportRow& row : aRows) {
        if (row.Action == TkvQBExportAction::DoNothing)
            continue;
        const auto customer = FetchDocument(row)->_GetCustomer();
        if (!customer)
            continue; // the export reports it
        const QString name = customer->GetUniqueListName();
        if (ValueOf(fAssociations, name))
            continue; // the user's choice of an earlier pass stays
        QString choice = kvQBCreateAsNew;
        const QString link = customer->GetAcctLinkID();
        if (const QString* qbName = link.isEmpty() ? nullptr : ValueOf(fQBCustListNamesAsValues, link))
            choice = *qbName;
        else
            for (const auto& entry : std::as_const(fQBCustList))
                if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                    choice = entry.first;
                    break;
                }
        fAssociations.append({name, choice});
    }
}

void TkvQBTransactionExporter::SetAssociation(const QString& aCustomer, const QString& aQuickBooksName)
{
    for (auto& entry : fAssociations)
        if (entry.first == aCustomer)
            entry.second = aQuickBooksName;
}

QString TkvQBTransactionExporter::SystemListName(const QString& aListID) const
{
    return fMaps->ListNameForListID(aListID);
}

QString TkvQBTransactionExporter::QBItemIDForLineItem(IkvLineItem* aLine) const
{
    return fMaps->ItemMaps()->ItemIDForLine(aLine->GetPluginDataObject(), aLine->GetPluginName(),
                                            fMaps->SystemListNames());
}

QString TkvQBTransactionExporter::QBItemIDForSalesTax(const QString& aTaxID) const
{
    const TkvpboQBItemMap* map = fMaps->ItemMaps()->FindItemMap(SystemListName(cTaxList), aTaxID);
    return map ? map->AcctLinkID() : QString();
}

QString TkvQBTransactionExporter::QBItemIDForDiscount(IkvDiscount* aDiscount) const
{
    const TkvpboQBItemMap* map = fMaps->ItemMaps()->FindItemMap(SystemListName(cDiscountList), aDiscount->GetID());
    return map ? map->AcctLinkID() : QString();
}

void TkvQBTransactionExporter::EnsureTaxPlaceholder()
{
    TqbObjectSearch search(fConnection);
    search.SetQueryType(TqbQueryType::Items);
    search.SetItemType(TqbItemType::SalesTax);
    search.SetNameContains(kvQBTaxCalculated);
    search.Search();
    if (search.ResultCount() > 0)
        return;
    TqbSession session(fConnection);
    session.AddSalesTaxItem(kvQBTaxCalculated, QString());
    AddLog(ExportTr("Added Quillary Placeholder Sales Tax \"Tax Calculated\" to sales tax list in QuickBooks. "
              "Do not delete this entry in QuickBooks."));
}

QString TkvQBTransactionExporter::FindQuickBooksCustomerName(const QString& aName) const
{
    if (fFreshlyAddedCustomers.contains(aName))
        return aName;
    const QString* qbName = ValueOf(fAssociations, aName);
    kvAssert(qbName && !qbName->isEmpty(), QStringLiteral("The customer %1 has no association").arg(aName));
    return *qbName;
}

QString TkvQBTransactionExporter::AddQuickBooksCustomer(IkvCustomer* aCustomer)
{
    TqbCustomer qb;
    qb.Name = aCustomer->GetUniqueListName();
    qb.CompanyName = aCustomer->GetCompanyName();
    qb.BillAddress = {aCustomer->GetUniqueListName(), aCustomer->GetContactName(), aCustomer->GetBAddress1(),
                      aCustomer->GetBAddress2(), QString(), aCustomer->GetBCity(), aCustomer->GetBState(),
                      aCustomer->GetBZip(), aCustomer->GetBCountry()};
    qb.ShipAddress = {aCustomer->GetUniqueListName(), aCustomer->GetContactName(), aCustomer->GetSAddress1(),
                      aCustomer->GetSAddress2(), QString(), aCustomer->GetSCity(), aCustomer->GetSState(),
                      aCustomer->GetSZip(), aCustomer->GetSCountry()};
    qb.Phone = aCustomer->GetPhone1();
    qb.AltPhone = aCustomer->GetPhone2();
    qb.Fax = aCustomer->GetFax();
    qb.Contact = aCustomer->GetContactName();
    qb.Email = aCustomer->GetEmail();
    // Every text is cut to what its field holds, but the name: it is what
    // identifies the customer, and one too long is refused.
    TqbSession session(fConnection);
    const TqbCustomer added = session.AddCustomer(qbCustomerCutToLimits(qb));
    fFreshlyAddedCustomers.append(added.Name);
    return added.ListID;
}

void TkvQBTransactionExporter::ExportCustomer(IkvCustomer* aCustomer)
{
    const QString name = aCustomer->GetUniqueListName();
    const QString qbName = FindQuickBooksCustomerName(name);
    if (fFreshlyAddedCustomers.contains(name))
        return; // keeps the AcctLinkID it got when it was added
    if (qbName == kvQBCreateAsNew) {
        try {
            aCustomer->SetAcctLinkID(AddQuickBooksCustomer(aCustomer));
            aCustomer->StoreMe();
            AddLog(ExportTr("Added customer %1 to QuickBooks").arg(name));
        } catch (const EkvError& e) {
            AddLog(ExportTr("Failed to add customer %1 to QuickBooks: %2").arg(name, e.Message()));
        }
        return;
    }
    const QString* listID = ValueOf(fQBCustList, qbName);
    const QString link = listID ? *listID : QString();
    if (aCustomer->GetAcctLinkID() != link) {
        aCustomer->SetAcctLinkID(link);
        aCustomer->StoreMe();
    }
}

QString TkvQBTransactionExporter::ExportDocument(TqbTxnKind aKind, IkvFinDoc* aDoc)
{
    const QString number = aDoc->GetNumber();
    const auto customer = aDoc->_GetCustomer();
    if (!customer || customer->GetAcctLinkID().isEmpty())
        throw EkvError(ExportTr("its customer is not in QuickBooks"));

    TqbTransaction txn;
    if (fSettings && fSettings->UseOwnNumbering()) {
        const QString prefix = fSettings->NumberingPrefix();
        txn.RefNumber = prefix.isEmpty() ? number : prefix + QLatin1Char('-') + number;
    }
    if (aKind != TqbTxnKind::SalesReceipt)
        txn.PONumber = aDoc->GetCustomerPO();
    if (!fUseTodaysDate)
        txn.TxnDate = aDoc->GetDate().date();
    txn.Customer.ListID = customer->GetAcctLinkID();
    txn.Memo = aDoc->GetDescription();

    // Only the top level goes: a group is one line with its own figures.
    const auto root = aDoc->_GetLineItem();
    for (qint32 i = 0; i < root->GetLineItemCount(); ++i) {
        const auto line = root->_GetLineItems(i);
        TqbTxnLine out;
        out.Item.ListID = QBItemIDForLineItem(line.Get());
        out.Rate = Currency::FromDouble(kvRoundTo4(line->GetEach()));
        out.Quantity = double(kvRoundTo2(line->GetQuantity()));
        out.Desc = line->GetDescription();
        txn.Lines.append(out);
    }

    QStringList taxes;
    aDoc->FetchSalesTaxDetails(taxes, false);
    const auto split = [](const QString& aEntry) {
        const qsizetype at = aEntry.lastIndexOf(QLatin1Char('='));
        return qMakePair(aEntry.left(at), aEntry.mid(at + 1));
    };
    if (taxes.size() == 1) {
        // The accounting program computes the tax with its own rate.
        txn.ItemSalesTax.ListID = QBItemIDForSalesTax(split(taxes.first()).first);
    } else if (taxes.size() > 1) {
        for (const QString& entry : std::as_const(taxes)) {
            const auto [taxID, amount] = split(entry);
            TqbTxnLine out;
            out.Item.ListID = QBItemIDForSalesTax(taxID);
            out.Rate = Currency::Parse(amount);
            txn.Lines.append(out);
        }
        // The placeholder, so that the accounting program adds no tax of
        // its own.
        txn.ItemSalesTax.FullName = kvQBTaxCalculated;
    }

    QString missedDiscount;
    if (const auto discount = aDoc->_GetDiscount()) {
        const QString item = QBItemIDForDiscount(discount.Get());
        if (item.isEmpty()) {
            missedDiscount = discount->GetUniqueListName();
        } else {
            TqbTxnLine out;
            out.Item.ListID = item;
            out.Desc = discount->GetUniqueListName();
            out.Rate = Currency::FromDouble(kvRoundTo2(aDoc->GetDiscountAmt().ToLongDouble()));
            txn.Lines.append(out);
        }
    }

    TqbSession session(fConnection);
    const TqbTxnRet added = session.AddTransaction(aKind, txn);
    switch (aKind) {
    case TqbTxnKind::Invoice:
        AddLog(ExportTr("Added invoice # %1 (# %2 in QB) to QuickBooks").arg(number, added.RefNumber));
        break;
    case TqbTxnKind::Estimate:
        AddLog(ExportTr("Added estimate # %1 to QuickBooks").arg(number));
        break;
    case TqbTxnKind::SalesReceipt:
        AddLog(ExportTr("Added sales receipt # %1 to QuickBooks").arg(number));
        break;
    }
    if (aKind != TqbTxnKind::Invoice)
        if (const auto job = kvQuery<IkvJob>(aDoc))
            if (const auto deposit = job->_GetDeposit(); deposit && deposit->GetTotal().ToDouble() > 0.0001)
                AddLog(ExportTr("Warning: Deposit NOT applied because QuickBooks Estimates cannot receive payments."));
    if (!missedDiscount.isEmpty())
        AddLog(ExportTr("Warning! No match for Discount \"%1\" in QuickBooks, so discount line NOT added - check "
                  "transaction for accuracy")
                   .arg(missedDiscount));
    return added.TxnID;
}

void TkvQBTransactionExporter::ExportTransactions(const QList<TkvQBExportRow>& aRows)
{
    AddLog(ExportTr("Beginning Export: ") + Now(), true);
    EnsureTaxPlaceholder();
    for (const TkvQBExportRow& row : aRows) {
        if (row.Action == TkvQBExportAction::DoNothing)
            continue;
        const auto doc = FetchDocument(row);
        const auto root = doc->_GetLineItem();
        if (!root || root->GetLineItemCount() == 0) {
            AddLog(ExportTr("Cannot add transaction # %1 to QuickBooks: no line items").arg(row.Number));
            continue;
        }
        if (const auto customer = doc->_GetCustomer())
            ExportCustomer(customer.Get());
        TqbTxnKind kind = TqbTxnKind::Invoice;
        const char* failure = "Failed to add invoice %1 to QuickBooks: %2";
        if (row.Action == TkvQBExportAction::Estimate) {
            kind = TqbTxnKind::Estimate;
            failure = "Failed to add estimate %1 to QuickBooks: %2";
        } else if (row.Action == TkvQBExportAction::SalesReceipt) {
            kind = TqbTxnKind::SalesReceipt;
            failure = "Failed to add sales receipt %1 to QuickBooks: %2";
        }
        QString txnID;
        try {
            txnID = ExportDocument(kind, doc.Get());
        } catch (const EkvError& e) {
            // Nothing went out: the document keeps its AcctLinkID.
            AddLog(ExportTr(failure).arg(doc->GetNumber(), e.Message()));
            continue;
        }
        doc->SetAcctLinkID(txnID);
        doc->StoreMe();
    }
    AddLog(ExportTr("Finished export: ") + Now(), true);
    AddLog(ExportTr("NOTE: It is STRONGLY recommended that you review the transactions in QuickBooks for accuracy.  "
              "There are very specific differences in how Quillary and QuickBooks handle deposits, multiple "
              "sales taxes, and discounts that you need to consider.  Please PRESS ") +
           ExportTr("F1 to see the help files on this topic now if you wish to learn more."));
}
