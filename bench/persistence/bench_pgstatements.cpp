// The client's cost of one statement on PostgreSQL: the instructions the
// program runs for it, counted by callgrind, and the round trips it makes
// to the server, counted in libpq's trace of the messages it sends. Four
// statements, each warmed up first (its statement kept prepared), then run
// a fixed number of times:
//   retrieve  RetrieveObject of a stored object that is not live (it reads)
//   store     StoreObject of a changed object
//   execute   TBroker::Execute of a SELECT by Id with one value
//   selector  a TSelector finding a few objects by a value
// Run it under `valgrind --tool=callgrind --collect-atstart=no`: collection
// is on only around the measured runs, and each statement's count is dumped
// under its name. bench/persistence/pg-statement-costs does so and prints
// the table. Without valgrind it prints the round trips alone.
//
// Counted on the optimised build, instructions and round trips per
// statement: before, with the broker on Qt's driver; after, with the broker
// on its own libpq connection: only the settings the server reports
// compared before a statement (none right after the broker's BEGIN), no
// regular expression per run, no reading ahead for a class without parts.
//   statement   before             after
//   retrieve    21,836  1          20,032  1
//   store       24,763  3          20,728  3
//   execute     16,462  1          12,958  1
//   selector    79,069  2          64,670  1

#include "BenchPostgres.h"
#include "Broker.h"
#include "DatabaseBuilder.h"
#include "PersistenceLibrary.h"
#include "PersistentModel.h"
#include "PersistentObject.h"
#include "PostgresBroker.h"
#include "Selector.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <libpq-fe.h>

namespace {

// The runs of each statement measured.
constexpr int kRuns = 200;
// The objects stored; a selector finds the kBatch objects of one batch.
constexpr int kObjects = 400;
constexpr int kBatch = 4;

const char* const kModel = R"(<Model>
  <Class Name="TBenchItem" Storage="Stored" Table="BenchItems">
    <Attribute Name="Name" Kind="String" Size="40"/>
    <Attribute Name="Quantity" Kind="Integer"/>
    <Attribute Name="Batch" Kind="Integer"/>
    <Attribute Name="Active" Kind="Boolean"/>
  </Class>
</Model>)";

const QString kClass = QStringLiteral("TBenchItem");

pg_conn* Handle(TBroker& aBroker)
{
    return static_cast<TPostgresBroker&>(aBroker).Connection().Handle();
}

// The messages that each end a round trip: a simple query, or the Sync
// that ends the messages of a statement run through the extended protocol.
int RoundTripsIn(FILE* aTrace)
{
    std::rewind(aTrace);
    int trips = 0;
    char line[4096];
    bool lineStart = true;
    while (std::fgets(line, sizeof line, aTrace)) {
        // A message's line: "F\t<length>\t<type>..." (no time stamps).
        if (lineStart && std::strncmp(line, "F\t", 2) == 0) {
            const char* type = std::strchr(line + 2, '\t');
            if (type && (std::strncmp(type + 1, "Sync", 4) == 0 || std::strncmp(type + 1, "Query\t", 6) == 0))
                ++trips;
        }
        lineStart = std::strchr(line, '\n') != nullptr;
    }
    return trips;
}

struct TCase
{
    const char* Name;
    // Readies run i outside the count (a value to change, say).
    std::function<void(int)> Before;
    std::function<void(int)> Run;
};

// Runs the case kRuns times with callgrind collecting and dumps the count
// under its name, then kRuns times again with libpq tracing: the round
// trips per run.
double Measure(TBroker& aBroker, const TCase& aCase)
{
    for (int i = 0; i < kRuns; ++i) {
        if (aCase.Before)
            aCase.Before(i);
        CALLGRIND_TOGGLE_COLLECT;
        aCase.Run(i);
        CALLGRIND_TOGGLE_COLLECT;
    }
    CALLGRIND_DUMP_STATS_AT(aCase.Name);

    FILE* trace = std::tmpfile();
    PQtrace(Handle(aBroker), trace);
    PQsetTraceFlags(Handle(aBroker), PQTRACE_SUPPRESS_TIMESTAMPS);
    for (int i = 0; i < kRuns; ++i) {
        if (aCase.Before)
            aCase.Before(i);
        aCase.Run(i);
    }
    PQuntrace(Handle(aBroker));
    const double trips = double(RoundTripsIn(trace)) / kRuns;
    std::fclose(trace);
    return trips;
}

