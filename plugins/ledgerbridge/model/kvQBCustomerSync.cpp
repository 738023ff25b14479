#include "kvQBCustomerSync.h"

#include "kvAssert.h"
#include "kvError.h"
#include "qbConnection.h"
#include "qbFormat.h"
#include "qbObjectSearch.h"
#include "qbRequests.h"
#include "qbSession.h"

#include <QCoreApplication>

namespace {

QString SyncTr(const char* aText) { return QCoreApplication::translate("TkvQBCustomerSynchronizer", aText); }

} // namespace

QStringList kvQBConflictModeTexts()
{
    return {SyncTr("Check the timestamp and synchronize the contacts using the newest data"),
            SyncTr("Skip the contact entirely"), SyncTr("Update the contact in Quillary with the info from QuickBooks"),
            SyncTr("Update the contact in QuickBooks with the info from Quillary")};
}

void kvSplitContactName(const QString& aText, QString& aFirst, QString& aLast)
{
    const qsizetype blank = aText.lastIndexOf(QLatin1Char(' '));
    aFirst = blank < 0 ? QString() : aText.left(blank);
    aLast = aText.mid(blank + 1);
}

QDateTime kvQBTimestampToDateTime(const QString& aText)
{
    // The accounting program's own form, with its offset: the moment is
    // read whole, never through the user's regional settings.
    return qbParseDateTime(aText.trimmed(), QStringLiteral("TimeModified"));
}

TkvQBCustomerSynchronizer::TkvQBCustomerSynchronizer(IQLListManager* aListManager,
                                                     std::shared_ptr<IqbConnection> aConnection)
    : fListManager(aListManager), fConnection(std::move(aConnection))
{
}

TkvQBCustomerSynchronizer::~TkvQBCustomerSynchronizer() = default;

void TkvQBCustomerSynchronizer::RetrieveQuickBooksCustomers()
{
    TqbObjectSearch search(fConnection);
    search.SetQueryType(TqbQueryType::Customers);
    search.SetActiveOnly(true);
    search.Search();
    fCustomers = search.Customers();
    fRows.clear();
    fRows.reserve(fCustomers.size());
    for (int i = 0; i < fCustomers.size(); ++i) {
        const TqbCustomer& customer = fCustomers.at(i);
        fRows.append({i, false, customer.Name, customer.Contact, customer.Phone});
    }
}

QStringList TkvQBCustomerSynchronizer::SynchronizeContacts(const std::function<void(const QString&)>& aStatus)
{
    QList<const TkvQBContactRow*> ticked;
    for (const TkvQBContactRow& row : std::as_const(fRows))
        if (row.ImportMe)
            ticked.append(&row);
    // The customers are stored a few hundred to a transaction, with the
    // lists refreshed once per batch. A batch the database refuses to
    // write (a store in it failed after writing rows) is rolled back and
    // its customers synchronised again one by one, so that every customer
    // but the failing one is kept and only its line says it failed.
    QList<std::optional<QString>> lines(ticked.size());
    for (qsizetype first = 0; first < ticked.size(); first += cBatchSize) {
        const qsizetype end = std::min(ticked.size(), first + cBatchSize);
        bool written = false;
        try {
            const TkvIntfPtr<IQLStoreBatch> batch = fListManager->BeginStoreBatch();
            for (qsizetype i = first; i < end; ++i)
                lines[i] = SynchronizeOne(*ticked.at(i), aStatus);
            if (batch)
                batch->Commit();
            written = true;
        } catch (const EkvError&) {
        }
        if (!written)
            for (qsizetype i = first; i < end; ++i)
                lines[i] = SynchronizeOne(*ticked.at(i), aStatus);
    }
    QStringList results;
    for (const std::optional<QString>& line : std::as_const(lines))
        if (line)
            results.append(*line);
    return results;
}

std::optional<QString> TkvQBCustomerSynchronizer::SynchronizeOne(const TkvQBContactRow& aRow,
                                                                const std::function<void(const QString&)>& aStatus)
{
    QString line = SyncTr("Importing ");
    QString direction;
    bool skipped = false;
    try {
        SynchronizeRow(aRow, line, direction, skipped, aStatus);
    } catch (const EkvError&) {
        return line + direction + SyncTr(" - FAILED");
    }
    if (skipped)
        return std::nullopt;
    return line + direction + SyncTr(" - Succeeded");
}

