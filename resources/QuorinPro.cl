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
//                        4 x start bytes), 5 first-segment flag (uint), 6 place, 7 frame
//   mirandelBlur         0 input, 1 output, 2 weights w[0..r] (buffer), 3 SpatialBlurShape, 4 frame
//   mirandelSharpen      0 source, 1-3 blurred levels (sigma s, 2s, 4s), 4 output, 5 SpatialSharpen, 6 frame
//   mirandelLocal        0 source, 1 blurred, 2 output, 3 SpatialLocal, 4 frame
//   mirandelDenoiseGuide 0 picture, 1 guide (write), 2 SpatialNoise, 3 frame
//   mirandelDenoise      0 picture, 1 unfiltered picture, 2 output, 3 guide, 4 SpatialNoise, 5 frame
//   mirandelMatte        0 source, 1 matte (write; the key in every channel), 2 SpatialQualifier, 3 frame
//   mirandelKeyMix       0 picture at the bracket start, 1 graded picture, 2 matte, 3 output,
//                        4 SpatialKeyMix, 5 frame
// The first-segment and last-pass flags change no colour: the passes need neither.

typedef struct SpatialFrame {
    int width;
    int height;
    int format;      // of every texture of the pass but the segment's input
    int inputFormat; // of the segment's input texture
} SpatialFrame;

typedef struct SpatialBlurShape {
    uint radius;
    uint direction; // 0 along rows, 1 along columns
} SpatialBlurShape;

typedef struct SpatialSharpen {
    float p[8];
} SpatialSharpen;

typedef struct SpatialLocal {
    float p[138];
} SpatialLocal;

typedef struct SpatialNoise {
    float p[10];
} SpatialNoise;

typedef struct SpatialQualifier {
    float p[12];
} SpatialQualifier;

typedef struct SpatialKeyMix {
    float p[5];
} SpatialKeyMix;

__constant float kSpatialLuma[3] = {0.2126f, 0.7152f, 0.0722f};
__constant float kSpatialCb = 1.8556f;
__constant float kSpatialCr = 1.5748f;
__constant int kSpatialMaxRadius = 4096;

