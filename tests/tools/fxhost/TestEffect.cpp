// A small effect library for the host's tests: parameters of every kind, a state, a horizontal box
// blur whose source tiles grow by its radius, push buttons that change parameters with and without
// an action bracket, a custom view, a remote window and an error on request.

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <Imath/half.h>

#include "platform/fxplug/FxParameterAPIs.hpp"
#include "platform/fxplug/FxPrincipal.hpp"
#include "platform/fxplug/FxRemoteWindowAPI.hpp"
#include "platform/fxplug/PROAPIAccessing.hpp"
#include "tests/tools/fxhost/TestEffectIDs.hpp"

namespace {

using namespace platform::fxplug;
using namespace test_effect;

// The number of renders under way at this moment, across all instances in the process.
std::atomic<int> g_rendering{0};
// The highest value the counter above has reached. Nothing here resets it, so it covers the whole
// life of the loaded library.
std::atomic<int> g_mostRendering{0};

// What a render needs, taken from the parameters beforehand. It travels as raw bytes from
// pluginState to the tile calls, so it must stay trivially copyable: no strings, no owning
// pointers.
struct State {
    float gain = 1.0f;
    uint32_t invert = 0;
    int32_t channel = 0;
    float centerX = 0.5f, centerY = 0.5f;
    int32_t radius = 0;
};

// Reads one channel of a pixel as a float, with c running red, green, blue, alpha whatever the
// order in memory. Formats other than the two named are read as halves. The bytes are copied out
// because a std::byte pointer promises no alignment for a float.
float component(const std::byte* p, uint32_t format, int c)
{
    switch (format) {
    case kFxPixelFormat_RGBAf: {
        float v;
        std::memcpy(&v, p + 4 * c, 4);
        return v;
    }
    case kFxPixelFormat_BGRA8: {
        // Maps the channel to its byte: blue comes first in memory, so red, channel 0, is byte 2.
        static constexpr int order[4] = {2, 1, 0, 3};
        return float(uint8_t(p[order[c]])) / 255.0f;
    }
    default: {
        Imath::half h;
        std::memcpy(&h, p + 2 * c, 2);
        return float(h);
    }
    }
}

// The inverse of component, with the same channel order and the same fallback to halves.
void setComponent(std::byte* p, uint32_t format, int c, float v)
{
    switch (format) {
    case kFxPixelFormat_RGBAf: std::memcpy(p + 4 * c, &v, 4); break;
    case kFxPixelFormat_BGRA8: {
        static constexpr int order[4] = {2, 1, 0, 3};
        // Clamped before it is scaled, as a value outside 0 to 1 would wrap in a byte. Rounding is
        // to the nearest: 0.5 gives 127.5 and is stored as 128.
        p[order[c]] = std::byte(uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)));
        break;
    }
    default: {
        // Not clamped, so values above 1, which a gain of up to 4 can produce, survive in the
        // float formats.
        const Imath::half h(v);
        std::memcpy(p + 2 * c, &h, 2);
    }
    }
}

// The effect keeps no parameter values itself. It fetches the host's interfaces anew for each
// call, and passes what a render needs through the state bytes, so tiles can be rendered on
// several threads at once.
class TestGain final : public FxTileableEffect, public FxCustomParameterViewHost_v2 {
public:
    explicit TestGain(PROAPIAccessing* manager) : m_manager(manager) { }

    bool properties(FxEffectProperties& properties, FxError*) override
    {
        properties = {2, false, 3, false};
        return true;
    }

