// The machine's ceiling for the engine's kind of arithmetic: eight-lane double vectors,
// multiplications and additions kept apart (no fused multiply-add), as the band kernels compute.
// Twelve independent chains per call, so only throughput counts, not latency. Reported as lane
// multiplications plus additions per second (double-precision operations per second).

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{

typedef double Lanes __attribute__((vector_size(8 * sizeof(double))));

// The same code generation as the kernels: one clone per instruction set.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(__clang__)
#define KESTRUNE_LIMIT_CLONES
#else
#define KESTRUNE_LIMIT_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif

KESTRUNE_LIMIT_CLONES __attribute__((noinline)) void MulAddChains(double* state, double factor,
                                                                  double term, long iterations)
{
    Lanes x[6];
    Lanes y[6];
    std::memcpy(x, state, sizeof x);
    std::memcpy(y, state + 48, sizeof y);
    const Lanes m = Lanes{} + factor;
    const Lanes a = Lanes{} + term;
    for (long i = 0; i < iterations; ++i)
    {
        for (int k = 0; k < 6; ++k)
        {
            x[k] = x[k] * m;
            y[k] = y[k] + a;
        }
    }
    std::memcpy(state, x, sizeof x);
    std::memcpy(state + 48, y, sizeof y);
}

void BM_MachineMulAddLimit(benchmark::State& state)
{
    constexpr long kIterations = 1 << 16;
    alignas(64) double chains[96];
    for (double& value : chains)
    {
        value = 1.0;
    }
    // 1 and 0 keep every value where it is (no overflow, no subnormals); the compiler cannot
    // see them, so every multiplication and addition is done.
    double factor = 1.0;
    double term = 0.0;
    benchmark::DoNotOptimize(factor);
    benchmark::DoNotOptimize(term);
    double operations = 0.0;
    for (auto _ : state)
    {
        MulAddChains(chains, factor, term, kIterations);
        benchmark::DoNotOptimize(chains);
        operations += static_cast<double>(kIterations) * 12 * 8;
    }
    state.counters["lane_ops_per_s"] = benchmark::Counter(operations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineMulAddLimit)->Unit(benchmark::kMillisecond);

} // namespace
