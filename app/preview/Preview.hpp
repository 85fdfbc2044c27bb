#pragma once
// The player's picture from a source picture and a grade, with the scope traces and the curve
// histogram of the same pixels: on the GPU preview when there is one, else on the CPU in bands of
// rows. Also the demonstration test charts, the eyedropper's sample and wrapping bytes as a bitmap.

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/preview/Bitmap.hpp"
#include "app/preview/CurveHistogram.hpp"
#include "app/preview/GPUPreview.hpp"
#include "app/preview/ScopeTrace.hpp"
#include "app/preview/VideoScope.hpp"
#include "core/model/CorrectionStage.hpp"
#include "core/model/Grade.hpp"
#include "platform/media/Image.hpp"

namespace preview {

// The source of a render: premultiplied float RGBA; compared by object for the sample cache.
using SourcePicture = std::shared_ptr<const platform::media::Image>;

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RenderOptions {
    Grade grade;
    bool bypass = false;
    std::vector<VideoScope> scopeModes;
    std::optional<int> inspecting;
    CorrectionStage stage = CorrectionStage::curves;
    ScopeStyle style;
    TraceSizes traceSizes;
    float brightness = 1.0f;
};

namespace Preview {

inline constexpr int defaultWaveformMaxSize = 1280;
inline constexpr int demoWidth = 960;
inline constexpr int demoHeight = 540;

int waveformMaxSize();
void setWaveformMaxSize(int size);

// The render size of a picture: its longer side at most maxSize, never enlarged, at least 1 x 1.
PixelSize renderSize(int width, int height, int maxSize);

// The full form. `gpu` is tried first unless bypass is on; none renders on the CPU. Throws
// RenderError for an empty source or a grade that fails the checks.
Bitmap render(const SourcePicture& source, const RenderOptions& options, GPUPreview* gpu,
              std::vector<ScopeTrace>& traces, std::optional<CurveHistogram>& histogram, TraceImages& traceImages);
// The CPU renderer alone (what the full form falls back to).
Bitmap renderOnCpu(const SourcePicture& source, const RenderOptions& options, std::vector<ScopeTrace>& traces,
                   std::optional<CurveHistogram>& histogram);

// Throws std::invalid_argument unless bytes holds exactly width x height x 4 values.
Bitmap make(std::vector<std::uint8_t> bytes, int width, int height);
// The 960 x 540 test chart: index 1 in S-Log3 / S-Gamut3.Cine, any other in sRGB.
Bitmap demo(int index);
// The chart as a source picture (its bytes as premultiplied floats).
SourcePicture demoSource(int index);
// The average un-premultiplied colour of the 3 x 3 pixels around (x, y), fractions of the width
// and height from the top left; nothing when none of them has coverage.
std::optional<std::array<double, 3>> sample(const platform::media::Image& image, double x, double y);

} // namespace Preview
} // namespace preview
