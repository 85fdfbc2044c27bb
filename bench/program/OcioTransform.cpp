// S-Log3 decode, the gamut matrix and the DaVinci Intermediate encode as OpenColorIO transforms:
// two log-camera transforms around a matrix, applied row by row on all cores.

#include <vector>

#include <OpenColorIO/OpenColorIO.h>
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include "bench/program/OcioReference.hpp"

namespace OCIO = OCIO_NAMESPACE;

namespace {

// Lin-to-log parameters: base, log slope, log offset, lin slope, lin offset, lin break.
OCIO::TransformRcPtr logCamera(const double (&p)[6], OCIO::TransformDirection direction)
{
    // OpenColorIO takes one value per colour channel, so each parameter is repeated three times.
    // The slope of the linear part below the break is not set, which leaves OpenColorIO to derive
    // it so that the two parts join smoothly.
    const double breaks[3] = {p[5], p[5], p[5]};
    auto t = OCIO::LogCameraTransform::Create(breaks);
    t->setBase(p[0]);
    const double logSlope[3] = {p[1], p[1], p[1]};
    const double logOffset[3] = {p[2], p[2], p[2]};
    const double linSlope[3] = {p[3], p[3], p[3]};
    const double linOffset[3] = {p[4], p[4], p[4]};
    t->setLogSideSlopeValue(logSlope);
    t->setLogSideOffsetValue(logOffset);
    t->setLinSideSlopeValue(linSlope);
    t->setLinSideOffsetValue(linOffset);
    t->setDirection(direction);
    return t;
}

} // namespace

namespace bench {

void registerOcioTransform(const std::string& name, const Mat3& m, int width, int height)
{
    // The curve is (261.5 x log10((x + 0.01) / 0.19) + 420) / 1023, rewritten so that the division
    // by 0.19 becomes a linear slope and offset. For x = 0.18 the logarithm is of 1, so the result
    // is 420 / 1023, about 0.4106.
    constexpr double slog3[6] = {10.0, 261.5 / 1023.0, 420.0 / 1023.0, 1.0 / 0.19, 0.01 / 0.19, 0.01125};
    // Here (log2(x + 0.0075) + 7) x 0.07329248 is multiplied out, which is why the log offset is
    // seven times the slope. For x = 0.9925 the logarithm is 0 and the result is about 0.5130.
    constexpr double intermediate[6] = {2.0, 0.07329248, 7.0 * 0.07329248, 1.0, 0.0075, 0.00262409};
    auto group = OCIO::GroupTransform::Create();
    // Transforms run in the order they are appended. The parameters describe linear to log, so the
    // inverse direction decodes, and the matrix then works on linear values.
    group->appendTransform(logCamera(slog3, OCIO::TRANSFORM_DIR_INVERSE));
    auto matrix = OCIO::MatrixTransform::Create();
    // The 3 x 3 matrix is laid out row by row in a 4 x 4 one. The last row and column are those of
    // the identity, so alpha passes through and does not mix with colour.
    const double m44[16] = {m.m[0][0], m.m[0][1], m.m[0][2], 0, m.m[1][0], m.m[1][1], m.m[1][2], 0,
                            m.m[2][0], m.m[2][1], m.m[2][2], 0, 0,         0,         0,         1};
    matrix->setMatrix(m44);
    group->appendTransform(matrix);
    group->appendTransform(logCamera(intermediate, OCIO::TRANSFORM_DIR_FORWARD));
    // A raw config is enough because the transforms carry their own numbers and name no colour
    // space. The processor is built at registration and therefore not timed.
    OCIO::ConstCPUProcessorRcPtr cpu = OCIO::Config::CreateRaw()->getProcessor(group)->getDefaultCPUProcessor();

    // The lambda runs after this function has returned, so it captures by value; its copy of the
    // pointer keeps the processor alive.
    benchmark::RegisterBenchmark(name.c_str(),
                                 [cpu, width, height](benchmark::State& state) {
                                     std::vector<float> frame(size_t(width) * size_t(height) * 4);
                                     // Values run from 0 to 976/977. As 977 is not a multiple of
                                     // 4, the ramp restarts in a different channel each time:
                                     // index 977 is 0 again, but in green.
                                     for (size_t i = 0; i < frame.size(); ++i)
                                         frame[i] = float(i % 977) / 977.0f;
                                     std::vector<float> pixels(frame.size());
                                     for (auto _ : state) {
                                         // apply works in place, so each row is first restored
                                         // from `frame`; otherwise the next iteration would
                                         // transform its own output. The copy is part of the
                                         // measured time. Tasks touch separate rows and need no
                                         // locking.
                                         tbb::parallel_for(0, height, [&](int y) {
                                             const size_t row = size_t(y) * size_t(width) * 4;
                                             std::copy(frame.begin() + std::ptrdiff_t(row),
                                                       frame.begin() + std::ptrdiff_t(row + size_t(width) * 4),
                                                       pixels.begin() + std::ptrdiff_t(row));
                                             OCIO::PackedImageDesc image(pixels.data() + row, width, 1, 4);
                                             cpu->apply(image);
                                         });
                                         benchmark::DoNotOptimize(pixels.data());
                                         benchmark::ClobberMemory();
                                     }
                                     // Items are pixels, so the reported rate is pixels per
                                     // second.
                                     state.SetItemsProcessed(state.iterations() * width * height);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace bench
