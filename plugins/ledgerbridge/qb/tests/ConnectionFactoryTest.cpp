// The connection the program's link uses: the simulated company in memory
// or kept in a company file the machine names (read back after a restart,
// never overwritten when damaged), or whatever a test puts in its place.

#include "QuillaryTest.h"
#include "qbConnectionFactory.h"
#include "qbError.h"
#include "qbObjectSearch.h"
#include "qbSession.h"
#include "qbSimulatedCompany.h"
#include "qbSimulatedCompanyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        qbConnectionFactory().Reset();
    }
};

} // namespace

TEST(ConnectionFactory, ACompanyFileKeepsItsCustomersAndTransactionsAcrossARestart)
{
    TFactoryScope scope;
    const QString path = QDir(QuillaryTest::NewTempFolder(QStringLiteral("qb-data"))).filePath(QStringLiteral("shop.qbx"));

    QString added;
    {
        TqbSession session(qbConnectionFactory().Connection(path));
        EXPECT_EQ(session.QueryCustomers(TqbListQuery()).size(), 2) << "a new file starts with the sample records";
        TqbCustomer c;
        c.Name = QStringLiteral("Harbour Lights");
        added = session.AddCustomer(c).ListID;
        TqbTransaction t;
        t.Customer.ListID = added;
        t.Lines = {{{QString(), QStringLiteral("Signs")}, QStringLiteral("Sign"), 2.0, Currency::FromUnits(75), {}}};
        session.AddTransaction(TqbTxnKind::Invoice, t);
    }
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(qbConnectionFactory().Connection(path), qbConnectionFactory().Connection(path)) << "one per file";

    // The program starts again: a new connection reads what the last wrote.
    const std::shared_ptr<IqbConnection> before = qbConnectionFactory().Connection(path);
    qbConnectionFactory().Reset();
    const std::shared_ptr<IqbConnection> after = qbConnectionFactory().Connection(path);
    ASSERT_NE(after, before);
    TqbSession session(after);
    TqbListQuery byId;
    byId.ListIDs = {added};
    EXPECT_EQ(session.QueryCustomers(byId).value(0).Name, QStringLiteral("Harbour Lights"));
    const auto& company = dynamic_cast<TqbSimulatedCompanyFile&>(*after).Company();
    ASSERT_EQ(company.Transactions().size(), 1);
    const TqbSimulatedTxn& invoice = company.Transactions().first();
    EXPECT_EQ(invoice.Ret.Kind, TqbTxnKind::Invoice);
    EXPECT_EQ(invoice.Content.Customer.ListID, added);
    EXPECT_EQ(invoice.LineAmounts.value(0), Currency::FromUnits(150)); // 2 x 75
    EXPECT_EQ(company.Items().size(), 7);

    // Numbering goes on where it stopped: no list ID is handed out twice.
    TqbCustomer other;
    other.Name = QStringLiteral("Quay Cafe");
    const QString next = session.AddCustomer(other).ListID;
    EXPECT_GT(next.left(8).toUInt(nullptr, 16), added.left(8).toUInt(nullptr, 16));
}

TEST(ConnectionFactory, SimulatedIsTheCompanyInMemoryForTheRun)
{
    TFactoryScope scope;
    EXPECT_THROW(qbConnectionFactory().Connection(QStringLiteral("  ")), EqbError) << "no company named";

    const std::shared_ptr<IqbConnection> memory = qbConnectionFactory().Connection(QStringLiteral("Simulated"));
    ASSERT_NE(dynamic_cast<TqbSimulatedCompany*>(memory.get()), nullptr);
    EXPECT_EQ(qbConnectionFactory().Connection(QStringLiteral("SIMULATED")), memory) << "what one wizard added stays";
    EXPECT_EQ(TqbSession(memory).QueryCustomers(TqbListQuery()).size(), 2);
    qbConnectionFactory().Reset();
    EXPECT_NE(qbConnectionFactory().Connection(QStringLiteral("Simulated")), memory);

    // "~/" is the home folder.
    EXPECT_EQ(TqbConnectionFactory::CompanyFilePath(QStringLiteral("~/shop.qbx")),
              QDir::home().filePath(QStringLiteral("shop.qbx")));
}

