// Document numbering: numbers as text, the counters, and reliable numbers
// that are never handed out twice, also to several stations at once.
#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "PostgresBroker.h"
#include "kvEvents.h"
#include "kvHighNumberManager.h"
#include "kvSettingsController.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboJob.h"
#include "qlboServices.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using M = TkvHighNumberManager;

// Each row checks two readings of the same text. NumericPortion takes it as given, while
// IncrementTransactionNumber trims blanks first, so " 1234 " has no portion (-1) yet still counts
// on to "1235". Leading zeros of the counted run are lost: "EST-0099" becomes "EST-100".
TEST(HighNumberText, CountsTheLastRunOfDigits)
{
    const struct
    {
        const char* Number;
        // -1 means the text does not end in a digit, or its last run is too big for a qint32, as
        // with 99999999999.
        qint32 Portion;
        // Text that cannot be counted comes back unchanged: "100A" stays "100A".
        const char* Next;
    } cases[] = {
        {"999", 999, "1000"},          {"EST-0099", 99, "EST-100"}, {"2012-0045", 45, "2012-46"},
        {" 1234 ", -1, "1235"},        {"E-27958 ", -1, "E-27959"},        {"1234", 1234, "1235"},      {"A-12", 12, "A-13"},
        {"100A", -1, "100A"},          {"ABC", -1, "ABC"},          {"", -1, ""},
        {"99999999999", -1, "99999999999"}, {"PO\n12", 12, "PO\n13"},
        {"\xF0\x9F\x98\x80-12", 12, "\xF0\x9F\x98\x80-13"}, {"\xC3\xA9t\xC3\xA9 7", 7, "\xC3\xA9t\xC3\xA9 8"},
        {"12\xF0\x9F\x98\x80", -1, "12\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        const QString number = QString::fromUtf8(c.Number);
        EXPECT_EQ(M::NumericPortion(number), c.Portion) << c.Number;
        EXPECT_EQ(M::IncrementTransactionNumber(number, 1), QString::fromUtf8(c.Next)) << c.Number;
    }
    // The run still fits a qint32 but its successor does not, so the sum needs a wider type. The
    // increment sets no upper limit here; refusing such a counter is left to CheckCounterNumber.
    EXPECT_EQ(M::IncrementTransactionNumber(QStringLiteral("Q-2147483647"), 1), QStringLiteral("Q-2147483648"));
    // Compared and counted on as the increment reads them: blanks around
    // the number removed first.
    for (const char* number : {"E-27958", "E-27958 ", " E-27958\t"})
        EXPECT_EQ(M::CountingNumber(QString::fromLatin1(number)), 27958) << number;
}

TEST(HighNumberText, CountersMustCountAndFitADocumentNumber)
{
    // 2147483646 is the highest plain counter accepted, because its successor 2147483647 still
    // fits. Digits ahead of the last run matter too: 2026-0045 joined is 20260045, which fits,
    // while the refused 2026-00012345 joins to 202600012345, although its last run is only 12345.
    for (const char* good : {"999", "EST-0099", "2026-0045", "2147483646"})
        EXPECT_NO_THROW(M::CheckCounterNumber(QString::fromLatin1(good))) << good;
    // Nothing to count on, or digits (of the counter or of the next number)
    // beyond a 32-bit number.
    for (const char* bad : {"ABC", "100A", "2147483647", "2026-00012345"})
        EXPECT_THROW(M::CheckCounterNumber(QString::fromLatin1(bad)), EkvHighNumberError) << bad;
}

class HighNumbersTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before connecting.
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(DB()->Connect(Path(), true));
        }
    }
    // Reads the table directly, past the manager, so a test can tell what was really stored from
    // what the manager answers.
    QString Stored(const QString& aCounter)
    {
        return Scalar(QStringLiteral("SELECT HighNumber FROM HighNumbers WHERE Id = ?"), {aCounter}).toString();
    }
    TkvHighNumberManager& Manager() { return *kvgHighNumberManager; }
    void Login(bool aTrackJobsSeparately)
    {
        // The setting is written before the event, so that whatever handles the login finds the
        // new value and not the one from the previous login.
        kvgSettingsStore->UpdateSetting(QStringLiteral("TrackNumsSeparately"),
                                        aTrackJobsSeparately ? QStringLiteral("1") : QStringLiteral("0"));
        kvEventDispatcher->SendEvent(kvecLoggedIn);
    }
};

TEST_P(HighNumbersTest, LoginCreatesTheCountersOnce)
{
    // Connecting alone makes no counters; the login does.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM HighNumbers")).toInt(), 0);
    Login(false);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM HighNumbers WHERE HighNumber = '999'")).toInt(), 5);
    EXPECT_TRUE(kvgSettingsStore->SettingExists(QStringLiteral("HighNumbersInitialized")));
    EXPECT_FALSE(Manager().TrackNumsSeparately());

    // A counter removed afterwards is not made again at the next login.
    DB()->Broker()->Execute(QStringLiteral("DELETE FROM HighNumbers WHERE Id = 'HighInventoryTransactionNumber'"));
    Login(true);
    EXPECT_TRUE(Manager().TrackNumsSeparately());
    // Five counters less the deleted one: the HighNumbersInitialized setting outlives the
    // deletion, and the second login adds nothing.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM HighNumbers")).toInt(), 4);
}

