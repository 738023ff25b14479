// The run as a whole: the steps in their order with the log's shape, the
// closing actions, an error that ends the run, and a run without the
// machines plug-in.
#include "Q1ImportTestSupport.h"

#include "fgFixtureDocumentTables.h"
#include "fgFixtureImportTables.h"
#include "fgFixtureTables.h"
#include "fgError.h"
#include "kvHighNumberManager.h"
#include "kvLists.h"
#include "qlboCustomer.h"
#include "qlboEstimate.h"
#include "qlboSystemSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

const QString cSeparator(57, QLatin1Char('-'));

TEST_F(Q1ImportTest, AnEmptyRunLogsEveryStepInOrderAndSetsTheCounterToZero)
{
    fgWriteMachinesFixture(fFolder, false, 1);
    kvgHighNumberManager->SetHighNumber(kvHighEstimateNumber, QStringLiteral("1500"));
    const auto importer = Importer();
    importer->Run();

    EXPECT_TRUE(importer->Completed());
    EXPECT_FALSE(importer->Processing());
    // Every step in its order, each with one start and one completion line.
    QStringList captions;
    for (const QString& line : LogLines(QStringLiteral("Importing ")))
        captions.append(line.section(QStringLiteral(": "), 0, 0).mid(10));
    captions.removeFirst(); // "Quillary 1.x Data"
    QStringList expected;
    for (const TkvQ1Importer::TStep& step : TkvQ1Importer::Steps())
        expected.append(step.Caption);
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(LogLines(QStringLiteral("Completed ")).size(), 31);
    ASSERT_EQ(expected.size(), 31);
    EXPECT_EQ(expected[6], QStringLiteral("Customers"));
    EXPECT_EQ(expected[27], QStringLiteral("Job Status Flags"));

    // An empty table: the start line, "Clearing List", the completion line
    // (the caption with the date right after it), then the separator.
    const qsizetype vinyls = fLog.indexOf(QRegularExpression(QStringLiteral("^Importing Vinyls: .*")));
    ASSERT_GT(vinyls, 0);
    EXPECT_EQ(fLog[vinyls - 1], cSeparator);
    EXPECT_EQ(fLog[vinyls + 1], QStringLiteral("Clearing List"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Completed Vinyls\\d")).match(fLog[vinyls + 2]).hasMatch())
        << fLog[vinyls + 2].toStdString();
    EXPECT_EQ(fLog[vinyls + 3], cSeparator);

    // The run's own first and last lines.
    EXPECT_EQ(fLog[0], cSeparator);
    EXPECT_TRUE(fLog[1].startsWith(QStringLiteral("Importing Quillary 1.x Data: ")));
    EXPECT_EQ(fLog[2], cSeparator);
    EXPECT_TRUE(fLog[fLog.size() - 2].startsWith(QStringLiteral("Import complete: ")));
    EXPECT_EQ(fLog.last(), cSeparator);

    EXPECT_TRUE(SystemSettings->Q1DataImported());
    // The document steps ran and met no document.
    EXPECT_EQ(Counter(), QStringLiteral("0"));
}

TEST_F(Q1ImportTest, AMissingTableEndsTheRunAndLeavesTheCounterAlone)
{
    fgWriteMachinesFixture(fFolder);
    fgWriteImportTable(fFolder, QStringLiteral("shop"), {{{"CombinedProductionRate", 60.0}}});
    QFile::remove(QDir(fFolder).filePath(QStringLiteral("terms.DB")));
    kvgHighNumberManager->SetHighNumber(kvHighEstimateNumber, QStringLiteral("1500"));
    const auto importer = Importer();
    EXPECT_THROW(importer->Run(), EFirstGenError);

    // Step 1 stays imported; nothing after step 2 ran.
    EXPECT_EQ(Names(QStringLiteral("LaborRates_AcctLink")), (QStringList{"Design", "Production"}));
    EXPECT_EQ(LogLines(QStringLiteral("Importing Estimate Terms")).size(), 1);
    EXPECT_TRUE(LogLines(QStringLiteral("Importing Invoice Terms")).isEmpty());
    EXPECT_TRUE(LogLines(QStringLiteral("Import complete")).isEmpty());
    EXPECT_FALSE(importer->Completed());
    EXPECT_FALSE(importer->Processing());
    EXPECT_FALSE(SystemSettings->Q1DataImported());
    // The old documents are still there, and so is their counter.
    EXPECT_EQ(Counter(), QStringLiteral("1500"));
}

// A table whose header counts fewer records than its blocks hold would be
// read short: it is refused, and the run ends before its step completes.
TEST_F(Q1ImportTest, ATableThatWouldReadShortEndsTheRun)
{
    fgWriteMachinesFixture(fFolder);
    const QString customers = QDir(fFolder).filePath(QStringLiteral("customer.DB"));
    for (int counted : {0, 3}) {
        SCOPED_TRACE(counted);
        fLog.clear();
        TFixtureRows rows;
        for (int i = 1; i <= 7; ++i)
            rows.append({{"Company", QStringLiteral("Customer %1").arg(i)}});
        fgWriteImportTable(fFolder, QStringLiteral("customer"), rows);
        QFile file(customers);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(6));
        file.write(QByteArray(1, char(counted)) + QByteArray(3, '\0'));
        file.close();

        const auto importer = Importer();
        try {
            importer->Run();
            ADD_FAILURE() << "the run completed";
        } catch (const EFirstGenError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The table customer of Quillary 1 is damaged and cannot be read: it "
                                                  "claims %1 records, but its blocks hold 7.")
                                       .arg(counted));
        }
        EXPECT_EQ(LogLines(QStringLiteral("Importing Customers")).size(), 1);
        EXPECT_TRUE(LogLines(QStringLiteral("Completed Customers")).isEmpty());
        EXPECT_TRUE(LogLines(QStringLiteral("Import complete")).isEmpty());
        EXPECT_FALSE(SystemSettings->Q1DataImported());
    }
}

