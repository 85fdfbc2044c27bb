// A copy kernel: what a dispatch costs per work item, next to memcpy.

__kernel void copy_rgba(__global const float4* input, __global float4* output)
{
    const size_t i = get_global_id(1) * get_global_size(0) + get_global_id(0);
    output[i] = input[i];
}
