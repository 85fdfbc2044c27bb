/*
 * Converts one channel between code value and linear light with closed formulas. decodeAnalytic
 * and encodeAnalytic hold them in pairs, often a log or power arm joined to a straight part near
 * black. The decode side tests its breaks in code values and the encode side in linear light, so a
 * constant changed in one must be changed in the other. decode and encode instead go through the
 * TransferFunction catalog, which calls back into the formulas here when a transfer has no table.
 */
#include "core/model/TransferFormulas.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/model/TransferFunction.hpp"

namespace {

// Legal-range normalisation of a 10-bit code and its inverse.
double legalFromFull(double v) { return (1023.0 * v - 64.0) / 876.0; }
// Maps 0 to 64/1023 (about 0.0626) and 1 to 940/1023 (about 0.9189). Neither direction clamps, so
// values outside 0 to 1 pass through.
double fullFromLegal(double w) { return (876.0 * w + 64.0) / 1023.0; }

double powerOf10(double y) { return std::pow(10.0, y); }

// sign(v)·|v|^g: negative codes mirror the curve.
double mirroredPower(double v, double g) { return std::copysign(std::pow(std::fabs(v), g), v); }

// Being noreturn, it lets both switch functions end in this call without returning a value.
[[noreturn]] void noFormula(Transfer transfer)
{
    // The parameter has the same name as the namespace; lookup before :: ignores variables, so
    // transfer::name still finds the function.
    throw std::invalid_argument(std::string("The transfer function \"") + transfer::name(transfer) +
                                "\" is a sampled curve and has no closed formula.");
}

} // namespace

namespace ColorEngine {

// Code 1.0 decodes to about 100. At the break both arms give about 0.002624, which is the linear
// threshold that encodeAnalytic tests.
double decodeIntermediate(double v)
{
    return v > 0.02740668 ? std::exp2(v / 0.07329248 - 7.0) - 0.0075 : v / 10.44426855;
}

// Negative input stays on the straight part, so the power never sees a negative base.
double encodeSRGB(double x) { return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 0.4166666666666667) - 0.055; }

// Both arms work in 10-bit code units and divide by 1023 at the end: 0.18 makes the logarithm zero
// and gives 420/1023, about 0.4106. They meet at 0.01125, near code 171.21.
double encodeSLog3(double x)
{
    return x >= 0.01125 ? (261.5 * std::log10((x + 0.01) / 0.19) + 420.0) / 1023.0
                        : (x * 76.21029469289999 / 0.01125 + 95.0) / 1023.0;
}

// At code 1.0 it gives about 477.939, the point where TransferFunction::encode switches to the
// inverse.
double dlog2Top(double v) { return std::exp2(16.315461 * v - 7.414767) - 0.00375; }

// Needs an input above -0.00375, or the logarithm has no finite value.
double dlog2TopInverse(double x) { return (std::log2(x + 0.00375) + 7.414767) / 16.315461; }

