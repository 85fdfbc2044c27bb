// Quorin Pro kernels: the op-list interpreter and the matte functions it calls.
//
// One text for both devices: compiled at run time by OpenCL and compiled into the program as C++
// for the CPU device, so it keeps to the portable subset (scalar code, float2/3/4 built with
// make_float4, buffers instead of images, every literal a float, no recursion).
//
// The op list is a buffer of floats: an opcode followed by its operands, closed by opcode 0.
// Transfer tables hold 4097 decoded samples per slot. The gamut texture is bound as its storage
// buffer: float4 texels of an edge given in Place, red fastest.

#include "KernelParameters.h"

#define QP_TABLE_SAMPLES 4097
#define QP_TABLE_LAST 4096
// The linear value of code 1.0 on the formula part of "DJI D-Log 2".
#define QP_DLOG2_TOP_START 477.93899793663775f
#define QP_PI 3.14159265358979323846f
#define QP_HARD_EDGE 0.000001f


// ---- small helpers ---------------------------------------------------------------------------

static inline float qp_clamp01(float x)
{
    // NaN gives 0.
    return x > 0.0f ? fmin(x, 1.0f) : 0.0f;
}

static inline float qp_smooth(float t)
{
    const float c = isnan(t) ? 0.0f : clamp(t, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

static inline float qp_mirroredPow(float v, float g)
{
    return copysign(pow(fabs(v), g), v);
}

static inline float qp_legalFromFull(float v) { return (1023.0f * v - 64.0f) / 876.0f; }
static inline float qp_fullFromLegal(float w) { return (876.0f * w + 64.0f) / 1023.0f; }

static inline float qp_decodeIntermediate(float v)
{
    // Products by the reciprocals: a division by a constant costs several multiplications.
    return v > 0.02740668f ? exp2(v * 13.6439646f - 7.0f) - 0.0075f : v * 0.0957462933f;
}

static inline float qp_encodeIntermediate(float x)
{
    return x > 0.00262409f ? (log2(x + 0.0075f) + 7.0f) * 0.07329248f : x * 10.44426855f;
}

static inline float qp_encodeSRGB(float x)
{
    return x <= 0.0031308f ? 12.92f * x : 1.055f * pow(x, 0.4166666666666667f) - 0.055f;
}

static inline float qp_dlog2Top(float v) { return exp2(16.315461f * v - 7.414767f) - 0.00375f; }
static inline float qp_dlog2TopInverse(float x) { return (log2(x + 0.00375f) + 7.414767f) / 16.315461f; }

static inline float4 qp_rgb(float r, float g, float b, float a) { return make_float4(r, g, b, a); }

// 10^y by exp2, cheaper than a power on every device.
static inline float qp_exp10(float y) { return exp2(y * 3.3219280948873623f); }

static inline float qp_luma(float4 c, float wr, float wg, float wb) { return wr * c.x + wg * c.y + wb * c.z; }

// ---- transfer curves by code -----------------------------------------------------------------

// Code value to linear light by the closed formula of a curve code.
static inline float qp_decodeAnalytic(float v, int code)
{
    switch (code) {
    case 0: return qp_mirroredPow(v, 2.4f);
    case 1: return qp_mirroredPow(v, 2.2f);
    case 2: return v <= 0.04045f ? v / 12.92f : pow((v + 0.055f) / 1.055f, 2.4f);
    case 3: return qp_mirroredPow(v, 2.6f);
    case 4: return qp_decodeIntermediate(v);
    case 5: return v;
    case 7: {
        const float a = 1023.0f * v;
        if (a < 452.0f) {
            const float t = a / 650.0f;
            return t * t * t - 0.0075f;
        }
        return exp((a - 619.0f) / 150.0f);
    }
    case 8: {
        const float a = 1023.0f * v;
        return v >= 0.16736099187966763f ? qp_exp10((a - 420.0f) * 0.00382409178f) * 0.19f - 0.01f
                                         : (a - 95.0f) * 0.01125f / 76.21029469289999f;
    }
    case 9: return v < 0.154402f ? (v - 0.09055934f) / 5.77837328f : qp_exp10((v - 0.623992f) / 0.280055f) - 0.01f;
    case 10: return expm1(6.396929655216146f * v) / 599.0f * 3.4822022531844965f;
    case 11: {
        const float n = qp_legalFromFull(v);
        return n < 0.0730597f ? (qp_exp10((0.0730597f - n) / 0.529136f) - 1.0f) / -10.1596f
                              : (qp_exp10((n - 0.0730597f) / 0.529136f) - 1.0f) / 10.1596f;
    }
    case 12: {
        const float n = qp_legalFromFull(v);
        return n < 0.035388128f ? (qp_exp10((0.035388128f - n) / 0.281863093f) - 1.0f) / -87.09937546f
                                : (qp_exp10((n - 0.035388128f) / 0.281863093f) - 1.0f) / 87.09937546f;
    }
    case 13: {
        const float n = qp_legalFromFull(v);
        if (n < 0.04076162f)
            return (qp_exp10((0.07623209f - n) / 0.42889912f) - 1.0f) / -14.98325f;
        if (n <= 0.105357102f)
            return (n - 0.073059361f) / 2.3069815f;
        return (qp_exp10((n - 0.069886632f) / 0.42889912f) - 1.0f) / 14.98325f;
    }
    case 14:
        return v < 0.100537775223865f ? (v - 0.092864f) / 8.735631f
                                      : qp_exp10((v - 0.790453f) / 0.344676f) / 0.555556f - 0.017042386366090907f;
    case 15:
        return v < 0.100686685370811f ? (v - 0.092864f) / 8.799461f
                                      : qp_exp10((v - 0.384316f) / 0.245281f) / 5.555556f - 0.011669219066462474f;
    case 16: return v < 0.181f ? (v - 0.125f) / 5.6f : qp_exp10((v - 0.598206f) / 0.241514f) - 0.00873f;
    case 17:
        return v > 0.149657834105f ? (qp_exp10((v - 0.385537f) / 0.24719f) - 0.052272f) / 5.555556f
                                   : (v - 0.092809f) / 5.367655f;
    case 18:
        return v >= 0.0f ? (exp2((v - 0.09286412512218964f) * 14.0f / 0.9071358748778103f + 6.0f) - 64.0f) /
                               2231.8263090676883f
                         : 0.1135972086105891f * v - 0.01805699611991131f;
    case 19: return v < 0.0f ? v / 15.1927f - 0.01f : (qp_exp10(v / 0.224282f) - 1.0f) / 155.975327f - 0.01f;
    case 20: return v < 0.138f ? (v - 0.09f) * 0.125f : (qp_exp10((v - 0.6f) / 0.27f) - 0.0115f) / 1.3f;
    case 21: return v <= 0.14f ? (v - 0.0929f) / 6.025f : (qp_exp10(3.89616f * v - 2.27752f) - 0.0108f) / 0.9892f;
    case 22:
        if (v >= 0.20855531595464202f)
            return exp2((v - 0.69336945f) / 0.08550479f) - 0.00964052f;
        if (v >= 0.0f)
            return sqrt(v / 47.28711236f) - 0.05641088f;
        return -0.05641088f;
    case 23:
        return v < 0.13388378308667f ? (v - 0.09246575342465753f) / 8.283605932402494f
                                     : exp((v - 0.5300133392291939f) / 0.08692876065491224f) - 0.005494072432257808f;
    case 24: return v <= 0.155251141552511f ? (v - 0.0729055341958355f) / 10.5402377416545f : exp2(17.52f * v - 9.72f);
    case 25: {
        const float n = qp_legalFromFull(v);
        const float y = n >= 0.030001222851889303f ? qp_exp10((n - 0.616596f - 0.03f) / 0.432699f) - 0.037584f
                                                   : (n - 0.030001222851889303f) / 5.0f;
        return y * 0.9f * 219.0f / 155.0f;
    }
    case 27:
        return v < 0.08124285829863f ? v / 4.5f
                                     : pow((v + 1.09929682680944f - 1.0f) / 1.09929682680944f, 2.2222222222222223f);
    default: return v;
    }
}

// Linear light to code value: the inverse of qp_decodeAnalytic.
static inline float qp_encodeAnalytic(float x, int code)
{
    switch (code) {
    case 0: return qp_mirroredPow(x, 0.4166666666666667f);
    case 1: return qp_mirroredPow(x, 0.45454545454545453f);
    case 2: return qp_encodeSRGB(x);
    case 3: return qp_mirroredPow(x, 0.3846153846153846f);
    case 4: return qp_encodeIntermediate(x);
    case 5: return x;
    case 7: return x < 0.328f ? 650.0f * cbrt(x + 0.0075f) / 1023.0f : (150.0f * log(x) + 619.0f) / 1023.0f;
    case 8:
        return x >= 0.01125f ? (261.5f * log10((x + 0.01f) / 0.19f) + 420.0f) / 1023.0f
                             : (x * 76.21029469289999f / 0.01125f + 95.0f) / 1023.0f;
    case 9: return x <= 0.01104854f ? 5.77837328f * x + 0.09055934f : 0.280055f * log10(x + 0.01f) + 0.623992f;
    case 10: {
        const float m = x >= 0.0f ? x : 0.0f;
        return log1p(m * 599.0f / 3.4822022531844965f) / 6.396929655216146f;
    }
    case 11:
        return qp_fullFromLegal(x < 0.0f ? -0.529136f * log10(-10.1596f * x + 1.0f) + 0.0730597f
                                         : 0.529136f * log10(10.1596f * x + 1.0f) + 0.0730597f);
    case 12:
        return qp_fullFromLegal(x < 0.0f ? -0.281863093f * log10(-87.09937546f * x + 1.0f) + 0.035388128f
                                         : 0.281863093f * log10(87.09937546f * x + 1.0f) + 0.035388128f);
    case 13: {
        float w = 0.0f;
        if (x < -0.014f)
            w = -0.42889912f * log10(-14.98325f * x + 1.0f) + 0.07623209f;
        else if (x <= 0.014f)
            w = 2.3069815f * x + 0.073059361f;
        else
            w = 0.42889912f * log10(14.98325f * x + 1.0f) + 0.069886632f;
        return qp_fullFromLegal(w);
    }
    case 14: return x >= 0.00089f ? 0.344676f * log10(0.555556f * x + 0.009468f) + 0.790453f : 8.735631f * x + 0.092864f;
    case 15:
        return x >= 0.000889f ? 0.245281f * log10(5.555556f * x + 0.064829f) + 0.384316f : 8.799461f * x + 0.092864f;
    case 16: return x < 0.01f ? 5.6f * x + 0.125f : 0.241514f * log10(x + 0.00873f) + 0.598206f;
    case 17: return x > 0.010591f ? 0.24719f * log10(5.555556f * x + 0.052272f) + 0.385537f : 5.367655f * x + 0.092809f;
    case 18:
        return x >= -0.01805699611991131f
                   ? (log2(2231.8263090676883f * x + 64.0f) - 6.0f) / 14.0f * 0.9071358748778103f + 0.09286412512218964f
                   : (x + 0.01805699611991131f) / 0.1135972086105891f;
    case 19: return x < -0.01f ? (x + 0.01f) * 15.1927f : 0.224282f * log10((x + 0.01f) * 155.975327f + 1.0f);
    case 20: return x < 0.006f ? 8.0f * x + 0.09f : 0.27f * log10(1.3f * x + 0.0115f) + 0.6f;
    case 21:
        return x <= 0.007817427385892119f ? 6.025f * x + 0.0929f : (log10(0.9892f * x + 0.0108f) + 2.27752f) / 3.89616f;
    case 22:
        if (x >= 0.01f)
            return 0.08550479f * log2(x + 0.00964052f) + 0.69336945f;
        if (x >= -0.05641088f) {
            const float shifted = x + 0.05641088f;
            return 47.28711236f * (shifted * shifted);
        }
        return 0.0f;
    case 23:
        return x < 0.005f ? 8.283605932402494f * x + 0.09246575342465753f
                          : 0.08692876065491224f * log(x + 0.005494072432257808f) + 0.5300133392291939f;
    case 24: return x <= 0.0078125f ? 10.5402377416545f * x + 0.0729055341958355f : (log2(x) + 9.72f) / 17.52f;
    case 25: {
        const float y = x / 0.9f * 155.0f / 219.0f;
        return qp_fullFromLegal(y >= 0.0f ? 0.432699f * log10(y + 0.037584f) + 0.616596f + 0.03f
                                          : 5.0f * y + 0.030001222851889303f);
    }
    case 27: return x < 0.018053968510807f ? 4.5f * x : 1.09929682680944f * pow(x, 0.45f) - 0.09929682680944008f;
    default: return x;
    }
}

// A slot's table: code j/4096 to linear light, extended beyond [0, 1] by its end slopes.
static inline float qp_decodeTable(float v, __global const float* t)
{
    if (!isfinite(v))
        return v;
    if (v <= 0.0f)
        return v * ((t[1] - t[0]) * (float)QP_TABLE_LAST) + t[0];
    if (v >= 1.0f)
        return (v - 1.0f) * ((t[QP_TABLE_LAST] - t[QP_TABLE_LAST - 1]) * (float)QP_TABLE_LAST) + t[QP_TABLE_LAST];
    const float a = v * (float)QP_TABLE_LAST;
    const int i = min((int)a, QP_TABLE_LAST - 1);
    kernel_assert(i >= 0 && i < QP_TABLE_LAST);
    return t[i] + (a - (float)i) * (t[i + 1] - t[i]);
}

// The inverse of qp_decodeTable by bisection over the increasing samples.
static inline float qp_encodeTable(float x, __global const float* t)
{
    if (!isfinite(x))
        return x;
    if (x <= t[0])
        return (x - t[0]) / ((t[1] - t[0]) * (float)QP_TABLE_LAST);
    if (x >= t[QP_TABLE_LAST])
        return (x - t[QP_TABLE_LAST]) / ((t[QP_TABLE_LAST] - t[QP_TABLE_LAST - 1]) * (float)QP_TABLE_LAST) + 1.0f;
    int lo = 0;
    int hi = QP_TABLE_LAST;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x < t[mid])
            hi = mid;
        else
            lo = mid;
    }
    kernel_assert(lo >= 0 && hi <= QP_TABLE_LAST);
    return ((x - t[lo]) / (t[hi] - t[lo]) + (float)lo) / (float)QP_TABLE_LAST;
}

