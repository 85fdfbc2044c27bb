// How long the .cube reader takes to refuse a file of one token as large as it reads (511 MiB), and
// how much memory it takes beyond the text itself (the peak resident size over the text's).

#include <benchmark/benchmark.h>

#include <string>

#include <sys/resource.h>

#include "core/model/CubeLUT.hpp"

namespace {

constexpr size_t kTextBytes = size_t(511) << 20;

double peakResidentMiB()
{
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void refuseOneToken(benchmark::State& state, char filler)
{
    const std::string text(kTextBytes, filler);
    const double withText = peakResidentMiB();
    bool refused = true;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(CubeLUT::parse(text));
            refused = false;
        } catch (const CubeLUT::ParseError&) {
        }
    }
    if (!refused)
        state.SkipWithError("the token was read as a LUT");
    state.counters["MiB_beyond_text"] = peakResidentMiB() - withText;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextBytes));
}

BENCHMARK_CAPTURE(refuseOneToken, letters, 'x')->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(refuseOneToken, digits, '7')->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
