// The multi-user service under load on loopback: how long a station's
// sign-in (connection, TLS handshake, proof of the secret, welcome) takes
// while 2,000 other connections sit idle on the service, against the same
// sign-in on a quiet service. The service runs in a thread of its own, the
// idle connections and the signing-in station in the benchmark's.

#include "LoopThread.h"
#include "kvMUServerChannel.h"
#include "kvMUServerService.h"
#include "kvServerTls.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

const QByteArray kSecret = "serverload-benchmark-secret";

struct TService
{
    TService()
    {
        QByteArray certificate, key;
        kvMakeSelfSignedCertificate(QStringLiteral("serverload-benchmark"), certificate, key);
        const TkvTlsIdentity identity{QSslCertificate(certificate), QSslKey(key, QSsl::Ec)};
        fingerprint = kvCertificateFingerprint(identity.Certificate);
        thread = std::make_unique<TLoopThread>([this, identity] {
            auto* service = new TMUServerService(kSecret, nullptr);
            service->Listen(QHostAddress::LocalHost, 0, identity);
            port = service->Port();
            return std::function<void()>([service] { delete service; });
        });
    }

    QString fingerprint;
    std::unique_ptr<TLoopThread> thread;
    quint16 port = 0;
};

// As many open files as the system lets this process have.
bool RaiseFileLimit(rlim_t aWanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur >= aWanted;
}

void BM_SignIn(benchmark::State& state)
{
    const int idleCount = int(state.range(0));
    if (!RaiseFileLimit(rlim_t(idleCount) + 200)) {
        state.SkipWithError("this process may not open that many files");
        return;
    }
    TService service;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < idleCount; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), service.port);
        idle.push_back(std::move(socket));
    }
    for (auto& socket : idle)
        socket->waitForConnected(60000);
    for (auto _ : state) {
        TkvMUServerChannel station;
        station.PinnedFingerprint = service.fingerprint;
        station.Open(QStringLiteral("127.0.0.1"), service.port, kSecret);
        if (!station.IsOpen())
            state.SkipWithError("the station did not sign in");
    }
}
BENCHMARK(BM_SignIn)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