static inline float qp_decode(float v, int code, __global const float* table)
{
    if (code == 26 && v > 1.0f)
        return qp_dlog2Top(v);
    if (code == 6 || code == 26)
        return qp_decodeTable(v, table);
    return qp_decodeAnalytic(v, code);
}

static inline float qp_encode(float x, int code, __global const float* table)
{
    if (code == 26 && x > QP_DLOG2_TOP_START)
        return qp_dlog2TopInverse(x);
    if (code == 6 || code == 26)
        return qp_encodeTable(x, table);
    return qp_encodeAnalytic(x, code);
}

// ---- colour-space transform ------------------------------------------------------------------

static inline float4 qp_compressHighlights(float4 c)
{
    const float knee = 0.35f;
    const float range = 0.65f;
    const float m = fmax(fmax(c.x, c.y), c.z);
    if (!(m > knee))
        return c;
    const float over = m - knee;
    const float k = (knee + range * over / (over + range)) / m;
    return qp_rgb(c.x * k, c.y * k, c.z * k, c.w);
}

// The Rec.709 OETF of the forward OOTF, never negative.
static inline float qp_oetf709(float x)
{
    return fmax(x < 0.018f ? 4.5f * x : 1.099f * pow(x, 0.45f) - 0.099f, 0.0f);
}

static inline float qp_forwardOOTF(float x)
{
    return pow(qp_oetf709(x), 2.4f);
}

// rgb = c1 r + c2 g + c3 b, the nine values column by column.
static inline float4 qp_matrix(__global const float* m, float4 c)
{
    return qp_rgb(m[0] * c.x + m[3] * c.y + m[6] * c.z, m[1] * c.x + m[4] * c.y + m[7] * c.z,
                  m[2] * c.x + m[5] * c.y + m[8] * c.z, c.w);
}

// Op 9 operands: input slot, output code, output slot, flags, 9 matrix values, input code.
static inline float4 qp_transform(__global const float* o, float4 c, __global const float* tables)
{
    const int inCode = (int)o[13];
    const int outCode = (int)o[1];
    const int flags = (int)o[3];
    kernel_assert(o[0] >= 0.0f && o[2] >= 0.0f);
    __global const float* inTable = tables + (int)o[0] * QP_TABLE_SAMPLES;
    __global const float* outTable = tables + (int)o[2] * QP_TABLE_SAMPLES;
    float4 v = qp_rgb(qp_decode(c.x, inCode, inTable), qp_decode(c.y, inCode, inTable),
                      qp_decode(c.z, inCode, inTable), c.w);
    v = qp_matrix(o + 4, v);
    if (outCode >= 0 && outCode <= 3) {
        if ((flags & 1) != 0)
            v = qp_compressHighlights(v);
        v = qp_rgb(qp_clamp01(v.x), qp_clamp01(v.y), qp_clamp01(v.z), v.w);
        // The OOTF ends in a 2.4 power that a Gamma 2.4 output undoes: keep its first half.
        if ((flags & 2) != 0 && outCode == 0)
            return qp_rgb(qp_oetf709(v.x), qp_oetf709(v.y), qp_oetf709(v.z), v.w);
        if ((flags & 2) != 0)
            v = qp_rgb(qp_forwardOOTF(v.x), qp_forwardOOTF(v.y), qp_forwardOOTF(v.z), v.w);
    }
    return qp_rgb(qp_encode(v.x, outCode, outTable), qp_encode(v.y, outCode, outTable),
                  qp_encode(v.z, outCode, outTable), v.w);
}

// Op 10: the display tone curve sampled by DaVinci Intermediate code.
static inline float qp_toneMap(float x, __global const float* t, int n)
{
    if (!(x >= 0.0f))
        x = 0.0f;
    const float a = fmin(qp_encodeIntermediate(x), 1.0f) * (float)(n - 1);
    const int i = min((int)a, n - 2);
    kernel_assert(i >= 0 && i + 1 < n);
    return t[i] + (a - (float)i) * (t[i + 1] - t[i]);
}

static inline float qp_inverseOETF(float x)
{
    return x < 0.081f ? x / 4.5f : pow((x + 0.099f) / 1.099f, 1.0f / 0.45f);
}

static inline float4 qp_texel(__global const float* lut, int n, int r, int g, int b)
{
    kernel_assert(r >= 0 && r < n && g >= 0 && g < n && b >= 0 && b < n);
    __global const float* p = lut + 4 * ((b * n + g) * n + r);
    return make_float4(p[0], p[1], p[2], 0.0f);
}

