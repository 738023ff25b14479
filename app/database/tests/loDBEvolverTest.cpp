#include "Broker.h"
#include "DatabaseTestSupport.h"
#include "EventRecorder.h"
#include "OldLayoutFixture.h"
#include "SqliteBroker.h"
#include "kvCoreModel.h"
#include "kvboModelVersion.h"
#include "kvSettingsController.h"
#include "loDBEvolver.h"
#include "qlboErrors.h"
#include "qlboHardNumbers.h"
#include "qlboLineItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <map>

namespace {

// The log as the wizard shows it: a replacing line overwrites the last.
struct TUpgradeLog
{
    QStringList Lines;
    TDBEvolverProgressEvent Callback()
    {
        return [this](const QString& aInfo, bool aReplacePriorLine) {
            if (aReplacePriorLine && !Lines.isEmpty())
                Lines.last() = aInfo;
            else
                Lines << aInfo;
        };
    }
};

QString Golden(const QString& aName)
{
    QFile f(QStringLiteral(":/golden/") + aName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aName.toStdString();
    return QString::fromUtf8(f.readAll());
}

const QString kAdmin = QStringLiteral("qSystem - Default Admin User");

} // namespace

class DBEvolverTest : public DatabaseTest
{
protected:
    // A database of the previous generation's layout, with the rows every
    // conversion has to deal with.
    void MakeOldDatabase(double aVersion, const std::function<void(TOldLayoutFixture&)>& aMore = {})
    {
        std::unique_ptr<TBroker> broker;
        if (IsPostgres())
            broker = Scratch().NewBroker();
        else {
            broker = std::make_unique<TSqliteBroker>(QDir(Path()).filePath(TDM_DB::DatabaseFileName()));
            broker->Connect();
        }
        TOldLayoutFixture f(broker.get());
        f.CreateTables(aVersion);
        f.SetCounters(QStringLiteral("E-1042"), QStringLiteral("2077"));
        f.AddUser(kAdmin, QStringLiteral("Admin"));
        // A group with two sub-items (the second refers to a quantity
        // discount and a sales tax), texts with apostrophes, and a decimal
        // comma.
        const QString sub1 = TOldLayoutFixture::LineItem(
            {QStringLiteral("Description=Joe's 4' x 8' sign"), QStringLiteral("Quantity=2"),
             QStringLiteral("Each=12,5"), QStringLiteral("Total=25.00"), QStringLiteral("Taxable=True"),
             QStringLiteral("PluginName=Wide Format")},
            {}, QString(), QString(), QStringLiteral("7.25"));
        const QString sub2 = TOldLayoutFixture::LineItem(
            {QStringLiteral("Description=Install"), QStringLiteral("Quantity=1"), QStringLiteral("Each=40"),
             QStringLiteral("Total=40"), QStringLiteral("Taxable=False"), QStringLiteral("SalesTaxID=TX1")},
            {}, QStringLiteral("QD1"), QStringLiteral("TX1"));
        const QString group = TOldLayoutFixture::LineItem(
            {QStringLiteral("Description=O'Brien's storefront"), QStringLiteral("Quantity=1"),
             QStringLiteral("Total=65"), QStringLiteral("IsGroupItem=True")},
            {sub1, sub2});
        f.AddDocument(QStringLiteral("DOC-E1"), QStringLiteral("TQLboEstimate"), QStringLiteral("E-1041"), group);
        f.AddDocument(QStringLiteral("DOC-J1"), QStringLiteral("TQLboJob"), QStringLiteral("2077"),
                      TOldLayoutFixture::LineItem({QStringLiteral("Description=Banner"), QStringLiteral("Total=99.5")}));
        // Not well-formed: no line items, no pair, no failure.
        f.AddDocument(QStringLiteral("DOC-J2"), QStringLiteral("TQLboJob"), QVariant(QMetaType(QMetaType::QString)),
                      QStringLiteral("<TQLboLineItem><Description>cut off"));
        f.AddCustomer(QStringLiteral("C1"), QStringLiteral("  Acme Signs "), QStringLiteral("Pays late; ask Bob's wife"));
        f.AddCustomer(QStringLiteral("C2"), QStringLiteral("Zed's Diner"), QStringLiteral(" Zed's Diner "));
        f.AddCustomer(QStringLiteral("C3"), QStringLiteral("Blank"), QString());
        f.AddVendor(QStringLiteral("V1"), QStringLiteral("Vinyl Co"), QStringLiteral("Net 15 only"));
        f.AddTemplate(QStringLiteral("T1"), QStringLiteral("1D30B29864434ED88918E3E1B9AAAFCB"));
        f.AddTemplate(QStringLiteral("T2"), QStringLiteral("AAAAB29864434ED88918E3E1B9AAAFCB"));
        f.AddStatusFlag(QStringLiteral("F1"), QStringLiteral("Printed"), 1);
        if (aMore)
            aMore(f);
    }