TEST_F(Q1ImportTest, WithoutTheMachinesPluginTheMachineStepsAreSkippedWithALine)
{
    const auto importer = Importer(false);
    importer->Run();
    EXPECT_TRUE(importer->Completed());
    const QStringList skipped = LogLines(QStringLiteral("Skipped: the machines import plug-in is not loaded"));
    ASSERT_EQ(skipped.size(), 5);
    EXPECT_TRUE(skipped[0].endsWith(QStringLiteral("no inkjet printers were imported.")));
    EXPECT_TRUE(Names(QStringLiteral("EmbroideryMachines")).isEmpty());
}

TEST_F(Q1ImportTest, MissingListsAreRegisteredWithTheirCaptionsAndRegisteredOnesKeepTheirs)
{
    kvgListRegistry->UnRegisterList(QStringLiteral("Threads"));
    kvgListRegistry->UnRegisterList(QStringLiteral("ThermalSubstrates_AcctLink"));
    kvgListRegistry->UnRegisterList(QStringLiteral("Vinyls"));
    kvgListRegistry->RegisterList(QStringLiteral("Vinyls"), QStringLiteral("Sign Vinyl"), QStringLiteral("Sign Vinyls"),
                                  ltTwoDimensionalItem, QString(), {});
    RunStep(&TkvQ1Importer::ImportThreads);
    RunStep(&TkvQ1Importer::ImportThermalSubstrates);
    RunStep(&TkvQ1Importer::ImportVinyls);
    const TkvCachedList* threads = kvgListRegistry->FindList(QStringLiteral("Threads"));
    ASSERT_TRUE(threads);
    EXPECT_EQ(threads->DisplayNamePlural(), QStringLiteral("Threads"));
    EXPECT_EQ(threads->ListType(), ltOneDimensionalItem);
    EXPECT_EQ(threads->Category(), QStringLiteral("Embroidered Items"));
    EXPECT_TRUE(threads->ShowInItemsMenu());
    EXPECT_EQ(kvgListRegistry->FindList(QStringLiteral("ThermalSubstrates_AcctLink"))->DisplayNameSingular(),
              QStringLiteral("Thermal Substrate"));
    EXPECT_EQ(kvgListRegistry->FindList(QStringLiteral("Vinyls"))->DisplayNameSingular(), QStringLiteral("Sign Vinyl"));
}