// Tetrahedral interpolation of the gamut texture at code values clamped to [0, 1].
static inline float4 qp_sampleGamut(__global const float* lut, int n, float4 c)
{
    const float last = (float)(n - 1);
    const float fr = qp_clamp01(c.x) * last;
    const float fg = qp_clamp01(c.y) * last;
    const float fb = qp_clamp01(c.z) * last;
    const int ir = min((int)fr, n - 2);
    const int ig = min((int)fg, n - 2);
    const int ib = min((int)fb, n - 2);
    const float dr = fr - (float)ir;
    const float dg = fg - (float)ig;
    const float db = fb - (float)ib;
    const float4 c000 = qp_texel(lut, n, ir, ig, ib);
    const float4 c111 = qp_texel(lut, n, ir + 1, ig + 1, ib + 1);
    float4 p1 = c000;
    float4 p2 = c000;
    float f1 = 0.0f;
    float f2 = 0.0f;
    float f3 = 0.0f;
    if (dr > dg && dg > db) {
        p1 = qp_texel(lut, n, ir + 1, ig, ib); p2 = qp_texel(lut, n, ir + 1, ig + 1, ib); f1 = dr; f2 = dg; f3 = db;
    } else if (dr > db && db >= dg) {
        p1 = qp_texel(lut, n, ir + 1, ig, ib); p2 = qp_texel(lut, n, ir + 1, ig, ib + 1); f1 = dr; f2 = db; f3 = dg;
    } else if (db >= dr && dr > dg) {
        p1 = qp_texel(lut, n, ir, ig, ib + 1); p2 = qp_texel(lut, n, ir + 1, ig, ib + 1); f1 = db; f2 = dr; f3 = dg;
    } else if (db > dg && dg >= dr) {
        p1 = qp_texel(lut, n, ir, ig, ib + 1); p2 = qp_texel(lut, n, ir, ig + 1, ib + 1); f1 = db; f2 = dg; f3 = dr;
    } else if (dg >= db && db > dr) {
        p1 = qp_texel(lut, n, ir, ig + 1, ib); p2 = qp_texel(lut, n, ir, ig + 1, ib + 1); f1 = dg; f2 = db; f3 = dr;
    } else {
        p1 = qp_texel(lut, n, ir, ig + 1, ib); p2 = qp_texel(lut, n, ir + 1, ig + 1, ib); f1 = dg; f2 = dr; f3 = db;
    }
    const float4 s = c000 + (p1 - c000) * f1 + (p2 - p1) * f2 + (c111 - p2) * f3;
    return make_float4(s.x, s.y, s.z, c.w);
}

// ---- corrections -----------------------------------------------------------------------------

static inline float qp_smoothZone(float t) { return t * t * (3.0f - 2.0f * t); }

// Op 3: w_i = 1.5 tint_i + exposure_i for four wheels, then three luminance weights.
static inline float4 qp_wheels(__global const float* w, float4 c)
{
    const float y = qp_luma(c, w[12], w[13], w[14]);
    const float s = log2(fmax(y, 0.000001f) / 0.18f);
    const float shadow = 1.0f - qp_smoothZone(clamp((s + 3.0f) / 3.0f, 0.0f, 1.0f));
    const float highlight = qp_smoothZone(clamp(s / 3.0f, 0.0f, 1.0f));
    const float mid = fmax(1.0f - shadow - highlight, 0.0f);
    const float er = shadow * w[0] + mid * w[3] + highlight * w[6] + w[9];
    const float eg = shadow * w[1] + mid * w[4] + highlight * w[7] + w[10];
    const float eb = shadow * w[2] + mid * w[5] + highlight * w[8] + w[11];
    return qp_rgb(c.x * exp2(er), c.y * exp2(eg), c.z * exp2(eb), c.w);
}