    // Connects, running the upgrade where the wizard would; the log.
    TUpgradeLog ConnectAndUpgrade(bool aForceFailure = false, QString* aBackup = nullptr)
    {
        TUpgradeLog log;
        Host()->OnRunUpgradeWizard = [&](const QString&) {
            TloDBEvolver evolver(DB(), log.Callback());
            const QString backup = evolver.BackupDataFiles();
            if (aBackup)
                *aBackup = backup;
            evolver.EvolveDataFiles(aForceFailure);
            return true;
        };
        Host()->OnShowError = [](const QString& aMessage) { ADD_FAILURE() << aMessage.toStdString(); };
        DB()->Connect(Path(), true);
        return log;
    }

    QStringList Column(const QString& aSql, const QVariantList& aParams = {})
    {
        QStringList values;
        QSqlQuery q = DB()->Broker()->Execute(aSql, aParams);
        while (q.next())
            values << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return values;
    }

    // Every row of every table, as text: what "unchanged" compares.
    QStringList Dump()
    {
        QStringList rows;
        for (const QString& table : DB()->Broker()->TableNames()) {
            QSqlQuery q = DB()->Broker()->Execute(QStringLiteral("SELECT * FROM %1").arg(table));
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.record().fieldName(i).toLower() + QLatin1Char('=') + q.value(i).toString();
                values.sort();
                rows << table.toLower() + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        rows.sort();
        return rows;
    }
};

TEST_P(DBEvolverTest, OldLayoutIsConvertedWithTheGoldenLog)
{
    MakeOldDatabase(2.5);
    const TUpgradeLog log = ConnectAndUpgrade();
    EXPECT_EQ(log.Lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), Golden(QStringLiteral("UpgradeFromV2.log")));

    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT ModelVersionNumber FROM ModelVersion")).toDouble(), kvCurrentModelVersion);
    for (const QString& flag : TloDBEvolver::ConversionFlags())
        EXPECT_EQ(kvgSettingsStore->GetSettingValue(flag, QString()), QStringLiteral("TRUE")) << flag.toStdString();

