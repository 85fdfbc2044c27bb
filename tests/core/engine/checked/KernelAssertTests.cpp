// The kernels' C++ build compiled without NDEBUG: reads outside a table or LUT stop the program at
// the kernel_assert instead of returning whatever lies beside the table.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/GPUProgram.hpp"
#include "tests/core/engine/InterpreterRunner.hpp"

#include "QuorinProCheckedCpuKernels.hpp"

namespace {

using GPUProgram::Op;

// Op lists are flat float vectors, so an opcode travels as a float beside its parameters.
float op(Op o) { return float(GPUProgram::rawValue(o)); }

platform::gpu::KernelSource checkedSource() { return {"QuorinPro.cl", "", &QuorinProCheckedCpuKernels()}; }

// Runs one list over a single pixel in a 1 by 1 image, so a completed run gives four floats. A
// runner that isn't ready gives an empty vector instead: the death test then fails because nothing
// died, and the valid run fails on its size check.
std::vector<float> runChecked(const std::vector<float>& list)
{
    InterpreterRunner runner(platform::gpu::cpuDevice(), checkedSource());
    if (!runner.ready())
        return {};
    const std::vector<float> pixel{0.25f, 0.5f, 0.75f, 1.0f};
    return runner.run(runner.upload(list, {}), pixel, 1, 1);
}

struct Case {
    const char* name;
    std::vector<float> list;
};

// Op lists whose table sizes leave no segment to interpolate in: each index falls before its table.
const std::vector<Case> kOutOfRange = {
    {"tone curve of one sample", {op(Op::toneCurve), 1, 0.5f, op(Op::end)}},
    {"cube LUT of edge 1", {op(Op::cubeLUT), 1, 1, 0, 0, 0, 1, 1, 1, 0.1f, 0.2f, 0.3f, op(Op::end)}},
    {"hue curves of one sample", {op(Op::hueCurves), 2, 1, 1, 1, 1, 1, op(Op::end)}},
};

TEST(KernelAssert, TableReadsOutsideTheirTableStopTheKernel)
{
    // The threadsafe style starts the test binary afresh for each death test instead of only
    // forking, so threads already running in the parent cannot leave the child with held locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each list runs in its own child process, so a stop in one case does not keep the later ones
    // from running.
    for (const Case& c : kOutOfRange)
        EXPECT_DEATH(runChecked(c.list), "Assertion") << c.name;
}

// Shows that the asserts do not fire on good input. The curve samples are 0 and 1, and the last 24
// numbers before the end op are eight colour triples with red changing fastest, each equal to its
// own corner, so the LUT is an identity.
TEST(KernelAssert, ValidTablesRunThrough)
{
    // Edge 2 and two samples: the smallest tables with a segment.
    const std::vector<float> list{op(Op::toneCurve),
                                  2,
                                  0,
                                  1,
                                  op(Op::cubeLUT),
                                  2,
                                  1,
                                  0,
                                  0,
                                  0,
                                  1,
                                  1,
                                  1,
                                  0,
                                  0,
                                  0,
                                  1,
                                  0,
                                  0,
                                  0,
                                  1,
                                  0,
                                  1,
                                  1,
                                  0,
                                  0,
                                  0,
                                  1,
                                  1,
                                  0,
                                  1,
                                  0,
                                  1,
                                  1,
                                  1,
                                  1,
                                  1,
                                  op(Op::end)};
    const std::vector<float> out = runChecked(list);
    // This has to be a fatal check, because out[3] is read below.
    ASSERT_EQ(out.size(), 4u);
    for (float v : out)
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    // Alpha goes in as 1.0 and must come out exactly so, untouched by the curve and the LUT.
    EXPECT_EQ(out[3], 1.0f);
}

} // namespace