// Op 6 curve at one value: n knots xs, values ys, slopes, then the slopes below and above.
static inline float qp_curve(__global const float* o, float x)
{
    const int n = (int)o[1];
    const int form = (int)o[2];
    __global const float* xs = o + 3;
    __global const float* ys = xs + n;
    __global const float* slopes = ys + n;
    const float below = slopes[n];
    const float above = slopes[n + 1];
    if (!isfinite(x))
        return x;
    if (x <= xs[0])
        return ys[0] + below * (x - xs[0]);
    if (x >= xs[n - 1])
        return ys[n - 1] + above * (x - xs[n - 1]);
    if (form == 2) {
        // Evenly spaced samples, cubic Hermite with the given slopes.
        const float h = (xs[n - 1] - xs[0]) / (float)(n - 1);
        const int i = clamp((int)((x - xs[0]) / h), 0, n - 2);
        kernel_assert(i >= 0 && i + 1 < n);
        const float t = clamp((x - xs[i]) / h, 0.0f, 1.0f);
        const float t2 = t * t;
        const float t3 = t2 * t;
        return (2.0f * t3 - 3.0f * t2 + 1.0f) * ys[i] + (t3 - 2.0f * t2 + t) * h * slopes[i] +
               (3.0f * t2 - 2.0f * t3) * ys[i + 1] + (t3 - t2) * h * slopes[i + 1];
    }
    int i = 0;
    while (i < n - 2 && x >= xs[i + 1])
        ++i;
    return ys[i] + (x - xs[i]) * (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
}

static inline float4 qp_toneCurve(__global const float* o, float4 c)
{
    const int channel = (int)o[0];
    if (channel == 1)
        return qp_rgb(qp_curve(o, c.x), c.y, c.z, c.w);
    if (channel == 2)
        return qp_rgb(c.x, qp_curve(o, c.y), c.z, c.w);
    if (channel == 3)
        return qp_rgb(c.x, c.y, qp_curve(o, c.z), c.w);
    const float u = qp_luma(c, 0.2126f, 0.7152f, 0.0722f);
    const float d = qp_curve(o, u) - u;
    return qp_rgb(c.x + d, c.y + d, c.z + d, c.w);
}

static inline float qp_signedPow(float x, float p)
{
    return p == 1.0f ? x : copysign(pow(fabs(x), p), x);
}

static inline float qp_ramp(float x)
{
    const float knee = 0.08f;
    if (x > knee)
        return x;
    if (x < -knee)
        return 0.0f;
    return (x + knee) * (x + knee) / (4.0f * knee);
}

static inline float qp_sampleResponse(__global const float* t, int n, float u)
{
    const int last = n - 1;
    kernel_assert(last >= 1);
    if (u >= 1.0f)
        return t[last] + (u - 1.0f) * (t[last] - t[last - 1]) * (float)last;
    const float a = (u > 0.0f ? u : 0.0f) * (float)last;
    const int i = min((int)a, last - 1);
    return t[i] + (a - (float)i) * (t[i + 1] - t[i]);
}

// The primaries' contrast: mode 1 linear, 2 step, 3 two response tables of n samples.
static inline float qp_primariesContrast(float x, float pivot, int mode, float factor, __global const float* low,
                                         __global const float* high, int n)
{
    if (mode == 1)
        return pivot + (x - pivot) * factor;
    if (mode == 2)
        return x < pivot ? 0.0f : (x > pivot ? 1.0f : pivot);
    if (x < pivot)
        return pivot - pivot * qp_sampleResponse(low, n, (pivot - x) / pivot);
    return pivot + (1.0f - pivot) * qp_sampleResponse(high, n, (x - pivot) / (1.0f - pivot));
}

static inline float qp_primariesWheel(float x, float shadow, float midtone, float highlight, float low, float high)
{
    const float centre = low + (high - low) * 0.456f;
    const float width = fmax((high - low) * 0.36f, 0.0001f);
    const float z = (x - centre) / width;
    return x + shadow * (qp_ramp(low - x) - 0.0075f) + midtone * (0.177f * exp(-0.5f * z * z) - 0.0075f) +
           highlight * (qp_ramp(x - high) / (1.0f - high) - 0.0075f);
}

// Op 12: lift, inverse gain, power, offset (3 each), their luma values, pivot, mode, factor,
// shadow, midtone, highlight (3 each), low and high range, saturation, n, then the two tables.
static inline float4 qp_primaries(__global const float* o, float4 c)
{
    const float wr = 0.2126f;
    const float wg = 0.7152f;
    const float wb = 0.0722f;
    float v[3] = {0.0f, 0.0f, 0.0f};
    const float in[3] = {c.x, c.y, c.z};
    for (int k = 0; k < 3; ++k)
        v[k] = qp_signedPow(o[9 + k] + (in[k] + o[k]) / (o[k] + o[3 + k]), o[6 + k]);
    float m = (wr * o[9] + wg * o[10] + wb * o[11]) + (qp_luma(c, wr, wg, wb) + o[12]) / (o[12] + o[13]);
    m = qp_signedPow(m, o[14]);
    const float pivot = o[15];
    const int mode = (int)o[16];
    const float factor = o[17];
    const int n = (int)o[30];
    if (mode != 0) {
        __global const float* low = o + 31;
        __global const float* high = low + n;
        for (int k = 0; k < 3; ++k)
            v[k] = qp_primariesContrast(v[k], pivot, mode, factor, low, high, n);
        m = qp_primariesContrast(m, pivot, mode, factor, low, high, n);
    }
    const float d = m - (wr * v[0] + wg * v[1] + wb * v[2]);
    // All-zero colour wheels leave the colour as it is: skip their exponentials.
    int wheels = 0;
    for (int k = 18; k < 27; ++k)
        wheels = wheels || o[k] != 0.0f;
    for (int k = 0; k < 3; ++k)
        v[k] = wheels ? qp_primariesWheel(v[k] + d, o[18 + k], o[21 + k], o[24 + k], o[27], o[28]) : v[k] + d;
    const float saturation = o[29];
    if (saturation != 1.0f) {
        const float y = 0.21f * v[0] + 0.7f * v[1] + 0.09f * v[2];
        for (int k = 0; k < 3; ++k)
            v[k] = y + (v[k] - y) * saturation;
    }
    return qp_rgb(v[0], v[1], v[2], c.w);
}

static inline float qp_lutAxis(float x, float lo, float hi, int size, int* index)
{
    const float top = (float)(size - 1);
    float s = (x - lo) * (top / (hi - lo));
    if (!(s > 0.0f))
        s = 0.0f;
    if (s > top)
        s = top;
    *index = min((int)s, size - 2);
    kernel_assert(*index >= 0 && *index + 1 < size);
    return s - (float)*index;
}

static inline float4 qp_lutValue(__global const float* p)
{
    return make_float4(p[0], p[1], p[2], 0.0f);
}

// Op 13: size (negative: tetrahedral), intensity, domain min and max, then size^3 RGB values.
static inline float4 qp_cubeLUT(__global const float* o, float4 c)
{
    const int signedSize = (int)o[0];
    const int size = signedSize < 0 ? -signedSize : signedSize;
    int ir = 0;
    int ig = 0;
    int ib = 0;
    const float fr = qp_lutAxis(c.x, o[2], o[5], size, &ir);
    const float fg = qp_lutAxis(c.y, o[3], o[6], size, &ig);
    const float fb = qp_lutAxis(c.z, o[4], o[7], size, &ib);
    const int r = 3;
    const int g = 3 * size;
    const int b = 3 * size * size;
    __global const float* base = o + 8 + 3 * ir + ig * g + ib * b;
    float4 s = make_float4(0.0f, 0.0f, 0.0f, 0.0f);
    if (signedSize > 0) {
        const float4 c00 = mix(qp_lutValue(base), qp_lutValue(base + r), fr);
        const float4 c10 = mix(qp_lutValue(base + g), qp_lutValue(base + g + r), fr);
        const float4 c01 = mix(qp_lutValue(base + b), qp_lutValue(base + b + r), fr);
        const float4 c11 = mix(qp_lutValue(base + b + g), qp_lutValue(base + b + g + r), fr);
        s = mix(mix(c00, c10, fg), mix(c01, c11, fg), fb);
    } else {
        float wa = 0.0f;
        float wb = 0.0f;
        float wc = 0.0f;
        int a = 0;
        int ab = 0;
        if (fg < fr) {
            if (fg > fb) {
                wa = fr; a = r; wb = fg; ab = r + g; wc = fb;
            } else if (fr > fb) {
                wa = fr; a = r; wb = fb; ab = r + b; wc = fg;
            } else {
                wa = fb; a = b; wb = fr; ab = r + b; wc = fg;
            }
        } else {
            if (fg < fb) {
                wa = fb; a = b; wb = fg; ab = g + b; wc = fr;
            } else if (fr < fb) {
                wa = fg; a = g; wb = fb; ab = g + b; wc = fr;
            } else {
                wa = fg; a = g; wb = fr; ab = r + g; wc = fb;
            }
        }
        const float4 c000 = qp_lutValue(base);
        const float4 cA = qp_lutValue(base + a);
        const float4 cB = qp_lutValue(base + ab);
        const float4 c111 = qp_lutValue(base + r + g + b);
        s = c000 + (cA - c000) * wa + (cB - cA) * wb + (c111 - cB) * wc;
    }
    const float intensity = o[1];
    return qp_rgb(c.x + (s.x - c.x) * intensity, c.y + (s.y - c.y) * intensity, c.z + (s.z - c.z) * intensity, c.w);
}

static inline float qp_hueLookup(__global const float* t, int n, float x)
{
    const float p = clamp(x, 0.0f, 1.0f) * (float)(n - 1);
    const int i = min((int)floor(p), n - 2);
    kernel_assert(i >= 0 && i + 1 < n);
    return t[i] + (p - (float)i) * (t[i + 1] - t[i]);
}

static inline float qp_resolveIndex(float x) { return (1023.0f * x - 0.5f) / 1024.0f; }

static inline float4 qp_aroundLuma(float4 c, float y, float k)
{
    return qp_rgb(y + (c.x - y) * k, y + (c.y - y) * k, y + (c.z - y) * k, c.w);
}

// Op 14: mask, S, then four tables of S samples (hue-hue, hue-sat, hue-lum, lum-sat); a table
// whose mask bit is clear is skipped.
static inline float4 qp_hueCurves(__global const float* o, float4 c)
{
    const int mask = (int)o[0];
    const int n = (int)o[1];
    __global const float* hueHue = o + 2;
    __global const float* hueSat = hueHue + n;
    __global const float* hueLum = hueSat + n;
    __global const float* lumSat = hueLum + n;
    const float ux = 0.7071067811865475f;
    const float vx = 0.4082482904638631f;
    const float vz = -0.8164965809277261f;
    const float wr = 0.2126f;
    const float wg = 0.7152f;
    const float wb = 0.0722f;
    float4 rgb = c;
    const float phi = atan2(vx * rgb.x + vx * rgb.y + vz * rgb.z, ux * rgb.x - ux * rgb.y);
    if ((mask & 8) != 0) {
        const float y = qp_luma(rgb, wr, wg, wb);
        rgb = qp_aroundLuma(rgb, y, qp_hueLookup(lumSat, n, clamp(qp_resolveIndex(y), 0.0f, 1.0f)));
    }
    float hue = phi * 180.0f / QP_PI - 30.0f;
    if (hue < -0.0001f)
        hue += 360.0f;
    else if (hue < 0.0f)
        hue = 0.0f;
    const float T = fmax(qp_resolveIndex(hue / 360.0f), 0.0f);
    if ((mask & 4) != 0) {
        const float k = qp_hueLookup(hueLum, n, T);
        const float d1 = rgb.z - rgb.x;
        const float d2 = rgb.x - rgb.y;
        const float d3 = rgb.y - rgb.z;
        const float chroma = sqrt((d1 * d1 + d2 * d2 + d3 * d3) / 2.0f);
        const float q = clamp(2.0f * chroma, 0.0f, 1.0f);
        const float add = q * q * (3.0f - 2.0f * q) * qp_luma(rgb, wr, wg, wb) * (k - 1.0f);
        rgb = qp_rgb(rgb.x + add, rgb.y + add, rgb.z + add, rgb.w);
    }
    if ((mask & 1) != 0) {
        const float pu = ux * rgb.x - ux * rgb.y;
        const float pv = vx * rgb.x + vx * rgb.y + vz * rgb.z;
        const float rho = hypot(pu, pv);
        const float k = qp_hueLookup(hueHue, n, T);
        const float angle = (360.0f * T - k + 30.0f) * QP_PI / 180.0f;
        const float cu = rho * cos(angle);
        const float cv = rho * sin(angle);
        const float4 turned = qp_rgb(cu * ux + cv * vx, -cu * ux + cv * vx, cv * vz, rgb.w);
        const float d = qp_luma(rgb, wr, wg, wb) - qp_luma(turned, wr, wg, wb);
        rgb = qp_rgb(turned.x + d, turned.y + d, turned.z + d, rgb.w);
    }
    if ((mask & 2) != 0) {
        const float k = qp_hueLookup(hueSat, n, T);
        rgb = qp_aroundLuma(rgb, qp_luma(rgb, wr, wg, wb), k);
    }
    return rgb;
}

// ---- mattes ----------------------------------------------------------------------------------

static inline float qp_hueDistance(float a, float b)
{
    return fabs(fmod(fmod(a - b, 100.0f) + 150.0f, 100.0f) - 50.0f);
}

static inline float qp_lowerEdge(float value, float low, float soft)
{
    if (soft > QP_HARD_EDGE)
        return qp_smooth((value - (low - soft / 2.0f)) / soft);
    return value >= low ? 1.0f : 0.0f;
}

static inline float qp_upperEdge(float value, float high, float soft)
{
    if (soft > QP_HARD_EDGE)
        return qp_smooth((high + soft / 2.0f - value) / soft);
    return value <= high ? 1.0f : 0.0f;
}

// The qualifier key of a colour from its 12 values: flags (1 hue, 2 saturation, 4 luminance,
// 8 invert), hue centre, width, softness, saturation low, high, softness, high softness,
// luminance low, high, softness, high softness.
static inline float qualifierMatte(__global const float* q, float4 c)
{
    const int flags = (int)q[0];
    const float y = 0.299f * c.x + 0.587f * c.y + 0.114f * c.z;
    const float cr = (0.587f * (c.x - c.y) + 0.114f * (c.x - c.z)) / 1.402f;
    const float cb = (0.299f * (c.z - c.x) + 0.587f * (c.z - c.y)) / 1.772f;
    float hue = atan2(cr, cb) * 180.0f / QP_PI;
    if (hue < 0.0f)
        hue += 360.0f;
    hue = hue / 3.6f;
    const float saturation = sqrt(cb * cb + cr * cr) / 0.024307f;
    const float luminance = 25.0f * y + 50.0f;
    float k = 1.0f;
    if ((flags & 1) != 0 && q[2] < 100.0f) {
        const float d = qp_hueDistance(hue, q[1]);
        const float halfWidth = q[2] / 2.0f;
        const float soft = q[3];
        k *= soft > QP_HARD_EDGE ? qp_smooth((halfWidth + soft / 2.0f - d) / soft) : (d <= halfWidth ? 1.0f : 0.0f);
    }
    if ((flags & 2) != 0)
        k *= qp_lowerEdge(saturation, q[4], q[6]) * qp_upperEdge(saturation, q[5], q[7]);
    if ((flags & 4) != 0)
        k *= qp_lowerEdge(luminance, q[8], q[10]) * qp_upperEdge(luminance, q[9], q[11]);
    return (flags & 8) != 0 ? 1.0f - k : k;
}

static inline float qp_edge(float distance, float soft)
{
    if (soft < QP_HARD_EDGE)
        return distance >= 0.0f ? 1.0f : 0.0f;
    return qp_smooth(distance / soft + 0.5f);
}

// Signed distance to the closed outline of m points after the block header, positive inside.
static inline float qp_outlineDistance(__global const float* b, int m, float x, float y, float hw, float hh)
{
    int inside = 0;
    float nearest = 3.0e38f;
    for (int i = 0; i < m; ++i) {
        const int j = i == 0 ? m - 1 : i - 1;
        const float ax = hw * b[14 + 2 * i];
        const float ay = hh * b[15 + 2 * i];
        const float bx = hw * b[14 + 2 * j];
        const float by = hh * b[15 + 2 * j];
        if ((ay > y) != (by > y)) {
            const float crossing = ax + (y - ay) * (bx - ax) / (by - ay);
            if (x < crossing)
                inside = !inside;
        }
        const float ex = bx - ax;
        const float ey = by - ay;
        const float squared = fmax(ex * ex + ey * ey, 0.000000000001f);
        const float t = clamp(((x - ax) * ex + (y - ay) * ey) / squared, 0.0f, 1.0f);
        nearest = fmin(nearest, hypot(x - (ax + t * ex), y - (ay + t * ey)));
    }
    return inside ? nearest : -nearest;
}

// One window's block of `size` values: kind, invert, opacity, pan, tilt, size, aspect, cos, sin,
// four softness widths, point count, then the outline points.
static inline float qp_powerWindow(__global const float* b, int size, float u, float v, float ratio)
{
    if (size < 14)
        return 0.0f;
    const float dx = (u - b[3]) * ratio;
    const float dy = (1.0f - v) - b[4];
    const float x = b[7] * dx + b[8] * dy;
    const float y = b[7] * dy - b[8] * dx;
    const float hh = 0.2f * b[5] / b[6];
    const float hw = 0.2f * ratio * b[5] * b[6];
    const int kind = (int)b[0];
    float f = 0.0f;
    if (kind == 0) {
        f = qp_edge(hh - y, b[9]) * qp_edge(hh + y, b[10]) * qp_edge(hw + x, b[11]) * qp_edge(hw - x, b[12]);
    } else if (kind == 1) {
        const float X = x / fmax(hw, 0.000000001f);
        const float Y = y / fmax(hh, 0.000000001f);
        const float r = sqrt(X * X + Y * Y);
        f = qp_edge((hw + hh) * (1.0f - r) / 2.0f, b[9]);
    } else if (kind == 2) {
        f = qp_smooth(y / fmax(2.0f * hh + b[9], QP_HARD_EDGE) + 0.5f);
    } else {
        const float count = b[13];
        const int room = (size - 14) / 2;
        const int m = count > 0.0f ? min((int)fmin(count, (float)room), room) : 0;
        f = m < 3 ? 0.0f : qp_edge(qp_outlineDistance(b, m, x, y, hw, hh), b[9]);
    }
    return b[2] * (b[1] == 0.0f ? f : 1.0f - f);
}

// The combined mask of n window values (the count of windows, then their blocks) at a place;
// 1 when they hold no window.
static inline float windowMatte(__global const float* p, int n, float u, float v, float ratio)
{
    if (n < 1 || !(p[0] >= 1.0f))
        return 1.0f;
    const int count = (int)fmin(p[0], (float)n);
    float mask = 0.0f;
    int at = 1;
    for (int i = 0; i < count && at + 14 <= n; ++i) {
        __global const float* rest = p + at;
        const int restSize = n - at;
        const float m = fmin(rest[13], (float)restSize);
        const int length = 14 + 2 * (m > 0.0f ? (int)m : 0);
        const int block = min(length, restSize);
        mask = fmax(mask, qp_powerWindow(rest, block, u, v, ratio));
        at += block;
    }
    return mask;
}

// ---- the interpreter -------------------------------------------------------------------------

static inline float4 qp_blend(float4 source, float4 c, float level)
{
    return qp_rgb(source.x + (c.x - source.x) * level, source.y + (c.y - source.y) * level,
                  source.z + (c.z - source.z) * level, c.w);
}

// Runs the op list from `start` on one colour at the place (u, v, ratio) and returns it; stops at
// the end opcode and at spatial opcodes, which end a segment. Alpha passes through.
static inline float4 mirandelProgram(float4 colour, __global const float* tables, __global const float* program,
                                     int start, __global const float* gamut, int gamutSize, float u, float v,
                                     float ratio)
{
    float4 c = colour;
    int pc = start;
    int keyOpen = 0;
    float4 keySource = colour;
    float key = 1.0f;
    int windowOpen = 0;
    float4 windowSource = colour;
    float mask = 1.0f;
    float curveLuma = 0.0f;
    for (;;) {
        const float raw = program[pc];
        const int op = raw >= 0.0f && raw <= (float)kOpLast ? (int)raw : -1;
        __global const float* o = program + pc + 1;
        switch (op) {
        case kOpGain:
            c = qp_rgb(c.x * o[0], c.y * o[0], c.z * o[0], c.w);
            pc += 2;
            break;
        case kOpMatrix:
            c = qp_matrix(o, c);
            pc += 10;
            break;
        case kOpWheels:
            c = qp_wheels(o, c);
            pc += 16;
            break;
        case kOpEncode:
            c = qp_rgb(qp_encodeIntermediate(c.x), qp_encodeIntermediate(c.y), qp_encodeIntermediate(c.z), c.w);
            pc += 1;
            break;
        case kOpDecode:
            // A correction without a linear-light part decodes and encodes again at once: skip both.
            if (o[0] == 4.0f) {
                pc += 2;
                break;
            }
            c = qp_rgb(qp_decodeIntermediate(c.x), qp_decodeIntermediate(c.y), qp_decodeIntermediate(c.z), c.w);
            pc += 1;
            break;
        case kOpCurve:
            c = qp_toneCurve(o, c);
            pc += 1 + 3 + 3 * (int)o[1] + 2;
            break;
        case kOpContrast: {
            const float k = o[0];
            const float pivot = o[1];
            c = qp_rgb(copysign(pivot * pow(fabs(c.x) / pivot, k), c.x), copysign(pivot * pow(fabs(c.y) / pivot, k), c.y),
                       copysign(pivot * pow(fabs(c.z) / pivot, k), c.z), c.w);
            pc += 3;
            break;
        }
        case kOpSaturation:
            c = qp_aroundLuma(c, qp_luma(c, o[1], o[2], o[3]), o[0]);
            pc += 5;
            break;
        case kOpTransform:
            c = qp_transform(o, c, tables);
            pc += 15;
            break;
        case kOpToneCurve: {
            const int n = (int)o[0];
            c = qp_rgb(qp_toneMap(c.x, o + 1, n), qp_toneMap(c.y, o + 1, n), qp_toneMap(c.z, o + 1, n), c.w);
            pc += 2 + n;
            break;
        }
        case kOpGamutLUT: {
            const float4 s = qp_sampleGamut(gamut, gamutSize, c);
            if (o[0] == 1.0f)
                c = qp_rgb(pow(fmax(s.x, 0.0f), 2.4f), pow(fmax(s.y, 0.0f), 2.4f), pow(fmax(s.z, 0.0f), 2.4f), c.w);
            else
                c = qp_rgb(qp_inverseOETF(s.x), qp_inverseOETF(s.y), qp_inverseOETF(s.z), c.w);
            pc += 2;
            break;
        }
        case kOpPrimaries:
            c = qp_primaries(o, c);
            pc += 1 + 31 + 2 * (int)o[30];
            break;
        case kOpCubeLUT: {
            const int size = o[0] < 0.0f ? -(int)o[0] : (int)o[0];
            c = qp_cubeLUT(o, c);
            pc += 1 + 8 + 3 * size * size * size;
            break;
        }
        case kOpHueCurves:
            c = qp_hueCurves(o, c);
            pc += 3 + 4 * (int)o[1];
            break;
        case kOpKeyBegin:
            keySource = c;
            key = qualifierMatte(o, c);
            keyOpen = 1;
            pc += 13;
            break;
        case kOpKeyEnd:
            if (keyOpen)
                c = qp_blend(keySource, c, key);
            keyOpen = 0;
            pc += 1;
            break;
        case kOpCurveLuma:
            if (o[0] == 0.0f) {
                curveLuma = qp_luma(c, 0.2126f, 0.7152f, 0.0722f);
            } else {
                const float d = curveLuma - qp_luma(c, 0.2126f, 0.7152f, 0.0722f);
                c = qp_rgb(c.x + d, c.y + d, c.z + d, c.w);
            }
            pc += 2;
            break;
        case kOpWindowBegin: {
            const int n = (int)o[0];
            windowSource = c;
            mask = windowMatte(o + 1, n, u, v, ratio);
            windowOpen = 1;
            pc += 2 + n;
            break;
        }
        case kOpWindowEnd:
            if (windowOpen)
                c = qp_blend(windowSource, c, mask);
            windowOpen = 0;
            pc += 1;
            break;
        default:
            // The end opcode, a spatial opcode (a segment ends there) or an unknown value.
            return c;
        }
    }
}

// Runs the op list from place.start over a buffer of pixels.
// Parameters: 0 input pixels, 1 output pixels, 2 transfer tables, 3 op list, 4 gamut texture,
// 5 Place.
__kernel void mirandelApply(__global const float4* input, __global float4* output, __global const float* tables,
                            __global const float* program, __global const float* gamut, Place place)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= place.width || y >= place.height)
        return;
    const int i = y * place.width + x;
    const float w = (float)place.pictureWidth;
    const float h = (float)place.pictureHeight;
    const float u = ((float)(place.originX + x) + 0.5f) / w;
    const float v = ((float)(place.originY + y) + 0.5f) / h;
    output[i] = mirandelProgram(input[i], tables, program, place.start, gamut, place.gamutSize, u, v, w / h);
}

