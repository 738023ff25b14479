#include "qbSession.h"

#include "qbConnection.h"
#include "qbError.h"

TqbSession::TqbSession(std::shared_ptr<IqbConnection> aConnection) : fConnection(std::move(aConnection)) {}

TqbSession::~TqbSession()
{
    try {
        Close();
    } catch (const std::exception&) {
        // Closing a line that already broke has nothing left to report.
    }
}

void TqbSession::Close()
{
    if (fOpenedHere && fConnection->IsOpen())
        fConnection->Close();
    fOpenedHere = false;
}

TqbResponse TqbSession::Send(const QByteArray& aRequest, const QString& aRequestName)
{
    if (!fConnection->IsOpen()) {
        fConnection->Open(QString::fromLatin1(qbApplicationName));
        fOpenedHere = true;
    }
    return TqbResponse::Parse(fConnection->ProcessRequest(aRequest), aRequestName);
}

TqbCompany TqbSession::TestConnection()
{
    return qbParseCompany(Send(qbCompanyQueryRq(), QStringLiteral("CompanyQuery")));
}

QList<TqbCustomer> TqbSession::QueryCustomers(const TqbListQuery& aQuery)
{
    return qbParseCustomers(Send(qbCustomerQueryRq(aQuery), QStringLiteral("CustomerQuery")));
}

QList<TqbItem> TqbSession::QueryItems(const TqbListQuery& aQuery)
{
    return qbParseItems(Send(qbItemQueryRq(aQuery), QStringLiteral("ItemQuery")));
}

QList<TqbItem> TqbSession::QuerySalesTaxItems(const TqbListQuery& aQuery)
{
    return qbParseItems(Send(qbItemSalesTaxQueryRq(aQuery), QStringLiteral("ItemSalesTaxQuery")));
}

namespace {

template <typename T>
T OneRecord(const QList<T>& aRecords, const QString& aRequest)
{
    if (aRecords.size() != 1)
        throw EqbError(QStringLiteral("QuickBooks answered the %1 request without the record it stored.").arg(aRequest));
    return aRecords.first();
}

} // namespace

TqbCustomer TqbSession::AddCustomer(const TqbCustomer& aCustomer)
{
    const QString name = QStringLiteral("CustomerAdd");
    return OneRecord(qbParseCustomers(Send(qbCustomerAddRq(aCustomer), name)), name);
}

TqbCustomer TqbSession::ModCustomer(const TqbCustomer& aCustomer)
{
    const QString name = QStringLiteral("CustomerMod");
    return OneRecord(qbParseCustomers(Send(qbCustomerModRq(aCustomer), name)), name);
}

TqbItem TqbSession::AddSalesTaxItem(const QString& aName, const QString& aDescription)
{
    const QString name = QStringLiteral("ItemSalesTaxAdd");
    return OneRecord(qbParseItems(Send(qbItemSalesTaxAddRq(aName, aDescription), name)), name);
}

TqbTxnRet TqbSession::AddTransaction(TqbTxnKind aKind, const TqbTransaction& aTransaction)
{
    return qbParseTxn(Send(qbTxnAddRq(aKind, aTransaction), qbTxnElement(aKind) + QStringLiteral("Add")), aKind);
}
