// The grade of bench/engine compiled to an op list and run by the interpreter over a 1920 x 1080
// float frame on the CPU device and on OpenCL, the double-precision CPU engine beside it; then a
// transform-only grade beside OpenColorIO's CPU processor doing the same transform.

#include <benchmark/benchmark.h>

#include "bench/program/OcioReference.hpp"
#include "core/engine/GPUProgram.hpp"
#include "core/engine/Picture.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/Prepared.hpp"
#include "tests/core/engine/InterpreterRunner.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TestPictures.hpp"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using builders::cameraInput;
using builders::typicalGrade;

// The grade has a single flow whose one node carries just the camera input transform, which leaves
// the interpreter with the same kind of work as the OpenColorIO reference.
Grade transformOnlyGrade()
{
    Grade in;
    in.cst = cameraInput();
    Grade grade;
    grade.workingSpace = WorkingSpace::davinci;
    grade.flows = std::vector<Flow>{builders::flow({Flow::input}, in)};
    return grade;
}

// Edges, a ramp and some noise over the whole frame.
std::vector<float> frame() { return testing_support::edgesAndNoise(kWidth, kHeight, 0.04f).rgba; }

// The kernel alone, with frame, op list and tables on the device.
void interpreter(benchmark::State& state, platform::gpu::Backend backend, Grade (*grade)())
{
    auto device = platform::gpu::device(backend);
    if (!device) {
        state.SkipWithError("no such device");
        return;
    }
    InterpreterRunner runner(device);
    if (!runner.ready()) {
        state.SkipWithError(runner.error().c_str());
        return;
    }
    // Compiling, flattening the op list to floats and uploading it with its slots happen once, so
    // the loop times dispatches only.
    const auto compiled = GPUProgram::compile(ColorEngine::Prepared(grade()));
    const auto program = runner.upload(GPUProgram::floats(compiled->program), compiled->slots);
    const std::vector<float> pixels = frame();
    // Both buffers hold 1920 x 1080 x 4 floats, or 33,177,600 bytes. They are separate, so
    // repeated dispatches start from the source frame and not from the previous result.
    auto input = device->makeBuffer(pixels.data(), pixels.size() * sizeof(float));
    auto output = device->makeBuffer(pixels.size() * sizeof(float));
    // The first dispatch builds the kernel on some devices.
    runner.dispatch(program, input, output, kWidth, kHeight);
    for (auto _ : state)
        if (!runner.dispatch(program, input, output, kWidth, kHeight)) {
            // Leaving the loop at once keeps a failed dispatch from being repeated and timed.
            state.SkipWithError(runner.error().c_str());
            break;
        }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void cpuEngine(benchmark::State& state)
{
    // The grade is prepared once and then shared by all rows, so its setup is not timed.
    const ColorEngine::Prepared prepared(typicalGrade());
    const std::vector<float> source = frame();
    std::vector<float> graded(source.size());
    for (auto _ : state) {
        // Each call writes only the row it is given, so calls for different rows never touch the
        // same floats.
        ColorEngine::forEachRow(kHeight, [&](int y) {
            for (int x = 0; x < kWidth; ++x) {
                const size_t at = (size_t(y) * kWidth + size_t(x)) * 4;
                const float* in = source.data() + at;
                // Places are pixel centres as fractions of the frame: x runs from 0.5 / 1920,
                // about 0.00026, to 1919.5 / 1920, about 0.99974. The third value is the aspect
                // ratio, about 1.778.
                const PicturePlace place{(x + 0.5) / kWidth, (y + 0.5) / kHeight, double(kWidth) / kHeight};
                const RGB rgb = prepared.outputRGB({in[0], in[1], in[2]}, place);
                // The engine calculates in double and the result is narrowed to float on storing.
                // Alpha is copied because outputRGB returns colour only.
                graded[at] = float(rgb.x);
                graded[at + 1] = float(rgb.y);
                graded[at + 2] = float(rgb.z);
                graded[at + 3] = in[3];
            }
        });
        benchmark::DoNotOptimize(graded.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Registration at run time allows names with slashes and lets one function serve several backends
// and grades through its extra arguments.
void registerAll()
{
    using platform::gpu::Backend;
    benchmark::RegisterBenchmark("typicalGrade/interpreter/CPU", interpreter, Backend::cpu, &typicalGrade)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("typicalGrade/interpreter/OpenCL", interpreter, Backend::opencl, &typicalGrade)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("typicalGrade/engine/double", cpuEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("transformOnly/interpreter/CPU", interpreter, Backend::cpu, &transformOnlyGrade)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The reference gets the matrix that the engine itself derives from the same camera input, so
    // both sides use the same numbers between the curves. In a build with the empty
    // registerOcioTransform this call adds nothing and four benchmarks remain.
    bench::registerOcioTransform("transformOnly/OpenColorIO", ColorEngine::CSTStep(cameraInput()).matrix(), kWidth,
                                 kHeight);
}

} // namespace

// BENCHMARK_MAIN is not used because registerAll has to run before the benchmarks are selected and
// started.
int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