// The layout of the argument structs as this compiler sees it, for the host's mirror: for each of
// Place, SpatialFrame, SpatialBlurShape, SpatialSharpen, SpatialLocal, SpatialNoise, SpatialPlace and
// SpatialKeyMix its size and the offsets of its last two fields. Parameters: 0 24 ints out.
__kernel void mirandelLayout(__global int* out)
{
    out[0] = (int)sizeof(Place);
    out[1] = (int)__builtin_offsetof(Place, start);
    out[2] = (int)__builtin_offsetof(Place, gamutSize);
    out[3] = (int)sizeof(SpatialFrame);
    out[4] = (int)__builtin_offsetof(SpatialFrame, format);
    out[5] = (int)__builtin_offsetof(SpatialFrame, inputFormat);
    out[6] = (int)sizeof(SpatialBlurShape);
    out[7] = (int)__builtin_offsetof(SpatialBlurShape, radius);
    out[8] = (int)__builtin_offsetof(SpatialBlurShape, direction);
    out[9] = (int)sizeof(SpatialSharpen);
    out[10] = (int)__builtin_offsetof(SpatialSharpen, coringSoftness);
    out[11] = (int)__builtin_offsetof(SpatialSharpen, last);
    out[12] = (int)sizeof(SpatialLocal);
    out[13] = (int)__builtin_offsetof(SpatialLocal, shadowCurve);
    out[14] = (int)__builtin_offsetof(SpatialLocal, highlightCurve);
    out[15] = (int)sizeof(SpatialNoise);
    out[16] = (int)__builtin_offsetof(SpatialNoise, chromaSoftness);
    out[17] = (int)__builtin_offsetof(SpatialNoise, patch);
    out[18] = (int)sizeof(SpatialPlace);
    out[19] = (int)__builtin_offsetof(SpatialPlace, width);
    out[20] = (int)__builtin_offsetof(SpatialPlace, height);
    out[21] = (int)sizeof(SpatialKeyMix);
    out[22] = (int)__builtin_offsetof(SpatialKeyMix, cleanWhite);
    out[23] = (int)__builtin_offsetof(SpatialKeyMix, last);
}