TEST_F(Q1ImportTest, TheDocumentStepsRunInTheRunWithItsLogProgressAndCounter)
{
    fgWriteMachinesFixture(fFolder, false, 1);
    fgWriteImportTable(fFolder, QStringLiteral("customer"), {{{"Company", QStringLiteral("Acme Signs")}}});
    const auto doc = [](qint32 aID, const char* aOldId = "") {
        TFgDocument d;
        d.ID = aID;
        d.OldId = QString::fromLatin1(aOldId);
        d.Customer = QStringLiteral("Acme Signs");
        d.Description = QStringLiteral("Sign %1").arg(aID);
        d.Date = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        return d;
    };
    // Estimates 1400 and 1200, job 1500, an archive numbered 9000 that does
    // not count.
    const QVariantMap freight = {{"Quantity", 2.0}, {"Description", "Freight"}, {"Each", 12.5}, {"Subtotal", 25.0}};
    fgWriteDocumentTables(fFolder, TFgDocumentKind::Estimates, {doc(1400), doc(1200)}, {{1400, 5, freight}});
    fgWriteDocumentTables(fFolder, TFgDocumentKind::Jobs, {doc(1500)}, {{1500, 5, freight}});
    fgWriteDocumentTables(fFolder, TFgDocumentKind::Archives, {doc(1, "9000")}, {{1, 5, freight}});
    kvgHighNumberManager->SetHighNumber(kvHighEstimateNumber, QStringLiteral("100"));

    const auto importer = Importer();
    QStringList estimateProgress;
    importer->SetProgress([&](const TkvQ1Progress& aWhere) {
        if (aWhere.Caption == QStringLiteral("Estimates"))
            estimateProgress.append(QStringLiteral("%1/%2").arg(aWhere.Row).arg(aWhere.RowCount));
    });
    importer->Run();

    ASSERT_TRUE(importer->Completed());
    EXPECT_EQ(Counter(), QStringLiteral("1500"));
    EXPECT_EQ(importer->HighestNumber(), 1500);
    EXPECT_EQ(LogLines(QStringLiteral("Imported Estimate #")),
              (QStringList{"Imported Estimate #1400", "Imported Estimate #1200"}));
    EXPECT_EQ(LogLines(QStringLiteral("Imported Job #")), QStringList{"Imported Job #1500"});
    EXPECT_EQ(LogLines(QStringLiteral("Imported Archive #")), QStringList{"Imported Archive #9000"});
    // Each document step starts and completes once, within the run's lines.
    for (const char* caption : {"Estimates", "Jobs", "Archives"}) {
        EXPECT_EQ(LogLines(QStringLiteral("Importing %1: ").arg(QString::fromLatin1(caption))).size(), 1) << caption;
        EXPECT_EQ(LogLines(QStringLiteral("Completed %1").arg(QString::fromLatin1(caption))).size(), 1) << caption;
    }
    EXPECT_TRUE(fLog[fLog.size() - 2].startsWith(QStringLiteral("Import complete: ")));
    EXPECT_EQ(estimateProgress, (QStringList{"0/0", "1/2", "2/2"}));

    // The estimate's customer is the one the customers step imported.
    QSqlQuery q = fBroker->Execute(QStringLiteral("SELECT Id FROM FinDocs WHERE Class=? AND Number=?"),
                                   {QStringLiteral("TQLboEstimate"), QStringLiteral("1400")});
    ASSERT_TRUE(q.next());
    const auto stored = TPersistentObject::Retrieve(QStringLiteral("TQLboEstimate"), q.value(0).toString());
    auto* estimate = dynamic_cast<TQLboEstimate*>(stored.Get());
    ASSERT_TRUE(estimate);
    const auto acme = Member<TQLboCustomer>(QStringLiteral("Customers"), QStringLiteral("Acme Signs"));
    ASSERT_TRUE(acme && estimate->Customer());
    EXPECT_EQ(estimate->Customer()->Id(), acme->Id());
    EXPECT_EQ(estimate->Total(), Currency::FromString(QStringLiteral("25.00")).value());
}