    bool addParametersWithError(FxError* error) override
    {
        auto* create = apiFor<FxParameterCreationAPI_v5>(m_manager);
        if (!create)
            return setError(error, kFxError_APIUnavailable, "Unable to obtain an FxPlug API Object");
        // The chain stops at the first refusal, so later parameters are not asked for. The order
        // here is the order the host lists them in, which the tests rely on by index. For sliders
        // the numbers begin with the default, the minimum and the maximum.
        const bool added = create->addFloatSliderWithName("Gain", kGain, 1, 0, 4, 0, 2, 0.01, 0) &&
            create->addToggleButtonWithName("Invert", kInvert, false, 0) &&
            create->addPopupMenuWithName("Channel", kChannel, 0, {"All", "Red", "Green", "Blue"}, 0) &&
            create->addPointParameterWithName("Center", kCenter, 0.5, 0.5, 0) &&
            create->addStringParameterWithName("Label", kLabel, "", kFxParameterFlag_HIDDEN) &&
            create->addPushButtonWithName("Bump Gain", kBump, "bumpGain", kFxParameterFlag_NOT_ANIMATABLE) &&
            create->addToggleButtonWithName("Fail", kFail, false, 0) &&
            create->addFloatSliderWithName("Radius", kRadius, 0, 0, 16, 0, 16, 1, 0) &&
            create->addCustomParameterWithName("Swatch", kSwatch, "swatch",
                                               kFxParameterFlag_CUSTOM_UI | kFxParameterFlag_USE_FULL_VIEW_WIDTH) &&
            create->addPushButtonWithName("Bump From Thread", kBumpFromThread, "bumpFromThread", 1) &&
            create->addPushButtonWithName("Open Window", kOpenWindow, "openWindow", 1);
        // Reached only when a creation call was refused; the result of setError is then the
        // method's failure.
        return added || setError(error, kFxError_InvalidParameter, "Unable to add test controls");
    }

    FxCustomParameterViewHost_v2* customParameterViewHost() override { return this; }

    QWidget* createViewForParameterID(uint32_t parameterID) override
    {
        // Swatch is the only parameter with a view of its own.
        if (parameterID != kSwatch)
            return nullptr;
        // Made without a parent, so whoever receives the view has to take it over.
        auto* label = new QLabel(QStringLiteral("Swatch view"));
        label->setMinimumSize(120, 24);
        return label;
    }

    void performAction(std::string_view selector) override
    {
        // The names match the selectors given when the buttons were created; an unknown one does
        // nothing.
        if (selector == "bumpGain")
            bump(m_manager, this);
        else if (selector == "bumpFromThread")
            bumpFromThread();
        else if (selector == "openWindow")
            openWindow();
    }

    bool pluginState(FxPluginState& bytes, const FxTime& time, FxQuality, FxError* error) override
    {
        const auto* read = apiFor<FxParameterRetrievalAPI_v6>(m_manager);
        if (!read)
            return setError(error, kNoRetrieval, "Unable to retrieve FxParameterRetrievalAPI_v6");
        bool fail = false;
        // Asked first, so a requested failure comes before any state is written. If the read
        // itself fails, the flag stays false.
        read->getBoolValue(fail, kFail, time);
        if (fail)
            return setError(error, kToldToFail, "Test effect: told to fail");
        State state;
        // The same defaults as at creation. The results of the reads are not checked, so these
        // values stand when a read fails.
        double gain = 1, x = 0.5, y = 0.5, radius = 0;
        bool invert = false;
        read->getFloatValue(gain, kGain, time);
        read->getBoolValue(invert, kInvert, time);
        read->getIntValue(state.channel, kChannel, time);
        read->getXValue(x, y, kCenter, time);
        read->getFloatValue(radius, kRadius, time);
        state.gain = float(gain), state.invert = invert, state.centerX = float(x), state.centerY = float(y);
        // The fraction is dropped, so a radius of 2.9 blurs by 2 pixels.
        state.radius = int32_t(radius);
        // The tile calls accept only bytes of exactly this size.
        bytes.resize(sizeof state);
        std::memcpy(bytes.data(), &state, sizeof state);
        return true;
    }

    bool destinationImageRect(FxRect& rect, FxSourceImages sources, const FxImageTile&, std::span<const std::byte>,
                              const FxTime&, FxError*) override
    {
        if (sources.empty())
            return false;
        // The result covers the same area as the source; the blur does not grow the picture.
        rect = sources[0]->imagePixelBounds();
        return true;
    }

