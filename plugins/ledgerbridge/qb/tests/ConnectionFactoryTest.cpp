// The connection the program's link uses: the simulated company kept in
// the data folder (read back by the next start, never overwritten when
// damaged), or whatever a test puts in its place.

#include "QuillaryTest.h"
#include "qbConnectionFactory.h"
#include "qbError.h"
#include "qbObjectSearch.h"
#include "qbSession.h"
#include "qbSimulatedCompany.h"
#include "qbSimulatedCompanyFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray ReadFile(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The factory is one for the whole program: each test leaves it as found.
struct TFactoryScope
{
    ~TFactoryScope()
    {
        qbConnectionFactory().SetMaker({});
        qbConnectionFactory().SetDataFolder(QString());
    }
};

} // namespace

TEST(ConnectionFactory, TheSimulatedCompanyLivesInTheDataFolderAcrossStarts)
{
    TFactoryScope scope;
    const QString folder = QuillaryTest::NewTempFolder(QStringLiteral("qb-data"));
    qbConnectionFactory().SetDataFolder(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("ledgerbridge-simulated-company.xml"));
    EXPECT_EQ(qbConnectionFactory().SimulatedCompanyPath(), path);

    QString added;
    {
        TqbSession session(qbConnectionFactory().Connection());
        EXPECT_EQ(session.QueryCustomers(TqbListQuery()).size(), 2) << "a new file starts with the sample records";
        TqbCustomer c;
        c.Name = QStringLiteral("Harbour Lights");
        added = session.AddCustomer(c).ListID;
        TqbTransaction t;
        t.Customer.ListID = added;
        t.Lines = {{{QString(), QStringLiteral("Signs")}, QStringLiteral("Sign"), 2.0, Currency::FromUnits(75), {}}};
        session.AddTransaction(TqbTxnKind::Estimate, t);
    }
    EXPECT_TRUE(QFile::exists(path));

    // The next start of the program reads what the last one wrote.
    TqbSimulatedCompanyFile nextStart(path);
    TqbSession session(std::shared_ptr<IqbConnection>(&nextStart, [](IqbConnection*) {}));
    TqbListQuery byId;
    byId.ListIDs = {added};
    EXPECT_EQ(session.QueryCustomers(byId).value(0).Name, QStringLiteral("Harbour Lights"));
    ASSERT_EQ(nextStart.Company().Transactions().size(), 1);
    const TqbSimulatedTxn& estimate = nextStart.Company().Transactions().first();
    EXPECT_EQ(estimate.Ret.Kind, TqbTxnKind::Estimate);
    EXPECT_EQ(estimate.Content.Customer.ListID, added);
    EXPECT_EQ(estimate.LineAmounts.value(0), Currency::FromUnits(150));
    EXPECT_EQ(nextStart.Company().Items().size(), 7);

    // Numbering goes on where it stopped: no list ID is handed out twice.
    TqbCustomer other;
    other.Name = QStringLiteral("Quay Cafe");
    const QString next = session.AddCustomer(other).ListID;
    EXPECT_NE(next.left(8), added.left(8));
    EXPECT_GT(next.left(8).toUInt(nullptr, 16), added.left(8).toUInt(nullptr, 16));
}

TEST(ConnectionFactory, ADamagedCompanyFileIsReportedAndLeftAlone)
{
    const QString path = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("company.xml"));
    for (const QByteArray& damaged : {QByteArray("<SimulatedCompany name=\"x\"><CustomerRet>"),
                                      QByteArray("<Other/>"),
                                      QByteArray("<SimulatedCompany name=\"x\" nextList=\"1\" nextTxn=\"1\" "
                                                 "nextTxnNumber=\"1\" nextRefNumbers=\"1 1 1\"><InvoiceRet>"
                                                 "<TxnDate>03/05/2026</TxnDate></InvoiceRet></SimulatedCompany>")}) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        TqbSimulatedCompanyFile file(path);
        try {
            file.Open(QStringLiteral("Quillary Software"));
            ADD_FAILURE() << damaged.constData() << ": opened";
        } catch (const EqbError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The simulated QuickBooks company %1 is damaged and "
                                                              "was left as it is.")
                                                   .arg(QDir::toNativeSeparators(path))))
                << e.what();
        }
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(ReadFile(path), damaged);
    }
}

TEST(ConnectionFactory, TestsPutAnInMemoryCompanyInPlace)
{
    TFactoryScope scope;
    EXPECT_THROW(qbConnectionFactory().Connection(), EqbError) << "no data folder yet";

    auto company = std::make_shared<TqbSimulatedCompany>(QStringLiteral("Test Company"));
    qbConnectionFactory().SetMaker([company] { return company; });
    TqbObjectSearch search(qbConnectionFactory().Connection());
    search.Search();
    EXPECT_EQ(search.Company().CompanyName, QStringLiteral("Test Company"));

    const QString folder = QuillaryTest::NewTempFolder();
    qbConnectionFactory().SetMaker({});
    qbConnectionFactory().SetDataFolder(folder);
    const std::shared_ptr<IqbConnection> fileConnection = qbConnectionFactory().Connection();
    EXPECT_NE(dynamic_cast<TqbSimulatedCompanyFile*>(fileConnection.get()), nullptr);
    EXPECT_EQ(qbConnectionFactory().Connection(), fileConnection) << "one company per folder";
}
