// Event dispatch through the global dispatcher with its history full:
// events a second with 10 and 100 attached observers.

#include "kvEvents.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Each benchmark builds one Bus before its timed loop, sends through the global kvEventDispatcher
// and reads Sum afterwards. The observers add every event's integer to Sum, which gives dispatch a
// visible result. The lambdas hold this, so a Bus must stay where it was built.
struct Bus
{
    explicit Bus(int aObservers)
    {
        kvEventsInitialize();
        for (int i = 0; i < aObservers; ++i)
            Observers.push_back(std::make_unique<TkvEventObserver>([this](const TkvEvent& e) {
                Sum += e.IntegerData();
            }));
        // Sent ahead of the timed loop, so filling the history is not measured. The observers
        // already receive these events, so Sum does not start at zero there.
        for (int i = 0; i < TkvEventDispatcher::MaxEvents; ++i)
            kvEventDispatcher->SendEvent(quint16(kvecObjectRecalculated), i);
    }
    ~Bus()
    {
        // Members are destroyed after the destructor's body, so without this the observers would
        // outlive kvEventsFinalize.
        Observers.clear();
        kvEventsFinalize();
    }
    std::vector<std::unique_ptr<TkvEventObserver>> Observers;
    qint64 Sum = 0;
};

void BM_DispatchIntegerEvent(benchmark::State& state)
{
    Bus bus(int(state.range(0)));
    qint32 i = 0;
    for (auto _ : state)
        kvEventDispatcher->SendEvent(quint16(kvecObjectRecalculated), ++i);
    benchmark::DoNotOptimize(bus.Sum);
    state.SetItemsProcessed(state.iterations());
    state.counters["history"] = double(kvEventDispatcher->Events().size());
}
BENCHMARK(BM_DispatchIntegerEvent)->Arg(10)->Arg(100);

void BM_DispatchStringEvent(benchmark::State& state)
{
    Bus bus(int(state.range(0)));
    const QString text = QStringLiteral("libplatenjet.so");
    for (auto _ : state)
        kvEventDispatcher->SendEvent(quint16(kvecPluginLibraryLoading), text);
    benchmark::DoNotOptimize(bus.Sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchStringEvent)->Arg(10)->Arg(100);

} // namespace

BENCHMARK_MAIN();
