#include "kvQBSession.h"

#include "kvError.h"
#include "kvRegistry.h"
#include "qbObjectSearch.h"
#include "qbConnectionFactory.h"

#include <QCoreApplication>

namespace {

// Where this machine's link is told which company file it works with: a
// section of machine.ini's own, written by hand as the README shows.
const QString cSection = QStringLiteral("QuickBooks");
const QString cCompanyIdent = QStringLiteral("Company");

// The sessions over one connection to the accounting program.
class TkvQBConnectionSession final : public TkvQBSession
{
public:
    explicit TkvQBConnectionSession(std::shared_ptr<IqbConnection> aConnection)
        : fConnection(std::move(aConnection))
    {
    }

    void TestConnection() override
    {
        TqbObjectSearch search(fConnection);
        search.SetQueryType(TqbQueryType::ConnectionTest);
        search.Search();
    }

    QList<TkvQBItemChoice> ActiveItems() override
    {
        TqbObjectSearch search(fConnection);
        search.SetQueryType(TqbQueryType::Items);
        search.SetActiveOnly(true);
        search.Search();
        QList<TkvQBItemChoice> items;
        for (const TqbItem& item : search.Items())
            items.append({item.ListID, item.Name});
        return items;
    }

    std::shared_ptr<IqbConnection> Connection() const override { return fConnection; }

private:
    std::shared_ptr<IqbConnection> fConnection;
};

} // namespace

std::unique_ptr<TkvQBSession> TkvQBSession::Open()
{
    const QString company = RegGate ? RegGate->RegLMPlain()->ReadString(cSection, cCompanyIdent, QString()) : QString();
    if (!company.trimmed().isEmpty())
        return std::make_unique<TkvQBConnectionSession>(qbConnectionFactory().Connection(company));
    // The accounting program runs only on its own platform: without a
    // simulated company there is no company file to reach here.
    throw EkvError(QCoreApplication::translate(
        "TkvQBSession", "Could not connect to QuickBooks: no QuickBooks company file is open on this machine."));
}
