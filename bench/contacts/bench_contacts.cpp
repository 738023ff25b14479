// The contact import as a shop meets it: a delimited file of 50,000 rows
// opened in the "Import Contacts" wizard (read, decoded, split and shown in
// its grid), and 10,000 checked rows imported as new customers on SQLite
// and on PostgreSQL (a throwaway cluster on loopback, see BenchPostgres.h),
// the list's full reload at the end included.

#include "BenchPostgres.h"
#include "BenchRun.h"
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistentModel.h"
#include "QuillaryModel.h"
#include "Quillui.h"
#include "SqliteBroker.h"
#include "kvContactConduitImpl.h"
#include "kvCoreModel.h"
#include "kvuiContactConduitWizard.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include <memory>

namespace {

TBenchRun* gRun = nullptr;
TBenchPostgres* gPostgres = nullptr;

QByteArray ContactsFile(int aRows)
{
    QByteArray text("Company,Contact,Phone,E-mail,Street,City,State,Zip\r\n");
    for (int i = 0; i < aRows; ++i)
        text += QStringLiteral("\"Customer %1, Inc.\",Pat O'Neil %1,555-%2,pat%1@example.com,%1 Main St,Springfield,IL,62701\r\n")
                    .arg(i)
                    .arg(i % 10000, 4, 10, QLatin1Char('0'))
                    .toUtf8();
    return text;
}

QString WriteFile(const QString& aName, int aRows)
{
    const QString name = gRun->FilePath(aName);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(ContactsFile(aRows));
    return name;
}

void BM_OpenFileInWizard(benchmark::State& state)
{
    const QString file = WriteFile(QStringLiteral("open.csv"), int(state.range(0)));
    for (auto _ : state) {
        TContactConduitWizard wizard;
        wizard.show();
        wizard.LoadFile(file);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(wizard.Conduit().GetMemTable().RowCount());
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_OpenFileInWizard)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportCheckedRows(benchmark::State& state)
{
    constexpr int kRows = 10000;
    TkvContactConduit2 conduit;
    conduit.SetRawText(QString::fromUtf8(ContactsFile(kRows)));
    for (qint32 row = 0; row < kRows; ++row)
        conduit.SetChecked(row, true);
    TkvContactMap& map = conduit.ContactMap();
    map.CompanyCol = 1;
    map.ContactCol = 2;
    map.Phone1Col = 3;
    map.EmailCol = 4;
    map.BAddr1Col = 5;
    map.BCityCol = 6;
    map.BStateCol = 7;
    map.BZipCol = 8;
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TBroker> broker;
        if (state.range(0) == 1) {
            broker = gPostgres->NewDatabase();
            if (!broker) {
                state.SkipWithError(("PostgreSQL is not available: " + gPostgres->Reason()).toStdString().c_str());
                return;
            }
        } else {
            broker = std::make_unique<TSqliteBroker>(gRun->FilePath(QStringLiteral("shop-%1.db").arg(number++)));
            broker->Connect();
        }
        TDatabaseBuilder(broker.get(), TPersistentModel::Live()).Build();
        TBroker::SetDefault(broker.get());
        state.ResumeTiming();
        conduit.ImportCheckedContacts({});
        state.PauseTiming();
        TBroker::SetDefault(nullptr);
        broker.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(kRows);
}
BENCHMARK(BM_ImportCheckedRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    TBenchRun run;
    QApplication app(argc, argv);
    TkvStartup startup{QuillUiLibrary, QuillaryModelLibrary};
    BuildCoreModel();

    gRun = &run;
    run.RunWithPostgres(argc, argv, gPostgres);
    gRun = nullptr;

    return 0;
}
