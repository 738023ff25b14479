#include "kvQBSession.h"

#include "kvError.h"
#include "kvRegistry.h"
#include "qbObjectSearch.h"
#include "qbSimulatedCompany.h"

#include <QCoreApplication>

namespace {

// Where this machine's link is told which company file it works with.
const QString cSection = QStringLiteral("QuickBooks");
const QString cCompanyIdent = QStringLiteral("Company");
const QString cSimulated = QStringLiteral("Simulated");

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

std::shared_ptr<TqbSimulatedCompany> kvQBSimulatedCompany()
{
    // One company for the life of the library: what one wizard added is
    // there for the next.
    static const std::shared_ptr<TqbSimulatedCompany> company = [] {
        auto made = std::make_shared<TqbSimulatedCompany>();
        made->AddSampleRecords();
        return made;
    }();
    return company;
}

std::unique_ptr<TkvQBSession> TkvQBSession::Open()
{
    const QString company = RegGate ? RegGate->RegLM()->ReadString(cSection, cCompanyIdent, QString()) : QString();
    if (company.compare(cSimulated, Qt::CaseInsensitive) == 0)
        return std::make_unique<TkvQBConnectionSession>(kvQBSimulatedCompany());
    // The accounting program runs only on its own platform: without the
    // simulated company there is no company file to reach here.
    throw EkvError(QCoreApplication::translate(
        "TkvQBSession", "Could not connect to QuickBooks: no QuickBooks company file is open on this machine."));
}
