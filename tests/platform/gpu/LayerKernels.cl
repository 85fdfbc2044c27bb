// Kernels that exercise the compute layer itself on both backends.

typedef struct Params {
    float4 gain;
    float offset;
    int width;
    int pad0;
    int pad1;
} Params;

__kernel void scale(__global const float* input, __global float* output, float factor)
{
    const int i = (int)get_global_id(0);
    output[i] = input[i] * factor;
}

__kernel void gain2d(__global const float4* input, __global float4* output, Params p)
{
    const int i = (int)get_global_id(1) * p.width + (int)get_global_id(0);
    output[i] = input[i] * p.gain + p.offset;
}

__kernel void histogram(__global const float* input, __global uint* bins, int binCount)
{
    const float v = clamp(input[get_global_id(0)], 0.0f, 1.0f);
    const int bin = min((int)(v * (float)binCount), binCount - 1);
    atomic_inc_u32(&bins[bin]);
}

__kernel void layout(__global int* out)
{
    out[0] = (int)sizeof(Params);
    out[1] = (int)__builtin_offsetof(Params, gain);
    out[2] = (int)__builtin_offsetof(Params, offset);
    out[3] = (int)__builtin_offsetof(Params, width);
}

__kernel void halves(__global const half* input, __global float* output)
{
    const int i = (int)get_global_id(0);
    output[i] = vload_half((size_t)i, input);
}

__kernel void volume(__global int* output)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    const int z = (int)get_global_id(2);
    const int w = (int)get_global_size(0);
    const int h = (int)get_global_size(1);
    output[(z * h + y) * w + x] = x + 10 * y + 100 * z;
}

__kernel void dims(__global int* out)
{
    out[0] = (int)get_work_dim();
    out[1] = (int)get_global_size(0) * 100 + (int)get_global_size(1) * 10 + (int)get_global_size(2);
}

// NaN through the built-ins whose NaN handling the kernels rely on.
__kernel void nan_probe(__global const float* a, __global const float* b, __global float* out)
{
    const int i = (int)get_global_id(0);
    const float x = a[i];
    const float y = b[i];
    __global float* o = out + i * 8;
    o[0] = min(x, y);
    o[1] = max(x, y);
    o[2] = fmin(x, y);
    o[3] = fmax(x, y);
    o[4] = clamp(x, 0.0f, 1.0f);
    const float4 v = min(splat4(x), y);
    o[5] = v.w;
    o[6] = (float)(isnan(x) + 2 * isinf(y));
    o[7] = as_float(as_int(x) ^ (int)0x80000000);
}

__kernel void store_halves(__global const float* input, __global half* output)
{
    const int i = (int)get_global_id(0);
    vstore_half(input[i], (size_t)i, output);
}

typedef struct Tint {
    float3 colour;
    float amount;
    int mode;
} Tint;

typedef struct Pair {
    float weight;
    float2 uv;
} Pair;

__kernel void tint_layout(__global int* out)
{
    out[4] = (int)sizeof(Pair);
    out[5] = (int)__builtin_offsetof(Pair, uv);
    out[0] = (int)sizeof(Tint);
    out[1] = (int)__builtin_offsetof(Tint, colour);
    out[2] = (int)__builtin_offsetof(Tint, amount);
    out[3] = (int)__builtin_offsetof(Tint, mode);
}

__kernel void tint_echo(Tint t, __global float* out)
{
    out[0] = t.colour.x;
    out[1] = t.colour.y;
    out[2] = t.colour.z;
    out[3] = t.amount;
    out[4] = (float)t.mode;
}

__kernel void copy4(__global const float4* input, __global float4* output)
{
    const int i = (int)get_global_id(0);
    output[i] = input[i];
}

__kernel void ids(__global int* out)
{
    const size_t i = (get_global_id(2) * get_global_size(1) + get_global_id(1)) * get_global_size(0) + get_global_id(0);
    out[i] = (int)(get_global_id(0) + 100000 * get_global_id(1) + 1000000 * get_global_id(2));
}