    // Line items: a root per well-formed document, sub-items linked in order.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM LineItems")).toInt(), 4);
    EXPECT_EQ(Column(QStringLiteral("SELECT LineItemId FROM FinDocs WHERE Id='DOC-J2'")), QStringList{"<null>"});
    const QString root = Scalar(QStringLiteral("SELECT LineItemId FROM FinDocs WHERE Id='DOC-E1'")).toString();
    ASSERT_EQ(root.size(), 32);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LineItemClass FROM FinDocs WHERE Id='DOC-E1'")).toString(),
              QStringLiteral("TQLboLineItem"));
    TObjectRef<TPersistentObject> item = TPersistentObject::Retrieve(QStringLiteral("TQLboLineItem"), root);
    ASSERT_TRUE(item);
    auto* group = static_cast<TQLboLineItem*>(item.Get());
    EXPECT_EQ(group->Description(), QStringLiteral("O'Brien's storefront"));
    EXPECT_TRUE(group->IsGroupItem());
    ASSERT_EQ(group->LineItemCount(), 2);
    TQLboLineItem* sign = group->GetLineItems(0);
    EXPECT_EQ(sign->Description(), QStringLiteral("Joe's 4' x 8' sign"));
    EXPECT_DOUBLE_EQ(sign->Each(), 12.5);
    EXPECT_EQ(sign->Total(), Currency::FromUnits(25));
    EXPECT_TRUE(sign->Taxable());
    EXPECT_EQ(sign->Value(QStringLiteral("PluginName")).toString(), QStringLiteral("Wide Format"));
    ASSERT_TRUE(sign->HardNumbers());
    EXPECT_EQ(sign->HardNumbers()->GetMaterialCost(), Currency::Parse(QStringLiteral("7.25")));
    EXPECT_EQ(Column(QStringLiteral("SELECT QuantityDiscountClass FROM LineItems WHERE Id=?"), {sign->Id()}),
              QStringList{""});
    TQLboLineItem* install = group->GetLineItems(1);
    EXPECT_FALSE(install->Taxable());
    EXPECT_EQ(Column(QStringLiteral("SELECT QuantityDiscountClass FROM LineItems WHERE Id=?"), {install->Id()}),
              QStringList{"TQLboQuantityDiscount"});
    EXPECT_EQ(Column(QStringLiteral("SELECT SalesTaxID FROM LineItems WHERE Id=?"), {install->Id()}),
              QStringList{"TX1"});
    EXPECT_EQ(Column(QStringLiteral("SELECT SequenceNo FROM LineItems_LineItems WHERE ParentID=? ORDER BY SequenceNo"),
                     {root}),
              QStringList({"1", "2"}));

    // The old deposit counter seeds both the job and the deposit counter.
    const QString counters = QStringLiteral("SELECT HighNumber FROM HighNumbers WHERE Id=?");
    EXPECT_EQ(Scalar(counters, {QStringLiteral("HighEstimateNumber")}).toString(), QStringLiteral("E-1042"));
    EXPECT_EQ(Scalar(counters, {QStringLiteral("HighJobNumber")}).toString(), QStringLiteral("2077"));
    EXPECT_EQ(Scalar(counters, {QStringLiteral("HighDepositNumber")}).toString(), QStringLiteral("2077"));

    // A description that only repeats the name makes no note.
    EXPECT_EQ(Column(QStringLiteral("SELECT n.Note FROM Notes n JOIN Customers_Notes l ON l.ChildID = n.Id "
                                    "WHERE l.ParentID = 'C1'")),
              QStringList{"Pays late; ask Bob's wife"});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Customers_Notes")).toInt(), 1);
    EXPECT_EQ(Column(QStringLiteral("SELECT n.UserId FROM Notes n JOIN Vendors_Notes l ON l.ChildID = n.Id")),
              QStringList{kAdmin});

