// The deliberate cost of a user's password: hashing a new one (Argon2id
// with a fresh salt) and checking a typed one against the stored hash, as
// the user editor and the login pay them. Both should take 50-500 ms.

#include "qlboUser.h"

#include <benchmark/benchmark.h>

namespace {

const QString kPassword = QStringLiteral("Sign$hop-2024");

void BM_HashPassword(benchmark::State& aState)
{
    for (auto _ : aState)
        benchmark::DoNotOptimize(qlboHashPassword(kPassword));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CheckPassword(benchmark::State& aState)
{
    const QString hash = qlboHashPassword(kPassword);
    for (auto _ : aState)
        benchmark::DoNotOptimize(qlboPasswordMatchesHash(kPassword, hash));
}
BENCHMARK(BM_CheckPassword)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