TEST(ConnectionFactory, ADamagedCompanyFileIsReportedAndLeftAlone)
{
    const QString path = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("company.xml"));
    const QByteArray header("<SimulatedCompany name=\"x\" nextList=\"1\" nextTxn=\"1\" nextTxnNumber=\"1\" "
                            "nextRefNumbers=\"1 1 1\">");
    const QByteArray customer("<CustomerRet><ListID>80000001-1</ListID><Name>Acme</Name></CustomerRet>");
    // Nested far deeper than any company: refused, not followed down.
    const QByteArray deep = header + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) +
                            "</SimulatedCompany>";
    for (const QByteArray& damaged : {QByteArray("<SimulatedCompany name=\"x\"><CustomerRet>"), deep,
                                      header + customer + customer + "</SimulatedCompany>",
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

    // A file far larger than a company is not read at all.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize((qint64(64) << 20) + 1));
    }
    TqbSimulatedCompanyFile huge(path);
    try {
        huge.Open(QStringLiteral("Quillary Software"));
        ADD_FAILURE() << "a huge file opened";
    } catch (const EqbError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The simulated QuickBooks company %1 is larger than a company file can "
                                              "be (64 MB) and was left as it is.")
                                   .arg(QDir::toNativeSeparators(path)));
    }
    EXPECT_EQ(QFileInfo(path).size(), (qint64(64) << 20) + 1);
}

// Two programs on one company file: while one has it open the other is
// refused, and each opening reads the file again, so neither side's
// customers vanish under the other's write.
TEST(ConnectionFactory, OneProgramAtATimeWritesACompanyFile)
{
    const QString path = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("shared.qbx"));
    auto first = std::make_shared<TqbSimulatedCompanyFile>(path);
    auto second = std::make_shared<TqbSimulatedCompanyFile>(path);
    const auto add = [](TqbSession& aSession, const char* aName) {
        TqbCustomer c;
        c.Name = QString::fromLatin1(aName);
        aSession.AddCustomer(c);
    };
    const auto names = [](const std::shared_ptr<TqbSimulatedCompanyFile>& aFile) {
        QStringList n;
        for (const TqbCustomer& c : TqbSession(aFile).QueryCustomers(TqbListQuery()))
            n.append(c.Name);
        n.sort();
        return n;
    };
    {
        TqbSession one(first);
        add(one, "Harbour Lights");
        try {
            TqbSession(second).QueryCustomers(TqbListQuery());
            ADD_FAILURE() << "a second program opened the file while the first had it open";
        } catch (const EqbError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The simulated QuickBooks company %1 is open in another program. "
                                                  "Close it there and try again.")
                                       .arg(QDir::toNativeSeparators(path)));
        }
        EXPECT_FALSE(second->IsOpen());
    }
    {
        TqbSession two(second);
        add(two, "Quay Cafe");
    }
    {
        TqbSession one(first);
        add(one, "Bayside Bakery");
    }
    // The two sample customers and the three added, whichever side asks.
    const QStringList seen = names(second);
    EXPECT_EQ(seen.size(), 5) << seen.join(", ").toStdString();
    for (const char* added : {"Harbour Lights", "Quay Cafe", "Bayside Bakery"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(added))) << added;
    EXPECT_EQ(names(first), names(second));
}

// Bytes that are not UTF-8 are reported as what they are.
TEST(ConnectionFactory, ACompanyFileThatIsNotUtf8SaysSo)
{
    const QString path = QDir(QuillaryTest::NewTempFolder()).filePath(QStringLiteral("latin.qbx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<SimulatedCompany name=\"Caf\xe9\" nextList=\"1\"/>");
    }
    TqbSimulatedCompanyFile file(path);
    try {
        file.Open(QStringLiteral("Quillary Software"));
        FAIL() << "opened";
    } catch (const EqbError& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("empty"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("encoded"), Qt::CaseInsensitive)) << e.what();
    }
}

TEST(ConnectionFactory, TestsPutAnInMemoryCompanyInPlace)
{
    TFactoryScope scope;
    auto company = std::make_shared<TqbSimulatedCompany>(QStringLiteral("Test Company"));
    qbConnectionFactory().SetMaker([company] { return company; });
    TqbObjectSearch search(qbConnectionFactory().Connection(QStringLiteral("Simulated")));
    search.Search();
    EXPECT_EQ(search.Company().CompanyName, QStringLiteral("Test Company"));
}
