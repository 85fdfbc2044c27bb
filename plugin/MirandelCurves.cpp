/*
 * Samples a transfer's decoding curve into a fixed span of floats and packs several curves into
 * one byte buffer. FillCurve turns the index into a name and tries DecodeAnalytic first; a name
 * without a closed form goes through profileCurveName to fillFromProfile, which copies the
 * resource's samples. MirandelCurveTables calls FillCurve for one index after another and appends
 * the raw floats. The overloads without a profiles argument pass in Profiles().
 */
#include "plugin/MirandelCurves.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/model/CameraProfiles.hpp"
#include "core/model/Transfer.hpp"
#include "core/model/TransferFormulas.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelProfiles.hpp"

namespace MirandelCatalog {

namespace {

// The transfers the filter decodes by formula; the rest come from the camera profiles.
constexpr std::array<std::pair<std::string_view, Transfer>, 13> kClosedForms{{
    {"GoPro GP Log 2", Transfer::gp2},
    {"DaVinci Intermediate", Transfer::intermediate},
    {"Quorin Intermediate", Transfer::mirandelIntermediate},
    {"Mirandel Intermediate", Transfer::mirandelIntermediate},
    {"Rec.709", Transfer::rec709},
    {"Gamma 2.2", Transfer::gamma22},
    {"Gamma 2.4", Transfer::gamma24},
    {"Gamma 2.6", Transfer::gamma26},
    {"Linear", Transfer::linear},
    {"sRGB", Transfer::srgb},
    {"Nikon N-Log", Transfer::nlog},
    {"Insta360 I-Log", Transfer::ilog},
    {"Sony S-Log3", Transfer::slog3},
}};

// Apple Log 2 and F-Log 2 C share their siblings' curves.
std::string_view profileCurveName(std::string_view transferName)
{
    if (transferName == "Apple Log 2")
        return "Apple Log";
    if (transferName == "Fujifilm F-Log 2 C")
        return "Fujifilm F-Log 2";
    return transferName;
}

bool fillFromProfile(std::string_view name, Curve curve, const CameraProfiles* profiles, std::string* problem)
{
    // Stores the reason if the caller wants one and returns false, so that a failed check ends in
    // one statement before curve is touched.
    const auto fail = [&](std::string why) {
        if (problem)
            *problem = std::move(why);
        return false;
    };
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (!profiles)
        return fail("no camera profiles for the curve " + quoted);
    const auto it = profiles->curves.find(name);
    if (it == profiles->curves.end())
        return fail("the camera profiles have no curve " + quoted);
    // The span holds exactly kCurveSamples floats and the copy below runs to the end of the
    // source, so a longer curve would write past it.
    if (it->second.size() != kCurveSamples)
        return fail("the camera profiles' curve " + quoted + " has " + std::to_string(it->second.size()) +
                    " samples instead of " + std::to_string(kCurveSamples));
    std::transform(it->second.begin(), it->second.end(), curve.begin(), [](double v) { return float(v); });
    return true;
}

} // namespace

bool DecodeAnalytic(std::string_view name, double code, double& linear)
{
    const auto it =
        std::find_if(kClosedForms.begin(), kClosedForms.end(), [&](const auto& form) { return form.first == name; });
    if (it == kClosedForms.end())
        return false;
    linear = ColorEngine::decodeAnalytic(code, it->second);
    return true;
}

bool FillCurve(size_t transfer, Curve curve) { return FillCurve(transfer, curve, Profiles()); }

bool FillCurve(size_t transfer, Curve curve, const CameraProfiles* profiles, std::string* problem)
{
    if (transfer >= kTransferCount) {
        if (problem)
            *problem = "no transfer " + std::to_string(transfer);
        return false;
    }
    const std::string_view name = MirandelTransferNames()[transfer];
    double probe = 0.0;
    // Only the return value matters: it tells whether the name has a closed form. Such a transfer
    // does not need the profiles and works with a null pointer.
    if (DecodeAnalytic(name, 0.0, probe)) {
        for (size_t i = 0; i < kCurveSamples; ++i) {
            double linear = 0.0;
            // Dividing by 4096, not 4097, puts the last sample at exactly 1.0; i = 2048 gives 0.5.
            DecodeAnalytic(name, double(i) / double(kCurveSamples - 1), linear);
            curve[i] = float(linear);
        }
        return true;
    }
    return fillFromProfile(profileCurveName(name), curve, profiles, problem);
}

std::optional<std::vector<std::byte>> MirandelCurveTables(std::span<const int> transfers)
{
    return MirandelCurveTables(transfers, Profiles());
}

std::optional<std::vector<std::byte>> MirandelCurveTables(std::span<const int> transfers,
                                                          const CameraProfiles* profiles)
{
    std::vector<std::byte> tables;
    tables.reserve(kCurveBytes * std::max<size_t>(transfers.size(), 1));
    for (const int transfer : transfers) {
        std::array<float, kCurveSamples> curve{};
        // One failure discards the tables already built, since leaving a curve out would shift the
        // later ones.
        if (transfer < 0 || !FillCurve(size_t(transfer), curve, profiles))
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const std::byte*>(curve.data());
        // The second table starts at byte 16,388. A transfer listed twice gets two tables, which
        // keeps table k in step with entry k.
        tables.insert(tables.end(), bytes, bytes + kCurveBytes);
    }
    if (transfers.empty())
        tables.resize(kCurveBytes);
    return tables;
}

} // namespace MirandelCatalog