    bool sourceTileRect(FxRect& rect, unsigned, FxSourceImages sources, const FxRect& destination, const FxImageTile&,
                        std::span<const std::byte> bytes, const FxTime&, FxError* error) override
    {
        State state;
        // Checked before the copy, which would otherwise read past the end of a shorter buffer.
        if (bytes.size() != sizeof state)
            return setError(error, kInvalidState, "Invalid plugin state received from host");
        std::memcpy(&state, bytes.data(), sizeof state);
        const FxRect image = sources.empty() ? destination : sources[0]->imagePixelBounds();
        rect = destination;
        // Widened by the radius on both sides but held inside the image. With an image from 0 to
        // 64 and radius 4, a destination of 16 to 32 needs 12 to 36, and one of 0 to 16 needs 0 to
        // 20. The rows stay those of the destination, as the blur is horizontal.
        rect.left = std::max(image.left, destination.left - state.radius);
        rect.right = std::min(image.right, destination.right + state.radius);
        return true;
    }

    bool renderDestinationImage(FxImageTile& destination, FxSourceImages sources, std::span<const std::byte> bytes,
                                const FxTime&, FxError* error) override
    {
        State state;
        if (bytes.size() != sizeof state || sources.empty() || !sources[0]->ioSurface() || !destination.ioSurface())
            return setError(error, kInvalidState, "Invalid plugin state received from host");
        std::memcpy(&state, bytes.data(), sizeof state);
        // The increment and the reading of its result are one atomic step, so each render gets a
        // count that includes itself.
        const int now = ++g_rendering;
        // Raises the peak without a lock. When another thread changes it first, the exchange fails
        // and loads the new value into most, and the loop ends once the peak is at least as high
        // as now.
        for (int most = g_mostRendering.load(); now > most && !g_mostRendering.compare_exchange_weak(most, now);)
            ;
        // Holds each render open long enough for others to overlap it; very short renders could
        // follow one another and never show as concurrent.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const bool ok = blur(state, *sources[0], destination, error);
        // Errors from blur come back as a result, so the count goes down after a failed render as
        // well.
        --g_rendering;
        return ok;
    }

private:
    // Adds 1 to Gain inside a bracket of its own. All three interfaces are checked before the
    // bracket is opened, so no early return can leave it open.
    static bool bump(PROAPIAccessing* manager, const void* sender)
    {
        auto* action = apiFor<FxCustomParameterActionAPI_v4>(manager);
        auto* read = apiFor<FxParameterRetrievalAPI_v6>(manager);
        auto* write = apiFor<FxParameterSettingAPI_v5>(manager);
        if (!action || !read || !write)
            return false;
        action->startAction(sender);
        double gain = 0;
        // Nothing is written when the read fails, and the bracket is closed below either way.
        const bool done = read->getFloatValue(gain, kGain, action->currentTime()) &&
            write->setFloatValue(gain + 1, kGain, action->currentTime());
        action->endAction(sender);
        return done;
    }

    // Off the host's call, a change is refused until it is bracketed.
    void bumpFromThread()
    {
        // The thread is joined at once, so the object outlives it and the button's call returns
        // only when both attempts are done.
        std::thread([this] {
            auto* action = apiFor<FxCustomParameterActionAPI_v4>(m_manager);
            auto* write = apiFor<FxParameterSettingAPI_v5>(m_manager);
            if (!action || !write)
                return;
            const bool loose = write->setFloatValue(3, kGain, action->currentTime());
            action->startAction(this);
            const bool bracketed = write->setFloatValue(2, kGain, action->currentTime());
            // Written inside the bracket, or Label would be refused as well. The bools print as 0
            // or 1, which gives "unbracketed 0, bracketed 1" when the host keeps the rule.
            write->setStringParameterValue(
                "unbracketed " + std::to_string(loose) + ", bracketed " + std::to_string(bracketed), kLabel);
            action->endAction(this);
        }).join();
    }

    void openWindow()
    {
        auto* windows = apiFor<FxRemoteWindowAPI_v4>(m_manager);
        if (!windows)
            return;
        // The callback captures nothing, so it does not depend on this object when the host calls
        // it. It receives a null view when no window could be made.
        windows->remoteWindowWithContentRect({0, 0, 320, 200}, {320, 200}, {320, 200}, true,
                                             kFxWindowStyle_Titled | kFxWindowStyle_Closable, "", "",
                                             [](QWidget* view, const FxError*) {
                                                 if (!view)
                                                     return;
                                                 // The layout belongs to the view and the label
                                                 // becomes the view's child, so both are deleted
                                                 // along with it.
                                                 auto* layout = new QVBoxLayout(view);
                                                 layout->addWidget(new QLabel(QStringLiteral("Test effect window")));
                                             });
    }

