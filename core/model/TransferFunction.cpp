/*
 * Evaluates a transfer in either direction by choosing between its sampled table and its closed
 * formula. The constructor loads the table once, and a failure there stays silent until decode or
 * encode needs it. The catalog holds one such function per transfer.
 */
#include "core/model/TransferFunction.hpp"

#include <string>
#include <utility>

#include "core/model/CameraProfiles.hpp"
#include "core/model/TransferFormulas.hpp"

namespace {

// The linear value of code 1.0 on the formula part of "DJI D-Log 2".
constexpr double kDLog2TopStart = 477.93899793663775;

std::optional<SampledCurve> profileCurve(Transfer t)
{
    if (transfer::isAnalytic(t))
        return std::nullopt;
    try {
        return SampledCurve(camera_profiles::sharedCurve(transfer::name(t)));
    } catch (const CameraProfilesError&) {
        return std::nullopt; // reported when the curve is evaluated
    }
}

// A sampled transfer without its table: say why, from the profiles themselves when they know.
[[noreturn]] [[gnu::cold]] void unavailable(Transfer t)
{
    // Called for its exception, which names the cause; the result is dropped. The general error
    // below covers a lookup that succeeds now.
    camera_profiles::sharedCurve(transfer::name(t));
    throw CameraProfilesError(std::string("The transfer function \"") + transfer::name(t) + "\" has no sampled table.");
}

} // namespace

TransferFunction::TransferFunction(Transfer t) : transfer(t), sampled(profileCurve(t)) { }

TransferFunction::TransferFunction(Transfer t, std::optional<SampledCurve> curve)
    : transfer(t), sampled(std::move(curve))
{
}

double TransferFunction::decode(double v) const
{
    // Must come before the table test, since codes above 1.0 belong to the formula part even when
    // a table is present.
    if (transfer == Transfer::dlog2 && v > 1.0)
        return ColorEngine::dlog2Top(v);
    if (sampled)
        return sampled->decode(v);
    if (!transfer::isAnalytic(transfer))
        unavailable(transfer);
    return ColorEngine::decodeAnalytic(v, transfer);
}

double TransferFunction::encode(double x) const
{
    // Tests the light that code 1.0 yields, so both directions switch at the same point.
    if (transfer == Transfer::dlog2 && x > kDLog2TopStart)
        return ColorEngine::dlog2TopInverse(x);
    if (sampled)
        return sampled->encode(x);
    if (!transfer::isAnalytic(transfer))
        unavailable(transfer);
    return ColorEngine::encodeAnalytic(x, transfer);
}

RGB TransferFunction::decode(const RGB& v) const { return {decode(v.x), decode(v.y), decode(v.z)}; }

RGB TransferFunction::encode(const RGB& x) const { return {encode(x.x), encode(x.y), encode(x.z)}; }

const TransferFunction::Catalog& TransferFunction::catalog()
{
    // Initialised once, even with several threads. Catalog indexes by the enumeration's number, so
    // allCases must list the transfers in that order.
    static const Catalog instance = [] {
        std::vector<TransferFunction> functions;
        for (const Transfer t : transfer::allCases())
            functions.emplace_back(t);
        return Catalog(std::move(functions));
    }();
    return instance;
}
