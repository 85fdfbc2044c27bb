// The grade of bench/engine compiled to an op list and run by the interpreter over a float frame
// (1920 x 1080 and 3840 x 2160) on the CPU device and on OpenCL, the double-precision CPU engine
// beside it; then a transform-only grade beside OpenColorIO's CPU processor doing the same
// transform. The CPU device runs in blocks by the widest instruction set of the processor; each
// supported instruction set and the kernel text's own C++ build (one pixel per work item) run beside
// it for comparison.

#include <deque>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/program/OcioReference.hpp"
#include "core/engine/GPUProgram.hpp"
#include "core/engine/Picture.hpp"
#include "core/engine/PictureRows.hpp"
#include "core/engine/Prepared.hpp"
#include "core/engine/VectorInterpreter.hpp"
#include "tests/core/engine/InterpreterRunner.hpp"
#include "tests/support/GradeBuilders.hpp"
#include "tests/support/TestPictures.hpp"

#include "QuorinProCpuKernels.hpp"

namespace {

using builders::cameraInput;
using builders::typicalGrade;

struct FrameSize {
    int width;
    int height;
    const char* name;
};
constexpr FrameSize kSizes[] = {{1920, 1080, "1080p"}, {3840, 2160, "4K"}};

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
std::vector<float> frame(FrameSize size) { return testing_support::edgesAndNoise(size.width, size.height, 0.04f).rgba; }

// The kernel alone, with frame, op list and tables on the device.
void interpreter(benchmark::State& state, std::shared_ptr<platform::gpu::Device> device,
                 platform::gpu::KernelSource source, Grade (*grade)(), FrameSize size)
{
    if (!device) {
        state.SkipWithError("no such device");
        return;
    }
    InterpreterRunner runner(device, source);
    if (!runner.ready()) {
        state.SkipWithError(runner.error().c_str());
        return;
    }
    const auto compiled = GPUProgram::compile(ColorEngine::Prepared(grade()));
    const auto program = runner.upload(GPUProgram::floats(compiled->program), compiled->slots);
    const std::vector<float> pixels = frame(size);
    auto input = device->makeBuffer(pixels.data(), pixels.size() * sizeof(float));
    auto output = device->makeBuffer(pixels.size() * sizeof(float));
    // The first dispatch builds the kernel on some devices.
    runner.dispatch(program, input, output, size.width, size.height);
    for (auto _ : state)
        if (!runner.dispatch(program, input, output, size.width, size.height)) {
            state.SkipWithError(runner.error().c_str());
            break;
        }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void cpuEngine(benchmark::State& state, FrameSize size)
{
    const ColorEngine::Prepared prepared(typicalGrade());
    const std::vector<float> source = frame(size);
    std::vector<float> graded(source.size());
    const double w = size.width;
    const double h = size.height;
    for (auto _ : state) {
        ColorEngine::forEachRow(size.height, [&](int y) {
            for (int x = 0; x < size.width; ++x) {
                const size_t at = (size_t(y) * size_t(size.width) + size_t(x)) * 4;
                const float* in = source.data() + at;
                const PicturePlace place{(x + 0.5) / w, (y + 0.5) / h, w / h};
                const RGB rgb = prepared.outputRGB({in[0], in[1], in[2]}, place);
                graded[at] = float(rgb.x);
                graded[at + 1] = float(rgb.y);
                graded[at + 2] = float(rgb.z);
                graded[at + 3] = in[3];
            }
        });
        benchmark::DoNotOptimize(graded.data());
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// The CPU kernel set with mirandelApply run by one variant, kept for the whole run.
const platform::gpu::cpu::KernelSet* variantKernels(const GPUProgram::vectorised::Variant& variant)
{
    // Deques: what was handed out stays where it is.
    static std::deque<std::vector<platform::gpu::cpu::KernelEntry>> entries;
    static std::deque<platform::gpu::cpu::KernelSet> sets;
    entries.push_back(GPUProgram::vectorised::withVariant(QuorinProCpuKernels(), variant));
    sets.push_back({QuorinProCpuKernels().name, entries.back().data(), entries.back().size()});
    return &sets.back();
}

template<class... A> void add(const std::string& name, A&&... args)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<A>(args)...)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void registerAll()
{
    using platform::gpu::Backend;
    const auto cpu = platform::gpu::cpuDevice();
    const platform::gpu::KernelSource source = GPUProgram::kernelSource();
    platform::gpu::KernelSource scalar = source;
    scalar.cpuKernels = &QuorinProCpuKernels();
    std::vector<std::pair<std::string, platform::gpu::KernelSource>> variants;
    for (const auto& variant : GPUProgram::vectorised::supportedVariants()) {
        platform::gpu::KernelSource s = source;
        s.cpuKernels = variantKernels(variant);
        variants.emplace_back(variant.name, s);
    }
    for (const FrameSize& size : kSizes) {
        const std::string grade = std::string("typicalGrade/") + size.name;
        add(grade + "/interpreter/CPU", interpreter, cpu, source, &typicalGrade, size);
        for (const auto& [name, s] : variants)
            add(grade + "/interpreter/CPU-" + name, interpreter, cpu, s, &typicalGrade, size);
        add(grade + "/interpreter/CPU-kernel-text", interpreter, cpu, scalar, &typicalGrade, size);
        add(grade + "/interpreter/OpenCL", interpreter, platform::gpu::device(Backend::opencl), source, &typicalGrade,
            size);
        add(grade + "/engine/double", cpuEngine, size);
        const std::string transform = std::string("transformOnly/") + size.name;
        add(transform + "/interpreter/CPU", interpreter, cpu, source, &transformOnlyGrade, size);
        add(transform + "/interpreter/CPU-kernel-text", interpreter, cpu, scalar, &transformOnlyGrade, size);
        bench::registerOcioTransform(transform + "/OpenColorIO", ColorEngine::CSTStep(cameraInput()).matrix(),
                                     size.width, size.height);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
