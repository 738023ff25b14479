// The multi-user server's relay on loopback: one station sends 10,000 events,
// nine others each receive all of them, in order. The server runs the real
// service in a thread of its own, the receiving stations in three more, every station
// over its own TLS connection. Events a second through the server: the
// "events/s" counter (10,000 events per iteration, however many receivers).

#include "LoopThread.h"
#include "MUServerLibrary_Intf.h"
#include "kvMUServerChannel.h"
#include "kvMUServerService.h"
#include "kvServerTls.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

const QByteArray kSecret = "relay-benchmark-secret";
constexpr int kEvents = 10000;
constexpr int kReceivers = 9;
constexpr int kReceiverThreads = 3;

// The certificate and key are read as PEM, the default of both Qt constructors, and the key as an
// elliptic-curve one.
TkvTlsIdentity NewIdentity()
{
    QByteArray certificate, key;
    kvMakeSelfSignedCertificate(QStringLiteral("relay-benchmark"), certificate, key);
    return {QSslCertificate(certificate), QSslKey(key, QSsl::Ec)};
}

// Set up in order: the server, whose port and fingerprint the stations need, then the receivers,
// then the sender, which is opened on the benchmark's own thread.
struct TRelay
{
    TRelay()
    {
        const TkvTlsIdentity identity = NewIdentity();
        fingerprint = kvCertificateFingerprint(identity.Certificate);
        // The receivers read port straight after this, so the code relies on the function having
        // run by the time the TLoopThread is constructed.
        server = std::make_unique<TLoopThread>([this, identity] {
            auto* service = new TMUServerService(kSecret, nullptr);
            // Port 0 lets the system pick a free port, which is read back once the service
            // listens.
            service->Listen(QHostAddress::LocalHost, 0, identity);
            port = service->Port();
            return std::function<void()>([service] { delete service; });
        });
        // The receiving stations share three threads: what is timed is the
        // server, not the switching between many threads.
        for (int t = 0; t < kReceiverThreads; ++t) {
            receivers.push_back(std::make_unique<TLoopThread>([this, t] {
                // Held by a shared_ptr because the clean-up function returned below must be
                // copyable to fit in a std::function, and a vector of unique_ptr is not.
                auto channels = std::make_shared<std::vector<std::unique_ptr<TkvMUServerChannel>>>();
                // Deals the stations out in turn: thread 0 takes 0, 3 and 6, thread 1 takes 1, 4
                // and 7, thread 2 takes 2, 5 and 8.
                for (int r = t; r < kReceivers; r += kReceiverThreads) {
                    auto channel = std::make_unique<TkvMUServerChannel>();
                    channel->PinnedFingerprint = fingerprint;
                    channel->Open(QStringLiteral("127.0.0.1"), port, kSecret);
                    // Each channel keeps its own last number, starting at -1 so that event 0 is in
                    // order. After a gap it goes on from the number received: 4, 6, 7 counts one
                    // fault, not two.
                    channel->OnServerEvent = [this, last = -1](const TkvServerEvent& e) mutable {
                        if (e.IntegerData != last + 1)
                            outOfOrder.fetch_add(1);
                        last = e.IntegerData;
                        if (e.IntegerData == target.load())
                            done.release();
                    };
                    channels->push_back(std::move(channel));
                }
                return std::function<void()>([channels] { channels->clear(); });
            }));
        }
        sender.PinnedFingerprint = fingerprint;
        sender.Open(QStringLiteral("127.0.0.1"), port, kSecret);
    }

    QString fingerprint;
    std::unique_ptr<TLoopThread> server;
    std::vector<std::unique_ptr<TLoopThread>> receivers;
    TkvMUServerChannel sender;
    quint16 port = 0;
    // No event is numbered -1, so nothing matches until an iteration sets its target. It is atomic
    // because the benchmark's thread writes it while the receiver threads read it.
    std::atomic<int> target{-1};
    std::atomic<int> outOfOrder{0};
    QSemaphore done;
};

void BM_Relay10Stations(benchmark::State& state)
{
    TRelay relay;
    TkvServerEvent event;
    event.Code = 1002;
    event.StringData = "";
    event.InstantObjectInfo().InstantClassName = "TQLboCustomer";
    event.InstantObjectInfo().InstantID = "0123456789ABCDEF0123456789ABCDEF";
    event.InstantObjectInfo().InstantUpdateCount = 1;
    event.SenderID = "sender";
    // Numbering runs on across iterations, 0 to 9,999 and then 10,000 to 19,999, because the
    // receivers' order check does not start over.
    int next = 0;
    for (auto _ : state) {
        // Set before the first send; a receiver that met the last event under an old target would
        // not release the semaphore.
        relay.target = next + kEvents - 1;
        for (int i = 0; i < kEvents; ++i) {
            event.IntegerData = next++;
            relay.sender.SendEvent(event);
        }
        relay.sender.Flush();
        // Each receiver releases once, at the target event, so nine permits mean that all of them
        // have reached it.
        relay.done.acquire(kReceivers);
    }
    if (relay.outOfOrder.load() != 0)
        state.SkipWithError("events arrived out of order");
    state.counters["events/s"] =
        benchmark::Counter(double(state.iterations()) * kEvents, benchmark::Counter::kIsRate);
    state.counters["deliveries/s"] =
        benchmark::Counter(double(state.iterations()) * kEvents * kReceivers, benchmark::Counter::kIsRate);
}
// Real time is used because the work is done in other threads while this one waits; its own CPU
// time would leave that out.
BENCHMARK(BM_Relay10Stations)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