// Each case is self-contained and returns. Only the transfers without a formula, or a value
// outside the enumeration, reach the throw after the switch.
double decodeAnalytic(double v, Transfer transfer)
{
    switch (transfer) {
    case Transfer::acescct:
        // The break is the code of linear 0.0078125, which is 2^-7: (-7 + 9.72) / 17.52 = 0.15525.
        return v <= 0.155251141552511 ? (v - 0.0729055341958355) / 10.5402377416545 : std::exp2(17.52 * v - 9.72);
    case Transfer::apple:
    case Transfer::apple2:
        if (v >= 0.20855531595464202)
            return std::exp2((v - 0.69336945) / 0.08550479) - 0.00964052;
        // The square root needs a code of at least 0. This arm runs from -0.0564 up to 0.01, where
        // the exponential takes over.
        if (v >= 0.0)
            return std::sqrt(v / 47.28711236) - 0.05641088;
        // Negative codes all get the value the square-root arm reaches at 0. NaN fails both tests
        // and ends here too.
        return -0.05641088;
    case Transfer::arri3:
        return v > 0.149657834105 ? (powerOf10((v - 0.385537) / 0.24719) - 0.052272) / 5.555556
                                  : (v - 0.092809) / 5.367655;
    case Transfer::arri4:
        // Code 0 already stands for a negative light, about -0.01806, and the straight line
        // continues from there. Linear 0 lies at code 0.09286, where the exponential is exactly
        // 64.
        return v >= 0.0
            ? (std::exp2((v - 0.09286412512218964) * 14.0 / 0.9071358748778103 + 6.0) - 64.0) / 2231.8263090676883
            : 0.1135972086105891 * v - 0.01805699611991131;
    case Transfer::blackmagic:
        return v < 0.13388378308667 ? (v - 0.09246575342465753) / 8.283605932402494
                                    : std::exp((v - 0.5300133392291939) / 0.08692876065491224) - 0.005494072432257808;
    // The curve is defined on the legal-range value, so the full-range code is normalised first.
    // Its two arms mirror each other around n = 0.0730597, near code 128/1023, which decodes to 0.
    case Transfer::canon: {
        const double n = legalFromFull(v);
        return n < 0.0730597 ? (powerOf10((0.0730597 - n) / 0.529136) - 1.0) / -10.1596
                             : (powerOf10((n - 0.0730597) / 0.529136) - 1.0) / 10.1596;
    }
    case Transfer::canon2: {
        const double n = legalFromFull(v);
        return n < 0.035388128 ? (powerOf10((0.035388128 - n) / 0.281863093) - 1.0) / -87.09937546
                               : (powerOf10((n - 0.035388128) / 0.281863093) - 1.0) / 87.09937546;
    }
    // Here a straight segment joins the two log arms, covering linear light from -0.014 to 0.014.
    // The arms have different offsets, so they can't be folded into one mirrored formula.
    case Transfer::canon3: {
        const double n = legalFromFull(v);
        if (n < 0.04076162)
            return (powerOf10((0.07623209 - n) / 0.42889912) - 1.0) / -14.98325;
        if (n <= 0.105357102)
            return (n - 0.073059361) / 2.3069815;
        return (powerOf10((n - 0.069886632) / 0.42889912) - 1.0) / 14.98325;
    }
    case Transfer::intermediate:
    case Transfer::mirandelIntermediate: return decodeIntermediate(v);
    case Transfer::dji: return v <= 0.14 ? (v - 0.0929) / 6.025 : (powerOf10(3.89616 * v - 2.27752) - 0.0108) / 0.9892;
    case Transfer::fuji:
        return v < 0.100537775223865 ? (v - 0.092864) / 8.735631
                                     : powerOf10((v - 0.790453) / 0.344676) / 0.555556 - 0.017042386366090907;
    case Transfer::fuji2:
    case Transfer::fuji2c:
        return v < 0.100686685370811 ? (v - 0.092864) / 8.799461
                                     : powerOf10((v - 0.384316) / 0.245281) / 5.555556 - 0.011669219066462474;
    // expm1 keeps precision near black, where exp minus 1 would cancel digits. Code 1.0 gives
    // about 3.4822, since the exponential there is about 600.
    case Transfer::gp2: return std::expm1(6.396929655216146 * v) / 599.0 * 3.4822022531844965;
    case Transfer::leica: return v < 0.138 ? (v - 0.09) * 0.125 : (powerOf10((v - 0.6) / 0.27) - 0.0115) / 1.3;
    case Transfer::vlog: return v < 0.181 ? (v - 0.125) / 5.6 : powerOf10((v - 0.598206) / 0.241514) - 0.00873;
    case Transfer::red: return v < 0.0 ? v / 15.1927 - 0.01 : (powerOf10(v / 0.224282) - 1.0) / 155.975327 - 0.01;
    // y is the curve's own scale; the last step multiplies it by 0.9 * 219 / 155, about 1.2716.
    // The break at n = 0.0300012 is where y is 0.
    case Transfer::slog2: {
        const double n = legalFromFull(v);
        const double y = n >= 0.030001222851889303 ? powerOf10((n - 0.616596 - 0.03) / 0.432699) - 0.037584
                                                   : (n - 0.030001222851889303) / 5.0;
        return y * 0.9 * 219.0 / 155.0;
    }
    // std::pow with a negative base and a fractional exponent gives NaN, hence the mirrored form:
    // -0.5 with 2.2 gives about -0.2176.
    case Transfer::gamma22: return mirroredPower(v, 2.2);
    case Transfer::gamma26: return mirroredPower(v, 2.6);
    case Transfer::gamma24: return mirroredPower(v, 2.4);
    case Transfer::srgb: return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    // The break is tested on v, while the arms use the 10-bit value; 0.167361 is about 171.21 of
    // 1023.
    case Transfer::slog3: {
        const double a = 1023.0 * v;
        return v >= 0.16736099187966763 ? powerOf10((a - 420.0) / 261.5) * 0.19 - 0.01
                                        : (a - 95.0) * 0.01125 / 76.21029469289999;
    }
    // The exponent 3.0 is a whole number, so negative codes are valid in the cube arm;
    // encodeAnalytic answers with cbrt, which takes negatives as well.
    case Transfer::nlog: {
        const double a = 1023.0 * v;
        return a < 452.0 ? std::pow(a / 650.0, 3.0) - 0.0075 : std::exp((a - 619.0) / 150.0);
    }
    case Transfer::linear: return v;
    case Transfer::ilog:
        return v < 0.154402 ? (v - 0.09055934) / 5.77837328 : powerOf10((v - 0.623992) / 0.280055) - 0.01;
    case Transfer::rec709:
        return v < 0.08124285829863 ? v / 4.5
                                    : std::pow((v + 1.09929682680944 - 1.0) / 1.09929682680944, 2.2222222222222223);
    // These leave the switch to reach noFormula; their values come from tables held by
    // TransferFunction.
    case Transfer::dlog2:
    case Transfer::dlogM: break;
    }
    noFormula(transfer);
}