TEST_P(HighNumbersTest, PlaceholdersThenReliableNumbersInStoreOrder)
{
    Login(false);
    // Two new documents show the same placeholder; nothing is stored.
    EXPECT_EQ(Manager().PlaceholderNumber(kvHighEstimateNumber), QStringLiteral("1000"));
    EXPECT_EQ(Manager().PlaceholderNumber(kvHighEstimateNumber), QStringLiteral("1000"));
    // The placeholder is 999 + 1 worked out for display, without counting the stored value up.
    EXPECT_EQ(Stored(kvHighEstimateNumber), QStringLiteral("999"));

    EXPECT_EQ(Manager().ReliableNumber(kvHighEstimateNumber), QStringLiteral("1000"));
    // Jobs share the estimate counter unless tracked separately; reading the
    // job counter by name is not resolved.
    EXPECT_EQ(Manager().ReliableNumber(kvHighJobNumber), QStringLiteral("1001"));
    EXPECT_EQ(Stored(kvHighEstimateNumber), QStringLiteral("1001"));
    // The job's own row still holds 999, since the number 1001 just given to a job was counted on
    // the estimate row.
    EXPECT_EQ(Manager().GetHighNumber(kvHighJobNumber), QStringLiteral("999"));

    Login(true);
    // Tracked separately, jobs now count on from their own 999, and the estimate counter stays at
    // 1001, which makes its next placeholder 1002.
    EXPECT_EQ(Manager().ReliableNumber(kvHighJobNumber), QStringLiteral("1000"));
    EXPECT_EQ(Manager().PlaceholderNumber(kvHighEstimateNumber), QStringLiteral("1002"));

    // A counter nobody made yet starts at 999.
    EXPECT_EQ(Manager().ReliableNumber(QStringLiteral("HighCustomNumber")), QStringLiteral("1000"));
}

TEST_P(HighNumbersTest, NewEstimatesShowAPlaceholderAndTakeNumbersInStoreOrder)
{
    Login(false);
    auto customer = TPersistentObject::Create(QStringLiteral("TQLboCustomer"));
    dynamic_cast<TQLboCustomer*>(customer.Get())->SetCompanyName(QStringLiteral("Acme"));
    dynamic_cast<TQLboCustomer*>(customer.Get())->StoreMe();
    TObjectRef<TQLboEstimate> estimates[2];
    for (auto& e : estimates) {
        auto created = TPersistentObject::Create(QStringLiteral("TQLboEstimate"));
        e = TObjectRef<TQLboEstimate>(dynamic_cast<TQLboEstimate*>(created.Get()));
        e->SetCustomer(dynamic_cast<TQLboCustomer*>(customer.Get()));
        EXPECT_EQ(e->Number(), QStringLiteral("1000"));
    }
    // Stored in the reverse order of creation, to show that the number follows the store. The
    // second store of the same estimate must keep 1000; taking another number would leave the
    // counter at 1002.
    estimates[1]->StoreMe();
    estimates[0]->StoreMe();
    estimates[1]->StoreMe();
    EXPECT_EQ(estimates[1]->Number(), QStringLiteral("1000"));
    EXPECT_EQ(estimates[0]->Number(), QStringLiteral("1001"));
    EXPECT_EQ(Stored(kvHighEstimateNumber), QStringLiteral("1001"));
    // A job shares the counter; its placeholder is the next number.
    auto job = TPersistentObject::Create(QStringLiteral("TQLboJob"));
    EXPECT_EQ(dynamic_cast<TQLboJob*>(job.Get())->Number(), QStringLiteral("1002"));
}

TEST_P(HighNumbersTest, NumberOfARolledBackStoreIsTakenAgain)
{
    Manager().SetHighNumber(kvHighPurchaseOrderNumber, QStringLiteral("PO-2026-0041"));
    TBroker* broker = DB()->Broker();
    // The count is written inside the caller's transaction, so a rollback undoes it together with
    // the document. A count kept only in memory would go on to 43 afterwards and leave a gap.
    broker->BeginTransaction();
    EXPECT_EQ(Manager().ReliableNumber(kvHighPurchaseOrderNumber), QStringLiteral("PO-2026-42"));
    broker->RollbackTransaction();
    EXPECT_EQ(Stored(kvHighPurchaseOrderNumber), QStringLiteral("PO-2026-0041"));
    EXPECT_EQ(Manager().ReliableNumber(kvHighPurchaseOrderNumber), QStringLiteral("PO-2026-42"));
}

