// OpenColorIO's CPU processor on the curves it can express: camera logs as LogCameraTransform,
// the display curves as exponent transforms. It works in float RGB; the values are packed three
// to a pixel.

#include <cmath>
#include <optional>

#include <OpenColorIO/OpenColorIO.h>

#include "bench/transfers/Reference.hpp"

namespace OCIO = OCIO_NAMESPACE;

namespace {

// Above linSideBreak the code value is logSideSlope * log_base(linSideSlope * x + linSideOffset) +
// logSideOffset; below it a straight line takes over.
struct LogCamera {
    double base;
    double logSideSlope;
    double logSideOffset;
    double linSideSlope;
    double linSideOffset;
    double linSideBreak;
};

// Curves as lin-to-log transforms, so our decode is their inverse direction.
std::optional<LogCamera> logCamera(Transfer t)
{
    switch (t) {
    case Transfer::acescct: return LogCamera{2.0, 1.0 / 17.52, 9.72 / 17.52, 1.0, 0.0, 0.0078125};
    case Transfer::arri3: return LogCamera{10.0, 0.24719, 0.385537, 5.555556, 0.052272, 0.010591};
    // The published -6 is folded into the offset: at x = 0 the log2 of 64 is 6, the two sixes
    // cancel, and the code is 0.0929.
    case Transfer::arri4:
        return LogCamera{
            2.0,  0.9071358748778103 / 14.0, 0.09286412512218964 - 6.0 * 0.9071358748778103 / 14.0, 2231.8263090676883,
            64.0, -0.01805699611991131};
    case Transfer::blackmagic:
        return LogCamera{std::exp(1.0), 0.08692876065491224, 0.5300133392291939, 1.0, 0.005494072432257808, 0.005};
    case Transfer::intermediate:
    case Transfer::mirandelIntermediate: return LogCamera{2.0, 0.07329248, 7.0 * 0.07329248, 1.0, 0.0075, 0.00262409};
    case Transfer::dji: return LogCamera{10.0, 1.0 / 3.89616, 2.27752 / 3.89616, 0.9892, 0.0108, 0.007817427385892119};
    case Transfer::fuji: return LogCamera{10.0, 0.344676, 0.790453, 0.555556, 0.009468, 0.00089};
    case Transfer::fuji2:
    case Transfer::fuji2c: return LogCamera{10.0, 0.245281, 0.384316, 5.555556, 0.064829, 0.000889};
    case Transfer::leica: return LogCamera{10.0, 0.27, 0.6, 1.3, 0.0115, 0.006};
    case Transfer::vlog: return LogCamera{10.0, 0.241514, 0.598206, 1.0, 0.00873, 0.01};
    // The input is shifted by 0.01 before scaling, hence the product in the offset. At x = -0.01
    // the log's argument is 1, so the code is 0 at the break.
    case Transfer::red: return LogCamera{10.0, 0.224282, 0.0, 155.975327, 0.01 * 155.975327 + 1.0, -0.01};
    // For x = 0.18 the argument is (0.18 + 0.01) / 0.19 = 1, its log is 0, and the code is 420 /
    // 1023, about 0.411.
    case Transfer::slog3: return LogCamera{10.0, 261.5 / 1023.0, 420.0 / 1023.0, 1.0 / 0.19, 0.01 / 0.19, 0.01125};
    case Transfer::ilog: return LogCamera{10.0, 0.280055, 0.623992, 1.0, 0.01, 0.01104854};
    default: return std::nullopt;
    }
}

// OpenColorIO takes a value per channel, so each parameter is repeated three times. No linear
// slope is set, which lets the library derive one that continues the log part smoothly at the
// break.
OCIO::TransformRcPtr logCameraTransform(const LogCamera& p, bench::Direction direction)
{
    const double breaks[3] = {p.linSideBreak, p.linSideBreak, p.linSideBreak};
    auto transform = OCIO::LogCameraTransform::Create(breaks);
    transform->setBase(p.base);
    const double logSlope[3] = {p.logSideSlope, p.logSideSlope, p.logSideSlope};
    const double logOffset[3] = {p.logSideOffset, p.logSideOffset, p.logSideOffset};
    const double linSlope[3] = {p.linSideSlope, p.linSideSlope, p.linSideSlope};
    const double linOffset[3] = {p.linSideOffset, p.linSideOffset, p.linSideOffset};
    transform->setLogSideSlopeValue(logSlope);
    transform->setLogSideOffsetValue(logOffset);
    transform->setLinSideSlopeValue(linSlope);
    transform->setLinSideOffsetValue(linOffset);
    transform->setDirection(direction == bench::Direction::decode ? OCIO::TRANSFORM_DIR_INVERSE
                                                                  : OCIO::TRANSFORM_DIR_FORWARD);
    return transform;
}

// Display curves as code-to-linear transforms, so our decode is their forward direction.
OCIO::TransformRcPtr displayTransform(Transfer t, bench::Direction direction)
{
    const auto dir = direction == bench::Direction::decode ? OCIO::TRANSFORM_DIR_FORWARD : OCIO::TRANSFORM_DIR_INVERSE;
    const auto withLinear = [&](double gamma, double offset) -> OCIO::TransformRcPtr {
        auto transform = OCIO::ExponentWithLinearTransform::Create();
        // The fourth entry is alpha: gamma 1 and offset 0 leave it unchanged.
        const double g[4] = {gamma, gamma, gamma, 1.0};
        const double o[4] = {offset, offset, offset, 0.0};
        transform->setGamma(g);
        transform->setOffset(o);
        // Codes below zero continue along the straight segment near black instead of being
        // clamped.
        transform->setNegativeStyle(OCIO::NEGATIVE_LINEAR);
        transform->setDirection(dir);
        return transform;
    };
    const auto power = [&](double gamma) -> OCIO::TransformRcPtr {
        auto transform = OCIO::ExponentTransform::Create();
        const double g[4] = {gamma, gamma, gamma, 1.0};
        transform->setValue(g);
        // Mirrors the curve through zero, so a code of -0.05 at gamma 2.2 decodes to about
        // -0.0014; the default style would clamp it to 0.
        transform->setNegativeStyle(OCIO::NEGATIVE_MIRROR);
        transform->setDirection(dir);
        return transform;
    };
    switch (t) {
    case Transfer::srgb: return withLinear(2.4, 0.055);
    case Transfer::rec709: return withLinear(1.0 / 0.45, 0.099);
    case Transfer::gamma22: return power(2.2);
    case Transfer::gamma24: return power(2.4);
    case Transfer::gamma26: return power(2.6);
    default: return nullptr;
    }
}

// Tries the camera logs first, then the display curves; null means that neither has the curve.
OCIO::TransformRcPtr transformFor(Transfer t, bench::Direction direction)
{
    if (const auto log = logCamera(t))
        return logCameraTransform(*log, direction);
    return displayTransform(t, direction);
}

} // namespace