    // Each pixel becomes the mean of its row neighbours within the radius, then gain and inversion
    // are applied. A radius of 0 leaves one tap, the pixel itself.
    static bool blur(const State& state, const FxImageTile& source, FxImageTile& destination, FxError* error)
    {
        const FxSurface& in = *source.ioSurface();
        const FxSurface& out = *destination.ioSurface();
        // These bounds are in image coordinates, with left and bottom included and right and top
        // excluded. Offsets into a surface are found by subtracting its tile's corner.
        const FxRect s = source.tilePixelBounds();
        const FxRect d = destination.tilePixelBounds();
        const FxRect image = source.imagePixelBounds();
        const size_t inPixel = bytesPerPixel(in.pixelFormat), outPixel = bytesPerPixel(out.pixelFormat);
        for (int32_t y = d.bottom; y < d.top; ++y)
            for (int32_t x = d.left; x < d.right; ++x) {
                float sum[4] = {0, 0, 0, 0};
                int taps = 0;
                // Taps outside the image are skipped and not counted, so edges do not darken. With
                // radius 2 and the left edge at 0, pixel 0 averages pixels 0 to 2, three taps and
                // not five.
                for (int32_t sx = std::max(image.left, x - state.radius);
                     sx <= std::min(image.right - 1, x + state.radius); ++sx, ++taps) {
                    // A tap inside the image but outside the tile means the host gave less than
                    // sourceTileRect asked for. It is reported as an error, where reading on would
                    // leave the surface.
                    if (sx < s.left || sx >= s.right || y < s.bottom || y >= s.top)
                        return setError(error, kSourceTooSmall, "Test effect: the source tile is too small");
                    const std::byte* p = in.row(y - s.bottom) + size_t(sx - s.left) * inPixel;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += component(p, in.pixelFormat, c);
                }
                std::byte* q = out.row(y - d.bottom) + size_t(x - d.left) * outPixel;
                for (int c = 0; c < 3; ++c) {
                    float v = sum[c] / float(taps);
                    // Menu entry 0 is all channels, and 1 to 3 are red, green and blue, one more
                    // than c.
                    if (state.channel == 0 || state.channel == c + 1)
                        v *= state.gain;
                    // Inversion comes after the gain: 0.8 at gain 0.5 is 0.4, which inverts to
                    // 0.6.
                    setComponent(q, out.pixelFormat, c, state.invert ? 1.0f - v : v);
                }
                // Alpha is averaged like the colours but takes no part in gain or inversion.
                setComponent(q, out.pixelFormat, 3, sum[3] / float(taps));
            }
        return true;
    }

    // A plain pointer that is never deleted here; the manager must outlive the effect.
    PROAPIAccessing* m_manager;
};

// The class name, the shown name, the group and the id, then the function that makes an instance.
// Tests look for these strings literally.
const FxEffectClass kClasses[] = {
    {"TestGain", "Test Gain", "Tests", "6F1C2A4E-37B0-4C55-9D1A-0B8E2C6D7F10",
     [](PROAPIAccessing* manager) -> std::unique_ptr<FxTileableEffect> { return std::make_unique<TestGain>(manager); }},
};

// The final number is the length of kClasses and must grow with it.
const FxPrincipal kPrincipal{kFxPlugInterfaceVersion, "com.quorinpro.tests.effect", "7", "0.7", kClasses, 1};

} // namespace

// C linkage keeps the name unmangled, as the host looks it up by that exact text. The result
// points to static data and is valid only while the library stays loaded.
extern "C" FXPLUG_EXPORT const FxPrincipal* FxPrincipalStartServicePrincipal() { return &kPrincipal; }

// Lets a test that has loaded this library ask how many renders overlapped at most.
extern "C" FXPLUG_EXPORT int FxTestEffectMostConcurrentRenders() { return g_mostRendering.load(); }