// The largest number a document can hold is handed out; the one after it
// is refused and leaves the counter as it was.
TEST_P(HighNumbersTest, CounterRunsUpToTheLargestDocumentNumber)
{
    Manager().SetHighNumber(kvHighPurchaseOrderNumber, QStringLiteral("2147483646"));
    EXPECT_EQ(Manager().ReliableNumber(kvHighPurchaseOrderNumber), QStringLiteral("2147483647"));
    EXPECT_THROW(Manager().ReliableNumber(kvHighPurchaseOrderNumber), EkvHighNumberError);
    EXPECT_EQ(Stored(kvHighPurchaseOrderNumber), QStringLiteral("2147483647"));
}

TEST_P(HighNumbersTest, SetHighNumberRefusesWhatCannotCount)
{
    // An empty number is not refused but starts the counter at 999.
    Manager().SetHighNumber(kvHighDepositNumber, QString());
    EXPECT_EQ(Stored(kvHighDepositNumber), QStringLiteral("999"));
    Manager().SetHighNumber(kvHighDepositNumber, QStringLiteral("D-17"));
    for (const char* bad : {"100A", "none", "2026-00012345"})
        EXPECT_THROW(Manager().SetHighNumber(kvHighDepositNumber, QString::fromLatin1(bad)), EkvHighNumberError);
    EXPECT_EQ(Stored(kvHighDepositNumber), QStringLiteral("D-17"));
    // Clear(false) leaves the stored counters alone, while Clear(true) deletes their rows as well.
    Manager().Clear(false);
    EXPECT_EQ(Manager().GetHighNumber(kvHighDepositNumber), QStringLiteral("D-17"));
    Manager().Clear(true);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM HighNumbers")).toInt(), 0);
}

const int kTakers = 8;
const int kNumbersPerTaker = 250;
// The environment carries the database name to the child process, whose command line holds only
// test options.
const char* const kTakerDatabase = "QUILLARY_NUMBER_TAKER_DATABASE";

// One station of EightStationsNeverShareANumber: this test program run again
// against the database named in the environment; prints each number taken.
TEST(NumberTaker, DISABLED_TakesNumbers)
{
    const QString database = qEnvironmentVariable(kTakerDatabase);
    if (database.isEmpty())
        GTEST_SKIP() << "run by EightStationsNeverShareANumber";
    const auto c = QuillaryTest::PostgresConnection();
    TPostgresBroker broker(c.Host, c.Port, database, c.User, c.Password);
    broker.Connect();
    // The manager is not handed a broker, so this station's connection is made the default. The
    // guard is declared after the broker and therefore runs before the broker is destroyed,
    // leaving no dangling default.
    TBroker::SetDefault(&broker);
    const auto reset = qScopeGuard([] { TBroker::SetDefault(nullptr); });
    for (int i = 0; i < kNumbersPerTaker; ++i) {
        // One short transaction per number lets the stations alternate, and a number is printed
        // only once its commit has returned.
        broker.BeginTransaction();
        const QString number = kvgHighNumberManager->ReliableNumber(kvHighEstimateNumber);
        broker.CommitTransaction();
        std::printf("NUMBER %s\n", qPrintable(number));
    }
    std::fflush(stdout);
}

TEST_P(HighNumbersTest, EightStationsNeverShareANumber)
{
    if (!IsPostgres())
        GTEST_SKIP() << "stations share a database on the server";
    // Creates the counter at 999 before any station starts; the stations themselves do not log in.
    Login(false);
    const QString database = Scalar(QStringLiteral("SELECT current_database()")).toString();
    std::vector<std::unique_ptr<QProcess>> takers;
    for (int i = 0; i < kTakers; ++i) {
        auto p = std::make_unique<QProcess>();
        // Starts from a copy of the current environment, because setProcessEnvironment replaces
        // the child's whole environment.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kTakerDatabase), database);
        p->setProcessEnvironment(env);
        // start() does not wait for the child to finish, so the eight run side by side; waiting
        // begins only after the last one is started.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=NumberTaker.DISABLED_TakesNumbers")});
        takers.push_back(std::move(p));
    }
    QSet<QString> numbers;
    int taken = 0;
    for (auto& p : takers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        // A skipped child also exits with 0, so the count of numbers taken below is needed to
        // notice it.
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("NUMBER ")) {
                // The prefix picks the numbers out of the test framework's own output, and mid(7)
                // cuts off "NUMBER " with its blank.
                numbers.insert(QString::fromLatin1(line.mid(7)));
                ++taken;
            }
    }
    EXPECT_EQ(taken, kTakers * kNumbersPerTaker);
    // The set drops repeats, so a number handed out twice would make it smaller than the 2000
    // lines counted. The final counter, 999 + 2000 = 2999, shows that none was passed over either.
    EXPECT_EQ(numbers.size(), kTakers * kNumbersPerTaker);
    EXPECT_EQ(Stored(kvHighEstimateNumber), QString::number(999 + kTakers * kNumbersPerTaker));
}

INSTANTIATE_BOTH_ENGINES(HighNumbersTest);

} // namespace