// ---- spatial passes ----
// The neighbourhood passes that run between segments of the op list: blur, sharpen, local contrast,
// noise reduction, the qualifier matte and its blend. They mirror the CPU spatial corrections of the
// colour engine on 32-bit floats.
//
// Every texture is bound as its storage buffer: rows packed, four channels per pixel, each channel a
// 32-bit float or a half float as SpatialFrame.format says (0 rgba32Float, 1 rgba16Float). The grid
// is the texture's width x height; SpatialFrame carries the same size for the neighbour reads.
//
// Parameter order (position: argument):
//   mirandelSegment      0 input, 1 output, 2 gamut texture, 3 transfer tables, 4 op list (bound at
//                        4 x start bytes), 5 first-segment flag (uint), 6 SpatialPlace, 7 frame,
//                        8 gamut texture edge (int)
//   mirandelBlur         0 input, 1 output, 2 weights w[0..r] (buffer), 3 SpatialBlurShape, 4 frame
//   mirandelSharpen      0 source, 1-3 blurred levels (sigma s, 2s, 4s), 4 output, 5 SpatialSharpen, 6 frame
//   mirandelLocal        0 source, 1 blurred, 2 output, 3 SpatialLocal, 4 frame
//   mirandelDenoiseGuide 0 picture, 1 guide (write), 2 SpatialNoise, 3 frame
//   mirandelDenoise      0 picture, 1 unfiltered picture, 2 output, 3 guide, 4 SpatialNoise, 5 frame
//   mirandelMatte        0 source, 1 matte (write; the key in every channel), 2 the 12 qualifier
//                        values (buffer: qualifierMatte reads global memory), 3 frame
//   mirandelKeyMix       0 picture at the bracket start, 1 graded picture, 2 matte, 3 output,
//                        4 SpatialKeyMix, 5 frame
// The first-segment and last-pass flags change no colour: the passes need neither.

__constant float kSpatialLuma[3] = {0.2126f, 0.7152f, 0.0722f};
__constant float kSpatialCb = 1.8556f;
__constant float kSpatialCr = 1.5748f;
__constant int kSpatialMaxRadius = 4096;

static inline float4 spatial_load_half(__global const half* h, int i)
{
    return make_float4(vload_half(4 * i, h), vload_half(4 * i + 1, h), vload_half(4 * i + 2, h),
                       vload_half(4 * i + 3, h));
}

static inline float4 spatial_load_float(__global const float* t, int i)
{
    return make_float4(t[4 * i], t[4 * i + 1], t[4 * i + 2], t[4 * i + 3]);
}

static inline float4 spatial_load(__global const float* t, int format, int i)
{
    if (format == 1)
        return spatial_load_half((__global const half*)t, i);
    return spatial_load_float(t, i);
}

static inline void spatial_store(__global float* t, int format, int i, float4 v)
{
    if (format == 1) {
        __global half* h = (__global half*)t;
        vstore_half(v.x, 4 * i, h);
        vstore_half(v.y, 4 * i + 1, h);
        vstore_half(v.z, 4 * i + 2, h);
        vstore_half(v.w, 4 * i + 3, h);
        return;
    }
    t[4 * i] = v.x;
    t[4 * i + 1] = v.y;
    t[4 * i + 2] = v.z;
    t[4 * i + 3] = v.w;
}

// The pixel at (x, y), both clamped to the texture's edges.
static inline float4 spatial_at(__global const float* t, SpatialFrame f, int x, int y)
{
    const int cx = clamp(x, 0, f.width - 1);
    const int cy = clamp(y, 0, f.height - 1);
    return spatial_load(t, f.format, cy * f.width + cx);
}

static inline float spatial_luma(float4 c)
{
    return kSpatialLuma[0] * c.x + kSpatialLuma[1] * c.y + kSpatialLuma[2] * c.z;
}

// A count carried as a float parameter, NaN as the lower bound.
static inline int spatial_count(float v, int lower, int upper)
{
    if (!(v >= (float)lower))
        return lower;
    return v >= (float)upper ? upper : (int)v;
}

// Keeps the alpha of `alpha` under the colour of `rgb`.
static inline float4 spatial_with_alpha(float4 rgb, float4 alpha)
{
    return make_float4(rgb.x, rgb.y, rgb.z, alpha.w);
}

// ---- segment: the op list from the bound position up to the next spatial opcode

__kernel void mirandelSegment(__global const float* input, __global float* output, __global const float* gamut,
                              __global const float* tables, __global const float* program, uint first,
                              SpatialPlace place, SpatialFrame frame, int gamutSize)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= frame.width || y >= frame.height)
        return;
    const int i = y * frame.width + x;
    const float px = place.xOrigin + place.xStep * ((float)x + 0.5f);
    const float py = place.yOrigin + place.yStep * ((float)y + 0.5f);
    const float4 c = spatial_load(input, frame.inputFormat, i);
    const float4 graded = mirandelProgram(c, tables, program, 0, gamut, gamutSize, px / place.width,
                                          py / place.height, place.width / place.height);
    spatial_store(output, frame.format, i, spatial_with_alpha(graded, c));
}

// ---- blur

static inline float4 spatial_blur(__global const float* in, __global const float* w, SpatialBlurShape s,
                                  SpatialFrame f, int x, int y)
{
    const int r = (int)min(s.radius, (uint)kSpatialMaxRadius);
    const int rows = s.direction == 0;
    const int at = rows ? x : y;
    const int extent = rows ? f.width : f.height;
    if (at - r < 0 || at + r >= extent) {
        const int dx = rows ? 1 : 0;
        const int dy = rows ? 0 : 1;
        float4 sum = w[0] * spatial_at(in, f, x, y);
        for (int k = 1; k <= r; ++k)
            sum += w[k] * (spatial_at(in, f, x - k * dx, y - k * dy) + spatial_at(in, f, x + k * dx, y + k * dy));
        return sum;
    }
    // Away from the edges no tap needs clamping: step through the texture, the format chosen once.
    const int i = y * f.width + x;
    const int step = rows ? 1 : f.width;
    if (f.format == 1) {
        __global const half* h = (__global const half*)in;
        float4 sum = w[0] * spatial_load_half(h, i);
        for (int k = 1; k <= r; ++k)
            sum += w[k] * (spatial_load_half(h, i - k * step) + spatial_load_half(h, i + k * step));
        return sum;
    }
    float4 sum = w[0] * spatial_load_float(in, i);
    for (int k = 1; k <= r; ++k)
        sum += w[k] * (spatial_load_float(in, i - k * step) + spatial_load_float(in, i + k * step));
    return sum;
}