static inline float4 spatial_load(__global const float* t, int format, int i)
{
    if (format == 1) {
        __global const half* h = (__global const half*)t;
        return make_float4(vload_half(4 * i, h), vload_half(4 * i + 1, h), vload_half(4 * i + 2, h),
                           vload_half(4 * i + 3, h));
    }
    return make_float4(t[4 * i], t[4 * i + 1], t[4 * i + 2], t[4 * i + 3]);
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

// ---- blur

static inline float4 spatial_blur(__global const float* in, __global const float* w, SpatialBlurShape s,
                                  SpatialFrame f, int x, int y)
{
    const int r = (int)min(s.radius, (uint)kSpatialMaxRadius);
    const int dx = s.direction == 0 ? 1 : 0;
    const int dy = s.direction == 0 ? 0 : 1;
    float4 sum = w[0] * spatial_at(in, f, x, y);
    for (int k = 1; k <= r; ++k)
        sum += w[k] * (spatial_at(in, f, x - k * dx, y - k * dy) + spatial_at(in, f, x + k * dx, y + k * dy));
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
    const float level = s.p[5];
    const float softness = s.p[6];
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
    const float4 detail = s.p[1] * d1 + s.p[2] * d2 + s.p[3] * d3;
    const float y = spatial_luma(detail);
    const float chroma = s.p[4];
    return spatial_with_alpha(p + (chroma * detail + (1.0f - chroma) * y) * s.p[0], p);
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

// ---- local contrast: p[0] shadows, p[1] highlights, p[2] mid detail (all / 100), p[4] log encoded,
// p[8...72] the shadow curve, p[73...137] the highlight curve.

static inline float spatial_encode_gamma(float x) { return copysign(pow(fabs(x), 0.41666666f), x); }
static inline float spatial_decode_gamma(float x) { return copysign(pow(fabs(x), 2.4f), x); }

static inline float spatial_lookup(SpatialLocal l, int first, float x)
{
    const float at = (isnan(x) ? 0.0f : clamp(x, 0.0f, 1.0f)) * 64.0f;
    const int i = min((int)floor(at), 63);
    return l.p[first + i] + (at - (float)i) * (l.p[first + i + 1] - l.p[first + i]);
}

// One curve family at x: a lift for positive strengths, an offset for negative ones.
static inline float4 spatial_bend(SpatialLocal l, float strength, int first, float4 c, float x)
{
    if (strength == 0.0f)
        return c;
    const float k = spatial_lookup(l, first, x);
    if (strength > 0.0f)
        return c * (1.0f + k / max(x, 0.005f));
    return c + k;
}

static inline float4 spatial_local(SpatialLocal l, float4 pixel, float blurred)
{
    const int logEncoded = l.p[4] != 0.0f;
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
    c = spatial_bend(l, l.p[0], 8, c, x);
    c = spatial_bend(l, l.p[1], 8 + 65, c, x);
    const float centred = (v - 0.5f) / 0.35f;
    c += (v - t) * (l.p[2] * 0.34f) * exp(-(centred * centred));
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

// ---- noise reduction: p[0] pixel radius, p[1] sigma, p[2] luma cut, p[3] chroma cut, p[4] blend,
// p[5] vertical, p[6] last pass, p[7] luma softness, p[8] chroma softness, p[9] patch.

static inline float4 spatial_ycc(float4 c)
{
    const float y = spatial_luma(c);
    return make_float4(y, (c.z - y) / kSpatialCb, (c.x - y) / kSpatialCr, 0.0f);
}

static inline float4 spatial_guide(__global const float* picture, SpatialNoise n, SpatialFrame f, int x, int y)
{
    const int half_ = spatial_count(n.p[9], 0, kSpatialMaxRadius);
    float4 sum = splat4(0.0f);
    for (int j = -half_; j <= half_; ++j)
        for (int i = -half_; i <= half_; ++i)
            sum += spatial_ycc(spatial_at(picture, f, x + i, y + j));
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

static inline float4 spatial_denoise(__global const float* picture, __global const float* unfiltered,
                                     __global const float* guide, SpatialNoise n, SpatialFrame f, int x, int y)
{
    const int r = spatial_count(n.p[0], 0, kSpatialMaxRadius);
    const float s = max(n.p[1], 0.001f);
    const float cl = n.p[2];
    const float cc = n.p[3];
    const float blend = n.p[4];
    const int vertical = n.p[5] != 0.0f;
    const float sl = max(n.p[7], 0.000001f);
    const float sc = max(n.p[8], 0.000001f);
    const float4 gq = spatial_at(guide, f, x, y);
    float lumaWeights = 0.0f;
    float chromaWeights = 0.0f;
    float ySum = 0.0f;
    float cbSum = 0.0f;
    float crSum = 0.0f;
    for (int k = -r; k <= r; ++k) {
        const int nx = vertical ? x : x + k;
        const int ny = vertical ? y + k : y;
        const float ws = exp(-(float)(k * k) / (2.0f * s * s));
        const float4 d = spatial_at(guide, f, nx, ny) - gq;
        const float wl = cl > 0.0f ? ws * exp(-max(d.x * d.x - cl * cl, 0.0f) / (sl * sl)) : (k == 0 ? 1.0f : 0.0f);
        const float wc = cc > 0.0f ? ws * exp(-max(d.y * d.y + d.z * d.z - cc * cc, 0.0f) / (sc * sc))
                                   : (k == 0 ? 1.0f : 0.0f);
        const float4 v = spatial_ycc(spatial_at(picture, f, nx, ny));
        lumaWeights += wl;
        chromaWeights += wc;
        ySum += wl * v.x;
        cbSum += wc * v.y;
        crSum += wc * v.z;
    }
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

// ---- qualifier bracket: p[0...3] the finesse's lo, hi, clean black, clean white; p[4] last pass.

static inline float spatial_level(SpatialKeyMix m, float key)
{
    const float t = clamp((key - m.p[0]) / (m.p[1] - m.p[0]), 0.0f, 1.0f);
    return clamp((t - m.p[2]) / max(1.0f - m.p[2] - m.p[3], 0.001f), 0.0f, 1.0f);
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
