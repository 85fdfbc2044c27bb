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