__kernel void mirandelBlur(__global const float* input, __global float* output, __global const float* weights,
                           SpatialBlurShape shape, SpatialFrame frame)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= frame.width || y >= frame.height)
        return;
    spatial_store(output, frame.format, y * frame.width + x, spatial_blur(input, weights, shape, frame, x, y));
}

// ---- sharpen

static inline float4 spatial_cored(SpatialSharpen s, float4 d)
{
    const float level = s.coringLevel;
    const float softness = s.coringSoftness;
    if (!(level > 0.0f) && !(softness > 0.0f))
        return d;
    float t = (fabs(spatial_luma(d)) - level) / max(softness, 0.00001f);
    t = isnan(t) ? 0.0f : clamp(t, 0.0f, 1.0f);
    return d * (t * t * (3.0f - 2.0f * t));
}

static inline float4 spatial_sharpen(SpatialSharpen s, float4 p, float4 b1, float4 b2, float4 b3)
{
    const float4 d1 = spatial_cored(s, p - b1);
    const float4 d2 = spatial_cored(s, b1 - b2);
    const float4 d3 = spatial_cored(s, b2 - b3);
    const float4 detail = s.fine * d1 + s.medium * d2 + s.large * d3;
    const float y = spatial_luma(detail);
    const float chroma = s.chroma;
    return spatial_with_alpha(p + (chroma * detail + (1.0f - chroma) * y) * s.strength, p);
}

__kernel void mirandelSharpen(__global const float* source, __global const float* level1,
                              __global const float* level2, __global const float* level3, __global float* output,
                              SpatialSharpen parameters, SpatialFrame frame)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= frame.width || y >= frame.height)
        return;
    const int i = y * frame.width + x;
    const float4 p = spatial_load(source, frame.format, i);
    const float4 b1 = spatial_load(level1, frame.format, i);
    const float4 b2 = spatial_load(level2, frame.format, i);
    const float4 b3 = spatial_load(level3, frame.format, i);
    spatial_store(output, frame.format, i, spatial_sharpen(parameters, p, b1, b2, b3));
}

// ---- local contrast

static inline float spatial_encode_gamma(float x) { return copysign(pow(fabs(x), 0.41666666f), x); }
static inline float spatial_decode_gamma(float x) { return copysign(pow(fabs(x), 2.4f), x); }

static inline float spatial_lookup(__private const float* curve, float x)
{
    const float at = (isnan(x) ? 0.0f : clamp(x, 0.0f, 1.0f)) * (float)(QP_LOCAL_CURVE_SAMPLES - 1);
    const int i = min((int)floor(at), QP_LOCAL_CURVE_SAMPLES - 2);
    kernel_assert(i >= 0 && i + 1 < QP_LOCAL_CURVE_SAMPLES);
    return curve[i] + (at - (float)i) * (curve[i + 1] - curve[i]);
}

// One curve family at x: a lift for positive strengths, an offset for negative ones.
static inline float4 spatial_bend(__private const float* curve, float strength, float4 c, float x)
{
    if (strength == 0.0f)
        return c;
    const float k = spatial_lookup(curve, x);
    if (strength > 0.0f)
        return c * (1.0f + k / max(x, 0.005f));
    return c + k;
}

static inline float4 spatial_local(SpatialLocal l, float4 pixel, float blurred)
{
    const int logEncoded = l.logEncoded != 0.0f;
    float4 c = pixel;
    float t = blurred;
    if (!logEncoded) {
        c.x = spatial_encode_gamma(c.x);
        c.y = spatial_encode_gamma(c.y);
        c.z = spatial_encode_gamma(c.z);
        t = spatial_encode_gamma(blurred);
    }
    const float v = spatial_luma(c);
    const float x = 0.6f * v + 0.4f * t;
    c = spatial_bend(l.shadowCurve, l.shadows, c, x);
    c = spatial_bend(l.highlightCurve, l.highlights, c, x);
    const float centred = (v - 0.5f) / 0.35f;
    c += (v - t) * (l.midDetail * 0.34f) * exp(-(centred * centred));
    if (!logEncoded) {
        c.x = spatial_decode_gamma(c.x);
        c.y = spatial_decode_gamma(c.y);
        c.z = spatial_decode_gamma(c.z);
    }
    return spatial_with_alpha(c, pixel);
}

__kernel void mirandelLocal(__global const float* source, __global const float* blurred, __global float* output,
                            SpatialLocal parameters, SpatialFrame frame)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= frame.width || y >= frame.height)
        return;
    const int i = y * frame.width + x;
    const float b = spatial_luma(spatial_load(blurred, frame.format, i));
    spatial_store(output, frame.format, i, spatial_local(parameters, spatial_load(source, frame.format, i), b));
}

// ---- noise reduction

static inline float4 spatial_ycc(float4 c)
{
    const float y = spatial_luma(c);
    return make_float4(y, (c.z - y) / kSpatialCb, (c.x - y) / kSpatialCr, 0.0f);
}

static inline float4 spatial_guide(__global const float* picture, SpatialNoise n, SpatialFrame f, int x, int y)
{
    const int half_ = spatial_count(n.patch, 0, kSpatialMaxRadius);
    // The conversion is linear: convert the box's sum once rather than every pixel of it.
    float4 box = splat4(0.0f);
    for (int j = -half_; j <= half_; ++j)
        for (int i = -half_; i <= half_; ++i)
            box += spatial_at(picture, f, x + i, y + j);
    const float4 sum = spatial_ycc(box);
    const float side = (float)(2 * half_ + 1);
    return make_float4(sum.x / (side * side), sum.y / (side * side), sum.z / (side * side), 0.0f);
}

__kernel void mirandelDenoiseGuide(__global const float* picture, __global float* guide, SpatialNoise parameters,
                                   SpatialFrame frame)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= frame.width || y >= frame.height)
        return;
    spatial_store(guide, frame.format, y * frame.width + x, spatial_guide(picture, parameters, frame, x, y));
}

// exp(-max(excess, 0) / softness^2); a difference within the threshold (most neighbours) needs no
// exp, whose value there is exactly 1.
static inline float spatial_falloff(float excess, float softness)
{
    return excess > 0.0f ? exp(-excess / (softness * softness)) : 1.0f;
}

// The weighted sums of one noise reduction pass.
typedef struct SpatialNoiseSums {
    float lumaWeights;
    float chromaWeights;
    float y;
    float cb;
    float cr;
} SpatialNoiseSums;

// Adds the neighbour at texture index i with spatial weight ws; k0 says it is the pixel itself.
static inline SpatialNoiseSums spatial_denoise_tap(SpatialNoiseSums sums, __global const float* picture,
                                                   __global const float* guide, SpatialNoise n, SpatialFrame f,
                                                   float4 gq, int i, float ws, int k0)
{
    const float cl = n.lumaCut;
    const float cc = n.chromaCut;
    const float sl = max(n.lumaSoftness, 0.000001f);
    const float sc = max(n.chromaSoftness, 0.000001f);
    const float4 d = spatial_load(guide, f.format, i) - gq;
    const float wl = cl > 0.0f ? ws * spatial_falloff(d.x * d.x - cl * cl, sl) : (k0 ? 1.0f : 0.0f);
    const float wc = cc > 0.0f ? ws * spatial_falloff(d.y * d.y + d.z * d.z - cc * cc, sc) : (k0 ? 1.0f : 0.0f);
    const float4 v = spatial_ycc(spatial_load(picture, f.format, i));
    sums.lumaWeights += wl;
    sums.chromaWeights += wc;
    sums.y += wl * v.x;
    sums.cb += wc * v.y;
    sums.cr += wc * v.z;
    return sums;
}

static inline float4 spatial_denoise(__global const float* picture, __global const float* unfiltered,
                                     __global const float* guide, SpatialNoise n, SpatialFrame f, int x, int y)
{
    const int r = spatial_count(n.pixelRadius, 0, kSpatialMaxRadius);
    const float s = max(n.sigma, 0.001f);
    const float blend = n.blend;
    const int rows = n.vertical == 0.0f;
    // The neighbours lie on one line: only their coordinate along it needs clamping.
    const int at = rows ? x : y;
    const int last = (rows ? f.width : f.height) - 1;
    const int base = rows ? y * f.width : x;
    const int step = rows ? 1 : f.width;
    const int i = y * f.width + x;
    const float4 gq = spatial_load(guide, f.format, i);
    SpatialNoiseSums sums = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    sums = spatial_denoise_tap(sums, picture, guide, n, f, gq, i, 1.0f, 1);
    // The spatial weight exp(-k^2 / 2s^2) is q^(k^2), even in k: each distance serves both its
    // neighbours, and q^(k^2) follows from q^((k-1)^2) times q^(2k-1) with no exp per tap.
    const float q = exp(-1.0f / (2.0f * s * s));
    const float q2 = q * q;
    float ws = 1.0f;
    float grow = q;
    for (int k = 1; k <= r; ++k) {
        ws *= grow;
        grow *= q2;
        sums = spatial_denoise_tap(sums, picture, guide, n, f, gq, base + clamp(at - k, 0, last) * step, ws, 0);
        sums = spatial_denoise_tap(sums, picture, guide, n, f, gq, base + clamp(at + k, 0, last) * step, ws, 0);
    }
    const float lumaWeights = sums.lumaWeights;
    const float chromaWeights = sums.chromaWeights;
    const float ySum = sums.y;
    const float cbSum = sums.cb;
    const float crSum = sums.cr;
    const float yf = ySum / lumaWeights;
    const float cbf = cbSum / chromaWeights;
    const float crf = crSum / chromaWeights;
    const float bf = yf + kSpatialCb * cbf;
    const float rf = yf + kSpatialCr * crf;
    const float gf = (yf - kSpatialLuma[0] * rf - kSpatialLuma[2] * bf) / kSpatialLuma[1];
    const float4 u = spatial_at(unfiltered, f, x, y);
    const float4 filtered = make_float4(rf, gf, bf, 0.0f);
    return spatial_with_alpha(u + (filtered - u) * blend, spatial_at(picture, f, x, y));
}

