// SaveSettings and LoadSettings of the 31 values on a settings file in a fresh directory
// under /tmp; every save replaces the file through a temporary file flushed to disk.
#include <benchmark/benchmark.h>

#include <string>

#include "config/Settings.h"
#include "support/TemporaryDirectory.h"

namespace {

IssuingState TypicalState()
{
    // A fixed argument instead of the current time gives every run the same starting values.
    IssuingState state = DefaultIssuingState(1700000000);
    state.CVCA.PrivateKeyFile = "C:\\keys\\CVCATEST00001.pkcs8";
    state.DV.CountryCode = "DE";
    state.DV.MnemonicKey = "DVTEST";
    state.DV.PrivateKeyFile = "/home/operator/keys/DEDVTEST00001.pkcs8";
    state.IS.PrivateKeyFile = "/home/operator/keys/DEISTEST00001.pkcs8";
    return state;
}

void BM_SaveSettings(benchmark::State& bench)
{
    TemporaryDirectory directory;
    IssuingState state = TypicalState();
    if (!SaveSettings(state, directory.Path()))
        bench.SkipWithError("the first save failed");
    for (auto _ : bench) {
        ++state.IS.SerialNumber;
        if (!SaveSettings(state, directory.Path()))
            bench.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

void BM_LoadSettings(benchmark::State& bench)
{
    TemporaryDirectory directory;
    if (!SaveSettings(TypicalState(), directory.Path()))
        bench.SkipWithError("save failed");
    for (auto _ : bench) {
        IssuingState state = DefaultIssuingState(0);
        LoadSettings(state, directory.Path());
        benchmark::DoNotOptimize(state);
    }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

} // namespace
