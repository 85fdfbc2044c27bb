// bench_transfers: decode and encode of every transfer over a million values each, with the
// reference library's figure for the same curve on the line below when it has the curve.
// "time_per_value" is the figure to compare (ours works in double, references may use float).
// The camera-profile load, which the table curves pay once per process, runs first.

#include <string>
#include <vector>

#include "bench/transfers/CameraProfilesBenchmark.hpp"
#include "bench/transfers/Reference.hpp"
#include "core/model/TransferFunction.hpp"

namespace {

// Codes over [-0.05, 1.05], the range real pictures reach, and the linear values they decode to.
std::vector<double> codes()
{
    std::vector<double> values(bench::kValues);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = -0.05 + 1.1 * double(i) / double(values.size() - 1);
    return values;
}

void run(benchmark::State& state, Transfer t, bench::Direction direction, const std::vector<double>& input)
{
    const TransferFunction& function = transfer::function(t);
    std::vector<double> output(input.size());
    for (auto _ : state) {
        if (direction == bench::Direction::decode)
            for (size_t i = 0; i < input.size(); ++i)
                output[i] = function.decode(input[i]);
        else
            for (size_t i = 0; i < input.size(); ++i)
                output[i] = function.encode(input[i]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    bench::reportPerValue(state);
}

void registerAll()
{
    static const std::vector<double> codeValues = codes();
    for (const Transfer t : transfer::allCases()) {
        const TransferFunction& function = transfer::function(t);
        std::vector<double> linear(codeValues.size());
        for (size_t i = 0; i < codeValues.size(); ++i)
            linear[i] = function.decode(codeValues[i]);

        const std::pair<bench::Direction, std::vector<double>> cases[] = {
            {bench::Direction::decode, codeValues},
            {bench::Direction::encode, std::move(linear)},
        };
        for (const auto& [direction, input] : cases) {
            const std::string name =
                std::string(direction == bench::Direction::decode ? "decode/" : "encode/") + transfer::name(t);
            benchmark::RegisterBenchmark(
                (name + "/ours").c_str(),
                [t, direction = direction, input = input](benchmark::State& state) { run(state, t, direction, input); })
                ->Unit(benchmark::kMillisecond);
            bench::registerReference(name + "/OpenColorIO", t, direction, input);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::registerCameraProfiles();
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