__kernel void mirandelDenoise(__global const float* picture, __global const float* unfiltered, __global float* output,
                              __global const float* guide, SpatialNoise parameters, SpatialFrame frame)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= frame.width || y >= frame.height)
        return;
    spatial_store(output, frame.format, y * frame.width + x,
                  spatial_denoise(picture, unfiltered, guide, parameters, frame, x, y));
}

// ---- qualifier bracket

__kernel void mirandelMatte(__global const float* source, __global float* matte, __global const float* qualifier,
                            SpatialFrame frame)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= frame.width || y >= frame.height)
        return;
    const int i = y * frame.width + x;
    spatial_store(matte, frame.format, i, splat4(qualifierMatte(qualifier, spatial_load(source, frame.format, i))));
}

// The blend of a bracket by its refined key.

static inline float spatial_level(SpatialKeyMix m, float key)
{
    const float t = clamp((key - m.low) / (m.high - m.low), 0.0f, 1.0f);
    return clamp((t - m.cleanBlack) / max(1.0f - m.cleanBlack - m.cleanWhite, 0.001f), 0.0f, 1.0f);
}

__kernel void mirandelKeyMix(__global const float* source, __global const float* graded, __global const float* matte,
                             __global float* output, SpatialKeyMix parameters, SpatialFrame frame)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= frame.width || y >= frame.height)
        return;
    const int i = y * frame.width + x;
    const float4 from = spatial_load(source, frame.format, i);
    const float4 to = spatial_load(graded, frame.format, i);
    const float key = spatial_level(parameters, spatial_load(matte, frame.format, i).x);
    spatial_store(output, frame.format, i, spatial_with_alpha(from + (to - from) * key, to));
}

// ---- the plug-in's tile render -----------------------------------------------------------------
// One output tile from its input texture. Modes 0 and 1 apply the filter's controls from the
// 240-byte uniform block (as floats; its integer words read back with as_int): decode by the
// 4,097-sample curve, input gamut to working, balance, exposure, the wheels with their EVs, contrast
// and saturation, working to Rec.709, the soft highlights and the output encoding. Mode 2 reads the
// grade's cube; mode 4 takes the input as it is, graded by mirandelSegment before, and only places
// and stores it. Uniform words: 0 input to working, 12 working to Rec.709, 24 balance (three columns
// of four floats each), 36 luma weights, 40 exposure, 41 mode, 42 soften, 43 output encoding,
// 44 wheel pucks, 52 wheel EVs, 56 contrast, 57 saturation, 58 adjusted.
//
// Parameters: 0 input, 1 output, 2 uniforms, 3 curve, 4 cube (edge in MirandelTile), 5 MirandelTile.

static inline float4 mirandel_column_product(__global const float* m, float4 c)
{
    return qp_rgb(m[0] * c.x + m[4] * c.y + m[8] * c.z, m[1] * c.x + m[5] * c.y + m[9] * c.z,
                  m[2] * c.x + m[6] * c.y + m[10] * c.z, c.w);
}

// The application's wheel zones, with the exponent of each wheel from its puck and EV.
static inline float4 mirandel_wheels(__global const float* u, float4 c)
{
    const float y = qp_luma(c, u[36], u[37], u[38]);
    const float s = log2(fmax(y, 0.000001f) / 0.18f);
    const float zone[4] = {1.0f - qp_smoothZone(clamp((s + 3.0f) / 3.0f, 0.0f, 1.0f)), 0.0f,
                           qp_smoothZone(clamp(s / 3.0f, 0.0f, 1.0f)), 1.0f};
    float e[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        const float px = u[44 + 2 * k];
        const float py = u[45 + 2 * k];
        const float weight = k == 1 ? fmax(1.0f - zone[0] - zone[2], 0.0f) : zone[k];
        const float ev = u[52 + k];
        e[0] += weight * (ev + 1.5f * px);
        e[1] += weight * (ev + 1.5f * (-0.5f * px + 0.8660254f * py));
        e[2] += weight * (ev + 1.5f * (-0.5f * px - 0.8660254f * py));
    }
    return qp_rgb(c.x * exp2(e[0]), c.y * exp2(e[1]), c.z * exp2(e[2]), c.w);
}

static inline float mirandel_encode(float x, int encoding)
{
    if (encoding == 2)
        return copysign(qp_encodeSRGB(fabs(x)), x);
    return qp_mirroredPow(x, encoding == 1 ? 1.0f / 2.2f : 1.0f / 2.4f);
}

static inline float4 mirandel_controls(__global const float* u, __global const float* curve, float4 colour)
{
    float4 c = qp_rgb(qp_decodeTable(colour.x, curve), qp_decodeTable(colour.y, curve),
                      qp_decodeTable(colour.z, curve), colour.w);
    c = mirandel_column_product(u + 24, mirandel_column_product(u, c));
    c = c * exp2(u[40]);
    c.w = colour.w;
    if (as_int(u[58]) != 0) {
        c = mirandel_wheels(u, c);
        const float k = u[56];
        c = qp_rgb(copysign(0.18f * pow(fabs(c.x) / 0.18f, k), c.x), copysign(0.18f * pow(fabs(c.y) / 0.18f, k), c.y),
                   copysign(0.18f * pow(fabs(c.z) / 0.18f, k), c.z), c.w);
        c = qp_aroundLuma(c, qp_luma(c, u[36], u[37], u[38]), u[57]);
    }
    c = mirandel_column_product(u + 12, c);
    if (as_int(u[42]) != 0)
        c = qp_compressHighlights(c);
    const int encoding = as_int(u[43]);
    return qp_rgb(mirandel_encode(c.x, encoding), mirandel_encode(c.y, encoding), mirandel_encode(c.z, encoding),
                  colour.w);
}

static inline uint mirandel_byte(float v)
{
    return (uint)(qp_clamp01(v) * 255.0f + 0.5f);
}

static inline void mirandel_store(__global float* t, int format, int i, float4 v)
{
    if (format == 2) {
        __global uint* p = (__global uint*)t;
        p[i] = mirandel_byte(v.z) | mirandel_byte(v.y) << 8 | mirandel_byte(v.x) << 16 | mirandel_byte(v.w) << 24;
        return;
    }
    spatial_store(t, format, i, v);
}

__kernel void mirandelTile(__global const float* input, __global float* output, __global const float* uniforms,
                           __global const float* curve, __global const float* lut, MirandelTile tile)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= tile.width || y >= tile.height)
        return;
    const int sx = clamp(x + tile.offsetX, 0, tile.sourceWidth - 1);
    const int sy = clamp(y + tile.offsetY, 0, tile.sourceHeight - 1);
    const float4 c = spatial_load(input, tile.inputFormat, sy * tile.sourceWidth + sx);
    float4 result = c;
    if (tile.mode == 0 || tile.mode == 1) {
        result = mirandel_controls(uniforms, curve, c);
    } else if (tile.mode == 2) {
        const float4 s = qp_sampleGamut(lut, tile.lutSize, c);
        result = qp_rgb(s.x, s.y, s.z, c.w);
    }
    mirandel_store(output, tile.outputFormat, y * tile.width + x, result);
}

// Parameters: 0 input, 1 output (rgba16Float), 2 MirandelScale.
__kernel void mirandelScale(__global const float* input, __global float* output, MirandelScale scale)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= scale.width || y >= scale.height)
        return;
    const float fx = fmax(((float)x + 0.5f) * (float)scale.sourceWidth / (float)scale.width - 0.5f, 0.0f);
    const float fy = fmax(((float)y + 0.5f) * (float)scale.sourceHeight / (float)scale.height - 0.5f, 0.0f);
    const int x0 = min((int)fx, scale.sourceWidth - 1);
    const int y0 = min((int)fy, scale.sourceHeight - 1);
    const int x1 = min(x0 + 1, scale.sourceWidth - 1);
    const int y1 = min(y0 + 1, scale.sourceHeight - 1);
    const float ax = fx - (float)x0;
    const float ay = fy - (float)y0;
    const int w = scale.sourceWidth;
    const float4 bottom = spatial_load(input, scale.inputFormat, y0 * w + x0) * (1.0f - ax) +
                          spatial_load(input, scale.inputFormat, y0 * w + x1) * ax;
    const float4 top = spatial_load(input, scale.inputFormat, y1 * w + x0) * (1.0f - ax) +
                       spatial_load(input, scale.inputFormat, y1 * w + x1) * ax;
    spatial_store(output, 1, y * scale.width + x, bottom * (1.0f - ay) + top * ay);
}

// The layout of MirandelTile and MirandelScale as this compiler sees it: each size, then the
// offsets of its last two fields. Parameters: 0 6 ints out.
__kernel void mirandelTileLayout(__global int* out)
{
    out[0] = (int)sizeof(MirandelTile);
    out[1] = (int)__builtin_offsetof(MirandelTile, outputFormat);
    out[2] = (int)__builtin_offsetof(MirandelTile, lutSize);
    out[3] = (int)sizeof(MirandelScale);
    out[4] = (int)__builtin_offsetof(MirandelScale, height);
    out[5] = (int)__builtin_offsetof(MirandelScale, inputFormat);
}
