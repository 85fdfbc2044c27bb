#pragma once
// Another library's evaluation of the same curves, benchmarked beside ours when available.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/model/Transfer.hpp"

namespace bench {

enum class Direction { decode, encode };

// Values evaluated per iteration (a multiple of 3, so that references can pack them as RGB).
inline constexpr size_t kValues = 1'000'002;

// Registers the reference's benchmark of this curve and direction under `name`, when it has the
// curve. `input` holds the kValues values to evaluate.
void registerReference(const std::string& name, Transfer transfer, Direction direction,
                       const std::vector<double>& input);

// Reports the time per value (printed with its SI prefix, e.g. "7.4ns").
inline void reportPerValue(benchmark::State& state)
{
    state.counters["time_per_value"] = benchmark::Counter(
        double(kValues), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace bench