int RunAll(TBenchPostgres& aPostgres)
{
    std::unique_ptr<TBroker> broker = aPostgres.NewDatabase();
    if (!broker) {
        std::fprintf(stderr, "PostgreSQL is not available: %s\n", qPrintable(aPostgres.Reason()));
        return 1;
    }
    TDatabaseBuilder(broker.get()).Build();

    QStringList ids;
    broker->BeginTransaction();
    for (int i = 0; i < kObjects; ++i) {
        auto item = TPersistentObject::Create(kClass);
        item->SetBroker(broker.get());
        item->SetValue(QStringLiteral("Name"), QStringLiteral("Item %1").arg(i));
        item->SetValue(QStringLiteral("Quantity"), i);
        item->SetValue(QStringLiteral("Batch"), i / kBatch);
        item->SetValue(QStringLiteral("Active"), i % 2 == 0);
        item->Store();
        ids << item->Id();
    }
    broker->CommitTransaction();

    // Live while the stores run, so that each store writes a change only.
    std::vector<TObjectRef<TPersistentObject>> live;
    const auto idOf = [&](int aRun) { return ids.at(aRun % kObjects); };
    const QString byId = QStringLiteral("SELECT Name, Quantity FROM BenchItems WHERE Id = ?");
    const QString byBatch = QStringLiteral("SELECT * FROM TBenchItem WHERE Batch = :Batch");
    int found = 0;

    const std::vector<TCase> cases = {
        {"retrieve", nullptr,
         [&](int aRun) {
             // Released at once: the next retrieve of it reads again.
             auto item = broker->RetrieveObject(kClass, idOf(aRun));
             found += item ? 1 : 0;
         }},
        {"store",
         [&](int aRun) {
             while (live.size() <= size_t(aRun))
                 live.push_back(broker->RetrieveObject(kClass, idOf(int(live.size()))));
             TPersistentObject* item = live.at(size_t(aRun)).Get();
             item->SetValue(QStringLiteral("Quantity"), item->Value(QStringLiteral("Quantity")).toInt() + 1);
         },
         [&](int aRun) { broker->StoreObject(live.at(size_t(aRun)).Get(), TConflictAction::Fail); }},
        {"execute", nullptr,
         [&](int aRun) {
             QSqlQuery q = broker->Execute(byId, {idOf(aRun)});
             found += q.next() && q.value(1).toInt() >= 0 ? 1 : 0;
         }},
        {"selector", nullptr,
         [&](int aRun) {
             TSelector selector(broker.get());
             selector.SetCommand(byBatch);
             selector.SetParam(QStringLiteral("Batch"), aRun % (kObjects / kBatch));
             found += int(selector.Open().size());
         }},
    };

    std::printf("statement\truns\tround trips per run\n");
    for (const TCase& c : cases) {
        // Warmed up: the statements kept prepared, the plans built.
        for (int i = 0; i < 10; ++i) {
            if (c.Before)
                c.Before(i);
            c.Run(i);
        }
        const double trips = Measure(*broker, c);
        std::printf("%s\t%d\t%.2f\n", c.Name, kRuns, trips);
    }
    live.clear();
    // Every run found its rows: 1 per retrieve and execute, kBatch per
    // selector, each run 10 times to warm up and kRuns times twice.
    const int expected = (10 + 2 * kRuns) * (1 + 1 + kBatch);
    if (found != expected) {
        std::fprintf(stderr, "the statements found %d rows of %d\n", found, expected);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PersistenceInitialize();
    TPersistentModel::Live()->LoadFromXML(kModel);
    QTemporaryDir temp;
    TBenchPostgres postgres(temp.filePath(QStringLiteral("pg")));
    // The broker closes inside, before the cluster stops.
    return RunAll(postgres);
}