TEST_F(Q1ImportTest, CancelDuringTheEstimatesStepStillSetsTheCounterToWhatWasImported)
{
    fgWriteMachinesFixture(fFolder, false, 1);
    QVector<TFgDocument> documents;
    for (qint32 id : {1100, 1300, 1200}) {
        TFgDocument d;
        d.ID = id;
        d.Customer = QStringLiteral("Walk-in");
        documents.append(d);
    }
    fgWriteDocumentTables(fFolder, TFgDocumentKind::Estimates, documents, {});
    kvgHighNumberManager->SetHighNumber(kvHighEstimateNumber, QStringLiteral("5000"));
    const auto importer = Importer();
    importer->SetProgress([&](const TkvQ1Progress& aWhere) {
        if (aWhere.Caption == QStringLiteral("Estimates") && aWhere.Row == 2)
            importer->Cancel();
    });
    importer->Run();

    // The second estimate was the last: its row finished, nothing followed.
    EXPECT_TRUE(importer->Completed());
    EXPECT_EQ(LogLines(QStringLiteral("Imported Estimate #")),
              (QStringList{"Imported Estimate #1100", "Imported Estimate #1300"}));
    EXPECT_TRUE(LogLines(QStringLiteral("Importing Jobs")).isEmpty());
    // The old estimates were replaced: the counter follows the new ones.
    EXPECT_EQ(Counter(), QStringLiteral("1300"));
}

// A cancel asked for while a step begins, whichever step it is, is heard
// before that step does anything: the run ends there, its closing actions
// done. One asked for during a row ends the step after that row.
TEST_F(Q1ImportTest, CancelIsHeardAtTheNextStepOrRowWhateverTheStep)
{
    fgWriteMachinesFixture(fFolder, false, 1);
    const std::vector<TkvQ1Importer::TStep>& steps = TkvQ1Importer::Steps();
    for (int cancelAt = 1; cancelAt <= int(steps.size()); ++cancelAt) {
        SCOPED_TRACE(steps[size_t(cancelAt - 1)].Caption.toStdString());
        fLog.clear();
        const auto importer = Importer();
        importer->SetProgress([&](const TkvQ1Progress& aWhere) {
            if (aWhere.Step == cancelAt && aWhere.Row == 0)
                importer->Cancel();
        });
        importer->Run();
        // Only the steps before it logged their start.
        EXPECT_EQ(LogLines(QStringLiteral("Importing ")).size(), cancelAt); // with the run's own line
        EXPECT_FALSE(importer->Processing());
    }

    fLog.clear();
    fgWriteImportTable(fFolder, QStringLiteral("terms"),
                       {{{QStringLiteral("Terms"), QStringLiteral("Net 30")}},
                        {{QStringLiteral("Terms"), QStringLiteral("Net 60")}}});
    const auto importer = Importer();
    importer->SetProgress([&](const TkvQ1Progress& aWhere) {
        if (aWhere.Caption == QStringLiteral("Estimate Terms") && aWhere.Row == 1)
            importer->Cancel();
    });
    importer->Run();
    EXPECT_EQ(LogLines(QStringLiteral("Imported Net")), QStringList{QStringLiteral("Imported Net 30")});
    EXPECT_TRUE(LogLines(QStringLiteral("Importing Invoice Terms")).isEmpty());
}

} // namespace