namespace bench {

void registerReference(const std::string& name, Transfer t, Direction direction, const std::vector<double>& input)
{
    // A curve without a counterpart, or one the library refuses with an exception, registers
    // nothing, and the other benchmarks still run.
    const OCIO::TransformRcPtr transform = transformFor(t, direction);
    if (!transform)
        return;
    OCIO::ConstCPUProcessorRcPtr cpu;
    try {
        // A raw config is enough, because the transform carries its own parameters and names no
        // colour space.
        cpu = OCIO::Config::CreateRaw()->getProcessor(transform)->getDefaultCPUProcessor();
    } catch (const OCIO::Exception&) {
        return;
    }
    const std::vector<float> values(input.begin(), input.end());
    // The lambda runs after this function has returned, so it holds its own copy of the values and
    // a shared reference to the processor.
    benchmark::RegisterBenchmark(name.c_str(), [cpu, values](benchmark::State& state) {
        std::vector<float> pixels(values.size());
        for (auto _ : state) {
            state.PauseTiming();
            // Without this refill, each iteration would apply the curve to the previous one's
            // output. The pause keeps the copy out of the time.
            pixels = values; // processed in place
            state.ResumeTiming();
            // One row of three-channel pixels: 1,000,002 values make 333,334 pixels. A count not
            // divisible by 3 would leave the last values unprocessed.
            OCIO::PackedImageDesc image(pixels.data(), long(pixels.size() / 3), 1, 3);
            cpu->apply(image);
            benchmark::DoNotOptimize(pixels.data());
            benchmark::ClobberMemory();
        }
        reportPerValue(state);
    })->Unit(benchmark::kMillisecond);
}

} // namespace bench