    EXPECT_EQ(Column(QStringLiteral("SELECT StatusFlagType FROM JobStatusFlags WHERE Id='F1'")), QStringList{"0"});
    EXPECT_EQ(Column(QStringLiteral("SELECT UniqueListName FROM JobStatusFlags WHERE StatusFlagType=2 ORDER BY "
                                    "UniqueListName")),
              QStringList({"Building PO", "Order Received", "Sent To Vendor"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT Id FROM JobStatusFlags WHERE StatusFlagType=1 ORDER BY Id")),
              QStringList({"qSystem - Est Converted Flag", "qSystem - Est Working Flag"}));

    EXPECT_EQ(Column(QStringLiteral("SELECT NumericNumber FROM FinDocs ORDER BY Id")), QStringList({"1041", "2077", "-1"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT Number FROM FinDocs WHERE Id='DOC-J2'")), QStringList{"0"});
    EXPECT_EQ(Column(QStringLiteral("SELECT PluginID FROM Templates ORDER BY Id")),
              QStringList({"0C24D2B13C9445BAB0B44A249353594B", "AAAAB29864434ED88918E3E1B9AAAFCB"}));
    EXPECT_EQ(Column(QStringLiteral("SELECT UniqueListName FROM Customers WHERE Id='C1'")), QStringList{"Acme Signs"});

    // The next connect finds the program's version: no upgrade again.
    int wizards = 0;
    Host()->OnRunUpgradeWizard = [&](const QString&) { return ++wizards > 0; };
    ASSERT_TRUE(DB()->Connect(Path(), true));
    EXPECT_EQ(wizards, 0);
}

// A database that already carries a flag skips that step only; a stored
// 3.x runs no conversion at all.
TEST_P(DBEvolverTest, FlagsAndVersionDecideWhichStepsRun)
{
    MakeOldDatabase(2.0, [](TOldLayoutFixture& f) {
        f.AddSetting(QStringLiteral("CreateNumericNumbersDone"), QStringLiteral("whatever"));
    });
    TUpgradeLog log = ConnectAndUpgrade();
    EXPECT_FALSE(log.Lines.contains(QStringLiteral("Sorting estimates and jobs...")));
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("Creating new status flags...")));
    EXPECT_EQ(Column(QStringLiteral("SELECT NumericNumber FROM FinDocs ORDER BY Id")),
              QStringList({"<null>", "<null>", "<null>"}));
    EXPECT_EQ(kvgSettingsStore->GetSettingValue(QStringLiteral("CreateNumericNumbersDone"), QString()),
              QStringLiteral("whatever"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM LineItems")).toInt(), 4);

    DB()->Broker()->Execute(QStringLiteral("UPDATE ModelVersion SET ModelVersionNumber=3.01"));
    const int lineItems = Scalar(QStringLiteral("SELECT COUNT(*) FROM LineItems")).toInt();
    DB()->Broker()->Execute(QStringLiteral("DELETE FROM Settings"));
    log = ConnectAndUpgrade();
    EXPECT_EQ(log.Lines, QStringList({"Determining required steps (could take up to 2 minutes)...",
                                      "Continuing database evolution...", "Checking the check-out trail...",
                                      "Updating model number...", "Done."}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM LineItems")).toInt(), lineItems);
    EXPECT_EQ(Column(QStringLiteral("SELECT Id FROM Settings")), QStringList{"V3_04_Checkout_Trail_Checked"});
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT ModelVersionNumber FROM ModelVersion")).toDouble(), kvCurrentModelVersion);
}

// The check-out trail came with 3.04: a database of 3.03 keeps one row per
// object (the first made) and every row gets a time; the step runs once.
TEST_P(DBEvolverTest, CheckoutTrailOfAnEarlierModelIsPutInOrder)
{
    MakeOldDatabase(2.5);
    ConnectAndUpgrade();
    DB()->Broker()->Execute(QStringLiteral("UPDATE ModelVersion SET ModelVersionNumber=3.03"));
    DB()->Broker()->Execute(QStringLiteral("DELETE FROM Settings WHERE Id='V3_04_Checkout_Trail_Checked'"));
    auto row = [&](const QString& aId, const QString& aObject, const QVariant& aTime, int aOperation) {
        DB()->Broker()->Execute(QStringLiteral("INSERT INTO AuditTrail (Class, Id, UpdateCount, AuditObjectClass, "
                                               "AuditObjectID, %1, AuditOperation) VALUES (?,?,1,?,?,?,?)")
                                    .arg(DB()->Broker()->Identifier(QStringLiteral("Timestamp"))),
                                {QStringLiteral("TQLboCheckOutTrail"), aId, QStringLiteral("TQLboCustomer"), aObject,
                                 aTime.isNull() ? QVariant(QMetaType(QMetaType::QDateTime))
                                                : DB()->Broker()->BindDateTime(aTime.toDateTime()),
                                 aOperation});
    };
    const QDateTime early(QDate(2026, 3, 1), QTime(9, 0));
    row(QStringLiteral("R3"), QStringLiteral("C1"), early, 1);
    row(QStringLiteral("R1"), QStringLiteral("C1"), early.addSecs(60), 2);
    row(QStringLiteral("R2"), QStringLiteral("C2"), QVariant(), 0);
    row(QStringLiteral("R4"), QStringLiteral("C2"), QVariant(), 1);
    const TUpgradeLog log = ConnectAndUpgrade();
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("Checking the check-out trail...")));
    EXPECT_EQ(Column(QStringLiteral("SELECT Id FROM AuditTrail ORDER BY Id")), QStringList({"R2", "R3"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditTrail WHERE %1 IS NULL")
                         .arg(DB()->Broker()->Identifier(QStringLiteral("Timestamp"))))
                  .toInt(),
              0);
    EXPECT_EQ(kvgSettingsStore->GetSettingValue(QStringLiteral("V3_04_Checkout_Trail_Checked"), QString()),
              QStringLiteral("TRUE"));
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT ModelVersionNumber FROM ModelVersion")).toDouble(),
                     kvCurrentModelVersion);

    // With its flag present the step does not run again.
    DB()->Broker()->Execute(QStringLiteral("UPDATE ModelVersion SET ModelVersionNumber=3.03"));
    row(QStringLiteral("R5"), QStringLiteral("C2"), QVariant(), 1);
    const TUpgradeLog again = ConnectAndUpgrade();
    EXPECT_FALSE(again.Lines.contains(QStringLiteral("Checking the check-out trail...")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM AuditTrail")).toInt(), 3);
}

// A failing upgrade leaves every row as it was; the local copy made before
// it can be put back, and the next connect upgrades for real.
TEST_P(DBEvolverTest, FailureRollsBack)
{
    MakeOldDatabase(2.5);
    // The connect builds the new structure first; what the upgrade then
    // does is what must not stay.
    Host()->OnRunUpgradeWizard = [](const QString&) { return false; };
    Host()->OnShowError = [](const QString&) {};
    EXPECT_THROW(DB()->Connect(Path(), true), EkvSilentAbort);
    Host()->OnRunUpgradeWizard = [](const QString&) { return true; };
    ASSERT_TRUE(DB()->Connect(Path(), true));
    DB()->Broker()->Execute(QStringLiteral("UPDATE ModelVersion SET ModelVersionNumber=2.5"));
    const QStringList before = Dump();

    TUpgradeLog log;
    TloDBEvolver evolver(DB(), log.Callback());
    const QString backup = evolver.BackupDataFiles();
    EXPECT_EQ(backup.isEmpty(), IsPostgres());
    if (!IsPostgres()) {
        EXPECT_EQ(QFileInfo(backup).fileName(), TloDBEvolver::BackupFileName(QDate::currentDate()));
        EXPECT_EQ(QFileInfo(backup).absolutePath(), QDir(Path()).absolutePath());
    }
    try {
        evolver.EvolveDataFiles(true);
        FAIL() << "the forced failure did not come";
    } catch (const EkvError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to update your data files (FORCED, Debug)"));
    }
    EXPECT_EQ(log.Lines.last(), QStringLiteral("Adding additional database tables..."));
    EXPECT_EQ(Dump(), before);

    // A step that fails half-way (a line item that cannot be stored) rolls
    // back what the steps before it wrote.
    const QVariant original = Scalar(QStringLiteral("SELECT LineItem FROM FinDocs WHERE Id='DOC-J1'"));
    DB()->Broker()->Execute(QStringLiteral("UPDATE FinDocs SET LineItem=? WHERE Id='DOC-J1'"),
                            {TOldLayoutFixture::LineItem({QStringLiteral("Quantity=lots")})});
    const QStringList broken = Dump();
    TUpgradeLog second;
    TloDBEvolver again(DB(), second.Callback());
    EXPECT_THROW(again.EvolveDataFiles(false), EkvError);
    EXPECT_TRUE(second.Lines.contains(QStringLiteral("Extracting line items into their own table...")));
    EXPECT_FALSE(second.Lines.contains(QStringLiteral("Continuing database evolution...")));
    EXPECT_EQ(Dump(), broken);

    // The local copy takes the database back to before the upgrade; a
    // server's database has only its transaction (nothing to put back).
    evolver.RollbackFromFailedUpgrade(backup);
    ASSERT_TRUE(DB()->IsConnected());
    if (IsPostgres()) {
        EXPECT_EQ(Dump(), broken);
        DB()->Broker()->Execute(QStringLiteral("UPDATE FinDocs SET LineItem=? WHERE Id='DOC-J1'"), {original});
    }
    EXPECT_EQ(Dump(), before);
    TloDBEvolver third(DB(), {});
    third.EvolveDataFiles(false);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT ModelVersionNumber FROM ModelVersion")).toDouble(), kvCurrentModelVersion);
}

// The run a host without windows makes: a forced failure is logged and
// rolled back, and the connect fails; the next run upgrades.
TEST_P(DBEvolverTest, RunLogsTheFailureAndRollsBack)
{
    MakeOldDatabase(2.5);
    TUpgradeLog log;
    bool force = true;
    Host()->OnRunUpgradeWizard = [&](const QString&) { return TloDBEvolver(DB(), log.Callback()).Run(force); };
    Host()->OnShowError = [](const QString&) {};
    EXPECT_THROW(DB()->Connect(Path(), true), EkvSilentAbort);
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("ERROR: Failed to upgrade your data files.")));
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("Failed to update your data files (FORCED, Debug)")));
    EXPECT_EQ(log.Lines.last(), QStringLiteral("Successfully Rolled Back Changes."));
    force = false;
    ASSERT_TRUE(DB()->Connect(Path(), true));
    EXPECT_EQ(log.Lines.last(), QStringLiteral("Done."));
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT ModelVersionNumber FROM ModelVersion")).toDouble(), kvCurrentModelVersion);
}

// Data of a newer model is refused before the connect writes anything:
// no table is added, no session row made.
TEST_P(DBEvolverTest, NewerDatabaseIsRefusedBeforeAnythingIsWritten)
{
    MakeOldDatabase(kvCurrentModelVersion + 0.01);
    bool terminated = false;
    Host()->OnTerminateApplication = [&] { terminated = true; };
    TEventRecorder events;
    EXPECT_THROW(DB()->Connect(Path(), true), EkvSilentAbort);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(events.Count(kvecSchemaBuildStart), 0);
    EXPECT_FALSE(DB()->IsConnected());

    std::unique_ptr<TBroker> look;
    if (IsPostgres())
        look = Scratch().NewBroker();
    else {
        look = std::make_unique<TSqliteBroker>(QDir(Path()).filePath(TDM_DB::DatabaseFileName()));
        look->Connect();
    }
    EXPECT_FALSE(look->HasTable(QStringLiteral("Sessions")));
    EXPECT_FALSE(look->HasTable(QStringLiteral("LineItems")));
}

INSTANTIATE_BOTH_ENGINES(DBEvolverTest);

// Every change of the model bumps the model version, so that the upgrade
// runs on the databases made before it: the checksum of each version's
// model is kept here, and a model that changed under the same version
// fails.
TEST(ModelVersionRule, TheModelOfEachVersionIsKnown)
{
    const std::map<double, QString> known = {
        {3.04, QStringLiteral("13713224855209861571112065613944119190219")},
        {3.05, QStringLiteral("13418713720578124111641571371962485513011054")},
        {3.06, QStringLiteral("15215413278302514512411496119115687930169")},
        {3.07, QStringLiteral("913421219921731332224065115519116196153")},
    };
    const auto found = known.find(kvCurrentModelVersion);
    ASSERT_NE(found, known.end()) << "record the checksum of model version " << kvCurrentModelVersion << ": "
                                  << ModelChecksum().toStdString();
    EXPECT_EQ(ModelChecksum().toStdString(), found->second.toStdString())
        << "the model changed: bump kvCurrentModelVersion (kvboModelVersion.h), add the upgrade step the change "
           "needs and record the new checksum here";
}