double encodeAnalytic(double x, Transfer transfer)
{
    switch (transfer) {
    case Transfer::acescct:
        return x <= 0.0078125 ? 10.5402377416545 * x + 0.0729055341958355 : (std::log2(x) + 9.72) / 17.52;
    case Transfer::apple:
    case Transfer::apple2:
        if (x >= 0.01)
            return 0.08550479 * std::log2(x + 0.00964052) + 0.69336945;
        // Below this bound the square would rise again, so -0.1 would come out as a code near 0.09
        // instead of 0.
        if (x >= -0.05641088) {
            const double shifted = x + 0.05641088;
            return 47.28711236 * (shifted * shifted);
        }
        return 0.0; // also NaN
    case Transfer::arri3:
        return x > 0.010591 ? 0.24719 * std::log10(5.555556 * x + 0.052272) + 0.385537 : 5.367655 * x + 0.092809;
    // The log argument reaches zero near x = -0.0287. Switching to the line at -0.01806 keeps it
    // at about 23.7 or more.
    case Transfer::arri4:
        return x >= -0.01805699611991131
            ? (std::log2(2231.8263090676883 * x + 64.0) - 6.0) / 14.0 * 0.9071358748778103 + 0.09286412512218964
            : (x + 0.01805699611991131) / 0.1135972086105891;
    case Transfer::blackmagic:
        return x < 0.005 ? 8.283605932402494 * x + 0.09246575342465753
                         : 0.08692876065491224 * std::log(x + 0.005494072432257808) + 0.5300133392291939;
    // The sign of x picks the arm, which keeps the log argument at 1 or above for finite input.
    // The result is a legal-range value and must go back through fullFromLegal.
    case Transfer::canon:
        return fullFromLegal(x < 0.0 ? -0.529136 * std::log10(-10.1596 * x + 1.0) + 0.0730597
                                     : 0.529136 * std::log10(10.1596 * x + 1.0) + 0.0730597);
    case Transfer::canon2:
        return fullFromLegal(x < 0.0 ? -0.281863093 * std::log10(-87.09937546 * x + 1.0) + 0.035388128
                                     : 0.281863093 * std::log10(87.09937546 * x + 1.0) + 0.035388128);
    // All three arms only set w, so the return to full range happens in one place. NaN fails both
    // tests and passes through the last arm as NaN.
    case Transfer::canon3: {
        double w = 0.0;
        if (x < -0.014)
            w = -0.42889912 * std::log10(-14.98325 * x + 1.0) + 0.07623209;
        else if (x <= 0.014)
            w = 2.3069815 * x + 0.073059361;
        else
            w = 0.42889912 * std::log10(14.98325 * x + 1.0) + 0.069886632;
        return fullFromLegal(w);
    }
    case Transfer::intermediate:
    case Transfer::mirandelIntermediate:
        return x > 0.00262409 ? (std::log2(x + 0.0075) + 7.0) * 0.07329248 : 10.44426855 * x;
    case Transfer::dji:
        return x <= 0.007817427385892119 ? 6.025 * x + 0.0929 : (std::log10(0.9892 * x + 0.0108) + 2.27752) / 3.89616;
    case Transfer::fuji:
        return x >= 0.00089 ? 0.344676 * std::log10(0.555556 * x + 0.009468) + 0.790453 : 8.735631 * x + 0.092864;
    case Transfer::fuji2:
    case Transfer::fuji2c:
        return x >= 0.000889 ? 0.245281 * std::log10(5.555556 * x + 0.064829) + 0.384316 : 8.799461 * x + 0.092864;
    case Transfer::gp2: {
        const double m = x >= 0.0 ? x : 0.0; // NaN gives 0 too
        // log1p is the counterpart of the expm1 in decodeAnalytic and keeps small values precise.
        return std::log1p(m * 599.0 / 3.4822022531844965) / 6.396929655216146;
    }
    case Transfer::leica: return x < 0.006 ? 8.0 * x + 0.09 : 0.27 * std::log10(1.3 * x + 0.0115) + 0.6;
    case Transfer::vlog: return x < 0.01 ? 5.6 * x + 0.125 : 0.241514 * std::log10(x + 0.00873) + 0.598206;
    case Transfer::red: return x < -0.01 ? (x + 0.01) * 15.1927 : 0.224282 * std::log10((x + 0.01) * 155.975327 + 1.0);
    // The scale is undone before the break is tested, because the arms meet at y = 0.
    case Transfer::slog2: {
        const double y = x / 0.9 * 155.0 / 219.0;
        return fullFromLegal(y >= 0.0 ? 0.432699 * std::log10(y + 0.037584) + 0.616596 + 0.03
                                      : 5.0 * y + 0.030001222851889303);
    }
    // The exponents are the reciprocals of the decoding ones, such as 1/2.2 = 0.4545.
    case Transfer::gamma22: return mirroredPower(x, 0.45454545454545453);
    case Transfer::gamma26: return mirroredPower(x, 0.3846153846153846);
    case Transfer::gamma24: return mirroredPower(x, 0.4166666666666667);
    case Transfer::srgb: return encodeSRGB(x);
    case Transfer::slog3: return encodeSLog3(x);
    // Both arms yield 10-bit units, divided by 1023 to match the multiplication on the decode
    // side.
    case Transfer::nlog:
        return x < 0.328 ? 650.0 * std::cbrt(x + 0.0075) / 1023.0 : (150.0 * std::log(x) + 619.0) / 1023.0;
    case Transfer::linear: return x;
    case Transfer::ilog:
        return x <= 0.01104854 ? 5.77837328 * x + 0.09055934 : 0.280055 * std::log10(x + 0.01) + 0.623992;
    case Transfer::rec709:
        return x < 0.018053968510807 ? 4.5 * x : 1.09929682680944 * std::pow(x, 0.45) - 0.09929682680944008;
    case Transfer::dlog2:
    case Transfer::dlogM: break;
    }
    noFormula(transfer);
}

// Unlike decodeAnalytic, this also serves the sampled curves. The first call builds the whole
// catalog.
double decode(double value, Transfer transfer) { return TransferFunction::catalog()[transfer].decode(value); }

double encode(double value, Transfer transfer) { return TransferFunction::catalog()[transfer].encode(value); }

} // namespace ColorEngine
