// Ends a kernel translation unit: the qualifier macros of shim.hpp must not leak into other code
// (the standard library uses some of these names itself).
#undef __kernel
#undef __global
#undef __local
#undef __private
#undef __constant
#undef kernel_assert