void TkvQBCustomerSynchronizer::SynchronizeRow(const TkvQBContactRow& aRow, QString& aLine, QString& aDirection,
                                               bool& aSkipped, const std::function<void(const QString&)>& aStatus)
{
    kvAssert(aRow.ResultIDX >= 0 && aRow.ResultIDX < fCustomers.size(),
             QStringLiteral("A contact row without its QuickBooks customer"));
    TqbCustomer& qb = fCustomers[aRow.ResultIDX];

    TkvIntfPtr<IkvListMember> member = fListManager->RetrieveItemByAcctLinkID(kvQBCustomersList, qb.ListID);
    if (!member && fCheckNames)
        member = fListManager->RetrieveItemByName(kvQBCustomersList, qb.Name);
    const bool found = bool(member);
    if (found)
        aLine = SyncTr("Updating ");
    else
        member = fListManager->CreateNewListMember(kvQBCustomersList);
    const auto customer = kvQuery<IkvCustomer>(member);
    kvAssert(bool(customer), QStringLiteral("The list \"Customers\" holds a member that is no customer"));
    aLine += aRow.CompanyName;
    if (aStatus)
        aStatus(aLine);

    aDirection = SyncTr(" (QuickBooks to Quillary)");
    bool toQuickBooks = false;
    if (found) {
        switch (fMode) {
        case TkvQBConflictMode::NewestWins:
            toQuickBooks = customer->GetModifiedDateTime() > qb.ModifiedTime();
            break;
        case TkvQBConflictMode::Skip:
            aSkipped = true;
            return;
        case TkvQBConflictMode::QuickBooksWins:
            break;
        case TkvQBConflictMode::QuillaryWins:
            toQuickBooks = true;
            break;
        }
    }
    if (!toQuickBooks) {
        ImportQuickBooksCustomer(customer.Get(), qb);
        return;
    }
    aDirection = SyncTr(" (Quillary to QuickBooks)");
    // Linked from now on, also when it was found by its name.
    customer->SetAcctLinkID(qb.ListID);
    customer->StoreMe();
    UpdateQuickBooksCustomer(customer.Get(), qb);
}

void TkvQBCustomerSynchronizer::ImportQuickBooksCustomer(IkvCustomer* aCustomer, const TqbCustomer& aQB)
{
    aCustomer->SetUniqueListName(aQB.Name);
    aCustomer->SetAcctLinkID(aQB.ListID);
    aCustomer->SetCompanyName(aQB.CompanyName);
    aCustomer->SetContactName(aQB.Contact);
    QString first, last;
    kvSplitContactName(aCustomer->GetContactName(), first, last);
    aCustomer->SetFirstName(first);
    aCustomer->SetLastName(last);
    aCustomer->SetPhone1(aQB.Phone);
    aCustomer->SetPhone2(aQB.AltPhone);
    aCustomer->SetFax(aQB.Fax);
    aCustomer->SetEmail(aQB.Email);
    // The billing block carries the company and the contact in its first
    // two lines: the street is in lines 3 and 4.
    aCustomer->SetBAddress1(aQB.BillAddress.Addr3);
    aCustomer->SetBAddress2(aQB.BillAddress.Addr4);
    aCustomer->SetBCity(aQB.BillAddress.City);
    aCustomer->SetBCountry(aQB.BillAddress.Country);
    aCustomer->SetBState(aQB.BillAddress.State);
    aCustomer->SetBZip(aQB.BillAddress.PostalCode);
    aCustomer->SetSAddress1(aQB.ShipAddress.Addr1);
    aCustomer->SetSAddress2(aQB.ShipAddress.Addr2);
    aCustomer->SetSCity(aQB.ShipAddress.City);
    aCustomer->SetSCountry(aQB.ShipAddress.Country);
    aCustomer->SetSState(aQB.ShipAddress.State);
    aCustomer->SetSZip(aQB.ShipAddress.PostalCode);
    aCustomer->StoreMe();
}

void TkvQBCustomerSynchronizer::UpdateQuickBooksCustomer(IkvCustomer* aCustomer, TqbCustomer& aQB)
{
    TqbCustomer changed = aQB;
    changed.Name = aCustomer->GetUniqueListName();
    changed.CompanyName = aCustomer->GetCompanyName();
    changed.Contact = aCustomer->GetContactName();
    changed.Phone = aCustomer->GetPhone1();
    changed.AltPhone = aCustomer->GetPhone2();
    changed.Fax = aCustomer->GetFax();
    changed.Email = aCustomer->GetEmail();
    changed.BillAddress = {aCustomer->GetCompanyName(), aCustomer->GetContactName(), aCustomer->GetBAddress1(),
                           aCustomer->GetBAddress2(), QString(), aCustomer->GetBCity(), aCustomer->GetBState(),
                           aCustomer->GetBZip(), aCustomer->GetBCountry()};
    // Lines 3 and 4 of the shipping block are not the program's: left empty.
    changed.ShipAddress = {aCustomer->GetSAddress1(), aCustomer->GetSAddress2(), QString(), QString(), QString(),
                           aCustomer->GetSCity(), aCustomer->GetSState(), aCustomer->GetSZip(),
                           aCustomer->GetSCountry()};
    // Texts longer than their fields are cut to what the accounting program
    // holds; the name identifies the customer and is never cut, so an
    // over-long one fails this customer.
    TqbSession session(fConnection);
    const TqbCustomer stored = session.ModCustomer(qbCustomerCutToLimits(changed));
    // A second pass sends the edit sequence the program handed back.
    aQB = stored;
}

QStringList TkvQBCustomerSynchronizer::ResultText(const QStringList& aResults)
{
    QStringList text{SyncTr("Synchronization Results"), QString(55, QLatin1Char('='))};
    text += aResults;
    return text;
}
